"""The desktops the end-to-end tests and the benchmark run the built program
on, each of their own: an X server on a free display with a window manager
(openbox unless another is named), a private D-Bus session bus and, when
asked, the accessibility bus with its registry; or a headless weston.

Every process is started here and ended here by its own id, and every wait
polls against a deadline. The bus has no service directories, so nothing is
started on demand behind the test's back; and because a bus is there, libdbus
never falls back to autolaunching one of its own (which would outlive the
test and leave a file under ~/.dbus). Whatever a process started here leaves
behind comes back to this one (it is a subreaper) and is ended too.

As a command it runs another on a desktop of its own, and gives its status:

    harness.py [--window-manager NAME] [--accessibility] COMMAND [ARGUMENT...]
"""

import argparse
import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

DEADLINE = 20.0  # seconds for anything to happen

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={dir}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


# Run in a process of its own, on the desktop's buses: pyatspi connects to
# the accessibility bus as it is imported. Prints "x y", or fails.
FIND_CENTRE = """
import sys
import pyatspi

program, role, name = sys.argv[1:]

def find(node):
    if node is None:
        return None
    if node.getRoleName() == role and node.name == name:
        return node
    for index in range(node.childCount):
        found = find(node.getChildAtIndex(index))
        if found is not None:
            return found
    return None

for application in pyatspi.Registry.getDesktop(0):
    if application is not None and application.name == program:
        control = find(application)
        if control is not None:
            box = control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            if box.width > 0 and box.height > 0:
                print(box.x + box.width // 2, box.y + box.height // 2)
                sys.exit(0)
sys.exit(1)
"""


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def poll(what, attempt, deadline=DEADLINE, interval=0.05):
    """Calls attempt() until it gives something true; fails after deadline."""
    end = time.monotonic() + deadline
    while True:
        result = attempt()
        if result:
            return result
        if time.monotonic() > end:
            raise Failure("gave up after %gs waiting for %s" % (deadline, what))
        time.sleep(interval)


def read_line(stream, what, deadline=DEADLINE):
    """One line from a child's pipe, without waiting past the deadline."""
    end = time.monotonic() + deadline
    line = b""
    while not line.endswith(b"\n"):
        left = end - time.monotonic()
        if left <= 0 or not select.select([stream], [], [], left)[0]:
            raise Failure("gave up after %gs waiting for %s" % (deadline, what))
        chunk = os.read(stream.fileno(), 1)
        if not chunk:
            raise Failure("%s: the process closed its output" % what)
        line += chunk
    return line.decode().strip()


# Window managers as a school's desktops run them, each without compositing
# and without a session manager. Settings they would read over D-Bus
# (xfconf, dconf) are not there, so each runs on its built-in defaults.
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "xfwm4": ["xfwm4", "--compositor=off", "--sm-client-disable"],
    "metacity": ["metacity", "--sm-disable", "--no-composite"],
}


class Image:
    """A picture in binary PPM, 8 bits a channel, as ImageMagick writes it."""

    def __init__(self, ppm):
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
        check(header is not None, "not a PPM picture: %r" % ppm[:20])
        self.width, self.height = int(header.group(1)), int(header.group(2))
        self.data = ppm[header.end():]

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return tuple(self.data[at:at + 3])

    def changed(self, other, box):
        """How many pixels in box (x, y, width, height) differ in other."""
        x, y, width, height = box
        return sum(self.pixel(px, py) != other.pixel(px, py)
                   for py in range(y, y + height) for px in range(x, x + width))


PR_SET_CHILD_SUBREAPER = 36


def children():
    """The ids of this process's living children."""
    me = str(os.getpid())
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if fields[1] == me and fields[0] != "Z":
                found.append(int(entry))
    return found


def reap():
    """Collects every child that has ended; true once none is left."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return True
        if pid == 0:
            return False


class Processes:
    """Processes of a test's own, in a scratch folder of its own: each logs to
    NAME.log there and is ended by its own id, last first. The environment
    keeps nothing of the session the test was started from that would lead a
    client to another display, compositor or bus. Use as a context manager."""

    def __init__(self, prefix):
        # A daemon's grandchildren, such as the accessibility bus's own
        # dbus-daemon, come back here rather than to the machine's init.
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
        self.scratch = tempfile.mkdtemp(prefix=prefix)
        self.processes = []  # (name, Popen), in the order started
        self.env = dict(os.environ)
        for name in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                     "XAUTHORITY", "SESSION_MANAGER", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP",
                     "AT_SPI_BUS_ADDRESS"):
            self.env.pop(name, None)
        self.runtime = os.path.join(self.scratch, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.env["XDG_RUNTIME_DIR"] = self.runtime

    def __enter__(self):
        """Starts what the subclass's _begin starts; if any of it fails, ends
        what had started, and a failure carries what each process printed."""
        try:
            self._begin()
        except Failure as failure:
            logs = self.logs()
            self.__exit__(None, None, None)
            raise Failure("%s\n%s" % (failure, logs))
        except BaseException:
            print(self.logs(), file=sys.stderr)
            self.__exit__(None, None, None)
            raise
        return self

    def _begin(self):
        pass

    def __exit__(self, *_):
        for name, process in reversed(self.processes):
            self.end(process)
        self._end_left_overs()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def _end_left_overs(self, deadline=5.0):
        """Ends, by their ids, the processes that outlived those that started
        them, once they have had the deadline to end by themselves; names
        any that a kill has not ended within the deadline again, and leaves
        them, rather than waiting on them for ever."""
        for firmly in (False, True):
            end = time.monotonic() + deadline
            while time.monotonic() < end:
                if reap():
                    return
                time.sleep(0.02)
            for child in children():
                print("harness: %s left-over process %d (%s)"
                      % ("could not end" if firmly else "ending", child, _command_line(child)),
                      file=sys.stderr)
                if not firmly:
                    os.kill(child, signal.SIGKILL)

    def start(self, name, command, output_too=False, **options):
        """Starts a process; what it writes to its error stream, and with
        output_too to its output as well, goes to NAME.log."""
        options.setdefault("env", self.env)
        with open(os.path.join(self.scratch, name + ".log"), "wb") as log:
            if output_too:
                options["stdout"] = log
            options.setdefault("stdout", subprocess.DEVNULL)
            process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stderr=log, **options)
        self.processes.append((name, process))
        return process

    def end(self, process, deadline=5.0):
        """Ends one process by its id: politely, then firmly."""
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(deadline)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        for stream in (process.stdout, process.stderr):
            if stream:
                stream.close()

    def _start_x(self, size=(1024, 768)):
        # Xvfb picks a free display itself and names it once it takes
        # connections, so test runs side by side never meet. Without
        # -noreset it starts afresh whenever its last client leaves, as the
        # first checks for the window manager do, and a window manager that
        # connects just then ends at once (one start in six, here).
        read_end, write_end = os.pipe()
        xvfb = self.start("Xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                   "%dx%dx24" % size, "-nolisten", "tcp", "-noreset"],
                          pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end, "rb") as pipe:
            display = read_line(pipe, "the X server")
        check(xvfb.poll() is None, "the X server stopped")
        self.env["DISPLAY"] = ":" + display

    def _start_bus(self):
        config = os.path.join(self.scratch, "bus.conf")
        with open(config, "w") as out:
            out.write(BUS_CONFIG.format(dir=self.scratch))
        bus = self.start("dbus-daemon", ["dbus-daemon", "--config-file", config, "--nofork",
                                         "--print-address=1"], stdout=subprocess.PIPE)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = read_line(bus.stdout, "the session bus")

    def _make_home(self):
        """A home and XDG folders in the scratch folder, for what keeps
        settings or caches there (dconf, GNOME Shell), unless there is one
        already."""
        if self.env.get("HOME", "").startswith(self.scratch):
            return
        home = os.path.join(self.scratch, "home")
        self.env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_DATA_HOME=os.path.join(home, ".local/share"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"),
                        XDG_STATE_HOME=os.path.join(home, ".local/state"))
        for folder in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
            os.makedirs(self.env[folder], exist_ok=True)

    def _has_owner(self, name, *bus):
        reply = self.run("dbus-send", *(bus or ["--session"]), "--print-reply",
                         "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus.NameHasOwner", "string:" + name, check=False)
        return "true" in (reply or "")

    def start_accessibility(self, enabled=False):
        """Starts the accessibility bus and its registry, as a desktop does,
        and waits until the registry answers on it. The bus tells programs
        that assistive technology listens only once a screen reader turns
        that on (accessibility_on), as on an account where none has run
        yet; the setting is kept in GSettings, here in the bus's own memory
        rather than in a dconf database of the machine's. With enabled, it
        is on before any program starts, as on an account where a screen
        reader once ran: a caller that needs that says why."""
        self.start("a11y-bus", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                   env=dict(self.env, GSETTINGS_BACKEND="memory"))
        poll("the accessibility bus", lambda: self._has_owner("org.a11y.Bus"))
        address = re.search(r'string "([^"]+)"', self.run(
            "dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
            "org.a11y.Bus.GetAddress")).group(1)
        self.accessibility_bus = address
        self.start("registry", ["/usr/libexec/at-spi2-registryd"])
        poll("the accessibility registry",
             lambda: self._has_owner("org.a11y.atspi.Registry", "--bus=" + address))
        self.accessibility_on(enabled)

    def accessibility_on(self, on=True):
        """Tells programs that assistive technology listens, or no longer
        does, as a screen reader does when it starts."""
        self.run("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                 "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                 "string:org.a11y.Status", "string:IsEnabled",
                 "variant:boolean:" + ("true" if on else "false"))

    def log(self, name):
        with open(os.path.join(self.scratch, name + ".log"), "rb") as log:
            return log.read().decode(errors="replace")

    def logs(self, tail=3000):
        """What each process printed, for a failure's report."""
        return "".join("--- %s printed:\n%s\n" % (name, self.log(name)[-tail:])
                       for name, _ in self.processes)

    def run(self, *command, deadline=DEADLINE, check=True, env=None):
        """A short client (xdotool, xclip, import): its output; a failure
        if it fails, unless check is off, when it gives None."""
        try:
            done = subprocess.run(command, env=env or self.env, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=deadline)
        except subprocess.TimeoutExpired:
            raise Failure("%s took longer than %gs" % (command[0], deadline))
        if done.returncode != 0 and not check:
            return None
        if done.returncode != 0:
            raise Failure("%s failed (%d): %s" % (" ".join(command), done.returncode,
                                                  done.stderr.decode(errors="replace").strip()))
        return done.stdout.decode()


def _command_line(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as line:
            return line.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return "?"


class Desktop(Processes):
    """An X server, a private session bus and a window manager; with
    accessibility "started" or "enabled", also the accessibility bus and its
    registry (see start_accessibility)."""

    def __init__(self, window_manager="openbox", accessibility=None):
        super().__init__("rivers-e2e-")
        self.window_manager = window_manager
        self.accessibility = accessibility
        self.accessibility_bus = None  # its address, once started

    def _begin(self):
        self._start_x()
        # The bus first: a window manager that finds none may start one of
        # its own that outlives the test.
        self._start_bus()
        # GSettings in memory: metacity would otherwise write dconf's files
        # under the home folder.
        manager = self.start(self.window_manager, WINDOW_MANAGERS[self.window_manager],
                             env=dict(self.env, GSETTINGS_BACKEND="memory"))

        # A window mapped before the window manager has taken the screen may
        # never be managed: wait for its own check window.
        def managing():
            check(manager.poll() is None, "%s ended with status %s"
                  % (self.window_manager, manager.returncode))
            return "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")
        poll("the window manager", managing)
        if self.accessibility:
            self.start_accessibility(enabled=self.accessibility == "enabled")

    def program_window(self, focused=True):
        """The program's window once it shows (its X id), and, with focused,
        once it also has the keyboard focus."""
        window = poll("the program's window",
                      lambda: self.run("xdotool", "search", "--onlyvisible", "--name",
                                       "плавателни реки", check=False)).split()[0]
        if focused:
            poll("the window to have the focus",
                 lambda: self.run("xdotool", "getactivewindow", check=False) == window + "\n")
        return window

    def pixels(self, window):
        """What the window shows, as read from the X server (the program
        takes no part): an Image."""
        try:
            shot = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"],
                                  env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                                  timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            raise Failure("import took longer than %gs" % DEADLINE)
        check(shot.returncode == 0, "import failed: " + shot.stderr.decode(errors="replace"))
        return Image(shot.stdout)

    def centre_of(self, role, name, program="continents-rivers"):
        """The screen point at the middle of the program's control with this
        AT-SPI role and name, found the way a screen reader finds it, so that
        a click lands on the control wherever it is drawn. Needs
        start_accessibility() before the program starts."""
        found = poll("the %s %r over AT-SPI" % (role, name),
                     lambda: self.run("/usr/bin/python3", "-c", FIND_CENTRE, program, role, name,
                                      check=False))
        x, y = found.split()
        return int(x), int(y)


def qt_version(program):
    """The (major, minor) version of the Qt the program loads, from the
    file name its Qt Core library resolves to."""
    found = re.search(r"libQt6Core\.so\.6 => (\S+)",
                      subprocess.run(["ldd", program], capture_output=True, text=True,
                                     timeout=DEADLINE).stdout)
    check(found is not None, "%s loads no Qt 6 Core library" % program)
    name = os.path.basename(os.path.realpath(found.group(1)))
    return tuple(int(part) for part in re.findall(r"\d+", name.split(".so.", 1)[1])[:2])


WESTON_SOCKET = "rivers-test"


class Weston(Processes):
    """A headless weston (no screen, software rendering) on a socket of its
    own in a runtime folder of its own, with its debug protocols on so that
    weston-screenshooter may read the screen; and the clients started on it,
    each with both its streams in its log, since a client's output too is
    checked. With keyboard, weston runs instead in a window of an Xvfb of its
    own, through which real X input (xdotool) reaches its clients as a
    keyboard's keys; with bus, the clients share a private session bus."""

    def __init__(self, size=(1024, 768), keyboard=False, bus=False):
        super().__init__("rivers-wayland-")
        self.size = size
        self.keyboard = keyboard
        self.bus = bus

    def start(self, name, command, **options):
        return super().start(name, command, output_too="stdout" not in options,
                             cwd=self.scratch, **options)

    def _begin(self):
        backend = "headless-backend.so"
        if self.keyboard:
            self._start_x(self.size)
            backend = "x11-backend.so"
        if self.bus:
            self._start_bus()
        width, height = self.size
        weston = self.start("weston", ["weston", "--backend=" + backend,
                                       "--use-pixman", "--width=%d" % width,
                                       "--height=%d" % height,
                                       "--socket=" + WESTON_SOCKET, "--idle-time=0", "--debug"])
        poll("weston's socket", lambda: weston.poll() is not None
             or os.path.exists(os.path.join(self.runtime, WESTON_SOCKET)))
        check(weston.poll() is None, "weston stopped:\n" + self.log("weston"))
        self.env["WAYLAND_DISPLAY"] = WESTON_SOCKET
        if self.keyboard:
            # Its clients are Wayland's alone; the X server is the keyboard's.
            self.host_display = self.env.pop("DISPLAY")

    def keys(self, *names):
        """Real key presses, through the X window weston shows in."""
        self.run("xdotool", "key", "--delay", "30", *names, env=dict(self.env, DISPLAY=self.host_display))


def ended_from_outside():
    """Makes a polite end from outside (a time limit, a user) end the desktop
    too, as leaving its with block does."""
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))


def main(session, desktop=None):
    """Runs session(desktop) on a desktop of its own (by default an X desktop
    with openbox); on a failure says what failed and what each process of the
    desktop had printed, and exits with status 1. An error in the session
    itself is printed with those logs too, which may well explain it."""
    desktop = desktop or Desktop()
    ended_from_outside()
    try:
        with desktop:
            try:
                session(desktop)
            except BaseException:
                print(desktop.logs())
                raise
    except Failure as failure:
        print("FAIL:", failure)
        sys.exit(1)
    print("PASS")


def run_command():
    parser = argparse.ArgumentParser(description="Runs a command on an X desktop of its own.")
    parser.add_argument("--window-manager", default="openbox", choices=sorted(WINDOW_MANAGERS))
    parser.add_argument("--accessibility", action="store_true",
                        help="also the accessibility bus and its registry, off until a screen "
                             "reader turns it on")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    if not options.command:
        parser.error("no command")
    desktop = Desktop(options.window_manager, "started" if options.accessibility else None)
    ended_from_outside()
    try:
        with desktop:
            return subprocess.run(options.command, env=desktop.env).returncode
    except Failure as failure:
        print("harness: " + str(failure), file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(run_command())
