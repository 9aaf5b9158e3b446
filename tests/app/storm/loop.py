"""The storm itself: lists of events run on the program, each on a freshly started one, with the
invariants checked after every event and, at each checkpoint, the scripted customer's receipt and
the memory."""

import json
import os
import time
from typing import NamedTuple

from Xlib import X

from customers import CARD

from .events import PAYLOADS, PRESSING
from .failure import Failure, ProgramEnded, TimeUp
from .log import say
from .program import Life
from .reader import Reader
from .receipt import CARD_RECEIPT, TITLE, check_copy
from .xdriver import XDriver

MAIN_TITLE = "Налейка"
# The program's X requests are answered within this time or it counts as hung. Generous: under
# the sanitizers a pasted megabyte takes seconds, and the machine runs other tests beside.
HANG_SECONDS = 60
# Memory, sampled at checkpoints, where the program is always in the same state (the first page,
# every field emptied by Cancel, which also drops the fields' undo history): once the program is a
# minute old, no checkpoint may find it more than this far above the first one after that minute.
# The margin holds what is freed but not yet given back in that state: the sanitizer's
# quarantine (set to 16 MB by storm.sh: the default 256 MB would fill over minutes and look like
# a leak), its per-thread caches and the allocator's partly used pages (a pasted 100,000 digits
# and their layout take megabytes), and Qt's caches (glyphs, the pixmap cache, 10 MB at most).
# A leak of 10 kB per event outgrows it within 5,000 events, four minutes of a storm.
MEMORY_MARGIN_KB = 48 * 1024
# The keys that type an amount's characters other than digits.
KEY_OF_CHARACTER = {",": "comma", ".": "period"}


class State(NamedTuple):
    """The program's windows after an event."""

    boxes: tuple  # its boxes' windows (one at most)
    popups: tuple  # its open menus' windows
    active: int  # the active window (None for none)
    main_there: bool  # whether its main window is still mapped
    others: tuple  # (window, caption) of any other window of the program's


class Storm:
    """Runs lists of events on the program, each on a freshly started one, and checks the
    invariants after every event (storm.sh tells which)."""

    def __init__(self, exe, work, settings):
        self.exe = exe
        self.work = work
        self.settings = settings
        self.x = XDriver("storm", HANG_SECONDS)
        self.reader = Reader(lambda: self.x.pump(seconds=0.002, alive=self.check_alive),
                             HANG_SECONDS)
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
        life = Life(self.exe, os.path.join(self.work, "naleyka.log"))
        self.life = life
        self.copied = None
        life.main = self.x.find_window(life.pid, MAIN_TITLE, self.check_alive)
        if life.main is None:
            raise Failure("start", "the main window did not appear")
        self.x.ping(life.main, self.check_alive)
        if not self.x.make_active(life.main):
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
        self.life.check_alive()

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
        return State(boxes=tuple(wid for wid, name in windows if name == TITLE),
                     popups=tuple(self.x.popups(pid)),
                     active=self.x.active(),
                     main_there=any(wid == self.life.main for wid, _ in windows),
                     others=tuple((wid, name) for wid, name in windows
                                  if name not in (TITLE, MAIN_TITLE)))

    def settle(self):
        """Waits until the program has handled everything sent and the windows stay as they are;
        returns their state."""
        previous = None
        for _ in range(8):
            self.x.idle(self.life.main, self.check_alive)
            self.x.wm_sync()
            state = self.snapshot()
            if state == previous:
                return state
            previous = state
        return previous

    def check(self, before):
        """The invariants after an event; returns the state. `before` is the state before it."""
        state = self.settle()
        if not state.main_there:
            # The main window closed: the program must end by itself, with status 0.
            deadline = time.monotonic() + HANG_SECONDS
            while time.monotonic() < deadline:
                self.check_alive()
                self.x.pump(seconds=0.05)
            raise Failure("hang at exit", "the main window closed, the program did not end")
        if len(state.boxes) > 1:
            raise Failure("two boxes", f"{len(state.boxes)} boxes open at once")
        if state.others:
            raise Failure("unknown window", f"a window of the program's that is neither the "
                          f"main window nor a box: {list(state.others)}")
        # The window that takes the input: the box while there is one, else the main window
        # (again, once a box has closed). The window manager may take a moment to move it, and
        # the program another to move its keyboard focus, which a screen reader follows: into
        # the box's button, and back to a control of the main window. (A menu that closes sends
        # no focus event: the control it was opened on never lost the focus.)
        had_box = bool(before and before.boxes)
        deadline = time.monotonic() + 5
        while True:
            want = state.boxes[0] if state.boxes else self.life.main
            if state.popups:
                focus_ok = True
            elif state.boxes:
                focus_ok = self.reader.focused() == 'push button "OK"'
            else:
                focus_ok = not had_box or self.reader.focus_in_window()
            if state.active == want and focus_ok:
                break
            if time.monotonic() > deadline:
                what = ("the box" if state.boxes else
                        "the main window after the box closed" if had_box else "the main window")
                if state.active != want:
                    raise Failure("not active", f"{what} is not the active window "
                                  f"(active: {state.active})")
                raise Failure("focus", f"{what} is active, the keyboard focus is not in it "
                              f"(a screen reader's focus: {self.reader.focused()})")
            self.x.pump(seconds=0.02, alive=self.check_alive)
            self.x.ping(self.life.main, self.check_alive)
            state = self.snapshot()
        # Each box is copied once, when first seen (X reuses window ids: a box is new when none
        # was open at the last look).
        if not state.boxes:
            self.copied = None
        elif state.boxes[0] != self.copied:
            self.check_box_copy(state.boxes[0])
        return state

    def check_box_copy(self, box):
        """Copies a box with Ctrl+C, once for each box, and checks the copy's form."""
        self.copied = box
        copy = self.copy_box()
        check_copy(copy)
        self.last_copy = copy

    def copy_box(self):
        self.key("ctrl+c")
        self.x.idle(self.life.main, self.check_alive)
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
        if kind == "key":
            if (event[1] in PRESSING and not state.boxes and
                    self.reader.focused_exit(bool(state.popups))):
                return False
            self.key(event[1])
        elif kind == "paste":
            self.x.offer(PAYLOADS[event[1]])
            self.key(event[2])
        elif kind == "click":
            _, fx, fy, pick, button, count = event
            target = state.popups[-1] if state.popups and pick < 0.6 else state.active
            rect = self.x.geometry(target) if target else None
            if rect is None:
                return True
            x, y = rect[0] + int(fx * rect[2]), rect[1] + int(fy * rect[3])
            if button == 1 and self.reader.exit_at(x, y, target == self.life.main,
                                                   target in state.popups):
                return False
            if target in state.boxes:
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
        if how == "alt+F4":
            self.key("alt+F4")
        elif how == "closebox":
            spot = self.x.close_box_of(state.active) if state.active else None
            if spot is not None:
                self.x.click(*spot)
        elif how == "button":
            self.x.click(*self.reader.center(self.reader.exit_button))
        elif how == "menu":
            self.x.click(*self.reader.center(self.reader.file_menu))
            if self.settle().popups:
                self.x.click(*self.reader.center(self.reader.exit_item))

    def run(self, events):
        """Runs the events on a fresh program, checking as it goes; raises Failure at the first
        invariant that fails, with the index of the event after which it was seen."""
        self.stop()
        self.x.drop_clipboard()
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
                    self.stop()
                    life_start = index + 1
                    if self.settings.trace:
                        say(f"{index}: {json.dumps(event, ensure_ascii=False)} -> the program "
                            "ended with status 0; started again")
                    self.start()
                    state = self.check(None)
                self.events_done += 1
                if self.settings.trace:
                    self.reader.sync()
                    say(f"{index}: {json.dumps(event, ensure_ascii=False)} -> " +
                        (f"boxes {state.boxes}, menus {state.popups}, active {state.active}, "
                         f"focus {self.reader.focus}" if sent else
                         "not sent: it would press Выход"))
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
            self.x.click(*self.reader.center(self.reader.exit_button))
            self.check(None)
        except ProgramEnded:
            self.stop()
            return
        raise Failure("close", "\"Выход\" did not end the program")

    # checkpoints

    def close_all(self):
        """Closes boxes and menus with Escape until none is open; checks each box on its way."""
        for _ in range(20):
            state = self.check(None)
            if not state.boxes and not state.popups:
                return state
            self.key("Escape")
        raise Failure("checkpoint", "Escape did not close the boxes and menus")

    def checkpoint(self):
        """Cancel, then the customer with the card (as customers.sh serves him), whose receipt must
        come exactly; the memory is sampled on the emptied first page."""
        self.close_all()
        # "Далее" first, so that "Анулировать" is enabled wherever the storm left the wizard.
        self.x.click(*self.reader.center(self.reader.next_button))
        self.close_all()
        self.x.click(*self.reader.center(self.reader.cancel_button))
        self.check(None)
        self.sample_rss()
        life = self.life
        life.checkpoint_rss.append(life.rss[-1])
        self.check_memory()
        script = [
            "Tab", "Tab", "Tab", "Return",  # the first choice, "Выход", "Далее": on to the names
            "Tab", "Tab", "Tab",  # "Назад", "Анулировать", the surname
            ("paste", CARD.surname), "Tab", ("paste", CARD.name), "Tab",
            ("paste", CARD.patronymic),
            "Tab", "Tab", "Return",  # "Выход", "Далее": on to the grades
            "Tab", "Tab", "Tab", "Down",  # grade 80; the arrow checks the next, the card's grade
            "Tab", "Tab", "Return",  # on to the amount
            "Tab", "Tab", "Tab",  # the amount field
            *(KEY_OF_CHARACTER.get(c, c) for c in CARD.amount),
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
            if self.settings.trace:
                say(f"checkpoint: {step} -> boxes {state.boxes}, menus {state.popups}, focus "
                    f"{self.reader.focused()}")
        if not state.boxes:
            raise Failure("checkpoint", "the scripted customer got no receipt box")
        copy = self.last_copy
        if copy != CARD_RECEIPT:
            raise Failure("checkpoint", f"the scripted customer's receipt: {copy!r}")
        self.key("Return")
        state = self.check(state)
        if state.boxes:
            raise Failure("checkpoint", "Return did not close the receipt")

    def check_memory(self):
        life = self.life
        after = [(age, rss) for age, rss in life.checkpoint_rss if age >= self.settings.warmup]
        if len(after) >= 2 and after[-1][1] > after[0][1] + MEMORY_MARGIN_KB:
            raise Failure("memory", f"VmRSS grew from {after[0][1]} kB at {after[0][0]} s to "
                          f"{after[-1][1]} kB at {after[-1][0]} s (margin "
                          f"{MEMORY_MARGIN_KB} kB)")
