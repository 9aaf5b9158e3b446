"""The storm's messages."""


def say(text):
    print(f"storm: {text}", flush=True)
