# The latency benchmark's measuring half, run by bench/latency under its X session: the cases,
# the keys sent through the storm's X driver, and each case's distribution printed.
import math, os, statistics, subprocess, sys, time

from Xlib import X
from Xlib.ext import damage

from storm.failure import Failure
from storm.xdriver import XDriver

runs = max(3, int(sys.argv[1]))
exe, work = sys.argv[2], sys.argv[3]
MIB = 1 << 20

x = XDriver("latency")
# Map events of new frames too (the answers to pings go to the root window as well).
x.watch_new_windows()
NET_WM_USER_TIME = x.atom["_NET_WM_USER_TIME"]

def shot():
    if os.environ.get("NALEYKA_LATENCY_SHOT"):
        subprocess.run(["import", "-window", "root", os.environ["NALEYKA_LATENCY_SHOT"]])

def alive():
    if app.poll() is not None:
        log.seek(0)
        sys.exit(f"latency: the program ended with {app.returncode}: {log.read()[-2000:]}")

def wait(predicate, limit=60.0, what="an event"):
    """Waits for an X event the predicate accepts; returns the time it was read."""
    if x.pump(predicate, limit, alive) is None:
        shot()
        sys.exit(f"latency: no {what} within {limit} s")
    return time.monotonic()

def mapped(e):
    return e.type == X.MapNotify

def idle():
    """Waits until the program has handled everything sent so far, its repaints included. Returns
    the time the last answer was read."""
    x.idle(main, alive)
    return time.monotonic()

def wait_focus(predicate, what):
    """Keys go to the window with the focus, which the window manager hands over a little after a
    box opens or closes: wait for it."""
    for _ in range(2000):
        if predicate(x.input_focus()):
            return
        time.sleep(0.005)
    sys.exit(f"latency: the focus did not go to {what}")

def in_box(w):
    """Whether the focus is in a box: in a window, and not the main one."""
    return w not in (X.NONE, X.PointerRoot, x.root.id, main)

def close_box(timed=False):
    """Closes the box by Escape; if timed, returns the milliseconds until the program was idle
    again, the main window repainted as active."""
    wait_focus(in_box, "the box")
    ms = None
    if not timed:
        x.tap("Escape")
    else:
        ms = key_to_idle("Escape")
    wait_focus(lambda w: w == main, "the main window")
    idle()
    return ms

last_key = 0.0
def keyed():
    """The time a measured key is sent, kept for the trace."""
    global last_key
    last_key = time.monotonic()
    return last_key

def handled(combo):
    """Sends a key and waits until the program has handled it, and the repaints it caused; returns
    the times the key was sent and the program was idle again."""
    # The key reaches the program through the server's input queue, the pings do not: under load
    # a ping can overtake the key, and the key's work would then fall into whatever is measured
    # next. The program stamps the focused window with the key's time (_NET_WM_USER_TIME) as it
    # reads it, so the pings go out only once that has happened.
    target = x.input_focus()
    x.watch_properties(target)
    x.drain()
    start = time.monotonic()
    x.tap(combo)
    wait(lambda e: (e.type == X.PropertyNotify and e.window.id == target and
                    e.atom == NET_WM_USER_TIME), what="key read by the program")
    end = idle()
    x.watch_properties(target, False)
    return start, end

def key_to_idle(combo):
    """Milliseconds from the key to the program being idle again, the key's repaints done."""
    global last_key
    last_key, end = handled(combo)
    return (end - last_key) * 1000

x.d.damage_query_version()
DAMAGE_NOTIFY = x.d.extension_event.DamageNotify

def key_to_box(combo, timed_close=False):
    """Milliseconds from the key to the box's frame being mapped, to the box's first drawing (None
    if it was drawn before it could be watched) and to the program being idle again, with the
    box up and the main window repainted as inactive; the box is then closed."""
    x.drain()
    start = keyed()
    x.tap(combo)
    # The box's own window is made at the root, then framed by the window manager; what the
    # program draws into it is reported by the X server's Damage extension.
    watched = []
    map_time = paint_time = None
    def event(e):
        nonlocal map_time, paint_time
        now = time.monotonic()
        if e.type == X.CreateNotify and not watched:
            watched.append(e.window.damage_create(damage.DamageReportNonEmpty))
            x.d.flush()
        elif e.type == X.MapNotify and map_time is None:
            map_time = now
        elif e.type == DAMAGE_NOTIFY and paint_time is None:
            paint_time = now
        return map_time is not None and paint_time is not None
    wait(lambda e: event(e) or map_time is not None, what="box")
    # A box drawn before its damage was watched would never report: the wait for its drawing
    # ends a second after the map.
    if paint_time is None:
        x.pump(event, 1.0, alive)
    if watched:
        x.d.damage_destroy(watched[0])
    wait_focus(in_box, "the box")
    idle_time = idle()
    closed_ms = close_box(timed_close)
    return (start, (map_time - start) * 1000,
            None if paint_time is None else (paint_time - start) * 1000,
            (idle_time - start) * 1000, closed_ms)

def clipboard(path):
    """Puts a file's text on the clipboard (xclip serves it until the next one)."""
    subprocess.run(["xclip", "-selection", "clipboard", "-i", path], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Wait until xclip owns the selection, or Shift+Insert would paste the previous text.
    for _ in range(100):
        got = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True)
        if got.returncode == 0 and len(got.stdout) == os.path.getsize(path):
            return
        time.sleep(0.05)
    sys.exit("latency: xclip did not take the text")

def text_file(name, text):
    path = os.path.join(work, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path

# A name of 1 MiB (Cyrillic letters, no blank: one word), and an amount of 1 MiB of digits.
name_mib = text_file("name", ("Иванов" * (MIB // 12 + 1))[: MIB // 2])
amount_mib = text_file("amount", "7" * MIB)
amount_500 = text_file("500", "500")
short_name = text_file("short", "Иванов")

log = open(os.path.join(work, "naleyka.log"), "w+")
app = subprocess.Popen([exe], stdout=log, stderr=subprocess.STDOUT)
main = x.find_window(app.pid, "Налейка", alive)
if main is None:
    sys.exit("latency: the main window did not appear")
if not x.make_active(main):
    sys.exit("latency: the main window did not become active")
time.sleep(0.3)

def keys(*combos):
    for combo in combos:
        handled(combo)

def to_names():                      # card chosen: Tab, Tab to "Далее"
    keys("Tab", "Tab", "Return", "Tab", "Tab", "Tab")   # then "Назад", "Анулировать", surname

def names_to_amount():               # from the patronymic field
    keys("Tab", "Tab", "Return",     # "Выход", "Далее": on to the grades (92 after the Down)
         "Tab", "Tab", "Tab", "Down", "Tab", "Tab", "Return", "Tab", "Tab", "Tab")

def paste(path):
    clipboard(path)
    keys("shift+Insert")

def fill_names(path):
    clipboard(path)
    keys("shift+Insert", "Tab", "shift+Insert", "Tab", "shift+Insert")

results = {}
def record(case, ms, key=None):
    # With the key's time on the monotonic clock, which `perf record -k CLOCK_MONOTONIC` shares, so
    # that a slow run's samples can be cut out of a system-wide profile.
    if os.environ.get("NALEYKA_LATENCY_TRACE"):
        print(f"{case}: {ms:.1f} ms, key at {key or last_key:.6f}", file=sys.stderr)
    results.setdefault(case, []).append(ms)

def record_box(case, times):
    """A box's key time and times: to its frame mapped, to its first drawing where that was seen, to the program
    being idle with the box up, and from its Escape to the program idle again where timed."""
    key, mapped_ms, drawn_ms, idle_ms, closed_ms = times
    record(case, mapped_ms, key)
    if drawn_ms is not None:
        record(case + ", drawn", drawn_ms, key)
    record(case + ", idle", idle_ms, key)
    if closed_ms is not None:
        record(case + ", Escape to idle", closed_ms)

def measure():
    # The program starts on the first page with the focus on the card choice.
    idle()
    for run in range(runs):
        # A plain purchase with the card: short names, 500.
        to_names()
        fill_names(short_name)
        names_to_amount()
        paste(amount_500)
        keys("Tab", "Tab")                                    # "Выход", "Готово"
        record_box("receipt, card, 500", key_to_box("Return"))
        # A pasted 1 MiB amount: the error box. The focus is still on "Готово".
        keys("Tab", "Tab", "Tab")                             # "Назад", "Анулировать", the amount
        clipboard(amount_mib)
        record("paste 1 MiB into the amount field", key_to_idle("shift+Insert"))
        record("key typed in the amount field holding 1 MiB", key_to_idle("1"))
        record("Tab out of the amount field holding 1 MiB", key_to_idle("Tab"))
        keys("Tab")
        record_box("error box, 1 MiB amount", key_to_box("Return", timed_close=True))
        # Back to the names: three 1 MiB names, amount 500.
        keys("Tab", "Return", "Return")                       # "Назад" twice, the focus stays on it
        keys("Tab", "Tab")                                    # "Анулировать", surname
        clipboard(name_mib)
        record("paste 1 MiB into a name field", key_to_idle("shift+Insert"))
        record("key typed in a name field holding 1 MiB", key_to_idle("a"))
        keys("Tab", "shift+Insert", "Tab", "shift+Insert")
        names_to_amount()
        paste(amount_500)
        keys("Tab", "Tab")
        record_box("receipt, three 1 MiB names", key_to_box("Return"))
        # Its copy by Ctrl+C: a box whose text is about 3 MiB.
        x.drain()
        x.tap("Return")
        wait(mapped, what="box")
        idle()
        wait_focus(in_box, "the box")
        record("Ctrl+C in a box of 3 MiB", key_to_idle("ctrl+c"))
        close_box()
        # Cancel with all four fields full: the amount is 500 here, make it 1 MiB.
        keys("Tab", "Tab", "Tab")
        paste(amount_mib)
        keys("Tab", "Tab", "Tab", "Tab")                      # "Выход", "Готово", "Назад", "Анулировать"
        record("Cancel with four full fields", key_to_idle("Return"))
        # Cancel leaves the focus on the window: Tab reaches the card choice.
        keys("Tab")

try:
    measure()
except Failure as failure:  # a ping unanswered, input the X server did not take
    shot()
    sys.exit(f"latency: {failure.detail}")

app.terminate()
app.wait()

def percentile(values, p):
    """The nearest-rank percentile: the smallest value that p % of the runs do not exceed."""
    ordered = sorted(values)
    return ordered[max(0, math.ceil(p / 100 * len(ordered)) - 1)]

print(f"latency from the key, {runs} runs each (box cases until the box is mapped, until it is"
      " first drawn, and until the program is idle with it up; the others until the program is"
      " idle again), in ms:")
print(f"  {'':45} {'median':>8} {'90th':>8} {'99th':>8} {'worst':>8}  worst runs (from 1)")
for case, values in results.items():
    worst = sorted(range(len(values)), key=lambda i: values[i], reverse=True)[:3]
    print(f"  {case:45} {statistics.median(values):8.1f} {percentile(values, 90):8.1f}"
          f" {percentile(values, 99):8.1f} {max(values):8.1f}  "
          + ", ".join(f"{i + 1}: {values[i]:.1f}" for i in worst))
