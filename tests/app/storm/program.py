"""One run of the program, from its start to its end, and how it ended: a close ends it with
status 0 and nothing for the sanitizers to report; anything else is a failure."""

import os
import re
import signal
import subprocess
import time

from .failure import Failure, ProgramEnded
from .log import say

SANITIZER_REPORT = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer)"
                              r"[^\n]*|runtime error:[^\n]*")


# Qt's accessibility bridge (its AT-SPI application adaptor) holds back every key press and
# release while it asks the screen reader's registry whether a listener takes the key, keeping a
# copy of the key event (88 bytes) until the answer comes, and it deletes nothing still waiting
# when the program ends. A close by a key (Alt+F4, Return on "Выход") can end the program before
# the answer for one of its keys: LeakSanitizer then reports that one copy, allocated in libQt6Gui
# (in the function that also makes the D-Bus call to the registry), whose frames the fast unwinder
# cannot walk. Exactly that report, alone, is Qt's and not the program's.
QT_HELD_KEY_LEAK = re.compile(
    r"=+\n==\d+==ERROR: LeakSanitizer: detected memory leaks\n\n"
    r"Direct leak of 88 byte\(s\) in 1 object\(s\) allocated from:\n"
    r" +#0 0x[0-9a-f]+ in operator new\(unsigned long\)[^\n]*\n"
    r" +#1 0x[0-9a-f]+ +\([^()\n]*/libQt6Gui\.so\.6\+0x[0-9a-f]+\)\n\n"
    r"SUMMARY: AddressSanitizer: 88 byte\(s\) leaked in 1 allocation\(s\)\.\n")


def sanitizer_exit(environ=os.environ):
    """The status the sanitizers end the program with: ASAN_OPTIONS's exitcode, as
    tools/sanitizer-options sets it (storm.sh sources it), or None."""
    found = re.search(r"(?:^|:)exitcode=(\d+)", environ.get("ASAN_OPTIONS", ""))
    return int(found.group(1)) if found else None


def without_held_key_leak(log, code):
    """The log and exit status as they would be without Qt's leak of a held key event (above),
    when that is the log's only sanitizer report; else both as they are."""
    found = QT_HELD_KEY_LEAK.search(log)
    if code != sanitizer_exit() or not found:
        return log, code
    rest = log[:found.start()] + log[found.end():]
    if SANITIZER_REPORT.search(rest):
        return log, code
    return rest, 0


def sanitizer_kind(log):
    """The kind of the first sanitizer report in a log ("AddressSanitizer: SEGV", ...), or None."""
    found = SANITIZER_REPORT.search(log)
    if not found:
        return None
    text = found.group(0)
    if text.startswith("runtime error"):
        return "UBSan: " + re.sub(r"0x[0-9a-f]+|\d+", "N", text)[:80]
    match = re.match(r"ERROR: (\w+): ([\w-]+)", text)
    return f"{match.group(1)}: {match.group(2)}" if match else text[:80]


class Life:
    """One run of the program, from its start to its end."""

    def __init__(self, exe, log_path):
        self.log_path = log_path
        self.log = open(log_path, "w+b")
        self.popen = subprocess.Popen([exe], stdout=self.log, stderr=subprocess.STDOUT,
                                      stdin=subprocess.DEVNULL)
        self.pid = self.popen.pid
        self.started = time.monotonic()
        self.main = None
        self.rss = []  # (age in seconds, VmRSS in kB)
        self.checkpoint_rss = []

    def age(self):
        return time.monotonic() - self.started

    def text(self):
        self.log.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def vmrss(self):
        try:
            with open(f"/proc/{self.pid}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def kill(self):
        if self.popen.poll() is None:
            self.popen.kill()
            self.popen.wait()
        self.log.close()

    def check_alive(self):
        """Raises ProgramEnded when the program has ended through a close, Failure when it ended
        any other way; returns while it runs."""
        if self.popen.poll() is None:
            return
        log, code = without_held_key_leak(self.text(), self.popen.returncode)
        if code != self.popen.returncode:
            say("the program ended leaking only the key event Qt's accessibility bridge still "
                "held (Qt's leak, not the program's)")
        report = sanitizer_kind(log)
        # The report from its start (its first frames say the most), else the log's end.
        found = SANITIZER_REPORT.search(log)
        tail = log[found.start():found.start() + 8000] if found else log[-6000:]
        if code < 0:
            raise Failure(report or f"signal {signal.Signals(-code).name}",
                          f"killed by signal {-code}:\n{tail}")
        if report:
            raise Failure(report, f"exit status {code} with a sanitizer report:\n{tail}")
        if code != 0:
            raise Failure(f"exit status {code}", f"exit status {code}:\n{tail}")
        raise ProgramEnded()
