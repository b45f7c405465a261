"""GNOME's settings daemon for X11 programs, gsd-xsettings, as a GNOME
session starts it on its X display (Xwayland's included): it reads GNOME's
settings from dconf (see portal.py) and hands them to every X11 program,
the text scaling factor as Xft/DPI, 96 dots per inch times the factor, both
in XSETTINGS, which Qt follows while it runs, and in the X resources, which
Qt reads once as it starts.
"""

import json

from harness import poll

# Run in a process of its own, on the desktop's display: the integer
# settings the XSETTINGS manager of the display's default screen publishes,
# as JSON; nothing while no manager owns the screen's selection.
READ_XSETTINGS = """
import ctypes, json, struct, sys

x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultScreen.argtypes = [ctypes.c_void_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XGetSelectionOwner.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
    ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]
display = x.XOpenDisplay(None)
if not display:
    sys.exit(1)
selection = x.XInternAtom(display, b"_XSETTINGS_S%d" % x.XDefaultScreen(display), 0)
owner = x.XGetSelectionOwner(display, selection)
if not owner:
    sys.exit(1)
kind, form, count, left = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
data = ctypes.POINTER(ctypes.c_ubyte)()
if x.XGetWindowProperty(display, owner, x.XInternAtom(display, b"_XSETTINGS_SETTINGS", 0), 0,
                        1 << 20, 0, 0, ctypes.byref(kind), ctypes.byref(form), ctypes.byref(count),
                        ctypes.byref(left), ctypes.byref(data)) != 0 or not data:
    sys.exit(1)
raw = bytes(data[:count.value])
order = "<" if raw[0] == 0 else ">"
(settings,) = struct.unpack_from(order + "I", raw, 8)
at, found = 12, {}
for _ in range(settings):
    kind, length = struct.unpack_from(order + "BxH", raw, at)
    name = raw[at + 4:at + 4 + length].decode()
    at += 4 + (length + 3) // 4 * 4 + 4
    if kind == 0:
        found[name] = struct.unpack_from(order + "i", raw, at)[0]
        at += 4
    elif kind == 1:
        (size,) = struct.unpack_from(order + "I", raw, at)
        at += 4 + (size + 3) // 4 * 4
    else:
        at += 8
print(json.dumps(found))
"""


def xsettings(processes):
    """The integer settings the display's XSETTINGS manager publishes; {}
    while there is none."""
    said = processes.run("/usr/bin/python3", "-c", READ_XSETTINGS, check=False)
    return json.loads(said) if said else {}


def dpi_is(processes, dpi):
    """Waits until XSETTINGS hands X11 programs this many dots per inch."""
    poll("XSETTINGS to give %d dots per inch" % dpi,
         lambda: xsettings(processes).get("Xft/DPI") == dpi * 1024)


def start_xsettings(processes, dpi):
    """gsd-xsettings on the desktop's display, with GNOME's settings in the
    desktop's dconf, once it hands X11 programs the dots per inch expected
    of the text scaling factor set there."""
    processes.start("gsd-xsettings", ["/usr/libexec/gsd-xsettings"],
                    env=dict(processes.env, GSETTINGS_BACKEND="dconf"))
    dpi_is(processes, dpi)
