#!/usr/bin/env python3
"""Draws the application icon: the tuner's pitch spiral with its marker.

The picture is the tuner's own screen reduced to its sign: the orange
three-turn spiral, clockwise from straight up like the widget, with a tick
at each semitone of the outer turn; the light-green hand with its darker
edges at the pitch class of E, and the marker on the outer turn inside the
yellow ring the tuner draws when a pitch holds steady; all on a black tile
like the tuner's screen. The colours are the widgets' own.

One list of shapes gives both the scalable SVG and the PNGs. The PNGs are
rasterised here (coverage from the distance to each shape, composited in
order) so that the output depends on nothing but this file; the 48 px icon
drops the ticks and thickens the lines so that the spiral stays readable.

Usage (from the repo root):
  tools/make_icon.py            rewrite the icons under packaging/icons/ and
                                the window icon compiled into the program
  tools/make_icon.py --check    exit 1 if the committed icons differ from
                                what this generator draws
  tools/make_icon.py --png N OUT.png   draw one size elsewhere
"""
import math
import os
import struct
import sys
import zlib

ICON_NAME = "org.quillorax.Quillorax"
ICON_DIR = "packaging/icons/hicolor"
SIZES = (48, 128, 256)
UNITS = 256  # the drawing's own coordinate range, both axes

# The widgets' colours (render/blit_buf.h), expanded from RGB565.
ORANGE = (206, 97, 0)        # the spiral
LIGHT_GREEN = (90, 255, 90)  # marker and hand
DARK_GREEN = (57, 154, 57)   # the hand's edges
YELLOW = (255, 255, 8)       # the steady-pitch ring
TILE = (0, 0, 0)             # the screen
TILE_EDGE = (72, 72, 72)     # keeps the tile visible on a dark panel

CENTRE = (128.0, 128.0)
R_INNER, R_OUTER, TURNS = 30.0, 94.0, 3
MARKER_SEMITONE = 24 + 4     # E on the outer turn


def spiral_point(semitone, offset=0.0):
    """Semitone s of the range: 30 degrees * s clockwise from straight up."""
    a = math.radians(30.0 * semitone)
    r = R_INNER + (R_OUTER - R_INNER) * semitone / (12 * TURNS) + offset
    return CENTRE[0] + r * math.sin(a), CENTRE[1] - r * math.cos(a)


def shapes(detailed):
    """The icon as (kind, geometry, colour) in painting order, in units."""
    line = 9.0 if detailed else 12.0
    # The hand, radial at the marker's pitch class from just outside the
    # inner turn to beyond the outer one, lies under the spiral as on the
    # screen; the marker and its ring lie on top, where they read at 48 px.
    pc = MARKER_SEMITONE % 12
    a = math.radians(30.0 * pc)
    ux, uy = math.sin(a), -math.cos(a)
    r0 = R_INNER + (R_OUTER - R_INNER) * pc / 36 + 6
    r1 = R_OUTER + 12
    hand = [(CENTRE[0] + r0 * ux, CENTRE[1] + r0 * uy), (CENTRE[0] + r1 * ux, CENTRE[1] + r1 * uy)]
    out = [
        ("rrect", (12.0, 12.0, 244.0, 244.0, 44.0), TILE_EDGE),
        ("rrect", (16.0, 16.0, 240.0, 240.0, 40.0), TILE),
        ("polyline", (hand, 15.0 if detailed else 18.0), DARK_GREEN),
        ("polyline", (hand, 8.0 if detailed else 10.0), LIGHT_GREEN),
        ("polyline", ([spiral_point(12 * TURNS * i / 720) for i in range(721)], line), ORANGE),
    ]
    if detailed:
        ticks = [(spiral_point(s, line / 2 - 1), spiral_point(s, line / 2 + 9)) for s in range(24, 36)]
        out.append(("segments", (ticks, 4.0), ORANGE))
    mx, my = spiral_point(MARKER_SEMITONE)
    out.append(("ring", (mx, my, 20.0, 5.0 if detailed else 7.0), YELLOW))
    out.append(("disc", (mx, my, 12.0), LIGHT_GREEN))
    return out


# ---- raster ----------------------------------------------------------------

def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy
    t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / ll))
    return math.hypot(ax + t * dx - px, ay + t * dy - py)


def rrect_dist(px, py, x0, y0, x1, y1, r):
    """Signed distance to a rounded rectangle, negative inside."""
    qx = abs(px - (x0 + x1) / 2) - ((x1 - x0) / 2 - r)
    qy = abs(py - (y0 + y1) / 2) - ((y1 - y0) / 2 - r)
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r


class Raster:
    """Straight-alpha RGBA, n x n; each shape is one coverage mask painted over."""

    def __init__(self, n):
        self.n = n
        self.k = n / UNITS
        self.rgba = [[0.0, 0.0, 0.0, 0.0] for _ in range(n * n)]

    def _mask(self, box, coverage):
        """Coverage of each pixel in the box (pixel units), the union of the shape's parts."""
        n = self.n
        x0, y0, x1, y1 = box
        mask = {}
        for y in range(max(0, int(y0) - 1), min(n, int(y1) + 2)):
            for x in range(max(0, int(x0) - 1), min(n, int(x1) + 2)):
                c = coverage(x + 0.5, y + 0.5)
                if c > 0.0:
                    i = y * n + x
                    mask[i] = max(mask.get(i, 0.0), min(1.0, c))
        return mask

    def _paint(self, mask, colour):
        for i, a in mask.items():
            p = self.rgba[i]
            out_a = a + p[3] * (1.0 - a)
            for c in range(3):
                p[c] = (colour[c] * a + p[c] * p[3] * (1.0 - a)) / out_a
            p[3] = out_a

    def _segments(self, segments, width, colour):
        h = width * self.k / 2
        mask = {}
        for (ax, ay), (bx, by) in segments:
            ax, ay, bx, by = ax * self.k, ay * self.k, bx * self.k, by * self.k
            box = (min(ax, bx) - h, min(ay, by) - h, max(ax, bx) + h, max(ay, by) + h)
            part = self._mask(box, lambda px, py: h + 0.5 - seg_dist(px, py, ax, ay, bx, by))
            for i, a in part.items():
                mask[i] = max(mask.get(i, 0.0), a)
        self._paint(mask, colour)

    def draw(self, kind, g, colour):
        k = self.k
        if kind == "rrect":
            x0, y0, x1, y1, r = (v * k for v in g)
            self._paint(self._mask((x0, y0, x1, y1),
                                   lambda px, py: 0.5 - rrect_dist(px, py, x0, y0, x1, y1, r)), colour)
        elif kind == "polyline":
            points, width = g
            self._segments(list(zip(points, points[1:])), width, colour)
        elif kind == "segments":
            segments, width = g
            self._segments(segments, width, colour)
        elif kind == "disc":
            cx, cy, r = (v * k for v in g)
            self._paint(self._mask((cx - r, cy - r, cx + r, cy + r),
                                   lambda px, py: r + 0.5 - math.hypot(px - cx, py - cy)), colour)
        elif kind == "ring":
            cx, cy, r, w = (v * k for v in g)
            e = r + w / 2
            self._paint(self._mask((cx - e, cy - e, cx + e, cy + e),
                                   lambda px, py: w / 2 + 0.5 - abs(math.hypot(px - cx, py - cy) - r)),
                        colour)
        else:
            raise ValueError(kind)

    def rows(self):
        n = self.n
        out = []
        for y in range(n):
            row = bytearray()
            for p in self.rgba[y * n:(y + 1) * n]:
                a = round(p[3] * 255)
                row += bytes((round(p[0]), round(p[1]), round(p[2]), a) if a else (0, 0, 0, 0))
            out.append(bytes(row))
        return out


def render_png(n):
    raster = Raster(n)
    for kind, g, colour in shapes(detailed=n >= 128):
        raster.draw(kind, g, colour)
    return raster.rows()


def png_bytes(rows):
    n = len(rows)

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data
                + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def png_pixels(data):
    """The rows of a PNG this generator wrote (8-bit RGBA, filter 0), or None."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    pos, idat, size = 8, b"", None
    while pos + 8 <= len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if tag == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            if (w, depth, ctype) != (h, 8, 6):
                return None
            size = w
        elif tag == b"IDAT":
            idat += body
        pos += 12 + length
    if size is None:
        return None
    raw = zlib.decompress(idat)
    stride = 1 + 4 * size
    if len(raw) != stride * size or any(raw[y * stride] != 0 for y in range(size)):
        return None
    return [raw[y * stride + 1:(y + 1) * stride] for y in range(size)]


# ---- vector ----------------------------------------------------------------

def fmt(v):
    s = "%.2f" % v
    return s.rstrip("0").rstrip(".") if "." in s else s


def hexcolour(c):
    return "#%02x%02x%02x" % c


def svg_text():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<!-- Quillorax icon. Generated by tools/make_icon.py; change the generator"
             " and run it again. -->",
             '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
             % (UNITS, UNITS, UNITS, UNITS)]
    for kind, g, colour in shapes(detailed=True):
        c = hexcolour(colour)
        if kind == "rrect":
            x0, y0, x1, y1, r = g
            lines.append('  <rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"/>'
                         % (fmt(x0), fmt(y0), fmt(x1 - x0), fmt(y1 - y0), fmt(r), c))
        elif kind in ("polyline", "segments"):
            parts, width = g
            if kind == "polyline":
                d = "M" + " L".join("%s %s" % (fmt(x), fmt(y)) for x, y in parts)
            else:
                d = " ".join("M%s %s L%s %s" % (fmt(a[0]), fmt(a[1]), fmt(b[0]), fmt(b[1]))
                             for a, b in parts)
            lines.append('  <path d="%s" fill="none" stroke="%s" stroke-width="%s"'
                         ' stroke-linecap="round" stroke-linejoin="round"/>' % (d, c, fmt(width)))
        elif kind == "disc":
            cx, cy, r = g
            lines.append('  <circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (fmt(cx), fmt(cy), fmt(r), c))
        elif kind == "ring":
            cx, cy, r, w = g
            lines.append('  <circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" stroke-width="%s"/>'
                         % (fmt(cx), fmt(cy), fmt(r), c, fmt(w)))
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


# ---- files -----------------------------------------------------------------

def png_path(n):
    return os.path.join(ICON_DIR, "%dx%d" % (n, n), "apps", ICON_NAME + ".png")


def svg_path():
    return os.path.join(ICON_DIR, "scalable", "apps", ICON_NAME + ".svg")


HEADER_PATH = "src/resources/icon_art.h"
HEADER_SIZE = 48  # the window icon: the small PNG's pixels, so no file is read at run time


def header_text():
    rows = render_png(HEADER_SIZE)
    data = b"".join(rows)
    lines = [
        "// The window icon's pixels, straight RGBA (the 48 px application icon).",
        "// Generated by tools/make_icon.py; change the generator and run it again.",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        "namespace qx {",
        "namespace icon_art {",
        "",
        "constexpr int kSize = %d;" % HEADER_SIZE,
        "",
        "// kSize rows of kSize pixels, top row first: red, green, blue, alpha.",
        "constexpr uint8_t kRgba[] = {",
    ]
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join("%d" % b for b in data[i:i + 16]) + ",")
    lines += [
        "};",
        "static_assert(sizeof(kRgba) == kSize * kSize * 4, \"one RGBA quadruple per pixel\");",
        "",
        "}  // namespace icon_art",
        "}  // namespace qx",
    ]
    return "\n".join(lines) + "\n"


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def check():
    stale = []
    for n in SIZES:
        try:
            with open(png_path(n), "rb") as f:
                committed = png_pixels(f.read())
        except OSError:
            committed = None
        if committed != render_png(n):
            stale.append(png_path(n))
    try:
        with open(svg_path(), encoding="utf-8") as f:
            if f.read() != svg_text():
                stale.append(svg_path())
    except OSError:
        stale.append(svg_path())
    try:
        with open(HEADER_PATH, encoding="utf-8") as f:
            if f.read() != header_text():
                stale.append(HEADER_PATH)
    except OSError:
        stale.append(HEADER_PATH)
    for path in stale:
        print("make_icon: %s differs from what tools/make_icon.py draws" % path, file=sys.stderr)
    return 1 if stale else 0


def main(argv):
    if len(argv) == 2 and argv[1] == "--check":
        return check()
    if len(argv) == 4 and argv[1] == "--png" and argv[2].isdigit() and int(argv[2]) > 0:
        write(argv[3], png_bytes(render_png(int(argv[2]))))
        return 0
    if len(argv) != 1:
        print(__doc__.strip().split("\n\n")[-1], file=sys.stderr)
        return 2
    for n in SIZES:
        write(png_path(n), png_bytes(render_png(n)))
    write(svg_path(), svg_text().encode("utf-8"))
    write(HEADER_PATH, header_text().encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
