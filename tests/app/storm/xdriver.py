"""The X side of driving the program: one connection to the X server that sends input through XTest
(keys, the pointer, pastes from a clipboard this process owns), reads the windows' state as the
window manager keeps it, and synchronises with the program by _NET_WM_PING round trips. The storm
drives the program through it, and so does bench/latency.

Needs python3-xlib (Debian's python3)."""

import select
import sys
import time

from Xlib import X, XK, Xatom, display as xdisplay, error as xerror
from Xlib.ext import xtest
from Xlib.protocol import event as xevent, request as xrequest

from .failure import Failure


class XDriver:
    """The X connection: input through XTest, the windows' state, pings, the clipboard.

    `who` starts its messages; the program counts as hung when it leaves a request unanswered
    for `hang_seconds`."""

    def __init__(self, who="storm", hang_seconds=60):
        self.who = who
        self.hang_seconds = hang_seconds
        self.d = xdisplay.Display()
        self.d.set_error_handler(self._x_error)
        if not self.d.has_extension("XTEST"):
            sys.exit(f"{who}: the X server has no XTEST")
        self.root = self.d.screen().root
        # Answers to pings come to the root window, sent to those who watch its structure.
        self.root.change_attributes(event_mask=X.StructureNotifyMask)
        atoms = ("WM_PROTOCOLS _NET_WM_PING _NET_WM_PID _NET_WM_NAME UTF8_STRING _NET_CLIENT_LIST "
                 "_NET_ACTIVE_WINDOW _NET_WM_USER_TIME _NET_WM_WINDOW_TYPE "
                 "_NET_WM_WINDOW_TYPE_TOOLTIP _NET_REQUEST_FRAME_EXTENTS _NET_FRAME_EXTENTS "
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
        print(f"{self.who}: X error {err}", file=sys.stderr)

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

    def drain(self):
        """Handles or drops every event that has come so far, after a round trip to the server."""
        self.d.sync()
        while self.d.pending_events():
            self._handle(self.d.next_event())

    def watch_new_windows(self):
        """Asks for the map events of the root's children (new frames, menus) too."""
        self.root.change_attributes(event_mask=X.StructureNotifyMask | X.SubstructureNotifyMask)
        self.d.sync()

    def watch_properties(self, wid, on=True):
        """Asks for a window's property changes (or stops asking)."""
        w = self.d.create_resource_object("window", wid)
        w.change_attributes(event_mask=X.PropertyChangeMask if on else X.NoEventMask)
        self.d.flush()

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
                sys.exit(f"{self.who}: no key for {name}")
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

    def tap(self, combo):
        """Presses and releases a key and its modifiers at once, without waiting for the server to
        take them in (a benchmark times from here)."""
        codes = self.codes(combo)
        for code in codes:
            xtest.fake_input(self.d, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(self.d, X.KeyRelease, code)
        self.d.flush()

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
            sys.exit(f"{self.who}: a pasted text over 240 kB needs the INCR protocol, which is not "
                     "here")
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
                      self.hang_seconds, alive)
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
                          self.hang_seconds, alive)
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

    def input_focus(self):
        """The id of the window with the keyboard focus (X.NONE, X.PointerRoot for none)."""
        focus = self.d.get_input_focus().focus
        return focus if isinstance(focus, int) else int(focus.id)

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

    def find_window(self, pid, name, alive=None):
        """Waits for a program's window of the given caption to be mapped and managed; returns its
        id, or None after the hang time."""
        deadline = time.monotonic() + self.hang_seconds
        while time.monotonic() < deadline:
            if alive is not None:
                alive()
            found = [wid for wid, caption in self.managed(pid) if caption == name]
            if found:
                return found[0]
            self.pump(seconds=0.05)
        return None

    def make_active(self, wid):
        """Waits for the window manager to make a new window active, asks it to after a second;
        returns whether the window became active within five."""
        for attempt in range(100):
            if self.active() == wid:
                return True
            if attempt == 20:
                self.activate(wid)
            self.pump(seconds=0.05)
        return False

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
                        self.hang_seconds, alive)
        if got is None:
            raise Failure("hang", f"no answer to a ping within {self.hang_seconds} s")

    def idle(self, wid, alive):
        """Two ping round trips: once the second is answered, the program has handled everything
        sent before the first, and what that made it post to itself (its repaints) too."""
        self.ping(wid, alive)
        self.ping(wid, alive)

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
