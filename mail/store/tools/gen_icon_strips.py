#!/usr/bin/env python3
"""Draws the mail client's icon strips and pictures and packs them as 'CLRB' data.

Each strip is one column of equal cells. A cell is drawn on a key colour (its
top-left pixel, which the icon cutter makes transparent) with a simple mark of
its own: a framed shape whose colour, form and inner bars follow the cell's
number, so that every cell of a strip differs from its neighbours. The strip
is stored as a 32-bit Targa file (bottom-up rows, alpha 0, Targa 2.0 footer)
packed with zlib, and the output is a C++ table of those packed bytes.

The whole pictures (the splash and about pictures, each for an 8-bit and a
32-bit screen, the alert band and the search animation) are drawn the same way, opaque: a soft
vertical gradient with the program's mark, an envelope, on the left. The
8-bit variants keep to a few levels per channel, as a palette screen shows.
"""
import struct
import sys
import zlib

# id, file name, cell width, cell height, number of cells
STRIPS = [
    (100, "barre_mail.tga", 16, 16, 4),
    (200, "mini_icones_liste.tga", 12, 12, 14),
    (300, "mini_icones_mail.tga", 12, 12, 6),
    (400, "barre_icones_mail.tga", 32, 32, 19),
    (500, "barre_icones_mail2.tga", 32, 32, 10),
    (600, "barre_icones_dossiers.tga", 32, 32, 6),
    (700, "mini_icones_dossier.tga", 16, 16, 7),
    (800, "barre_addons.tga", 13, 13, 14),
    (900, "barre_boutons_cm.tga", 32, 32, 18),
    (1000, "mini_icones_cm.tga", 16, 16, 4),
    (1500, "barre_style.tga", 14, 14, 6),
    (1600, "barre_mail2.tga", 18, 15, 2),
    # The small picture of web links, until the platform gives file-type icons.
    (1700, "icone_url.tga", 16, 16, 1),
]

# id, file name, width, height, kind
PICTURES = [
    (1, "splash_8.tga", 490, 310, "splash8"),
    (2, "splash_32.tga", 490, 310, "splash"),
    (3, "vandoral_8.tga", 490, 310, "about8"),
    (4, "vandoral_32.tga", 490, 310, "about"),
    (5, "alerte.tga", 350, 48, "alert"),
    (6, "anim_find.tga", 32, 129, "find"),
]

KEY = (216, 216, 216)
PALETTE = [
    (40, 80, 200), (200, 40, 40), (30, 150, 60), (230, 150, 20),
    (130, 60, 170), (20, 150, 160), (120, 90, 60), (90, 90, 90),
]


def draw_cell(w, h, number):
    """Rows top-down of (r, g, b) for one cell."""
    colour = PALETTE[number % len(PALETTE)]
    dark = tuple(c // 2 for c in colour)
    shape = (number // len(PALETTE)) % 3
    rows = []
    cx, cy = (w - 1) / 2.0, (h - 1) / 2.0
    rx, ry = max(1.0, w / 2.0 - 1.5), max(1.0, h / 2.0 - 1.5)
    bars = number % 4 + 1
    for y in range(h):
        row = []
        for x in range(w):
            pixel = KEY
            if shape == 0:
                inside = 1 <= x < w - 1 and 1 <= y < h - 1
                edge = x in (1, w - 2) or y in (1, h - 2)
            elif shape == 1:
                d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
                inside = d <= 1.0
                edge = 0.7 <= d <= 1.0
            else:
                inside = abs(x - cx) / rx + abs(y - cy) / ry <= 1.0
                edge = abs(x - cx) / rx + abs(y - cy) / ry >= 0.75 and inside
            if inside:
                pixel = dark if edge else colour
                # Inner bars tell neighbouring cells of one colour apart.
                if not edge and h >= 8 and (y - 3) % 3 == 0 and 3 <= y < 3 + 3 * bars:
                    pixel = (250, 250, 250)
            row.append(pixel)
        rows.append(row)
    return rows


def targa(w, height, rows, alpha):
    header = struct.pack("<BBB5sHHHHBB", 0, 0, 2, b"\0" * 5, 0, 0, w, height, 32, 0x08)
    pixels = bytearray()
    for row in reversed(rows):  # bottom row first
        for r, g, b in row:
            pixels += bytes((b, g, r, alpha))
    footer = struct.pack("<II", 0, 0) + b"TRUEVISION-XFILE.\0"
    return header + bytes(pixels) + footer


def strip_targa(w, h, cells, base):
    rows = []
    for k in range(cells):
        rows.extend(draw_cell(w, h, base // 100 * 7 + k))
    return targa(w, h * cells, rows, 0)


def envelope(x, y, left, top, size):
    """Whether (x, y) lies on the outline or the flap of an envelope."""
    w, h = size, size * 2 // 3
    u, v = x - left, y - top
    if not (0 <= u < w and 0 <= v < h):
        return False
    border = u < 3 or u >= w - 3 or v < 3 or v >= h - 3
    # The flap: two lines from the top corners to the middle.
    flap = abs(v - u * (h / 2.0) / (w / 2.0)) < 2.5 or abs(v - (w - 1 - u) * (h / 2.0) / (w / 2.0)) < 2.5
    return border or (flap and v <= h // 2 + 1)


def draw_picture(w, h, kind):
    """Rows top-down of (r, g, b) for one whole picture."""
    top_colour, bottom_colour = {
        "splash": ((70, 110, 190), (200, 220, 245)),
        "about": ((60, 130, 110), (205, 235, 225)),
        "alert": ((235, 235, 235), (205, 205, 205)),
        "find": ((225, 230, 240), (180, 190, 210)),
    }[kind.rstrip("8")]
    small = kind in ("alert", "find")
    mark = (250, 250, 250) if not small else (60, 90, 170)
    size = min(h - 8, 180) if not small else min(w - 4, 36)
    left = 40 if not small else (w - size) // 2 if kind == "find" else 8
    top = (h - size * 2 // 3) // 2
    levels = 6 if kind.endswith("8") else 256
    rows = []
    for y in range(h):
        t = y / float(max(1, h - 1))
        base = tuple(int(a + (b - a) * t) for a, b in zip(top_colour, bottom_colour))
        if levels < 256:
            step = 255 // (levels - 1)
            base = tuple(int(round(c / float(step))) * step for c in base)
        row = []
        for x in range(w):
            row.append(mark if envelope(x, y, left, top, size) else base)
        rows.append(row)
    return rows


def emit(lines, entries, ident, name, packed):
    lines.append("const unsigned char kPicture%d[] = {" % ident)
    for i in range(0, len(packed), 16):
        lines.append("  " + ", ".join("0x%02x" % b for b in packed[i:i + 16]) + ",")
    lines.append("};")
    entries.append('  {%d, "%s", kPicture%d, sizeof kPicture%d},' % (ident, name, ident, ident))


def main():
    out = sys.argv[1]
    lines = [
        "// Generated by mail/store/tools/gen_icon_strips.py: the mail client's icon",
        "// strips and pictures as 'CLRB' data (zlib-packed 32-bit Targa files).",
        '#include "ParlecResources.h"',
        "",
        "namespace {",
    ]
    entries = []
    for ident, name, w, h, kind in PICTURES:
        emit(lines, entries, ident, name, zlib.compress(targa(w, h, draw_picture(w, h, kind), 255), 9))
    for ident, name, w, h, cells in STRIPS:
        emit(lines, entries, ident, name, zlib.compress(strip_targa(w, h, cells, ident), 9))
    lines.append("}  // namespace")
    lines.append("")
    lines.append("const parlec_resource kParlecResources[] = {")
    lines.extend(entries)
    lines.append("};")
    lines.append("const size_t kParlecResourceCount = sizeof kParlecResources / sizeof kParlecResources[0];")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
