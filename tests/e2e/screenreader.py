"""Reads the running program the way a screen reader does, over AT-SPI,
while a pupil works it with the keyboard alone.

usage: screenreader.py PROGRAM

It runs on an X desktop of its own with openbox, a private session bus, the
accessibility bus and its registry (harness.py), where it starts the
program. With SCREENREADER_VERBOSE=1 in the environment it prints what it
heard after each key.
"""

import os
import sys

from gi.repository import GLib

from harness import DEADLINE, Desktop, check, main, poll, qt_version
from oracle import (RIVERS, CONTINENTS, CONTINENTS_FRAME, HEADING, REPORT_DESCRIPTION, REPORT_NAME,
                    RIVER_LIST_DESCRIPTION, RIVER_LIST_NAME, STATEMENT, STATEMENT_DESCRIPTION,
                    TITLE, lesson, report_lines)

# pyatspi is imported once the desktop's accessibility bus is up (see
# session): on import it connects to a bus, and without one D-Bus would
# start one of its own.
pyatspi = None


def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, condition, timeout=DEADLINE):
    """Polls until condition() gives something true, or fails after timeout;
    the events that came meanwhile are taken first."""
    return poll(what, lambda: (pump(), condition())[1], timeout, interval=0.02)


def has(accessible, state):
    return accessible.getState().contains(state)


def related(accessible, relation):
    names = []
    for rel in accessible.getRelationSet():
        if rel.getRelationType() == relation:
            names += [rel.getTarget(i).name for i in range(rel.getNTargets())]
    return sorted(names)


def controls(node):
    """Every accessible under node, the river list's items left out."""
    found = []
    for child in node:
        if child is None:
            continue
        found.append(child)
        if child.getRole() != pyatspi.ROLE_LIST:
            found += controls(child)
    return found


def text_of(accessible):
    text = accessible.queryText()
    return text.getText(0, text.characterCount)


class Session:
    def __init__(self, desktop, program):
        self.desktop = desktop
        self.events = []
        # This process reads the program over the desktop's accessibility
        # bus, which Atspi finds named in its environment; nothing else of
        # the session it was started from leads it elsewhere.
        os.environ["AT_SPI_BUS_ADDRESS"] = desktop.accessibility_bus
        global pyatspi
        import pyatspi
        pyatspi.Registry.registerEventListener(
            self.heard, "object:text-changed", "object:state-changed:focused",
            "object:state-changed:checked", "object:state-changed:selected",
            "object:state-changed:showing", "object:property-change:accessible-description",
            "object:announcement", "object:text-caret-moved")
        self.program = desktop.start("program", [program], env=dict(desktop.env, QT_QPA_PLATFORM="xcb"))
        # As a screen reader started after the program: it tells programs
        # it listens, and the program comes onto the accessibility bus.
        desktop.program_window(focused=False)
        desktop.accessibility_on()

    def key(self, *names):
        self.desktop.run("xdotool", "key", "--delay", "50", *names)

    def heard(self, event):
        try:
            data = event.any_data if isinstance(event.any_data, str) else None
            name = event.source.name
            if event.source.getRoleName() == "notification":
                # Orca reads a notification's name, then the labels in it.
                name = " ".join(filter(None, [name] + [child.name for child in event.source
                                                       if child and child.getRoleName() == "label"]))
            self.events.append((event.type, name, event.source.getRoleName(),
                                event.detail1, data))
        except Exception:  # the source may be gone by now
            pass

    def round_trip(self, what, report):
        """Returns once every event the program sent for what went before
        has come: it moves the report's caret over AT-SPI, and the program
        tells of that move after all it had to tell until then, posted work
        included, on the one connection it tells everything on. The caret
        is all that changes, and it never takes the focus."""
        text = report.queryText()
        offset = 2 if text.caretOffset == 1 else 1
        check(text.setCaretOffset(offset), "%s: the report's caret cannot be moved" % what)
        wait_for(what + ": the caret's move to be told",
                 lambda: ("object:text-caret-moved", REPORT_NAME, "text", offset, None)
                 in self.events)
        self.events = [e for e in self.events if e[0] != "object:text-caret-moved"]

    def application(self):
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == self.program.pid and app.childCount:
                    return app
            except Exception:  # an application that is just leaving
                pass
        check(self.program.poll() is None, "the program ended with %s" % self.program.returncode)
        return None


def expect(found, role, name, states=(), not_states=(), labelled_by=None, label_for=None):
    matches = [c for c in found if c.getRole() == role and c.name == name]
    check(len(matches) == 1, "%d of %s named %r" % (len(matches), pyatspi.Role(role), name))
    control = matches[0]
    for state in states:
        check(has(control, state), "%r is not %s" % (name, pyatspi.stateToString(state)))
    for state in not_states:
        check(not has(control, state), "%r is %s" % (name, pyatspi.stateToString(state)))
    if labelled_by is not None:
        got = related(control, pyatspi.RELATION_LABELLED_BY)
        check(got == labelled_by, "%r is labelled by %r" % (name, got))
    if label_for is not None:
        got = related(control, pyatspi.RELATION_LABEL_FOR)
        check(got == label_for, "%r is the label for %r" % (name, got))
    return control


def own_bus(desktop, pid, row):
    """What the program answers on the bus of its own that it offers a
    screen reader: the same as on the accessibility bus, every object named
    by the program's name there, and on both a river's row that a screen
    reader may keep (not transient). Checked over Gio, beside the Atspi
    library, which has moved to that bus by now."""
    from gi.repository import Gio, GLib
    bus = Gio.DBusConnection.new_for_address_sync(
        desktop.accessibility_bus,
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)

    def call(connection, name, path, interface, member, arguments=None):
        return connection.call_sync(name, path, interface, member, arguments, None,
                                    Gio.DBusCallFlags.NONE, 2000).unpack()

    root = "/org/a11y/atspi/accessible/root"
    apps = call(bus, "org.a11y.atspi.Registry", root, "org.a11y.atspi.Accessible", "GetChildren")[0]
    name = next(n for n, _ in apps
                if call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                        "GetConnectionUnixProcessID", GLib.Variant("(s)", (n,)))[0] == pid)
    address = call(bus, name, root, "org.a11y.atspi.Application", "GetApplicationBusAddress")[0]
    check(address.startswith("unix:path=" + desktop.runtime + "/"),
          "the program's own bus is at %r, not in the user's runtime folder" % address)
    peer = Gio.DBusConnection.new_for_address_sync(address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT)
    window = call(peer, None, root, "org.a11y.atspi.Accessible", "GetChildAtIndex", GLib.Variant("(i)", (0,)))[0]
    check(window == call(bus, name, root, "org.a11y.atspi.Accessible", "GetChildAtIndex",
                         GLib.Variant("(i)", (0,)))[0],
          "its own bus names the window %r, the accessibility bus otherwise" % (window,))
    title = call(peer, None, window[1], "org.freedesktop.DBus.Properties", "Get",
                 GLib.Variant("(ss)", ("org.a11y.atspi.Accessible", "Name")))[0]
    check(title == TITLE, "the window is %r on the program's own bus" % title)
    for where, connection, owner in (("accessibility bus", bus, name), ("program's own bus", peer, None)):
        low, _ = call(connection, owner, row, "org.a11y.atspi.Accessible", "GetState")[0]
        check(low & 1 << int(pyatspi.STATE_SELECTABLE) and not low & 1 << int(pyatspi.STATE_TRANSIENT),
              "a river's row is transient, or not selectable, on the %s: states %#x" % (where, low))
    peer.close_sync()


def session(desktop):
    reader = Session(desktop, sys.argv[1])
    app = wait_for("the program on the accessibility bus", reader.application)
    frame = wait_for("the window", lambda: next(
        (w for w in app if w is not None and w.getRole() == pyatspi.ROLE_FRAME), None))
    check(frame.name == TITLE, "window named %r" % frame.name)
    found = controls(frame)

    # What a screen reader finds, by role and name.
    report = expect(found, pyatspi.ROLE_TEXT, REPORT_NAME,
                    states=[pyatspi.STATE_FOCUSABLE, pyatspi.STATE_READ_ONLY,
                            pyatspi.STATE_MULTI_LINE],
                    not_states=[pyatspi.STATE_EDITABLE])
    expect(found, pyatspi.ROLE_LABEL, HEADING)
    expect(found, pyatspi.ROLE_LABEL, RIVER_LIST_NAME, label_for=[RIVER_LIST_NAME])
    rivers = expect(found, pyatspi.ROLE_LIST, RIVER_LIST_NAME, states=[pyatspi.STATE_FOCUSABLE])
    own_bus(desktop, reader.program.pid, rivers[0].path)
    expect(found, pyatspi.ROLE_PANEL, CONTINENTS_FRAME, label_for=sorted(CONTINENTS))
    buttons = {name: expect(found, pyatspi.ROLE_RADIO_BUTTON, name,
                            states=[pyatspi.STATE_FOCUSABLE],
                            not_states=[pyatspi.STATE_CHECKED],
                            labelled_by=[CONTINENTS_FRAME])
               for name in CONTINENTS}
    # One list only: the column of continent codes is never exposed.
    lists = [c for c in found if c.getRole() == pyatspi.ROLE_LIST]
    check(len(lists) == 1, "%d lists" % len(lists))
    river_names = [rivers[i].name for i in range(rivers.childCount)]
    # Every continent's rivers, in one alphabetical list; the Урал twice.
    wanted = sorted(name for names in RIVERS.values() for name in names)
    check(river_names == wanted, "the list's rivers: %r" % river_names)
    check(text_of(report).split("\n") == STATEMENT + [""],
          "the statement is not shown at start: %r" % text_of(report)[:200])

    # Orca asked for the formatting, and a braille display marking it, read
    # the run at the caret as Qt's bridge gives it: the window's Times New
    # Roman at 12 points, upright, on the baseline, left aligned. The
    # bridge passes the family on in its quotes and leaves out a normal
    # weight, on Qt 6.4, 6.8 and 6.11 alike, and nothing of a strike-out;
    # the report names no colours, being in the desktop's. A line's
    # text is a run, and its line end one of its own; the first line is 79
    # characters, the second 47.
    formatting = {"family-name": '"Times New Roman"', "size": "12", "style": "normal",
                  "vertical-align": "baseline", "justification": "left"}
    for offset, run in ((0, (0, 79)), (40, (0, 79)), (79, (79, 80)), (100, (80, 127))):
        attributes, start, end = report.queryText().getAttributeRun(offset, False)
        given = dict(a.split(":", 1) for a in attributes)
        check((start, end) == run and given == formatting,
              "the formatting at %d: %r over %r" % (offset, given, (start, end)))

    def focused():
        return next((c for c in [report, rivers, *buttons.values()]
                     if has(c, pyatspi.STATE_FOCUSED)), None)

    def focus_is(control):
        return lambda: focused() == control

    def checked():
        return [name for name, button in buttons.items() if has(button, pyatspi.STATE_CHECKED)]

    def selected_river():
        table = rivers.queryTable()
        rows = table.getSelectedRows()
        return river_names[rows[0]] if len(rows) == 1 else None

    def report_changes():
        return [e for e in reader.events
                if e[0].startswith("object:text-changed") and e[1] == REPORT_NAME]

    # Before Qt 6.8 the program announces through a notification object
    # showing up; from 6.8 through an announcement event.
    qt68 = qt_version(sys.argv[1]) >= (6, 8)

    def announcements():
        """What a screen reader is given to say aloud, by either means."""
        return [e[1] for e in reader.events if e[0] == "object:state-changed:showing"
                and e[2] == "notification" and e[3] == 1] + \
            [e[4] for e in reader.events if e[0] == "object:announcement"]

    def shows_report_for(continent):
        return text_of(report).split("\n") == report_lines(continent) + [""]

    def described():
        """The controls that speak of a choice, and what they say."""
        found = {name: b.description for name, b in buttons.items() if b.description}
        found.update({"river %d" % i: rivers[i].description
                      for i in range(rivers.childCount) if rivers[i].description})
        return found

    def act(keys, what, focus, continent, river, writes, announced=None):
        """Presses the keys, waits for what they must lead to (the focus,
        the choice, the announcement) and then for all the program told
        of them, and checks everything a screen reader was told."""
        reader.events.clear()
        reader.key(*keys)
        wait_for(what + ": the focus on %r" % focus.name, focus_is(focus))
        if continent:
            wait_for(what + ": %s chosen and reported" % continent,
                     lambda: checked() == [continent] and shows_report_for(continent))
        if river:
            wait_for(what + ": %r selected" % river, lambda: selected_river() == river)
        if announced:
            # Said once Qt is done with the key.
            wait_for(what + ": the announcement", announcements)
        reader.round_trip(what, report)
        if os.environ.get("SCREENREADER_VERBOSE"):
            print(what, reader.events)
        # A screen reader follows focus events: the last must name the
        # control the keys now go to, or, in the list, one of its rivers;
        # and none may take it into the list while the keys go elsewhere.
        gains = [(e[1], e[2]) for e in reader.events
                 if e[0] == "object:state-changed:focused" and e[3]]
        for name, role in gains[-1:] + [g for g in gains if g[1] == "list item"]:
            check(name == focus.name or (focus == rivers and role == "list item"),
                  "%s: told that %r (%s) has the focus" % (what, name, role))
        changes = report_changes()
        inserts = [e for e in changes if e[0].startswith("object:text-changed:insert")]
        check(len(inserts) == writes,
              "%s: the report was written %d times, not %d: %r"
              % (what, len(inserts), writes, changes))
        # Only the chosen continent and river speak of the choice, and the
        # report area of the statement only while it shows it. From Qt 6.8
        # the river's lesson is in its text alone, which Orca 48 and later
        # read in place of its name.
        wanted = {}
        if checked():
            wanted[checked()[0]] = lesson(checked()[0])
            if not qt68:
                wanted["river %d" % river_names.index(selected_river())] = \
                    "%s. %s" % (checked()[0], lesson(checked()[0]))
        check(described() == wanted, "%s: described %r, not %r" % (what, described(), wanted))
        # What a braille display shows of the chosen river, on every Qt.
        if checked():
            shown = text_of(rivers[river_names.index(selected_river())])
            wanted = "%s, %s. %s" % (selected_river().strip(), checked()[0], lesson(checked()[0]))
            check(shown == wanted, "%s: the chosen river's text is %r, not %r" % (what, shown, wanted))
        check(report.description == (REPORT_DESCRIPTION if checked() else STATEMENT_DESCRIPTION),
              "%s: the report is described as %r" % (what, report.description))
        said = announcements()
        if announced:
            chosen = checked()[0] + ". " + lesson(checked()[0])
            wanted = river + ", " + chosen if announced == "river" else chosen
            check(said == [wanted], "%s: announced %r, not %r" % (what, said, wanted))
        else:
            check(said == [], "%s: announced %r" % (what, said))
        # A choice that moved the focus is read with it: the chosen
        # control's new description went out before the focus did. A river
        # from Qt 6.8 has none; its text is read as the focus lands.
        if writes and not announced and gains and not (qt68 and gains[-1][1] == "list item"):
            name = gains[-1][0]
            changed = [i for i, e in enumerate(reader.events)
                       if e[0] == "object:property-change:accessible-description"
                       and e[1] == name]
            landed = max(i for i, e in enumerate(reader.events)
                         if e[0] == "object:state-changed:focused" and e[3])
            check(changed and changed[0] < landed,
                  "%s: %r was described after the focus landed on it" % (what, name))

    # The pupil arrives: the focus is in the report area, nothing chosen.
    # The window manager gives a new window the focus; ask it again
    # until it has, in case the window came before the manager was up.
    window = desktop.run("xdotool", "search", "--sync", "--onlyvisible", "--pid",
                         str(reader.program.pid)).split()[0]

    def activated():
        if has(frame, pyatspi.STATE_ACTIVE):
            return True
        desktop.run("xdotool", "windowactivate", window, check=False)
        return False

    wait_for("the window to be active", activated)
    wait_for("the focus in the report area", focus_is(report))
    check(checked() == [] and selected_river() is None, "something is chosen at start")

    act(["Tab"], "Tab", buttons["Австралия"], None, None, 0)
    act(["Down"], "Down", buttons["Азия"], "Азия", "Яндзъ", 1)
    act(["Tab", "Tab", "Tab"], "Tab into the list", rivers, "Азия", "Яндзъ", 0)
    check(rivers.description == "Избрана река: Яндзъ. " + RIVER_LIST_DESCRIPTION,
          "the list entered is described as %r" % rivers.description)
    act(["Home"], "Home in the list", rivers, "Южна Америка", "Амазонка", 1)
    act(["Down"], "Down in the list", rivers, "Азия", "Амударя", 1)
    act(["space"], "Space on the chosen river", rivers, "Азия", "Амударя", 0, "river")
    act(["shift+Tab"], "Shift+Tab", buttons["Европа"], "Азия", "Амударя", 0)
    # Space on Европа chooses it where the focus already is: from Qt 6.8
    # a screen reader reads the description that changed under it,
    # before that it is told aloud.
    act(["space"], "Space", buttons["Европа"], "Европа", "Шелда", 1,
        None if qt68 else "continent")
    # The same report again is not written again, yet it is still said.
    act(["space"], "Space again", buttons["Европа"], "Европа", "Шелда", 0, "continent")

    # A magnifier follows the caret by asking where the character at it
    # stands. Down the whole report, each line's first character is given
    # one line below the last until the area scrolls, then where the last
    # line shows, on the screen and in the window alike.
    act(["shift+Tab"] * 4, "Shift+Tab to the report", report, "Европа", "Шелда", 0)
    text = report.queryText()
    lines = report_lines("Европа")
    area = report.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    client = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    # The statement's act left the caret a character in; the reading
    # starts at the top.
    reader.key("ctrl+Home")
    wait_for("Ctrl+Home in the report", lambda: text.caretOffset == 0)
    start = 0
    places = []
    for number, line in enumerate(lines):
        if number:
            reader.key("Down")
            start += len(lines[number - 1]) + 1
            wait_for("Down to line %d" % number, lambda: text.caretOffset == start)
        x, y, width, height = text.getCharacterExtents(start, pyatspi.DESKTOP_COORDS)
        in_window = text.getCharacterExtents(start, pyatspi.WINDOW_COORDS)
        check(tuple(in_window) == (x - client.x, y - client.y, width, height),
              "line %d: %r in the window, %r on the screen" % (number, in_window, (x, y)))
        check(width > 0 and area.x <= x and x + width <= area.x + area.width
              and area.y <= y and y + height <= area.y + area.height,
              "line %d given at %r, outside the report at %r"
              % (number, (x, y, width, height), (area.x, area.y, area.width, area.height)))
        places.append((x, y))
    step = places[1][1] - places[0][1]
    check(step > 0, "the second line given at %r, the first at %r" % (places[1], places[0]))
    moves = [b[1] - a[1] for a, b in zip(places, places[1:])]
    down = next((i for i, move in enumerate(moves) if move != step), len(moves))
    # Once the caret reaches the last line shown, the area scrolls and the
    # caret's line stays at its foot.
    check(all(p[0] == places[0][0] for p in places) and down >= 2
          and len({p[1] for p in places[down + 1:]}) == 1,
          "the lines' first characters given at %r" % places)

    # A magnifier that follows the focus asks where the focused control
    # stands in its window, and centres its view on the middle of that.
    for control in [*buttons.values(), rivers, rivers[0], report, frame]:
        screen = control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        window = control.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        check(tuple(window) == (screen.x - client.x, screen.y - client.y, screen.width, screen.height),
              "%s %r: %r in the window, %r on the screen"
              % (control.getRoleName(), control.name, tuple(window), tuple(screen)))


if __name__ == "__main__":
    main(session, Desktop(accessibility="started"))
