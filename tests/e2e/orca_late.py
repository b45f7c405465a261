"""What Orca says when it is turned on after the program started, and
after it is killed or quits and is started again, mid-lesson.

usage: orca_late.py PROGRAM

The program starts as on a school account where no screen reader has run
yet: the accessibility bus tells programs that none listens. Orca then
turns that on as it starts, as when a pupil presses Super+Alt+S or a
teacher starts it. After each start of Orca the pupil makes a choice by
keyboard and one by mouse, and each is heard once, with what it led to,
as orca_speech.py judges it. Orca's log is read as there.
"""

import os
import sys

from harness import check, main, poll, qt_version
from oracle import lesson
from orca_speech import DebugLog, click, continent_of, keys, orca_version, perform, start_orca


def row(what, command, name, lesson_, announced=False, click_moves_focus=False):
    return dict(what=what, command=command, sign=lesson_ or name, name=name, lesson=lesson_,
                announced=announced, also=(), never=("Избран континент",) if lesson_ else (),
                click_moves_focus=click_moves_focus)


def session(desktop):
    desktop.start_accessibility()
    program = desktop.start("program", [sys.argv[1]])
    desktop.program_window()
    orca = orca_version(desktop)
    announcements_have_role = qt_version(sys.argv[1]) < (6, 8)
    asia = lesson("Азия")
    # The lesson through three Orcas, from the report area, where the
    # focus starts; Tab goes from Европа into the list, which shows its top
    # rows once Home is pressed there.
    steps = [
        ("Orca started after the program", None, [
            row("Tab onto Австралия", keys("Tab"), "Австралия", None),
            row("Down onto Азия", keys("Down"), "Азия", asia),
            row("click on Европа", click(desktop, "radio button", "Европа"), "Европа", lesson("Европа"),
                announced=True, click_moves_focus=True),
        ]),
        ("Orca killed and started again", "kill", [
            row("Tab into the list and Home", keys("Tab", "Home"), "Амазонка", continent_of("Южна Америка")),
            row("click on Амур", click(desktop, "list item", "Амур"), "Амур", continent_of("Азия"),
                announced=True, click_moves_focus=True),
        ]),
        ("Orca quit and started again", "quit", [
            row("click on Африка", click(desktop, "radio button", "Африка"), "Африка", lesson("Африка"),
                announced=True, click_moves_focus=True),
            row("Down onto Европа", keys("Down"), "Европа", lesson("Европа")),
        ]),
    ]
    verbose = os.environ.get("ORCA_SPEECH_VERBOSE")
    log = DebugLog()
    failures = []
    running = None
    try:
        for how, end, rows in steps:
            if end == "kill":
                running.kill()
                running.wait()
            elif end == "quit":
                desktop.end(running)
            start = log.mark()
            running = start_orca(desktop, log, orca)

            def started():
                check(running.poll() is None, "%s: Orca ended with status %s" % (how, running.returncode))
                return "Screen reader on." in log.said(start)
            poll(how + ": Orca to start", started)
            log.settle()
            for entry in rows:
                wrong = perform(desktop, log, entry, "%s, %s" % (how, entry["what"]),
                                announcements_have_role, orca, verbose)
                if wrong:
                    failures.append(wrong)
    finally:
        if os.environ.get("ORCA_DEBUG_LOG"):
            with open(os.environ["ORCA_DEBUG_LOG"], "w") as out:
                out.write("\n".join(log.lines))
        log.close()
    check(not failures, "\n".join(failures))
    desktop.end(program)


if __name__ == "__main__":
    main(session)
