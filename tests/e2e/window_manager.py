"""The window under a real X window manager: where it appears, that it keeps
its size whatever is asked of it, and where the keyboard focus starts.

usage: window_manager.py WINDOW_MANAGER PROGRAM

The window's client area stands centred on the work area from the moment it
is mapped and never moves. A resize, maximize or full-screen request, as a
window manager's menu or another program sends it, leaves it as it was. The
window is read from outside, as the X server holds it (xwininfo, xprop).
"""

import re
import sys
import time

from desktop import Pupil
from harness import Desktop, Failure, check, main, poll
from oracle import STATEMENT

SIZE = (461, 359)
# Seconds a window must stay unchanged, once the window manager has answered,
# to count as settled: long against the time a window manager and the program
# take to answer each other (here the program has undone xfwm4's full screen
# within 0.1 s of the request), so that an answer that comes late is seen.
QUIET = 1.5


def geometry(desktop, window):
    """The client area's (x, y, width, height) on the screen."""
    info = desktop.run("xwininfo", "-id", window)
    value = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
    return (value("Absolute upper-left X"), value("Absolute upper-left Y"),
            value("Width"), value("Height"))


def states(desktop, window):
    return desktop.run("xprop", "-id", window, "_NET_WM_STATE")


def work_area(desktop):
    numbers = desktop.run("xprop", "-root", "_NET_WORKAREA").split("=")[1].split(",")
    return tuple(int(n) for n in numbers[:4])


def centred(desktop, place):
    """True if the client area stands in the middle of the work area, to the
    half pixel that an odd difference in size leaves."""
    x, y, width, height = place
    left, top, area_width, area_height = work_area(desktop)
    return (abs(2 * (x - left) - (area_width - width)) <= 1
            and abs(2 * (y - top) - (area_height - height)) <= 1)


def answered(desktop, window):
    """Returns once the window manager has reached what was asked of it
    before: it takes requests in order, so once it has left the window out of
    the pager and then back in, it has taken up everything asked earlier. What
    that leads to, such as the program undoing a state, is watched for over
    the quiet time after."""
    for change, shows in (("add", True), ("remove", False)):
        desktop.run("wmctrl", "-i", "-r", window, "-b", change + ",skip_pager")
        poll("the window manager to answer",
             lambda: ("_NET_WM_STATE_SKIP_PAGER" in states(desktop, window)) == shows)


def settled(desktop, window):
    """The geometry and state once the window manager has answered and then
    nothing has changed for QUIET seconds."""
    answered(desktop, window)
    last, since = None, time.monotonic()

    def attempt():
        nonlocal last, since
        now = (geometry(desktop, window), states(desktop, window))
        if now != last:
            last, since = now, time.monotonic()
        return now if time.monotonic() - since >= QUIET else None
    return poll("the window to stay unchanged for %gs" % QUIET, attempt)


def session(desktop):
    program = desktop.start("program", [sys.argv[2]])
    window = desktop.program_window(focused=False)
    first = geometry(desktop, window)
    poll("the window manager's frame",
         lambda: "=" in desktop.run("xprop", "-id", window, "_NET_FRAME_EXTENTS"))

    # Where it first appears is where it stays: centred, at its size.
    place, _ = settled(desktop, window)
    check(place == first, "the window moved after it appeared: from %s to %s" % (first, place))
    check(place[2:] == SIZE, "the window's size: %s" % (place,))
    check(centred(desktop, place), "not centred: client area %s, work area %s, frame %s"
          % (place, work_area(desktop),
             desktop.run("xprop", "-id", window, "_NET_FRAME_EXTENTS").strip()))

    # The keyboard starts in the report area: copying everything there
    # gives the statement.
    poll("the window to have the focus",
         lambda: desktop.run("xdotool", "getactivewindow", check=False) == window + "\n")
    statement = Pupil(desktop, window).report()
    check(statement.startswith(STATEMENT[0]), "the focus at start is not in the report: "
          "copying gave %r" % statement[:80])

    requests = [
        ("a resize", ["xdotool", "windowsize", window, "800", "600"]),
        ("maximize", ["wmctrl", "-i", "-r", window, "-b", "add,maximized_vert,maximized_horz"]),
        ("full screen", ["wmctrl", "-i", "-r", window, "-b", "add,fullscreen"]),
    ]
    for what, command in requests:
        desktop.run(*command)
        now, state = settled(desktop, window)
        check(now == place, "after %s the window stands at %s, not %s" % (what, now, place))
        check("MAXIMIZED" not in state and "FULLSCREEN" not in state,
              "after %s the window is in state %s" % (what, state.strip()))

    desktop.run("wmctrl", "-i", "-c", window)
    poll("the program to end", lambda: program.poll() is not None)
    check(program.returncode == 0, "the program ended with status %d" % program.returncode)
    errors = desktop.log("program")
    check(errors == "", "the program printed:\n" + errors)


if __name__ == "__main__":
    main(session, Desktop(sys.argv[1]))
