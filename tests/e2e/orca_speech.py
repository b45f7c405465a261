"""What Orca says while a pupil works the built program, by keyboard and mouse.

usage: orca_speech.py PROGRAM

The program and the screen reader Orca run on a desktop of the test's own
(harness.py) with the accessibility bus and its registry, and the
program is worked through real X input (xdotool). Orca needs no sound for
this: every utterance goes to its debug log as a line `SPEECH OUTPUT: '...'`
whether or not a speech server is there to say it, and the test reads what
was said there, action by action.

With ORCA_SPEECH_VERBOSE=1 in the environment it prints what Orca said after
each action.
"""

import os
import pty
import re
import sys
import threading
import time
import tty

from harness import DEADLINE, Failure, check, main, poll, qt_version
from oracle import REPORT_DESCRIPTION, TITLE, lesson

# After the utterance an action waits for, Orca has said all it will once
# it has said nothing for SILENT seconds and logged nothing for STILL: it
# logs every event it takes, and on a busy machine a late one comes well
# after the first. A quiet spell, because no marker Orca 43 says is sure to
# come after the step's speech: it echoes a key, and runs a command such as
# where-am-I, as soon as the key arrives, ahead of the program's events
# still waiting in its queue. A notification a helper of the test's own
# shows would queue behind them, but Orca 43 took no event from such a
# helper (GTK 3, on the same bus) beyond its arrival, though a plain AT-SPI
# listener heard them all.
SILENT = 1.5
STILL = 0.5

# Words Orca puts before a notification's text, in English and Bulgarian.
ROLE_WORDS = ("notification", "известяване")

# A place Orca says on its own, as "71 of 80".
PLACE = re.compile(r"\d+ of \d+")

# The utterance, then the voice Orca chose for it.
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\w+)?\s*(?:\{.*\}|None)?$")


def rivers_of(continent):
    """What choosing the continent led to, as the chosen continent is
    described."""
    return lesson(continent)


def continent_of(continent):
    """What choosing a river of the continent led to."""
    return "%s. %s" % (continent, rivers_of(continent))


def orca_version(desktop):
    said = desktop.run("/usr/bin/orca", "--version")
    return tuple(int(part) for part in re.findall(r"\d+", said)[:2])


class DebugLog:
    """Orca's debug log, read as Orca writes it.

    Orca writes its log through an ordinary Python file, which holds back
    whole blocks of it; only a terminal makes Python write each line as it
    ends. So the log goes to a pseudo-terminal whose other end is read here,
    all the time, so that Orca never waits on it."""

    def __init__(self):
        self.master, slave = pty.openpty()
        tty.setraw(slave)  # no echo, no CR added to the line ends
        self.path = os.ttyname(slave)
        self.slave = slave
        self.lines = []
        self.changed = self.spoke = time.monotonic()
        self.lock = threading.Lock()
        self.partial = b""
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:  # the last writer has gone
                return
            if not chunk:
                return
            with self.lock:
                *done, self.partial = (self.partial + chunk).split(b"\n")
                lines = [line.decode(errors="replace") for line in done]
                self.lines += lines
                self.changed = time.monotonic()
                if any(SPEECH.search(line) for line in lines):
                    self.spoke = self.changed

    def mark(self):
        with self.lock:
            return len(self.lines)

    def said(self, since=0):
        with self.lock:
            lines = self.lines[since:]
        return [m.group(1) for m in map(SPEECH.search, lines) if m]

    def settle(self):
        """Waits until Orca has said nothing for SILENT seconds and logged
        nothing for STILL."""
        def done():
            now = time.monotonic()
            with self.lock:
                return now - self.spoke > SILENT and now - self.changed > STILL
        poll("Orca to finish speaking", done, interval=0.1)

    def close(self):
        os.close(self.slave)


def start_orca(desktop, log, orca, braille=None):
    """Orca (of that version) with preferences of its own and no speech
    server; with braille (the BrlAPI host and key file of a display),
    showing on that display too."""
    scratch = desktop.scratch
    shim = os.path.join(scratch, "orca-shim")
    if os.path.isdir(shim):  # Orca started again: its files stand
        return _start_orca(desktop, log, braille, shim, "orca-again-%d" % log.mark())
    os.makedirs(os.path.join(shim, "speechd"))
    # Orca's only speech server is Speech Dispatcher, which its Python
    # module would start on demand as a process of its own that outlives
    # the test. Without the module Orca logs that speech is not available
    # and goes on presenting to its log.
    with open(os.path.join(shim, "speechd", "__init__.py"), "w") as module:
        module.write('raise ImportError("no speech server in this test")\n')
    # Orca refuses to start while any other Orca of the same user runs,
    # wherever on the machine; this one, on a display and buses of its own,
    # disturbs none of them, so its question is answered "none".
    pgrep = os.path.join(shim, "pgrep")
    with open(pgrep, "w") as script:
        script.write("#!/bin/sh\nexit 1\n")
    os.chmod(pgrep, 0o755)
    home = os.path.join(scratch, "home")
    prefs = os.path.join(scratch, "orca-prefs")
    os.makedirs(home)
    os.makedirs(prefs)
    config = os.path.join(home, "config")
    if orca >= (51,):
        # From Orca 51 a where-am-I tells an item's place in its group only
        # when the user has asked Orca to speak it (Speech, "Speak position
        # in set"), as a pupil who counts on it does; Orca keeps that in
        # GSettings, here a key file of the test's own.
        os.makedirs(os.path.join(config, "glib-2.0", "settings"))
        with open(os.path.join(config, "glib-2.0", "settings", "keyfile"), "w") as keyfile:
            keyfile.write("[org/gnome/orca/default/speech]\nspeak-position-in-set=true\n")
    return _start_orca(desktop, log, braille, shim)


def _start_orca(desktop, log, braille, shim, name="orca"):
    scratch = desktop.scratch
    home = os.path.join(scratch, "home")
    prefs = os.path.join(scratch, "orca-prefs")
    config = os.path.join(home, "config")
    settings = "keyfile" if os.path.isdir(os.path.join(config, "glib-2.0")) else "memory"
    env = dict(desktop.env, PYTHONPATH=shim, PATH=shim + ":" + os.environ.get("PATH", ""),
               HOME=home, XDG_CONFIG_HOME=config,
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               GSETTINGS_BACKEND=settings, LANG="C.UTF-8", LANGUAGE="", LC_ALL="C.UTF-8",
               PYTHONDONTWRITEBYTECODE="1")
    if braille:
        env.update(BRLAPI_HOST=braille[0], BRLAPI_AUTH=braille[1])
    return desktop.start(name, ["/usr/bin/orca", "-u", prefs,
                                   "--enable" if braille else "--disable", "braille",
                                   "--debug-file", log.path],
                         env=env)


def session(desktop):
    # The bus screen reader and program meet on, and its registry; Orca
    # itself tells programs that it listens.
    desktop.start_accessibility(enabled=False)

    log = DebugLog()
    try:
        orca = start_orca(desktop, log, orca_version(desktop))

        def started():
            check(orca.poll() is None, "Orca ended with status %s" % orca.returncode)
            return "Screen reader on." in log.said()
        poll("Orca to start", started)
        run_pupil(desktop, log)
    finally:
        if os.environ.get("ORCA_DEBUG_LOG"):
            with open(os.environ["ORCA_DEBUG_LOG"], "w") as out:
                out.write("\n".join(log.lines))
        log.close()


def keys(*names):
    """xdotool's words for the keys, pressed one after another."""
    return lambda: ["key", "--delay", "50", *names]


def click(desktop, role, name):
    """xdotool's words for a click on the named control, wherever it
    stands when the click comes."""
    def command():
        x, y = desktop.centre_of(role, name)
        return ["mousemove", str(x), str(y), "click", "1"]
    return command


def times_named(name, said, lesson):
    """How often the name is spoken, the lesson's own list of rivers left
    out."""
    text = " | ".join(said)
    if lesson:
        text = text.replace(lesson, "")
    return len(re.findall(r"(?<!\w)%s(?!\w)" % re.escape(name), text))


def judge(row, said, announcements_have_role, orca):
    """What is wrong with what Orca said for one row, or None."""
    name, lesson = row["name"], row["lesson"]
    # Orca 43 reads the focus a click moved only when it learns of the click
    # after the program has moved it, so a click may be heard through the
    # focus as well as the announcement.
    allowed = (1, 2) if row["click_moves_focus"] and orca < (48,) else (1,)
    if name is not None and times_named(name, said, lesson) not in allowed:
        return "%r spoken %d times" % (name, times_named(name, said, lesson))
    if lesson:
        heard = sum(s.count(lesson) for s in said)
        if heard not in allowed:
            return "the lesson heard %d times" % heard
        roles = [s for s in said if any(word in s.split(lesson)[0].lower() for word in ROLE_WORDS)]
        if roles and not (row["announced"] and announcements_have_role):
            return "a role word before the lesson: %r" % (roles,)
    for text in row["also"]:
        if not any(text in s for s in said):
            return "%r not said" % text
    for text in row["never"]:
        if any(text in s for s in said):
            return "%r said" % text
    return None


def perform(desktop, log, entry, what, announcements_have_role, orca, verbose):
    """Does a row's action, waits for its sign and then for Orca to finish,
    and gives what is wrong with what Orca said, or None."""
    sign = entry["sign"]
    start = log.mark()
    desktop.run("xdotool", *entry["command"]())
    if entry.get("said_last"):
        # The last of several choices: its lesson is what Orca says last,
        # but for the place in the list Orca 51 says after a river's text.
        poll(what + ": " + sign, lambda: [s for s in log.said(start) if not PLACE.fullmatch(s)][-1:] == [sign])
    else:
        poll(what + ": " + sign, lambda: any(sign in s for s in log.said(start)))
    log.settle()
    said = log.said(start)
    if verbose:
        print("%s:\n  %s" % (what, "\n  ".join(said)))
    wrong = judge(entry, said, announcements_have_role, orca)
    return "%s: %s; Orca said %r" % (what, wrong, said) if wrong else None


def run_pupil(desktop, log):
    verbose = os.environ.get("ORCA_SPEECH_VERBOSE")
    program = desktop.start("program", [sys.argv[1]])
    desktop.program_window()
    poll("Orca to read the window", lambda: any(TITLE in s for s in log.said()))
    log.settle()

    # Before Qt 6.8 the program announces through a notification, which
    # Orca introduces with its role. Orca 43 counts a radio button's place
    # only from a relation Qt does not give.
    qt = qt_version(sys.argv[1])
    orca = orca_version(desktop)
    announcements_have_role = qt < (6, 8)

    def row(what, command, sign=None, name=None, lesson=None, announced=False, also=(), never=(),
            click_moves_focus=False, said_last=False):
        # Had a choice taken the focus to the report, its text would be said.
        if lesson:
            never = tuple(never) + ("Избран континент",)
        return dict(what=what, command=command, sign=sign or lesson, name=name, lesson=lesson,
                    announced=announced, also=also, never=never,
                    click_moves_focus=click_moves_focus, said_last=said_last)

    asia, europe = rivers_of("Азия"), rivers_of("Европа")
    # Each row: an action, the utterance it waits for, the name it chose or
    # landed on (spoken once), the lesson it led to (spoken once, after the
    # name and with no role word before it, save an announcement where the
    # program has only the notification to make it), what else must or
    # must not be said.
    rows = [
        # Tab only moves the focus; an arrow on a continent chooses.
        row("Tab onto Австралия", keys("Tab"), "Австралия", "Австралия", never=["Реки: "]),
        row("Down onto Азия", keys("Down"), name="Азия", lesson=asia),
        row("where am I on Азия", keys("KP_Enter"), name="Азия", lesson=asia,
            also=["2 of 6"] if orca >= (48,) else []),
        row("Space on the chosen Азия", keys("space"), name="Азия", lesson=asia, announced=True),
        row("Tab to Африка", keys("Tab"), "Африка", "Африка", never=["Реки: "]),
        row("Tab to Европа", keys("Tab"), "Европа", "Европа", never=["Реки: "]),
        # The list says, as the focus enters, the river Азия's choice selected.
        # It counts all eighty rivers, not only those that show. Orca 48 goes
        # on to the current river, which is the chosen one, and its lesson.
        row("Tab into the list", keys("Tab"), "Избрана река: Яндзъ.", also=["Реки", "with 80 items"])
        if orca < (48,) else
        row("Tab into the list", keys("Tab"), name="Яндзъ", lesson=continent_of("Азия"),
            also=["Реки", "with 80 items"]),
        row("Home in the list", keys("Home"), name="Амазонка", lesson=continent_of("Южна Америка")),
        row("Down in the list", keys("Down"), name="Амударя", lesson=continent_of("Азия")),
        # The mouse on a river, while the list shows its top rows.
        row("click on Амур", click(desktop, "list item", "Амур"), name="Амур", lesson=continent_of("Азия"),
            announced=True, click_moves_focus=True),
        row("End in the list", keys("End"), name="Яндзъ", lesson=continent_of("Азия")),
        # Up from Яндзъ to the Ural of Asia, each key cutting the last short.
        # From Qt 6.8 a river's text says what choosing it led to, and Orca
        # 48 and later speak it whole, in place of the name.
        row("Up nine times", keys(*["Up"] * 9), ("Урал, " if qt >= (6, 8) else "") + continent_of("Азия"),
            said_last=True),
        # The two Ural rows, told apart when asked where the pupil is.
        # The two Ural rows are the 71st and the 72nd of all 80.
        row("where am I on Урал of Asia", keys("KP_Enter"), name="Урал", lesson=continent_of("Азия"),
            also=["71 of 80"]),
        row("Down to Урал of Europe", keys("Down"), name="Урал", lesson=continent_of("Европа")),
        row("where am I on Урал of Europe", keys("KP_Enter"), name="Урал",
            lesson=continent_of("Европа"), also=["72 of 80"]),
        row("Space on the chosen Урал", keys("space"), name="Урал", lesson=continent_of("Европа"),
            announced=True),
        # The mouse on a continent, and on it again.
        row("click on Азия", click(desktop, "radio button", "Азия"), name="Азия", lesson=asia, announced=True,
            click_moves_focus=True),
        row("click on Азия again", click(desktop, "radio button", "Азия"), name="Азия", lesson=asia,
            announced=True),
        row("Down to Африка", keys("Down"), name="Африка", lesson=rivers_of("Африка")),
        # Back in the report, whose description no longer speaks of the statement.
        row("Shift+Tab into the report", keys("shift+Tab", "shift+Tab", "shift+Tab"),
            REPORT_DESCRIPTION, never=["условието"]),
    ]
    failures = [wrong for entry in rows
                if (wrong := perform(desktop, log, entry, entry["what"], announcements_have_role, orca, verbose))]
    check(not failures, "\n".join(failures))
    # Qt's bridge alone warns of each question of Orca 48's and later that
    # it cannot answer; the program keeps those lines off the pupil's
    # terminal. Qt's word of a key Orca was slow to take (with its debug
    # log on, Orca 43 often is) stays: it may be worth a look.
    printed = [line for line in desktop.log("program").splitlines()
               if line.strip() and "keyEventError" not in line]
    check(not printed, "the program printed:\n" + "\n".join(printed))
    desktop.end(program)


if __name__ == "__main__":
    main(session)
