"""The windows of a program as the accessibility bus shows them, for tests/app/gnome.sh: GNOME Shell
lists windows to no one but its own portals and tools, and a Wayland client's windows are nowhere
else to be seen from outside.

    python3 gnomewindows.py NAME

Prints one line for each top-level window of the program of that name (its executable's), tab
separated: its role (frame, alert or the library's own name of another role), "true" when the
window is the active one (the one the keyboard's keys go to) else "false", and its name (the
caption). Prints nothing while no such program is on the bus; fails only when the bus cannot be
read.

Run with Debian's python3 (pyatspi), on the session's bus."""

import sys

import pyatspi

# By value: the names are the library's own and change between its versions.
ROLES = {pyatspi.ROLE_FRAME: "frame", pyatspi.ROLE_ALERT: "alert"}


def main():
    name = sys.argv[1]
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != name:
            continue
        for top in app:
            if top is None:
                continue
            role = ROLES.get(top.getRole(), top.getRoleName())
            active = top.getState().contains(pyatspi.STATE_ACTIVE)
            print(f"{role}\t{'true' if active else 'false'}\t{top.name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
