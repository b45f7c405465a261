"""GNOME's own zoom following a pupil who works the program by the keyboard
alone, on GNOME Shell on Wayland (gnome_shell.py) with the accessibility
bus, as a low-vision pupil sets it in Settings: the whole screen magnified
twice, the view centred on the keyboard focus and on the caret, not on the
pointer.

usage: gnome_magnifier.py PROGRAM [SCREENSHOT_FOLDER]

The window is found on the screen before the zoom is turned on. After each
keyboard step the test waits for the shell to have followed it (the focus
or caret place it keeps changes), then for the screen to show the region
the shell says it magnifies: the window's corners stand where that region
puts them. That region must hold where the step leads, worked out from the
controls' places and the step, not from what the program tells of the row
or character: the last river, after End, at the foot of the list; the
first, after Home, at its head; the report's caret, after Ctrl+End, on the
last line at the foot of the area (Азия's report is longer than the area
holds), and after Ctrl+Home on the first at its head. The shell reads the place of the row or character from the program
over AT-SPI, so a wrong one takes the view elsewhere. The screens are saved
to SCREENSHOT_FOLDER to be looked at.
"""

import os
import sys

from gnome import WINDOW_COLOUR, client_area, showing
from gnome_shell import SCREEN, GnomeShell
from harness import check, main, poll
from oracle import CONTINENTS, REPORT_NAME, RIVER_LIST_NAME
from window_manager import SIZE

FACTOR = 2
# A line of the report or a row of the list lies within this much of the
# edge it is drawn at: the area's frame and margin and one line.
LINE = 26

pyatspi = None  # imported once the accessibility bus is up


def zoom_region(shell):
    """The region of the screen the shell magnifies, (x, y, width, height),
    and the focus and caret places it follows."""
    return shell.evaluate(
        "(() => { const z = Main.magnifier.getZoomRegions()[0];"
        " return z ? [z.getROI(), [z._xFocus, z._yFocus], [z._xCaret, z._yCaret]] : null; })()")


# The keys' Linux input codes: a keyboard of the shell's own sends codes, as
# a real one does; the headless shell loses keys sent by name.
KEY_CODES = {"Tab": 15, "Down": 108, "Home": 102, "End": 107, "ctrl": 29, "shift": 42}


def add_keyboard(shell):
    """A keyboard of the shell's own, as a pupil's reaches the focused
    window. Added long before the first key: mutter takes in a new device
    on a thread of its own, and a key sent before is lost."""
    shell.evaluate(
        "(() => { const {Clutter} = imports.gi;"
        " const backend = global.stage.context ? global.stage.context.get_backend()"
        "  : Clutter.get_default_backend();"
        " globalThis.riversKeyboard = backend.get_default_seat()"
        "  .create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE); })()")


def press(shell, *keys):
    """Keys pressed in turn on that keyboard, each with the modifiers
    before its '+'."""
    events = []
    for key in keys:
        codes = [KEY_CODES[name] for name in key.split("+")]
        events += [[code, 1] for code in codes] + [[code, 0] for code in reversed(codes)]
    shell.evaluate(
        "(() => { const {Clutter, GLib} = imports.gi;"
        " for (const [code, down] of %s)"
        "  globalThis.riversKeyboard.notify_key(GLib.get_monotonic_time(), code,"
        "   down ? Clutter.KeyState.PRESSED : Clutter.KeyState.RELEASED);"
        " })()" % events)


def shows_region(screen, place, roi):
    """True if the screen shows roi magnified: each corner of the window's
    client area (place) that the region holds stands where the
    magnification puts it, the window's colour just inside, another just
    outside."""
    x, y, width, height = place
    left, top, roi_width, roi_height = roi
    scale = screen.width / roi_width
    corners = [(x, y, 1, 1), (x + width - 1, y, -1, 1), (x, y + height - 1, 1, -1),
               (x + width - 1, y + height - 1, -1, -1)]
    seen = 0
    for cx, cy, inward_x, inward_y in corners:
        sx, sy = (cx + 0.5 - left) * scale, (cy + 0.5 - top) * scale
        inside = (int(sx + 4 * scale * inward_x), int(sy + 4 * scale * inward_y))
        outside = (int(sx - 4 * scale * inward_x), int(sy - 4 * scale * inward_y))
        if not all(0 <= v < limit for point in (inside, outside)
                   for v, limit in zip(point, (screen.width, screen.height))):
            continue
        seen += 1
        if screen.pixel(*inside) != WINDOW_COLOUR or screen.pixel(*outside) == WINDOW_COLOUR:
            return False
    return seen > 0


def centre(roi, axis):
    return roi[axis] + roi[axis + 2] / 2


def clamped(roi, axis, value):
    """Where the view centred on value stands: kept on the screen."""
    half, size = roi[axis + 2] / 2, SCREEN[axis]
    return min(max(value, half), size - half)


def holds(roi, box):
    x, y, width, height = roi
    left, top, right, bottom = box
    return x <= left and right <= x + width and y <= top and bottom <= y + height


def session(shell, program, shots):
    # GNOME's settings daemon turns accessibility on as the magnifier is
    # turned on, which a pupil who needs it has on before the lesson.
    shell.start_accessibility(enabled=True)
    os.environ["AT_SPI_BUS_ADDRESS"] = shell.accessibility_bus
    global pyatspi
    import pyatspi
    for key, value in [("mag-factor", str(float(FACTOR))), ("screen-position", "'full-screen'"),
                       ("focus-tracking", "'centered'"), ("caret-tracking", "'centered'"),
                       ("mouse-tracking", "'none'")]:
        shell.set_setting("org.gnome.desktop.a11y.magnifier", key, value)

    add_keyboard(shell)
    running = shell.start("program", [program], output_too=True)
    shell.leave_overview()
    screen = poll("the window on screen", lambda: (
        lambda shot: shot if showing(shot) else None)(shell.screen()))
    # Shown whole once its corners are: the overview's animation may still
    # be ending.
    place = poll("the window at its place",
                 lambda: (lambda p: p if p[2:] == SIZE else None)(client_area(shell.screen())))

    def application():
        check(running.poll() is None, "the program ended:\n" + shell.log("program")[-3000:])
        return next((app for app in pyatspi.Registry.getDesktop(0)
                     if app is not None and app.get_process_id() == running.pid and app.childCount),
                    None)
    app = poll("the program on the accessibility bus", application)
    frame = app[0]

    def find(role, name):
        found = pyatspi.findDescendant(frame, lambda a: a.getRole() == role and a.name == name)
        check(found is not None, "no %s named %r" % (role, name))
        return found

    def box(accessible, edge=None):
        """Where the control is drawn on the screen, (left, top, right,
        bottom); with edge "head" or "foot", only its first or last line.
        Read off its place and the window's where the program stands: the
        screen on X, the window itself natively on Wayland."""
        extents = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        origin = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        left, top = place[0] + extents.x - origin.x, place[1] + extents.y - origin.y
        right, bottom = left + extents.width, top + extents.height
        if edge == "head":
            bottom = top + LINE
        elif edge == "foot":
            top = bottom - LINE
        return left, top, right, bottom

    buttons = {name: find(pyatspi.ROLE_RADIO_BUTTON, name) for name in CONTINENTS}
    rivers = find(pyatspi.ROLE_LIST, RIVER_LIST_NAME)
    report = find(pyatspi.ROLE_TEXT, REPORT_NAME)

    shell.set_setting("org.gnome.desktop.a11y.applications", "screen-magnifier-enabled", "true")
    state = poll("the zoom on", lambda: zoom_region(shell))
    check(abs(state[0][2] * FACTOR - screen.width) < 1, "the zoom region: %s" % (state[0],))

    def focused(accessible):
        return lambda: accessible.getState().contains(pyatspi.STATE_FOCUSED)

    def current_row(name):
        return lambda: any(rivers[i].name == name and rivers[i].getState().contains(
            pyatspi.STATE_FOCUSED) for i in range(rivers.childCount))

    def line_start(edge):
        """The start of the report's first or last line: where a line
        starts is known without reading where each character is drawn."""
        left, top, _, bottom = box(report, edge)
        return left, top, left + LINE, bottom

    steps = [
        ("Tab", ["Tab"], "focus", focused(buttons["Австралия"]),
         lambda: box(buttons["Австралия"])),
        ("Down", ["Down"], "focus", focused(buttons["Азия"]), lambda: box(buttons["Азия"])),
        ("Tab into the list", ["Tab"] * 3, "focus", current_row("Яндзъ"), lambda: box(rivers)),
        ("Home", ["Home"], "focus", current_row("Амазонка"), lambda: box(rivers, "head")),
        ("End", ["End"], "focus", current_row("Яндзъ"), lambda: box(rivers, "foot")),
        ("Shift+Tab to the report", ["shift+Tab"] * 5, "focus", focused(report),
         lambda: box(report)),
        ("Ctrl+End", ["ctrl+End"], "caret",
         lambda: report.queryText().caretOffset == report.queryText().characterCount,
         lambda: line_start("foot")),
        ("Ctrl+Home", ["ctrl+Home"], "caret", lambda: report.queryText().caretOffset == 0,
         lambda: line_start("head")),
    ]
    for number, (what, keys, follows, reached, where) in enumerate(steps, 1):
        before = zoom_region(shell)
        press(shell, *keys)
        poll(what + ": the step taken", reached)
        index = 1 if follows == "focus" else 2
        poll(what + ": the shell to follow the " + follows,
             lambda: zoom_region(shell)[index] != before[index])
        found = {}

        def shown():
            """The view centred on the place the shell follows, or as near
            as the screen's edges let it, and the screen showing it."""
            roi, *points = zoom_region(shell)
            found.update(roi=roi, point=points[index - 1])
            if not all(abs(centre(roi, axis) - clamped(roi, axis, points[index - 1][axis])) <= 1
                       for axis in (0, 1)):
                return False
            return shows_region(shell.screen(), place, roi)
        poll(what + ": the view to follow, and the screen to show it", shown)
        shell.screen(os.path.join(shots, "%d-%s.png" % (number, what.lower().replace(" ", "-"))))
        wanted = where()
        check(holds(found["roi"], wanted),
              "%s: the view shows %s of the screen, and not all of %s, where the %s is drawn"
              " (the window's client area at %s; the shell follows %s)"
              % (what, found["roi"], wanted, follows, place, found["point"]))
    shell.end(running)


if __name__ == "__main__":
    program = os.path.abspath(sys.argv[1])
    shots = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else ".")
    os.makedirs(shots, exist_ok=True)
    main(lambda shell: session(shell, program, shots), GnomeShell(evaluates=True))
