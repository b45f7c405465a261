"""A pupil's session with the built program on a real X desktop.

usage: desktop.py PROGRAM

The program runs on an X server with openbox and is worked through real X
input (xdotool, through the XTEST extension), as a pupil works it; where it
clicks, it finds the control over AT-SPI, as a screen reader does. What it
shows in its report area is read back the way a pupil could take it away:
select it all, copy it, and read the X clipboard (xclip).
"""

import sys

from harness import DEADLINE, Failure, check, main, poll
from oracle import REPORT_NAME, STATEMENT, TITLE, report_lines

SIZE = "461x359"

# Controls the pupil clicks, by their AT-SPI role and name.
EUROPE = ("radio button", "Европа")
FIRST_RIVER = ("list item", "Амазонка")  # the top row, while the list shows its top
REPORT = ("text", REPORT_NAME)


def report_for(continent):
    return "".join(line + "\n" for line in report_lines(continent))


class Pupil:
    def __init__(self, desktop, window):
        self.desktop = desktop
        self.window = window

    def keys(self, *names):
        self.desktop.run("xdotool", "key", "--delay", "30", *names)

    def click(self, control):
        """A click in the middle of a control, found where it stands on the
        screen as a screen reader finds it."""
        x, y = self.desktop.centre_of(*control)
        self.desktop.run("xdotool", "mousemove", str(x), str(y), "click", "1")

    def clipboard(self):
        return self.desktop.run("xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING",
                                check=False)

    def report(self):
        """The whole report, copied from the report area, which has the focus.

        First one character is copied and awaited, then everything: so the
        text read is the copy just made, not one left from before."""
        self.keys("ctrl+Home", "shift+Right", "ctrl+c")
        poll("one character on the clipboard", lambda: len(self.clipboard() or "") == 1)
        self.keys("ctrl+a", "ctrl+c")
        return poll("the report on the clipboard",
                    lambda: (lambda text: text if text and len(text) > 1 else None)(self.clipboard()))


def expect(what, shown, wanted):
    check(shown == wanted, "%s:\n--- shown\n%s\n--- wanted\n%s" % (what, shown, wanted))


def session(desktop):
    desktop.start_accessibility()
    program = desktop.start("program", [sys.argv[1]])
    # The test finds the controls it clicks as a screen reader would, and
    # turns accessibility on as one does: after the program started.
    desktop.accessibility_on()

    window = desktop.program_window()
    check(desktop.run("xdotool", "getwindowname", window).strip() == TITLE, "the title")
    geometry = desktop.run("xdotool", "getwindowgeometry", window)
    check("Geometry: " + SIZE in geometry, "the window's size: " + geometry)
    pupil = Pupil(desktop, window)

    # The start: the focus is in the report area, which shows the statement.
    # Each of its CR LF line ends is one line break on the screen.
    statement = pupil.report()
    expect("the statement at start", statement.rstrip("\n"), "\n".join(STATEMENT))

    # Tab into the list: report area, four continents, the list. Back out
    # with Shift+Tab: nothing was chosen, the statement still shows.
    pupil.keys(*["Tab"] * 5)
    pupil.keys(*["shift+Tab"] * 5)
    expect("the report after tabbing through the list", pupil.report(), statement)

    # Into the list again, and Down: the focus was on the list, and its
    # first river marked but not chosen, so Down chooses the second, Амударя.
    pupil.keys(*["Tab"] * 5, "Down")
    pupil.click(REPORT)
    expect("the report after Down in the list", pupil.report(), report_for("Азия"))

    # A river click, then a continent click, each by mouse.
    pupil.click(FIRST_RIVER)
    pupil.click(REPORT)
    expect("the report after a click on Амазонка", pupil.report(), report_for("Южна Америка"))
    pupil.click(EUROPE)
    pupil.click(REPORT)
    expect("the report after a click on Европа", pupil.report(), report_for("Европа"))

    # Alt+F4 closes the window through the window manager; the program ends
    # with status 0 and has printed nothing.
    pupil.keys("alt+F4")
    poll("the program to end", lambda: program.poll() is not None, deadline=DEADLINE)
    errors = desktop.log("program")
    check(program.returncode == 0, "the program ended with status %d:\n%s"
          % (program.returncode, errors))
    check(errors == "", "the program printed:\n" + errors)


if __name__ == "__main__":
    main(session)
