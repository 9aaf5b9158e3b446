"""A till's disk image booted in QEMU as a machine of its own, driven from outside as a person at the
till would drive it: keys of a physical keyboard (QMP's send-key, which the machine's PS/2
controller delivers as scancodes), the screen read from the machine's display (QMP's screendump),
and the inside seen through the QEMU guest agent of the test's image. Used by
tools/stages/till-vm-test."""

import base64
import json
import os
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
        self.sync_id = 0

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
         "End": "end", "Home": "home"}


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
