"""The program on native Wayland: Qt's own Wayland platform, under weston.

usage: wayland.py PROGRAM

Weston runs headless (no screen, software rendering) on a socket of the
test's own, in a runtime folder of its own, with its debug protocols on so
that weston-screenshooter may read the screen. The program runs with
QT_QPA_PLATFORM=wayland and WAYLAND_DEBUG=1, which logs every request it
makes: from them, the window is an xdg toplevel with its title, its app id and
a fixed size; from the screen, it is shown whole with a title bar drawn above
it; from its other output, Qt had no complaint about its platform.
"""

import glob
import os
import re
import subprocess
import sys

from harness import DEADLINE, Image, Weston, check, main, poll
from oracle import TITLE

APP_ID = "org.example.ContinentsRivers"
SIZE = (461, 359)
WINDOW_COLOUR = (192, 192, 255)
TITLE_BAR = 20  # rows above the client area that a title bar covers at least
# WAYLAND_DEBUG names an object interface@id up to libwayland 1.22 (Debian
# 12) and interface#id from 1.23 (Debian 13).
TOPLEVEL = r"xdg_toplevel[@#]\d+"


class Compositor(Weston):
    """The headless weston, whose screen the test reads back."""

    def screen(self):
        """The screen, through weston-screenshooter: an Image."""
        shots = os.path.join(self.scratch, "shots")
        os.makedirs(shots, exist_ok=True)
        subprocess.run(["weston-screenshooter"], cwd=shots, env=self.env, check=True,
                       timeout=DEADLINE, capture_output=True)
        [shot] = glob.glob(os.path.join(shots, "*.png"))
        ppm = subprocess.run(["convert", shot, "-depth", "8", "ppm:-"], check=True,
                             timeout=DEADLINE, capture_output=True).stdout
        os.replace(shot, os.path.join(self.scratch, "last-screen.png"))
        return Image(ppm)


def client_area(screen):
    """The bounding box (x, y, width, height) of the window's own colour,
    which runs round the edges of its client area; None when absent."""
    def row(y):
        return [screen.pixel(x, y) for x in range(screen.width)]
    rows = [y for y in range(screen.height) if WINDOW_COLOUR in row(y)]
    if not rows:
        return None
    columns = [x for x in range(screen.width)
               if any(screen.pixel(x, y) == WINDOW_COLOUR for y in rows)]
    return (columns[0], rows[0], columns[-1] - columns[0] + 1, rows[-1] - rows[0] + 1)


def session(compositor, program):
    # The desktop behind the window, once weston's shell has drawn it.
    desktop = poll("weston's desktop",
                   lambda: (lambda screen: screen if len({screen.pixel(x, screen.height - 1)
                                                           for x in range(screen.width)}) > 2
                             else None)(
                       compositor.screen()))
    env = dict(compositor.env, QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="1")
    running = compositor.start("program", [os.path.abspath(program)], env=env)

    def requests():
        check(running.poll() is None, "the program ended:\n" + compositor.log("program")[-3000:])
        return compositor.log("program")

    poll("the toplevel to be configured", lambda: re.search(TOPLEVEL + r"\.configure\(", requests()))
    client = poll("the window on screen", lambda: client_area(compositor.screen()))
    log = requests()
    made = [line for line in log.splitlines() if re.search(TOPLEVEL, line) and "->" in line]
    for request in ["get_toplevel(new id xdg_toplevel", 'set_title("%s")' % TITLE,
                    'set_app_id("%s")' % APP_ID, "set_min_size(%d, %d)" % SIZE,
                    "set_max_size(%d, %d)" % SIZE]:
        check(request in log, "the program never asked %s; its toplevel requests:\n%s"
              % (request, "\n".join(made)))
    said = [line for line in log.splitlines() if not line.startswith("[")]
    check(not said, "the program printed:\n" + "\n".join(said))

    x, y, width, height = client
    check((width, height) == SIZE, "the window shows %dx%d at %d,%d" % (width, height, x, y))
    screen = compositor.screen()
    check(x >= 0 and y >= TITLE_BAR and x + width <= screen.width and y + height <= screen.height,
          "the window is not wholly on screen: %s" % (client,))
    # A title bar: the rows just above the client area, across its width,
    # are no longer the desktop behind, and carry the title's letters.
    bar = [(bx, by) for by in range(y - TITLE_BAR, y) for bx in range(x, x + width)]
    covered = sum(screen.pixel(bx, by) != desktop.pixel(bx, by) for bx, by in bar)
    check(covered >= 0.95 * len(bar), "no title bar above the window: %d of %d pixels changed"
          % (covered, len(bar)))
    colours = {screen.pixel(bx, by) for bx, by in bar}
    check(len(colours) >= 8, "the title bar shows no title: %d colours" % len(colours))


if __name__ == "__main__":
    main(lambda compositor: session(compositor, sys.argv[1]), Compositor())
