"""Reads the running program the way a screen reader does, over AT-SPI,
while a pupil works it with the keyboard alone.

usage: screenreader.py PROGRAM

It runs on an X desktop of its own with openbox, a private session bus, the
accessibility bus and its registry (tests/e2e/harness.py), where it starts
the program; each process is ended by its id, and anything that takes longer
than TIMEOUT seconds is given up on. With SCREENREADER_VERBOSE=1 in the
environment it prints what it heard after each key.
"""

import os
import subprocess
import sys
import time

from gi.repository import GLib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import DEADLINE, Desktop, Failure, check, poll  # noqa: E402

# pyatspi is imported once the accessibility bus is up (see Session): on
# import it asks for the bus, and D-Bus would start one of its own.
pyatspi = None

TIMEOUT = DEADLINE

CONTINENTS = ["Австралия", "Азия", "Африка", "Европа", "Северна Америка", "Южна Америка"]
TITLE = "www.example.org - География - плавателни реки"
STATEMENT_START = "Да се състави проект, представящ междупредметни връзки География и Информатика."
# How many rivers the report lists for the continents this session chooses.
RIVER_COUNTS = {"Азия": 22, "Европа": 20, "Южна Америка": 14}
# After the sign an action waits for, the program has done all it will once
# nothing more has come for this long: long against a busy machine's delays.
QUIET = 1.0
STATEMENT_DESCRIPTION = ("Условието на задачата. Изберете континент, за да видите плавателните му "
                         "реки, или река, за да видите континента ѝ")
REPORT_DESCRIPTION = "Избраният континент и плавателните му реки"



def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, condition, timeout=TIMEOUT):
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


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "50", *names], check=True, timeout=TIMEOUT)


class Session:
    def __init__(self):
        self.desktop = None
        self.events = []
        self.program = None

    def begin(self, program):
        self.desktop = Desktop(accessibility="started").__enter__()
        # This process reads the program over the desktop's buses too: pyatspi
        # and the keys sent below find them in its environment.
        os.environ.clear()
        os.environ.update(self.desktop.env)
        global pyatspi
        import pyatspi
        pyatspi.Registry.registerEventListener(
            self.heard, "object:text-changed", "object:state-changed:focused",
            "object:state-changed:checked", "object:state-changed:selected",
            "object:state-changed:showing", "object:property-change:accessible-description",
            "object:announcement")
        environment = dict(self.desktop.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                           QT_QPA_PLATFORM="xcb")
        self.program = self.desktop.start("program", [program], env=environment)

    def end(self):
        if self.desktop:
            self.desktop.__exit__(None, None, None)

    def heard(self, event):
        try:
            data = event.any_data if isinstance(event.any_data, str) else None
            self.events.append((event.type, event.source.name, event.source.getRoleName(),
                                event.detail1, data))
            self.last_event = time.monotonic()
        except Exception:  # the source may be gone by now
            pass

    def settle(self, what):
        """Waits until no event has come for QUIET seconds."""
        self.last_event = time.monotonic()
        wait_for(what + ": the program to fall quiet",
                 lambda: time.monotonic() - self.last_event > QUIET)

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


def run(program):
    session = Session()
    try:
        session.begin(program)
        app = wait_for("the program on the accessibility bus", session.application)
        frame = wait_for("the window", lambda: next(
            (w for w in app if w is not None and w.getRole() == pyatspi.ROLE_FRAME), None))
        check(frame.name == TITLE, "window named %r" % frame.name)
        found = controls(frame)

        # What a screen reader finds, by role and name.
        report = expect(found, pyatspi.ROLE_TEXT, "Справка",
                        states=[pyatspi.STATE_FOCUSABLE, pyatspi.STATE_READ_ONLY,
                                pyatspi.STATE_MULTI_LINE],
                        not_states=[pyatspi.STATE_EDITABLE])
        expect(found, pyatspi.ROLE_LABEL, "География - континенти и реки")
        expect(found, pyatspi.ROLE_LABEL, "Реки", label_for=["Реки"])
        rivers = expect(found, pyatspi.ROLE_LIST, "Реки", states=[pyatspi.STATE_FOCUSABLE])
        expect(found, pyatspi.ROLE_PANEL, "Континенти", label_for=sorted(CONTINENTS))
        buttons = {name: expect(found, pyatspi.ROLE_RADIO_BUTTON, name,
                                states=[pyatspi.STATE_FOCUSABLE],
                                not_states=[pyatspi.STATE_CHECKED],
                                labelled_by=["Континенти"])
                   for name in CONTINENTS}
        # One list only: the column of continent codes is never exposed.
        lists = [c for c in found if c.getRole() == pyatspi.ROLE_LIST]
        check(len(lists) == 1, "%d lists" % len(lists))
        check(rivers.childCount == 80, "%d rivers" % rivers.childCount)
        river_names = [rivers[i].name for i in range(rivers.childCount)]
        check(text_of(report).startswith(STATEMENT_START), "the statement is not shown at start")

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
            return [e for e in session.events
                    if e[0].startswith("object:text-changed") and e[1] == "Справка"]

        # Before Qt 6.8 the program announces through a notification object
        # showing up; from 6.8 through an announcement event.
        qt68 = tuple(int(n) for n in app.get_toolkit_version().split(".")[:2]) >= (6, 8)

        def announcements():
            """What a screen reader is given to say aloud, by either means."""
            return [e[1] for e in session.events if e[0] == "object:state-changed:showing"
                    and e[2] == "notification" and e[3] == 1] + \
                [e[4] for e in session.events if e[0] == "object:announcement"]

        def report_lines():
            return text_of(report).split("\n")

        def shows_report_for(continent):
            lines = report_lines()
            if lines[:2] != ["Избран континент: " + continent, "Реки: "] or lines[-1] != "":
                return False
            shown = lines[2:-1]
            # The continent's rivers, in the list's order.
            positions = [river_names.index(name) for name in shown if name in river_names]
            return (len(shown) == RIVER_COUNTS[continent] and len(positions) == len(shown)
                    and positions == sorted(positions))

        def lesson():
            """What the report says a choice led to, as a listener hears it."""
            return "Реки: %s." % ", ".join(line.strip() for line in report_lines()[2:-1])

        def described():
            """The controls that speak of a choice, and what they say."""
            found = {name: b.description for name, b in buttons.items() if b.description}
            found.update({"river %d" % i: rivers[i].description
                          for i in range(rivers.childCount) if rivers[i].description})
            return found

        def act(keys, what, focus, continent, river, writes, announced=None):
            """Presses the keys, waits for what they must lead to (the focus,
            the choice, the announcement) and then for the program to fall
            quiet, and checks everything a screen reader was told meanwhile."""
            session.events.clear()
            key(*keys)
            wait_for(what + ": the focus on %r" % focus.name, focus_is(focus))
            if continent:
                wait_for(what + ": %s chosen and reported" % continent,
                         lambda: checked() == [continent] and shows_report_for(continent))
            if river:
                wait_for(what + ": %r selected" % river, lambda: selected_river() == river)
            if announced:
                # Said once Qt is done with the key.
                wait_for(what + ": the announcement", announcements)
            session.settle(what)
            if os.environ.get("SCREENREADER_VERBOSE"):
                print(what, session.events)
            # A screen reader follows focus events: the last must name the
            # control the keys now go to, or, in the list, one of its rivers;
            # and none may take it into the list while the keys go elsewhere.
            gains = [(e[1], e[2]) for e in session.events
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
            # report area of the statement only while it shows it.
            wanted = {}
            if checked():
                wanted[checked()[0]] = lesson()
                wanted["river %d" % river_names.index(selected_river())] = \
                    "%s. %s" % (checked()[0], lesson())
            check(described() == wanted, "%s: described %r, not %r" % (what, described(), wanted))
            check(report.description == (REPORT_DESCRIPTION if checked() else STATEMENT_DESCRIPTION),
                  "%s: the report is described as %r" % (what, report.description))
            said = announcements()
            if announced:
                chosen = checked()[0] + ". " + lesson()
                wanted = river + ", " + chosen if announced == "river" else chosen
                check(said == [wanted], "%s: announced %r, not %r" % (what, said, wanted))
            else:
                check(said == [], "%s: announced %r" % (what, said))
            # A choice that moved the focus is read with it: the chosen
            # control's new description went out before the focus did.
            if writes and not announced and gains:
                name = gains[-1][0]
                changed = [i for i, e in enumerate(session.events)
                           if e[0] == "object:property-change:accessible-description"
                           and e[1] == name]
                landed = max(i for i, e in enumerate(session.events)
                             if e[0] == "object:state-changed:focused" and e[3])
                check(changed and changed[0] < landed,
                      "%s: %r was described after the focus landed on it" % (what, name))

        # The pupil arrives: the focus is in the report area, nothing chosen.
        # The window manager gives a new window the focus; ask it again
        # until it has, in case the window came before the manager was up.
        window = subprocess.run(
            ["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(session.program.pid)],
            check=True, timeout=TIMEOUT, capture_output=True, text=True).stdout.split()[0]

        def activated():
            if has(frame, pyatspi.STATE_ACTIVE):
                return True
            subprocess.run(["xdotool", "windowactivate", window], timeout=TIMEOUT,
                           stderr=subprocess.DEVNULL)
            return False

        wait_for("the window to be active", activated)
        wait_for("the focus in the report area", focus_is(report))
        check(checked() == [] and selected_river() is None, "something is chosen at start")

        act(["Tab"], "Tab", buttons["Австралия"], None, None, 0)
        act(["Down"], "Down", buttons["Азия"], "Азия", "Яндзъ", 1)
        act(["Tab", "Tab", "Tab"], "Tab into the list", rivers, "Азия", "Яндзъ", 0)
        check(rivers.description.startswith("Избрана река: Яндзъ. Изберете река"),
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
        check(shows_report_for("Европа") and "Елба " in report_lines(), "the Elbe lost its blank")
        print("screen reader session: all checks passed")
        return 0
    except (Failure, subprocess.SubprocessError) as failure:
        print("screen reader session: " + str(failure), file=sys.stderr)
        if session.desktop:
            print(session.desktop.logs(), file=sys.stderr)
        return 1
    finally:
        session.end()


if __name__ == "__main__":
    sys.exit(run(sys.argv[1]))
