#!/usr/bin/env python3
"""Where a start-up's instructions go, the program next to floor B.

    profile_groups.py PROGRAM.callgrind FLOOR.callgrind

Reads callgrind's profiles (and the `callgrind_annotate --inclusive=yes`
listings that scripts/benchmark writes beside them as inclusive.N.txt) and
prints, for each part of a start-up, the instructions spent in it.

A part is named by a few patterns of function names. Each function's own
cost goes to the part of the nearest caller that matches one, shared out
between its callers as their calls to it cost; what no matching caller
reaches is "other". So a malloc called while loading a font counts as font
loading, and the parts add up to the whole start-up.
"""
import re
import sys
from collections import defaultdict
from pathlib import Path

# In this order: a name that matches two parts goes to the first.
PARTS = [
    ("accessibility", r"Accessib|QSpi|AtSpi|atspi"),
    ("images", r"^png_|^inflate|QPngHandler|QImageReader|QImageIOHandler|QIcon|QPixmapIconEngine"
               r"|QImage::load|QPixmap::load|QXcbWindow::setWindowIcon"),
    ("fonts", r"QFontDatabase|QFontEngine|QFontconfig|QFreetype|QFontCache|QFontMetrics|QtFontFamily"
              r"|QFontPrivate::engineForScript|^_?Fc[A-Z]|^FT_|^ft_|^tt_|^cff_|^sfnt_|^af_|^ps_|^t1_"),
    ("paint", r"paintEvent|QPainter|QPaintEngine|QRaster|QWidgetRepaintManager|QBackingStore"
              r"|QWidgetPrivate::(drawWidget|paintSiblingsRecursive|paintBackground)|QXcbBackingStore"
              r"|QXcbShm|Style\w*::draw|qDraw|qt_blend|qt_memfill|comp_func|QT_FT_|^gray_|QOutlineMapper"
              r"|GlyphCache|QStaticText|QImage::fill|QPixmap::fill"),
    ("layout", r"QTextLayout|QTextEngine|QTextLine|QTextDocument|QPlainTextDocumentLayout|QTextCursor"
               r"|QTextBlock|QTextFormat|QFragmentMap|QWidgetTextControl|QPlainTextEdit::setPlainText"
               r"|QLayout|doItemsLayout|updateGeometries|QListViewPrivate|QListModeViewBase"
               r"|QCommonListViewBase|layoutChildren|::sizeHint|::minimumSizeHint|^hb_|^_hb_"),
    ("widget construction", r"::polish|ensurePolished|QWidget::QWidget|QWidgetPrivate::init\b"
               r"|QLabel::QLabel|QGroupBox::QGroupBox|QRadioButton::QRadioButton"
               r"|QAbstractButton::QAbstractButton|QListWidget::QListWidget|QListView::QListView"
               r"|QAbstractItemView::QAbstractItemView|QPlainTextEdit::QPlainTextEdit"
               r"|QAbstractScrollArea::QAbstractScrollArea|QFrame::QFrame|QScrollBar::QScrollBar"
               r"|QListWidget::(insertItems|addItems)|QListModel|QWidget::setPalette|QWidget::setFont"
               r"|QWidgetPrivate::(propagatePaletteChange|resolvePalette|setPalette_helper|updateFont"
               r"|resolveFont|show_helper|showChildren|setVisible|create|setGeometry_sys)"
               r"|QWidget::(show|setVisible|create|setParent|setGeometry|setAttribute|setStyle|setWindowTitle"
               r"|setWindowIcon|raise|setFocus)|QStyleSheetStyle|QStyleFactory|QFusionStyle::QFusionStyle"
               r"|QApplication::style"),
    ("Qt start-up, platform", r"^_dl_|^dl_|QCoreApplication::QCoreApplication|QCoreApplicationPrivate::init"
               r"|QGuiApplicationPrivate::(init|createPlatformIntegration|createEventDispatcher)"
               r"|QApplicationPrivate::init|QXcb|^xcb_|QFactoryLoader|QPluginLoader|QLibraryPrivate"
               r"|QLibraryInfo|QXkb|^xkb_|QIBus|QGenericUnixTheme|QGnomeTheme|QKdeTheme|QPlatformTheme"
               r"|QLoggingRegistry|QStandardPaths|QEventLoop|QEventDispatcher|^g_main"
               r"|Q(Core|Gui)?Application::(Q(Core|Gui)?Application|exec|notify|sendPostedEvents|processEvents)"),
    ("our code", r"^MainWindow|^ContinentButton|^RiverList|RiverRows|^ReportArea|^FocusRing"
               r"|^look::|^catalogue::|^SelectionController|nameDesktopEntry|loadQtTranslations"
               r"|^\(anonymous namespace\)::"),
]
ORDER = [name for name, _ in PARTS] + ["other"]
MATCHERS = [(name, re.compile(pattern)) for name, pattern in PARTS]


def part_of(function):
    function = re.sub(r"'\d+$", "", function)  # callgrind's mark of a recursion's depth
    for name, matcher in MATCHERS:
        if matcher.search(function):
            return name
    return None


def read_profile(path):
    """Each function's own cost and the cost of each call between two."""
    own = defaultdict(int)
    calls = defaultdict(int)  # (caller, callee) -> inclusive cost
    names = {}
    function = callee = None
    call_line = False
    total = 0

    def name(value):
        match = re.match(r"\((\d+)\)(?: (.*))?", value)
        if not match:
            return value
        if match.group(2) is not None:
            names[match.group(1)] = match.group(2)
        return names.get(match.group(1), value)

    for line in Path(path).read_text(errors="replace").splitlines():
        if line.startswith("fn="):
            function = name(line[3:])
        elif line.startswith("cfn="):
            callee = name(line[4:])
        elif line.startswith("calls="):
            call_line = True
        elif line.startswith(("summary:", "totals:")):
            total = int(line.split(":", 1)[1])
        elif line[:1].isdigit() or line[:1] in "+-*":
            fields = line.split()
            cost = int(fields[1]) if len(fields) > 1 else 0
            if call_line:
                if callee != function:
                    calls[(function, callee)] += cost
                call_line = False
            elif function is not None:
                own[function] += cost
    return own, calls, total


def strongly_connected(nodes, callees):
    """The call graph's cycles as groups, callers' groups before callees'."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    for root in nodes:
        if root in index:
            continue
        work = [(root, iter(callees.get(root, ())))]
        index[root] = low[root] = len(index)
        stack.append(root)
        on_stack.add(root)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is None:
                work.pop()
                if work:
                    parent = work[-1][0]
                    low[parent] = min(low[parent], low[node])
                if low[node] == index[node]:
                    group = []
                    while True:
                        member = stack.pop()
                        on_stack.discard(member)
                        group.append(member)
                        if member == node:
                            break
                    groups.append(group)
            elif child not in index:
                index[child] = low[child] = len(index)
                stack.append(child)
                on_stack.add(child)
                work.append((child, iter(callees.get(child, ()))))
            elif child in on_stack:
                low[node] = min(low[node], index[child])
    groups.reverse()
    return groups


def parts_of(own, calls):
    callers, callees = defaultdict(list), defaultdict(list)
    for (caller, callee), cost in calls.items():
        if cost > 0:
            callers[callee].append((caller, cost))
            callees[caller].append(callee)
    nodes = set(own) | set(callers) | set(callees)

    # How each function's own cost divides between the parts. A cycle of
    # calls shares out as a whole, by the calls that enter it from outside.
    shares = {}

    def mix(weighted):
        result, weight = defaultdict(float), sum(w for _, w in weighted)
        for share, w in weighted:
            for part, fraction in share.items():
                result[part] += fraction * w / weight
        return dict(result) or {"other": 1.0}

    for group in strongly_connected(sorted(nodes), callees):
        members = set(group)
        entering = mix([(shares[c], w) for f in group for c, w in callers.get(f, ())
                         if c not in members])
        named = {f: part_of(f) for f in group}
        for f in group:
            if named[f]:
                shares[f] = {named[f]: 1.0}
        for f in group:
            if not named[f]:
                shares[f] = mix([(shares[c] if c not in members or named[c] else entering, w)
                                 for c, w in callers.get(f, ())])

    totals = defaultdict(float)
    for function, cost in own.items():
        for part, share in shares[function].items():
            totals[part] += cost * share
    return totals


def inclusive_listing(path):
    """Inclusive cost by function from a callgrind_annotate listing."""
    costs = {}
    if not Path(path).exists():
        return costs
    for line in Path(path).read_text(errors="replace").splitlines():
        match = re.match(r"\s*([\d,]+)\s+(?:\([\d.]+%\)\s+)?[^:\s]*:(.*?)(?: \[.*\])?$", line)
        if match:
            function = match.group(2)
            costs[function] = costs.get(function, 0) + int(match.group(1).replace(",", ""))
    return costs


def main():
    sys.setrecursionlimit(100000)
    program_path, floor_path = sys.argv[1:3]
    program_own, program_calls, program_total = read_profile(program_path)
    floor_own, floor_calls, floor_total = read_profile(floor_path)
    program = parts_of(program_own, program_calls)
    floor = parts_of(floor_own, floor_calls)

    print(f"  {'part':<24}{'program':>10}{'floor B':>10}{'above B':>10}")
    for part in ORDER:
        print(f"  {part:<24}{program[part] / 1e6:>9.1f}M{floor[part] / 1e6:>9.1f}M"
              f"{(program[part] - floor[part]) / 1e6:>+9.1f}M")
    print(f"  {'all':<24}{program_total / 1e6:>9.1f}M{floor_total / 1e6:>9.1f}M"
          f"{(program_total - floor_total) / 1e6:>+9.1f}M")

    # Inclusive costs move with whatever a function happens to do first: the
    # first text laid out loads the font database, wherever that is.
    folder = Path(program_path).parent
    ours = inclusive_listing(folder / f"inclusive.{Path(program_path).suffix[1:]}.txt")
    theirs = inclusive_listing(folder / f"inclusive.{Path(floor_path).suffix[1:]}.txt")
    grown = sorted(((cost - theirs.get(function, 0), function) for function, cost in ours.items()
                    if not function.startswith("0x")), reverse=True)
    print("\n  Inclusive cost above floor B's, by function (callgrind_annotate --inclusive=yes;")
    print("  it counts the first loading of fonts in whichever function needed them first)")
    for extra, function in grown[:15]:
        print(f"  {extra / 1e6:>+7.2f}M  {function[:100]}")

if __name__ == "__main__":
    main()
