"""The screen reader's side: the program on the accessibility bus, its keyboard focus as its focus
events tell, and where its controls are."""

import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

from .failure import Failure  # noqa: E402


class Reader:
    """The program as a screen reader follows it on the accessibility bus: the control that has the
    focus, from the focus events the program sends, and the controls the storm presses or must
    not press (CONTROLS), found by their roles and names when the program starts.

    Calls made while the program may be busy go out on a connection of this process's own and are
    waited for while the X events are served: the program can be waiting for the clipboard, which
    this process owns."""

    # The controls found, by attribute: their roles, and their names on the first page, where
    # the program starts ("Далее" is named "Готово" on the last: it is found once, and followed by
    # its object on the bus whatever its name becomes).
    CONTROLS = {
        "exit_button": (Atspi.Role.PUSH_BUTTON, "Выход"),
        "next_button": (Atspi.Role.PUSH_BUTTON, "Далее"),
        "cancel_button": (Atspi.Role.PUSH_BUTTON, "Анулировать"),
        "exit_item": (Atspi.Role.MENU_ITEM, "Выход"),
        "file_menu": (Atspi.Role.MENU_ITEM, "Файл"),
    }

    def __init__(self, pump, hang_seconds=60):
        self.hang_seconds = hang_seconds
        Atspi.init()
        Atspi.set_timeout(hang_seconds * 1000, -1)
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
        """Finds the program on the bus: its frame, its controls, and those of CONTROLS."""
        self.name = None
        self.focus = None
        self.described = {}
        frame = None
        deadline = time.monotonic() + self.hang_seconds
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
        wanted = set(self.CONTROLS.values())
        found = {}
        self.window_paths = set()

        def walk(node):
            self.window_paths.add(node.path)
            key = (node.get_role(), node.get_name())
            if key in wanted:
                found.setdefault(key, node)
            for i in range(node.get_child_count()):
                walk(node.get_child_at_index(i))

        walk(frame)
        missing = [f"{role.value_nick} \"{name}\"" for role, name in self.CONTROLS.values()
                   if (role, name) not in found]
        if missing:
            raise Failure("start", f"not among the accessible controls: {', '.join(missing)}")
        for attribute, key in self.CONTROLS.items():
            setattr(self, attribute, found[key])
        self.frame_path = frame.path
        self.name = frame.app.bus_name
        self.sync()

    def call(self, name, path, interface, method, args=None):
        """A call whose answer is waited for while the X side is served; returns the answer."""
        done = []
        self.bus.call(name, path, interface, method, args, None, Gio.DBusCallFlags.NONE,
                      self.hang_seconds * 1000, None, lambda bus, result: done.append(result))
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

    def center(self, node):
        """The middle of a control on the screen."""
        x, y, width, height = self.extents(node)
        return x + width // 2, y + height // 2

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
