"""The storm's settings, from the environment that storm.sh passes on."""

import os
from dataclasses import dataclass


@dataclass(frozen=True)
class Settings:
    events: int = 800  # STORM_EVENTS: events of each seed's storm
    seconds: float = None  # STORM_SECONDS: instead, as many events as this many seconds take
    shrink_seconds: float = 300  # STORM_SHRINK_SECONDS: time for shrinking a failure; 0: none
    warmup: float = 60  # STORM_WARMUP: the program's age before its memory must stay flat
    trace: bool = False  # STORM_TRACE: print every event and the windows after it

    @classmethod
    def from_environment(cls, environ=os.environ):
        def number(name, kind, default):
            text = environ.get(name, "")
            return kind(text) if text else default

        return cls(events=number("STORM_EVENTS", int, cls.events),
                   seconds=number("STORM_SECONDS", float, cls.seconds),
                   shrink_seconds=number("STORM_SHRINK_SECONDS", float, cls.shrink_seconds),
                   warmup=number("STORM_WARMUP", float, cls.warmup),
                   trace=bool(environ.get("STORM_TRACE")))
