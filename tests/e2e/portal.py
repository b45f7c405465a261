"""GNOME's settings as a desktop hands them to its programs: dconf on the
test's session bus, and the settings portal, Debian's xdg-desktop-portal
with a backend that serves them from GSettings, each started here, in the
order a session's bus would start them on demand.

The portal is told of its backend alone, through a folder of the test's own
that holds only that backend's description: it would otherwise ask the bus
for every backend installed, which this bus starts none of. Settings are
kept in a dconf database under a home folder in the scratch folder.
"""

import os
import shutil

from harness import check, poll

BACKENDS = {
    "gtk": ("/usr/libexec/xdg-desktop-portal-gtk", "org.freedesktop.impl.portal.desktop.gtk"),
    "gnome": ("/usr/libexec/xdg-desktop-portal-gnome", "org.freedesktop.impl.portal.desktop.gnome"),
}
PORTAL = "org.freedesktop.portal.Desktop"


def start_dconf(processes):
    """dconf's writer on the session bus, unless the desktop started it."""
    processes._make_home()
    if not processes._has_owner("ca.desrt.dconf"):
        processes.start("dconf", ["/usr/libexec/dconf-service"])
        poll("dconf on the bus", lambda: processes._has_owner("ca.desrt.dconf"))


def set_setting(processes, schema, key, value):
    processes.run("gsettings", "set", schema, key, value)


def start_portal(processes, backend="gtk"):
    """The settings portal and its backend, with GNOME's settings behind
    them. The backend, a GTK program, needs the desktop's display in the
    environment."""
    start_dconf(processes)
    program, name = BACKENDS[backend]
    portals = os.path.join(processes.scratch, "portals")
    os.makedirs(portals, exist_ok=True)
    shutil.copy("/usr/share/xdg-desktop-portal/portals/%s.portal" % backend, portals)
    env = dict(processes.env, XDG_CURRENT_DESKTOP="GNOME", XDG_DESKTOP_PORTAL_DIR=portals,
               GSETTINGS_BACKEND="dconf")
    for name_on_bus, command in ((name, [program]),
                                 (PORTAL, ["/usr/libexec/xdg-desktop-portal"])):
        process = processes.start(os.path.basename(command[0]), command, env=env)

        def up():
            check(process.poll() is None, "%s ended" % command[0])
            return processes._has_owner(name_on_bus)
        poll("%s on the bus" % name_on_bus, up)


def read_setting(processes, group, key):
    """What the portal answers a program that reads a setting, as gdbus
    prints it."""
    return processes.run("gdbus", "call", "--session", "--dest", PORTAL, "--object-path",
                         "/org/freedesktop/portal/desktop", "--method",
                         "org.freedesktop.portal.Settings.Read", group, key).strip()
