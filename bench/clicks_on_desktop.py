"""What a pupil's clicks cost: the shown program on an X desktop of its own
(tests/e2e/harness.py), under callgrind, with no screen reader. The counters
are zeroed once the window shows that it is active and the program waits
for input; then six continent clicks, a river click, End and four Up in the
list, each done once the window has shown the one before; the count is
read once the last is shown and the program waits again. Prints
instructions=N actions=12.

    clicks_on_desktop.py [--listening] PROGRAM PLACES [PROFILE]
PLACES is rivers-bench-places, which says where to click; the callgrind
profile of the clicks is kept as PROFILE if given. With --listening the
real Orca listens on the accessibility bus, as a blind pupil's desktop
runs it: the count then takes in the events the program sends and the
calls it answers, and a monitor on the bus also prints events=N calls=N
for the counted actions."""
import glob
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import orca_speech  # noqa: E402
import speech_on_desktop  # noqa: E402


def waiting_for_input(desktop, pid):
    """True once the program's main thread sits in poll(): its event loop has
    handled all that came and waits for more."""
    status = desktop.run("callgrind_control", "-b", str(pid), check=False) or ""
    main = status.split("Backtrace for Thread 1", 1)[-1]
    # From glibc 2.41 (Debian 13) poll enters the kernel through
    # __syscall_cancel and its kin, which stand above it in the trace.
    for frame in re.findall(r"^\s*\[\s*\d+\]\s+(\S+)", main, re.MULTILINE):
        if "syscall_cancel" not in frame:
            return re.fullmatch(r"\S*p?poll", frame) is not None
    return False


def orca_done(log):
    """Waits until Orca has worked through what the program sent: under
    callgrind the program answers its calls some fifty times slower, and
    Orca may take minutes where DebugLog.settle allows seconds."""
    def quiet():
        now = time.monotonic()
        with log.lock:
            return now - log.spoke > orca_speech.SILENT and now - log.changed > orca_speech.STILL
    harness.poll("Orca to finish with the program", quiet, deadline=900, interval=0.2)


def session(desktop):
    listening = "--listening" in sys.argv
    if listening:
        sys.argv.remove("--listening")
        desktop.start_accessibility(enabled=False)
        log = orca_speech.DebugLog()
        orca = orca_speech.start_orca(desktop, log, orca_speech.orca_version(desktop))
        harness.poll("Orca to start", lambda: orca.poll() is None and "Screen reader on." in log.said())
        monitor = speech_on_desktop.BusMonitor(desktop)
    program, places = sys.argv[1], sys.argv[2]
    points = [tuple(map(int, line.split())) for line in subprocess.run(
        [places], env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), capture_output=True,
        text=True, check=True).stdout.splitlines()]
    harness.check(len(points) == 8, "rivers-bench-places gave %d places" % len(points))
    points, (ring_x, ring_y, *ink) = points[:7], points[7]
    out = os.path.join(desktop.scratch, "callgrind.out")
    process = desktop.start("program", ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                                        program])
    # Under callgrind the program starts some fifty times slower.
    harness.poll("the program's window under callgrind",
                 lambda: desktop.run("xdotool", "search", "--onlyvisible", "--name", "плавателни реки",
                                     check=False), deadline=300)
    window = desktop.program_window()
    # The window manager maps and focuses the window before the program has
    # painted it, and the program repaints as it learns that it is active:
    # zeroed before, the count took in the first frame (a fifth of the
    # clicks' figure) and that repaint. The window is black until the first
    # frame, and the report area has its focus ring once it is active.
    def started():
        shown = desktop.pixels(window)
        return len(set(shown.data)) > 1 and shown.pixel(ring_x, ring_y) == tuple(ink)
    harness.poll("the window's first frame, active", started, deadline=300)
    harness.poll("the program to wait for input", lambda: waiting_for_input(desktop, process.pid),
                 deadline=300)
    if listening:
        # Orca reads the window as it shows: that is start-up, not a click.
        orca_done(log)
        harness.poll("the program to wait for input", lambda: waiting_for_input(desktop, process.pid),
                     deadline=300)
        owner = monitor.owner(process.pid)
    desktop.run("callgrind_control", "-z", str(process.pid))
    counting_from = time.time()

    actions = [["mousemove", "--window", window, str(x), str(y), "click", "1"] for x, y in points]
    actions += [["key", "End"]] + [["key", "Up"]] * 4
    for action in actions:
        before = desktop.pixels(window).data
        desktop.run("xdotool", *action)
        # A repaint ends each action: the window shows something new.
        harness.poll("the window to show %s" % " ".join(action),
                     lambda: desktop.pixels(window).data != before, deadline=300)
    if listening:
        orca_done(log)
    harness.poll("the program to wait for input", lambda: waiting_for_input(desktop, process.pid),
                 deadline=300)
    counted_to = time.time()
    last = os.environ.get("RIVERS_CLICKS_SHOT")
    if last:
        subprocess.run(["import", "-window", window, last], env=desktop.env, check=True)
    desktop.run("callgrind_control", "-d", str(process.pid))
    dumps = glob.glob(out + ".*")
    harness.check(len(dumps) == 1, "callgrind dumped %s" % dumps)
    with open(dumps[0]) as dump:
        totals = re.search(r"^totals: (\d+)", dump.read(), re.M)
    harness.check(totals is not None, "no totals in " + dumps[0])
    if len(sys.argv) > 3:
        shutil.copyfile(dumps[0], sys.argv[3])
    print("instructions=%s actions=%d" % (totals.group(1), len(actions)))
    if listening:
        events, calls = monitor.count(owner, counting_from, counted_to)
        print("events=%d calls=%d" % (events, calls))


if __name__ == "__main__":
    harness.main(session)
