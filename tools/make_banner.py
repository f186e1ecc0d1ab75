#!/usr/bin/env python3
"""Draws the 229 x 47 banner and writes it as src/resources/banner_art.h.

The picture: an orange three-turn spiral (the tuner's own pitch spiral in
miniature) with a blue-green marker on it, the word "Quillorax" in brushed
grey strokes, and a blue-green damped wave running out of the spiral under
the word. Every figure is a stroke with an anti-aliased edge; each pixel
takes the brightest of the three colour families and is quantised to that
family's ramp, so the picture uses exactly 42 colours (black, 15 oranges,
13 greys, 13 blue-greens). The output keeps one character per pixel so the
committed header still shows the picture.

Usage: tools/make_banner.py [--preview banner.png]   (run from the repo root)
"""
import math
import struct
import sys
import zlib

W, H = 229, 47
OUT = "src/resources/banner_art.h"

# Families: symbol alphabet (darkest first) and the full-brightness colour.
FAMILIES = {
    "orange": ("ABCDEFGHIJKLMNO", (255, 138, 26)),
    "grey": ("abcdefghijklm", (236, 236, 236)),
    "teal": ("nopqrstuvwxyz", (38, 206, 184)),
}
BLACK = "."


def ramp(symbols, full):
    n = len(symbols)
    return [tuple(round(c * (k + 1) / n) for c in full) for k in range(n)]


# ---- geometry: strokes as polylines, discs ------------------------------

def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy
    t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / ll))
    ex, ey = ax + t * dx - px, ay + t * dy - py
    return math.hypot(ex, ey)


class Layer:
    """Coverage 0..1 per pixel, built from round-capped strokes and discs."""

    def __init__(self):
        self.cov = [[0.0] * W for _ in range(H)]

    def _splat(self, x0, y0, x1, y1, fn):
        for y in range(max(0, int(y0) - 1), min(H, int(y1) + 2)):
            for x in range(max(0, int(x0) - 1), min(W, int(x1) + 2)):
                c = fn(x + 0.5, y + 0.5)
                if c > self.cov[y][x]:
                    self.cov[y][x] = min(1.0, c)

    def stroke(self, points, width):
        r = width / 2
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            self._splat(min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r,
                        lambda px, py: r + 0.5 - seg_dist(px, py, ax, ay, bx, by))

    def disc(self, cx, cy, radius):
        self._splat(cx - radius, cy - radius, cx + radius, cy + radius,
                    lambda px, py: radius + 0.5 - math.hypot(px - cx, py - cy))


def arc(cx, cy, rx, ry, a0, a1, steps=48):
    """Points of an elliptical arc in font units (y up); degrees, 0 = right, 90 = up."""
    pts = []
    for i in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * i / steps)
        pts.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return pts


# ---- the word -----------------------------------------------------------
# Letters in font units: x to the right from the letter's left edge, y up
# from the baseline. Cap height 26, x-height 17, ascender 27.
CAP, XH, ASC = 26.0, 17.0, 27.0


def letter_q():
    return 24, [arc(11.5, CAP / 2, 11, CAP / 2, 0, 360, 96),
                [(13.5, 6.0), (18.5, 0.5), (24.0, -4.5)]], []


def letter_u():
    return 14, [[(1.5, XH), (1.5, 6.0)] + arc(7, 6.0, 5.5, 6.0, 180, 360)[1:] + [(12.5, XH)],
                [(12.5, XH), (12.5, 0.0)]], []


def letter_i():
    return 3, [[(1.5, 0.0), (1.5, XH)]], [(1.5, XH + 5.5, 2.0)]


def letter_l():
    return 3, [[(1.5, 0.0), (1.5, ASC)]], []


def letter_o():
    return 14, [arc(7, XH / 2, 6.5, XH / 2, 0, 360, 64)], []


def letter_r():
    return 10, [[(1.5, 0.0), (1.5, XH)], arc(8.0, XH - 7.5, 6.5, 7.5, 180, 60, 24)], []


def letter_a():
    return 15, [arc(7.0, XH / 2, 6.0, XH / 2, 0, 360, 64), [(13.0, XH), (13.0, 2.5), (14.5, 0.0)]], []


def letter_x():
    return 13, [[(0.5, 0.0), (12.5, XH)], [(0.5, XH), (12.5, 0.0)]], []


WORD = [letter_q, letter_u, letter_i, letter_l, letter_l, letter_o, letter_r, letter_a, letter_x]
GAP = 4.5


def draw_word(layer, left, baseline, scale, pen):
    x = left
    for make in WORD:
        width, strokes, dots = make()
        for s in strokes:
            layer.stroke([(x + px * scale, baseline - py * scale) for px, py in s], pen)
        for px, py, r in dots:
            layer.disc(x + px * scale, baseline - py * scale, r * scale)
        x += (width + GAP) * scale
    return x


def word_width(scale):
    return sum(make()[0] + GAP for make in WORD) * scale - GAP * scale


# ---- the picture --------------------------------------------------------

SPIRAL_C = (23.5, 23.0)
R_IN, R_OUT, TURNS = 4.5, 18.0, 3


def spiral_point(turn):
    """Clockwise from straight up, like the tuner's spiral; turn in 0..3."""
    a = 2 * math.pi * turn
    r = R_IN + (R_OUT - R_IN) * turn / TURNS
    return SPIRAL_C[0] + r * math.sin(a), SPIRAL_C[1] - r * math.cos(a)


def draw():
    orange, grey, teal = Layer(), Layer(), Layer()

    orange.stroke([spiral_point(TURNS * i / 400) for i in range(401)], 1.7)
    for s in range(24, 37):  # a tick at each semitone of the outer turn
        t = s / 12
        x0, y0 = spiral_point(t)
        dx, dy = x0 - SPIRAL_C[0], y0 - SPIRAL_C[1]
        n = math.hypot(dx, dy)
        orange.stroke([(x0, y0), (x0 + 2.6 * dx / n, y0 + 2.6 * dy / n)], 1.0)
    mx, my = spiral_point(2 + 9 / 12)  # A on the outer turn
    teal.disc(mx, my, 2.4)

    scale = 1.2
    left = 229 - 4 - word_width(scale)
    draw_word(grey, left, 35.0, scale, 3.2)

    # The wave leaves the spiral's outer end and dies away to the right.
    x0 = SPIRAL_C[0] + 3
    pts = []
    for i in range(0, 401):
        x = x0 + (W - 2 - x0) * i / 400
        u = x - x0
        amp = 3.2 * math.exp(-u / 110) * min(1.0, u / 12 + 0.3)
        pts.append((x, 42.5 - amp * math.sin(u / 5.2)))
    teal.stroke(pts, 1.3)
    return orange, grey, teal


def compose(orange, grey, teal):
    families = [("orange", orange, lambda x, y: 1.0),
                ("grey", grey, lambda x, y: 1.0 - 0.42 * max(0.0, min(1.0, (y - 4) / 34))),
                ("teal", teal, lambda x, y: 1.0)]
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            best, sym = 0, BLACK
            for name, layer, shade in families:
                symbols = FAMILIES[name][0]
                level = round(layer.cov[y][x] * shade(x, y) * len(symbols))
                if level > best:
                    best, sym = level, symbols[level - 1]
            row.append(sym)
        rows.append("".join(row))
    return rows


def palette():
    pal = [(BLACK, (0, 0, 0))]
    for symbols, full in FAMILIES.values():
        pal += list(zip(symbols, ramp(symbols, full)))
    return pal


def write_header(rows, pal):
    used = {c for r in rows for c in r}
    missing = [s for s, _ in pal if s not in used]
    if missing:
        sys.exit("make_banner: colours never used: " + "".join(missing))
    with open(OUT, "w") as f:
        f.write("// The banner picture, one symbol per pixel, and its 42-colour palette.\n")
        f.write("// Generated by tools/make_banner.py; change the generator and run it again.\n")
        f.write("#pragma once\n\n#include <cstdint>\n\nnamespace qx {\nnamespace banner_art {\n\n")
        f.write(f"constexpr int kWidth = {W};\nconstexpr int kHeight = {H};\n")
        f.write(f"constexpr int kColours = {len(pal)};\n\n")
        f.write("// Symbol and red, green, blue of each colour: black, oranges, greys, blue-greens.\n")
        f.write("constexpr char kSymbols[] = \"" + "".join(s for s, _ in pal) + "\";\n")
        f.write("constexpr uint8_t kPalette[kColours][3] = {\n")
        for i in range(0, len(pal), 6):
            f.write("    " + " ".join("{%d, %d, %d}," % rgb for _, rgb in pal[i:i + 6]) + "\n")
        f.write("};\n\n")
        f.write("constexpr const char* kRows[kHeight] = {\n")
        for r in rows:
            f.write('    "' + r + '",\n')
        f.write("};\n\n}  // namespace banner_art\n}  // namespace qx\n")


def write_png(path, rows, pal):
    lut = dict(pal)
    raw = b"".join(b"\0" + bytes(v for c in r for v in lut[c]) for r in rows)

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data
                + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    rows = compose(*draw())
    pal = palette()
    if len(sys.argv) == 3 and sys.argv[1] == "--preview":
        write_png(sys.argv[2], rows, pal)
        return
    write_header(rows, pal)


if __name__ == "__main__":
    main()
