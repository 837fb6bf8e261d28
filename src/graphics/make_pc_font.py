#!/usr/bin/env python3
"""Writes the 8x8 code page 437 font as a C++ table, taken from the Linux console's PSF fonts.

Usage: make_pc_font.py OUT.cpp FONT8.psf.gz FONT16.psf.gz

Each PC code is looked up by its Unicode character in the fonts' Unicode tables. The 8-row
font gives most glyphs. It lacks a few characters and shows some others as stand-ins (the
Greek letters as other glyphs, the triangles as arrows); those come from the 16-row font of
the same family, reduced to 8 rows.
"""
import gzip
import sys
import unicodedata

# The PC shows pictures, not control characters, for codes 0-31 and 127.
LOW_CODES = [
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
]
# Codes whose 8-row glyph is a stand-in for the character.
FROM_16_ROWS = {224, 226, 227, 228, 229, 231, 232, 233, 234, 235, 237, 238}
# Bit 7 is the leftmost pixel.
DRAWN = {
    16: bytes([0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80, 0x00]),
    17: bytes([0x02, 0x0E, 0x3E, 0xFE, 0x3E, 0x0E, 0x02, 0x00]),
    30: bytes([0x18, 0x18, 0x3C, 0x3C, 0x7E, 0x7E, 0xFF, 0x00]),
    31: bytes([0xFF, 0x7E, 0x7E, 0x3C, 0x3C, 0x18, 0x18, 0x00]),
}

# 16-row cell to 8 rows: for each 8-row glyph row, the 16-row glyph rows that make it up
# (ORed). Chosen so that the reduced letters and digits best match the 8-row font's own.
ROW_SOURCES = [(1, 2), (3, 4), (5,), (6,), (8,), (10,), (11, 12), (13, 14)]


def cp437_unicode(code):
    if code < 32:
        return LOW_CODES[code]
    if code == 127:
        return 0x2302
    return ord(bytes([code]).decode("cp437"))


def read_psf(path):
    """Returns ({codepoint: row bytes}, rows per glyph) of a PSF font with a Unicode table."""
    data = gzip.open(path, "rb").read()
    glyphs = []
    table = {}
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        if not mode & 2:
            raise SystemExit(f"{path}: the font has no Unicode table")
        pos = 4
        for _ in range(count):
            glyphs.append(data[pos:pos + height])
            pos += height
        for i in range(count):
            in_sequence = False
            while True:
                value = data[pos] | data[pos + 1] << 8
                pos += 2
                if value == 0xFFFF:
                    break
                if value == 0xFFFE:
                    in_sequence = True
                elif not in_sequence:
                    table.setdefault(value, glyphs[i])
    elif data[:4] == b"\x72\xb5\x4a\x86":
        header_size = int.from_bytes(data[8:12], "little")
        flags = int.from_bytes(data[12:16], "little")
        count = int.from_bytes(data[16:20], "little")
        size = int.from_bytes(data[20:24], "little")
        height = int.from_bytes(data[24:28], "little")
        width = int.from_bytes(data[28:32], "little")
        if width != 8 or not flags & 1:
            raise SystemExit(f"{path}: need an 8-pixel wide font with a Unicode table")
        pos = header_size
        for _ in range(count):
            glyphs.append(data[pos:pos + height])
            pos += size
        for i in range(count):
            in_sequence = False
            while data[pos] != 0xFF:
                if data[pos] == 0xFE:
                    in_sequence = True
                    pos += 1
                    continue
                lead = data[pos]
                length = 1 if lead < 0x80 else 2 if lead < 0xE0 else 3 if lead < 0xF0 else 4
                char = data[pos:pos + length].decode("utf-8")
                pos += length
                if not in_sequence:
                    table.setdefault(ord(char), glyphs[i])
            pos += 1
    else:
        raise SystemExit(f"{path}: not a PSF font")
    return table, height


# Tracks of the box drawing lines: single lines as in the 8-row font, double lines on either
# side of them.
SINGLE_COLS, LEFT_COLS, RIGHT_COLS = (3, 4), (1, 2), (5, 6)
SINGLE_ROW, TOP_ROW, BOTTOM_ROW = 4, 3, 5


def box_arms(name):
    """(up, down, left, right) weights, 0 none, 1 single, 2 double, from a box character's name."""
    words = name.removeprefix("BOX DRAWINGS ").split(" AND ")
    overall = {"LIGHT": 1, "DOUBLE": 2}.get(words[0].split()[0], 0)
    arms = {"UP": 0, "DOWN": 0, "LEFT": 0, "RIGHT": 0}
    for part in words:
        tokens = part.split()
        weight = overall
        for t in tokens:
            if t in ("SINGLE", "LIGHT"):
                weight = 1
            elif t == "DOUBLE":
                weight = 2
        for t in tokens:
            for direction in {"VERTICAL": ("UP", "DOWN"), "HORIZONTAL": ("LEFT", "RIGHT")}.get(
                    t, (t,) if t in arms else ()):
                arms[direction] = weight
    return arms["UP"], arms["DOWN"], arms["LEFT"], arms["RIGHT"]


def box_glyph(up, down, left, right):
    g = [[0] * 8 for _ in range(8)]

    def vertical(cols, y0, y1):
        for x in cols:
            for y in range(y0, y1 + 1):
                g[y][x] = 1

    def horizontal(y, x0, x1):
        for x in range(x0, x1 + 1):
            g[y][x] = 1

    v_double = 2 in (up, down)
    h_double = 2 in (left, right)
    through_v = bool(up and down)
    through_h = bool(left and right)
    for arm, is_up in ((up, True), (down, False)):
        if arm == 1:
            if not h_double or through_v:
                end = SINGLE_ROW
            elif through_h:  # a tee meets the near line of the double pair
                end = TOP_ROW if is_up else BOTTOM_ROW
            else:  # a corner meets the far line
                end = BOTTOM_ROW if is_up else TOP_ROW
            vertical(SINGLE_COLS, *((0, end) if is_up else (end, 7)))
        elif arm == 2:
            for cols, side in ((LEFT_COLS, left), (RIGHT_COLS, right)):
                if not h_double:
                    end = SINGLE_ROW
                elif side:  # the inner line stops at the near horizontal line
                    end = TOP_ROW if is_up else BOTTOM_ROW
                else:
                    end = BOTTOM_ROW if is_up else TOP_ROW
                vertical(cols, *((0, end) if is_up else (end, 7)))
    for arm, is_left in ((left, True), (right, False)):
        if arm == 1:
            if not v_double or through_h:
                span = (0, SINGLE_COLS[1]) if is_left else (SINGLE_COLS[0], 7)
            elif through_v:
                span = (0, LEFT_COLS[1]) if is_left else (RIGHT_COLS[0], 7)
            else:
                span = (0, RIGHT_COLS[1]) if is_left else (LEFT_COLS[0], 7)
            horizontal(SINGLE_ROW, *span)
        elif arm == 2:
            for row, side in ((TOP_ROW, up), (BOTTOM_ROW, down)):
                if not v_double:
                    span = (0, SINGLE_COLS[1]) if is_left else (SINGLE_COLS[0], 7)
                elif side:
                    span = (0, LEFT_COLS[1]) if is_left else (RIGHT_COLS[0], 7)
                else:
                    span = (0, RIGHT_COLS[1]) if is_left else (LEFT_COLS[0], 7)
                horizontal(row, *span)
    return bytes(sum(bit << (7 - x) for x, bit in enumerate(row)) for row in g)


def reduce_16_rows(glyph):
    rows = []
    for sources in ROW_SOURCES:
        value = 0
        for s in sources:
            value |= glyph[s]
        rows.append(value)
    return bytes(rows)


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    out_path = sys.argv[1]
    font8, height8 = read_psf(sys.argv[2])
    font16, height16 = read_psf(sys.argv[3])
    if height8 != 8 or height16 != 16:
        raise SystemExit("need an 8-row and a 16-row font")
    rows = []
    missing = []
    for code in range(256):
        want = cp437_unicode(code)
        if code == 0:
            glyph = bytes(8)
        elif code in DRAWN:
            glyph = DRAWN[code]
        elif unicodedata.name(chr(want), "").startswith("BOX DRAWINGS"):
            glyph = box_glyph(*box_arms(unicodedata.name(chr(want))))
            if "DOUBLE" not in unicodedata.name(chr(want)) and font8.get(want) != glyph:
                raise SystemExit(f"box drawing code {code} differs from the font's")
        elif code not in FROM_16_ROWS and want in font8:
            glyph = font8[want]
        elif want in font16:
            glyph = reduce_16_rows(font16[want])
        else:
            missing.append(f"{code} (U+{want:04X})")
            continue
        rows.append(glyph)
    if missing:
        raise SystemExit("no glyph in the console fonts for codes " + ", ".join(missing))
    with open(out_path, "w", encoding="ascii") as out:
        out.write("// Generated by make_pc_font.py from the Linux console fonts; do not edit.\n")
        out.write('#include "graphics/pc_font.h"\n\nnamespace graphics {\n\n')
        out.write("const pc::Font8x8& pcFont() {\n  static const pc::Font8x8 font = {{\n")
        for code, glyph in enumerate(rows):
            cells = ", ".join(f"0x{b:02X}" for b in glyph)
            out.write(f"      {{{{{cells}}}}},  // {code}\n")
        out.write("  }};\n  return font;\n}\n\n}  // namespace graphics\n")


if __name__ == "__main__":
    main()
