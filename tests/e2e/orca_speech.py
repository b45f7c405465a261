"""What Orca says while a pupil works the built program, by keyboard and mouse.

usage: orca_speech.py PROGRAM

The program and the screen reader Orca run on a desktop of the test's own
(harness.py) with the accessibility bus and its registry, and the
program is worked through real X input (xdotool). Orca needs no sound for
this: every utterance goes to its debug log as a line `SPEECH OUTPUT: '...'`
whether or not a speech server is there to say it, and the test reads what
was said there, action by action.

With ORCA_SPEECH_VERBOSE=1 in the environment it prints what Orca said after
each action.
"""

import os
import pty
import re
import sys
import threading
import time
import tty

from harness import DEADLINE, Failure, check, main, poll
from lesson import RIVERS, TITLE

# Orca has said all it will about an action once its log has been still for
# this long: it logs every event it takes, so a still log is an idle Orca.
QUIET = 0.6

# The utterance, then the voice Orca chose for it.
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\w+)?\s*(?:\{.*\}|None)?$")


def continent_choice(continent):
    # Spoken without the blank some names end in.
    return "%s. Реки: %s." % (continent, ", ".join(name.strip() for name in RIVERS[continent]))


def river_choice(river, continent):
    return "%s, %s" % (river, continent_choice(continent))


class DebugLog:
    """Orca's debug log, read as Orca writes it.

    Orca writes its log through an ordinary Python file, which holds back
    whole blocks of it; only a terminal makes Python write each line as it
    ends. So the log goes to a pseudo-terminal whose other end is read here,
    all the time, so that Orca never waits on it."""

    def __init__(self):
        self.master, slave = pty.openpty()
        tty.setraw(slave)  # no echo, no CR added to the line ends
        self.path = os.ttyname(slave)
        self.slave = slave
        self.lines = []
        self.changed = time.monotonic()
        self.lock = threading.Lock()
        self.partial = b""
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:  # the last writer has gone
                return
            if not chunk:
                return
            with self.lock:
                *done, self.partial = (self.partial + chunk).split(b"\n")
                self.lines += [line.decode(errors="replace") for line in done]
                self.changed = time.monotonic()

    def mark(self):
        with self.lock:
            return len(self.lines)

    def said(self, since=0):
        with self.lock:
            lines = self.lines[since:]
        return [m.group(1) for m in map(SPEECH.search, lines) if m]

    def settle(self):
        """Waits until Orca has logged nothing for QUIET seconds."""
        def still():
            with self.lock:
                return time.monotonic() - self.changed > QUIET
        poll("Orca to finish speaking", still, interval=0.1)

    def close(self):
        os.close(self.slave)


def start_orca(desktop, log):
    """Orca with preferences of its own and no speech server."""
    scratch = desktop.scratch
    shim = os.path.join(scratch, "orca-shim")
    os.makedirs(os.path.join(shim, "speechd"))
    # Orca's only speech server is Speech Dispatcher, which its Python
    # module would start on demand as a process of its own that outlives
    # the test. Without the module Orca logs that speech is not available
    # and goes on presenting to its log.
    with open(os.path.join(shim, "speechd", "__init__.py"), "w") as module:
        module.write('raise ImportError("no speech server in this test")\n')
    # Orca refuses to start while any other Orca of the same user runs,
    # wherever on the machine; this one, on a display and buses of its own,
    # disturbs none of them, so its question is answered "none".
    pgrep = os.path.join(shim, "pgrep")
    with open(pgrep, "w") as script:
        script.write("#!/bin/sh\nexit 1\n")
    os.chmod(pgrep, 0o755)
    home = os.path.join(scratch, "home")
    prefs = os.path.join(scratch, "orca-prefs")
    os.makedirs(home)
    os.makedirs(prefs)
    env = dict(desktop.env, PYTHONPATH=shim, PATH=shim + ":" + os.environ.get("PATH", ""),
               HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               GSETTINGS_BACKEND="memory", LANG="C.UTF-8", LANGUAGE="", LC_ALL="C.UTF-8",
               PYTHONDONTWRITEBYTECODE="1")
    return desktop.start("orca", ["/usr/bin/orca", "-u", prefs, "--disable", "braille",
                                   "--debug-file", log.path],
                         env=env)


def session(desktop):
    # The bus screen reader and program meet on, and its registry; Orca
    # itself tells programs that it listens.
    desktop.start_accessibility(enabled=False)

    log = DebugLog()
    try:
        orca = start_orca(desktop, log)

        def started():
            check(orca.poll() is None, "Orca ended with status %s" % orca.returncode)
            return "Screen reader on." in log.said()
        poll("Orca to start", started)
        run_pupil(desktop, log)
    finally:
        if os.environ.get("ORCA_DEBUG_LOG"):
            with open(os.environ["ORCA_DEBUG_LOG"], "w") as out:
                out.write("\n".join(log.lines))
        log.close()


def run_pupil(desktop, log):
    verbose = os.environ.get("ORCA_SPEECH_VERBOSE")
    program = desktop.start("program", [sys.argv[1]])
    desktop.program_window()
    poll("Orca to read the window", lambda: any(TITLE in s for s in log.said()))
    log.settle()

    def act(what, command, announced=None, also=()):
        """Does one action and checks what Orca said for it: the announcement
        of the choice, once and last, or none; nothing said twice; never the
        report's own text, which would mean the focus went there."""
        start = log.mark()
        desktop.run("xdotool", *command)
        if announced:
            poll(what + ": the announcement",
                 lambda: any(s.endswith(announced) for s in log.said(start)))
        log.settle()
        said = log.said(start)
        if verbose:
            print("%s:\n  %s" % (what, "\n  ".join(said)))
        heard = "%s: Orca said %r" % (what, said)
        announcements = [s for s in said if "Реки: " in s]
        if announced:
            check(announcements == [said[-1]] and said[-1].endswith(announced), heard)
            # Orca names the role before it: "notification".
            check(len(said[-1]) - len(announced) < 20, heard)
        else:
            check(announcements == [], heard)
        check(len(set(said)) == len(said), heard)
        check(not any("Избран континент" in s for s in said), heard)
        for text in also:
            check(any(text in s for s in said), heard)

    def keys(*names):
        return ["key", "--delay", "50", *names]

    def click(role, name):
        x, y = desktop.centre_of(role, name)
        return ["mousemove", str(x), str(y), "click", "1"]

    # Keyboard. Tab only moves the focus; an arrow on a continent chooses.
    act("Tab", keys("Tab"), also=["Австралия."])
    act("Down on a continent", keys("Down"), continent_choice("Азия"))
    # Into the list, which says the river that Азия's choice selected.
    act("Tab to Африка", keys("Tab"))
    act("Tab to Европа", keys("Tab"))
    act("Tab into the list", keys("Tab"), also=["Реки.", "Избрана река: Яндзъ."])
    act("Home in the list", keys("Home"), river_choice("Амазонка", "Южна Америка"))
    act("Down in the list", keys("Down"), river_choice("Амударя", "Азия"))
    # The mouse on a river, while the list shows its top rows.
    act("click on Амазонка", click("list item", "Амазонка"),
        river_choice("Амазонка", "Южна Америка"))
    act("Shift+Tab", keys("shift+Tab"), also=["Европа."])
    act("Tab back into the list", keys("Tab"), also=["Избрана река: Амазонка."])
    act("End in the list", keys("End"), river_choice("Яндзъ", "Азия"))
    # The mouse on a continent; Space there again says it again.
    act("click on Азия", click("radio button", "Азия"), continent_choice("Азия"))
    act("Space on Азия", keys("space"), continent_choice("Азия"))
    act("Down to Африка", keys("Down"), continent_choice("Африка"))

    desktop.end(program)


if __name__ == "__main__":
    main(session)
