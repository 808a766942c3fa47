#!/usr/bin/python3
"""Drives a QEMU guest of ScanDeck Live through its QMP monitor socket, for scripts/live-image-test.sh.

  live-guest.py SOCKET screenshot OUT.png   the screen as PNG; prints "WIDTH HEIGHT" and, when the
                                            editor's main window is on it, "window X Y SCALE" (its
                                            corner, and the whole factor it is enlarged by);
                                            else, when the session's closing box is, "box X Y" of
                                            its middle button
  live-guest.py SOCKET click X Y W H        a left click at pixel X, Y of a W x H screen (usb-tablet)
  live-guest.py SOCKET powerdown            the power button, as a technician would press it
  live-guest.py SOCKET pixel X Y            the colour "R G B" of the screen at pixel X, Y
  live-guest.py SOCKET key NAME...          a press of each key in turn (QEMU's names: ret, esc,
                                            tab, a ...)
  live-guest.py same A.png B.png TOP BOTTOM
                                            whether two screenshots of this script are the same
                                            outside rows TOP to BOTTOM (status 0 when they are)
  live-guest.py centre CONTROL              the centre "X Y" of a control of the main window, in
                                            the window, by its object name in ui/ZarevoZode.ui
"""

import json
import os
import re
import socket
import struct
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree
import zlib

# The main window's form, whose fixed layout tells the window's size and where its controls are.
FORM = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui", "ZarevoZode.ui")


def form_geometries():
    """Each widget of the form by object name: (x, y, width, height) in the window."""
    top = ElementTree.parse(FORM).getroot().find("widget")
    geometries = {}

    def rect(widget):
        found = widget.find("property[@name='geometry']/rect")
        if found is None:
            return None
        return tuple(int(found.find(field).text) for field in ("x", "y", "width", "height"))

    def walk(widget, origin_x, origin_y):
        for child in widget.findall("widget"):
            place = rect(child)
            if place is None:  # a page of a tab widget: at its parent's corner
                walk(child, origin_x, origin_y)
                continue
            x, y = origin_x + place[0], origin_y + place[1]
            geometries[child.get("name")] = (x, y, place[2], place[3])
            walk(child, x, y)

    walk(top, 0, 0)
    geometries[top.get("name")] = (0, 0) + rect(top)[2:]
    return geometries


# The main window: a fixed form whose background is the style's window colour.
WINDOW_SIZE = form_geometries()["TZarevoZodeWork"][2:]
WINDOW_COLOUR = (0xEF, 0xEF, 0xEF)
TABLE_WIDTH = form_geometries()["ListView1"][2]
# usb-tablet coordinates run from 0 to 0x7FFF across the screen.
TABLET_MAX = 0x7FFF


class Monitor:
    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(60)
        self.sock.connect(path)
        self.reader = self.sock.makefile("r")
        self._read()  # the greeting
        self.command("qmp_capabilities")

    def _read(self):
        line = self.reader.readline()
        if not line:
            raise RuntimeError("the QMP monitor closed the connection")
        return json.loads(line)

    def command(self, name, **arguments):
        self.sock.sendall(json.dumps({"execute": name, "arguments": arguments}).encode() + b"\n")
        while True:
            reply = self._read()
            if "error" in reply:
                raise RuntimeError(f"{name}: {reply['error'].get('desc')}")
            if "return" in reply:
                return reply["return"]


def read_ppm(path):
    with open(path, "rb") as ppm:
        data = ppm.read()
    fields = []
    position = 0
    while len(fields) < 4:
        while data[position : position + 1].isspace():
            position += 1
        end = position
        while not data[end : end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise RuntimeError(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[position + 1 : position + 1 + width * height * 3]


def write_png(path, width, height, pixels):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    stride = width * 3
    rows = b"".join(b"\0" + pixels[y * stride : (y + 1) * stride] for y in range(height))
    with open(path, "wb") as png:
        png.write(b"\x89PNG\r\n\x1a\n")
        png.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        png.write(chunk(b"IDAT", zlib.compress(rows, 6)))
        png.write(chunk(b"IEND", b""))


def read_png(path):
    """The size and pixels of a PNG that write_png made (8-bit RGB, no row filters)."""
    with open(path, "rb") as png:
        data = png.read()
    position, compressed, size = 8, b"", None
    while position < len(data):
        (length,) = struct.unpack(">I", data[position : position + 4])
        kind, body = data[position + 4 : position + 8], data[position + 8 : position + 8 + length]
        if kind == b"IHDR":
            size = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            compressed += body
        position += 12 + length
    if size is None:
        raise RuntimeError(f"{path}: no PNG header")
    width, height = size
    rows = zlib.decompress(compressed)
    stride = width * 3 + 1
    if any(rows[y * stride] != 0 for y in range(height)):
        raise RuntimeError(f"{path}: not a screenshot of this script")
    return width, height, [rows[y * stride + 1 : (y + 1) * stride] for y in range(height)]


def same_outside_rows(first, second, top, bottom):
    width, height, first_rows = read_png(first)
    if read_png(second)[:2] != (width, height):
        return False
    second_rows = read_png(second)[2]
    return all(first_rows[y] == second_rows[y] for y in range(height) if not top <= y <= bottom)


def find_window(width, height, pixels):
    """The top-left corner of a window-coloured area of the main window's size, or a whole multiple
    of it, and that multiple; or None."""
    colour = bytes(WINDOW_COLOUR)
    stride = width * 3
    # Rows that hold a run of window colour as wide as most of the window.
    wide_rows = []
    for y in range(height):
        row = pixels[y * stride : (y + 1) * stride]
        run = row.find(colour * (WINDOW_SIZE[0] // 2))
        if run >= 0 and run % 3 == 0:
            wide_rows.append((y, run // 3))
    if len(wide_rows) < WINDOW_SIZE[1] // 2:
        return None
    top = wide_rows[0][0]
    left = min(x for _, x in wide_rows)
    # The window manager may give the window the whole screen: the enlargement is told by the
    # white inside of the script's table, the widest white run across.
    white = 0
    for y in range(top, height):
        for run in re.finditer(rb"(?:\xff\xff\xff)+", pixels[y * stride : (y + 1) * stride]):
            white = max(white, (run.end() - run.start()) // 3)
    scale = max(1, round(white / TABLE_WIDTH))
    return left, top, scale


def find_windows(width, height, pixels):
    """The top-left corners of main windows placed side by side on a screen of another colour,
    one looked for in each half: a window's top and bottom rows are window colour all across,
    the row above it and the column left of it are not (one enlarged window spans both halves)."""
    colour = bytes(WINDOW_COLOUR)
    stride = width * 3
    across = colour * (WINDOW_SIZE[0] - 16)
    found = []
    for start, end in ((0, width // 2), (width // 2, width)):
        for y in range(height - WINDOW_SIZE[1] + 1):
            row = pixels[y * stride + start * 3 : y * stride + end * 3]
            run = row.find(across)
            if run < 0 or run % 3:
                continue
            bottom = y + WINDOW_SIZE[1] - 1
            left = start + run // 3
            above = (y - 1) * stride + (left + 8) * 3
            beside = y * stride + (left - 1) * 3
            if (y > 0 and pixels[above : above + 3] != colour and
                    (left == 0 or pixels[beside : beside + 3] != colour) and
                    pixels[bottom * stride + left * 3 : bottom * stride + (left + 8) * 3] == colour * 8):
                found.append((left, y))
            break
    return found


def find_box_button(width, height, pixels):
    """The centre of the middle button of a white box on the dark screen (the closing box), or
    None: the box's middle column, between the lowest button's bottom edge and what is drawn
    above it inside the button (its caption or its top edge)."""
    white = b"\xff\xff\xff"
    stride = width * 3
    rows = []
    for y in range(height):
        run = pixels[y * stride : (y + 1) * stride].find(white * 200)
        if run >= 0 and run % 3 == 0:
            rows.append((y, run // 3))
    if len(rows) < 40:
        return None
    top, bottom = rows[0][0], rows[-1][0]
    left = min(x for _, x in rows)
    right = left
    for y, x in rows:
        end = x
        while end < width and pixels[y * stride + end * 3 : y * stride + end * 3 + 3] == white:
            end += 1
        right = max(right, end)
    centre = (left + right) // 2

    def dark(y):
        offset = y * stride + centre * 3
        return sum(pixels[offset : offset + 3]) < 3 * 128

    y = bottom
    while y > top and not dark(y):
        y -= 1
    edge = y
    while y > top and dark(y):
        y -= 1
    while y > top and not dark(y):
        y -= 1
    if edge - y < 6:
        return None
    return centre, (edge + y) // 2


def screenshot(monitor, out):
    with tempfile.TemporaryDirectory() as scratch:
        ppm = os.path.join(scratch, "screen.ppm")
        monitor.command("screendump", filename=ppm)
        width, height, pixels = read_ppm(ppm)
    write_png(out, width, height, pixels)
    print(width, height)
    windows = find_windows(width, height, pixels)
    if len(windows) > 1:
        print("several-windows", *(value for corner in windows for value in corner))
        return
    window = find_window(width, height, pixels)
    if window:
        print("window", *window)
        return
    button = find_box_button(width, height, pixels)
    if button:
        print("box", *button)


def click(monitor, x, y, width, height):
    position = [
        {"type": "abs", "data": {"axis": "x", "value": x * TABLET_MAX // max(width - 1, 1)}},
        {"type": "abs", "data": {"axis": "y", "value": y * TABLET_MAX // max(height - 1, 1)}},
    ]
    monitor.command("input-send-event", events=position)
    time.sleep(0.3)
    for down in (True, False):
        monitor.command("input-send-event",
                        events=[{"type": "btn", "data": {"button": "left", "down": down}}])
        time.sleep(0.2)


def keys(monitor, names):
    for name in names:
        monitor.command("send-key", keys=[{"type": "qcode", "data": name}])
        time.sleep(0.5)


def main(argv):
    if len(argv) == 3 and argv[1] == "centre":
        geometries = form_geometries()
        if argv[2] not in geometries:
            sys.exit(f"{FORM} has no control {argv[2]}")
        x, y, width, height = geometries[argv[2]]
        print(x + width // 2, y + height // 2)
        return
    if len(argv) == 6 and argv[1] == "same":
        sys.exit(0 if same_outside_rows(argv[2], argv[3], int(argv[4]), int(argv[5])) else 1)
    if len(argv) < 3:
        sys.exit(__doc__)
    monitor = Monitor(argv[1])
    action = argv[2]
    if action == "screenshot" and len(argv) == 4:
        screenshot(monitor, argv[3])
    elif action == "click" and len(argv) == 7:
        click(monitor, *(int(value) for value in argv[3:7]))
    elif action == "powerdown" and len(argv) == 3:
        monitor.command("system_powerdown")
    elif action == "pixel" and len(argv) == 5:
        with tempfile.TemporaryDirectory() as scratch:
            ppm = os.path.join(scratch, "screen.ppm")
            monitor.command("screendump", filename=ppm)
            width, _, pixels = read_ppm(ppm)
        at = (int(argv[4]) * width + int(argv[3])) * 3
        print(*pixels[at : at + 3])
    elif action == "key" and len(argv) >= 4:
        keys(monitor, argv[3:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
