"""The customers the end-to-end tests serve, as customers.txt beside this file gives them (the shell
tests read the same file through customers.sh)."""

import os
from dataclasses import dataclass

PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "customers.txt")


@dataclass(frozen=True)
class Customer:
    surname: str = ""
    name: str = ""
    patronymic: str = ""
    grade: str = ""
    amount: str = ""
    receipt: tuple = ()  # the receipt box's message, line by line
    error: str = ""  # the error box's message


def read(path=PATH):
    """The customers by their names in the file ("card", "cash", "mistyped")."""
    facts = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            key, blank, value = line.partition(" ")
            who, dot, field = key.partition(".")
            if not blank or not dot or field not in Customer.__dataclass_fields__:
                raise ValueError(f"{path}:{number}: not a customer's fact: {line!r}")
            fields = facts.setdefault(who, {})
            if field == "receipt":
                fields["receipt"] = fields.get("receipt", ()) + (value,)
            elif field in fields:
                raise ValueError(f"{path}:{number}: {key} given twice")
            else:
                fields[field] = value
    return {who: Customer(**fields) for who, fields in facts.items()}


CUSTOMERS = read()
CARD = CUSTOMERS["card"]
CASH = CUSTOMERS["cash"]
MISTYPED = CUSTOMERS["mistyped"]
