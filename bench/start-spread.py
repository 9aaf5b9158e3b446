# The measuring half of bench/start-spread: starts the program again and again and waits, without
# polling, for its main window to be mapped. On X11 that is the MapNotify of the window manager's
# frame, seen on the root window (Xlib through ctypes, as bench/startup); on Wayland sway's
# "window new" event on its IPC socket (SWAYSOCK), sent when the window is first mapped.
#
# With x11-new each start gets an X server and window manager of its own, started as the tests start
# theirs (Xvfb -displayfd, then openbox, the program once openbox has run its start-up command, or
# with SPREAD_EARLY_WM=1 as soon as it has announced itself on the root window); the time counted is
# still the program's alone.
#
#   start-spread.py x11|x11-new|wayland STARTS PROGRAM TIMEOUT [cold] [RAW-FILE] [USER]
import ctypes
import json
import math
import os
import pwd
import select
import signal
import socket
import statistics
import struct
import subprocess
import sys
import time

platform, starts, program, timeout = sys.argv[1], int(sys.argv[2]), sys.argv[3], float(sys.argv[4])
cold = sys.argv[5] == "cold" if len(sys.argv) > 5 else False
raw_file = sys.argv[6] if len(sys.argv) > 6 else ""
user = sys.argv[7] if len(sys.argv) > 7 else ""

libc = ctypes.CDLL(None, use_errno=True)
# Whatever the program starts and leaves behind (libdbus's dbus-launch leaves a bus and its
# babysitter) becomes this process's child, so that each start can end all of it.
PR_SET_CHILD_SUBREAPER = 36
libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


class X11Watch:
    SUBSTRUCTURE_NOTIFY = 1 << 19
    MAP_NOTIFY = 19

    class MapEvent(ctypes.Structure):
        # XMapEvent, padded to the size of the XEvent union.
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                    ("override_redirect", ctypes.c_int), ("pad", ctypes.c_long * 24)]

    PROPERTY_CHANGE = 1 << 22

    def __init__(self, name=None):
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
            ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        x11.XFree.argtypes = [ctypes.c_void_p]
        self.x11 = x11
        self.display = x11.XOpenDisplay(name)
        if not self.display:
            sys.exit("start-spread: cannot open the display")
        self.root = x11.XDefaultRootWindow(self.display)
        x11.XSelectInput(self.display, self.root, self.SUBSTRUCTURE_NOTIFY | self.PROPERTY_CHANGE)
        x11.XSync(self.display, 1)
        self.fd = x11.XConnectionNumber(self.display)

    def close(self):
        self.x11.XCloseDisplay(self.display)

    def wait_for_window_manager(self, deadline):
        """Waits until a window manager has announced itself on the root window, as start_x in
        xsession.sh waits for openbox."""
        atom = self.x11.XInternAtom(self.display, b"_NET_SUPPORTING_WM_CHECK", 0)
        kind, size, items, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        while time.monotonic() < deadline:
            self.x11.XGetWindowProperty(self.display, self.root, atom, 0, 1, 0, 0, kind,
                                        size, items, after, data)
            if data:
                self.x11.XFree(data)
            if items.value:
                self.reset()
                return True
            select.select([self.fd], [], [], 0.1)
            self.reset()
        return False

    def reset(self):
        self.x11.XSync(self.display, 1)  # drops the events of earlier starts

    def mapped(self):
        """Whether a top-level window was mapped among the events that came in."""
        event = self.MapEvent()
        while self.x11.XPending(self.display):
            self.x11.XNextEvent(self.display, ctypes.byref(event))
            if event.type == self.MAP_NOTIFY and not event.override_redirect:
                return True
        return False


class SwayWatch:
    MAGIC = b"i3-ipc"
    SUBSCRIBE = 2
    WINDOW_EVENT = 0x80000003

    def __init__(self):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(os.environ["SWAYSOCK"])
        self.send(self.SUBSCRIBE, json.dumps(["window"]).encode())
        kind, reply = self.receive()
        if not json.loads(reply).get("success"):
            sys.exit("start-spread: sway refused the subscription")
        self.sock.setblocking(False)
        self.fd = self.sock.fileno()
        self.buffer = b""

    def send(self, kind, payload):
        self.sock.sendall(self.MAGIC + struct.pack("=II", len(payload), kind) + payload)

    def receive(self):
        header = self.read_exactly(14)
        length, kind = struct.unpack("=II", header[6:])
        return kind, self.read_exactly(length)

    def read_exactly(self, size):
        data = b""
        while len(data) < size:
            chunk = self.sock.recv(size - len(data))
            if not chunk:
                sys.exit("start-spread: sway closed its IPC socket")
            data += chunk
        return data

    def reset(self):
        self.drain()

    def drain(self):
        while True:
            try:
                chunk = self.sock.recv(65536)
            except BlockingIOError:
                return
            if not chunk:
                sys.exit("start-spread: sway closed its IPC socket")
            self.buffer += chunk

    def mapped(self):
        self.drain()
        found = False
        while len(self.buffer) >= 14:
            length, kind = struct.unpack("=II", self.buffer[6:14])
            if len(self.buffer) < 14 + length:
                break
            payload, self.buffer = self.buffer[14:14 + length], self.buffer[14 + length:]
            if kind == self.WINDOW_EVENT and json.loads(payload).get("change") == "new":
                found = True
        return found


def descendants_left(keep):
    """The processes reparented to this one (and not yet reaped) that a start left behind."""
    left = []
    me = str(os.getpid())
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if fields[1] == me and int(entry) not in keep:
            left.append(int(entry))
    return left


def end_everything(process):
    """Ends the program and whatever it started, and reaps them all."""
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    keep = {process.pid for process in session.processes} if session else set()
    for _ in range(50):
        left = descendants_left(keep)
        if not left:
            return
        for pid in left:
            try:
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)
            except (ProcessLookupError, ChildProcessError):
                pass


def mapped_files(pid):
    """The files a running program has mapped: its libraries and plugins, fonts and caches."""
    files = set()
    with open(f"/proc/{pid}/maps") as maps:
        for line in maps:
            path = line.split(maxsplit=5)[5].strip() if len(line.split(maxsplit=5)) == 6 else ""
            if path.startswith("/") and os.path.isfile(path):
                files.add(path)
    return files


def drop_from_page_cache(files):
    for path in files:
        try:
            fd = os.open(path, os.O_RDONLY)
        except OSError:
            continue
        try:
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        finally:
            os.close(fd)


def font_files():
    files = set()
    for top in ("/usr/share/fonts", "/var/cache/fontconfig"):
        for folder, _, names in os.walk(top):
            files.update(os.path.join(folder, name) for name in names)
    return files


early_window_manager = os.environ.get("SPREAD_EARLY_WM") == "1"


class X11Session:
    """An X server and window manager of a start's own, for x11-new."""

    def __init__(self):
        self.processes = []
        self.watch = None

    def open(self):
        read_end, write_end = os.pipe()
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                   os.environ.get("SPREAD_SCREEN", "1280x1024") + "x24", "-nolisten", "tcp"], pass_fds=[write_end],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.processes = [server]
        # The number and its newline come in two writes, and Xvfb ends when it cannot write the
        # second: the pipe stays open until the whole line is in.
        line = b""
        deadline = time.monotonic() + 10
        while not line.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read_end], [], [], 0.1)
            chunk = os.read(read_end, 32) if ready else b""
            if ready and not chunk:
                break
            line += chunk
        number = line.decode().strip()
        os.close(read_end)
        if not number:
            sys.exit("start-spread: Xvfb did not start")
        os.environ["DISPLAY"] = f":{number}"
        started = os.path.join(os.environ["HOME"], "openbox-started")
        if os.path.exists(started):
            os.unlink(started)
        self.processes.append(subprocess.Popen(["openbox", "--sm-disable", "--startup",
                                                f"touch {started}"],
                                               stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))
        self.watch = X11Watch(f":{number}".encode())
        deadline = time.monotonic() + 30
        if not self.watch.wait_for_window_manager(deadline):
            sys.exit("start-spread: openbox did not take the screen")
        # As start_x waits, unless told to start the program as soon as openbox announces itself.
        while not early_window_manager and not os.path.exists(started):
            if time.monotonic() > deadline:
                sys.exit("start-spread: openbox did not run its start-up command")
            time.sleep(0.01)
        return self.watch

    def close(self):
        self.watch.close()
        for process in reversed(self.processes):
            process.terminate()
            process.wait()


watch = X11Watch() if platform == "x11" else SwayWatch() if platform == "wayland" else None
session = X11Session() if platform == "x11-new" else None
account = pwd.getpwnam(user) if user and user != pwd.getpwuid(os.getuid()).pw_name else None


# With SPREAD_DIAG set to a folder, what a start without a window left behind: how the program
# ended or, still running, where each of its threads stood; the X server's windows; the processes.
diagnosis = os.environ.get("SPREAD_DIAG", "")
failures = 0


def diagnose(process):
    global failures
    failures += 1
    commands = [["ps", "-o", "pid,ppid,stat,etime,wchan:20,args", "--ppid", str(os.getpid())],
                ["ps", "-L", "-o", "pid,tid,stat,wchan:30,comm", "-p", str(process.pid)]]
    if process.poll() is None:
        commands.append(["gdb", "-p", str(process.pid), "-batch", "-ex", "thread apply all bt 30"])
    if platform != "wayland":
        commands.append(["xwininfo", "-root", "-tree"])
    with open(os.path.join(diagnosis, f"failed-{failures}.txt"), "w") as out:
        out.write(f"start {len(times) + 1}: program {'ended with ' + str(process.returncode) if process.poll() is not None else 'still running'}; DISPLAY {os.environ.get('DISPLAY')}\n")
        if session:
            out.write(f"session: {[(p.args[0], p.pid, p.poll()) for p in session.processes]}\n")
        for command in commands:
            out.write(f"$ {' '.join(command)}\n")
            out.flush()
            subprocess.run(command, stdout=out, stderr=subprocess.STDOUT, timeout=60)


def start_once(evict=None):
    """Milliseconds from the start of the process to its mapped window (the time-out when none),
    and the files it had mapped."""
    global watch
    if evict:
        drop_from_page_cache(evict)
    if session:
        watch = session.open()
    watch.reset()
    extra = {}
    if account:
        extra = {"user": account.pw_uid, "group": account.pw_gid, "extra_groups": []}
    start = time.monotonic()
    process = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               **extra)
    deadline = start + timeout
    elapsed = None
    while elapsed is None:
        if watch.mapped():
            elapsed = (time.monotonic() - start) * 1000
            break
        remaining = deadline - time.monotonic()
        if remaining <= 0 or process.poll() is not None:
            elapsed = math.inf
            break
        select.select([watch.fd], [], [], min(remaining, 0.1))
    if math.isinf(elapsed) and diagnosis:
        diagnose(process)
    files = mapped_files(process.pid) if process.poll() is None else set()
    end_everything(process)
    if session:
        session.close()
    return elapsed, files


times = []
# One start first, which is not counted: it names the files a cold start reads.
_, files = start_once()
evict = (files | font_files()) if cold else None

started = time.monotonic()
for i in range(starts):
    ms, _ = start_once(evict)
    times.append(ms)
total = time.monotonic() - started

if raw_file:
    with open(raw_file, "w") as raw:
        raw.writelines(f"{ms:.1f}\n" for ms in times)

done = sorted(ms for ms in times if math.isfinite(ms))
failed = len(times) - len(done)


def percentile(share):
    # Nearest rank over every start; a failed start ranks above all others.
    rank = max(1, math.ceil(share * len(times)))
    return done[rank - 1] if rank <= len(done) else math.inf


def shown(ms):
    return f"> {timeout:.0f} s" if math.isinf(ms) else f"{ms:.0f} ms"


print(f"start-spread: {len(times)} starts in {total:.0f} s: median {shown(percentile(0.5))}, "
      f"90th percentile {shown(percentile(0.9))}, 99th {shown(percentile(0.99))}, "
      f"worst {shown(done[-1] if not failed else math.inf)}, best {shown(done[0]) if done else '-'}")
print(f"start-spread: over 1 s: {sum(1 for ms in times if ms > 1000)}; no window within "
      f"{timeout:.0f} s: {failed}; mean {statistics.fmean(done):.0f} ms" if done else "")
