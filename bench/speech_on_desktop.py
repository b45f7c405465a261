"""How soon the real Orca speaks a pupil's choice: the program and a GTK 3
window of the same controls (gtk_window.py), each in turn on one desktop of
the benchmark's own (tests/e2e/harness.py) with the accessibility bus and
Orca, worked through the same keys and clicks by real X input.

    speech_on_desktop.py [--rounds N] PROGRAM [ALSO]

ALSO is another build of the program, e.g. an older commit's, measured in
the same rounds for a before and after. Each round starts every window
afresh, one after the other, the first of them changing from round to
round, so that a busy spell of the machine falls on all alike. In each: Down to Азия and Down to Африка among the
continents, then End, Home, Down and Up in the river list, then a click on
Европа and one on Усури. Keys are timed from Orca's own log, from the time
Orca gives the key press it takes to the time stamp of the first utterance
that names what was chosen; a click from the moment xdotool is run, as
Orca logs no time for it. The log also shows how many of the window's
events Orca took between the key and that utterance, and a monitor on the
accessibility bus counts the events the window sent and the calls it
answered over the same span.

Writes one line a choice and window, tab-separated, to the file RAW if
--raw is given, for each timed round:
    time, window, choice, milliseconds (- where nothing named it), events
    Orca queued before it
and for the round counted on the bus:
    bus, window, choice, events the window sent, calls it answered
then prints the medians, each window's ratio to GTK's, and the counts.
"""
import argparse
import datetime
import os
import re
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import harness  # noqa: E402
import orca_speech  # noqa: E402
from oracle import TITLE  # noqa: E402

# A choice is timed once Orca has been quiet this long after the one before.
orca_speech.SILENT = 1.0

GTK_TITLE = "GTK - плавателни реки"

# Each window: how it starts, its name over AT-SPI, the title Orca reads as
# it shows, the role of a river, and the keys that bring the focus from
# where it starts onto the first continent and from the second chosen
# continent into the river list. The program starts in its report area and
# has a continent between Африка and the list; GTK's window starts on the
# first continent.
PROGRAM = dict(title=TITLE, river="list item", to_continents=["Tab"],
               to_list=["Tab", "Tab"])
WINDOWS = {
    "GTK 3": dict(command=["/usr/bin/python3", os.path.join(HERE, "gtk_window.py"), GTK_TITLE],
                  name="rivers-gtk", title=GTK_TITLE, first=["Австралия"], river="table cell",
                  to_continents=[], to_list=["Tab"]),
}

# The choices, each with what Orca names first once it is made.
CHOICES = [
    ("Down to Азия", ("key", "Down"), "Азия"),
    ("Down to Африка", ("key", "Down"), "Африка"),
    ("End in the list", ("key", "End"), "Яндзъ"),
    ("Home in the list", ("key", "Home"), "Амазонка"),
    ("Down in the list", ("key", "Down"), "Амударя"),
    ("Up in the list", ("key", "Up"), "Амазонка"),
    ("click on Европа", ("continent", "Европа"), "Европа"),
    ("click on Усури", ("river", "Усури"), "Усури"),
]

STAMPED = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - (.*)$")


def of_day(epoch):
    """Seconds since local midnight, as Orca stamps its log lines."""
    moment = datetime.datetime.fromtimestamp(epoch)
    return moment.hour * 3600 + moment.minute * 60 + moment.second + moment.microsecond / 1e6


def stamp(line):
    found = STAMPED.match(line)
    if not found:
        return None, line
    hours, minutes, seconds, rest = found.groups()
    return int(hours) * 3600 + int(minutes) * 60 + float(seconds), rest


def key_time(lines, key):
    """When Orca took the press of the key, in seconds of the day: the time
    its log gives the first press of it among the lines."""
    block = None  # the lines of the key event being read
    for line in lines:
        if "KEYBOARD_EVENT:" in line:
            block = [] if "PRESSED" in line else None
        elif block is not None and line.strip():
            block.append(line)
            found = re.search(r"\btime=(\d+\.\d+)", line)
            if found and any("keyval_name=(%s)" % key in seen for seen in block):
                return of_day(float(found.group(1)))
        else:
            block = None
    return None


def click_time(lines):
    """When Orca took the press of the mouse button, in seconds of the day."""
    for line in lines:
        when, rest = stamp(line)
        if when is not None and re.match(r"EVENT MANAGER: mouse:button:1p\b", rest):
            return when
    return None


def first_naming(lines, name):
    """The time stamp of the first utterance that names the choice, and how
    many events Orca queued before it."""
    queued = 0
    word = re.compile(r"(?<!\w)%s(?!\w)" % re.escape(name))
    for line in lines:
        when, rest = stamp(line)
        if when is None:
            continue
        if rest.startswith("EVENT MANAGER: Queueing"):
            queued += 1
        spoken = orca_speech.SPEECH.search(rest)
        if spoken and word.search(spoken.group(1)):
            return when, queued
    return None, queued


class BusMonitor:
    """Every message on the accessibility bus, with its time, as dbus-monitor
    prints it; read back for the span of each choice."""

    def __init__(self, desktop):
        self.path = os.path.join(desktop.scratch, "a11y-bus.txt")
        self.out = open(self.path, "w")
        self.process = desktop.start("dbus-monitor", ["dbus-monitor", "--address", desktop.accessibility_bus,
                                                      "--monitor"], stdout=self.out)
        self.desktop = desktop
        harness.poll("the bus monitor", lambda: os.path.getsize(self.path) > 0)

    def close(self):
        self.desktop.end(self.process)
        self.out.close()
        if os.environ.get("A11Y_BUS_LOG"):
            with open(self.path, "rb") as monitor, open(os.environ["A11Y_BUS_LOG"], "wb") as out:
                out.write(monitor.read())

    def owner(self, pid):
        """The unique name on the accessibility bus of the process."""
        def find():
            names = re.findall(r'string "(:[\d.]+)"', self.desktop.run(
                "dbus-send", "--bus=" + self.desktop.accessibility_bus, "--print-reply",
                "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"))
            for name in names:
                reply = self.desktop.run(
                    "dbus-send", "--bus=" + self.desktop.accessibility_bus, "--print-reply",
                    "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                    "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:" + name, check=False)
                if reply and re.search(r"uint32 %d\b" % pid, reply):
                    return name
            return None
        return harness.poll("the window on the accessibility bus", find)

    def count(self, owner, start, end):
        """Signals the owner sent and method calls it was sent between the
        two times (seconds since the epoch)."""
        self.out.flush()
        sent = answered = 0
        header = re.compile(r"^(signal|method call) time=(\d+\.\d+) sender=(\S+) -> destination=(\S+)")
        with open(self.path, errors="replace") as monitor:
            for line in monitor:
                found = header.match(line)
                if not found:
                    continue
                kind, when, sender, destination = found.groups()
                if not start <= float(when) <= end:
                    continue
                if kind == "signal" and sender == owner:
                    sent += 1
                elif kind == "method call" and destination == owner:
                    answered += 1
        return sent, answered


def centre_of(desktop, role, name, program):
    """Where to click the control, as the tests' harness finds it over
    AT-SPI, given the longer while a loaded machine may take to walk the
    window's tree."""
    found = harness.poll("the %s %r over AT-SPI" % (role, name),
                         lambda: desktop.run("/usr/bin/python3", "-c", harness.FIND_CENTRE, program, role, name,
                                             deadline=120, check=False), deadline=300)
    x, y = found.split()
    return int(x), int(y)


def run_window(desktop, log, monitor, label, window):
    command = window["command"]
    shown = log.mark()
    process = desktop.start(label.replace(" ", "-"), command)
    desktop.program_window()
    # Orca 48 may greet a GTK window by the control the focus starts on,
    # not by its title.
    greetings = [window["title"]] + window.get("first", [])
    harness.poll("Orca to read the %s window" % label,
                 lambda: any(g in s for s in log.said(shown) for g in greetings))
    log.settle()
    owner = monitor.owner(process.pid) if monitor else None

    def keys(names):
        if names:
            desktop.run("xdotool", "key", "--delay", "50", *names)
            log.settle()

    keys(window["to_continents"])
    results = []
    for what, (kind, target), name in CHOICES:
        if what == "End in the list":
            keys(window["to_list"])
        if kind == "key":
            command = ["key", target]
        else:
            role = "radio button" if kind == "continent" else window["river"]
            # Each window shows in the same place every round: its controls
            # are looked for once, by the first round.
            places = window.setdefault("places", {})
            if target not in places:
                places[target] = centre_of(desktop, role, target, window["name"])
            x, y = places[target]
            desktop.run("xdotool", "mousemove", str(x), str(y))
            command = ["click", "1"]
        start = log.mark()
        sent_at = time.time()
        desktop.run("xdotool", *command)
        # Orca 43 says nothing of a click that moves the focus in a GTK
        # window: it takes the focus from the click, silently.
        try:
            harness.poll("%s in the %s window: %s" % (what, label, name),
                         lambda: first_naming(log.lines[start:], name)[0] is not None,
                         deadline=harness.DEADLINE if kind == "key" else 3.0)
        except harness.Failure:
            # The round under the bus monitor only counts; a choice Orca
            # does not name there in time is left out of its counts.
            if kind == "key" and not monitor:
                raise
        log.settle()
        lines = log.lines[start:]
        pressed = key_time(lines, target) if kind == "key" else click_time(lines)
        if pressed is None:
            pressed = of_day(sent_at)
        spoken, queued = first_naming(lines, name)
        elapsed = None if spoken is None else (spoken - pressed) % 86400
        sent = answered = None
        if monitor:
            sent, answered = monitor.count(owner, sent_at, sent_at + (elapsed or 3.0) + 0.05)
        results.append((label, what, elapsed, queued, sent, answered))
    desktop.end(process)
    log.settle()
    return results


def summarise(orca_version, rounds, labels, timed, counted):
    """The medians of each choice and window, of all keys and of all
    clicks, each window's ratio to GTK's, and the bus's counts."""
    def median(rows):
        values = [elapsed * 1000 for elapsed in rows if elapsed is not None]
        return statistics.median(values) if values else None

    def show(value, unit=" ms"):
        return "-" if value is None else "%.0f%s" % (value, unit)

    def ratio(value, gtk):
        return "-" if value is None or gtk is None else "%.2fx" % (value / gtk)

    keys = [what for what, (kind, _), _ in CHOICES if kind == "key"]
    groups = [(what, [what]) for what, _, _ in CHOICES]
    groups += [("all keys", keys), ("all clicks", [what for what, _, _ in CHOICES if what not in keys])]
    others = [label for label in labels if label != "GTK 3"]
    print("Key or click to Orca's first speech naming the choice, Orca %s, medians of %d rounds"
          % (orca_version, rounds))
    print("| %-18s | %s | %8s | %s |" % ("choice", " | ".join("%8s" % label for label in others), "GTK 3",
                                          " | ".join("%8s" % ("%s/GTK" % label[:4]) for label in others)))
    print("|%s|" % "|".join(["-" * 20] + ["-" * 9 + ":"] * (2 * len(others) + 1)))
    for name, members in groups:
        medians = {label: median([e for l, w, e, _ in timed if l == label and w in members]) for label in labels}
        print("| %-18s | %s | %8s | %s |" % (
            name, " | ".join("%8s" % show(medians[label]) for label in others), show(medians["GTK 3"]),
            " | ".join("%8s" % ratio(medians[label], medians["GTK 3"]) for label in others)))
    print()
    print("Events Orca queued between the key and the speech (median of the keys), and in one")
    print("round on the accessibility bus, per choice: events the window sent, calls it answered")
    print("(calls Orca makes over a connection of the window's own, as GTK and the program offer, never cross the bus)")
    for label in labels:
        queued = statistics.median([q for l, w, e, q in timed if l == label and w in keys and e is not None])
        sent = sum(s for l, _, s, _ in counted if l == label) / max(1, sum(1 for l, *_ in counted if l == label))
        answered = sum(a for l, _, _, a in counted if l == label) / max(1, sum(1 for l, *_ in counted if l == label))
        print("  %-8s %4.0f events queued, %5.1f events sent, %6.1f calls answered" % (label, queued, sent, answered))


def session(desktop):
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("program")
    parser.add_argument("also", nargs="?")
    parser.add_argument("--raw")
    options = parser.parse_args()
    # Qt names the application over AT-SPI after its executable's file.
    windows = {"program": dict(PROGRAM, command=[options.program], name=os.path.basename(options.program))}
    if options.also:
        windows["also"] = dict(PROGRAM, command=[options.also], name=os.path.basename(options.also))
    windows.update(WINDOWS)
    rounds = options.rounds
    raw = open(options.raw, "w") if options.raw else open(os.devnull, "w")
    timed, counted = [], []
    desktop.start_accessibility(enabled=False)
    log = orca_speech.DebugLog()
    try:
        orca = orca_speech.start_orca(desktop, log, orca_speech.orca_version(desktop))

        def started():
            harness.check(orca.poll() is None, "Orca ended with status %s" % orca.returncode)
            return "Screen reader on." in log.said()
        harness.poll("Orca to start", started)
        orca_version = desktop.run("/usr/bin/orca", "--version").strip()
        order = list(windows)
        for round_ in range(rounds):
            turn = round_ % len(order)
            for label in order[turn:] + order[:turn]:
                for label_, what, elapsed, queued, _, _ in run_window(desktop, log, None, label,
                                                                      windows[label]):
                    timed.append((label_, what, elapsed, queued))
                    print("time\t%s\t%s\t%s\t%d" % (label_, what, "-" if elapsed is None
                                                       else "%.1f" % (elapsed * 1000), queued),
                          file=raw, flush=True)
        # The bus monitor slows every message down a little, so the events
        # and calls are counted in a round of their own, not timed.
        monitor = BusMonitor(desktop)
        try:
            for label in order:
                for label_, what, _, _, sent, answered in run_window(desktop, log, monitor, label,
                                                                     windows[label]):
                    counted.append((label_, what, sent, answered))
                    print("bus\t%s\t%s\t%d\t%d" % (label_, what, sent, answered), file=raw, flush=True)
        finally:
            monitor.close()
        summarise(orca_version, rounds, list(windows), timed, counted)
    finally:
        if os.environ.get("ORCA_DEBUG_LOG"):
            with open(os.environ["ORCA_DEBUG_LOG"], "w") as out:
                out.write("\n".join(log.lines))
        log.close()


if __name__ == "__main__":
    harness.main(session)
