"""How a run of events fails, or stops short of its end."""


class Failure(Exception):
    """An invariant that did not hold. `kind` identifies the failure when shrinking: a shorter list
    still fails when it fails the same way."""

    def __init__(self, kind, detail):
        super().__init__(f"{kind}: {detail}")
        self.kind = kind
        self.detail = detail
        self.index = None  # the event after which it was seen
        self.life_start = 0  # the event that the failing program's life began with


class ProgramEnded(Exception):
    """The program ended through a close, with status 0 and no sanitizer report."""


class TimeUp(Exception):
    """The time for shrinking ran out in the middle of a trial."""
