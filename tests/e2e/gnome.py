"""The program on GNOME Shell on Wayland, GNOME's default session, with the
Qt it loads.

usage: gnome.py PROGRAM [SCREENSHOT_FOLDER]

Before Qt 6.8 the window is an X11 client of GNOME's Xwayland: mutter frames
it with GNOME's title bar, the whole caption and only a close button, light
or dark as GNOME is set; the client area stands centred on the work area;
maximize, asked from the window manager's side, with Super+Up or by a
double-click on the title bar, leaves it where it was. From Qt 6.8 on it
stays a native Wayland client. With either, a user's QT_QPA_PLATFORM=wayland
makes it a native Wayland client; before 6.8, so does an X server that
cannot be reached. Each run is done under GNOME's light style and again
once the session has been switched to its dark one, as a user switches it in
Settings; the screen is saved to SCREENSHOT_FOLDER to be looked at.
"""

import functools
import os
import re
import sys

from gnome_shell import GnomeShell
from harness import check, main, poll, qt_version
from oracle import TITLE
from window_manager import SIZE, as_managed, centred, kept, work_area

WINDOW_COLOUR = (192, 192, 255)
TOPLEVEL = r"xdg_toplevel[@#]\d+"


def x_windows(shell):
    """The X windows on GNOME's Xwayland that carry the program's title."""
    found = shell.run("xdotool", "search", "--name", "плавателни реки", check=False)
    return (found or "").split()


def said(shell, name):
    """What the program printed, other than WAYLAND_DEBUG's requests."""
    return [line for line in shell.log(name).splitlines() if not line.startswith("[")]


def shown_at(screen, place):
    """True once the client area is on screen where X places it, at its own
    size: GNOME's overview shows windows elsewhere, and smaller."""
    x, y, width, height = place
    corners = [(x, y), (x + width - 1, y), (x, y + height - 1), (x + width - 1, y + height - 1)]
    return all(screen.pixel(cx, cy) == WINDOW_COLOUR for cx, cy in corners)


def showing(screen):
    """True if the window's own colour is anywhere on screen."""
    colour = bytes(WINDOW_COLOUR)
    at = screen.data.find(colour)
    while at >= 0 and at % 3:
        at = screen.data.find(colour, at + 1)
    return at >= 0


def client_area(screen):
    """Where the window's client area stands, (x, y, width, height): from
    the first to the last pixel of its own colour, its top left and bottom
    right corners, which no control covers."""
    colour = bytes(WINDOW_COLOUR)
    first = screen.data.find(colour)
    while first >= 0 and first % 3:
        first = screen.data.find(colour, first + 1)
    last = screen.data.rfind(colour)
    while last >= 0 and last % 3:
        last = screen.data.rfind(colour, 0, last + 2)
    check(first >= 0, "the window's colour is nowhere on screen")
    top, left = divmod(first // 3, screen.width)
    bottom, right = divmod(last // 3, screen.width)
    return left, top, right - left + 1, bottom - top + 1


def title_bar_height(screen, place):
    """How far above the client area the title bar Qt draws reaches: its
    colour, just above the client area, up to its edge. Read beside its
    left end, where no caption or button is drawn."""
    x, y = place[0] + 16, place[1] - 3
    background = screen.pixel(x, y)
    top = y
    while top > 0 and screen.pixel(x, top - 1) == background:
        top -= 1
    return place[1] - top


def luminance(colour):
    r, g, b = colour
    return (299 * r + 587 * g + 114 * b) // 1000


def title_bar(screen, place, frame_top):
    """The title bar's background colour, and the columns, left and right,
    that its caption's letters span; the close button, the ink nearest the
    right edge beyond a wide gap, is left out."""
    x, y, width, _ = place
    # Inside the frame's rounded corners and shaded edges.
    rows = range(y - frame_top + 6, y - 6)
    columns = range(x + 6, x + width - 6)
    counts = {}
    for row in rows:
        for column in columns:
            colour = screen.pixel(column, row)
            counts[colour] = counts.get(colour, 0) + 1
    background = max(counts, key=counts.get)
    ink = [column for column in columns
           if any(sum(abs(a - b) for a, b in zip(screen.pixel(column, row), background)) > 96
                  for row in rows)]
    check(ink, "the title bar shows nothing")
    groups = [[ink[0]]]
    for column in ink[1:]:
        if column - groups[-1][-1] > 12:
            groups.append([])
        groups[-1].append(column)
    check(len(groups) >= 2 and groups[-1][0] > x + width - 48,
          "no close button at the title bar's right end: ink in columns %s"
          % [(g[0] - x, g[-1] - x) for g in groups])
    caption = [column for group in groups[:-1] for column in group]
    return background, caption[0], caption[-1], groups[-1][0]


def on_xwayland(shell, name, dark, shots):
    """The window as GNOME shows an X11 client: framed, whole, centred, and
    kept at its place through maximize."""
    window = shell.program_window(focused=False)
    frame = shell.run("xprop", "-id", window, "_NET_FRAME_EXTENTS")
    extents = re.search(r"= (\d+), (\d+), (\d+), (\d+)", frame)
    check(extents is not None, "mutter did not frame the window: " + frame.strip())
    frame_top = int(extents.group(3))
    check(frame_top >= 24, "no title bar above the window: " + frame.strip())
    place, _ = as_managed(shell, window)
    check(place[2:] == SIZE, "the window's size: %s" % (place,))
    check(centred(shell, place), "not centred: client area %s, work area %s"
          % (place, work_area(shell)))

    shell.leave_overview()
    screen = poll("the window shown at its place", lambda: (
        lambda shot: shot if shown_at(shot, place) else None)(shell.screen()))
    screen = shell.screen(os.path.join(shots, "%s-%s.png" % (name, "dark" if dark else "light")))
    background, left, right, _ = title_bar(screen, place, frame_top)
    check((luminance(background) < 96) == dark,
          "the title bar is %s under GNOME's %s style" % (background, "dark" if dark else "light"))
    # Mutter centres a caption that fits over the whole frame, and shortens
    # one that does not into the room left of the close button, off centre.
    middle = place[0] + place[2] / 2
    check(abs((left + right) / 2 - middle) <= 3,
          "the caption is not whole: its letters span %d to %d, the window %d to %d"
          % (left, right, place[0], place[0] + place[2]))

    # Maximize from the window manager's side, from the keyboard and from
    # the title bar: none moves the window or leaves it maximized.
    x, y = place[0] + 40, place[1] - frame_top // 2
    requests = [
        ("maximize", lambda: shell.run("wmctrl", "-i", "-r", window, "-b",
                                       "add,maximized_vert,maximized_horz")),
        ("Super+Up", lambda: shell.host_input("key", "super+Up")),
        ("a double-click on the title bar",
         lambda: shell.host_input("mousemove", str(x), str(y), "click", "--repeat", "2", "1")),
    ]
    for what, request in requests:
        request()
        now, state = kept(shell, window, place, what)
        check(now == place, "after %s the window stands at %s, not %s" % (what, now, place))
        check("MAXIMIZED" not in state, "after %s the window is in state %s"
              % (what, state.strip()))
    shell.run("wmctrl", "-i", "-c", window)


def on_wayland(shell, name, dark, shots, gnome_style=False):
    """The window as a native Wayland client: Qt asks for its toplevel, and
    no X window carries its title; with gnome_style, Qt's title bar is
    GNOME's, as mutter would draw it: the whole caption, a close button
    alone, light or dark as GNOME is set."""
    running = dict(shell.processes)[name]

    def requests():
        check(running.poll() is None, "the program ended:\n" + shell.log(name)[-3000:])
        check(not x_windows(shell), "the window opened on Xwayland, not on Wayland")
        return shell.log(name)
    poll("the toplevel to be configured", lambda: re.search(TOPLEVEL + r"\.configure\(", requests()))
    check('set_title("%s")' % TITLE in requests(), "the toplevel has no title")
    shell.leave_overview()
    poll("the window on screen", lambda: showing(shell.screen()))
    screen = shell.screen(os.path.join(shots, "%s-%s.png" % (name, "dark" if dark else "light")))
    if gnome_style:
        place = client_area(screen)
        check(place[2:] == SIZE, "the window's size on screen: %s" % (place,))
        background, left, right, close = title_bar(screen, place, title_bar_height(screen, place))
        check((luminance(background) < 96) == dark, "Qt's title bar is %s under GNOME's %s style"
              % (background, "dark" if dark else "light"))
        # Qt centres the caption a little right of the middle, and shortens
        # it only when it does not fit left of the buttons: a button's
        # room between the two shows it whole. Another button would be
        # taken for the caption's end, off the middle and against the close.
        middle = place[0] + place[2] / 2
        check(abs((left + right) / 2 - middle) <= 12 and close - right >= 24,
              "the caption is not whole, or more than a close button is drawn: ink spans %d"
              " to %d, the close button starts at %d, the window spans %d to %d"
              % (left, right, close, place[0], place[0] + place[2]))
    shell.end(running)


def session(shell, program, shots, dark):
    native = qt_version(program) >= (6, 8)
    check("DISPLAY" in shell.env, "GNOME started no Xwayland")
    # From Qt 6.8 Qt draws GNOME's own title bar on a native window, as
    # GNOME's portal tells it to; the headless shell runs one in its place.
    styled = on_wayland
    if native and shell.headless:
        styled = functools.partial(on_wayland, gnome_style=True)
    runs = [("default", {}, styled if native else on_xwayland),
            ("qt-qpa-platform-wayland", {"QT_QPA_PLATFORM": "wayland"}, styled)]
    if not native:
        # An X server that is named but cannot be reached: Qt says so in
        # its own words and goes on to Wayland.
        runs.append(("x-server-unreachable", {"DISPLAY": "/nonexistent/x:0"}, on_wayland))
    for name, variables, expect in runs:
        running = shell.start(name, [program], output_too=True,
                              env=dict(shell.env, WAYLAND_DEBUG="1", **variables))
        expect(shell, name, dark, shots)
        poll("the program to end", lambda: running.poll() is not None)
        check(expect is not on_xwayland or running.returncode == 0,
              "the program ended with status %d" % running.returncode)
        unexpected = [line for line in said(shell, name)
                      if not (name == "x-server-unreachable" and "xcb" in line)]
        check(not unexpected, "the program printed:\n" + "\n".join(unexpected))


if __name__ == "__main__":
    program = os.path.abspath(sys.argv[1])
    shots = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else ".")
    os.makedirs(shots, exist_ok=True)

    def light_then_dark(shell):
        session(shell, program, shots, dark=False)
        shell.set_setting("org.gnome.desktop.interface", "color-scheme", "prefer-dark")
        session(shell, program, shots, dark=True)
    main(light_then_dark, GnomeShell())
