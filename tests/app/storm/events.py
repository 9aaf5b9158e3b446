"""The events of a storm: a seeded, endless stream of keys, pastes of hostile texts, clicks and
closes, with a checkpoint at fixed places. Each event is a JSON list (a replayed list holds them
as they are):

    ["key", "ctrl+c"]                      a key, its modifiers joined by "+"
    ["paste", payload, key]                a text of PAYLOADS put on the clipboard, then the key
    ["click", x, y, pick, button, count]   x, y and pick between 0 and 1: where in the window, and
                                           which window
    ["close", how]                         one of CLOSES
    ["checkpoint"]                         Cancel, one customer, the memory sampled
"""

import itertools
import random
import time

from customers import CARD

# Events between two checkpoints (Cancel, one scripted customer, the memory sample): part of the
# stream, at fixed places, so a seed's list does not depend on anything but the seed.
CHECKPOINT_EVERY = 250

# Keys by weight. Names are "modifiers+keysym". Left out: the window manager's own bindings
# (Alt+Tab, Alt+Space, Alt+Escape, Ctrl+Alt and Shift+Alt with arrows), which would take the
# input away from the program, and Alt+F4, which is one of the closes (below).
KEYS = [
    # moving between the controls and within them
    (6, "Tab"), (3, "shift+Tab"), (2, "Left"), (2, "Right"), (2, "Up"), (2, "Down"),
    (1, "Home"), (1, "End"), (0.5, "Prior"), (0.5, "Next"), (0.5, "shift+Left"),
    (0.5, "shift+Right"), (0.5, "shift+Home"), (0.5, "shift+End"), (0.3, "ctrl+Left"),
    (0.3, "ctrl+Right"),
    # pressing, and leaving the boxes and the menus
    (1.2, "Return"), (0.4, "KP_Enter"), (1.2, "space"), (2.5, "Escape"),
    # the menu bar and the context menus
    (2, "alt"), (1, "F10"), (0.3, "alt+f"), (0.7, "Menu"), (0.4, "shift+F10"),
    # the keypad, its digits with Num Lock on, its arrows with it off
    (0.7, "Num_Lock"), (0.3, "KP_0"), (0.3, "KP_1"), (0.3, "KP_2"), (0.3, "KP_3"),
    (0.3, "KP_4"), (0.3, "KP_5"), (0.3, "KP_6"), (0.3, "KP_7"), (0.3, "KP_8"), (0.3, "KP_9"),
    (0.5, "KP_Decimal"), (0.2, "KP_Add"), (0.2, "KP_Subtract"), (0.2, "KP_Multiply"),
    (0.2, "KP_Divide"),
    # amounts: digits, both separators, exponents, signs
    (0.6, "0"), (0.6, "1"), (0.6, "2"), (0.6, "3"), (0.6, "4"), (0.6, "5"), (0.6, "6"),
    (0.6, "7"), (0.6, "8"), (0.6, "9"), (1.5, "comma"), (1, "period"), (0.7, "e"),
    (0.7, "shift+e"), (0.4, "minus"), (0.4, "shift+equal"),
    # editing and the clipboard
    (2, "BackSpace"), (1.5, "Delete"), (1, "ctrl+c"), (1, "ctrl+v"), (1, "ctrl+z"),
    (0.3, "ctrl+shift+z"), (1, "ctrl+a"), (0.5, "ctrl+x"), (1, "shift+Insert"),
    (0.3, "ctrl+Insert"), (0.3, "shift+Delete"), (0.2, "ctrl+BackSpace"),
    # plain letters
    (0.2, "a"), (0.2, "b"), (0.2, "f"), (0.2, "n"), (0.2, "q"), (0.2, "x"), (0.2, "z"),
]

# Keys that press the focused button or menu item.
PRESSING = {"Return", "KP_Enter", "space"}

# The ways to close: Alt+F4 and the close box close the active window (a box, or the main window),
# "Выход" as a button and as the menu's item the main window. A close ends the program, which is
# then started again, so they are rare: about one event in 3,000. A key or click of the stream that
# would press "Выход" is not sent (on the first page "Выход" is one of the window's three tab
# stops: Return and Space alone would end the program every few hundred events).
CLOSES = ["alt+F4", "closebox", "button", "menu"]
CLOSE_SHARE = 0.0003

# What is pasted, by name (the names are what a replayed list holds).
PAYLOADS = {
    "digits1e5": "1234567890" * 10000,
    "digits300": "9" * 300,
    "max": "1E4932",
    "max2": "1,18E4932",
    "max3": "1,189731495357231765E4932",
    "over": "1,2E4932",
    "min": "1E-4951",
    "min2": "3,6E-4951",
    "small": "0,0000001",
    "double_over": "1,8E308",
    "zero": "0",
    "minus": "-500",
    "amount": "500",
    "amount_point": "100.5",
    "amount_comma": "100,5",
    "two_commas": "1,,2",
    "exp_only": "E5",
    "blank_amount": " 500 ",
    "format": "%s %n %x %1 {}",
    "format2": "%s%s%s%s%n%n{0}%%",
    "markup": "<b>x</b> &amp;",
    "markup2": "<img src=x onerror=1><br>&lt;",
    "empty": "",
    "blanks": "   ",
    "tab": "\t",
    "lines": "1\n2\r\n3\r",
    "crlf_name": "Иванов\r\nПетров",
    "arabic": "\u0661\u0662\u0663\u066b\u0665",
    "devanagari": "\u0967\u0968\u0969",
    "fullwidth": "\uff11\uff12\uff13\uff0c\uff15",
    "surname": CARD.surname,
    "name": CARD.name,
    "patronymic": CARD.patronymic,
    "double_name": "Салтыков-Щедрин Ёж",
    "long_name": "Щ" * 5000,
    "astral": "\U0001d7d9\U0001d7da\U0001f600",
    "combining": "1\u0301 e\u0308",
    "bidi": "\u202eabc\u202c \u200b1\u200d",
    "nul": "a\x00b",
}
PAYLOAD_WEIGHTS = {"digits1e5": 0.5, "long_name": 0.5}


def stream(seed):
    """The events of a seed, endless; the same seed gives the same events."""
    rng = random.Random(seed)
    keys = [k for _, k in KEYS]
    key_weights = [w for w, _ in KEYS]
    payloads = list(PAYLOADS)
    payload_weights = [PAYLOAD_WEIGHTS.get(p, 1) for p in payloads]
    index = 0
    while True:
        index += 1
        if index % CHECKPOINT_EVERY == 0:
            yield ["checkpoint"]
            continue
        kind = rng.random()
        if kind < 0.70:
            yield ["key", rng.choices(keys, key_weights)[0]]
        elif kind < 0.80:
            yield ["paste", rng.choices(payloads, payload_weights)[0],
                   rng.choice(["shift+Insert", "ctrl+v"])]
        elif kind < 1 - CLOSE_SHARE:
            button = rng.choices([1, 3, 2], [85, 10, 5])[0]
            count = rng.choices([1, 2], [85, 15])[0]
            yield ["click", round(rng.random(), 3), round(rng.random(), 3),
                   round(rng.random(), 3), button, count]
        else:
            yield ["close", rng.choice(CLOSES)]


def first(seed, count):
    """The first `count` events of a seed's stream."""
    return list(itertools.islice(stream(seed), count))


def timed(seed, seconds):
    """A seed's stream, drawn as the storm goes, until the time is up."""
    end = time.monotonic() + seconds
    for event in stream(seed):
        if time.monotonic() >= end:
            return
        yield event
