#!/usr/bin/env python3
"""Writes the interface pictures (content/art/*.png): the HUD's button icons, the gauges' icons, the
speed dial and its needle, the attitude indicator, the checkpoint beacon and the pointer that shows
the way.

Every picture is drawn here from shapes given by their signed distance (negative inside, in pixels),
so edges are smoothed by one pixel without supersampling, and written as an 8-bit RGBA PNG with the
standard library alone (zlib, struct). Icons are white on transparent: the look table tints them
(content/looks.json, an image's "art"). The dial, needle and beacon carry their own colours.

Run from the repository root:  python3 scripts/make_art.py [--content DIR]
With --check it writes nothing and fails, naming each file, when a file differs from what it would
write, is missing, or is a PNG in content/art that it does not write.
"""

import math
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # run from the source tree by the tests: leave no cache behind
from generated_files import run  # noqa: E402

# Every file this script writes, as bytes by path under the content folder.
OUTPUTS = {}

WHITE = (1.0, 1.0, 1.0, 1.0)


# --- Shapes: an axis-aligned box that holds them, and a distance at a pixel centre. ---

class Shape:
    def __init__(self, box, dist):
        self.box = box  # x0, y0, x1, y1 in pixels
        self.dist = dist


def circle(cx, cy, r):
    return Shape((cx - r, cy - r, cx + r, cy + r), lambda x, y: math.hypot(x - cx, y - cy) - r)


def ring(cx, cy, r, w):
    return Shape((cx - r - w, cy - r - w, cx + r + w, cy + r + w),
                 lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - w * 0.5)


def segment(ax, ay, bx, by, w):
    """A stroke of width w with round ends."""
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1e-9

    def d(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - w * 0.5
    h = w * 0.5
    return Shape((min(ax, bx) - h, min(ay, by) - h, max(ax, bx) + h, max(ay, by) + h), d)


def rbox(cx, cy, hw, hh, r=0.0):
    def d(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
    return Shape((cx - hw, cy - hh, cx + hw, cy + hh), d)


def polygon(points):
    """A simple polygon, either winding."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]

    def d(x, y):
        best = float("inf")
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            ll = ex * ex + ey * ey or 1e-9
            t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / ll))
            best = min(best, math.hypot(x - ax - t * ex, y - ay - t * ey))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / (by - ay):
                inside = not inside
        return -best if inside else best
    return Shape((min(xs), min(ys), max(xs), max(ys)), d)


def cut(a, b):
    """a without b."""
    return Shape(a.box, lambda x, y: max(a.dist(x, y), -b.dist(x, y)))


def both(a, b):
    """Where a and b overlap."""
    return Shape(a.box, lambda x, y: max(a.dist(x, y), b.dist(x, y)))


def half_plane(nx, ny, c):
    """Where nx * x + ny * y > c (n of length 1)."""
    return Shape((-1e9, -1e9, 1e9, 1e9), lambda x, y: c - (nx * x + ny * y))


# --- Pictures ---

class Picture:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]  # premultiplied

    def paint(self, shape, color=WHITE):
        x0, y0, x1, y1 = shape.box
        r, g, b, a = color
        for y in range(max(0, int(y0) - 2), min(self.h, int(math.ceil(y1)) + 2)):
            for x in range(max(0, int(x0) - 2), min(self.w, int(math.ceil(x1)) + 2)):
                cover = 0.5 - shape.dist(x + 0.5, y + 0.5)
                if cover <= 0.0:
                    continue
                k = a * min(cover, 1.0)
                p = self.px[y * self.w + x]
                keep = 1.0 - k
                p[0] = r * k + p[0] * keep
                p[1] = g * k + p[1] * keep
                p[2] = b * k + p[2] * keep
                p[3] = k + p[3] * keep

    def png(self):
        rows = []
        for y in range(self.h):
            row = bytearray([0])
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                if a > 0.0:
                    r, g, b = r / a, g / a, b / a
                row += bytes(max(0, min(255, int(round(v * 255.0)))) for v in (r, g, b, a))
            rows.append(bytes(row))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def write(name, picture):
    OUTPUTS["art/" + name] = picture.png()


# Digits as strokes on a 4 x 6 grid (y down), for the dial's numbers.
DIGITS = {
    "0": [[(0, 0), (4, 0), (4, 6), (0, 6), (0, 0)]],
    "1": [[(1, 1), (2, 0), (2, 6)], [(1, 6), (3, 6)]],
    "2": [[(0, 0), (4, 0), (4, 3), (0, 3), (0, 6), (4, 6)]],
    "3": [[(0, 0), (4, 0), (4, 6), (0, 6)], [(1, 3), (4, 3)]],
    "4": [[(0, 0), (0, 3), (4, 3)], [(3, 0), (3, 6)]],
    "5": [[(4, 0), (0, 0), (0, 3), (4, 3), (4, 6), (0, 6)]],
    "6": [[(4, 0), (0, 0), (0, 6), (4, 6), (4, 3), (0, 3)]],
    "7": [[(0, 0), (4, 0), (2, 6)]],
    "8": [[(0, 0), (4, 0), (4, 6), (0, 6), (0, 0)], [(0, 3), (4, 3)]],
    "9": [[(4, 3), (0, 3), (0, 0), (4, 0), (4, 6), (0, 6)]],
}


def number(pic, text, cx, cy, height, width, color):
    """`text` in stroke digits centred on (cx, cy), `height` pixels tall, strokes `width` wide."""
    unit = height / 6.0
    advance = unit * 5.5
    x = cx - (advance * len(text) - unit * 1.5) * 0.5
    for ch in text:
        for line in DIGITS[ch]:
            for (ax, ay), (bx, by) in zip(line, line[1:]):
                pic.paint(segment(x + ax * unit, cy - height * 0.5 + ay * unit,
                                  x + bx * unit, cy - height * 0.5 + by * unit, width), color)
        x += advance


def chevron(cx, cy, size, width, pointing):
    """A ">" shape pointing right (1) or left (-1) as two strokes."""
    tip = cx + size * 0.5 * pointing
    back = cx - size * 0.5 * pointing
    return [segment(back, cy - size * 0.6, tip, cy, width), segment(tip, cy, back, cy + size * 0.6, width)]


def arrow_head(cx, cy, size, up):
    s = -1 if up else 1
    return polygon([(cx - size, cy - s * size * 0.5), (cx + size, cy - s * size * 0.5), (cx, cy + s * size * 0.7)])


# The speed dial: read-out value v sits at 108 - 0.75 v degrees counter-clockwise from the right,
# the turn the flight controller gives its needle, so the dial reads in the read-out's own units.
DIAL_STOP = 108.0
DIAL_PER_UNIT = 0.75
DIAL_TOP = 280


def dial_point(c, r, value):
    a = math.radians(DIAL_STOP - DIAL_PER_UNIT * value)
    return c + r * math.cos(a), c - r * math.sin(a)


def make_icons():
    S = 64
    c = S / 2

    pause = Picture(S, S)
    pause.paint(rbox(c - 10, c, 6, 19, 2.5))
    pause.paint(rbox(c + 10, c, 6, 19, 2.5))
    write("pause.png", pause)

    camera = Picture(S, S)
    body = rbox(c, c + 4, 25, 17, 5)
    camera.paint(cut(body, circle(c, c + 4, 12)))
    camera.paint(circle(c, c + 4, 7))
    camera.paint(rbox(c - 8, c - 15, 9, 5, 2))
    write("camera.png", camera)

    # Landing gear: a strut and wheel, with an arrow for the way it goes.
    for name, up in (("gear_down.png", False), ("gear_up.png", True)):
        gear = Picture(S, S)
        gear.paint(segment(c + 8, 8, c + 8, 38, 6))
        gear.paint(segment(c - 2, 8, c + 18, 8, 6))
        gear.paint(cut(circle(c + 8, 46, 13), circle(c + 8, 46, 5)))
        gear.paint(segment(c - 16, 14 if not up else 50, c - 16, 36 if not up else 28, 6))
        gear.paint(arrow_head(c - 16, 42 if not up else 20, 10, up))
        write(name, gear)

    # The brake: a disc between two arcs.
    brake = Picture(S, S)
    brake.paint(ring(c, c, 13, 6))
    for side in (-1, 1):
        brake.paint(both(ring(c, c, 25, 5), half_plane(side, 0, side * c + 17)))
    brake.paint(circle(c, c, 3))
    write("brake.png", brake)

    boost = Picture(S, S)
    for dx in (-9, 9):
        for s in chevron(c + dx, c, 16, 7, 1):
            boost.paint(s)
    write("boost.png", boost)

    # Hold: a level line held between two arrows.
    hold = Picture(S, S)
    hold.paint(rbox(c, c, 24, 3.5, 2))
    for up in (False, True):
        y = c - 16 if not up else c + 16
        hold.paint(segment(c, y - 10 if not up else y + 10, c, y, 5))
        hold.paint(arrow_head(c, y + (-2 if not up else 2), 9, up))
    write("hold.png", hold)

    # Fuel: a pump with its hose.
    fuel = Picture(S, S)
    pump = rbox(c - 6, c + 3, 15, 24, 4)
    fuel.paint(cut(pump, rbox(c - 6, c - 10, 9, 6, 1.5)))
    fuel.paint(segment(c + 9, c - 6, c + 18, c - 10, 4))
    fuel.paint(segment(c + 18, c - 10, c + 20, c + 18, 4))
    fuel.paint(segment(c + 20, c + 18, c + 13, c + 22, 4))
    write("fuel.png", fuel)

    # Speed: a small gauge.
    speed = Picture(S, S)
    speed.paint(both(ring(c, c + 8, 24, 6), half_plane(0, -1, -(c + 12))))
    speed.paint(segment(c, c + 8, c + 14, c - 8, 5))
    speed.paint(circle(c, c + 8, 5))
    write("speed.png", speed)

    # The mission: a flag on its pole.
    level = Picture(S, S)
    level.paint(segment(c - 16, 8, c - 16, 58, 5))
    level.paint(polygon([(c - 14, 9), (c + 22, 13), (c + 12, 22), (c + 22, 31), (c - 14, 31)]))
    write("level.png", level)

    # Life cash: a coin with a cross.
    cash = Picture(S, S)
    coin = circle(c, c, 26)
    cross = [rbox(c, c, 4, 14, 1), rbox(c, c, 14, 4, 1)]
    cash.paint(cut(cut(coin, cross[0]), cross[1]))
    write("cash.png", cash)

    # A finger tapping: where to touch.
    hand = Picture(S, S)
    hand.paint(both(ring(c - 4, 16, 12, 3), half_plane(0, -1, -14)))  # the tap's ripple
    hand.paint(segment(c - 4, 16, c - 4, 40, 9))  # the finger
    hand.paint(rbox(c + 2, 48, 15, 12, 6))  # the fist
    for dx in (4, 12):
        hand.paint(segment(c + dx, 38, c + dx, 44, 7))
    write("hand.png", hand)

    # A pointer for the way: an arrow pointing right, turned on screen toward the target.
    pointer = Picture(S, S)
    pointer.paint(polygon([(8, 12), (58, c), (8, 52), (20, c)]))
    write("pointer.png", pointer)


def make_beacon():
    S = 128
    c = S / 2
    gold = (1.0, 0.8, 0.15, 1.0)
    beacon = Picture(S, S)
    for i in range(6):  # a soft halo
        beacon.paint(ring(c, c, 50 + i * 2, 2.5), (1.0, 0.85, 0.3, 0.10))
    beacon.paint(ring(c, c, 46, 8), gold)
    beacon.paint(ring(c, c, 46, 2), (1.0, 0.97, 0.75, 1.0))
    beacon.paint(ring(c, c, 28, 4), (1.0, 0.8, 0.15, 0.75))
    beacon.paint(polygon([(c, c - 14), (c + 10, c), (c, c + 14), (c - 10, c)]), (1.0, 0.95, 0.7, 1.0))
    write("checkpoint.png", beacon)


def make_dial():
    S = 256
    c = S / 2
    dial = Picture(S, S)
    dial.paint(circle(c, c, 124), (0.04, 0.06, 0.10, 0.82))
    dial.paint(ring(c, c, 121, 5), (0.85, 0.88, 0.95, 1.0))
    # The fast end in red.
    red = (0.9, 0.2, 0.15, 1.0)
    for v in range(230, DIAL_TOP, 2):
        (ax, ay), (bx, by) = dial_point(c, 108, v), dial_point(c, 108, v + 2.4)
        dial.paint(segment(ax, ay, bx, by, 8), red)
    for v in range(0, DIAL_TOP + 1, 10):
        major = v % 50 == 0
        inner = 92 if major else 100
        (ax, ay), (bx, by) = dial_point(c, inner, v), dial_point(c, 113, v)
        dial.paint(segment(ax, ay, bx, by, 5 if major else 2.5), (0.95, 0.96, 1.0, 1.0))
        if major:
            nx, ny = dial_point(c, 70, v)
            number(dial, str(v), nx, ny, 18, 3.2, (0.95, 0.96, 1.0, 1.0))
    write("speed_dial.png", dial)

    # The needle in the dial's frame, pointing right from the centre; it turns about the centre.
    needle = Picture(S, S)
    needle.paint(polygon([(c - 18, c - 5), (c + 108, c - 1.5), (c + 108, c + 1.5), (c - 18, c + 5)]),
                 (1.0, 0.3, 0.2, 1.0))
    needle.paint(circle(c, c, 12), (0.85, 0.88, 0.95, 1.0))
    needle.paint(circle(c, c, 5), (0.2, 0.22, 0.28, 1.0))
    write("speed_needle.png", needle)


def make_attitude():
    """The attitude indicator: a case with the aircraft's fixed symbol, and the horizon that the
    flight controller slides with the pitch and turns with the roll, seen through over the case."""
    S = 128
    c = S / 2
    case = Picture(S, S)
    case.paint(circle(c, c, 62), (0.04, 0.06, 0.10, 0.82))
    case.paint(ring(c, c, 60, 4), (0.85, 0.88, 0.95, 1.0))
    orange = (1.0, 0.6, 0.1, 1.0)
    case.paint(segment(c - 34, c, c - 12, c, 5), orange)
    case.paint(segment(c + 12, c, c + 34, c, 5), orange)
    case.paint(segment(c - 12, c, c, c + 9, 5), orange)
    case.paint(segment(c, c + 9, c + 12, c, 5), orange)
    case.paint(circle(c, c, 3), orange)
    write("attitude_case.png", case)

    # Lines only, short enough to stay on the case as the pitch slides them.
    horizon = Picture(S, S)
    horizon.paint(segment(c - 44, c, c + 44, c, 3.5), (1.0, 1.0, 1.0, 0.95))
    horizon.paint(both(circle(c, c, 44), half_plane(0, 1, c + 2)), (0.6, 0.38, 0.16, 0.35))  # ground side
    for k, half in ((1, 9), (2, 16), (3, 9)):
        for side in (-1, 1):
            y = c + side * k * 10
            horizon.paint(segment(c - half, y, c + half, y, 2), (1.0, 1.0, 1.0, 0.75))
    write("attitude_horizon.png", horizon)


make_icons()
make_beacon()
make_dial()
make_attitude()

if __name__ == "__main__":
    sys.exit(run("scripts/make_art.py", OUTPUTS, owned=[("art", ["*.png"])]))
