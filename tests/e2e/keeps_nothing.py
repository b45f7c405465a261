"""The program keeps nothing and talks to no one: through a whole session it
creates, changes or removes no file, and connects to nothing but the X
server and the session bus.

usage: keeps_nothing.py PROGRAM

The program runs under strace on a desktop of the test's own (see
harness.py) while a pupil clicks a continent and a river and closes
the window; then every file and network call it made is checked.
"""

import os
import re
import sys

from harness import Failure, check, main, poll

# Flags of open() that would create, change or empty a file.
WRITING = re.compile(r"O_(WRONLY|RDWR|CREAT|TRUNC|APPEND)")
# Calls that change the file system whatever their arguments.
CHANGING = {"creat", "mkdir", "mkdirat", "rmdir", "unlink", "unlinkat", "rename", "renameat",
            "renameat2", "link", "linkat", "symlink", "symlinkat", "truncate", "chmod",
            "fchmodat", "chown", "fchownat", "lchown", "utime", "utimes", "utimensat",
            "futimesat", "mknod", "mknodat", "setxattr", "lsetxattr", "removexattr",
            "lremovexattr"}
# Files a program may open for writing without keeping anything in them.
DEVICES = {"/dev/null", "/dev/tty"}

# Where the pupil clicks, from the window's fixed layout (look.h, in pixels),
# and how each click shows that it landed: at least so many of the window's
# pixels change in a box, far more than the report's caret, which blinks
# and vanishes as the focus leaves, changes there. Not found over AT-SPI as
# the other sessions find them, nor read back over it, because an
# accessibility bus would be one more peer the program talks to, and this
# session is about the program reaching nothing it need not; the pixels are
# read from the X server, which the program talks to anyway.
CLICKS = [
    ("Европа", (136, 113), "the report's text, which Europe's rivers replace",
     (12, 180, 441, 169), 2000),
    ("the river in the list's top row", (272, 72), "that row, which the selection moves to",
     (240, 68, 110, 12), 500),
    ("the report area", (200, 260), "the report area's edge, where the focus ring appears",
     (8, 176, 449, 177), 500),
]


def unix_path(address):
    """The path, or the abstract name with its leading @, of a unix address."""
    found = re.search(r'sun_path=(@?)"([^"]*)"', address)
    return found.group(1) + found.group(2) if found else None


def warm_caches(desktop, env):
    """Runs the program once untraced. On a fresh machine the libraries it
    loads may build caches of their own (fontconfig's, a GPU driver's) in the
    user's cache folder; that is the libraries' doing, not the program's, so
    the traced run comes second, in the same scratch cache folder, and must
    then write nothing at all."""
    program = desktop.start("warm-up", [sys.argv[1]], env=env)
    desktop.program_window(focused=False)
    desktop.end(program)


# A call another thread interrupts is split over two lines, its result on
# the second: "PID name(arguments <unfinished ...>" and, later, after other
# threads' calls, "PID <... name resumed>rest".
UNFINISHED = re.compile(r"^(\d+)\s+(.*) <unfinished \.\.\.>$")
RESUMED = re.compile(r"^(\d+)\s+<\.\.\. \w+ resumed>(.*)$")


def whole_calls(lines):
    """strace -f's lines, each split call joined again, as (pid, call)."""
    pending = {}
    for line in lines:
        line = line.rstrip("\n")
        unfinished, resumed = UNFINISHED.match(line), RESUMED.match(line)
        if unfinished:
            pending[unfinished.group(1)] = unfinished.group(2)
        elif resumed and resumed.group(1) in pending:
            yield resumed.group(1), pending.pop(resumed.group(1)) + resumed.group(2)
        else:
            found = re.match(r"(\d+)\s+(.*)", line)
            if found:
                yield found.groups()
    # A call still unfinished when the trace ended had no result: it may
    # have done its work.
    yield from pending.items()


def reached_out(lines, allowed_sockets):
    """How many calls strace recorded, and those that changed a file or
    reached beyond the allowed unix sockets."""
    faults = []
    calls = 0
    for _, text in whole_calls(lines):
        call = re.match(r"(\w+)\((.*)", text)
        if not call:
            continue
        calls += 1
        name, arguments = call.groups()
        failed = re.search(r"\)\s+= -1 E\w+", text) is not None
        if name in CHANGING and not failed:
            faults.append(text)
        elif name in ("open", "openat", "openat2") and WRITING.search(arguments):
            path = re.search(r'"([^"]*)"', arguments)
            if not (path and path.group(1) in DEVICES):
                faults.append(text)
        elif name == "socket" and not arguments.startswith(("AF_UNIX", "AF_LOCAL")):
            faults.append(text)
        elif name in ("bind", "listen", "accept", "accept4"):
            faults.append(text)
        elif name in ("connect", "sendto", "sendmsg") and "sun_path=" in arguments:
            if unix_path(arguments) not in allowed_sockets:
                faults.append(text)
        elif name == "connect" and "sa_family=AF_UNIX" not in arguments:
            faults.append(text)
    return calls, faults


def session(desktop):
    trace = os.path.join(desktop.scratch, "trace")
    env = dict(desktop.env)
    env["XDG_CACHE_HOME"] = os.path.join(desktop.scratch, "cache")
    os.mkdir(env["XDG_CACHE_HOME"])
    warm_caches(desktop, env)
    # LeakSanitizer cannot work under a tracer; the desktop test checks leaks.
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
    program = desktop.start("program", ["strace", "-f", "-qq", "-s", "256", "-o", trace,
                                        "-e", "trace=%file,%network", sys.argv[1]], env=env)

    window = desktop.program_window()
    for what, point, sign, box, least in CLICKS:
        before = desktop.pixels(window)
        desktop.run("xdotool", "mousemove", "--window", window, str(point[0]), str(point[1]),
                    "click", "1")
        poll("the click on %s to change %s" % (what, sign),
             lambda: before.changed(desktop.pixels(window), box) >= least)
    desktop.run("xdotool", "key", "--delay", "30", "ctrl+a", "ctrl+c", "Tab", "Down", "alt+F4")
    poll("the program to end", lambda: program.poll() is not None)
    check(program.returncode == 0, "the program ended with status %d:\n%s"
          % (program.returncode, desktop.log("program")))

    display = desktop.env["DISPLAY"].lstrip(":")
    allowed_sockets = {"/tmp/.X11-unix/X" + display, "@/tmp/.X11-unix/X" + display}
    bus = re.search(r"unix:path=([^,]+)", desktop.env["DBUS_SESSION_BUS_ADDRESS"])
    if bus:
        allowed_sockets.add(bus.group(1))

    with open(trace) as lines:
        calls, faults = reached_out(lines, allowed_sockets)
    check(calls > 0, "strace recorded no calls")
    check(not faults, "the program reached out:\n" + "\n".join(faults))


if __name__ == "__main__":
    main(session)
