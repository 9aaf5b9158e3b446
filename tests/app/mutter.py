"""The attendant's keyboard and the screen of a GNOME Shell session, for tests/app/gnome.sh.

Keys are real key events of the compositor's own: a remote desktop session of Mutter's
(org.gnome.Mutter.RemoteDesktop), whose virtual keyboard Mutter treats as it treats a keyboard
plugged in, and which it sends to the focused window, Wayland client or X11 client of its Xwayland
alike. The keymap is the session's (US on a bare system): keys are named by their keysyms, and
Mutter finds the keys that make them.

Screenshots come from the shell (org.gnome.Shell.Screenshot), which takes calls only from the
screenshot tool's bus name, org.gnome.Screenshot: this driver holds that name while it runs.

Started once per session with Debian's python3 (python3-gi), on the session's bus. It reads
commands on stdin, one a line, and answers each on stdout with one line, "ok" and what it found, or
"error" and why, once the command is done:
    key K...          presses keys: each a keysym's name (Return, KP_Enter), or modifiers and a key
                      joined by "+" (shift+Insert, ctrl+c)
    type TEXT         types the characters of TEXT, each by its keysym
    shot FILE         saves a screenshot of the whole screen as a PNG file
    overview          "ok true" while the shell shows its overview, else "ok false"
"""

import ctypes
import sys
import time

from gi.repository import Gio, GLib

MUTTER = "org.gnome.Mutter.RemoteDesktop"
SHELL = "org.gnome.Shell"
SCREENSHOT_NAME = "org.gnome.Screenshot"
# Between two key events, as xdotool's --delay 40 sends them under X11.
KEY_DELAY = 0.04
MODIFIERS = {"shift": "Shift_L", "ctrl": "Control_L", "alt": "Alt_L", "super": "Super_L"}

xkb = ctypes.CDLL("libxkbcommon.so.0")
xkb.xkb_keysym_from_name.argtypes = [ctypes.c_char_p, ctypes.c_int]
xkb.xkb_keysym_from_name.restype = ctypes.c_uint32
xkb.xkb_utf32_to_keysym.argtypes = [ctypes.c_uint32]
xkb.xkb_utf32_to_keysym.restype = ctypes.c_uint32


class Failure(Exception):
    pass


def keysym(name):
    """The keysym of a key's name: a modifier's short name or a keysym's own name."""
    name = MODIFIERS.get(name.lower(), name)
    value = xkb.xkb_keysym_from_name(name.encode(), 0)
    if value == 0:
        raise Failure(f"no keysym is named {name!r}")
    return value


def call(bus, name, path, interface, method, args=None, reply=None):
    return bus.call_sync(name, path, interface, method, args,
                         GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 10000, None)


class Keyboard:
    """A remote desktop session of Mutter's with its keyboard."""

    def __init__(self, bus):
        self.bus = bus
        (self.path,) = call(bus, MUTTER, "/org/gnome/Mutter/RemoteDesktop", MUTTER,
                            "CreateSession", reply="(o)").unpack()
        # The seat has the session's keyboard from here on.
        self.session("Start")
        # The session's first key event reaches no window: a lone Shift, which changes nothing,
        # comes first.
        self.send([keysym("Shift_L")])
        time.sleep(0.25)

    def session(self, method, args=None):
        call(self.bus, MUTTER, self.path, MUTTER + ".Session", method, args)

    def event(self, value, pressed):
        self.session("NotifyKeyboardKeysym", GLib.Variant("(ub)", (value, pressed)))
        time.sleep(KEY_DELAY)

    def send(self, chord):
        """Presses the keysyms of a chord in order and releases them in the reverse order."""
        for value in chord:
            self.event(value, True)
        for value in reversed(chord):
            self.event(value, False)

    def stop(self):
        try:
            self.session("Stop")
        except GLib.Error:
            pass  # the shell went first


def own_screenshot_name(bus):
    (answer,) = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                     "RequestName", GLib.Variant("(su)", (SCREENSHOT_NAME, 4)),
                     "(u)").unpack()
    # 1: the primary owner; 4 (DO_NOT_QUEUE) leaves it to whoever holds it already.
    if answer != 1:
        raise Failure(f"{SCREENSHOT_NAME} is taken on the session's bus")


def shot(bus, path):
    # The shell learns who holds the screenshot tool's name from the bus, a moment after it was
    # taken: until then it refuses the call.
    end = time.monotonic() + 10
    while True:
        try:
            ok, _ = call(bus, "org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                         "org.gnome.Shell.Screenshot", "Screenshot",
                         GLib.Variant("(bbs)", (False, False, path)), "(bs)").unpack()
            break
        except GLib.Error as error:
            if "AccessDenied" not in str(error) or time.monotonic() > end:
                raise
            time.sleep(0.2)
    if not ok:
        raise Failure(f"the shell did not save the screenshot {path}")


def overview(bus):
    (value,) = call(bus, SHELL, "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Get",
                    GLib.Variant("(ss)", (SHELL, "OverviewActive")), "(v)").unpack()
    return value


def run(bus, keyboard, line):
    command, _, rest = line.partition(" ")
    if command == "key":
        chords = [[keysym(part) for part in k.split("+")] for k in rest.split()]
        for chord in chords:
            keyboard.send(chord)
        return ""
    if command == "type":
        for character in rest:
            value = xkb.xkb_utf32_to_keysym(ord(character))
            if value == 0:
                raise Failure(f"no keysym for {character!r}")
            keyboard.send([value])
        return ""
    if command == "shot":
        shot(bus, rest)
        return ""
    if command == "overview":
        return "true" if overview(bus) else "false"
    raise Failure(f"unknown command {line!r}")


def answer(text):
    """One line, whatever an error's message holds."""
    print(" ".join(text.split("\n")), flush=True)


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    try:
        own_screenshot_name(bus)
        keyboard = Keyboard(bus)
    except (GLib.Error, Failure) as error:
        answer(f"error {error}")
        return 1
    answer("ok")
    try:
        for line in sys.stdin:
            try:
                found = run(bus, keyboard, line.rstrip("\n"))
                answer(f"ok {found}".rstrip())
            except (GLib.Error, Failure) as error:
                answer(f"error {error}")
    finally:
        keyboard.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
