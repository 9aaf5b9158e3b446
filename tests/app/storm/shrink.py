"""Delta debugging (ddmin): the smallest part of a failing list that still fails."""

import math
import time


def ddmin(items, fails, seconds=math.inf, clock=time.monotonic):
    """The shortest sublist of `items` (the order kept) that `fails` finds failing, which it also
    found for `items` itself: `items` cut into n chunks, a chunk that fails alone is kept, else the
    rest without a chunk, else n is doubled, until no single item can go. Tries nothing more
    once `seconds` (by `clock`) have passed: the shortest failing list so far is the answer."""
    deadline = clock() + seconds

    def trial(candidate):
        return clock() < deadline and fails(candidate)

    items = list(items)
    n = 2
    while len(items) >= 2 and clock() < deadline:
        size = -(-len(items) // n)
        chunks = [items[i:i + size] for i in range(0, len(items), size)]
        reduced = False
        for chunk in chunks:
            if trial(chunk):
                items, n, reduced = chunk, 2, True
                break
        # With two chunks, the rest without one is the other.
        if not reduced and len(chunks) > 2:
            for i in range(len(chunks)):
                rest = [item for j, chunk in enumerate(chunks) if j != i for item in chunk]
                if trial(rest):
                    items, n, reduced = rest, max(n - 1, 2), True
                    break
        if not reduced:
            if n >= len(items):
                break
            n = min(len(items), 2 * n)
    return items
