"""Takes a screenshot of KWin's workspace as PNG, for kwin.sh on X11.

With KWin compositing, what the screen shows is drawn by KWin on the compositor's overlay window,
which X's own image of the root window leaves out (a grab shows the windows without their frames,
where they were before KWin placed them). KWin's ScreenShot2 interface gives the composited image:
the raw pixels are written into a pipe handed over the session bus, and turned into a PNG here.
KWin serves the interface to anyone only when started with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1.

Usage: kwin_shot.py OUT.png
"""

import os
import struct
import sys
import threading
import zlib

from gi.repository import Gio, GLib

# QImage's formats with four bytes a pixel, stored as 0xAARRGGBB words (blue first in memory).
FORMATS = {4: "RGB32", 5: "ARGB32", 6: "ARGB32_Premultiplied"}


def png_chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))


def write_png(path, width, height, stride, pixels):
    rows = bytearray()
    for y in range(height):
        row = pixels[y * stride:y * stride + width * 4]
        rgb = bytearray(width * 3)
        rgb[0::3] = row[2::4]
        rgb[1::3] = row[1::4]
        rgb[2::3] = row[0::4]
        rows += b"\0" + rgb  # each row unfiltered
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(png_chunk(b"IDAT", zlib.compress(bytes(rows), 6)))
        f.write(png_chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: kwin_shot.py OUT.png")
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reading, writing = os.pipe()
    # KWin may write while the call is still being answered: the pipe is read meanwhile.
    chunks = []

    def read_all():
        while True:
            chunk = os.read(reading, 1 << 16)
            if not chunk:
                break
            chunks.append(chunk)

    reader = threading.Thread(target=read_all)
    reader.start()
    fds = Gio.UnixFDList.new()
    handle = fds.append(writing)
    os.close(writing)
    try:
        reply, _ = bus.call_with_unix_fd_list_sync(
            "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2",
            "CaptureWorkspace", GLib.Variant("(a{sv}h)", ({}, handle)),
            GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, 30000, fds, None)
    except GLib.Error as error:
        sys.exit(f"kwin_shot: KWin took no screenshot: {error.message}")
    finally:
        # The list's own copy of the pipe's end: the pipe ends once KWin has closed its copy too.
        for fd in fds.steal_fds():
            os.close(fd)
    reader.join(30)
    if reader.is_alive():
        sys.exit("kwin_shot: KWin did not finish writing the screenshot")
    results = reply.unpack()[0]
    image_format = results.get("format")
    if results.get("type") != "raw" or image_format not in FORMATS:
        sys.exit(f"kwin_shot: a screenshot in a form not known here: {results}")
    width, height, stride = results["width"], results["height"], results["stride"]
    pixels = b"".join(chunks)
    if len(pixels) < stride * height:
        sys.exit(f"kwin_shot: {len(pixels)} bytes for a {width}x{height} screenshot")
    write_png(sys.argv[1], width, height, stride, pixels)


main()
