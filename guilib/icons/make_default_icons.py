#!/usr/bin/env python3
"""Draws the toolkit's built-in icons and writes them as uncompressed Targa
images into guilib/QVDefaultIcons.cpp (the table default_icons).

Run from anywhere: python3 guilib/icons/make_default_icons.py [--preview out.png]
Pure red (255, 0, 0) marks transparent pixels; the icon manager turns it into
the platform's transparent colour. Pictures marked 8-bit are written
colour-mapped with a palette of 256 24-bit entries.
"""
import math
import os
import struct
import sys
import zlib

CLEAR = (255, 0, 0)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
DARK = (64, 64, 64)
GREY = (144, 144, 144)
MID = (188, 188, 188)
LIGHT = (222, 222, 222)
PAINT = (77, 151, 255)
PAINTDARK = (32, 100, 200)
PAINTSHINE = (150, 200, 255)
STOP = (200, 0, 0)
STOPDARK = (150, 0, 0)


# The scale the pictures are being drawn at (see Canvas).
DRAW_SCALE = 1


class Canvas:
    """A picture of `width` by `height` pixels drawn `scale` times larger:
    shapes given in the picture's own coordinates are filled at the pixels
    of the larger grid whose centres they cover, so that at scale 2 a slant
    or a curve keeps edges of half a pixel, while whole pixels (put, rect,
    frame, art) stay squares of scale by scale."""

    def __init__(self, width, height, fill=CLEAR):
        self.logical = (width, height)
        self.scale = scale = DRAW_SCALE
        self.width = width * scale
        self.height = height * scale
        self.pixels = [[fill] * self.width for _ in range(self.height)]

    def _device(self, x, y, color):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = color

    def _centres(self):
        """Every pixel of the larger grid with its centre in picture units."""
        s = self.scale
        for y in range(self.height):
            for x in range(self.width):
                yield x, y, (x + 0.5) / s, (y + 0.5) / s

    def put(self, x, y, color):
        for sy in range(self.scale):
            for sx in range(self.scale):
                self._device(x * self.scale + sx, y * self.scale + sy, color)

    def rect(self, left, top, right, bottom, color):
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                self.put(x, y, color)

    def frame(self, left, top, right, bottom, color):
        for x in range(left, right + 1):
            self.put(x, top, color)
            self.put(x, bottom, color)
        for y in range(top, bottom + 1):
            self.put(left, y, color)
            self.put(right, y, color)

    def polygon(self, points, color):
        """Fills the pixels whose centres lie inside the polygon."""
        for x, y, px, py in self._centres():
            if inside(points, px, py):
                self._device(x, y, color)

    def disc(self, cx, cy, radius, color):
        for x, y, px, py in self._centres():
            if (px - cx) ** 2 + (py - cy) ** 2 <= radius * radius:
                self._device(x, y, color)

    def ring(self, cx, cy, outer, inner, color, keep=lambda a: True):
        for x, y, px, py in self._centres():
            dx, dy = px - cx, py - cy
            d2 = dx * dx + dy * dy
            if inner * inner < d2 <= outer * outer and keep(math.atan2(dy, dx)):
                self._device(x, y, color)

    def art(self, left, top, rows, colors, scale=1):
        """Draws character art: each character maps to a colour, '.' is left."""
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch in colors:
                    for sy in range(scale):
                        for sx in range(scale):
                            self.put(left + i * scale + sx, top + j * scale + sy,
                                     colors[ch])


def inside(points, px, py):
    result = False
    n = len(points)
    for i in range(n):
        x1, y1 = points[i]
        x2, y2 = points[(i + 1) % n]
        if (y1 > py) != (y2 > py):
            if px < (x2 - x1) * (py - y1) / (y2 - y1) + x1:
                result = not result
    return result


def rotate(points, direction, size):
    """Turns points drawn for a downward shape to the given direction."""
    w, h = size
    out = []
    for x, y in points:
        if direction == 'down':
            out.append((x, y))
        elif direction == 'up':
            out.append((x, h - y))
        elif direction == 'right':
            out.append((y, x))
        elif direction == 'left':
            out.append((h - y, x))
    return out


# #pragma mark - pictures

def arrow(direction, selected):
    c = Canvas(17, 17)
    tri = [(3.5, 6), (13.5, 6), (8.5, 11)]
    c.polygon(rotate(tri, direction, (17, 17)), PAINTDARK if selected else DARK)
    if selected:
        # a lighter core so the pressed arrow reads as lit
        core = [(6.5, 7), (10.5, 7), (8.5, 9)]
        c.polygon(rotate(core, direction, (17, 17)), PAINT)
    return c


def checkmark(selected, disabled):
    """A box, empty while off and holding a check mark while on, like the
    radio mark: the off state must not look like the on state."""
    c = Canvas(16, 16)
    c.rect(1, 1, 14, 14, LIGHT if disabled else WHITE)
    c.frame(1, 1, 14, 14, GREY if disabled else DARK)
    if selected:
        c.polygon([(3.5, 8), (5.5, 6.3), (7, 8.3), (11.5, 3.5), (13, 5.5), (7, 12)],
                  PAINTSHINE if disabled else PAINTDARK)
    return c


def collapse(selected):
    """The tree sign: a minus on the expanded (selected) row, a plus on a
    collapsed one, so that the two read apart without their colours."""
    c = Canvas(9, 9)
    c.rect(0, 0, 8, 8, PAINTDARK if selected else WHITE)
    c.frame(0, 0, 8, 8, DARK)
    c.rect(2, 4, 6, 4, WHITE if selected else BLACK)
    if not selected:
        c.rect(4, 2, 4, 6, BLACK)
    return c


def slider_marker(horizontal):
    if horizontal:
        c = Canvas(15, 9)
        pts = [(0.5, 0.5), (14.5, 0.5), (7.5, 8.5)]
        inner = [(3, 1.5), (12, 1.5), (7.5, 6)]
    else:
        c = Canvas(9, 15)
        pts = [(0.5, 0.5), (8.5, 7.5), (0.5, 14.5)]
        inner = [(1.5, 3), (6, 7.5), (1.5, 12)]
    c.polygon(pts, BLACK)
    c.polygon(inner, WHITE)
    return c


def column_hider():
    c = Canvas(9, 8)
    c.rect(0, 0, 1, 7, DARK)
    c.polygon([(8.5, 0.5), (8.5, 7.5), (3, 4)], DARK)
    return c


def crystal():
    c = Canvas(9, 9)
    c.polygon([(4.5, 0), (9, 4.5), (4.5, 9), (0, 4.5)], PAINTDARK)
    c.polygon([(4.5, 1.5), (7.5, 4.5), (4.5, 7.5), (1.5, 4.5)], PAINT)
    c.polygon([(4.5, 1.5), (4.5, 4.5), (1.5, 4.5)], PAINTSHINE)
    c.put(3, 3, WHITE)
    return c


def cycle():
    c = Canvas(12, 9)
    # three quarters of a ring, open at the upper right, with an arrow head
    c.ring(5.5, 4.5, 4.3, 2.4, DARK, keep=lambda a: not (-math.pi / 2 < a < 0))
    c.polygon([(6.5, -0.5), (11.5, 2.5), (6.5, 5.5)], DARK)
    return c


def expand(direction, double):
    c = Canvas(15, 15)
    if double:
        for offset in (-3, 3):
            tri = [(2 + offset + 3, 2.5), (2 + offset + 3, 12.5), (7 + offset + 3, 7.5)]
            if direction == 'left':
                tri = [(15 - x, y) for x, y in tri]
            c.polygon(tri, DARK)
    else:
        tri = [(5, 2.5), (5, 12.5), (10, 7.5)]
        if direction == 'left':
            tri = [(15 - x, y) for x, y in tri]
        c.polygon(tri, DARK)
    return c


def group_expander(selected):
    c = Canvas(15, 15)
    if selected:
        c.polygon([(2.5, 5), (12.5, 5), (7.5, 10)], DARK)
    else:
        c.polygon([(5, 2.5), (5, 12.5), (10, 7.5)], DARK)
    return c


def pop_triangle(c, color):
    c.polygon([(4.5, 11), (12.5, 11), (8.5, 15)], color)


def pop_file(selected):
    c = Canvas(17, 17)
    body = PAINT if selected else (230, 200, 110)
    edge = PAINTDARK if selected else (150, 110, 30)
    c.rect(2, 3, 7, 4, edge)
    c.rect(2, 4, 14, 12, body)
    c.frame(2, 4, 14, 12, edge)
    c.rect(3, 5, 13, 5, WHITE)
    return c


def pop_font(selected):
    c = Canvas(17, 17)
    ink = PAINTDARK if selected else BLACK
    c.art(3, 2, [
        "....##....",
        "...####...",
        "...#..#...",
        "..##..##..",
        "..#....#..",
        ".########.",
        ".#......#.",
        "##......##",
        "#........#",
    ], {'#': ink})
    pop_triangle_small(c, ink)
    return c


def pop_triangle_small(c, color):
    c.polygon([(10.5, 12), (15.5, 12), (13, 14.5)], color)


def pop_list(selected):
    c = Canvas(17, 17)
    ink = PAINTDARK if selected else DARK
    for y in (2, 5, 8):
        c.rect(3, y, 13, y + 1, ink)
    pop_triangle(c, ink)
    return c


def pop_string(selected):
    c = Canvas(17, 17)
    ink = PAINTDARK if selected else DARK
    c.polygon([(2.5, 5), (14.5, 5), (8.5, 11)], ink)
    return c


def question_mark():
    c = Canvas(21, 35)
    # the hook: a ring open at its lower left, then the stem and the dot
    c.ring(10.5, 10.5, 9.5, 4.8, PAINTDARK, keep=lambda a: not (math.pi / 2 < a <= math.pi))
    c.rect(8, 16, 12, 24, PAINTDARK)
    c.disc(10.5, 30.5, 3, PAINTDARK)
    # a lighter rim on the upper left gives the glyph some depth
    c.ring(10.5, 10.5, 9.5, 8.3, PAINT, keep=lambda a: -math.pi <= a < -math.pi / 2)
    return c


def radio(selected, disabled):
    c = Canvas(13, 13)
    edge = GREY if disabled else DARK
    fill = LIGHT if disabled else WHITE
    c.disc(6.5, 6.5, 6.5, edge)
    c.disc(6.5, 6.5, 5.3, fill)
    if selected:
        c.disc(6.5, 6.5, 2.8, GREY if disabled else PAINTDARK)
    return c


def stop_small(selected):
    c = Canvas(17, 17)
    color = STOPDARK if selected else STOP
    r = 7.8
    octagon = [(8.5 + r * math.cos(math.pi / 8 + i * math.pi / 4),
                8.5 + r * math.sin(math.pi / 8 + i * math.pi / 4)) for i in range(8)]
    c.polygon(octagon, color)
    c.rect(4, 7, 12, 9, WHITE)
    return c


# The alert pictures: 32 by 32, one per kind of message.

INFO = (40, 90, 200)
INFODARK = (20, 50, 140)
IDEA = (255, 214, 50)
IDEADARK = (170, 120, 0)
WARN = (255, 200, 0)
WARNDARK = (120, 80, 0)


def information():
    """A blue disc with a white "i"."""
    c = Canvas(32, 32)
    c.disc(16, 16, 15.5, INFODARK)
    c.disc(16, 16, 14.2, INFO)
    c.disc(16, 8.5, 2.6, WHITE)
    c.rect(14, 13, 17, 24, WHITE)
    c.rect(12, 13, 14, 14, WHITE)
    c.rect(12, 23, 19, 24, WHITE)
    return c


def idea():
    """A lit bulb on a grey screw base, with rays."""
    c = Canvas(32, 32)
    for angle in (-150, -120, -90, -60, -30):
        a = math.radians(angle)
        for t in (12.8, 13.8, 14.8):
            c.put(int(16 + t * math.cos(a)), int(13 + t * math.sin(a)), IDEADARK)
    c.disc(16, 13, 9.5, IDEADARK)
    c.disc(16, 13, 8.3, IDEA)
    c.polygon([(11, 18), (21, 18), (19.5, 24), (12.5, 24)], IDEA)
    c.polygon([(10.5, 18), (11.7, 18), (13.2, 24), (12, 24)], IDEADARK)
    c.polygon([(20.3, 18), (21.5, 18), (20, 24), (18.8, 24)], IDEADARK)
    c.disc(13, 10, 2.5, WHITE)
    c.rect(12, 24, 19, 29, GREY)
    c.rect(12, 25, 19, 25, DARK)
    c.rect(12, 27, 19, 27, DARK)
    c.rect(14, 30, 17, 30, DARK)
    return c


def warning():
    """A yellow triangle with a black "!"."""
    c = Canvas(32, 32)
    c.polygon([(16, 0.5), (31.5, 30.5), (0.5, 30.5)], WARNDARK)
    c.polygon([(16, 3.2), (29.3, 29.2), (2.7, 29.2)], WARN)
    c.polygon([(14.2, 10), (17.8, 10), (17, 21), (15, 21)], BLACK)
    c.disc(16, 25, 1.9, BLACK)
    return c


def stop():
    """A red octagon with a white rim and a white "!"."""
    c = Canvas(32, 32)
    for radius, color in ((16.4, STOPDARK), (15.2, WHITE), (13.6, STOP)):
        octagon = [(16 + radius * math.cos(math.pi / 8 + i * math.pi / 4),
                    16 + radius * math.sin(math.pi / 8 + i * math.pi / 4)) for i in range(8)]
        c.polygon(octagon, color)
    c.polygon([(14.2, 7), (17.8, 7), (17, 19), (15, 19)], WHITE)
    c.disc(16, 23.5, 2, WHITE)
    return c


# Pictures for picture buttons and tool bars: 24 by 24.

FOLDER = (240, 190, 60)
FOLDERDARK = (150, 100, 10)
PAPER = (250, 250, 250)


def open_folder():
    """An open folder."""
    c = Canvas(24, 24)
    c.polygon([(1.5, 5), (8.5, 5), (10.5, 7), (20.5, 7), (20.5, 20.5), (1.5, 20.5)], FOLDERDARK)
    c.polygon([(2.5, 6), (8, 6), (10, 8), (19.5, 8), (19.5, 19.5), (2.5, 19.5)], FOLDER)
    c.rect(5, 9, 17, 14, PAPER)
    c.polygon([(4.5, 11.5), (23, 11.5), (19.5, 20.5), (1.5, 20.5)], FOLDERDARK)
    c.polygon([(5.3, 12.5), (21.6, 12.5), (18.8, 19.5), (2.9, 19.5)], FOLDER)
    return c


def save_disk():
    """A diskette."""
    c = Canvas(24, 24)
    c.polygon([(2.5, 2.5), (18.5, 2.5), (21.5, 5.5), (21.5, 21.5), (2.5, 21.5)], INFODARK)
    c.polygon([(3.5, 3.5), (18, 3.5), (20.5, 6), (20.5, 20.5), (3.5, 20.5)], INFO)
    c.rect(6, 3, 16, 9, MID)
    c.rect(13, 4, 15, 8, INFODARK)
    c.rect(5, 13, 18, 20, PAPER)
    c.rect(7, 15, 16, 15, GREY)
    c.rect(7, 17, 16, 17, GREY)
    return c


def printer():
    """A printer with a sheet coming out."""
    c = Canvas(24, 24)
    c.rect(6, 1, 17, 9, GREY)
    c.rect(7, 2, 16, 9, PAPER)
    c.rect(1, 8, 22, 18, DARK)
    c.rect(2, 9, 21, 17, MID)
    c.rect(17, 11, 19, 12, (40, 170, 60))
    c.rect(5, 15, 18, 22, GREY)
    c.rect(6, 15, 17, 21, PAPER)
    c.rect(8, 17, 15, 17, GREY)
    c.rect(8, 19, 13, 19, GREY)
    return c


# Table order and kinds: (name, picture, colour-mapped), drawn at `scale`.
def icons(scale):
    global DRAW_SCALE
    DRAW_SCALE = scale
    return [
        ("ArrowDown_nrm", arrow('down', False), False),
        ("ArrowDown_sel", arrow('down', True), False),
        ("ArrowLeft_nrm", arrow('left', False), False),
        ("ArrowLeft_sel", arrow('left', True), False),
        ("ArrowRight_nrm", arrow('right', False), False),
        ("ArrowRight_sel", arrow('right', True), False),
        ("ArrowUp_nrm", arrow('up', False), False),
        ("ArrowUp_sel", arrow('up', True), False),
        ("Checkmark_nrm", checkmark(False, False), False),
        ("Checkmark_nrmdis", checkmark(False, True), False),
        ("Checkmark_sel", checkmark(True, False), False),
        ("Checkmark_seldis", checkmark(True, True), False),
        ("Collapse_nrm", collapse(False), False),
        ("Collapse_sel", collapse(True), False),
        ("ColorSliderHorizontal_nrm", slider_marker(True), False),
        ("ColorSliderVertical_nrm", slider_marker(False), False),
        ("ColumnHider_nrm", column_hider(), False),
        ("Crystal_nrm", crystal(), False),
        ("Cycle_nrm", cycle(), False),
        ("ExpandLeftDouble_nrm", expand('left', True), False),
        ("ExpandLeft_nrm", expand('left', False), False),
        ("ExpandRightDouble_nrm", expand('right', True), False),
        ("ExpandRight_nrm", expand('right', False), False),
        ("GroupExpander_nrm", group_expander(False), False),
        ("GroupExpander_sel", group_expander(True), False),
        ("Idea_nrm", idea(), False),
        ("Information_nrm", information(), False),
        ("Open_nrm", open_folder(), False),
        ("PopFile_nrm", pop_file(False), False),
        ("PopFile_sel", pop_file(True), False),
        ("PopFont_nrm", pop_font(False), False),
        ("PopFont_sel", pop_font(True), False),
        ("PopList_nrm", pop_list(False), True),
        ("PopList_sel", pop_list(True), True),
        ("PopString_nrm", pop_string(False), True),
        ("PopString_sel", pop_string(True), True),
        ("QuestionMark_nrm", question_mark(), False),
        ("Print_nrm", printer(), False),
        ("Radio_nrm", radio(False, False), True),
        ("Radio_nrmdis", radio(False, True), True),
        ("Radio_sel", radio(True, False), True),
        ("Radio_seldis", radio(True, True), True),
        ("Save_nrm", save_disk(), False),
        ("Stop_nrm", stop(), False),
        ("StopSmall_nrm", stop_small(False), True),
        ("StopSmall_sel", stop_small(True), True),
        ("Warning_nrm", warning(), False),
    ]


# #pragma mark - output

def used_colors(canvas):
    """The picture's colours in the order they first appear, 256 at most."""
    palette = []
    for row in canvas.pixels:
        for color in row:
            if color not in palette:
                palette.append(color)
    assert len(palette) <= 256
    return palette


def targa(canvas, mapped):
    """Uncompressed Targa, rows top to bottom, no alpha."""
    w, h = canvas.width, canvas.height
    if not mapped:
        header = struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, w, h, 24, 0x20)
        body = bytearray()
        for row in canvas.pixels:
            for r, g, b in row:
                body += bytes((b, g, r))
        return header + bytes(body)
    palette = used_colors(canvas)
    palette += [BLACK] * (256 - len(palette))
    header = struct.pack('<BBBHHBHHHHBB', 0, 1, 1, 0, 256, 24, 0, 0, w, h, 8, 0x20)
    table = bytearray()
    for r, g, b in palette:
        table += bytes((b, g, r))
    body = bytes(palette.index(color) for row in canvas.pixels for color in row)
    return header + bytes(table) + body


# The larger drawings made beside each picture, for screens of these scales.
LARGER_SCALES = (2, 3)


def targa_rle(canvas):
    """Run-length encoded colour-mapped Targa with only the colours used,
    rows top to bottom: the larger drawings are mostly long runs."""
    w, h = canvas.width, canvas.height
    palette = used_colors(canvas)
    header = struct.pack('<BBBHHBHHHHBB', 0, 1, 9, 0, len(palette), 24, 0, 0, w, h, 8, 0x20)
    table = bytearray()
    for r, g, b in palette:
        table += bytes((b, g, r))
    body = bytearray()
    for row in canvas.pixels:
        indices = [palette.index(color) for color in row]
        x = 0
        while x < w:
            run = 1
            while x + run < w and run < 128 and indices[x + run] == indices[x]:
                run += 1
            if run > 1:
                body += bytes((0x80 | (run - 1), indices[x]))
                x += run
                continue
            # a raw packet up to the next run of two or more
            end = x + 1
            while end < w and end - x < 128 and not (end + 1 < w and indices[end] == indices[end + 1]):
                end += 1
            body += bytes((end - x - 1,)) + bytes(indices[x:end])
            x = end
    return header + bytes(table) + bytes(body)


def write_source(path):
    out = []
    out.append("// The toolkit's built-in icons: small uncompressed Targa pictures that the")
    out.append("// icon manager falls back to when the user's icons folder has none, and")
    out.append("// the same pictures drawn two and three times larger (\"<name>@2x\",")
    out.append("// run-length encoded) for high-density screens.")
    out.append("// Generated by guilib/icons/make_default_icons.py; edit the script, not")
    out.append("// this file.")
    out.append('#include "QVIconManager.h"')
    out.append("")
    out.append("namespace {")
    names = []

    def emit(name, data, description):
        ident = "k" + name.replace("_", "").replace("@", "At")
        names.append((name, ident))
        out.append("")
        out.append("// %s: %s" % (name, description))
        out.append("const uint8 %s[%d] = {" % (ident, len(data)))
        for i in range(0, len(data), 16):
            out.append("\t" + ", ".join("0x%02x" % b for b in data[i:i + 16]) + ",")
        out.append("};")

    for name, canvas, mapped in icons(1):
        kind = "8-bit colour-mapped" if mapped else "24-bit"
        emit(name, targa(canvas, mapped), "%dx%d, %s" % (canvas.width, canvas.height, kind))
    for scale in LARGER_SCALES:
        for name, canvas, _ in icons(scale):
            emit("%s@%dx" % (name, scale), targa_rle(canvas),
                 "%dx%d, run-length colour-mapped" % (canvas.width, canvas.height))
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("const qv_default_icon default_icons[] = {")
    for name, ident in names:
        out.append('\t{"%s", sizeof(%s), %s},' % (name, ident, ident))
    out.append("\t{nullptr, 0, nullptr}")
    out.append("};")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def write_preview(path, scale=6):
    """A contact sheet of every picture, transparency shown as a checkerboard."""
    cell = 40 * scale
    columns = 8
    pictures = icons(1)
    rows = (len(pictures) + columns - 1) // columns
    width, height = columns * cell, rows * cell
    image = [[(255, 255, 255)] * width for _ in range(height)]
    for n, (_, canvas, _) in enumerate(pictures):
        ox, oy = (n % columns) * cell + scale, (n // columns) * cell + scale
        for y in range(canvas.height):
            for x in range(canvas.width):
                color = canvas.pixels[y][x]
                for sy in range(scale):
                    for sx in range(scale):
                        c = color
                        if c == CLEAR:
                            c = (200, 200, 200) if ((sx < scale // 2) ^ (sy < scale // 2)) else (240, 240, 240)
                        image[oy + y * scale + sy][ox + x * scale + sx] = c
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in image)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    write_source(os.path.join(here, "..", "QVDefaultIcons.cpp"))
    if len(sys.argv) == 3 and sys.argv[1] == "--preview":
        write_preview(sys.argv[2])


if __name__ == "__main__":
    main()
