"""A storm on the real program: a seeded random stream of keys, pastes and clicks sent through the X
server (XTest), with the program's invariants checked after every event; a failing stream is shrunk
to a short one that still fails.

Run by storm.sh inside its X session (Xvfb with openbox, a private session bus with the
accessibility bus, Qt's accessibility on), with Debian's python3 and python3-xlib:

    storm.py EXE UI SEED...        a storm of each seed, each on a freshly started program
    storm.py EXE UI --replay LIST  the events of LIST (a JSON file, or the JSON text itself)

EXE is the program, UI its window's layout (Unit1.ui: where the buttons are). The stream is a pure
function of the seed, so a seed replays exactly. Environment:

    STORM_EVENTS=N           events of each seed's storm (default 800)
    STORM_SECONDS=S          instead, as many events as S seconds take (the count is printed)
    STORM_SHRINK_SECONDS=S   time for shrinking a failure (default 300; 0: no shrinking)
    STORM_WARMUP=S           the program's age before its memory must stay flat (default 60)
    STORM_TRACE=1            prints every event and the windows after it
"""

import json
import os
import random
import re
import select
import signal
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402
from Xlib import X, XK, Xatom, display as xdisplay, error as xerror  # noqa: E402
from Xlib.ext import xtest  # noqa: E402
from Xlib.protocol import event as xevent, request as xrequest  # noqa: E402

TITLE = "naleyka"  # the boxes' caption: the executable's name
MAIN_TITLE = "Налейка"
# The program's X requests are answered within this time or it counts as hung. Generous: under
# the sanitizers a pasted megabyte takes seconds, and the machine runs other tests beside.
HANG_SECONDS = 60
# Events between two checkpoints (Cancel, one scripted customer, the memory sample): part of the
# stream, at fixed places, so a seed's list does not depend on anything but the seed.
CHECKPOINT_EVERY = 250
# Memory, sampled at checkpoints, where the program is always in the same state (the first page,
# every field emptied by Cancel, which also drops the fields' undo history): once the program is a
# minute old, no checkpoint may find it more than this far above the first one after that minute.
# The margin holds what is freed but not yet given back in that state: the sanitizer's
# quarantine (set to 16 MB by storm.sh: the default 256 MB would fill over minutes and look like
# a leak), its per-thread caches and the allocator's partly used pages (a pasted 100,000 digits
# and their layout take megabytes), and Qt's caches (glyphs, the pixmap cache, 10 MB at most).
# A leak of 10 kB per event outgrows it within 5,000 events, four minutes of a storm.
MEMORY_MARGIN_KB = 48 * 1024

DASHES = "-" * 27
BOX_HEAD = f"{DASHES}\r\n{TITLE}\r\n{DASHES}\r\n"
BOX_TAIL = f"{DASHES}\r\nOK   \r\n{DASHES}\r\n"

# ---------------------------------------------------------------------------------------------
# The stream

# Keys by weight. Names are "modifiers+keysym". Left out: the window manager's own bindings
# (Alt+Tab, Alt+Space, Alt+Escape, Ctrl+Alt and Shift+Alt with arrows), which would take the
# input away from the program, and Alt+F4, which is one of the closes (below).
KEYS = [
    # moving between the controls and within them
    (6, "Tab"), (3, "shift+Tab"), (2, "Left"), (2, "Right"), (2, "Up"), (2, "Down"),
    (1, "Home"), (1, "End"), (0.5, "Prior"), (0.5, "Next"), (0.5, "shift+Left"),
    (0.5, "shift+Right"), (0.5, "shift+Home"), (0.5, "shift+End"), (0.3, "ctrl+Left"),
    (0.3, "ctrl+Right"),
    # pressing, and leaving the boxes and the menus
    (1.2, "Return"), (0.4, "KP_Enter"), (1.2, "space"), (2.5, "Escape"),
    # the menu bar and the context menus
    (2, "alt"), (1, "F10"), (0.3, "alt+f"), (0.7, "Menu"), (0.4, "shift+F10"),
    # the keypad, its digits with Num Lock on, its arrows with it off
    (0.7, "Num_Lock"), (0.3, "KP_0"), (0.3, "KP_1"), (0.3, "KP_2"), (0.3, "KP_3"),
    (0.3, "KP_4"), (0.3, "KP_5"), (0.3, "KP_6"), (0.3, "KP_7"), (0.3, "KP_8"), (0.3, "KP_9"),
    (0.5, "KP_Decimal"), (0.2, "KP_Add"), (0.2, "KP_Subtract"), (0.2, "KP_Multiply"),
    (0.2, "KP_Divide"),
    # amounts: digits, both separators, exponents, signs
    (0.6, "0"), (0.6, "1"), (0.6, "2"), (0.6, "3"), (0.6, "4"), (0.6, "5"), (0.6, "6"),
    (0.6, "7"), (0.6, "8"), (0.6, "9"), (1.5, "comma"), (1, "period"), (0.7, "e"),
    (0.7, "shift+e"), (0.4, "minus"), (0.4, "shift+equal"),
    # editing and the clipboard
    (2, "BackSpace"), (1.5, "Delete"), (1, "ctrl+c"), (1, "ctrl+v"), (1, "ctrl+z"),
    (0.3, "ctrl+shift+z"), (1, "ctrl+a"), (0.5, "ctrl+x"), (1, "shift+Insert"),
    (0.3, "ctrl+Insert"), (0.3, "shift+Delete"), (0.2, "ctrl+BackSpace"),
    # plain letters
    (0.2, "a"), (0.2, "b"), (0.2, "f"), (0.2, "n"), (0.2, "q"), (0.2, "x"), (0.2, "z"),
]

# Keys that press the focused button or menu item.
PRESSING = {"Return", "KP_Enter", "space"}

# The ways to close: Alt+F4 and the close box close the active window (a box, or the main window),
# "Выход" as a button and as the menu's item the main window. A close ends the program, which is
# then started again, so they are rare: about one event in 3,000. A key or click of the stream that
# would press "Выход" is not sent (on the first page "Выход" is one of the window's three tab
# stops: Return and Space alone would end the program every few hundred events).
CLOSES = ["alt+F4", "closebox", "button", "menu"]
CLOSE_SHARE = 0.0003

# What is pasted, by name (the names are what a replayed list holds).
PAYLOADS = {
    "digits1e5": "1234567890" * 10000,
    "digits300": "9" * 300,
    "max": "1E4932",
    "max2": "1,18E4932",
    "max3": "1,189731495357231765E4932",
    "over": "1,2E4932",
    "min": "1E-4951",
    "min2": "3,6E-4951",
    "small": "0,0000001",
    "double_over": "1,8E308",
    "zero": "0",
    "minus": "-500",
    "amount": "500",
    "amount_point": "100.5",
    "amount_comma": "100,5",
    "two_commas": "1,,2",
    "exp_only": "E5",
    "blank_amount": " 500 ",
    "format": "%s %n %x %1 {}",
    "format2": "%s%s%s%s%n%n{0}%%",
    "markup": "<b>x</b> &amp;",
    "markup2": "<img src=x onerror=1><br>&lt;",
    "empty": "",
    "blanks": "   ",
    "tab": "\t",
    "lines": "1\n2\r\n3\r",
    "crlf_name": "Иванов\r\nПетров",
    "arabic": "\u0661\u0662\u0663\u066b\u0665",
    "devanagari": "\u0967\u0968\u0969",
    "fullwidth": "\uff11\uff12\uff13\uff0c\uff15",
    "surname": "Иванов",
    "name": "Иван",
    "patronymic": "Иванович",
    "double_name": "Салтыков-Щедрин Ёж",
    "long_name": "Щ" * 5000,
    "astral": "\U0001d7d9\U0001d7da\U0001f600",
    "combining": "1\u0301 e\u0308",
    "bidi": "\u202eabc\u202c \u200b1\u200d",
    "nul": "a\x00b",
}
PAYLOAD_WEIGHTS = {"digits1e5": 0.5, "long_name": 0.5}


def stream(seed):
    """The events of a seed, endless; the same seed gives the same events. Each is a JSON list:
    ["key", "ctrl+c"], ["paste", payload, key], ["click", x, y, pick, button, count] (x, y and
    pick between 0 and 1: where in the window, and which window), ["close", how],
    ["checkpoint"]."""
    rng = random.Random(seed)
    keys = [k for _, k in KEYS]
    key_weights = [w for w, _ in KEYS]
    payloads = list(PAYLOADS)
    payload_weights = [PAYLOAD_WEIGHTS.get(p, 1) for p in payloads]
    index = 0
    while True:
        index += 1
        if index % CHECKPOINT_EVERY == 0:
            yield ["checkpoint"]
            continue
        kind = rng.random()
        if kind < 0.70:
            yield ["key", rng.choices(keys, key_weights)[0]]
        elif kind < 0.80:
            yield ["paste", rng.choices(payloads, payload_weights)[0],
                   rng.choice(["shift+Insert", "ctrl+v"])]
        elif kind < 1 - CLOSE_SHARE:
            button = rng.choices([1, 3, 2], [85, 10, 5])[0]
            count = rng.choices([1, 2], [85, 15])[0]
            yield ["click", round(rng.random(), 3), round(rng.random(), 3),
                   round(rng.random(), 3), button, count]
        else:
            yield ["close", rng.choice(CLOSES)]


# ---------------------------------------------------------------------------------------------
# Failures


class Failure(Exception):
    """An invariant that did not hold. `kind` identifies the failure when shrinking: a shorter list
    still fails when it fails the same way."""

    def __init__(self, kind, detail):
        super().__init__(f"{kind}: {detail}")
        self.kind = kind
        self.detail = detail
        self.index = None  # the event after which it was seen
        self.life_start = 0  # the event that the failing program's life began with


class ProgramEnded(Exception):
    pass


class TimeUp(Exception):
    """The time for shrinking ran out in the middle of a trial."""


SANITIZER_REPORT = re.compile(
    r"ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer)[^\n]*|runtime error:[^\n]*")


# Qt's accessibility bridge (its AT-SPI application adaptor) holds back every key press and
# release while it asks the screen reader's registry whether a listener takes the key, keeping a
# copy of the key event (88 bytes) until the answer comes, and it deletes nothing still waiting
# when the program ends. A close by a key (Alt+F4, Return on "Выход") can end the program before
# the answer for one of its keys: LeakSanitizer then reports that one copy, allocated in libQt6Gui
# (in the function that also makes the D-Bus call to the registry), whose frames the fast unwinder
# cannot walk. Exactly that report, alone, is Qt's and not the program's.
QT_HELD_KEY_LEAK = re.compile(
    r"=+\n==\d+==ERROR: LeakSanitizer: detected memory leaks\n\n"
    r"Direct leak of 88 byte\(s\) in 1 object\(s\) allocated from:\n"
    r" +#0 0x[0-9a-f]+ in operator new\(unsigned long\)[^\n]*\n"
    r" +#1 0x[0-9a-f]+ +\([^()\n]*/libQt6Gui\.so\.6\+0x[0-9a-f]+\)\n\n"
    r"SUMMARY: AddressSanitizer: 88 byte\(s\) leaked in 1 allocation\(s\)\.\n")
# The status the sanitizers end the program with (tools/sanitizer-options).
SANITIZER_EXIT = 23


def without_held_key_leak(log, code):
    """The log and exit status as they would be without Qt's leak of a held key event (above),
    when that is the log's only sanitizer report; else both as they are."""
    found = QT_HELD_KEY_LEAK.search(log)
    if code != SANITIZER_EXIT or not found:
        return log, code
    rest = log[:found.start()] + log[found.end():]
    if SANITIZER_REPORT.search(rest):
        return log, code
    return rest, 0


def sanitizer_kind(log):
    """The kind of the first sanitizer report in a log ("AddressSanitizer: SEGV", ...), or None."""
    found = SANITIZER_REPORT.search(log)
    if not found:
        return None
    text = found.group(0)
    if text.startswith("runtime error"):
        return "UBSan: " + re.sub(r"0x[0-9a-f]+|\d+", "N", text)[:80]
    match = re.match(r"ERROR: (\w+): ([\w-]+)", text)
    return f"{match.group(1)}: {match.group(2)}" if match else text[:80]


# ---------------------------------------------------------------------------------------------
# What a box's copy may hold

NUMBER = r"-?[0-9]+(?:,[0-9]+)?(?:E[-+]?[0-9]+)?"
GRADE = r"(?:80|92|96|ДТ)"
KNOWN_MESSAGES = [re.compile(p, re.S) for p in (
    re.escape("Не введены все данные о клиенте !!!") + r"\r\n",
    re.escape("Введите оплаченную сумму !!!") + r"\r\n",
    re.escape("Оплаченной сумму не достаточно для совершения покупки !!!") + r"\r\n",
    re.escape("текст спавки") + r"\r\n",
    re.escape("Программа обслуживания клиентов налейки") + r"\r\n",
    re.escape("текст Об авторе") + r"\r\n",
    r"'.*' is not a valid floating point value\.\r\n",
    re.escape("Floating point overflow.") + r"\r\n",
    (r"Фамилия: .+\r\nИмя: .+\r\nОтчество: .+\r\n"
     rf"Оплаченная сумма: {NUMBER} руб\.\r\nМарка топлива: {GRADE}\r\n"
     rf"Стоимость 1 литра со скидкой 10%: {NUMBER} руб\.\r\n"
     rf"Количество литров: {NUMBER}\r\nСдача: {NUMBER} руб\.\r\n\r\n"),
    (rf"Оплаченная сумма: {NUMBER} руб\.\r\nМарка топлива: {GRADE}\r\n"
     rf"Стоимость 1 литра: {NUMBER} руб\.\r\n"
     rf"Количество литров: {NUMBER}\r\nСдача: {NUMBER} руб\.\r\n\r\n"),
)]


def check_copy(copy):
    """Fails unless the text is a box's Ctrl+C copy: the caption, the message and the button between
    lines of 27 dashes, every line ended by CR LF, and the message one the program shows."""
    shown = ascii(copy[:300]) + (f"... ({len(copy)} characters)" if len(copy) > 300 else "")
    if not copy.startswith(BOX_HEAD) or not copy.endswith(BOX_TAIL) or len(copy) < len(
            BOX_HEAD) + len(BOX_TAIL):
        raise Failure("box copy", f"not the box form: {shown}")
    if re.search(r"\r(?!\n)|(?<!\r)\n", copy):
        raise Failure("box copy", f"a line not ended by CR LF: {shown}")
    message = copy[len(BOX_HEAD):-len(BOX_TAIL)]
    if not any(p.fullmatch(message) for p in KNOWN_MESSAGES):
        raise Failure("box copy", f"a message the program never shows: {shown}")


def expected_copy(*lines):
    return BOX_HEAD + "".join(line + "\r\n" for line in lines) + BOX_TAIL


# ---------------------------------------------------------------------------------------------
# The X side


class Screen:
    """The X connection: input through XTest, the windows' state, pings, the clipboard."""

    def __init__(self):
        self.d = xdisplay.Display()
        self.d.set_error_handler(self._x_error)
        if not self.d.has_extension("XTEST"):
            sys.exit("storm: the X server has no XTEST")
        self.root = self.d.screen().root
        # Answers to pings come to the root window, sent to those who watch its structure.
        self.root.change_attributes(event_mask=X.StructureNotifyMask)
        atoms = ("WM_PROTOCOLS _NET_WM_PING _NET_WM_PID _NET_WM_NAME UTF8_STRING _NET_CLIENT_LIST "
                 "_NET_ACTIVE_WINDOW _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_TOOLTIP "
                 "_NET_REQUEST_FRAME_EXTENTS _NET_FRAME_EXTENTS "
                 "CLIPBOARD TARGETS INCR TEXT text/plain;charset=utf-8 STORM_CLIP WM_STATE")
        self.atom = {name: self.d.intern_atom(name) for name in atoms.split()}
        # An unmapped window of our own: owns the clipboard, receives it, and asks the window
        # manager for frame extents (its answer tells that it has handled everything before).
        self.own = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent,
                                           event_mask=X.PropertyChangeMask)
        self.clip_text = None  # what we offer while we own the clipboard
        # A key held while the program takes it in must not repeat.
        self.d.change_keyboard_control(auto_repeat_mode=X.AutoRepeatModeOff)
        self.ping_serial = 0
        self.keycodes = {}
        self.d.sync()

    def _x_error(self, err, request):
        # Requests about windows that went away meanwhile (a box closed, the program ended).
        if isinstance(err, (xerror.BadWindow, xerror.BadDrawable, xerror.BadMatch)):
            return
        print(f"storm: X error {err}", file=sys.stderr)

    # events

    def pump(self, until=None, seconds=0.0, alive=None):
        """Handles the events that came (clipboard requests), until one satisfies `until` or the
        time is up; returns that event or None. `alive` is called while waiting."""
        deadline = time.monotonic() + seconds
        while True:
            while self.d.pending_events():
                e = self.d.next_event()
                self._handle(e)
                if until is not None and until(e):
                    return e
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return None
            if alive is not None:
                alive()
            select.select([self.d], [], [], min(remaining, 0.02))

    def _handle(self, e):
        if e.type == X.SelectionRequest:
            self._serve(e)
        elif e.type == X.SelectionClear and e.window == self.own:
            self.clip_text = None

    def _serve(self, e):
        a = self.atom
        prop = e.property if e.property != X.NONE else e.target
        data = None if self.clip_text is None else self.clip_text.encode("utf-8", "surrogatepass")
        ok = data is not None and e.selection == a["CLIPBOARD"]
        if ok and e.target == a["TARGETS"]:
            e.requestor.change_property(prop, Xatom.ATOM, 32, [
                a["TARGETS"], a["UTF8_STRING"], a["text/plain;charset=utf-8"], a["TEXT"]])
        elif ok and e.target in (a["UTF8_STRING"], a["text/plain;charset=utf-8"], a["TEXT"]):
            e.requestor.change_property(prop, a["UTF8_STRING"], 8, data)
        else:
            prop = X.NONE
        reply = xevent.SelectionNotify(time=e.time, requestor=e.requestor, selection=e.selection,
                                       target=e.target, property=prop)
        e.requestor.send_event(reply)
        self.d.flush()

    # input

    def keycode(self, name):
        if name not in self.keycodes:
            code = self.d.keysym_to_keycode(XK.string_to_keysym(name))
            if not code:
                sys.exit(f"storm: no key for {name}")
            self.keycodes[name] = code
        return self.keycodes[name]

    MODIFIERS = {"shift": "Shift_L", "ctrl": "Control_L", "alt": "Alt_L"}

    def codes(self, combo):
        """The key codes of "Tab", "shift+Tab", "ctrl+c", "alt": modifiers first."""
        parts = combo.split("+")
        if parts == ["alt"]:
            parts = ["Alt_L"]
        return [self.keycode(self.MODIFIERS[m]) for m in parts[:-1]] + [self.keycode(parts[-1])]

    # The server takes XTest's input into its input queue and hands it out only when it next
    # looks there, which can be after requests sent later: a ping sent right after a key can reach
    # the program before the key. So each of these waits until the server shows the key (or the
    # button, or the pointer) where the input puts it: by then the event has been handed out.

    def _keys_down(self, codes, down):
        for _ in range(5000):
            keymap = self.d.query_keymap()
            if all(bool(keymap[c // 8] & (1 << (c % 8))) == down for c in codes):
                return
            time.sleep(0.001)
        raise Failure("driver", f"the X server did not take the keys {codes}")

    def press(self, codes):
        for code in codes:
            xtest.fake_input(self.d, X.KeyPress, code)
        self.d.flush()
        self._keys_down(codes, True)

    def release(self, codes):
        for code in reversed(codes):
            xtest.fake_input(self.d, X.KeyRelease, code)
        self.d.flush()
        self._keys_down(codes, False)

    def _pointer(self, check):
        for _ in range(5000):
            if check(self.root.query_pointer()):
                return
            time.sleep(0.001)
        raise Failure("driver", "the X server did not take the pointer's input")

    def pointer_to(self, x, y):
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        self.d.flush()
        self._pointer(lambda p: (p.root_x, p.root_y) == (x, y))

    def click(self, x, y, button=1, count=1):
        mask = {1: X.Button1Mask, 2: X.Button2Mask, 3: X.Button3Mask}[button]
        self.pointer_to(x, y)
        for _ in range(count):
            xtest.fake_input(self.d, X.ButtonPress, button)
            self.d.flush()
            self._pointer(lambda p: p.mask & mask)
            xtest.fake_input(self.d, X.ButtonRelease, button)
            self.d.flush()
            self._pointer(lambda p: not p.mask & mask)

    def num_lock_off(self):
        if self.root.query_pointer().mask & X.Mod2Mask:
            codes = self.codes("Num_Lock")
            self.press(codes)
            self.release(codes)
            self.d.sync()

    # the clipboard

    def offer(self, text):
        """Takes the clipboard with a text, as an application copying it would."""
        if len(text.encode("utf-8", "surrogatepass")) > 240_000:
            sys.exit("storm: a pasted text over 240 kB needs the INCR protocol, which is not here")
        self.clip_text = text
        self.own.set_selection_owner(self.atom["CLIPBOARD"], self._timestamp())
        self.d.sync()
        if self.clipboard_owner() != self.own.id:
            raise Failure("driver", "could not take the clipboard")

    def drop_clipboard(self):
        self.clip_text = None
        if self.clipboard_owner() == self.own.id:
            xrequest.SetSelectionOwner(display=self.d.display, window=X.NONE,
                                       selection=self.atom["CLIPBOARD"], time=X.CurrentTime)
        self.d.sync()

    def clipboard_owner(self):
        """The id of the clipboard's owner's window (X.NONE for none)."""
        owner = self.d.get_selection_owner(self.atom["CLIPBOARD"])
        return owner if isinstance(owner, int) else owner.id

    def _timestamp(self):
        self.own.change_property(self.atom["STORM_CLIP"], Xatom.STRING, 8, b"")
        e = self.pump(lambda e: e.type == X.PropertyNotify and e.window == self.own and
                      e.atom == self.atom["STORM_CLIP"], 5)
        if e is None:
            raise Failure("driver", "no time stamp from the X server")
        return e.time

    def read_clipboard(self, alive):
        """The clipboard's text, asked from its owner (the program), INCR transfers included."""
        a = self.atom
        self.own.delete_property(a["STORM_CLIP"])
        self.own.convert_selection(a["CLIPBOARD"], a["UTF8_STRING"], a["STORM_CLIP"],
                                   X.CurrentTime)
        self.d.flush()
        e = self.pump(lambda e: e.type == X.SelectionNotify and e.requestor == self.own,
                      HANG_SECONDS, alive)
        if e is None:
            raise Failure("hang", "the clipboard's owner did not answer")
        if e.property == X.NONE:
            return None
        prop = self.own.get_full_property(a["STORM_CLIP"], X.AnyPropertyType, sizehint=1 << 20)
        self.own.delete_property(a["STORM_CLIP"])
        self.d.flush()
        if prop is None:
            return None
        if prop.property_type != a["INCR"]:
            return bytes(prop.value).decode("utf-8", "replace")
        chunks = []
        while True:
            e = self.pump(lambda e: e.type == X.PropertyNotify and e.window == self.own and
                          e.atom == a["STORM_CLIP"] and e.state == X.PropertyNewValue,
                          HANG_SECONDS, alive)
            if e is None:
                raise Failure("hang", "the clipboard's owner stopped in an INCR transfer")
            prop = self.own.get_full_property(a["STORM_CLIP"], X.AnyPropertyType,
                                              sizehint=1 << 20)
            self.own.delete_property(a["STORM_CLIP"])
            self.d.flush()
            if prop is None or not prop.value:
                return b"".join(chunks).decode("utf-8", "replace")
            chunks.append(bytes(prop.value))

    # windows

    def prop(self, window, name, type_=X.AnyPropertyType):
        try:
            p = window.get_full_property(self.atom[name] if isinstance(name, str) else name,
                                         type_)
        except xerror.XError:
            return None
        return None if p is None else p.value

    def name(self, window):
        value = self.prop(window, "_NET_WM_NAME")
        return None if value is None else bytes(value).decode("utf-8", "replace")

    def pid(self, window):
        value = self.prop(window, "_NET_WM_PID")
        return int(value[0]) if value is not None and len(value) else None

    def viewable(self, window):
        try:
            return window.get_attributes().map_state == X.IsViewable
        except xerror.XError:
            return False

    def active(self):
        value = self.prop(self.root, "_NET_ACTIVE_WINDOW")
        return int(value[0]) if value is not None and len(value) and value[0] else None

    def managed(self, pid):
        """The program's windows the window manager manages, mapped: (id, caption)."""
        ids = self.prop(self.root, "_NET_CLIENT_LIST")
        found = []
        for wid in ids if ids is not None else []:
            w = self.d.create_resource_object("window", wid)
            if self.pid(w) == pid and self.viewable(w):
                found.append((int(wid), self.name(w)))
        return found

    def popups(self, pid):
        """The program's menus that are open: its mapped override-redirect windows other than
        tooltips (a line edit's context menu is typed as a normal window)."""
        tooltip = self.atom["_NET_WM_WINDOW_TYPE_TOOLTIP"]
        found = []
        try:
            children = self.root.query_tree().children
        except xerror.XError:
            return found
        for w in children:
            try:
                attributes = w.get_attributes()
            except xerror.XError:
                continue
            if not attributes.override_redirect or attributes.map_state != X.IsViewable:
                continue
            types = self.prop(w, "_NET_WM_WINDOW_TYPE")
            if self.pid(w) == pid and (types is None or tooltip not in types):
                found.append(int(w.id))
        return found

    def geometry(self, wid):
        """A window's rectangle on the screen: (x, y, width, height), or None once it is gone."""
        w = self.d.create_resource_object("window", wid)
        try:
            g = w.get_geometry()
            origin = self.root.translate_coords(w, 0, 0)
        except xerror.XError:
            return None
        return origin.x, origin.y, g.width, g.height

    def frame_of(self, wid):
        """The window manager's frame around a client window: its ancestor just under the root."""
        w = self.d.create_resource_object("window", wid)
        try:
            while True:
                parent = w.query_tree().parent
                if parent == self.root or parent.id == self.root.id:
                    return int(w.id)
                w = parent
        except xerror.XError:
            return None

    def close_box_of(self, wid):
        """Where the close box of a window's title bar is: the right-most of the frame's small
        windows along its top edge (openbox's buttons are windows of their own)."""
        frame = self.frame_of(wid)
        if frame is None:
            return None
        fx, fy, fw, _ = self.geometry(frame)
        client = self.geometry(wid)
        best = None
        stack = [self.d.create_resource_object("window", frame)]
        while stack:
            w = stack.pop()
            try:
                children = w.query_tree().children
            except xerror.XError:
                continue
            for c in children:
                g = self.geometry(c.id)
                if g is None or not self.viewable(c):
                    continue
                x, y, width, height = g
                button = 8 <= width <= 40 and 8 <= height <= 40 and y < client[1]
                if button and (best is None or x > best[0]):
                    best = g
                stack.append(c)
        if best is None:
            return None
        return best[0] + best[2] // 2, best[1] + best[3] // 2

    def activate(self, wid):
        w = self.d.create_resource_object("window", wid)
        message = xevent.ClientMessage(window=w, client_type=self.atom["_NET_ACTIVE_WINDOW"],
                                       data=(32, [2, X.CurrentTime, 0, 0, 0]))
        self.root.send_event(message, event_mask=X.SubstructureRedirectMask |
                             X.SubstructureNotifyMask)
        self.d.flush()

    # synchronising

    def ping(self, wid, alive):
        """A _NET_WM_PING round trip: the program answers it from its event loop, so once it has,
        everything sent before has been read."""
        self.ping_serial += 1
        serial = self.ping_serial
        w = self.d.create_resource_object("window", wid)
        message = xevent.ClientMessage(window=w, client_type=self.atom["WM_PROTOCOLS"],
                                       data=(32, [self.atom["_NET_WM_PING"], serial, wid, 0, 0]))
        w.send_event(message)
        self.d.flush()
        got = self.pump(lambda e: e.type == X.ClientMessage and
                        e.client_type == self.atom["WM_PROTOCOLS"] and
                        e.data[1][0] == self.atom["_NET_WM_PING"] and e.data[1][1] == serial,
                        HANG_SECONDS, alive)
        if got is None:
            raise Failure("hang", f"no answer to a ping within {HANG_SECONDS} s")

    def wm_sync(self):
        """A round trip through the window manager: it answers a request for frame extents in its
        turn, after whatever windows were mapped before."""
        message = xevent.ClientMessage(window=self.own,
                                       client_type=self.atom["_NET_REQUEST_FRAME_EXTENTS"],
                                       data=(32, [0, 0, 0, 0, 0]))
        self.root.send_event(message, event_mask=X.SubstructureRedirectMask |
                             X.SubstructureNotifyMask)
        self.d.flush()
        self.pump(lambda e: e.type == X.PropertyNotify and e.window == self.own and
                  e.atom == self.atom["_NET_FRAME_EXTENTS"], 2)



# ---------------------------------------------------------------------------------------------
# The screen reader's side


class Reader:
    """The program as a screen reader follows it on the accessibility bus: the control that has the
    focus, from the focus events the program sends, and where "Выход" is, as a button and as an
    item of the menu "Файл".

    Calls made while the program may be busy go out on a connection of this process's own and are
    waited for while the X events are served: the program can be waiting for the clipboard, which
    this process owns."""

    EXIT = "Выход"

    def __init__(self, pump):
        Atspi.init()
        Atspi.set_timeout(HANG_SECONDS * 1000, -1)
        self.pump = pump  # serves the X side while a call is out
        self.context = GLib.MainContext.default()
        # Qt's bridge sends only the events that some client has asked the registry for: this
        # listener asks for focus events, as a screen reader does. They are read on the
        # connection below.
        self.listener = Atspi.EventListener.new(lambda event: None)
        self.listener.register("object:state-changed:focused")
        session = Gio.bus_get_sync(Gio.BusType.SESSION)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                    None, GLib.VariantType("(s)"), 0, -1, None).unpack()[0]
        self.bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
            Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        self.bus.signal_subscribe(None, "org.a11y.atspi.Event.Object", "StateChanged", None,
                                  "focused", Gio.DBusSignalFlags.NONE, self._state_changed)
        self.name = None

    def _state_changed(self, bus, sender, path, interface, signal, parameters):
        if sender == self.name and parameters.unpack()[1] == 1:
            self.focus = path

    def attach(self, pid, alive):
        """Finds the program on the bus: its frame, its controls, "Выход" and "Файл"."""
        self.name = None
        self.focus = None
        self.described = {}
        frame = None
        deadline = time.monotonic() + HANG_SECONDS
        while frame is None:
            if time.monotonic() > deadline:
                raise Failure("start", "the program did not appear on the accessibility bus")
            alive()
            desktop = Atspi.get_desktop(0)
            desktop.clear_cache()
            try:
                for i in range(desktop.get_child_count()):
                    app = desktop.get_child_at_index(i)
                    if app is not None and app.get_process_id() == pid and app.get_child_count():
                        child = app.get_child_at_index(0)
                        if child.get_role() == Atspi.Role.FRAME:
                            frame = child
            except GLib.Error:
                pass
            time.sleep(0.05)
        found = {}
        self.window_paths = set()

        def walk(node):
            self.window_paths.add(node.path)
            role, name = node.get_role(), node.get_name()
            if name in (self.EXIT, "Файл") and role in (Atspi.Role.PUSH_BUTTON,
                                                          Atspi.Role.MENU_ITEM):
                found.setdefault((role, name), node)
            for i in range(node.get_child_count()):
                walk(node.get_child_at_index(i))

        walk(frame)
        try:
            self.exit_button = found[(Atspi.Role.PUSH_BUTTON, self.EXIT)]
            self.exit_item = found[(Atspi.Role.MENU_ITEM, self.EXIT)]
            self.file_menu = found[(Atspi.Role.MENU_ITEM, "Файл")]
        except KeyError:
            raise Failure("start", f"no \"{self.EXIT}\" and \"Файл\" among the accessible "
                          f"controls: {sorted(found)}")
        self.frame_path = frame.path
        self.name = frame.app.bus_name
        self.sync()

    def call(self, name, path, interface, method, args=None):
        """A call whose answer is waited for while the X side is served; returns the answer."""
        done = []
        self.bus.call(name, path, interface, method, args, None, Gio.DBusCallFlags.NONE,
                      HANG_SECONDS * 1000, None, lambda bus, result: done.append(result))
        while not done:
            self.context.iteration(False)
            self.pump()
        try:
            return self.bus.call_finish(done[0]).unpack()
        except GLib.Error as error:
            if error.matches(Gio.io_error_quark(), Gio.IOErrorEnum.TIMED_OUT):
                raise Failure("hang", f"no answer to {method} on the accessibility bus")
            # Anything else: the object or the program is gone (a window closing), which the
            # checks that follow see for themselves.
            return error

    def describe(self, path):
        """The role and name of the program's accessible object at a path, for messages."""
        role = self.call(self.name, path, "org.a11y.atspi.Accessible", "GetRoleName")
        name = self.call(self.name, path, "org.freedesktop.DBus.Properties", "Get",
                         GLib.Variant("(ss)", ("org.a11y.atspi.Accessible", "Name")))
        if isinstance(role, GLib.Error) or isinstance(name, GLib.Error):
            return f"{path} (gone)"
        return f"{role[0]} \"{name[0]}\""

    def sync(self):
        """Takes in the focus events the program has sent so far: its answer to a call comes
        after every event it sent before."""
        self.call(self.name, self.frame_path, "org.a11y.atspi.Accessible", "GetRole")
        while self.context.pending():
            self.context.iteration(False)

    def registry_ping(self):
        """A round trip to the registry: it answers in turn, after whatever it was asked before."""
        self.call("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                  "org.freedesktop.DBus.Peer", "Ping")

    def focused(self):
        """The role and name of the control with the keyboard focus, as the program's focus events
        tell (None before any)."""
        self.sync()
        if self.focus is None:
            return None
        if self.focus not in self.described:
            self.described[self.focus] = self.describe(self.focus)
        return self.described[self.focus]

    def focus_in_window(self):
        self.sync()
        return self.focus in self.window_paths

    def focused_exit(self, menu_open):
        """Whether a key that presses would press "Выход": the button, or the menu's item while
        the menu is open."""
        self.sync()
        return self.focus == self.exit_button.path or (menu_open and
                                                       self.focus == self.exit_item.path)

    # Asked only while the program is idle: these calls block.

    def extents(self, node):
        try:
            e = node.get_extents(Atspi.CoordType.SCREEN)
        except GLib.Error:
            return None
        return e.x, e.y, e.width, e.height

    def exit_at(self, x, y, on_main, on_menu):
        """Whether a click at the point would press "Выход": on the main window its button, on an
        open menu its item."""
        rects = []
        if on_main:
            rects.append(self.extents(self.exit_button))
        if on_menu:
            rects.append(self.extents(self.exit_item))
        return any(r is not None and r[0] <= x < r[0] + r[2] and r[1] <= y < r[1] + r[3]
                   for r in rects)


# ---------------------------------------------------------------------------------------------
# The program


def center(rect):
    x, y, w, h = rect
    return x + w // 2, y + h // 2


def button_rects(ui_path):
    """The buttons' rectangles in the window's client area below the menu bar, from the layout."""
    rects = {}
    for widget in ET.parse(ui_path).getroot().iter("widget"):
        if widget.get("class") != "QPushButton":
            continue
        rect = widget.find("./property[@name='geometry']/rect")
        rects[widget.get("name")] = tuple(int(rect.find(k).text)
                                          for k in ("x", "y", "width", "height"))
    return rects


class Life:
    """One run of the program, from its start to its end."""

    def __init__(self, exe, log_path, number):
        self.log_path = log_path
        self.log = open(log_path, "w+b")
        self.popen = subprocess.Popen([exe], stdout=self.log, stderr=subprocess.STDOUT,
                                      stdin=subprocess.DEVNULL)
        self.pid = self.popen.pid
        self.started = time.monotonic()
        self.number = number
        self.main = None
        self.rss = []  # (age in seconds, VmRSS in kB)
        self.checkpoint_rss = []

    def age(self):
        return time.monotonic() - self.started

    def text(self):
        self.log.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def vmrss(self):
        try:
            with open(f"/proc/{self.pid}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def kill(self):
        if self.popen.poll() is None:
            self.popen.kill()
            self.popen.wait()
        self.log.close()


class Storm:
    def __init__(self, exe, ui_path, work):
        self.exe = exe
        self.work = work
        self.buttons = button_rects(ui_path)
        self.x = Screen()
        self.reader = Reader(lambda: self.x.pump(seconds=0.002, alive=self.check_alive))
        self.life = None
        self.lives = 0
        self.events_done = 0
        self.longest = None  # the life with the longest run of memory samples
        self.deadline = None  # when a shrinking trial must stop

    # lives

    def start(self):
        self.lives += 1
        self.x.num_lock_off()
        self.x.pointer_to(5, 5)
        life = Life(self.exe, os.path.join(self.work, "naleyka.log"), self.lives)
        self.life = life
        self.copied = None
        deadline = time.monotonic() + HANG_SECONDS
        while time.monotonic() < deadline:
            self.check_alive()
            mains = [wid for wid, name in self.x.managed(life.pid) if name == MAIN_TITLE]
            if mains:
                life.main = mains[0]
                break
            self.x.pump(seconds=0.05)
        else:
            raise Failure("start", "the main window did not appear")
        self.x.ping(life.main, self.check_alive)
        for _ in range(100):
            if self.x.active() == life.main:
                break
            if _ == 20:
                self.x.activate(life.main)
            self.x.pump(seconds=0.05)
        else:
            raise Failure("start", "the main window did not become active")
        self.reader.attach(life.pid, self.check_alive)
        self.sample_rss()

    def stop(self):
        if self.life is not None:
            self.remember_rss()
            self.life.kill()
            self.life = None

    def remember_rss(self):
        life = self.life
        if life.rss and (self.longest is None or life.rss[-1][0] > self.longest.rss[-1][0]):
            self.longest = life

    def check_alive(self):
        """Raises ProgramEnded when the program has ended (after checking how it ended)."""
        life = self.life
        if life.popen.poll() is None:
            return
        log, code = without_held_key_leak(life.text(), life.popen.returncode)
        if code != life.popen.returncode:
            say("the program ended leaking only the key event Qt's accessibility bridge still "
                "held (Qt's leak, not the program's)")
        report = sanitizer_kind(log)
        # The report from its start (its first frames say the most), else the log's end.
        found = SANITIZER_REPORT.search(log)
        tail = log[found.start():found.start() + 8000] if found else log[-6000:]
        if code < 0:
            raise Failure(report or f"signal {signal.Signals(-code).name}",
                          f"killed by signal {-code}:\n{tail}")
        if report:
            raise Failure(report, f"exit status {code} with a sanitizer report:\n{tail}")
        if code != 0:
            raise Failure(f"exit status {code}", f"exit status {code}:\n{tail}")
        raise ProgramEnded()

    def sample_rss(self):
        rss = self.life.vmrss()
        if rss is not None:
            self.life.rss.append((round(self.life.age(), 1), rss))

    # input

    def key(self, combo):
        """Presses a key and its modifiers, and releases them once the program has taken the press
        in (sent at once, Alt's release would overtake its press: Alt alone would not reach the
        menu bar)."""
        codes = self.x.codes(combo)
        self.x.press(codes)
        try:
            self.keys_delivered()
        finally:
            self.x.release(codes)
        self.keys_delivered()

    def keys_delivered(self):
        """Waits until the program has handed the keys it read to its controls. With the
        accessibility bridge on, Qt first offers each key to the screen reader, by a call to the
        registry's device event controller, and delivers it when the answer comes: the program
        reads the key (a ping tells), the registry answers it (a ping to the registry comes after),
        the answer reaches the program (a call to the program comes after), and the key it posted
        then is handled (a ping comes after)."""
        self.x.ping(self.life.main, self.check_alive)
        self.reader.registry_ping()
        self.reader.sync()
        self.x.ping(self.life.main, self.check_alive)

    # the state after an event

    def snapshot(self):
        pid = self.life.pid
        windows = self.x.managed(pid)
        boxes = tuple(wid for wid, name in windows if name == TITLE)
        others = [(wid, name) for wid, name in windows if name not in (TITLE, MAIN_TITLE)]
        main_there = any(wid == self.life.main for wid, _ in windows)
        return boxes, tuple(self.x.popups(pid)), self.x.active(), main_there, tuple(others)

    def settle(self):
        """Waits until the program has handled everything sent and the windows stay as they are;
        returns their state."""
        previous = None
        for _ in range(8):
            self.x.ping(self.life.main, self.check_alive)
            self.x.ping(self.life.main, self.check_alive)
            self.x.wm_sync()
            state = self.snapshot()
            if state == previous:
                return state
            previous = state
        return previous

    def check(self, before):
        """The invariants after an event; returns the state. `before` is the state before it."""
        state = self.settle()
        boxes, popups, active, main_there, others = state
        if not main_there:
            # The main window closed: the program must end by itself, with status 0.
            deadline = time.monotonic() + HANG_SECONDS
            while time.monotonic() < deadline:
                self.check_alive()
                self.x.pump(seconds=0.05)
            raise Failure("hang at exit", "the main window closed, the program did not end")
        if len(boxes) > 1:
            raise Failure("two boxes", f"{len(boxes)} boxes open at once")
        if others:
            raise Failure("unknown window", f"a window of the program's that is neither the "
                          f"main window nor a box: {others}")
        # The window that takes the input: the box while there is one, else the main window
        # (again, once a box has closed). The window manager may take a moment to move it, and
        # the program another to move its keyboard focus, which a screen reader follows: into
        # the box's button, and back to a control of the main window. (A menu that closes sends
        # no focus event: the control it was opened on never lost the focus.)
        had_box = bool(before and before[0])
        deadline = time.monotonic() + 5
        while True:
            want = boxes[0] if boxes else self.life.main
            if popups:
                focus_ok = True
            elif boxes:
                focus_ok = self.reader.focused() == 'push button "OK"'
            else:
                focus_ok = not had_box or self.reader.focus_in_window()
            if active == want and focus_ok:
                break
            if time.monotonic() > deadline:
                what = ("the box" if boxes else
                        "the main window after the box closed" if had_box else "the main window")
                if active != want:
                    raise Failure("not active", f"{what} is not the active window "
                                  f"(active: {active})")
                raise Failure("focus", f"{what} is active, the keyboard focus is not in it "
                              f"(a screen reader's focus: {self.reader.focused()})")
            self.x.pump(seconds=0.02, alive=self.check_alive)
            self.x.ping(self.life.main, self.check_alive)
            state = self.snapshot()
            boxes, popups, active, main_there, others = state
        # Each box is copied once, when first seen (X reuses window ids: a box is new when none
        # was open at the last look).
        if not boxes:
            self.copied = None
        elif boxes[0] != self.copied:
            self.check_box_copy(boxes[0])
        return state

    def check_box_copy(self, box):
        """Copies a box with Ctrl+C, once for each box, and checks the copy's form."""
        self.copied = box
        copy = self.copy_box()
        check_copy(copy)
        self.last_copy = copy

    def copy_box(self):
        self.key("ctrl+c")
        self.x.ping(self.life.main, self.check_alive)
        self.x.ping(self.life.main, self.check_alive)
        owner = self.x.clipboard_owner()
        if owner in (X.NONE, self.x.own.id):
            raise Failure("box copy", "Ctrl+C in the box copied nothing")
        copy = self.x.read_clipboard(self.check_alive)
        if copy is None:
            raise Failure("box copy", "the program offered no text for its copy")
        return copy

    # events

    def apply(self, event, state):
        """Sends an event; returns False for one not sent as it would have pressed "Выход"."""
        kind = event[0]
        boxes, popups, active, _, _ = state
        if kind == "key":
            if event[1] in PRESSING and not boxes and self.reader.focused_exit(bool(popups)):
                return False
            self.key(event[1])
        elif kind == "paste":
            self.x.offer(PAYLOADS[event[1]])
            self.key(event[2])
        elif kind == "click":
            _, fx, fy, pick, button, count = event
            target = popups[-1] if popups and pick < 0.6 else active
            rect = self.x.geometry(target) if target else None
            if rect is None:
                return True
            x, y = rect[0] + int(fx * rect[2]), rect[1] + int(fy * rect[3])
            if button == 1 and self.reader.exit_at(x, y, target == self.life.main,
                                                   target in popups):
                return False
            if target in boxes:
                # The first click may close the box (on "OK"); the second would then land where
                # the box was, on the desktop beside the main window, and take the focus from the
                # program as the attendant's own click there would.
                count = 1
            self.x.click(x, y, button, count)
        elif kind == "close":
            self.close(event[1], state)
        elif kind == "checkpoint":
            self.checkpoint()
        else:
            raise ValueError(f"unknown event {event}")
        return True

    def close(self, how, state):
        boxes, popups, active, _, _ = state
        if how == "alt+F4":
            self.key("alt+F4")
        elif how == "closebox":
            spot = self.x.close_box_of(active) if active else None
            if spot is not None:
                self.x.click(*spot)
        elif how == "button":
            self.x.click(*center(self.reader.extents(self.reader.exit_button)))
        elif how == "menu":
            self.x.click(*center(self.reader.extents(self.reader.file_menu)))
            boxes, popups = self.settle()[:2]
            if popups:
                self.x.click(*center(self.reader.extents(self.reader.exit_item)))

    def run(self, events):
        """Runs the events on a fresh program, checking as it goes; raises Failure at the first
        invariant that fails, with the index of the event after which it was seen."""
        self.stop()
        self.x.drop_clipboard()
        self.copied = None  # the box last copied
        index = -1  # failing before the first event: at the start
        self.next_progress = time.monotonic() + 60
        # Where the running program's life began in the list.
        life_start = 0
        try:
            self.start()
            state = self.check(None)
            for index, event in enumerate(events):
                if self.deadline is not None and time.monotonic() > self.deadline:
                    raise TimeUp()
                sent = True
                try:
                    sent = self.apply(event, state)
                    state = self.check(state)
                except ProgramEnded:
                    # Closed, with status 0 and no report: started again, the storm goes on.
                    self.remember_rss()
                    self.life.log.close()
                    self.life = None
                    life_start = index + 1
                    if TRACE:
                        say(f"{index}: {json.dumps(event, ensure_ascii=False)} -> the program "
                            "ended with status 0; started again")
                    self.start()
                    state = self.check(None)
                self.events_done += 1
                if TRACE:
                    self.reader.sync()
                    boxes, popups, active = state[0], state[1], state[2]
                    say(f"{index}: {json.dumps(event, ensure_ascii=False)} -> " +
                        (f"boxes {boxes}, menus {popups}, active {active}, focus "
                         f"{self.reader.focus}" if sent else "not sent: it would press Выход"))
                if not self.life.rss or self.life.age() - self.life.rss[-1][0] >= 1:
                    self.sample_rss()
                if time.monotonic() >= self.next_progress:
                    self.next_progress += 60
                    say(f"{index + 1} events, {self.lives} program start(s) so far; VmRSS "
                        f"{self.life.rss[-1][1] // 1024} MB at {self.life.rss[-1][0]:.0f} s")
            # Whatever the storm left, Cancel and a customer must still give the exact receipt.
            try:
                self.checkpoint()
            except ProgramEnded:
                raise Failure("driver", "the program ended in the final checkpoint")
            self.end()
        except Failure as failure:
            failure.index = index
            failure.life_start = life_start
            raise
        except ProgramEnded:
            raise Failure("driver", "the program ended outside an event")

    def end(self):
        """Closes the main window as an attendant does, by "Выход": the program must end with
        status 0 and nothing for the sanitizers to report, leaks included. (By a click: a key's
        release can still be on its way through Qt's accessibility bridge as the program ends,
        and Qt leaks the copy of the key event it keeps until the screen reader answers.)"""
        try:
            self.x.click(*center(self.reader.extents(self.reader.exit_button)))
            self.check(None)
        except ProgramEnded:
            self.remember_rss()
            self.life.log.close()
            self.life = None
            return
        raise Failure("close", "\"Выход\" did not end the program")

    # checkpoints

    def close_all(self):
        """Closes boxes and menus with Escape until none is open; checks each box on its way."""
        for _ in range(20):
            state = self.check(None)
            boxes, popups = state[0], state[1]
            if not boxes and not popups:
                return state
            self.key("Escape")
        raise Failure("checkpoint", "Escape did not close the boxes and menus")

    def click_button(self, name):
        x, y, w, h = self.x.geometry(self.life.main)
        bx, by, bw, bh = self.buttons[name]
        menu_bar = h - 292  # the designed client area under the menu bar is 400 x 292
        self.x.click(x + bx + bw // 2, y + menu_bar + by + bh // 2)

    def checkpoint(self):
        """Cancel, then one customer with the card (as e2e.sh serves him), whose receipt must come
        exactly; the memory is sampled on the emptied first page."""
        self.close_all()
        # "Далее" first, so that "Анулировать" is enabled wherever the storm left the wizard.
        self.click_button("next")
        self.close_all()
        self.click_button("anulir")
        self.check(None)
        self.sample_rss()
        life = self.life
        life.checkpoint_rss.append(life.rss[-1])
        self.check_memory()
        script = [
            "Tab", "Tab", "Tab", "Return",  # the first choice, "Выход", "Далее": on to the names
            "Tab", "Tab", "Tab",  # "Назад", "Анулировать", the surname
            ("paste", "Иванов"), "Tab", ("paste", "Иван"), "Tab", ("paste", "Иванович"),
            "Tab", "Tab", "Return",  # "Выход", "Далее": on to the grades
            "Tab", "Tab", "Tab", "Down",  # grade 80; the arrow checks grade 92
            "Tab", "Tab", "Return",  # on to the amount
            "Tab", "Tab", "Tab", "5", "0", "0",  # the amount field
            "Tab", "Tab", "Return",  # "Готово"
        ]
        state = None
        for step in script:
            if isinstance(step, tuple):
                self.x.offer(step[1])
                self.key("shift+Insert")
            else:
                self.key(step)
            state = self.check(state)
            if TRACE:
                say(f"checkpoint: {step} -> boxes {state[0]}, menus {state[1]}, focus "
                    f"{self.reader.focused()}")
        if not state[0]:
            raise Failure("checkpoint", "the scripted customer got no receipt box")
        copy = self.last_copy
        want = expected_copy("Фамилия: Иванов", "Имя: Иван", "Отчество: Иванович",
                             "Оплаченная сумма: 500 руб.", "Марка топлива: 92",
                             "Стоимость 1 литра со скидкой 10%: 18 руб.", "Количество литров: 27",
                             "Сдача: 14 руб.", "")
        if copy != want:
            raise Failure("checkpoint", f"the scripted customer's receipt: {copy!r}")
        self.key("Return")
        state = self.check(state)
        if state[0]:
            raise Failure("checkpoint", "Return did not close the receipt")

    def check_memory(self):
        life = self.life
        after = [(age, rss) for age, rss in life.checkpoint_rss if age >= WARMUP]
        if len(after) >= 2 and after[-1][1] > after[0][1] + MEMORY_MARGIN_KB:
            raise Failure("memory", f"VmRSS grew from {after[0][1]} kB at {after[0][0]} s to "
                          f"{after[-1][1]} kB at {after[-1][0]} s (margin "
                          f"{MEMORY_MARGIN_KB} kB)")


# ---------------------------------------------------------------------------------------------
# Shrinking


def shrink(storm, events, failure, seconds):
    """Delta debugging (ddmin) of a failing list: the shortest it finds within the time that still
    fails the same way, each trial on a freshly started program."""
    deadline = time.monotonic() + seconds
    trials = 0

    def fails(candidate):
        nonlocal trials
        if time.monotonic() > deadline:
            return False
        trials += 1
        storm.deadline = deadline
        try:
            storm.run(candidate)
        except Failure as again:
            return again.kind == failure.kind
        except TimeUp:
            return False
        finally:
            storm.deadline = None
        return False

    # Nothing after the failure matters.
    events = events[:failure.index + 1]
    # A close ends a life: most failures need only the events of their own life. Try them alone.
    if failure.life_start and fails(events[failure.life_start:]):
        events = events[failure.life_start:]
    n = 2
    while len(events) >= 2 and time.monotonic() < deadline:
        size = -(-len(events) // n)
        chunks = [events[i:i + size] for i in range(0, len(events), size)]
        reduced = False
        for i, chunk in enumerate(chunks):
            if fails(chunk):
                events, n, reduced = chunk, 2, True
                break
        if not reduced and len(chunks) > 2:
            for i in range(len(chunks)):
                rest = [e for j, c in enumerate(chunks) if j != i for e in c]
                if fails(rest):
                    events, n, reduced = rest, max(n - 1, 2), True
                    break
        if not reduced:
            if n >= len(events):
                break
            n = min(len(events), 2 * n)
    finished = time.monotonic() <= deadline
    return events, trials, finished


# ---------------------------------------------------------------------------------------------


def say(text):
    print(f"storm: {text}", flush=True)


def report_memory(storm):
    life = storm.longest
    if life is None or not life.rss:
        return
    first, last = life.rss[0], life.rss[-1]
    peak = max(rss for _, rss in life.rss)
    say(f"memory of the longest-lived program ({last[0]:.0f} s): VmRSS {first[1] // 1024} MB at "
        f"{first[0]:.0f} s, {last[1] // 1024} MB at {last[0]:.0f} s, at most {peak // 1024} MB; "
        "at its checkpoints: " +
        ", ".join(f"{rss // 1024} MB at {age:.0f} s" for age, rss in life.checkpoint_rss))


def storm_events(seed):
    """The list to run for a seed: STORM_EVENTS of its stream, or as many as STORM_SECONDS take
    (drawn as the storm goes)."""
    if os.environ.get("STORM_SECONDS"):
        return None
    return [e for e, _ in zip(stream(seed), range(int(os.environ.get("STORM_EVENTS", "800"))))]


def timed_events(seed, seconds):
    """The stream, until the time is up."""
    end = time.monotonic() + seconds
    for event in stream(seed):
        if time.monotonic() >= end:
            return
        yield event


def run_and_report(storm, events, label, replay_hint):
    """Runs a list; on a failure, shrinks it and prints a reproducer. Returns whether it passed."""
    started = time.monotonic()
    storm.events_done = 0
    lives_before = storm.lives
    recorded = []

    def recording(source):
        for event in source:
            recorded.append(event)
            yield event

    try:
        storm.run(recording(events))
    except Failure as failure:
        seconds = time.monotonic() - started
        failing = recorded[:failure.index + 1]
        last = json.dumps(failing[-1], ensure_ascii=False) if failing else "none"
        say(f"FAIL: {label}: after event {failure.index + 1} of the list, {last} "
            f"({seconds:.0f} s, program start {storm.lives - lives_before}): {failure.kind}")
        print(failure.detail, file=sys.stderr, flush=True)
        say(f"the failing list: {replay_hint(len(failing))}")
        storm.stop()
        limit = float(os.environ.get("STORM_SHRINK_SECONDS", "300"))
        if failure.kind == "memory":
            # Growth over minutes: a shorter list only runs shorter.
            say("not shrunk: the memory grows over the whole list")
        elif limit > 0:
            say(f"shrinking {len(failing)} events (ddmin, at most {limit:.0f} s)")
            began = time.monotonic()
            short, trials, finished = shrink(storm, failing, failure, limit)
            say(f"shrunk to {len(short)} events in {trials} trials, "
                f"{time.monotonic() - began:.0f} s" + ("" if finished else " (time was up)"))
            text = json.dumps(short, ensure_ascii=True, separators=(",", ":"))
            say(f"reproducer: STORM_REPLAY='{text}' tests/app/storm.sh {storm.exe}")
        storm.stop()
        return False
    seconds = time.monotonic() - started
    say(f"{label}: {storm.events_done} events survived in {seconds:.0f} s "
        f"({storm.events_done / seconds:.1f} events/s), {storm.lives - lives_before} program "
        f"start(s), final Cancel and customer exact, ended by \"Выход\" with status 0")
    storm.stop()
    return True


def main():
    global WARMUP, TRACE
    exe, ui_path, work = sys.argv[1], sys.argv[2], sys.argv[3]
    args = sys.argv[4:]
    WARMUP = float(os.environ.get("STORM_WARMUP", "60"))
    TRACE = bool(os.environ.get("STORM_TRACE"))
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    storm = Storm(exe, ui_path, work)
    passed = True
    try:
        if args and args[0] == "--replay":
            source = args[1]
            text = open(source).read() if os.path.isfile(source) else source
            events = json.loads(text)
            say(f"replaying {len(events)} events")
            passed = run_and_report(storm, events, "replay",
                                    lambda n: "the replayed list")
        else:
            for seed in args:
                seed = int(seed)
                say(f"seed {seed}")
                seconds = os.environ.get("STORM_SECONDS")
                events = timed_events(seed, float(seconds)) if seconds else storm_events(seed)
                hint = lambda n, seed=seed: f"STORM_SEED={seed} STORM_EVENTS={n}"
                passed = run_and_report(storm, events, f"seed {seed}", hint) and passed
        report_memory(storm)
    finally:
        storm.stop()
    sys.exit(0 if passed else 1)


if __name__ == "__main__":
    main()
