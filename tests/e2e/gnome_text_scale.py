"""The program at GNOME's text scaling factor on GNOME Shell, handed over as
a GNOME session hands it: by GNOME's settings portal (xdg-desktop-portal-
gnome, see portal.py) and, on the shell's Xwayland display, by gsd-xsettings
(see xsettings.py).

usage: gnome_text_scale.py PROGRAM

Before Qt 6.8 the program runs through Xwayland, where Qt scales by the
Xft/DPI that gsd-xsettings hands over; from 6.8 natively on Wayland, where
the program scales by the factor the portal hands over. Either way the
client area is the window's own grown by the factor, at 1.25 from the start,
and once the factor is changed to 1.5 while the program runs, at 1.5, never
larger.
"""

import os
import sys

from gnome import client_area
from gnome_shell import GnomeShell
from harness import Failure, check, main, poll, qt_version
from portal import start_portal
from text_scale import SIZES, factor_is
from window_manager import as_managed
from xsettings import dpi_is, start_xsettings


def session(shell, program):
    start_portal(shell, "gnome")
    factor_is(shell, 1.25)
    through_x = qt_version(program) < (6, 8)
    if "DISPLAY" in shell.env:
        start_xsettings(shell, 120)
    running = shell.start("program", [program], output_too=True)

    if through_x:
        window = shell.program_window(focused=False)

        def size():
            return as_managed(shell, window)[0][2:]
    else:
        shell.leave_overview()

        def size():
            try:
                return client_area(shell.screen())[2:]
            except Failure:
                return None

    def size_is(factor, wanted):
        """The size once it is the one wanted, a failure naming the size
        seen otherwise. Through Xwayland, mutter shows the window at 1.5 a
        row taller (692x540) than openbox does, started at 1.5 as well:
        Qt's size in pixels and mutter's rounding of it may differ by one."""
        seen = []

        def shown():
            check(running.poll() is None, "the program ended:\n" + shell.log("program")[-3000:])
            seen[:] = [size()]
            return seen[0] and (near(seen[0], wanted) or past(seen[0], wanted))
        try:
            poll("the window at %g" % factor, shown)
        except Failure:
            raise Failure("at %g the window shows at %s, not %dx%d" % (factor, seen[0], *wanted))
        check(not past(seen[0], wanted), "at %g the window grew to %dx%d, past %dx%d: the factor"
              " counted twice" % (factor, *seen[0], *wanted))

    size_is(1.25, SIZES[1.25])
    factor_is(shell, 1.5)
    if "DISPLAY" in shell.env:
        dpi_is(shell, 144)
    size_is(1.5, SIZES[1.5])
    # With GNOME's real portal, Qt 6.11 says it could not register the
    # program's app id, its connection already tied to one; a bare Qt
    # window that asks the portal nothing says the same, so it is Qt's.
    printed = [line for line in shell.log("program").splitlines() if line.strip()
               and "Failed to register with host portal" not in line]
    check(not printed, "the program printed:\n" + "\n".join(printed))


def near(size, wanted):
    return all(abs(a - b) <= 1 for a, b in zip(size, wanted))


def past(size, wanted):
    return any(a > b + 1 for a, b in zip(size, wanted))


if __name__ == "__main__":
    program = os.path.abspath(sys.argv[1])
    main(lambda shell: session(shell, program), GnomeShell(stand_in_portal=False))
