"""What a box's Ctrl+C copy may hold: the box form around one of the messages the program shows,
and, for the storm's scripted customer, exactly the receipt customers.txt gives."""

import re

from customers import CARD

from .failure import Failure

TITLE = "naleyka"  # the boxes' caption: the executable's name

DASHES = "-" * 27
BOX_HEAD = f"{DASHES}\r\n{TITLE}\r\n{DASHES}\r\n"
BOX_TAIL = f"{DASHES}\r\nOK   \r\n{DASHES}\r\n"

NUMBER = r"-?[0-9]+(?:,[0-9]+)?(?:E[-+]?[0-9]+)?"
GRADE = r"(?:80|92|96|ДТ)"
KNOWN_MESSAGES = [re.compile(p, re.S) for p in (
    re.escape("Не введены все данные о клиенте !!!") + r"\r\n",
    re.escape("Введите оплаченную сумму !!!") + r"\r\n",
    re.escape("Оплаченной сумму не достаточно для совершения покупки !!!") + r"\r\n",
    re.escape("текст спавки") + r"\r\n",
    re.escape("Программа обслуживания клиентов налейки") + r"\r\n",
    re.escape("текст Об авторе") + r"\r\n",
    r"'.*' is not a valid floating point value\.\r\n",
    re.escape("Floating point overflow.") + r"\r\n",
    (r"Фамилия: .+\r\nИмя: .+\r\nОтчество: .+\r\n"
     rf"Оплаченная сумма: {NUMBER} руб\.\r\nМарка топлива: {GRADE}\r\n"
     rf"Стоимость 1 литра со скидкой 10%: {NUMBER} руб\.\r\n"
     rf"Количество литров: {NUMBER}\r\nСдача: {NUMBER} руб\.\r\n\r\n"),
    (rf"Оплаченная сумма: {NUMBER} руб\.\r\nМарка топлива: {GRADE}\r\n"
     rf"Стоимость 1 литра: {NUMBER} руб\.\r\n"
     rf"Количество литров: {NUMBER}\r\nСдача: {NUMBER} руб\.\r\n\r\n"),
)]


def check_copy(copy):
    """Fails unless the text is a box's Ctrl+C copy: the caption, the message and the button between
    lines of 27 dashes, every line ended by CR LF, and the message one the program shows."""
    shown = ascii(copy[:300]) + (f"... ({len(copy)} characters)" if len(copy) > 300 else "")
    if not copy.startswith(BOX_HEAD) or not copy.endswith(BOX_TAIL) or len(copy) < len(
            BOX_HEAD) + len(BOX_TAIL):
        raise Failure("box copy", f"not the box form: {shown}")
    if re.search(r"\r(?!\n)|(?<!\r)\n", copy):
        raise Failure("box copy", f"a line not ended by CR LF: {shown}")
    message = copy[len(BOX_HEAD):-len(BOX_TAIL)]
    if not any(p.fullmatch(message) for p in KNOWN_MESSAGES):
        raise Failure("box copy", f"a message the program never shows: {shown}")


def expected_copy(*lines):
    return BOX_HEAD + "".join(line + "\r\n" for line in lines) + BOX_TAIL


# The copy of the receipt of the customer with the card; its last line ends in CR LF too, hence
# the empty line at its end.
CARD_RECEIPT = expected_copy(*CARD.receipt, "")
