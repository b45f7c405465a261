"""The display lost mid-lesson, with Orca listening: the program ends with
status 1 and says so in one line, as Qt says it, with nothing of the
accessibility bus that went with the display.

usage: display_lost.py PROGRAM

As when a session ends under the program: the accessibility bus goes
first, while the pupil still presses keys that Qt passes on to the screen
reader, then the X server.
"""

import os
import sys

from harness import check, main, poll
from oracle import TITLE
from orca_speech import DebugLog, orca_version, start_orca


def accessibility_daemons(desktop):
    """The accessibility bus's launcher, its bus daemon and its registry:
    the processes of this desktop that serve it."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as line:
                command = line.read()
        except OSError:
            continue
        if desktop.scratch.encode() in command and b"at-spi2/accessibility.conf" in command:
            found.append(int(pid))
    return found + [p.pid for name, p in desktop.processes if name in ("a11y-bus", "registry")]


def session(desktop):
    desktop.start_accessibility()
    log = DebugLog()
    try:
        orca = start_orca(desktop, log, orca_version(desktop))
        poll("Orca to start", lambda: "Screen reader on." in log.said())
        # Qt 6.4 and 6.8 end the program by exit() from inside their X
        # error handler, with the lesson's objects still live: a leak check
        # there reports only what Qt and its libraries held at that moment,
        # and is left out. (Qt 6.11 returns from its event loop instead, and
        # the window is taken down as at any end.)
        sanitizer = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        program = desktop.start("program", [sys.argv[1]], env=dict(desktop.env, ASAN_OPTIONS=sanitizer))
        desktop.program_window()
        poll("Orca to read the window", lambda: any(TITLE in s for s in log.said()))
        desktop.run("xdotool", "key", "--delay", "50", "Tab", "Tab")
        poll("Orca to hear the keys", lambda: any("Азия" in s for s in log.said()))

        for pid in accessibility_daemons(desktop):
            os.kill(pid, 9)
        poll("the accessibility bus to end",
             lambda: not any(os.path.exists("/proc/%d/cmdline" % pid) and
                             open("/proc/%d/stat" % pid).read().split()[2] != "Z"
                             for pid in accessibility_daemons(desktop)))
        desktop.run("xdotool", "key", "--delay", "50", "Tab", "Down", "Tab")
        xvfb = next(process for name, process in desktop.processes if name == "Xvfb")
        xvfb.kill()
        status = poll("the program to end", lambda: program.poll() is not None and (program.returncode,))[0]
        orca.kill()
    finally:
        log.close()
    said = desktop.log("program").splitlines()
    check(status == 1, "the program ended with status %s" % status)
    check(len(said) == 1, "the program printed %d lines: %r" % (len(said), said))


if __name__ == "__main__":
    main(session)
