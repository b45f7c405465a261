"""The window at the desktop's text scaling factor, as GNOME's Large Text sets
it, handed over by the real settings portal (see portal.py).

usage: text_scale.py wayland|x11|gnome PROGRAM

wayland: on weston, the window's client area, read from the screen, is the
window's own grown by the factor; on an output too small for that, by the
largest factor the output holds; a change while the program runs resizes
the window in place, with the river chosen by keyboard still chosen and the
focus still in the list, as read over AT-SPI.

x11: GNOME's settings daemon for X11 programs (see xsettings.py) hands the
factor over as Xft/DPI, which Qt scales by; the program must not apply the
portal's factor on top. At 1.25 from the start, then changed to 1.5 while
it runs: the window grows to the size at 1.5 and no further, keeps the
choice and the focus, and is drawn whole, as a window started at 1.5.
"""

import json
import os
import sys

from harness import Desktop, Failure, check, main, poll
from portal import read_setting, set_setting, start_portal
from wayland import Compositor, client_area
from window_manager import geometry
from xsettings import dpi_is, start_xsettings

INTERFACE = "org.gnome.desktop.interface"
# The client area at each factor: 461x359, its edges scaled and rounded.
SIZES = {1.0: (461, 359), 1.25: (576, 449), 1.5: (692, 539), 2.0: (922, 718)}

# Run in a process of its own, on the desktop's buses: which of the
# program's controls has the focus, and which river is chosen, as a screen
# reader reads them. Prints JSON.
READ_STATE = """
import json, sys
import pyatspi

def walk(node):
    yield node
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from walk(child)

for application in pyatspi.Registry.getDesktop(0):
    if application is not None and application.name == "continents-rivers":
        focused = chosen = None
        for node in walk(application):
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                focused = [node.getRoleName(), node.name]
            if node.getRole() == pyatspi.ROLE_LIST:
                rows = node.queryTable().getSelectedRows()
                chosen = [node.getChildAtIndex(row).name for row in rows]
        print(json.dumps({"focused": focused, "chosen": chosen}))
        sys.exit(0)
sys.exit(1)
"""


def factor_is(desktop, factor):
    """Sets the factor in GNOME's settings, and waits until the portal
    gives it: a program that asks from then on is answered with it."""
    set_setting(desktop, INTERFACE, "text-scaling-factor", repr(factor))
    poll("the portal to give the factor %g" % factor,
         lambda: read_setting(desktop, INTERFACE, "text-scaling-factor")
         in ("(<<%r>>,)" % factor, "(<%r>,)" % factor))


def accessible_state(desktop):
    said = poll("the program over AT-SPI", lambda: desktop.run(
        "/usr/bin/python3", "-c", READ_STATE, check=False))
    return json.loads(said)


def size_on_screen(screen_of, running, log, wanted):
    """The client area once the window shows at the wanted size; a failure
    naming the size it showed at otherwise."""
    seen = []

    def shown():
        check(running.poll() is None, "the program ended:\n" + log()[-3000:])
        area = client_area(screen_of())
        seen[:] = [area]
        return area if area and area[2:] == wanted else None
    try:
        return poll("the window at %dx%d" % wanted, shown)
    except Failure:
        raise Failure("the window shows at %s, not %dx%d" % (seen[0], *wanted))


def on_weston(program):
    def session(weston):
        start_portal(weston)
        env = dict(weston.env, QT_QPA_PLATFORM="wayland")

        # The size from the first frame: the program asks a running portal
        # before its window shows.
        for factor in (1.25, 1.5, 2.0):
            factor_is(weston, factor)
            name = "program-%g" % factor
            running = weston.start(name, [program], env=env)
            poll("the window on screen", lambda: running.poll() is not None
                 or client_area(weston.screen()))
            check(running.poll() is None, "the program ended:\n" + weston.log(name))
            first = client_area(weston.screen())
            check(first[2:] == SIZES[factor], "at %g the window first shows at %s, not %dx%d"
                  % (factor, first, *SIZES[factor]))
            weston.end(running)
            check(not weston.log(name).strip(), "the program printed:\n" + weston.log(name))

        # A change while it runs, as most desktops run it: with no screen
        # reader, so that nothing else has the program on the bus.
        factor_is(weston, 2.0)
        running = weston.start("program-live", [program], env=env)
        log = lambda: weston.log("program-live")
        size_on_screen(weston.screen, running, log, SIZES[2.0])
        set_setting(weston, INTERFACE, "text-scaling-factor", "1.0")
        size_on_screen(weston.screen, running, log, SIZES[1.0])
        weston.end(running)

        # Again, with a river chosen by keyboard (into the list
        # past the report area and four continents; Down chooses the second
        # river), then the factor, down and up again. Weston keeps a
        # window's top left corner where it is, so the largest comes first,
        # and the window stays whole on the screen.
        weston.start_accessibility()
        factor_is(weston, 2.0)
        running = weston.start("program", [program], env=env)
        weston.accessibility_on()  # read as a screen reader started after it
        log = lambda: weston.log("program")
        place = size_on_screen(weston.screen, running, log, SIZES[2.0])
        weston.keys(*["Tab"] * 5, "Down")
        before = poll("Амударя chosen", lambda: (lambda state: state if state["chosen"] == ["Амударя"]
                                                 else None)(accessible_state(weston)))
        check(before["focused"] == ["list item", "Амударя"],
              "the focus after Tab and Down is on %s" % before["focused"])
        for factor in (1.0, 1.5):
            set_setting(weston, INTERFACE, "text-scaling-factor", repr(factor))
            now = size_on_screen(weston.screen, running, log, SIZES[factor])
            check(now[:2] == place[:2], "at %g the window moved from %s to %s"
                  % (factor, place[:2], now[:2]))
            state = accessible_state(weston)
            check(state == before, "at %g the choice or focus changed: %s, before %s"
                  % (factor, state, before))
        check(not log().strip(), "the program printed:\n" + log())
    main(session, Compositor(size=(1280, 1024), keyboard=True, bus=True))


def on_x11(program):
    def size(desktop, window):
        return geometry(desktop, window)[2:]

    def session(desktop):
        start_portal(desktop)
        factor_is(desktop, 1.25)
        start_xsettings(desktop, 120)
        desktop.start_accessibility()
        running = desktop.start("program", [program])
        desktop.accessibility_on()  # read as a screen reader started after it
        window = desktop.program_window()
        shown = size(desktop, window)
        check(shown == SIZES[1.25], "at 1.25 and 120 dots per inch the window is %dx%d, not %dx%d"
              % (*shown, *SIZES[1.25]))

        desktop.run("xdotool", "key", "--delay", "30", *["Tab"] * 5, "Down")
        before = poll("Амударя chosen", lambda: (lambda state: state if state["chosen"] == ["Амударя"]
                                                 else None)(accessible_state(desktop)))
        factor_is(desktop, 1.5)
        dpi_is(desktop, 144)
        wanted = SIZES[1.5]

        seen = []

        def past(now):
            return now[0] > wanted[0] or now[1] > wanted[1]

        def resized():
            check(running.poll() is None, "the program ended:\n" + desktop.log("program"))
            seen[:] = [size(desktop, window)]
            return seen[0] == wanted or past(seen[0])
        try:
            poll("the window at %dx%d" % wanted, resized)
        except Failure:
            raise Failure("at 1.5 and 144 dots per inch the window stays %dx%d, not %dx%d"
                          % (*seen[0], *wanted))
        state = accessible_state(desktop)
        # Qt's scaling and the program's, were both applied, need not come
        # in one step: read again a moment later.
        now = size(desktop, window)
        check(not past(now), "at 1.5 the window grew to %dx%d, past %dx%d: the factor counted twice"
              % (*now, *wanted))
        check(state == before, "at 1.5 the choice or focus changed: %s, before %s" % (state, before))
        check(not desktop.log("program").strip(), "the program printed:\n" + desktop.log("program"))

        # Drawn whole at the new scale: as a window started at 1.5 shows
        # after the same keys, nothing left over from 1.25.
        live = desktop.pixels(window)
        desktop.end(running)
        running = desktop.start("program-1.5", [program])
        window = desktop.program_window()
        desktop.run("xdotool", "key", "--delay", "30", *["Tab"] * 5, "Down")
        poll("Амударя chosen", lambda: accessible_state(desktop) == before)
        fresh = desktop.pixels(window)
        check((fresh.width, fresh.height) == (live.width, live.height),
              "a window started at 1.5 is %dx%d" % (fresh.width, fresh.height))
        # Qt's style draws the scroll bars' arrows from pictures it keeps,
        # made at the old scale, some pixels off; a window not drawn again
        # whole differs in tens of thousands.
        differ = live.changed(fresh, (0, 0, live.width, live.height))
        check(differ <= live.width * live.height // 500,
              "after the change to 1.5, %d pixels differ from a window started at 1.5" % differ)
    main(session, Desktop())


if __name__ == "__main__":
    where, program = sys.argv[1], os.path.abspath(sys.argv[2])
    {"wayland": on_weston, "x11": on_x11}[where](program)
