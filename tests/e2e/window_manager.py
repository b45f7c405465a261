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

from desktop import Pupil
from harness import Desktop, Failure, check, main, poll
from oracle import STATEMENT

SIZE = (461, 359)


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
    """Returns once the window manager has taken up every request made
    before: it takes requests in order, so once it has left the window out of
    the pager and then back in, it has reached everything asked earlier."""
    for change, shows in (("add", True), ("remove", False)):
        desktop.run("wmctrl", "-i", "-r", window, "-b", change + ",skip_pager")
        poll("the window manager to answer",
             lambda: ("_NET_WM_STATE_SKIP_PAGER" in states(desktop, window)) == shows)


def as_managed(desktop, window):
    """The client area's place and the window's state, as the window manager
    holds them once it has taken up every request made so far."""
    answered(desktop, window)
    return geometry(desktop, window), states(desktop, window)


def kept(desktop, window, place, what):
    """The place and state once the window manager has done what was asked
    and the program has undone it: the window manager shows the window back
    at its place in a normal state, and still so once it has taken up
    whatever the program asked of it meanwhile."""
    answered(desktop, window)
    seen = []

    def back():
        now = (geometry(desktop, window), states(desktop, window))
        seen[:] = [now]
        return (now[0] == place and "MAXIMIZED" not in now[1]
                and "FULLSCREEN" not in now[1])
    try:
        poll("the window back at %s in a normal state after %s" % (place, what), back)
    except Failure:
        now, state = seen[0]
        raise Failure("after %s the window stands at %s, not %s, in state %s"
                      % (what, now, place, state.strip()))
    return as_managed(desktop, window)


def session(desktop):
    program = desktop.start("program", [sys.argv[2]])
    window = desktop.program_window(focused=False)
    first = geometry(desktop, window)
    poll("the window manager's frame",
         lambda: "=" in desktop.run("xprop", "-id", window, "_NET_FRAME_EXTENTS"))

    # Where it first appears is where it stays: centred, at its size.
    place, _ = as_managed(desktop, window)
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
        now, state = kept(desktop, window, place, what)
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
