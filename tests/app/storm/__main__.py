"""The storm's command line (see __init__.py): runs each seed's storm, or a replayed list; on a
failure, shrinks the list and prints a line that replays it."""

import json
import os
import signal
import sys
import time

from .events import first, timed
from .failure import Failure, TimeUp
from .log import say
from .loop import Storm
from .settings import Settings
from .shrink import ddmin


def shrink(storm, events, failure, seconds):
    """The shortest list found within the time that still fails the way `events` failed, each
    trial on a freshly started program; also the number of trials, and whether the time sufficed."""
    began = time.monotonic()
    deadline = began + seconds
    trials = 0

    def fails(candidate):
        nonlocal trials
        trials += 1
        storm.deadline = deadline
        try:
            storm.run(candidate)
        except Failure as again:
            return again.kind == failure.kind
        except TimeUp:
            return False
        finally:
            storm.deadline = None
        return False

    # Nothing after the failure matters.
    events = events[:failure.index + 1]
    # A close ends a life: most failures need only the events of their own life. Try them alone.
    if failure.life_start and fails(events[failure.life_start:]):
        events = events[failure.life_start:]
    events = ddmin(events, fails, deadline - time.monotonic())
    return events, trials, time.monotonic() <= deadline


def report_memory(storm):
    life = storm.longest
    if life is None or not life.rss:
        return
    first, last = life.rss[0], life.rss[-1]
    peak = max(rss for _, rss in life.rss)
    say(f"memory of the longest-lived program ({last[0]:.0f} s): VmRSS {first[1] // 1024} MB at "
        f"{first[0]:.0f} s, {last[1] // 1024} MB at {last[0]:.0f} s, at most {peak // 1024} MB; "
        "at its checkpoints: " +
        ", ".join(f"{rss // 1024} MB at {age:.0f} s" for age, rss in life.checkpoint_rss))


def run_and_report(storm, events, label, replay_hint):
    """Runs a list; on a failure, shrinks it and prints a reproducer. Returns whether it passed."""
    started = time.monotonic()
    storm.events_done = 0
    lives_before = storm.lives
    recorded = []

    def recording(source):
        for event in source:
            recorded.append(event)
            yield event

    try:
        storm.run(recording(events))
    except Failure as failure:
        seconds = time.monotonic() - started
        failing = recorded[:failure.index + 1]
        last = json.dumps(failing[-1], ensure_ascii=False) if failing else "none"
        say(f"FAIL: {label}: after event {failure.index + 1} of the list, {last} "
            f"({seconds:.0f} s, program start {storm.lives - lives_before}): {failure.kind}")
        print(failure.detail, file=sys.stderr, flush=True)
        say(f"the failing list: {replay_hint(len(failing))}")
        storm.stop()
        limit = storm.settings.shrink_seconds
        if failure.kind == "memory":
            # Growth over minutes: a shorter list only runs shorter.
            say("not shrunk: the memory grows over the whole list")
        elif limit > 0:
            say(f"shrinking {len(failing)} events (ddmin, at most {limit:.0f} s)")
            began = time.monotonic()
            short, trials, finished = shrink(storm, failing, failure, limit)
            say(f"shrunk to {len(short)} events in {trials} trials, "
                f"{time.monotonic() - began:.0f} s" + ("" if finished else " (time was up)"))
            text = json.dumps(short, ensure_ascii=True, separators=(",", ":"))
            say(f"reproducer: STORM_REPLAY='{text}' tests/app/storm.sh {storm.exe}")
        storm.stop()
        return False
    seconds = time.monotonic() - started
    say(f"{label}: {storm.events_done} events survived in {seconds:.0f} s "
        f"({storm.events_done / seconds:.1f} events/s), {storm.lives - lives_before} program "
        f"start(s), final Cancel and customer exact, ended by \"Выход\" with status 0")
    storm.stop()
    return True


def main():
    exe, work = sys.argv[1], sys.argv[2]
    args = sys.argv[3:]
    settings = Settings.from_environment()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    storm = Storm(exe, work, settings)
    passed = True
    try:
        if args and args[0] == "--replay":
            source = args[1]
            text = open(source).read() if os.path.isfile(source) else source
            events = json.loads(text)
            say(f"replaying {len(events)} events")
            passed = run_and_report(storm, events, "replay", lambda n: "the replayed list")
        else:
            for seed in map(int, args):
                say(f"seed {seed}")
                if settings.seconds is not None:
                    events = timed(seed, settings.seconds)
                else:
                    events = first(seed, settings.events)
                hint = lambda n, seed=seed: f"STORM_SEED={seed} STORM_EVENTS={n}"
                passed = run_and_report(storm, events, f"seed {seed}", hint) and passed
        report_memory(storm)
    finally:
        storm.stop()
    sys.exit(0 if passed else 1)


if __name__ == "__main__":
    main()
