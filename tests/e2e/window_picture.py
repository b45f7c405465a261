"""The picture of the window that the README shows (docs/window.png), made
from the built program on an X desktop of its own, and the check that the
committed picture still shows the window as it is.

usage: window_picture.py make PROGRAM PICTURE
       window_picture.py check PROGRAM PICTURE

make: the program on Xvfb with openbox, Европа chosen by the keyboard as a
pupil chooses it (Tab to Австралия, Down three times to Европа), so that the
picture shows a report and the list moved to Europe's last river; the
client area is read from the X server once two reads a moment apart agree,
and written as a PNG without the dates ImageMagick would stamp in it, so
that the same window gives the same file.

check: makes a fresh picture and compares it with PICTURE, failing with the
command that makes it again (scripts/window-picture). Only what does not
depend on how the fonts are drawn is compared, since FreeType and Qt draw
the same text a pixel differently from one Debian release to another: the
size, which the program fixes, and the flat colours that fill the window
(the lilac window, the orange labels, the green continents, the white report
and list, the black text and focus ring). A colour that fills at least
FILLS of the committed picture must fill at least FILLS / 2 of the fresh
one, and the other way round, so that a colour near the line does not flip
between releases.
"""

import os
import subprocess
import sys
import tempfile
import time
from collections import Counter

from harness import DEADLINE, Desktop, Failure, Image, check, main, poll

REMAKE = "scripts/window-picture"
FILLS = 0.02


def steady_pixels(desktop, window):
    """The window's pixels once two reads 0.3 s apart are the same."""
    last = [None]

    def steady():
        time.sleep(0.3)
        now = desktop.pixels(window)
        same = last[0] is not None and now.data == last[0].data
        last[0] = now
        return now if same else None
    return poll("the window to stop changing", steady)


def make(desktop, program, picture):
    """Shows the program with Европа chosen and writes its picture."""
    desktop.start("program", [program])
    window = desktop.program_window()
    # The choice has reached the screen once the window has changed from
    # what it first showed and then stopped changing.
    first = steady_pixels(desktop, window)
    desktop.run("xdotool", "key", "--delay", "30", "Tab", "Down", "Down", "Down")
    poll("the choice to show", lambda: desktop.pixels(window).data != first.data)
    shot = steady_pixels(desktop, window)
    ppm = b"P6\n%d %d\n255\n" % (shot.width, shot.height) + shot.data
    png = subprocess.run(["convert", "ppm:-", "-strip", "-define", "png:exclude-chunks=date,time",
                          "png:-"], input=ppm, capture_output=True, check=True,
                         timeout=DEADLINE).stdout
    # Written beside and renamed, so that the picture is never half written.
    with tempfile.NamedTemporaryFile(dir=os.path.dirname(os.path.abspath(picture)),
                                     delete=False) as out:
        out.write(png)
    os.chmod(out.name, 0o644)
    os.replace(out.name, picture)


def read(picture):
    done = subprocess.run(["convert", picture, "-depth", "8", "ppm:-"], capture_output=True,
                          timeout=DEADLINE)
    check(done.returncode == 0, "cannot read %s: %s" % (picture, done.stderr.decode().strip()))
    return Image(done.stdout)


def filling(image):
    """Each colour's share of the picture."""
    data = image.data
    counts = Counter(data[at:at + 3] for at in range(0, len(data), 3))
    total = image.width * image.height
    return {tuple(colour): count / total for colour, count in counts.items()}


def differences(committed, fresh):
    """What of the committed picture the fresh one no longer shows, in words;
    empty if nothing."""
    if (committed.width, committed.height) != (fresh.width, fresh.height):
        return ["the window is %dx%d, the picture %dx%d"
                % (fresh.width, fresh.height, committed.width, committed.height)]
    found = []
    for (one, one_name), (other, other_name) in (((committed, "picture"), (fresh, "window")),
                                                 ((fresh, "window"), (committed, "picture"))):
        theirs = filling(other)
        for colour, share in sorted(filling(one).items()):
            if share >= FILLS and theirs.get(colour, 0) < FILLS / 2:
                found.append("#%02x%02x%02x fills %.1f%% of the %s, %.1f%% of the %s"
                             % (*colour, 100 * share, one_name,
                                100 * theirs.get(colour, 0), other_name))
    return found


def check_picture(desktop, program, picture):
    with tempfile.TemporaryDirectory(prefix="rivers-picture-") as scratch:
        fresh = os.path.join(scratch, "window.png")
        make(desktop, program, fresh)
        found = differences(read(picture), read(fresh))
    check(not found, "%s no longer shows the window:\n  %s\nmake it again with: %s %s"
          % (picture, "\n  ".join(found), REMAKE, program))


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in ("make", "check"):
        sys.exit(__doc__.split("\n\n")[1])
    what, program, picture = sys.argv[1:]
    main(lambda desktop: (make if what == "make" else check_picture)(desktop, program, picture),
         Desktop())
