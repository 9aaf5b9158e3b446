"""The shrinker's cases: ddmin on small lists with known causes of failure.

    python3 -m unittest storm.test_shrink     (in tests/app)"""

import unittest

from storm.shrink import ddmin


def contains(*needed):
    """Fails when every needed item is in the list (as many times as needed)."""
    return lambda items: all(items.count(x) >= needed.count(x) for x in needed)


def in_order(*needed):
    """Fails when the needed items occur in this order, others between them."""
    def fails(items):
        rest = iter(items)
        return all(x in rest for x in needed)
    return fails


class TestDdmin(unittest.TestCase):
    CASES = [
        # name, list, what fails, the answer
        ("one cause", list(range(1, 9)), contains(5), [5]),
        ("one cause, first", list(range(1, 9)), contains(1), [1]),
        ("one cause, last of an odd length", list(range(1, 8)), contains(7), [7]),
        ("two causes far apart", list(range(1, 17)), contains(2, 15), [2, 15]),
        ("three causes", list(range(20)), contains(0, 9, 19), [0, 9, 19]),
        ("an order", list("abfcdbeh"), in_order("f", "b"), ["f", "b"]),
        ("an order kept", list("xbyfzbq"), in_order("b", "f", "b"), ["b", "f", "b"]),
        ("repeated items", ["k", "x", "k", "x", "k", "x", "k"], contains("x", "x", "x"),
         ["x", "x", "x"]),
        ("every item needed", [1, 2, 3, 4, 5], contains(1, 2, 3, 4, 5), [1, 2, 3, 4, 5]),
        ("one item", ["checkpoint"], contains("checkpoint"), ["checkpoint"]),
        ("events", [["key", "Tab"], ["key", "alt"], ["paste", "max", "ctrl+v"], ["key", "Tab"],
                    ["key", "Return"], ["checkpoint"]],
         in_order(["key", "alt"], ["key", "Return"]), [["key", "alt"], ["key", "Return"]]),
    ]

    def test_cases(self):
        for name, items, fails, answer in self.CASES:
            with self.subTest(name):
                self.assertTrue(fails(items), "the row's list must fail")
                tried = []

                def counted(candidate):
                    self.assertTrue(candidate, "an empty list was tried")
                    tried.append(list(candidate))
                    return fails(candidate)

                got = ddmin(items, counted)
                self.assertEqual(got, answer)
                # 1-minimal: without any one of its items the answer passes.
                for i in range(len(got)):
                    self.assertFalse(fails(got[:i] + got[i + 1:]), f"{got} without item {i}")
                # Every list tried is the input's items in their order.
                for candidate in tried:
                    self.assertTrue(is_sublist(candidate, items), candidate)

    def test_input_untouched(self):
        items = list(range(10))
        ddmin(items, contains(3))
        self.assertEqual(items, list(range(10)))

    def test_no_time(self):
        """With no time, nothing is tried and the list comes back whole."""
        tried = []
        got = ddmin(list(range(8)), lambda c: tried.append(c) or True, seconds=0)
        self.assertEqual(got, list(range(8)))
        self.assertEqual(tried, [])

    def test_time_runs_out(self):
        """Each trial takes a second of the clock: after five seconds, no sixth trial, and the
        shortest failing list found by then (64 items halved three times; the fifth trial, the
        first half of the eight, passed)."""
        tried = []

        def fails(candidate):
            tried.append(candidate)
            return 13 in candidate

        got = ddmin(list(range(64)), fails, seconds=5, clock=lambda: len(tried))
        self.assertEqual(len(tried), 5)
        self.assertEqual(got, list(range(8, 16)))


def is_sublist(candidate, items):
    rest = iter(items)
    return all(x in rest for x in candidate)


if __name__ == "__main__":
    unittest.main()
