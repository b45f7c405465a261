"""What reaches a braille display through Orca while a pupil works the
built program, by keyboard and mouse.

usage: orca_braille.py PROGRAM

The display is BRLTTY's virtual one: BRLTTY runs with its virtual braille
driver as a client of a socket this test listens on, and sends there each
line it shows (`Visual "..."`); its BrlAPI, which Orca writes to, has a
socket number and a key file of the test's own, so no other BrlAPI client
on the machine reaches it. Orca, the program, X and the buses run on a
desktop of the test's own (harness.py); Orca's debug log also names each
line it puts on braille (`BRAILLE LINE:`), which a failure reports. Where
BRLTTY has no virtual driver, those lines are what the test reads. With
ORCA_BRAILLE_LATE=1 Orca starts after the program, which learns of it
from the accessibility bus.

With ORCA_BRAILLE_VERBOSE=1 in the environment it prints what the display
showed after each action.
"""

import glob
import os
import re
import socket
import sys
import threading

from harness import Failure, check, main, poll
from oracle import RIVERS, TITLE, lesson
from orca_speech import DebugLog, click, keys, orca_version, start_orca

# As wide as the longest line the lesson puts on braille, so that a line
# shows whole and no panning is needed to read it.
CELLS = 400

VISUAL = re.compile(r'^Visual "(.*)"\s*$')
BRAILLE_LINE = re.compile(r"BRAILLE LINE:\s+'(.*)'")


class VirtualDisplay:
    """The display end of BRLTTY's virtual driver: what BRLTTY shows, line
    by line, as it sends it."""

    def __init__(self, path):
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(path)
        self.server.listen(1)
        self.shown = []
        self.lock = threading.Lock()
        self.connection = None

    def accept(self):
        self.server.settimeout(20)
        self.connection, _ = self.server.accept()
        self.connection.sendall(b"cells %d\n" % CELLS)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        partial = b""
        while True:
            try:
                chunk = self.connection.recv(65536)
            except OSError:
                return
            if not chunk:
                return
            *lines, partial = (partial + chunk).split(b"\n")
            for line in lines:
                match = VISUAL.match(line.decode(errors="replace"))
                if match:
                    text = re.sub(r"\\(.)", r"\1", match.group(1)).rstrip()
                    with self.lock:
                        if not self.shown or self.shown[-1] != text:
                            self.shown.append(text)

    def mark(self):
        with self.lock:
            return len(self.shown)

    def since(self, start):
        with self.lock:
            return self.shown[start:]

    def close(self):
        for end in (self.connection, self.server):
            if end:
                end.close()


class OrcaLines:
    """Where BRLTTY has no virtual driver (Debian's BRLTTY 6.9 ships
    none): the lines Orca puts on braille, as its debug log names them,
    each line once until another comes."""

    def __init__(self, log):
        self.log = log

    def _lines(self):
        shown = []
        for match in map(BRAILLE_LINE.search, list(self.log.lines)):
            if match and (not shown or shown[-1] != match.group(1).rstrip()):
                shown.append(match.group(1).rstrip())
        return shown

    def mark(self):
        return len(self._lines())

    def since(self, start):
        return self._lines()[start:]

    def close(self):
        pass


def virtual_driver():
    """Whether BRLTTY here has its virtual braille driver."""
    return bool(glob.glob("/usr/lib/brltty/libbrlttybvr.so") + glob.glob("/usr/lib/*/brltty/libbrlttybvr.so"))


def start_brltty(desktop, display_path):
    """BRLTTY with the virtual driver and no screen or speech of its own;
    its BrlAPI on a socket number no other test of this machine takes at
    the same time (derived from this process's id) and a key of its own."""
    key = os.path.join(desktop.scratch, "brlapi.key")
    with open(key, "wb") as out:
        out.write(os.urandom(32))
    os.chmod(key, 0o600)
    host = ":%d" % (20000 + os.getpid() % 30000)
    writable = os.path.join(desktop.scratch, "brltty")
    os.makedirs(writable)
    desktop.start("brltty", ["brltty", "-n", "-e", "-q", "-b", "vr", "-d", "client:" + display_path,
                             "-x", "no", "-s", "no", "-f", "/dev/null", "-W", writable,
                             "-P", os.path.join(writable, "pid"),
                             "-A", "host=%s,auth=keyfile:%s" % (host, key)])
    return host, key


def session(desktop):
    desktop.start_accessibility(enabled=False)
    # With ORCA_BRAILLE_LATE=1 the program starts first, as on a school
    # account where no screen reader has run yet, and Orca turns the bus on
    # as it starts after it.
    late = os.environ.get("ORCA_BRAILLE_LATE") == "1"
    program = None
    if late:
        program = desktop.start("program", [sys.argv[1]])
        desktop.program_window()
    log = DebugLog()
    if virtual_driver():
        display = VirtualDisplay(os.path.join(desktop.scratch, "display"))
    else:
        print("BRLTTY here has no virtual braille driver: what reaches the display is read from "
              "the lines Orca puts on braille, in its debug log")
        display = OrcaLines(log)
    try:
        if isinstance(display, VirtualDisplay):
            braille = start_brltty(desktop, os.path.join(desktop.scratch, "display"))
            display.accept()
        else:
            # A BrlAPI socket nobody serves: Orca finds no display, and
            # none of the machine's.
            braille = (":%d" % (20000 + os.getpid() % 30000), "none")
        orca = start_orca(desktop, log, orca_version(desktop), braille)

        def started():
            check(orca.poll() is None, "Orca ended with status %s" % orca.returncode)
            return "Screen reader on." in log.said()
        poll("Orca to start", started)
        run_pupil(desktop, log, display, program)
    finally:
        if os.environ.get("ORCA_DEBUG_LOG"):
            with open(os.environ["ORCA_DEBUG_LOG"], "w") as out:
                out.write("\n".join(log.lines))
        log.close()
        display.close()


def run_pupil(desktop, log, display, program):
    """The lesson, in the program started already or started here."""
    verbose = os.environ.get("ORCA_BRAILLE_VERBOSE")
    if not program:
        program = desktop.start("program", [sys.argv[1]])
        desktop.program_window()
        poll("the window on the display", lambda: any(TITLE in line for line in display.since(0)))
    log.settle()

    def continent(name):
        return "%s. %s" % (name, lesson(name))

    def shows(line, name, told):
        """Whether the line shows what the choice led to, after the name of
        what was chosen: a line left from before names another river."""
        return told in line and name in line.split(told)[0]

    orca = orca_version(desktop)
    # Orca 43 puts on braille a radio button's name, role and state alone,
    # whatever else the button gives; the choice of a continent by its
    # arrow keys is heard, but never reaches the display.
    radio_shows_lesson = orca >= (48,)
    # Each row: an action; the name it chose and what that led to, which
    # the display shows once, after the name (None where it chooses
    # nothing); and the names one of which the focused control's line
    # shows.
    rows = [
        ("Tab onto Австралия", keys("Tab"), None, None, ["Австралия"]),
        ("Down onto Азия", keys("Down"), "Азия", lesson("Азия") if radio_shows_lesson else None,
         ["Азия"]),
        ("Space on the chosen Азия", keys("space"), "Азия", lesson("Азия"), ["Азия"]),
        ("Tab to Африка", keys("Tab"), None, None, ["Африка"]),
        ("Tab to Европа", keys("Tab"), None, None, ["Европа"]),
        # Orca 43 shows the list as the focus enters, Orca 48 the river.
        ("Tab into the list", keys("Tab"), None, None, ["Реки list", "Яндзъ"]),
        ("Home in the list", keys("Home"), "Амазонка", continent("Южна Америка"), ["Амазонка"]),
        ("Down in the list", keys("Down"), "Амударя", continent("Азия"), ["Амударя"]),
        ("click on Амур", click(desktop, "list item", "Амур"), "Амур", continent("Азия"), ["Амур"]),
        ("Space on the chosen Амур", keys("space"), "Амур", continent("Азия"), ["Амур"]),
        ("click on Африка", click(desktop, "radio button", "Африка"), "Африка", lesson("Африка"), ["Африка"]),
        ("Down to Европа", keys("Down"), "Европа", lesson("Европа") if radio_shows_lesson else None,
         ["Европа"]),
        # The report reads line by line: the caret's line alone.
        ("Shift+Tab into the report", keys(*["shift+Tab"] * 4), None, None,
         ["Избран континент: Европа"]),
        ("Down twice in the report", keys("Down", "Down"), None, None, ["Березина"]),
        ("Down in the report", keys("Down"), None, None, ["Волга"]),
    ]
    # What the report's next line says, which a line of it never shows.
    next_line = {"Избран континент: Европа": "Реки", "Березина": "Волга", "Волга": "Гарона"}
    failures = []
    for what, command, name, told, focus in rows:
        start, logged = display.mark(), log.mark()
        desktop.run("xdotool", *command())

        def done():
            shown = display.since(start) or display.since(0)[-1:]
            if told:
                return any(shows(line, name, told) for line in shown)
            return any(f in line for line in shown for f in focus)
        try:
            poll(what + ": " + (told or " or ".join(focus)), done)
        except Failure as failure:
            failures.append(str(failure))
        log.settle()
        # A line the same as the one showing leaves the display as it is.
        shown = display.since(start) or display.since(0)[-1:]
        lines = [m.group(1) for m in map(BRAILLE_LINE.search, log.lines[logged:]) if m]
        if verbose:
            print("%s:\n  shown: %r\n  Orca: %r" % (what, shown, lines))
        if told:
            # Shown once: in one stretch of lines. Orca 43 may put the
            # chosen row's line up, which holds it, and flash the same
            # words over it, and the display may show both, or the line
            # again after the flash; the pupil reads it there throughout.
            times = sum(shows(line, name, told) and not (i and shows(shown[i - 1], name, told))
                        for i, line in enumerate(shown))
            if times != 1:
                failures.append("%s: what it led to shown %d times: %r; Orca's lines %r"
                                % (what, times, shown, lines))
        elif name in RIVERS:
            # Where Orca offers no way, the record of it stays true.
            if any(lesson(name) in line for line in shown):
                failures.append("%s: the lesson now reaches the display: %r" % (what, shown))
        if not any(f in line for line in shown + display.since(0)[-1:] for f in focus):
            failures.append("%s: none of %r on the display: %r" % (what, focus, shown))
        for line in shown:
            if any(f in line and next_line.get(f, "\0") in line for f in focus):
                failures.append("%s: more than one of the report's lines shown: %r" % (what, line))
    check(not failures, "\n".join(failures))
    desktop.end(program)


if __name__ == "__main__":
    main(session)
