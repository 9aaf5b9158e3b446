"""The attendant's keyboard and eyes on a KWin Wayland session, for kwin.sh.

The keyboard is a virtual one that KWin itself makes for us through its EIS interface
(org.kde.KWin.EIS.RemoteDesktop.connectToEIS hands out a socket; libei, driven here through ctypes
since Debian packages no Python binding, speaks on it as a sender). Its keys are real key events
that KWin delivers to the focused window as it would a hardware keyboard's, in KWin's own keymap
(US). The eyes are KWin's list of windows, read by a small KWin script that calls back here over
the session bus.

Runs for the whole session: one keyboard, attached once, as a real seat has (a keyboard that comes
and goes moves the focus). Reads commands a line at a time from standard input and answers each on
standard output:
    key K...      presses keys: each a key's name, or modifiers and a key joined by "+"
                  (ctrl+c, shift+Insert); answers "ok"
    type TEXT     types TEXT (ASCII) key by key; answers "ok"
    windows       answers "ok N", then N lines, one window each: id, active (true or false), pid,
                  resource class, desktop file name, type (normal, dialog or other), caption,
                  separated by tabs
Anything wrong is answered "error: ..." and the helper goes on; if the keyboard is lost it ends.
"""

import ctypes
import os
import select
import sys
import time

from gi.repository import Gio, GLib

EIS_PATH = "/org/kde/KWin/EIS/RemoteDesktop"
EIS_INTERFACE = "org.kde.KWin.EIS.RemoteDesktop"
KEYBOARD_PORTAL = 1  # connectToEIS's capability flags are the RemoteDesktop portal's

# libei's event types and capabilities (libei.h): those acted on here.
EI_EVENT_DISCONNECT = 2
EI_EVENT_SEAT_ADDED = 3
EI_EVENT_DEVICE_ADDED = 5
EI_EVENT_DEVICE_REMOVED = 6
EI_EVENT_DEVICE_PAUSED = 7
EI_EVENT_DEVICE_RESUMED = 8
EI_EVENT_PONG = 90
EI_DEVICE_CAP_KEYBOARD = 1 << 2

# Linux's evdev key codes (linux/input-event-codes.h), which libei's key events carry, by the X
# key names the tests use.
KEYS = {
    "Escape": 1, "BackSpace": 14, "Tab": 15, "Return": 28, "space": 57,
    "Control_L": 29, "ctrl": 29, "Shift_L": 42, "shift": 42, "Alt_L": 56, "alt": 56,
    "Control_R": 97, "Shift_R": 54, "Alt_R": 100, "Super_L": 125, "super": 125,
    "KP_Enter": 96, "Home": 102, "Up": 103, "Page_Up": 104, "Left": 105, "Right": 106,
    "End": 107, "Down": 108, "Page_Down": 109, "Insert": 110, "Delete": 111,
    "minus": 12, "equal": 13, "comma": 51, "period": 52, "slash": 53, "semicolon": 39,
}
KEYS.update({f"F{n}": 58 + n for n in range(1, 11)})
KEYS.update({"F11": 87, "F12": 88})
KEYS.update({str(n): 1 + n for n in range(1, 10)})
KEYS["0"] = 11
for row, first in (("qwertyuiop", 16), ("asdfghjkl", 30), ("zxcvbnm", 44)):
    KEYS.update({letter: first + i for i, letter in enumerate(row)})

# The characters type_text may type, as the keys a US keyboard types them with.
CHARACTERS = {" ": ["space"], ",": ["comma"], ".": ["period"], "-": ["minus"], "/": ["slash"],
              "=": ["equal"], ";": ["semicolon"]}
CHARACTERS.update({c: [c] for c in "0123456789abcdefghijklmnopqrstuvwxyz"})
CHARACTERS.update({c.upper(): ["shift", c] for c in "abcdefghijklmnopqrstuvwxyz"})

# The pause between two keys, as a person's typing has: each key is one event loop pass of the
# program's, and a key that opens a menu or a page is taken in before the next one comes.
KEY_DELAY = 0.04

# The KWin script that reports the windows. It runs inside KWin, so it calls back on the bus.
WINDOWS_SCRIPT = """
const active = workspace.activeWindow;
const lines = workspace.windowList().map(w => [
    w.internalId, w === active, w.pid, w.resourceClass, w.desktopFileName,
    w.normalWindow ? "normal" : w.dialog ? "dialog" : "other",
    w.caption.replace(/[\\t\\n]/g, " ")].join("\\t"));
callDBus("%(service)s", "/", "org.naleyka.Windows", "Report", lines.join("\\n"));
"""
REPORT_INTERFACE = """
<node><interface name="org.naleyka.Windows">
  <method name="Report"><arg type="s" direction="in"/></method>
</interface></node>
"""


class Failure(Exception):
    pass


def load_libei():
    lib = ctypes.CDLL("libei.so.1")
    p, i, u32, u64 = ctypes.c_void_p, ctypes.c_int, ctypes.c_uint32, ctypes.c_uint64
    for name, restype, argtypes in (
            ("ei_new_sender", p, [p]),
            ("ei_configure_name", None, [p, ctypes.c_char_p]),
            ("ei_setup_backend_fd", i, [p, i]),
            ("ei_get_fd", i, [p]),
            ("ei_dispatch", None, [p]),
            ("ei_get_event", p, [p]),
            ("ei_event_get_type", i, [p]),
            ("ei_event_get_seat", p, [p]),
            ("ei_event_get_device", p, [p]),
            ("ei_event_pong_get_ping", p, [p]),
            ("ei_event_unref", p, [p]),
            ("ei_device_ref", p, [p]),
            ("ei_device_unref", p, [p]),
            ("ei_device_has_capability", ctypes.c_bool, [p, i]),
            ("ei_device_start_emulating", None, [p, u32]),
            ("ei_device_keyboard_key", None, [p, u32, ctypes.c_bool]),
            ("ei_device_frame", None, [p, u64]),
            ("ei_now", u64, [p]),
            ("ei_new_ping", p, [p]),
            ("ei_ping", None, [p]),
            ("ei_ping_unref", p, [p])):
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = argtypes
    # Variadic, ended by NULL: called with the arguments' types given at the call.
    lib.ei_seat_bind_capabilities.restype = None
    return lib


class Seat:
    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.lib = load_libei()
        self.keyboard = None
        self.resumed = False
        self.sequence = 0
        self.pongs = set()
        self.report = None
        self.scripts = 0
        node = Gio.DBusNodeInfo.new_for_xml(REPORT_INTERFACE)
        self.bus.register_object("/", node.interfaces[0], self.on_call, None, None)
        self.connect()

    def connect(self):
        # KWin drops the keyboard when this connection to the bus goes: it stays open throughout.
        reply, fds = self.bus.call_with_unix_fd_list_sync(
            "org.kde.KWin", EIS_PATH, EIS_INTERFACE, "connectToEIS",
            GLib.Variant("(i)", (KEYBOARD_PORTAL,)), GLib.VariantType("(hi)"),
            Gio.DBusCallFlags.NONE, 10000, None, None)
        handle, _cookie = reply.unpack()
        fd = fds.get(handle)
        self.ei = self.lib.ei_new_sender(None)
        self.lib.ei_configure_name(self.ei, b"naleyka-test-keyboard")
        if self.lib.ei_setup_backend_fd(self.ei, fd) != 0:
            raise Failure("libei could not take KWin's EIS socket")
        self.fd = self.lib.ei_get_fd(self.ei)
        self.wait_until(lambda: self.resumed, 10, "KWin gave no keyboard that may send keys")

    def on_call(self, _bus, _sender, _path, _interface, method, parameters, invocation):
        if method == "Report":
            self.report = parameters.unpack()[0]
        invocation.return_value(None)

    def pump(self, timeout):
        """Takes in what KWin sent: bus calls and EIS events, waiting up to timeout seconds."""
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass
        readable, _, _ = select.select([self.fd], [], [], timeout)
        if not readable:
            return
        lib = self.lib
        lib.ei_dispatch(self.ei)
        while True:
            event = lib.ei_get_event(self.ei)
            if not event:
                break
            kind = lib.ei_event_get_type(event)
            if kind == EI_EVENT_DISCONNECT:
                lib.ei_event_unref(event)
                raise SystemExit("kwin_seat: KWin disconnected the keyboard")
            if kind == EI_EVENT_SEAT_ADDED:
                lib.ei_seat_bind_capabilities(ctypes.c_void_p(lib.ei_event_get_seat(event)),
                                              ctypes.c_int(EI_DEVICE_CAP_KEYBOARD),
                                              ctypes.c_void_p(None))
            elif kind == EI_EVENT_DEVICE_ADDED:
                device = lib.ei_event_get_device(event)
                if self.keyboard is None and lib.ei_device_has_capability(
                        device, EI_DEVICE_CAP_KEYBOARD):
                    self.keyboard = lib.ei_device_ref(device)
            elif kind == EI_EVENT_DEVICE_REMOVED:
                if lib.ei_event_get_device(event) == self.keyboard:
                    raise SystemExit("kwin_seat: KWin removed the keyboard")
            elif kind == EI_EVENT_DEVICE_PAUSED:
                if lib.ei_event_get_device(event) == self.keyboard:
                    self.resumed = False
            elif kind == EI_EVENT_DEVICE_RESUMED:
                if lib.ei_event_get_device(event) == self.keyboard:
                    self.sequence += 1
                    lib.ei_device_start_emulating(self.keyboard, self.sequence)
                    self.resumed = True
            elif kind == EI_EVENT_PONG:
                self.pongs.add(lib.ei_event_pong_get_ping(event))
            lib.ei_event_unref(event)

    def wait_until(self, done, seconds, what):
        deadline = time.monotonic() + seconds
        while not done():
            if time.monotonic() > deadline:
                raise Failure(what)
            self.pump(0.01)

    def sync(self):
        """Waits until KWin has handled every key sent so far."""
        ping = self.lib.ei_new_ping(self.ei)
        self.lib.ei_ping(ping)
        self.wait_until(lambda: ping in self.pongs, 10, "KWin did not answer a ping")
        self.pongs.discard(ping)
        self.lib.ei_ping_unref(ping)

    def send(self, code, pressed):
        if not self.resumed:
            self.wait_until(lambda: self.resumed, 10, "KWin paused the keyboard")
        self.lib.ei_device_keyboard_key(self.keyboard, code, pressed)
        self.lib.ei_device_frame(self.keyboard, self.lib.ei_now(self.ei))

    def press(self, names):
        """Presses the keys together, in order, and lets them go in the reverse order."""
        codes = []
        for name in names:
            if name not in KEYS:
                raise Failure(f"no key named {name}")
            codes.append(KEYS[name])
        for code in codes:
            self.send(code, True)
        for code in reversed(codes):
            self.send(code, False)
        self.sync()
        time.sleep(KEY_DELAY)

    def key(self, keys):
        for k in keys:
            self.press(k.split("+"))

    def type(self, text):
        for c in text:
            if c not in CHARACTERS:
                raise Failure(f"cannot type {c!r} on a US keyboard")
        for c in text:
            self.press(CHARACTERS[c])

    def windows(self):
        self.scripts += 1
        name = f"naleyka-windows-{os.getpid()}-{self.scripts}"
        path = os.path.join(os.environ.get("XDG_RUNTIME_DIR", "/tmp"), name + ".js")
        with open(path, "w", encoding="utf-8") as f:
            f.write(WINDOWS_SCRIPT % {"service": self.bus.get_unique_name()})
        self.report = None
        try:
            reply = self.bus.call_sync(
                "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "loadScript",
                GLib.Variant("(ss)", (path, name)), GLib.VariantType("(i)"),
                Gio.DBusCallFlags.NONE, 10000, None)
            number = reply.unpack()[0]
            if number < 0:
                raise Failure(f"KWin did not load the script {path}")
            self.bus.call_sync(
                "org.kde.KWin", f"/Scripting/Script{number}", "org.kde.kwin.Script", "run",
                None, None, Gio.DBusCallFlags.NONE, 10000, None)
            self.wait_until(lambda: self.report is not None, 10,
                            "the KWin script reported no windows")
        finally:
            self.bus.call_sync(
                "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                GLib.Variant("(s)", (name,)), GLib.VariantType("(b)"),
                Gio.DBusCallFlags.NONE, 10000, None)
            os.unlink(path)
        return [line for line in self.report.split("\n") if line]


def answer(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def main():
    try:
        seat = Seat()
    except (Failure, GLib.Error) as e:
        sys.exit(f"kwin_seat: {e}")
    answer("ready")
    for line in sys.stdin:
        command, _, rest = line.rstrip("\n").partition(" ")
        try:
            if command == "key":
                seat.key(rest.split())
                answer("ok")
            elif command == "type":
                seat.type(rest)
                answer("ok")
            elif command == "windows":
                lines = seat.windows()
                answer(f"ok {len(lines)}")
                for window in lines:
                    answer(window)
            else:
                answer(f"error: unknown command {command}")
        except (Failure, GLib.Error) as e:
            answer(f"error: {e}")


if __name__ == "__main__":
    main()
