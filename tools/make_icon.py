#!/usr/bin/env python3
"""Draws the window icon, data/icon.bmp (32 x 32, 16 colours, 4-bit BMP).

The blue player lets fly a snowball at the red player, who is already
reeling from the last one.  The figures are the sprite sheet's cells drawn
at double size; the palette is the game's sixteen colours.

Run:  python3 tools/make_icon.py
"""
import struct
import sys

sys.dont_write_bytecode = True    # keep tools/ free of __pycache__
from make_sprites import (COLOURS, PALETTE, PLAYER, data_path, dress_red,
                          mirror)

SIZE = 32
BACKGROUND = 't'            # plain teal sky
ON_ICON = {'.': BACKGROUND, 's': 'l'}   # the icon has no skin colour


def paste(canvas, cell, x0, y0, scale=2):
    for y, row in enumerate(cell):
        for x, ch in enumerate(row):
            if ch == '.':
                continue
            for dy in range(scale):
                for dx in range(scale):
                    canvas[y0 + y * scale + dy][x0 + x * scale + dx] = ON_ICON.get(ch, ch)


def build_icon():
    canvas = [[BACKGROUND] * SIZE for _ in range(SIZE)]
    # Snow on the ground.
    for y in range(28, SIZE):
        for x in range(SIZE):
            canvas[y][x] = 'l' if (x + 2 * y) % 7 == 0 else 'w'
    paste(canvas, PLAYER['throw2'], 0, 12)
    paste(canvas, dress_red(mirror(PLAYER['hit0'])), 16, 12)
    # The snowball in flight, with a short trail behind it.
    cx, cy, r = 16.5, 6.5, 4.6
    for y in range(SIZE):
        for x in range(SIZE):
            dx, dy = x - cx, y - cy
            if dx * dx + dy * dy <= r * r:
                canvas[y][x] = 'l' if dx + dy > 3 else 'w'
    for x, y in ((6, 9), (7, 9), (9, 8), (10, 8)):
        canvas[y][x] = 'l'
    return ["".join(row) for row in canvas]


def write_bmp4(path, rows):
    """Uncompressed 4-bit BMP with the game's sixteen-colour palette."""
    width, height = len(rows[0]), len(rows)
    index = {ch: PALETTE.index(rgb) for ch, rgb in COLOURS.items() if rgb in PALETTE}
    row_bytes = (width * 4 + 31) // 32 * 4
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray(row_bytes)
        for x, ch in enumerate(row):
            line[x // 2] |= index[ch] << (0 if x % 2 else 4)
        pixels += line
    palette = b''.join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 4, 0,
                       len(pixels), 2835, 2835, 16, 16)
    with open(path, 'wb') as f:
        f.write(header + info + palette + pixels)


def main():
    rows = build_icon()
    assert len(rows) == SIZE and all(len(row) == SIZE for row in rows)
    write_bmp4(data_path('icon.bmp'), rows)


if __name__ == '__main__':
    main()
