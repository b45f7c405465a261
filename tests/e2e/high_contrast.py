"""GNOME's high contrast, turned on and off while the program runs, handed
over by the real settings portal (see portal.py), on weston.

usage: high_contrast.py PROGRAM

With it on, the window's own fills, read from the screen, turn white: the
lilac at the client area's edge, the orange of the heading, the green of
the continents' strips, and none of the three is left anywhere in the
client area. With it off again, each comes back where it was.
"""

import os
import sys

from harness import Failure, check, main, poll
from portal import set_setting, start_portal
from wayland import Compositor, client_area

A11Y = "org.gnome.desktop.a11y.interface"
OWN = {"lilac": (192, 192, 255), "orange": (255, 192, 128), "green": (128, 255, 128)}
WHITE = (255, 255, 255)


def inside(screen, place, colour):
    """A pixel of the colour with two more of it down and to the right, so
    in a fill rather than on an edge drawn in it: its place, or None."""
    x0, y0, width, height = place
    for y in range(y0, y0 + height - 2):
        for x in range(x0, x0 + width - 2):
            if all(screen.pixel(x + step, y + step) == colour for step in range(3)):
                return x + 2, y + 2
    return None


def left_in(screen, place):
    """Which of the program's own colours the client area still shows."""
    x0, y0, width, height = place
    shown = {screen.pixel(x, y) for y in range(y0, y0 + height) for x in range(x0, x0 + width)}
    return sorted(name for name, colour in OWN.items() if colour in shown)


def session(weston, program):
    start_portal(weston)
    set_setting(weston, A11Y, "high-contrast", "false")
    running = weston.start("program", [program], env=dict(weston.env, QT_QPA_PLATFORM="wayland"))

    def screen():
        check(running.poll() is None, "the program ended:\n" + weston.log("program")[-3000:])
        return weston.screen()
    place = poll("the window on screen", lambda: client_area(screen()))
    first = screen()
    # The lilac at the client area's edge, where it is the window's own.
    spots = {"lilac": (place[0] + 2, place[1] + 2)}
    for name in ("orange", "green"):
        spots[name] = inside(first, place, OWN[name])
        check(spots[name] is not None, "no %s fill in the window" % name)
    check(first.pixel(*spots["lilac"]) == OWN["lilac"], "no lilac at the client area's edge")

    set_setting(weston, A11Y, "high-contrast", "true")
    seen = []

    def white():
        now = screen()
        seen[:] = [now]
        return all(now.pixel(*spot) == WHITE for spot in spots.values())
    try:
        poll("the fills white", white)
    except Failure:
        raise Failure("with high contrast on, the fills are %s"
                             % {name: seen[0].pixel(*spot) for name, spot in spots.items()})
    left = left_in(seen[0], place)
    check(not left, "with high contrast on, the window still shows its own %s" % ", ".join(left))

    set_setting(weston, A11Y, "high-contrast", "false")

    def own():
        now = screen()
        seen[:] = [now]
        return all(now.pixel(*spots[name]) == OWN[name] for name in OWN)
    try:
        poll("the program's own colours", own)
    except Failure:
        raise Failure("with high contrast off again, the fills are %s"
                             % {name: seen[0].pixel(*spot) for name, spot in spots.items()})
    check(not weston.log("program").strip(), "the program printed:\n" + weston.log("program"))


if __name__ == "__main__":
    program = os.path.abspath(sys.argv[1])
    main(lambda weston: session(weston, program), Compositor(bus=True))
