#!/usr/bin/env python3
"""Draws the game's sprite sheet, data/tundra.bmp (160 x 16, 24-bit BMP).

Every cell is 8 x 8 pixels and is drawn below as ASCII art, one character
per pixel (see COLOURS).  The top row belongs to the blue player, who stands
on the left and faces right.  The right player's row is made by mirroring
the blue player's cells and dressing them in red.

Sheet layout (x in file pixels; row 0 = blue player, row 1 = red player):
   0,  8  standing, two walking phases
  16, 24  making a snowball, two phases
  32, 40  throwing: wind-up, release
  48, 56  knocked back, two phases
  64, 72  relief, two phases
  80      splash of this player's snowball
  88      row 0 empty; row 1 the 4 x 4 snowball
  96,104  the sun: row 0 by day, row 1 in the evening
 112..159 snowflakes, shown behind the farewell line
Black is transparent wherever the game ORs a picture onto the screen.

Run:  python3 tools/make_sprites.py
"""
import os
import random
import struct

# The sixteen colours of the game, in the order the icon's palette uses.
PALETTE = [
    (0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128),
    (128, 0, 0), (128, 0, 128), (128, 128, 0), (192, 192, 192),
    (128, 128, 128), (0, 0, 255), (0, 255, 0), (0, 255, 255),
    (255, 0, 0), (255, 0, 255), (255, 255, 0), (255, 255, 255),
]

COLOURS = {
    '.': (0, 0, 0),        # background (transparent when ORed)
    'k': (0, 0, 0),        # black detail: eyes, mouth
    'n': (0, 0, 128),      # navy
    'g': (0, 128, 0),      # green
    't': (0, 128, 128),    # teal
    'm': (128, 0, 0),      # maroon
    'p': (128, 0, 128),    # purple
    'o': (128, 128, 0),    # olive
    'l': (192, 192, 192),  # light grey
    'd': (128, 128, 128),  # dark grey
    'b': (0, 0, 255),      # blue
    'G': (0, 255, 0),      # lime
    'c': (0, 255, 255),    # cyan
    'r': (255, 0, 0),      # red
    'M': (255, 0, 255),    # magenta
    'y': (255, 255, 0),    # yellow
    'w': (255, 255, 255),  # white
    's': (255, 204, 153),  # skin
    'O': (255, 128, 0),    # orange (evening sun)
}

# Blue player's clothes -> red player's clothes.
RED_DRESS = {'b': 'r', 'n': 'm'}

# The blue player, facing right, in a hooded parka: b = hood and coat,
# n = sleeve seam and trousers, d = boots, s = face and hands, k = eye, mouth.
# The relief pose turns away from the opponent; y is the yellow stream.
PLAYER = {
    'stand0': [
        "..bbb...",
        ".bbbbb..",
        ".bssks..",
        ".bsssk..",
        "bbbbbbb.",
        ".bbbnbs.",
        ".nn.nn..",
        ".dd..dd.",
    ],
    'stand1': [
        "..bbb...",
        ".bbbbb..",
        ".bssks..",
        ".bsssk..",
        "bbbbbbb.",
        "snbbbb..",
        "..nnn...",
        "..ddd...",
    ],
    'make0': [
        "........",
        "..bbb...",
        ".bbbbb..",
        ".bssks..",
        "bbbbbbb.",
        ".bbbbnb.",
        "nnnbb.s.",
        "ddnn.lwl",
    ],
    'make1': [
        "........",
        "........",
        "..bbb...",
        ".bbbbb..",
        ".bssks..",
        "bbbbbnss",
        "nnnbb.ww",
        "ddnn.lwl",
    ],
    'throw1': [
        "ww.bbb..",
        "s.bbbbb.",
        "b.bssks.",
        "b.bsssk.",
        ".bbbbbbb",
        "..bbnbb.",
        "..nn..n.",
        ".dd...dd",
    ],
    'throw2': [
        "...bbb..",
        "..bbbbb.",
        "..bssks.",
        "..bsssk.",
        ".bbbbnss",
        "bbbbbb..",
        ".nn..nn.",
        "dd....dd",
    ],
    'hit0': [
        ".bbb....",
        "bbbbb..s",
        "bskws.b.",
        "bssss.b.",
        "bbbbbbb.",
        "..bbbb..",
        "..nn.n..",
        ".dd...dd",
    ],
    'hit1': [
        "s.......",
        "b.bbb.s.",
        ".bbbbbb.",
        ".bkssk..",
        ".bsws...",
        "..bbbb..",
        "..n..nn.",
        ".dd...dd",
    ],
    'relief0': [
        "...bbb..",
        "..bbbbb.",
        "..skssb.",
        "..ksssb.",
        ".bbbbbbb",
        ".ysbnbb.",
        "y.nn.nn.",
        "y.dd..dd",
    ],
    'relief1': [
        "...bbb..",
        "..bbbbb.",
        "..skssb.",
        "..ksssb.",
        ".bbbbbbb",
        ".ysbnbb.",
        ".ynn.nn.",
        "yydd..dd",
    ],
    'splash': [
        "..l...w.",
        "w...l...",
        "..lwwl..",
        ".lwwwwl.",
        "l.wwwwl.",
        "..lwwl.w",
        ".w..l...",
        "....w.l.",
    ],
}

ORDER = ['stand0', 'stand1', 'make0', 'make1', 'throw1', 'throw2',
         'hit0', 'hit1', 'relief0', 'relief1', 'splash']

BALL = [
    ".ww.",
    "wwwl",
    "wwll",
    ".ll.",
]

SUN_DAY = [
    [
        "...yy...",
        "..yyyy..",
        ".yywwyy.",
        "yywwwwyy",
        "yywwwwyy",
        ".yywwyy.",
        "..yyyy..",
        "...yy...",
    ],
    [
        "w......w",
        "..yyyy..",
        ".yywwyy.",
        ".ywwwwy.",
        ".ywwwwy.",
        ".yywwyy.",
        "..yyyy..",
        "w......w",
    ],
]

SUN_EVENING = [
    [
        "...rr...",
        "..rrrr..",
        ".rrOOrr.",
        "rrOyyOrr",
        "rrOOOOrr",
        ".rrOOrr.",
        "..rrrr..",
        "...rr...",
    ],
    [
        "m......m",
        "..rrrr..",
        ".rrOOrr.",
        ".rOyyOr.",
        ".rOOOOr.",
        ".rrOOrr.",
        "..rrrr..",
        "m......m",
    ],
]

EMPTY = ["." * 8] * 8


def mirror(cell):
    return [row[::-1] for row in cell]


def dress_red(cell):
    return ["".join(RED_DRESS.get(ch, ch) for ch in row) for row in cell]


def pad_cell(art):
    """Places a smaller picture in the top left of a black 8 x 8 cell."""
    rows = [row.ljust(8, '.') for row in art]
    return rows + ["." * 8] * (8 - len(rows))


def snowflakes(width, height, seed=1986):
    """Sparse, quiet snowfall: grey dots and a few small cyan crystals."""
    rng = random.Random(seed)
    art = [['.'] * width for _ in range(height)]
    for _ in range(22):
        x, y = rng.randrange(width), rng.randrange(height)
        art[y][x] = rng.choice('ddl')
    for _ in range(5):
        x, y = rng.randrange(1, width - 1), rng.randrange(1, height - 1)
        for dx, dy in ((0, 0), (1, 0), (-1, 0), (0, 1), (0, -1)):
            art[y + dy][x + dx] = 'c' if (dx, dy) == (0, 0) else 'd'
    return ["".join(row) for row in art]


def build_sheet():
    """Returns the sheet as 16 strings of 160 characters."""
    blue = [PLAYER[name] for name in ORDER] + [EMPTY]
    red = [dress_red(mirror(PLAYER[name])) for name in ORDER] + [pad_cell(BALL)]
    blue += SUN_DAY
    red += SUN_EVENING
    flakes = snowflakes(48, 16)
    rows = []
    for cells, y0 in ((blue, 0), (red, 8)):
        for y in range(8):
            rows.append("".join(cell[y] for cell in cells) + flakes[y0 + y])
    return rows


def write_bmp24(path, rows):
    """Uncompressed 24-bit BMP, bottom-up, each row padded to 4 bytes."""
    width, height = len(rows[0]), len(rows)
    pad = (4 - width * 3 % 4) % 4
    pixels = bytearray()
    for row in reversed(rows):
        for ch in row:
            r, g, b = COLOURS[ch]
            pixels += bytes((b, g, r))
        pixels += b'\0' * pad
    offset = 14 + 40
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0,
                       len(pixels), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + pixels)


def data_path(name):
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'data', name)


def main():
    rows = build_sheet()
    assert len(rows) == 16 and all(len(row) == 160 for row in rows)
    write_bmp24(data_path('tundra.bmp'), rows)


if __name__ == '__main__':
    main()
