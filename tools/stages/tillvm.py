"""A till's disk image booted in QEMU as a machine of its own, driven from outside as a person at the
till would drive it: keys of a physical keyboard (QMP's send-key, which the machine's PS/2
controller delivers as scancodes), the screen read from the machine's display (QMP's screendump),
and the inside seen through the QEMU guest agent of the test's image. Used by
tools/stages/till-vm-test."""

import base64
import json
import os
import random
import socket
import struct
import sys
import time
import zlib

class Failure(Exception):
    pass


class Channel:
    """A line-per-message JSON channel on a unix socket (QMP, or the guest agent)."""

    def __init__(self, path, limit=60):
        self.path = path
        deadline = time.monotonic() + limit
        while True:
            try:
                self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                self.sock.connect(path)
                break
            except OSError:
                self.sock.close()
                if time.monotonic() > deadline:
                    raise Failure(f"no socket {path}")
                time.sleep(0.2)
        self.buffer = b""

    def send(self, message):
        self.sock.sendall(json.dumps(message).encode() + b"\n")

    def receive(self, timeout):
        self.sock.settimeout(timeout)
        while b"\n" not in self.buffer:
            try:
                data = self.sock.recv(65536)
            except socket.timeout:
                return None
            if not data:
                raise Failure("the channel closed")
            self.buffer += data
        line, self.buffer = self.buffer.split(b"\n", 1)
        try:
            return json.loads(line)
        except ValueError:
            return {}

    def close(self):
        self.sock.close()


class Qmp(Channel):
    def __init__(self, path):
        super().__init__(path)
        self.receive(10)  # the greeting
        self.command("qmp_capabilities")

    def command(self, name, **arguments):
        message = {"execute": name}
        if arguments:
            message["arguments"] = arguments
        # Every command but the screens', with the time and the tillvm that sent it, into the
        # machine's folder: a machine that ended unasked is traced back to the command that did it.
        if name not in ("qmp_capabilities", "screendump"):
            with open(os.path.join(os.path.dirname(self.path), "qmp-commands.log"), "a") as log:
                log.write(f"{time.time():.3f} {os.getpid()} {sys.argv[2] if len(sys.argv) > 2 else ''} {name}\n")
        self.send(message)
        while True:
            reply = self.receive(60)
            if reply is None:
                raise Failure(f"QMP gave no answer to {name}")
            if "return" in reply:
                return reply["return"]
            if "error" in reply:
                raise Failure(f"QMP {name}: {reply['error']}")


class GuestAgent:
    """The QEMU guest agent inside the machine, one client at a time."""

    def __init__(self, path):
        self.path = path
        self.channel = None
        # Ids no earlier client used: one that gave up waiting (an agent not yet up, a busy
        # machine) leaves its syncs queued, and the agent answers them to whoever comes next. Ids
        # counted from 1 in each client took such an answer for the client's own, and the client's
        # own answer then for the reply to its first command.
        self.sync_id = random.randrange(1, 2**31)

    def connect(self, limit):
        """Waits until the agent answers; True when it does within the limit."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            try:
                if self.channel is None:
                    self.channel = Channel(self.path, limit=5)
                self.sync_id += 1
                # The agent answers a sync with its id, after whatever an earlier client left.
                self.channel.send({"execute": "guest-sync", "arguments": {"id": self.sync_id}})
                while True:
                    reply = self.channel.receive(5)
                    if reply is None:
                        break
                    if reply.get("return") == self.sync_id:
                        return True
            except (Failure, OSError):
                if self.channel:
                    self.channel.close()
                self.channel = None
            time.sleep(1)
        return False

    def call(self, name, limit=60, **arguments):
        message = {"execute": name}
        if arguments:
            message["arguments"] = arguments
        self.channel.send(message)
        reply = self.channel.receive(limit)
        if reply is None:
            raise Failure(f"the guest agent gave no answer to {name}")
        if "error" in reply:
            raise Failure(f"the guest agent's {name}: {reply['error']}")
        return reply.get("return")

    def run(self, command, limit=120, check=True):
        """Runs a shell command inside, as root; returns its exit code, output and errors."""
        pid = self.call("guest-exec", path="/bin/sh", arg=["-c", command],
                        **{"capture-output": True})["pid"]
        deadline = time.monotonic() + limit
        while True:
            status = self.call("guest-exec-status", pid=pid)
            if status.get("exited"):
                break
            if time.monotonic() > deadline:
                raise Failure(f"inside, \"{command}\" did not end within {limit} s")
            time.sleep(0.1)
        out = base64.b64decode(status.get("out-data", "")).decode("utf-8", "replace")
        err = base64.b64decode(status.get("err-data", "")).decode("utf-8", "replace")
        code = status.get("exitcode", -1)
        if check and code != 0:
            raise Failure(f"inside, \"{command}\" ended with {code}: {err.strip() or out.strip()}")
        return code, out, err

    def out(self, command, **kwargs):
        return self.run(command, **kwargs)[1].strip()


class Screen:
    """A screendump: its size and pixels (RGB), read from QEMU's PPM."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        fields = data.split(maxsplit=4)
        if fields[0] != b"P6":
            raise Failure(f"{path} is no PPM")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = fields[4][: self.width * self.height * 3]

    def grey(self):
        """The mean grey of the screen, 0 (black) to 1 (white), from a sample of its pixels."""
        sample = self.pixels[::301]
        return sum(sample) / (255 * len(sample)) if sample else 0

    def differing(self, other):
        """How many pixels differ from another screen of the same size."""
        if (self.width, self.height) != (other.width, other.height):
            return self.width * self.height
        a, b = self.pixels, other.pixels
        count = 0
        # Compared in rows: equal rows, most of them, cost one comparison.
        row = self.width * 3
        for y in range(self.height):
            ra, rb = a[y * row:(y + 1) * row], b[y * row:(y + 1) * row]
            if ra != rb:
                count += sum(1 for x in range(0, row, 3) if ra[x:x + 3] != rb[x:x + 3])
        return count

    def png(self, path):
        rows = b"".join(b"\0" + self.pixels[y * self.width * 3:(y + 1) * self.width * 3]
                        for y in range(self.height))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(rows, 6)))
            f.write(chunk(b"IEND", b""))


# The keys of a US keyboard by the character they type (QMP's qcodes), and the Russian layout's
# letters on the same keys (ЙЦУКЕН).
US = {c: c for c in "abcdefghijklmnopqrstuvwxyz0123456789"}
US.update({" ": "spc", ",": "comma", ".": "dot", "-": "minus", "\n": "ret"})
RU = dict(zip("йцукенгшщзхъфывапролджэячсмитьбюё",
              ["q", "w", "e", "r", "t", "y", "u", "i", "o", "p", "bracket_left", "bracket_right",
               "a", "s", "d", "f", "g", "h", "j", "k", "l", "semicolon", "apostrophe",
               "z", "x", "c", "v", "b", "n", "m", "comma", "dot", "grave_accent"]))
NAMES = {"Tab": "tab", "Return": "ret", "Escape": "esc", "Down": "down", "Up": "up",
         "Right": "right", "Left": "left", "space": "spc", "Delete": "delete",
         "BackSpace": "backspace", "Insert": "insert", "KP_Enter": "kp_enter", "SysRq": "sysrq",
         "Alt_L": "alt", "Shift_L": "shift", "ctrl": "ctrl", "alt": "alt", "shift": "shift",
         "End": "end", "Home": "home", "super": "meta_l", "Super_L": "meta_l"}


def qcode(name):
    if name in NAMES:
        return NAMES[name]
    if len(name) > 1 and name[0] in "Ff" and name[1:].isdigit():
        return name.lower()
    if name.lower() in US:
        return US[name.lower()]
    raise Failure(f"no key {name}")


def send_keys(qmp, codes, display=None):
    """Presses keys as a keyboard would: all down in turn, held a moment, then up. Under emulation
    a longer hold would repeat the key. The keys go to the machine's first keyboard (its PS/2
    controller's), or, given a display, to the keyboard plugged in for that display alone."""
    if display is None:
        qmp.command("send-key", keys=[{"type": "qcode", "data": c} for c in codes],
                    **{"hold-time": 10})
    else:
        def events(down):
            return [{"type": "key", "data": {"down": down, "key": {"type": "qcode", "data": c}}}
                    for c in (codes if down else reversed(codes))]
        qmp.command("input-send-event", device=display, events=events(True))
        time.sleep(0.01)
        qmp.command("input-send-event", device=display, events=events(False))
    time.sleep(0.05)


# The touch till (tools/stages/till-touch feeds the machine's touch screen, through the guest
# agent): where its controls are on the screen, and the keys of its on-screen keyboard.

TOUCH_FIFO = "/run/naleyka-test-touch"


def scale_for(width, height):
    """The session's scale factor: the largest quarter at which the designed window (408 by 338)
    fits, at least 1."""
    return max(1.0, int(min(width / 408, height / 338) * 4) / 4)


def keyboard_height(height):
    """The on-screen keyboard's height: a third of the screen's (the session's rule)."""
    return height // 3


def control_centres(ui_path):
    """The centre of each control of the form, in the designed client area (400 by 292) under the
    menu bar: the layout's geometries, a page's controls placed inside their page."""
    import xml.etree.ElementTree as tree
    centres = {}

    def walk(widget, dx, dy):
        for child in widget.findall("widget"):
            rect = child.find("property[@name='geometry']/rect")
            x = y = 0
            if rect is not None:
                x, y, w, h = (int(rect.find(k).text) for k in ("x", "y", "width", "height"))
                centres[child.get("name")] = (dx + x + w / 2, dy + y + h / 2)
            walk(child, dx + x, dy + y)

    canvas = tree.parse(ui_path).getroot().find(".//widget[@name='canvas']")
    walk(canvas, 0, 0)
    return centres


# The menu bar's commands of their own, by the middle of their caption in the window's pixels at
# scale 1 (from the left edge; Liberation Sans).
MENU_BAR = {"N9": (140, 8.75)}


def control_on_screen(name, width, height, ui_path):
    """Where a control of the form is on a touch till's screen: the window fills what the keyboard
    leaves, its menu bar at the top, and the form stands at the scale's size in the middle of the
    rest."""
    scale = scale_for(width, height - keyboard_height(height))
    room = height - keyboard_height(height)
    menu_bar = round(17.5 * scale)
    x0 = (width - 400 * scale) / 2
    y0 = menu_bar + (room - menu_bar - 292 * scale) / 2
    if name in MENU_BAR:
        return round(MENU_BAR[name][0] * scale), round(MENU_BAR[name][1] * scale)
    cx, cy = control_centres(ui_path)[name]
    return round(x0 + cx * scale), round(y0 + cy * scale)


# wvkbd's two layers as the session starts it (-l cyrillic,full): each row its keys, a key its
# label (None: a gap) and width. A layer's rows share its height equally, a row's keys its width
# in proportion.
WVKBD = {
    "cyrillic": [
        [(c, 1) for c in "1234567890юэё"],
        [(c, 1) for c in "йцукенгшщзх"] + [("ъ", 0.5)],
        [(c, 1) for c in "фывапролдж"],
        [("Shift", 1.5)] + [(c, 1) for c in "ячсмитьб"] + [("BackSpace", 1.5)],
        [("Layer", 1), ("Cmp", 1), (",", 1), (" ", 4), (".", 1), ("Enter", 2)],
    ],
    "full": [
        [("Esc", 1), ("Ctr", 1), ("Up", 1), ("Down", 1), ("Left", 1), ("Right", 1), ("'", 1),
         ("-", 1), ("/", 1), ("Tab", 1)],
        [(c, 1) for c in "1234567890"],
        [(c, 1) for c in "qwertyuiop"],
        [(None, 0.5)] + [(c, 1) for c in "asdfghjkl"] + [(None, 0.5)],
        [("Shift", 1.5)] + [(c, 1) for c in "zxcvbnm"] + [("BackSpace", 1.5)],
        [("Layer", 1.5), ("Cmp", 1), (",", 1), (" ", 4), (".", 1), ("Enter", 1.5)],
    ],
}
WVKBD_LAYERS = ["cyrillic", "full"]


def key_on_screen(layer, label, width, height):
    """The centre of a key of a layer on the screen, or None where the layer has no such key."""
    rows = WVKBD[layer]
    top = height - keyboard_height(height)
    row_height = keyboard_height(height) / len(rows)
    for r, row in enumerate(rows):
        units = sum(w for _, w in row)
        x = 0
        for name, w in row:
            if name == label:
                return round((x + w / 2) * width / units), round(top + (r + 0.5) * row_height)
            x += w
    return None


class TouchScreen:
    """Taps and swipes on the till's touch screen, in pixels of a screen of the given size."""

    def __init__(self, agent, width, height):
        self.agent, self.width, self.height = agent, width, height
        self.commands = []

    def tap(self, x, y, ms=30):
        self.commands.append(f"tap {x / self.width:.5f} {y / self.height:.5f} {ms}")

    def swipe(self, x1, y1, x2, y2, ms=300):
        self.commands.append(f"swipe {x1 / self.width:.5f} {y1 / self.height:.5f} "
                             f"{x2 / self.width:.5f} {y2 / self.height:.5f} {ms}")

    def wait(self, ms):
        self.commands.append(f"wait {ms}")

    def send(self):
        """Sends the gathered commands at once, and waits while the machine's touch screen plays
        them in turn."""
        if self.commands:
            text = "\n".join(self.commands) + "\n"
            self.agent.run(f"printf '%s' '{text}' >{TOUCH_FIFO}")
            played = 0
            for command in self.commands:
                words = command.split()
                played += int(words[-1]) if words[0] in ("tap", "swipe", "wait") else 0
            time.sleep(played / 1000 + 0.2)
        self.commands = []


def keyboard_taps(touch, folder, text):
    """Taps the keys that type a text on wvkbd, moving between its layers with its layer key and
    pressing its Shift (which holds for one key) before a capital. The current layer is kept in
    FOLDER/wvkbd-layer. Names of keys ("Enter", "Ctr", "BackSpace") are given as "<Enter>"."""
    state = os.path.join(folder, "wvkbd-layer")
    layer = open(state).read() if os.path.exists(state) else WVKBD_LAYERS[0]
    items = []
    i = 0
    while i < len(text):
        if text[i] == "<" and ">" in text[i + 1:]:
            end = text.index(">", i)
            items.append(text[i + 1:end])
            i = end + 1
        else:
            items.append(text[i])
            i += 1
    names = {"space": " "}
    for item in items:
        item = names.get(item, item)
        if item == "Layer":  # the layer key itself: the next layer
            touch.tap(*key_on_screen(layer, "Layer", touch.width, touch.height))
            touch.wait(150)
            layer = WVKBD_LAYERS[(WVKBD_LAYERS.index(layer) + 1) % len(WVKBD_LAYERS)]
            continue
        lower = item.lower() if len(item) == 1 else item
        for _ in WVKBD_LAYERS:
            if key_on_screen(layer, lower, touch.width, touch.height):
                break
            touch.tap(*key_on_screen(layer, "Layer", touch.width, touch.height))
            touch.wait(150)
            layer = WVKBD_LAYERS[(WVKBD_LAYERS.index(layer) + 1) % len(WVKBD_LAYERS)]
        else:
            raise Failure(f"no key of the on-screen keyboard types {item!r}")
        if lower != item:
            touch.tap(*key_on_screen(layer, "Shift", touch.width, touch.height))
            touch.wait(150)
        touch.tap(*key_on_screen(layer, lower, touch.width, touch.height))
        touch.wait(150)
    with open(state, "w") as f:
        f.write(layer)


def touch_latency(folder, width, height, count, field, keys):
    """Taps keys of the on-screen keyboard in turn, COUNT times in all, with the focus in a field
    of the form, and times each from the tap's command started through the guest agent to the
    field's change on the screen (QMP's screendumps taken one after another, each the time of
    one at most late). The agent's own round trip for a command that does nothing, and a
    screendump's time, are given too."""
    import statistics
    agent = GuestAgent(os.path.join(folder, "agent.sock"))
    if not agent.connect(60):
        raise Failure("the guest agent does not answer")
    qmp = Qmp(os.path.join(folder, "qmp.sock"))
    ui = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../src/window/Unit1.ui")
    fx, fy = control_on_screen(field, width, height, ui)
    scale = scale_for(width, height - keyboard_height(height))
    top, bottom = int(fy - 12 * scale), int(fy + 12 * scale)
    path = os.path.join(folder, "latency.ppm")

    def field_rows():
        qmp.command("screendump", filename=path)
        screen = Screen(path)
        row = screen.width * 3
        return screen.pixels[top * row:bottom * row]

    taps, trips, dumps = [], [], []
    for i in range(count):
        before = field_rows()
        x, y = key_on_screen("cyrillic", keys[i % len(keys)], width, height)
        command = f"printf 'tap {x / width:.5f} {y / height:.5f} 30\\n' >{TOUCH_FIFO}"
        # The command is started, not waited for: the screen is watched meanwhile.
        started = time.monotonic()
        pid = agent.call("guest-exec", path="/bin/sh", arg=["-c", command])["pid"]
        while True:
            dumped = time.monotonic()
            changed = field_rows() != before
            dumps.append(time.monotonic() - dumped)
            if changed:
                break
            if time.monotonic() - started > 20:
                raise Failure(f"tap {i + 1}: the field did not change within 20 s")
        taps.append(time.monotonic() - started)
        agent.call("guest-exec-status", pid=pid)
        time.sleep(0.3)
        started = time.monotonic()
        pid = agent.call("guest-exec", path="/bin/true")["pid"]
        while not agent.call("guest-exec-status", pid=pid).get("exited"):
            pass
        trips.append(time.monotonic() - started)

    def ms(values):
        return f"median {statistics.median(values) * 1000:.0f} ms, worst {max(values) * 1000:.0f} ms"
    return (f"{count} taps: {ms(taps)}; the guest agent's round trip {ms(trips)}; "
            f"a screendump {ms(dumps)}")


def main(argv):
    """tillvm.py FOLDER ACTION ARGUMENTS: FOLDER holds the machine's sockets (qmp.sock, agent.sock)
    and what the actions keep between calls (the keyboard's layout, the last screen)."""
    folder, action, args = argv[1], argv[2], argv[3:]
    # (key and type: --display ID first sends the keys through the keyboard plugged in for the
    # display device of that ID.)
    display = None
    if action in ("key", "type") and args[:1] == ["--display"]:
        display, args = args[1], args[2:]
    if action == "key":  # key COMBO...: each key names joined by "+" ("ctrl+alt+f2", "Tab")
        qmp = Qmp(os.path.join(folder, "qmp.sock"))
        for combo in args:
            send_keys(qmp, [qcode(k) for k in combo.split("+")], display)
    elif action == "type":  # type TEXT: Russian letters on the Russian layout (Alt+Shift)
        qmp = Qmp(os.path.join(folder, "qmp.sock"))
        state = os.path.join(folder, "layout")
        layout = open(state).read() if os.path.exists(state) else "us"

        def switch(to):
            nonlocal layout
            if layout != to:
                send_keys(qmp, ["alt", "shift"], display)
                layout = to
                with open(state, "w") as f:
                    f.write(layout)
                time.sleep(0.2)

        for c in args[0]:
            lower = c.lower()
            if lower in RU:
                switch("ru")
                code = RU[lower]
            elif lower in US:
                switch("us")
                code = US[lower]
            else:
                raise Failure(f"no key types {c!r}")
            send_keys(qmp, (["shift"] if c != lower else []) + [code], display)
        switch("us")
    elif action == "screen":  # screen NAME: keeps NAME.ppm (and NAME.png), prints its mean grey
        qmp = Qmp(os.path.join(folder, "qmp.sock"))
        path = os.path.join(folder, args[0] + ".ppm")
        qmp.command("screendump", filename=path)
        screen = Screen(path)
        if len(args) > 1:
            screen.png(args[1])
        print(f"{screen.grey():.3f}")
    elif action == "plug":  # plug ID DISPLAY: a USB keyboard plugged in, for that display alone
        qmp = Qmp(os.path.join(folder, "qmp.sock"))
        qmp.command("device_add", driver="usb-kbd", id=args[0], display=args[1])
    elif action == "differ":  # differ A B: how many pixels of two kept screens differ
        a = Screen(os.path.join(folder, args[0] + ".ppm"))
        b = Screen(os.path.join(folder, args[1] + ".ppm"))
        print(a.differing(b))
    elif action == "agent":  # agent LIMIT: waits until the guest agent answers
        if not GuestAgent(os.path.join(folder, "agent.sock")).connect(float(args[0])):
            raise Failure(f"the guest agent did not answer within {args[0]} s")
    elif action == "run":  # run COMMAND: inside, as root; its output, and its exit code
        agent = GuestAgent(os.path.join(folder, "agent.sock"))
        if not agent.connect(60):
            raise Failure("the guest agent does not answer")
        code, out, err = agent.run(args[0], limit=300, check=False)
        sys.stdout.write(out)
        sys.stderr.write(err)
        return code
    elif action == "events":  # events FILE: QEMU's events, one a line, until the machine ends
        events = Qmp(os.path.join(folder, "events.sock"))
        with open(args[0], "a") as log:
            while True:
                try:
                    event = events.receive(3600)
                except (Failure, OSError):
                    return 0  # the machine has ended
                if event and "event" in event:
                    stamp = event.get("timestamp", {})
                    log.write(f"{stamp.get('seconds', 0)}.{stamp.get('microseconds', 0):06d} "
                              f"{event['event']} {json.dumps(event.get('data', {}), sort_keys=True)}\n")
                    log.flush()
    elif action == "fire":  # fire COMMAND: inside, as root, not waited for (it may end the machine)
        agent = GuestAgent(os.path.join(folder, "agent.sock"))
        if not agent.connect(60):
            raise Failure("the guest agent does not answer")
        agent.channel.send({"execute": "guest-exec", "arguments": {"path": "/bin/sh", "arg": ["-c", args[0]]}})
        agent.channel.receive(5)  # its process id, unless the command ended the machine first
    elif action == "cut-when":  # cut-when LIMIT COMMAND: the power cut once COMMAND inside ends
        # The command waits inside for the moment (a line in a log, a file); the machine ends
        # within moments of its end: the agent's status is asked for every 20 ms, and QMP is
        # connected beforehand. Prints how long after the command's end QEMU was told to quit.
        qmp = Qmp(os.path.join(folder, "qmp.sock"))
        agent = GuestAgent(os.path.join(folder, "agent.sock"))
        if not agent.connect(60):
            raise Failure("the guest agent does not answer")
        pid = agent.call("guest-exec", path="/bin/sh", arg=["-c", args[1]],
                         **{"capture-output": True})["pid"]
        deadline = time.monotonic() + float(args[0])
        while True:
            status = agent.call("guest-exec-status", pid=pid)
            if status.get("exited"):
                seen = time.monotonic()
                break
            if time.monotonic() > deadline:
                raise Failure(f"inside, \"{args[1]}\" did not end within {args[0]} s: no cut")
            time.sleep(0.02)
        if status.get("exitcode", -1) != 0:
            err = base64.b64decode(status.get("err-data", "")).decode("utf-8", "replace")
            raise Failure(f"inside, \"{args[1]}\" ended with {status.get('exitcode')}: {err.strip()}: no cut")
        try:
            qmp.command("quit")
        except Failure:
            pass
        print(f"{time.monotonic() - seen:.3f}")
    elif action == "size":  # size NAME: the width and height of a kept screen
        screen = Screen(os.path.join(folder, args[0] + ".ppm"))
        print(screen.width, screen.height)
    elif action == "touch":  # touch W H GESTURE...: taps and swipes on a W x H screen (below)
        agent = GuestAgent(os.path.join(folder, "agent.sock"))
        if not agent.connect(60):
            raise Failure("the guest agent does not answer")
        width, height = int(args[0]), int(args[1])
        touch = TouchScreen(agent, width, height)
        ui = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../src/window/Unit1.ui")
        for gesture in args[2:]:
            # NAME (a control of the form), key:TEXT (typed on the on-screen keyboard),
            # at:X,Y[,MS], swipe:X1,Y1,X2,Y2[,MS], wait:MS
            kind, _, rest = gesture.partition(":")
            if not rest:
                touch.tap(*control_on_screen(kind, width, height, ui))
                touch.wait(300)
            elif kind == "key":
                keyboard_taps(touch, folder, rest)
            elif kind == "at":
                touch.tap(*(int(v) for v in rest.split(",")))
            elif kind == "swipe":
                touch.swipe(*(int(v) for v in rest.split(",")))
            elif kind == "wait":
                touch.wait(int(rest))
            else:
                raise Failure(f"no gesture {gesture}")
        touch.send()
    elif action == "latency":  # latency W H N FIELD KEY...: N taps, each to its change on screen
        print(touch_latency(folder, int(args[0]), int(args[1]), int(args[2]), args[3], args[4:]))
    elif action == "where":  # where W H NAME: where a control of the form is on a touch till
        ui = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../src/window/Unit1.ui")
        width, height = int(args[0]), int(args[1])
        spot = (control_on_screen(args[2], width, height, ui) if ":" not in args[2] else
                key_on_screen(*args[2].split(":", 1), width, height))
        print(*spot)
    elif action == "quit":  # quit: the machine ends at once, as if its plug were pulled
        qmp = Qmp(os.path.join(folder, "qmp.sock"))
        # Waited for: QEMU drops a command whose client has gone before it was read.
        try:
            qmp.command("quit")
        except Failure:
            pass  # the answer may be lost with the machine
    else:
        raise Failure(f"no action {action}")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except Failure as failure:
        sys.exit(f"tillvm: {failure}")
