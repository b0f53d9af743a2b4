#!/usr/bin/env python3
"""Draws the window icon, data/icon.bmp (32 x 32, 16 colours, 4-bit BMP),
and the desktop's icons, data/icons/icon-N.png (N = 16, 32, 48, 64, 128, 256).

The blue player lets fly a snowball at the red player, who is already
reeling from the last one.  The figures are the sprite sheet's cells drawn
at double size; the palette is the game's sixteen colours.

The desktop's icons are the same picture with sharp pixels: 32 px is the
window icon itself, 64, 128 and 256 px are it enlarged two, four and eight
times; 48 px is the same scene with the cells at triple size (48 is no
whole multiple of 32); 16 px is a small drawing of its own, the cells at
their own size, with the sprite sheet's snowball in the air.

Run:  python3 tools/make_icon.py
"""
import os
import struct
import sys
import zlib

sys.dont_write_bytecode = True    # keep tools/ free of __pycache__
from make_sprites import (BALL, COLOURS, PALETTE, PLAYER, data_path,
                          dress_red, mirror)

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


def fill(canvas, x0, x1, y0, y1, ch):
    for y in range(y0, y1):
        for x in range(x0, x1):
            canvas[y][x] = ch


def build_icon(scale=2):
    """The scene 16 sprite pixels a side, each of scale x scale pixels."""
    size = 16 * scale
    canvas = [[BACKGROUND] * size for _ in range(size)]
    # Snow on the ground.
    for y in range(14 * scale, size):
        for x in range(size):
            canvas[y][x] = 'l' if (x + 2 * y) % 7 == 0 else 'w'
    paste(canvas, PLAYER['throw2'], 0, 6 * scale, scale)
    paste(canvas, dress_red(mirror(PLAYER['hit0'])), 8 * scale, 6 * scale, scale)
    # The snowball in flight, grey on its lower right, with a short trail
    # behind it: two dashes, placed in half sprite pixels.
    cx, cy, r = 8.5 * scale - 0.5, 3.5 * scale - 0.5, 2.3 * scale
    for y in range(size):
        for x in range(size):
            dx, dy = x - cx, y - cy
            if dx * dx + dy * dy <= r * r:
                canvas[y][x] = 'l' if dx + dy > 1.5 * scale else 'w'
    for x0, x1, y in ((6, 8, 9), (9, 11, 8)):
        fill(canvas, x0 * scale // 2, x1 * scale // 2, y * scale // 2, (y + 1) * scale // 2, 'l')
    return ["".join(row) for row in canvas]


def build_small_icon():
    """The 16 px icon: the cells at their own size and the 4 x 4 snowball."""
    canvas = [[BACKGROUND] * 16 for _ in range(16)]
    fill(canvas, 0, 16, 14, 16, 'w')
    canvas[15][5] = canvas[14][11] = 'l'
    paste(canvas, PLAYER['throw2'], 0, 6, 1)
    paste(canvas, dress_red(mirror(PLAYER['hit0'])), 8, 6, 1)
    paste(canvas, BALL, 7, 1, 1)
    canvas[3][4] = 'l'
    return ["".join(row) for row in canvas]


def enlarge(rows, factor):
    return ["".join(ch * factor for ch in row) for row in rows for _ in range(factor)]


def desktop_icons():
    """Each size of the desktop's icons and its picture."""
    icon = build_icon()
    icons = {16: build_small_icon(), 32: icon, 48: build_icon(scale=3)}
    for factor in (2, 4, 8):
        icons[32 * factor] = enlarge(icon, factor)
    return icons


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


def png_chunk(kind, body):
    return (struct.pack('>I', len(body)) + kind + body +
            struct.pack('>I', zlib.crc32(kind + body)))


def write_png8(path, rows):
    """8-bit palette PNG with the game's sixteen colours; no time stamp, so
    the same picture always gives the same file."""
    width, height = len(rows[0]), len(rows)
    index = {ch: PALETTE.index(rgb) for ch, rgb in COLOURS.items() if rgb in PALETTE}
    raw = b''.join(b'\0' + bytes(index[ch] for ch in row) for row in rows)
    header = struct.pack('>IIBBBBB', width, height, 8, 3, 0, 0, 0)
    palette = b''.join(bytes(rgb) for rgb in PALETTE)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + png_chunk(b'IHDR', header) +
                png_chunk(b'PLTE', palette) +
                png_chunk(b'IDAT', zlib.compress(raw, 9)) + png_chunk(b'IEND', b''))


def main():
    rows = build_icon()
    assert len(rows) == SIZE and all(len(row) == SIZE for row in rows)
    write_bmp4(data_path('icon.bmp'), rows)
    os.makedirs(data_path('icons'), exist_ok=True)
    for size, picture in desktop_icons().items():
        assert len(picture) == size and all(len(row) == size for row in picture)
        write_png8(data_path(os.path.join('icons', 'icon-%d.png' % size)), picture)


if __name__ == '__main__':
    main()
