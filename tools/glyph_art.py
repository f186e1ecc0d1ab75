#!/usr/bin/env python3
"""Maintains the ASCII-art glyph rows of src/resources/*_font.cpp.

  glyph_art.py edge FONT.cpp...        redraw the '+' shadow pixels from the '#' strokes
  glyph_art.py sheet OUT.png FONT.cpp  render every glyph, enlarged, for a look

Art rows are lines holding Row("..."): '#' main colour, '+' shadow colour,
'.' transparent. A line starting with "// 0xNN" opens the rows of glyph NN.
Shadow is the drop shadow of a light from the top left: a transparent pixel
becomes '+' when the pixel left of it, above it or above-left of it is '#'.
The slanted sharp (0x23) and the upright sharp (0x80) are drawn in one
colour only and are left alone. Needs ImageMagick's `convert` for PNG output.
"""
import re
import subprocess
import sys
import tempfile

ROW = re.compile(r'Row\("([.+#]*)"\)')
HEADER = re.compile(r'^\s*// 0x([0-9A-Fa-f]{2})')
SINGLE_COLOUR = (0x23, 0x80)


def glyphs(lines):
    """Yields (byte, [line indexes of its rows]) in file order."""
    byte, rows = None, []
    for i, line in enumerate(lines):
        m = HEADER.match(line)
        if m:
            if byte is not None and rows:
                yield byte, rows
            byte, rows = int(m.group(1), 16), []
        elif ROW.search(line) and byte is not None:
            rows.append(i)
    if byte is not None and rows:
        yield byte, rows


def edged(art):
    h, w = len(art), len(art[0])
    main = lambda x, y: 0 <= x < w and 0 <= y < h and art[y][x] == '#'
    out = []
    for y in range(h):
        row = ''
        for x in range(w):
            if art[y][x] == '#':
                row += '#'
            elif main(x - 1, y) or main(x, y - 1) or main(x - 1, y - 1):
                row += '+'
            else:
                row += '.'
        out.append(row)
    return out


def edge(path):
    lines = open(path).read().split('\n')
    for byte, rows in glyphs(lines):
        if byte in SINGLE_COLOUR:
            continue
        art = [ROW.search(lines[i]).group(1) for i in rows]
        for i, new in zip(rows, edged(art)):
            lines[i] = ROW.sub('Row("%s")' % new, lines[i], count=1)
    open(path, 'w').write('\n'.join(lines))


def sheet(out, path):
    lines = open(path).read().split('\n')
    art = {b: [ROW.search(lines[i]).group(1) for i in rows] for b, rows in glyphs(lines)}
    h, w = len(art[0x23]), len(art[0x23][0])
    for b in range(0x25, 0x2E):
        art.setdefault(b, art[0x24])
    art.setdefault(0x7F, ['.' * w] * h)
    colours = {'.': b'\x00\x00\x00', '+': b'\x80\x7e\x00', '#': b'\xff\xfc\x00'}
    frame = b'\x28\x28\x3c'
    per_line = 16
    width = 1 + per_line * (w + 1)
    height = 1 + (94 + per_line - 1) // per_line * (h + 1)
    pixels = [[frame] * width for _ in range(height)]
    for n, b in enumerate(range(0x23, 0x81)):
        x0, y0 = 1 + n % per_line * (w + 1), 1 + n // per_line * (h + 1)
        for y, row in enumerate(art[b]):
            for x, c in enumerate(row):
                pixels[y0 + y][x0 + x] = colours[c]
    with tempfile.NamedTemporaryFile(suffix='.ppm') as ppm:
        ppm.write(b'P6 %d %d 255\n' % (width, height))
        ppm.write(b''.join(b''.join(r) for r in pixels))
        ppm.flush()
        subprocess.run(['convert', ppm.name, '-scale', '800%', out], check=True)


if __name__ == '__main__':
    if len(sys.argv) >= 3 and sys.argv[1] == 'edge':
        for p in sys.argv[2:]:
            edge(p)
    elif len(sys.argv) == 4 and sys.argv[1] == 'sheet':
        sheet(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)
