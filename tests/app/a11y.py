"""The program through the accessibility bus alone, as a screen reader and its user drive it:
checks every control's role, name and description against what the window shows, serves one
customer with the card by actions and editable text (no key events), and reads the receipt and an
error from the boxes, which present themselves as alerts.

Run by a11y.sh with Debian's python3 (pyatspi), on a private session and accessibility bus."""

import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

from customers import CARD, MISTYPED

APP = "naleyka"  # the executable's name, which is also the boxes' caption


def fail(message):
    print(f"a11y: FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def wait_for(what, find, seconds=10.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            found = find()
        except GLib.Error:
            found = None
        if found:
            return found
        time.sleep(0.1)
    fail(f"{what} did not appear")


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == APP:
            return app
    return None


# The roles met here, by the names older AT-SPI libraries gave them. Roles are compared by their
# value: the names are the library's own and change between its versions (libatspi 2.56 calls a
# push button "button", where 2.46 called it "push button").
ROLES = {
    "alert": pyatspi.ROLE_ALERT,
    "frame": pyatspi.ROLE_FRAME,
    "label": pyatspi.ROLE_LABEL,
    "menu bar": pyatspi.ROLE_MENU_BAR,
    "menu item": pyatspi.ROLE_MENU_ITEM,
    "panel": pyatspi.ROLE_PANEL,
    "push button": pyatspi.ROLE_PUSH_BUTTON,
    "radio button": pyatspi.ROLE_RADIO_BUTTON,
    "text": pyatspi.ROLE_TEXT,
}


def role(node):
    """The role's name in ROLES, or the library's own name for a role not listed there."""
    value = node.getRole()
    for name, listed in ROLES.items():
        if listed == value:
            return name
    return node.getRoleName()


def find(root, role_name, name):
    return pyatspi.findDescendant(root, lambda a: role(a) == role_name and a.name == name)


def act(control, action):
    """Runs a control's action by its name. A command that opens a box runs the box's own event loop
    inside the action, so the toolkit replies only once the box has closed: the call is made with
    a short reply timeout, and a timeout is taken as the box being open (the caller waits for it)."""
    actions = control.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    if action not in names:
        fail(f"{control.getRoleName()} {control.name!r} has no {action} action, only {names}")
    Atspi.set_timeout(500, -1)
    try:
        actions.doAction(names.index(action))
    except GLib.Error as error:
        if "Did not receive a reply" not in str(error):
            raise
    finally:
        Atspi.set_timeout(-1, -1)


def alert(app):
    """The open box: a top-level alert of the program's."""
    for top in app:
        if top is not None and role(top) == "alert":
            return top
    return None


def read_box(app, what, expected):
    """Waits for a box, checks it is an alert captioned with the program's name, reads its text as
    the box shows it, presses its one button and waits until it has gone."""
    box = wait_for(what, lambda: alert(app))
    if box.name != APP:
        fail(f"{what}: the alert is named {box.name!r}")
    labels = pyatspi.findAllDescendants(box, lambda a: role(a) == "label")
    buttons = pyatspi.findAllDescendants(box, lambda a: role(a) == "push button")
    if len(labels) != 1 or len(buttons) != 1 or buttons[0].name != "OK":
        fail(f"{what}: labels {[l.name for l in labels]}, buttons {[b.name for b in buttons]}")
    if labels[0].name != expected:
        fail(f"{what}: read {labels[0].name!r}, expected {expected!r}")
    act(buttons[0], "Press")
    wait_for(f"the end of the {what}", lambda: alert(app) is None)
    print(f"a11y: {what}: read as an alert, closed by Press")


# role, name, description of every control, as the window shows them (captions and hints).
CONTROLS = [
    ("frame", "Налейка", ""),
    ("panel", "Выберите вид обслуживания:", ""),
    ("radio button", "Обслуживание по дисконтной карте", "Выбор типа обслуживания по дисконтной карте"),
    ("radio button", "Обслуживание без дисконтной карты", "Выбор типа обслуживания без дисконтной карты"),
    ("panel", "Введите Фамилию, Имя, Отчество клиента:", ""),
    ("label", "Фамилия", ""),
    ("label", "Имя", ""),
    ("label", "Отчество", ""),
    ("text", "Фамилия", "Введите Фамилию клиента"),
    ("text", "Имя", "Введите Имя клиента"),
    ("text", "Отчество", "Введите Отчество клиента"),
    ("panel", "Выбирите марку топлива:", ""),
    ("radio button", "бензин 80 - 19 руб. за 1 литр", "марка бензина 80 - 19 руб. за 1 литр"),
    ("radio button", "бензин 92 - 20 руб. за 1 литр", "марка бензина 92 - 20 руб. за 1 литр"),
    ("radio button", "бензин 96 - 22 руб. за 1 литр", "марка бензина 96 - 22 руб. за 1 литр"),
    ("radio button", "ДТ - 18 руб. за 1 литр", "ДТ - 18 руб. за 1 литр"),
    ("panel", "Введите внесённую сумму:", ""),
    ("label", "руб.", ""),
    ("text", "Введите внесённую сумму:", "Введите сумму оплаты"),
    ("push button", "Выход", "Выход из программы"),
    ("push button", "Далее", "Далее"),
    ("push button", "Назад", "Назад"),
    ("push button", "Анулировать", "Анулировать"),
    ("menu bar", "", ""),
    ("menu item", "Файл", ""),
    ("menu item", "Далее", ""),
    ("menu item", "Назад", ""),
    ("menu item", "Анулировать", ""),
    ("menu item", "Выход", ""),
    ("menu item", "Справка", ""),
    ("menu item", "О программе", ""),
    ("menu item", "Об авторе", ""),
]
# Roles that only hold others, without a name of their own.
HOLDERS = {pyatspi.ROLE_FILLER, pyatspi.ROLE_POPUP_MENU, pyatspi.ROLE_SEPARATOR}


def check_controls(window):
    seen = []
    for node in pyatspi.findAllDescendants(window, lambda a: a.getRole() not in HOLDERS):
        seen.append((role(node), node.name, node.description))
    seen.insert(0, (role(window), window.name, window.description))
    if seen != CONTROLS:
        for row in seen:
            print(f"a11y: seen {row}", file=sys.stderr)
        missing = [row for row in CONTROLS if row not in seen]
        extra = [row for row in seen if row not in CONTROLS]
        fail(f"controls differ: missing {missing}, not expected {extra}")
    for kind, name, description in seen[:6] + seen[8:11] + seen[18:19]:
        print(f"a11y: {kind:12} | {name:40} | {description}")
    print(f"a11y: all {len(seen)} controls: role, name and description as shown")


def showing(control):
    return control.getState().contains(pyatspi.STATE_SHOWING)


def type_into(window, name, text):
    field = find(window, "text", name)
    if not showing(field):
        fail(f"the field {name!r} is not shown")
    field.queryEditableText().setTextContents(text)
    got = field.queryText().getText(0, -1)
    if got != text:
        fail(f"the field {name!r} holds {got!r}")


def grade_button(window, grade):
    """The radio button of a grade: "бензин 92 - 20 руб. за 1 литр", "ДТ - 18 руб. за 1 литр"."""
    return pyatspi.findDescendant(window, lambda a: role(a) == "radio button" and
                                  a.name.split(" - ")[0] in (f"бензин {grade}", grade))


def page(window, caption):
    wait_for(f"the page {caption!r}", lambda: showing(find(window, "panel", caption)))


def main():
    app = wait_for("the program on the accessibility bus", application)
    window = wait_for("the main window", lambda: find(app, "frame", "Налейка"))
    check_controls(window)

    press = lambda name: act(find(window, "push button", name), "Press")
    choose = lambda name: act(find(window, "radio button", name), "Toggle")

    # The customer with the card: three names, a grade, an amount.
    page(window, "Выберите вид обслуживания:")
    choose("Обслуживание по дисконтной карте")
    press("Далее")
    page(window, "Введите Фамилию, Имя, Отчество клиента:")
    type_into(window, "Фамилия", CARD.surname)
    type_into(window, "Имя", CARD.name)
    type_into(window, "Отчество", CARD.patronymic)
    press("Далее")
    page(window, "Выбирите марку топлива:")
    grade = grade_button(window, CARD.grade)
    if grade is None:
        fail(f"no radio button for the grade {CARD.grade}")
    act(grade, "Toggle")
    press("Далее")
    page(window, "Введите внесённую сумму:")
    # A mistyped amount first: the error box, and the wizard stays on the page.
    type_into(window, "Введите внесённую сумму:", MISTYPED.amount)
    if find(window, "push button", "Готово") is None:
        fail("the last step's button is not named Готово")
    press("Готово")
    read_box(app, "error box", MISTYPED.error)
    page(window, "Введите внесённую сумму:")
    type_into(window, "Введите внесённую сумму:", CARD.amount)
    press("Готово")
    read_box(app, "receipt", "\n".join(CARD.receipt))
    # "Анулировать" starts over.
    press("Анулировать")
    page(window, "Выберите вид обслуживания:")

    # A menu command's message, by the menu item's own action.
    act(find(window, "menu item", "О программе"), "Press")
    read_box(app, "message of the menu bar", "Программа обслуживания клиентов налейки")

    press("Выход")
    wait_for("the program's end", lambda: application() is None)
    print("a11y: Выход ended the program")


main()
