#pragma once

// The session bus, as the toolkit's D-Bus library (libdbus) finds it: the address in
// DBUS_SESSION_BUS_ADDRESS, else the user's bus at $XDG_RUNTIME_DIR/bus, else an "autolaunch": it
// runs dbus-launch (Debian's dbus-x11), waits for it without a time limit, and the caller waits
// with it. Qt asks for the bus while the main window is being built (its accessibility bridge, at
// the first text set in a field), so a dbus-launch that is slow or hangs holds the window back:
// seconds with nothing printed. Under the sandbox an autolaunch never gives a bus anyway: the bus
// it starts may not make its socket, and dbus-launch may not write down its address.
class SessionBus {
public:
    // Whether libdbus would autolaunch a bus: no address given (unset or empty) and no user bus,
    // which is a socket of this user's named `bus` in the runtime folder (XDG_RUNTIME_DIR).
    static bool wouldAutolaunch(const char* address, const char* runtimeFolder);

    // Where libdbus would autolaunch a bus, makes it fail at once instead, and the program runs
    // without a session bus as it would after a failed autolaunch. Call it before any thread
    // starts: it sets DBUS_SESSION_BUS_ADDRESS.
    static void preventAutolaunch();

    // The address that libdbus and GLib's D-Bus refuse without trying anything.
    static constexpr const char* noBus = "disabled:";
};
