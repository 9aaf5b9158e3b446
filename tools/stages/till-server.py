"""The chain's web server as a till in a virtual machine reaches it: QEMU starts this for each TCP
connection the machine opens to the server's address (user networking's guestfwd=...-cmd:), with
the connection on standard input and output. It serves the files of one folder, as any web server
serves the chain's public folder, over HTTP/1.1, one request after another until the machine
closes the connection.

    python3 till-server.py FOLDER [--log FILE] [--rate-file FILE]

--log FILE        appends a line as each answer begins and one as it ends: the time (monotonic
                  clock, seconds), "begins" or "ends", the method, the path, the status and the
                  bytes (to send, or sent)
--rate-file FILE  sends at most as many bytes a second as FILE says when a request comes (none, or
                  0: as fast as it can), so that a test can cut the power while a download is still
                  under way

GET and HEAD of a file under the folder, 404 for anything else, 400 for a request it cannot read;
nothing outside the folder is ever served."""

import os
import sys
import time
import urllib.parse


def main():
    args = sys.argv[1:]
    if not args:
        sys.stderr.write(__doc__)
        return 2
    folder = os.path.realpath(args[0])
    log = None
    rate_file = None
    i = 1
    while i < len(args):
        if args[i] == "--log" and i + 1 < len(args):
            log = args[i + 1]
            i += 2
        elif args[i] == "--rate-file" and i + 1 < len(args):
            rate_file = args[i + 1]
            i += 2
        else:
            sys.stderr.write(__doc__)
            return 2
    into = sys.stdin.buffer
    out = sys.stdout.buffer
    while True:
        request = read_request(into)
        if request is None:
            return 0
        method, target, version, headers = request
        status, body, length = answer(folder, method, target)
        rate = read_rate(rate_file)
        note(log, f"begins {method} {target} {status.split()[0]} {length}")
        keep = version == "HTTP/1.1" and headers.get("connection", "").lower() != "close"
        head = [f"HTTP/1.1 {status}", f"Content-Length: {length}",
                "Connection: " + ("keep-alive" if keep else "close")]
        if status.startswith("200"):
            head.append("Content-Type: application/octet-stream")
        out.write(("\r\n".join(head) + "\r\n\r\n").encode())
        sent = send(out, body, method != "HEAD", rate)
        out.flush()
        note(log, f"ends {method} {target} {status.split()[0]} {sent}")
        if not keep:
            return 0


def note(log, line):
    if log:
        with open(log, "a") as file:
            file.write(f"{time.monotonic():.3f} {line}\n")


def read_rate(rate_file):
    try:
        with open(rate_file) as file:
            return max(0, int(file.read().strip() or 0))
    except (TypeError, OSError, ValueError):
        return 0


def read_request(into):
    """The request line and headers, or None at the end of the connection."""
    line = into.readline()
    while line in (b"\r\n", b"\n"):
        line = into.readline()
    if not line:
        return None
    parts = line.decode("latin-1").split()
    headers = {}
    while True:
        header = into.readline()
        if not header or header in (b"\r\n", b"\n"):
            break
        name, _, value = header.decode("latin-1").partition(":")
        headers[name.strip().lower()] = value.strip()
    if len(parts) != 3:
        return ("", "", "HTTP/1.0", headers)
    return (parts[0], parts[1], parts[2], headers)


def answer(folder, method, target):
    """The status line's rest, the file to send (or None) and its length."""
    if method not in ("GET", "HEAD"):
        return ("400 Bad Request", None, 0)
    path = urllib.parse.unquote(urllib.parse.urlsplit(target).path)
    file = os.path.realpath(os.path.join(folder, path.lstrip("/")))
    if os.path.commonpath([folder, file]) != folder or not os.path.isfile(file):
        return ("404 Not Found", None, 0)
    return ("200 OK", file, os.path.getsize(file))


def send(out, file, with_body, rate):
    if file is None or not with_body:
        return 0
    sent = 0
    begun = time.monotonic()
    with open(file, "rb") as source:
        while True:
            chunk = source.read(65536 if not rate else max(1, min(65536, rate // 10)))
            if not chunk:
                return sent
            out.write(chunk)
            sent += len(chunk)
            if rate:
                out.flush()
                ahead = sent / rate - (time.monotonic() - begun)
                if ahead > 0:
                    time.sleep(ahead)


if __name__ == "__main__":
    try:
        sys.exit(main())
    except BrokenPipeError:
        sys.exit(0)
