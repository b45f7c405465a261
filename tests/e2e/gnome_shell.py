"""GNOME Shell on Wayland for the end-to-end tests, from Debian's packages,
with the Xwayland that mutter starts for X11 clients, as GNOME's default
session runs them: up to GNOME 48 nested in an Xvfb window of its own, and
from GNOME 49, which can no longer nest, headless on a virtual monitor of the
same size, its screen taken through its own screenshot interface.

The shell gets a private session bus with dconf on it, a private system bus
that answers nothing (logind, upower, accounts), and a home and XDG folders
of its own in the scratch folder, so that nothing of the machine's settings
is read or changed. Clients started here see what a client in a GNOME
Wayland session sees: WAYLAND_DISPLAY and DISPLAY, XDG_SESSION_TYPE=wayland
and XDG_CURRENT_DESKTOP=GNOME.
"""

import glob
import json
import os
import re
import shutil
import subprocess

from gi.repository import GLib

from harness import BUS_CONFIG, DEADLINE, Desktop, Image, Processes, check, poll, read_line

SCREEN = (1024, 768)

# In a process of its own, on the session bus: the settings GNOME's desktop
# portal gives, read from GNOME's own GSettings at each request, as
# xdg-desktop-portal-gnome reads them.
PORTAL_SETTINGS = """
from gi.repository import Gio, GLib

INTERFACE = Gio.DBusNodeInfo.new_for_xml('''<node>
<interface name="org.freedesktop.portal.Settings">
  <method name="ReadAll"><arg type="as" direction="in"/>
    <arg type="a{sa{sv}}" direction="out"/></method>
  <method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="v" direction="out"/></method>
  <property name="version" type="u" access="read"/>
</interface></node>''').interfaces[0]
SCHEMES = {"prefer-dark": 1, "prefer-light": 2}


def settings():
    layout = Gio.Settings(schema_id="org.gnome.desktop.wm.preferences").get_string("button-layout")
    scheme = Gio.Settings(schema_id="org.gnome.desktop.interface").get_string("color-scheme")
    return {"org.gnome.desktop.wm.preferences": {"button-layout": GLib.Variant("s", layout)},
            "org.freedesktop.appearance": {"color-scheme": GLib.Variant("u", SCHEMES.get(scheme, 0))}}


def call(connection, sender, path, interface, method, arguments, invocation):
    values = settings()
    if method == "ReadAll":
        invocation.return_value(GLib.Variant("(a{sa{sv}})", (values,)))
    else:
        group, key = arguments.unpack()
        invocation.return_value(GLib.Variant("(v)", (values[group][key],)))


def acquired(connection, name):
    connection.register_object("/org/freedesktop/portal/desktop", INTERFACE, call,
                               lambda *_: GLib.Variant("u", 2), None)


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.portal.Desktop",
                 Gio.BusNameOwnerFlags.NONE, acquired, None, None)
GLib.MainLoop().run()
"""


def shell_version():
    """The (major,) version of the GNOME Shell installed."""
    said = subprocess.run(["gnome-shell", "--version"], capture_output=True, text=True,
                          stdin=subprocess.DEVNULL, timeout=DEADLINE).stdout
    found = re.search(r"GNOME Shell (\d+)", said)
    check(found is not None, "gnome-shell --version said: %r" % said)
    return (int(found.group(1)),)


class GnomeShell(Desktop):
    def __init__(self, evaluates=False, stand_in_portal=True):
        """With evaluates, the nested shell too takes scripts to evaluate
        (see evaluate); the headless one always does. Without
        stand_in_portal, the headless shell runs no settings portal of the
        test's own, for a test that starts GNOME's real one (portal.py)."""
        Processes.__init__(self, "rivers-gnome-")
        self.evaluates = evaluates
        self.stand_in_portal = stand_in_portal

    def _begin(self):
        self.headless = shell_version() >= (49,)
        if not self.headless:
            self._start_x()
            self.host_display = self.env["DISPLAY"]
        self._start_bus()
        self._start_system_bus()
        self._make_home()
        # dconf, where GNOME keeps its settings, is on the bus only if started:
        # the bus starts nothing on demand.
        self.start("dconf", ["/usr/libexec/dconf-service"])

        if self.headless:
            # Unsafe mode opens the screenshot interface, and the shell's
            # evaluation of a script, to any caller: on this private bus
            # the only one is the test.
            command = ["gnome-shell", "--headless", "--unsafe-mode",
                       "--virtual-monitor", "%dx%d" % SCREEN]
        else:
            command = ["gnome-shell", "--nested", "--wayland"]
            if self.evaluates:
                command.append("--unsafe-mode")
        shell = self.start("gnome-shell", command, output_too=True,
                           env=dict(self.env, MUTTER_DEBUG_DUMMY_MODE_SPECS="%dx%d" % SCREEN,
                                    XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="GNOME"))

        def started():
            check(shell.poll() is None, "gnome-shell ended with status %s" % shell.returncode)
            return "GNOME Shell started" in self.log("gnome-shell")
        # The shell with its software rendering is by far the slowest thing
        # a test starts here; on a loaded machine it has taken over 40s.
        poll("GNOME Shell to start", started, deadline=3 * DEADLINE)
        if self.headless and self.stand_in_portal:
            # Qt's own title bar on GNOME reads the buttons to draw and the
            # colour scheme from the desktop portal, which GNOME's session
            # runs and this shell alone does not.
            self.start("portal", ["/usr/bin/python3", "-c", PORTAL_SETTINGS])
            poll("the portal's settings", lambda: self._has_owner("org.freedesktop.portal.Desktop"))
        log = self.log("gnome-shell")
        x11 = re.search(r"Using public X11 display (:\d+)", log)
        wayland = re.search(r"Using Wayland display name '([^']+)'", log)
        check(wayland is not None, "mutter named no Wayland display")
        self.env.update(WAYLAND_DISPLAY=wayland.group(1), XDG_SESSION_TYPE="wayland",
                        XDG_CURRENT_DESKTOP="GNOME")
        self.env.pop("DISPLAY", None)
        if x11:
            self.env["DISPLAY"] = x11.group(1)
            [auth] = glob.glob(os.path.join(self.runtime, ".mutter-Xwaylandauth.*"))
            self.env["XAUTHORITY"] = auth
            # The shell says it has started before mutter has kept the top
            # bar's room out of the work area, where X11 clients read it: a
            # window placed earlier would be centred on the whole screen.
            poll("the work area without the top bar", lambda: re.search(
                r"= \d+, [1-9]\d*,", self.run("xprop", "-root", "_NET_WORKAREA", check=False) or ""))

    def _start_system_bus(self):
        folder = os.path.join(self.scratch, "system-bus")
        os.mkdir(folder)
        config = os.path.join(folder, "bus.conf")
        with open(config, "w") as out:
            out.write(BUS_CONFIG.format(dir=folder))
        bus = self.start("system-bus", ["dbus-daemon", "--config-file", config, "--nofork",
                                        "--print-address=1"], stdout=subprocess.PIPE)
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = read_line(bus.stdout, "the system bus")

    def set_setting(self, schema, key, value):
        """Sets one of GNOME's settings, in this session's own dconf."""
        self.run("gsettings", "set", schema, key, value)

    def screen(self, keep=None):
        """The whole of GNOME's screen, as shown in its Xvfb window or as the
        shell takes it of its virtual monitor: an Image; with keep, also
        saved there as PNG."""
        if self.headless:
            return self._shell_screen(keep)
        host = dict(self.env, DISPLAY=self.host_display)
        host.pop("XAUTHORITY", None)
        shot = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+0+0" % SCREEN,
                               "-depth", "8", "ppm:-"], env=host, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=DEADLINE)
        check(shot.returncode == 0, "import failed: " + shot.stderr.decode(errors="replace"))
        if keep:
            subprocess.run(["convert", "ppm:-", keep], input=shot.stdout, check=True,
                           timeout=DEADLINE)
        return Image(shot.stdout)

    def host_input(self, *arguments):
        """Real input through the Xvfb window that GNOME shows in, as a
        pupil's mouse and keyboard reach the shell."""
        host = dict(self.env, DISPLAY=self.host_display)
        host.pop("XAUTHORITY", None)
        subprocess.run(["xdotool", *arguments], env=host, check=True, timeout=DEADLINE,
                       stdin=subprocess.DEVNULL, capture_output=True)

    def _shell_screen(self, keep):
        taken = os.path.join(self.scratch, "screen.png")
        if os.path.exists(taken):
            os.remove(taken)
        self.run("dbus-send", "--session", "--print-reply", "--dest=org.gnome.Shell.Screenshot",
                 "/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot.Screenshot",
                 "boolean:false", "boolean:false", "string:" + taken)
        if keep:
            shutil.copyfile(taken, keep)
        shot = subprocess.run(["convert", taken, "-depth", "8", "ppm:-"], stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=DEADLINE)
        check(shot.returncode == 0, "convert failed: " + shot.stderr.decode(errors="replace"))
        return Image(shot.stdout)

    def evaluate(self, script):
        """What the shell makes of a script of its own JavaScript, read back
        from JSON: its state, and input it sends as its own devices do."""
        said = self.run("gdbus", "call", "--session", "--dest", "org.gnome.Shell",
                        "--object-path", "/org/gnome/Shell", "--method", "org.gnome.Shell.Eval",
                        script)
        done, result = GLib.Variant.parse(None, said.strip(), None, None).unpack()
        check(done, "the shell did not evaluate %r: %s" % (script, result))
        return json.loads(result) if result else None

    def leave_overview(self):
        """Leaves the overview GNOME starts in, as a pupil does with Escape,
        and takes the pointer where it covers nothing that is checked."""
        if self.headless:
            self.run("dbus-send", "--session", "--print-reply", "--dest=org.gnome.Shell",
                     "/org/gnome/Shell", "org.freedesktop.DBus.Properties.Set",
                     "string:org.gnome.Shell", "string:OverviewActive", "variant:boolean:false")
        else:
            self.host_input("key", "Escape", "mousemove", "1000", "700")
