"""A storm on the real program: a seeded random stream of keys, pastes and clicks sent through the X
server (XTest), with the program's invariants checked after every event; a failing stream is shrunk
to a short one that still fails.

Run by storm.sh inside its X session (Xvfb with openbox, a private session bus with the
accessibility bus, Qt's accessibility on), with Debian's python3 and python3-xlib, tests/app on
PYTHONPATH:

    python3 -m storm EXE WORK SEED...        a storm of each seed, each on a fresh program
    python3 -m storm EXE WORK --replay LIST  the events of LIST (a JSON file, or the JSON text)

EXE is the program, WORK a folder for its log; storm.sh passes the STORM_* settings on.

One module per concern, each saying at its top what it holds (docs/developer.md lists them). Nothing is
imported here: bench/latency takes the X driver alone, and the shrinker's tests need no display."""
