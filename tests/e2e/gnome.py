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
    return background, caption[0], caption[-1]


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

    # GNOME starts in its overview; Escape leaves it, as a pupil would. The
    # pointer goes where it covers nothing that is checked.
    shell.host_input("key", "Escape", "mousemove", "1000", "700")
    screen = poll("the window shown at its place", lambda: (
        lambda shot: shot if shown_at(shot, place) else None)(shell.screen()))
    screen = shell.screen(os.path.join(shots, "%s-%s.png" % (name, "dark" if dark else "light")))
    background, left, right = title_bar(screen, place, frame_top)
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


def on_wayland(shell, name, dark, shots):
    """The window as a native Wayland client: Qt asks for its toplevel, and
    no X window carries its title."""
    running = dict(shell.processes)[name]

    def requests():
        check(running.poll() is None, "the program ended:\n" + shell.log(name)[-3000:])
        check(not x_windows(shell), "the window opened on Xwayland, not on Wayland")
        return shell.log(name)
    poll("the toplevel to be configured", lambda: re.search(TOPLEVEL + r"\.configure\(", requests()))
    check('set_title("%s")' % TITLE in requests(), "the toplevel has no title")
    shell.host_input("key", "Escape", "mousemove", "1000", "700")
    poll("the window on screen", lambda: showing(shell.screen()))
    shell.screen(os.path.join(shots, "%s-%s.png" % (name, "dark" if dark else "light")))
    shell.end(running)


def session(shell, program, shots, dark):
    native = qt_version(program) >= (6, 8)
    check("DISPLAY" in shell.env, "GNOME started no Xwayland")
    runs = [("default", {}, on_wayland if native else on_xwayland),
            ("qt-qpa-platform-wayland", {"QT_QPA_PLATFORM": "wayland"}, on_wayland)]
    if not native:
        # An X server that is named but cannot be reached: Qt says so in
        # its own words and goes on to Wayland.
        runs.append(("x-server-unreachable", {"DISPLAY": "/nonexistent/x:0"}, on_wayland))
    for name, variables, expect in runs:
        running = shell.start(name, [program], output_too=True,
                              env=dict(shell.env, WAYLAND_DEBUG="1", **variables))
        expect(shell, name, dark, shots)
        poll("the program to end", lambda: running.poll() is not None)
        check(expect is on_wayland or running.returncode == 0,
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
