#!/usr/bin/env python3
"""Draws the editor's own pictures into FOLDER/lib: the two tool icon strips
(sixteen 23 x 23 icons one under the other, the normal look and the pressed
look) and the same strips drawn twice as large for high-density screens
("@2x"), the tool bar's logo, the splash picture, and the help page FOLDER/index.html.

    make-pictures.py FOLDER
"""
import math
import os
import sys

from PIL import Image, ImageDraw

CELL = 23
# Icon cells in the strips' order: the selection tools, the drawing tools
# by identifier, then hand and zoom.
ICONS = ["select", "rect_select", "lasso", "circle_select", "free_hand",
         "brush", "line", "polyline", "bezier", "text", "rectangle",
         "round_rect", "ellipse", "arc", "hand", "zoom"]


class ScaledDraw:
    """Draws the shapes given in an icon cell's own pixels `scale` times
    larger: boxes cover the squares of their edge pixels, lines and polygon
    corners pass through the centres of their pixels' squares, and pens are
    `scale` times as wide, so that the larger strip is the same picture
    drawn at that size."""

    def __init__(self, draw, scale):
        self.draw = draw
        self.scale = scale

    def _box(self, box):
        left, top, right, bottom = box
        s = self.scale
        return (left * s, top * s, right * s + s - 1, bottom * s + s - 1)

    def _points(self, points):
        s = self.scale
        return [(x * s + (s - 1) / 2, y * s + (s - 1) / 2) for x, y in points]

    def _pen(self, options):
        if "width" in options:
            options = dict(options, width=options["width"] * self.scale)
        elif "outline" in options or "fill" in options:
            options = dict(options, width=self.scale)
        return options

    def rectangle(self, box, **options):
        if "outline" in options:
            options = self._pen(options)
        self.draw.rectangle(self._box(box), **options)

    def rounded_rectangle(self, box, radius, **options):
        if "outline" in options:
            options = self._pen(options)
        self.draw.rounded_rectangle(self._box(box), radius=radius * self.scale, **options)

    def ellipse(self, box, **options):
        if "outline" in options:
            options = self._pen(options)
        self.draw.ellipse(self._box(box), **options)

    def arc(self, box, start, end, **options):
        self.draw.arc(self._box(box), start, end, **self._pen(options))

    def line(self, points, **options):
        if len(points) == 4 and not isinstance(points[0], tuple):
            points = [(points[0], points[1]), (points[2], points[3])]
        options = self._pen(options)
        if self.scale > 1:
            options.setdefault("joint", "curve")
        self.draw.line(self._points(points), **options)

    def point(self, xy, fill):
        x, y = xy
        self.rectangle((x, y, x, y), fill=fill)

    def polygon(self, points, **options):
        self.draw.polygon(self._points(points), **options)


def dashed_rect(draw, box, ink):
    left, top, right, bottom = box
    for x in range(left, right + 1, 3):
        draw.line([(x, top), (min(x + 1, right), top)], fill=ink)
        draw.line([(x, bottom), (min(x + 1, right), bottom)], fill=ink)
    for y in range(top, bottom + 1, 3):
        draw.line([(left, y), (left, min(y + 1, bottom))], fill=ink)
        draw.line([(right, y), (right, min(y + 1, bottom))], fill=ink)


def glyph(draw, name, ink, accent):
    if name == "select":
        draw.polygon([(6, 3), (6, 18), (10, 14), (13, 20), (15, 19), (12, 13),
                      (17, 13)], fill=ink)
    elif name == "rect_select":
        dashed_rect(draw, (4, 5, 18, 17), ink)
    elif name == "lasso":
        draw.ellipse((4, 4, 18, 13), outline=ink)
        draw.line([(8, 13), (7, 17), (9, 19)], fill=ink)
    elif name == "circle_select":
        for step in range(0, 360, 30):
            a = math.radians(step)
            x, y = 11 + 7 * math.cos(a), 11 + 7 * math.sin(a)
            draw.point((round(x), round(y)), fill=ink)
            draw.point((round(x + 1), round(y)), fill=ink)
    elif name == "free_hand":
        points = [(4 + i, 11 + round(4 * math.sin(i / 2.2))) for i in range(15)]
        draw.line(points, fill=ink, width=2)
    elif name == "brush":
        draw.line([(16, 4), (9, 13)], fill=ink, width=2)
        draw.ellipse((5, 12, 11, 18), fill=accent)
    elif name == "line":
        draw.line([(4, 18), (18, 4)], fill=ink, width=2)
    elif name == "polyline":
        draw.line([(3, 17), (8, 6), (13, 15), (19, 5)], fill=ink, width=2)
    elif name == "bezier":
        points = []
        for i in range(21):
            t = i / 20
            x = (1 - t) ** 3 * 3 + 3 * (1 - t) ** 2 * t * 6 + 3 * (1 - t) * t * t * 16 + t ** 3 * 19
            y = (1 - t) ** 3 * 18 + 3 * (1 - t) ** 2 * t * 2 + 3 * (1 - t) * t * t * 20 + t ** 3 * 4
            points.append((x, y))
        draw.line(points, fill=ink, width=2)
        draw.rectangle((2, 17, 4, 19), fill=accent)
        draw.rectangle((18, 3, 20, 5), fill=accent)
    elif name == "text":
        draw.rectangle((5, 4, 17, 6), fill=ink)
        draw.rectangle((10, 4, 12, 18), fill=ink)
    elif name == "rectangle":
        draw.rectangle((4, 6, 18, 16), outline=ink, width=2)
    elif name == "round_rect":
        draw.rounded_rectangle((4, 6, 18, 16), radius=4, outline=ink, width=2)
    elif name == "ellipse":
        draw.ellipse((3, 6, 19, 16), outline=ink, width=2)
    elif name == "arc":
        draw.arc((4, 4, 18, 18), 180, 360, fill=ink, width=2)
    elif name == "hand":
        for x in (6, 9, 12, 15):
            draw.rectangle((x, 5, x + 1, 13), fill=ink)
        draw.rounded_rectangle((6, 11, 16, 19), radius=3, fill=ink)
    elif name == "zoom":
        draw.ellipse((4, 4, 14, 14), outline=ink, width=2)
        draw.line([(13, 13), (18, 18)], fill=ink, width=3)


def strip(pressed, scale=1):
    """The sixteen icons one under the other, drawn `scale` times larger."""
    side = CELL * scale
    picture = Image.new("RGBA", (side, side * len(ICONS)), (0, 0, 0, 0))
    for index, name in enumerate(ICONS):
        cell = Image.new("RGBA", (side, side))
        draw = ScaledDraw(ImageDraw.Draw(cell), scale)
        if pressed:
            draw.rectangle((0, 0, CELL - 1, CELL - 1), fill=(70, 90, 140, 255))
            draw.rectangle((0, 0, CELL - 1, 0), fill=(40, 50, 90, 255))
            draw.rectangle((0, 0, 0, CELL - 1), fill=(40, 50, 90, 255))
            glyph(draw, name, (255, 255, 255, 255), (250, 200, 80, 255))
        else:
            draw.rectangle((0, 0, CELL - 1, CELL - 1), fill=(222, 222, 222, 255))
            draw.rectangle((0, CELL - 1, CELL - 1, CELL - 1), fill=(160, 160, 160, 255))
            draw.rectangle((CELL - 1, 0, CELL - 1, CELL - 1), fill=(160, 160, 160, 255))
            glyph(draw, name, (30, 30, 30, 255), (200, 60, 40, 255))
        picture.paste(cell, (0, index * side))
    return picture


def splash():
    width, height = 489, 311
    picture = Image.new("RGB", (width, height))
    draw = ImageDraw.Draw(picture)
    for y in range(height):
        shade = int(235 - 70 * y / height)
        draw.line([(0, y), (width, y)], fill=(shade, shade - 10, 255 - (255 - shade) // 3))
    # A sheet of vellum with a drawn curve and a few shapes on it.
    draw.polygon([(60, 60), (300, 40), (330, 230), (80, 250)], fill=(250, 246, 232),
                 outline=(120, 110, 90))
    points = [(90 + t * 2.1, 150 - 60 * math.sin(t / 18)) for t in range(110)]
    draw.line(points, fill=(40, 70, 160), width=4)
    draw.ellipse((200, 150, 280, 210), outline=(200, 60, 40), width=3)
    draw.rectangle((110, 170, 170, 220), outline=(40, 140, 70), width=3)
    # The name in block letters built from rectangles.
    letters = {
        "V": [(0, 0, 2, 10), (6, 0, 8, 10), (2, 10, 6, 13)],
        "E": [(0, 0, 2, 13), (2, 0, 8, 2), (2, 5, 6, 7), (2, 11, 8, 13)],
        "L": [(0, 0, 2, 13), (2, 11, 8, 13)],
        "U": [(0, 0, 2, 13), (6, 0, 8, 13), (2, 11, 6, 13)],
        "M": [(0, 0, 2, 13), (8, 0, 10, 13), (2, 2, 4, 5), (6, 2, 8, 5), (4, 4, 6, 7)],
        "I": [(0, 0, 2, 13)],
        "X": [(0, 0, 2, 4), (6, 0, 8, 4), (2, 4, 6, 9), (0, 9, 2, 13), (6, 9, 8, 13)],
    }
    x = 350
    for letter in "VELLUMIX":
        for left, top, right, bottom in letters[letter]:
            draw.rectangle((x + left * 1.0, 60 + top * 1.6, x + right * 1.0, 60 + bottom * 1.6),
                           fill=(30, 40, 90))
        x += (11 if letter == "M" else 3 if letter == "I" else 10) + 2
    return picture


HELP = """<!DOCTYPE html>
<html lang="en">
<head><meta charset="utf-8"><title>Vellumix help</title></head>
<body>
<h1>Vellumix</h1>
<p>Vellumix draws pictures out of objects: shapes, text, brush strokes and
images, each on a layer of its own.</p>
<h2>Starting</h2>
<p>Start Vellumix, or drop pictures and documents on it. Choose New for an
empty document and Open to read a document (".vx") or a picture.</p>
<h2>Quitting</h2>
<p>Quit asks, for each changed document, whether to save it.</p>
</body>
</html>
"""


def logo():
    """The 49 x 11 logo at the top of the tool bar: a rounded plate with
    five stripes, opaque, on a transparent ground."""
    image = Image.new("RGBA", (49, 11), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((0, 0, 48, 10), radius=3, fill=(40, 70, 140, 255))
    for i, x in enumerate(range(6, 44, 8)):
        ink = (240, 200 - 20 * i, 60 + 30 * i, 255)
        draw.line((x, 8, x + 4, 2), fill=ink, width=2)
    return image


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-pictures.py FOLDER")
    folder = sys.argv[1]
    lib = os.path.join(folder, "lib")
    os.makedirs(lib, exist_ok=True)
    os.makedirs(os.path.join(folder, "Palettes"), exist_ok=True)
    strip(False).save(os.path.join(lib, "Vellumix_tool_off.tga"), compression=None)
    strip(True).save(os.path.join(lib, "Vellumix_tool_on.tga"), compression=None)
    # The same strips drawn two and three times as large, for high-density
    # screens.
    for scale in (2, 3):
        for pressed, name in ((False, "off"), (True, "on")):
            strip(pressed, scale).save(
                os.path.join(lib, "Vellumix_tool_%s@%dx.tga" % (name, scale)),
                compression=None)
    logo().save(os.path.join(lib, "Vellumix_Logo.tga"), compression=None)
    splash().save(os.path.join(lib, "Vellumix-splashscreen.jpg"), quality=90)
    with open(os.path.join(folder, "index.html"), "w", encoding="utf-8") as page:
        page.write(HELP)


if __name__ == "__main__":
    main()
