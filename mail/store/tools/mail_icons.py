"""The pictures of the mail client's icon strips, each drawn for what its
button or mark does: envelopes, arrows, folders, people, books and signs in
the suite's look (dark outlines, white paper, a few plain colours), drawn
eight times larger and scaled down so that edges stay smooth at the cell's
size and its double.

draw_strip(base, width, height, cells) gives the strip's rows top-down of
(r, g, b), cells on the key colour that the icon cutter makes transparent.
"""
import math

from PIL import Image, ImageDraw, ImageFont

SUPER = 8
KEY = (216, 216, 216)
# What the icons are seen on: the tool bars' panel, the lists' rows.
PANEL = (216, 216, 216)
PAPER_ROW = (255, 255, 255)

INK = (45, 45, 55)
PAPER = (252, 252, 246)
BLUE = (40, 95, 200)
GREEN = (35, 145, 60)
RED = (205, 45, 40)
ORANGE = (235, 145, 25)
YELLOW = (240, 200, 80)
YELLOW_EDGE = (160, 115, 30)
FOLDER_BLUE = (110, 160, 225)
FOLDER_BLUE_EDGE = (40, 80, 160)
SKIN = (240, 200, 160)
GREY = (120, 120, 130)
GOLD = (245, 190, 30)

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT_ITALIC = "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf"


class Pen:
    """Draws in the cell's own pixels (floats) on a canvas SUPER times as
    large; widths are in cell pixels."""

    def __init__(self, width, height):
        self.w, self.h = width, height
        self.image = Image.new("RGBA", (width * SUPER, height * SUPER), (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.image)

    def p(self, x, y):
        return (x * SUPER, y * SUPER)

    def box(self, x0, y0, x1, y1):
        return (x0 * SUPER, y0 * SUPER, x1 * SUPER - 1, y1 * SUPER - 1)

    def line(self, points, colour, width=1.0, round_ends=True):
        pts = [self.p(x, y) for x, y in points]
        w = max(1, int(round(width * SUPER)))
        self.draw.line(pts, fill=colour + (255,), width=w, joint="curve")
        if round_ends:
            r = w / 2.0
            for x, y in (pts[0], pts[-1]):
                self.draw.ellipse((x - r, y - r, x + r, y + r), fill=colour + (255,))

    def rect(self, x0, y0, x1, y1, fill=None, outline=None, width=1.0, radius=0.0):
        w = max(1, int(round(width * SUPER))) if outline else 0
        kwargs = dict(fill=fill + (255,) if fill else None,
                      outline=outline + (255,) if outline else None, width=w)
        if radius > 0:
            self.draw.rounded_rectangle(self.box(x0, y0, x1, y1), radius=radius * SUPER, **kwargs)
        else:
            self.draw.rectangle(self.box(x0, y0, x1, y1), **kwargs)

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=1.0):
        w = max(1, int(round(width * SUPER))) if outline else 0
        self.draw.ellipse(self.box(x0, y0, x1, y1), fill=fill + (255,) if fill else None,
                          outline=outline + (255,) if outline else None, width=w)

    def polygon(self, points, fill=None, outline=None, width=1.0):
        pts = [self.p(x, y) for x, y in points]
        self.draw.polygon(pts, fill=fill + (255,) if fill else None)
        if outline:
            self.line(pts_cell(points) + [points[0]], outline, width)

    def arc(self, x0, y0, x1, y1, start, end, colour, width=1.0):
        self.draw.arc(self.box(x0, y0, x1, y1), start, end, fill=colour + (255,),
                      width=max(1, int(round(width * SUPER))))

    def text(self, x, y, text, size, colour, font=FONT_BOLD):
        face = ImageFont.truetype(font, int(size * SUPER))
        self.draw.text(self.p(x, y), text, font=face, fill=colour + (255,), anchor="mm")

    def scaled(self):
        return self.image.resize((self.w, self.h), Image.LANCZOS)


def pts_cell(points):
    return list(points)


# ---- pieces shared by many pictures ----

def envelope(pen, x, y, w, h, line=1.0, paper=PAPER, edge=INK):
    pen.rect(x, y, x + w, y + h, fill=paper, outline=edge, width=line, radius=line * 0.8)
    inset = line * 0.9
    pen.line([(x + inset, y + inset), (x + w / 2.0, y + h * 0.58), (x + w - inset, y + inset)], edge, line * 0.9)


def sheet(pen, x, y, w, h, lines=3, line=1.0):
    fold = w * 0.3
    pen.polygon([(x, y), (x + w - fold, y), (x + w, y + fold), (x + w, y + h), (x, y + h)], fill=PAPER)
    pen.line([(x, y), (x + w - fold, y), (x + w, y + fold), (x + w, y + h), (x, y + h), (x, y)], INK, line)
    pen.line([(x + w - fold, y), (x + w - fold, y + fold), (x + w, y + fold)], INK, line * 0.8)
    for i in range(lines):
        ly = y + h * (0.38 + 0.18 * i)
        if ly < y + h - line * 1.5:
            pen.line([(x + w * 0.2, ly), (x + w * 0.8, ly)], GREY, line * 0.8)


def arrow(pen, points, colour, width, head):
    """A line along points ending in a filled head of size head."""
    (x0, y0), (x1, y1) = points[-2], points[-1]
    angle = math.atan2(y1 - y0, x1 - x0)
    back = (x1 - head * 0.8 * math.cos(angle), y1 - head * 0.8 * math.sin(angle))
    pen.line(points[:-1] + [back], colour, width)
    left = (x1 - head * math.cos(angle) + head * 0.75 * math.sin(angle),
            y1 - head * math.sin(angle) - head * 0.75 * math.cos(angle))
    right = (x1 - head * math.cos(angle) - head * 0.75 * math.sin(angle),
             y1 - head * math.sin(angle) + head * 0.75 * math.cos(angle))
    pen.polygon([(x1, y1), left, right], fill=colour)


def curved_arrow(pen, cx, cy, r, start, end, colour, width, head, clockwise):
    """An arc around (cx, cy) from angle start to end (degrees) ending in a head."""
    steps = 16
    pts = []
    for i in range(steps + 1):
        a = math.radians(start + (end - start) * i / steps)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    arrow(pen, pts, colour, width, head)


def badge_plus(pen, cx, cy, r):
    pen.ellipse(cx - r, cy - r, cx + r, cy + r, fill=GREEN, outline=(20, 90, 35), width=r * 0.18)
    s = r * 0.55
    pen.line([(cx - s, cy), (cx + s, cy)], (255, 255, 255), r * 0.34, round_ends=False)
    pen.line([(cx, cy - s), (cx, cy + s)], (255, 255, 255), r * 0.34, round_ends=False)


def badge_cross(pen, cx, cy, r):
    pen.ellipse(cx - r, cy - r, cx + r, cy + r, fill=RED, outline=(120, 20, 20), width=r * 0.18)
    s = r * 0.45
    pen.line([(cx - s, cy - s), (cx + s, cy + s)], (255, 255, 255), r * 0.3)
    pen.line([(cx - s, cy + s), (cx + s, cy - s)], (255, 255, 255), r * 0.3)


def clock(pen, cx, cy, r, line=1.0):
    pen.ellipse(cx - r, cy - r, cx + r, cy + r, fill=(255, 255, 255), outline=ORANGE, width=line * 1.3)
    pen.line([(cx, cy), (cx, cy - r * 0.6)], INK, line)
    pen.line([(cx, cy), (cx + r * 0.5, cy + r * 0.1)], RED, line)


def pencil(pen, x0, y0, x1, y1, width):
    """A pencil lying from its end (x0, y0) to its point (x1, y1)."""
    angle = math.atan2(y1 - y0, x1 - x0)
    nx, ny = -math.sin(angle) * width / 2.0, math.cos(angle) * width / 2.0
    length = math.hypot(x1 - x0, y1 - y0)
    tip = length * 0.25
    bx, by = x1 - tip * math.cos(angle), y1 - tip * math.sin(angle)
    pen.polygon([(x0 + nx, y0 + ny), (bx + nx, by + ny), (bx - nx, by - ny), (x0 - nx, y0 - ny)], fill=YELLOW)
    pen.polygon([(bx + nx, by + ny), (x1, y1), (bx - nx, by - ny)], fill=SKIN)
    lead = 0.35
    pen.polygon([(x1 - tip * lead * math.cos(angle) + nx * lead, y1 - tip * lead * math.sin(angle) + ny * lead),
                 (x1, y1),
                 (x1 - tip * lead * math.cos(angle) - nx * lead, y1 - tip * lead * math.sin(angle) - ny * lead)],
                fill=INK)
    rx, ry = x0 + width * 0.6 * math.cos(angle), y0 + width * 0.6 * math.sin(angle)
    pen.polygon([(x0 + nx, y0 + ny), (rx + nx, ry + ny), (rx - nx, ry - ny), (x0 - nx, y0 - ny)], fill=(230, 120, 130))
    outline = [(x0 + nx, y0 + ny), (bx + nx, by + ny), (x1, y1), (bx - nx, by - ny), (x0 - nx, y0 - ny)]
    pen.line(outline + [outline[0]], INK, max(0.6, width * 0.16))


def person(pen, cx, top, size, body=BLUE, line=1.0):
    head = size * 0.36
    pen.ellipse(cx - head / 2, top, cx + head / 2, top + head, fill=SKIN, outline=INK, width=line)
    shoulders = size * 0.78
    y = top + head + size * 0.05
    pen.rect(cx - shoulders / 2, y, cx + shoulders / 2, top + size, fill=body, outline=INK, width=line,
             radius=shoulders * 0.35)


def folder(pen, x, y, w, h, fill=YELLOW, edge=YELLOW_EDGE, line=1.0):
    tab_w, tab_h = w * 0.42, h * 0.2
    pen.polygon([(x, y + tab_h), (x + w * 0.06, y), (x + tab_w, y), (x + tab_w + w * 0.08, y + tab_h)], fill=fill)
    pen.line([(x, y + tab_h), (x + w * 0.06, y), (x + tab_w, y), (x + tab_w + w * 0.08, y + tab_h)], edge, line)
    pen.rect(x, y + tab_h, x + w, y + h, fill=fill, outline=edge, width=line, radius=line)
    pen.line([(x + line, y + tab_h + h * 0.16), (x + w - line, y + tab_h + h * 0.16)], edge, line * 0.7)


def book(pen, x, y, w, h, cover=BLUE, line=1.0):
    pen.rect(x + w * 0.12, y, x + w, y + h, fill=PAPER, outline=INK, width=line, radius=line * 0.6)
    pen.rect(x, y, x + w * 0.86, y + h - line * 1.2, fill=cover, outline=INK, width=line, radius=line * 0.6)
    pen.line([(x + w * 0.18, y + line), (x + w * 0.18, y + h - line * 2)], (255, 255, 255), line * 0.6)
    pen.text(x + w * 0.52, y + h * 0.45, "@", h * 0.5, (255, 255, 255))


def trash(pen, x, y, w, h, line=1.0):
    pen.rect(x + w * 0.1, y + h * 0.18, x + w * 0.9, y + h, fill=(225, 225, 230), outline=INK, width=line,
             radius=line)
    pen.rect(x, y + h * 0.06, x + w, y + h * 0.2, fill=(190, 190, 200), outline=INK, width=line, radius=line * 0.5)
    pen.rect(x + w * 0.35, y, x + w * 0.65, y + h * 0.08, outline=INK, width=line)
    for i in (0.33, 0.5, 0.67):
        pen.line([(x + w * i, y + h * 0.32), (x + w * i, y + h * 0.88)], GREY, line * 0.8)


def disk(pen, x, y, w, h, line=1.0):
    pen.rect(x, y, x + w, y + h, fill=BLUE, outline=INK, width=line, radius=line)
    pen.rect(x + w * 0.2, y + line * 0.5, x + w * 0.75, y + h * 0.35, fill=(210, 215, 225), outline=INK,
             width=line * 0.7)
    pen.rect(x + w * 0.55, y + h * 0.07, x + w * 0.66, y + h * 0.3, fill=INK)
    pen.rect(x + w * 0.15, y + h * 0.52, x + w * 0.85, y + h - line * 0.5, fill=PAPER, outline=INK, width=line * 0.7)


def magnifier(pen, cx, cy, r, line=1.0):
    pen.ellipse(cx - r, cy - r, cx + r, cy + r, fill=(215, 235, 250), outline=INK, width=line * 1.4)
    a = math.radians(45)
    pen.line([(cx + r * math.cos(a), cy + r * math.sin(a)),
              (cx + r * 2.1 * math.cos(a), cy + r * 2.1 * math.sin(a))], INK, line * 2.2)


def gear(pen, cx, cy, r, colour=GREY):
    teeth = []
    for i in range(16):
        a = math.radians(i * 22.5)
        rr = r if i % 2 == 0 else r * 0.72
        teeth.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    pen.polygon(teeth, fill=colour)
    pen.ellipse(cx - r * 0.3, cy - r * 0.3, cx + r * 0.3, cy + r * 0.3, fill=(255, 255, 255))


def paperclip(pen, x, y, w, h, colour=INK, line=1.0):
    pen.line([(x + w * 0.7, y + h * 0.35), (x + w * 0.7, y + h * 0.85)], colour, line)
    pen.arc(x + w * 0.1, y + h * 0.62, x + w * 0.7, y + h, 0, 180, colour, line)
    pen.line([(x + w * 0.1, y + h * 0.82), (x + w * 0.1, y + h * 0.2)], colour, line)
    pen.arc(x + w * 0.1, y, x + w * 0.9, y + h * 0.38, 180, 360, colour, line)
    pen.line([(x + w * 0.9, y + h * 0.18), (x + w * 0.9, y + h * 0.7)], colour, line)


def star(pen, cx, cy, r, colour=GOLD):
    pts = []
    for i in range(10):
        a = math.radians(-90 + i * 36)
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    pen.polygon(pts, fill=colour)
    pen.line(pts + [pts[0]], (150, 100, 10), r * 0.12)


# ---- the pictures, by name ----

def big(pen, name):
    """32 x 32 pictures of the tool bars."""
    L = 1.3
    if name == "compose":
        envelope(pen, 2, 11, 21, 15, L)
        pencil(pen, 29, 3, 15, 19, 4.5)
    elif name == "view":
        sheet(pen, 4, 3, 18, 24, 4, L)
        magnifier(pen, 19, 17, 5.5, L)
    elif name == "delete":
        trash(pen, 7, 3, 18, 26, L)
    elif name == "file":
        folder(pen, 3, 13, 26, 16, line=L)
        arrow(pen, [(16, 2), (16, 14)], GREEN, 3.2, 6)
    elif name == "reply":
        envelope(pen, 7, 13, 22, 15, L)
        curved_arrow(pen, 14, 13, 8, -10, -170, BLUE, 3, 6, False)
    elif name == "forward":
        envelope(pen, 3, 13, 22, 15, L)
        curved_arrow(pen, 18, 13, 8, -170, -10, BLUE, 3, 6, True)
    elif name == "redirect":
        envelope(pen, 2, 14, 20, 14, L)
        arrow(pen, [(6, 4), (18, 4), (18, 10), (29, 10)], ORANGE, 3, 6)
    elif name == "save":
        disk(pen, 5, 4, 22, 24, L)
    elif name in ("send_receive", "send_receive_timed"):
        envelope(pen, 2, 9, 18, 13, L)
        arrow(pen, [(24, 22), (24, 3)], GREEN, 3, 6)
        arrow(pen, [(28.5, 8), (28.5, 28)], BLUE, 3, 6)
        if name == "send_receive_timed":
            clock(pen, 9, 25, 5.5, 1.1)
    elif name == "previous":
        envelope(pen, 4, 14, 24, 15, L)
        arrow(pen, [(16, 12), (16, 1.5)], BLUE, 3.4, 8)
    elif name == "next":
        envelope(pen, 4, 3, 24, 15, L)
        arrow(pen, [(16, 19), (16, 30)], BLUE, 3.4, 8)
    elif name == "send_now":
        envelope(pen, 2, 9, 20, 14, L)
        arrow(pen, [(14, 27), (30, 27)], GREEN, 3.2, 7)
        for i, y in enumerate((16, 20)):
            pen.line([(24 + 2 * i, y), (29, y)], GREEN, 1.4)
    elif name == "send_later":
        envelope(pen, 2, 5, 20, 14, L)
        clock(pen, 22, 21, 8, 1.4)
    elif name == "draft":
        sheet(pen, 3, 3, 17, 22, 3, L)
        disk(pen, 16, 15, 13, 14, 1.1)
    elif name == "add_folder":
        folder(pen, 2, 7, 24, 18, line=L)
        badge_plus(pen, 24, 23, 6.5)
    elif name == "add_subfolder":
        folder(pen, 1, 3, 20, 15, line=L)
        folder(pen, 8, 13, 17, 13, line=L)
        badge_plus(pen, 25, 24, 6)
    elif name == "delete_folder":
        folder(pen, 2, 7, 24, 18, line=L)
        badge_cross(pen, 24, 23, 6.5)
    elif name == "add_contact":
        person(pen, 13, 4, 22, line=L)
        badge_plus(pen, 24, 23, 6.5)
    elif name == "add_group":
        person(pen, 19, 3, 17, body=GREEN, line=L)
        person(pen, 11, 8, 19, line=L)
        badge_plus(pen, 25, 24, 6)
    elif name == "edit_contact":
        pen.rect(2, 6, 25, 26, fill=PAPER, outline=INK, width=L, radius=2)
        person(pen, 9, 9, 13, line=1.1)
        for y in (12, 16, 20):
            pen.line([(16, y), (22, y)], GREY, 1.1)
        pencil(pen, 30, 6, 18, 26, 4)
    elif name == "delete_contact":
        person(pen, 13, 4, 22, line=L)
        badge_cross(pen, 24, 23, 6.5)
    elif name == "mail_to":
        envelope(pen, 9, 14, 21, 15, L)
        person(pen, 9, 2, 17, line=L)
    elif name == "add_book":
        book(pen, 3, 4, 20, 24, line=L)
        badge_plus(pen, 24, 23, 6.5)
    elif name == "add_subbook":
        book(pen, 1, 2, 16, 20, line=L)
        book(pen, 9, 10, 15, 18, cover=GREEN, line=L)
        badge_plus(pen, 25, 24, 6)
    elif name == "delete_book":
        book(pen, 3, 4, 20, 24, line=L)
        badge_cross(pen, 24, 23, 6.5)
    elif name == "default_book":
        book(pen, 3, 4, 20, 24, line=L)
        star(pen, 24, 22, 7.5)
    else:
        raise ValueError(name)


def small(pen, name):
    """16 x 16 pictures and smaller: list marks, folders, people, small buttons."""
    w, h = pen.w, pen.h
    L = 1.0
    if name == "tray":
        envelope(pen, 1, 3, 14, 10, L, paper=(235, 235, 235), edge=GREY)
    elif name == "tray_mail":
        envelope(pen, 1, 3, 14, 10, L)
        pen.ellipse(10, 0.5, 15.5, 6, fill=RED, outline=(120, 20, 20), width=0.8)
    elif name == "mail":
        envelope(pen, 1, 3, 14, 10, L)
    elif name == "mails":
        envelope(pen, 3, 1.5, 12, 8.5, L)
        envelope(pen, 1, 6, 12, 8.5, L)
    elif name == "clip":
        paperclip(pen, 2.5, 0.5, w - 5, h - 1, INK, 1.0)
    elif name == "flag":
        pen.line([(2.5, 1), (2.5, h - 1)], INK, 1.0)
        pen.polygon([(3, 1.5), (w - 1.5, 3.5), (3, 6.5)], fill=RED)
    elif name in ("prio1", "prio2"):
        for i in range(2 if name == "prio1" else 1):
            y = 2 + i * 4 + (2 if name == "prio2" else 0)
            pen.line([(2, y + 4), (w / 2.0, y), (w - 2, y + 4)], RED, 1.6)
    elif name == "prio3":
        pen.line([(3, h / 2.0), (w - 3, h / 2.0)], GREY, 1.4)
    elif name in ("prio4", "prio5"):
        for i in range(2 if name == "prio5" else 1):
            y = 2 + i * 4 + (2 if name == "prio4" else 0)
            pen.line([(2, y), (w / 2.0, y + 4), (w - 2, y)], BLUE, 1.6)
    elif name == "check":
        pen.line([(1.5, h * 0.55), (w * 0.4, h - 2), (w - 1.5, 1.5)], GREEN, 1.8)
    elif name == "draft_mark":
        pencil(pen, w - 1, 1, 1.5, h - 1.5, 3.2)
    elif name == "replied":
        curved_arrow(pen, w * 0.55, h * 0.75, w * 0.38, -10, -175, BLUE, 1.5, 3.6, False)
    elif name == "forwarded":
        curved_arrow(pen, w * 0.45, h * 0.75, w * 0.38, -175, -10, BLUE, 1.5, 3.6, True)
    elif name == "redirected":
        arrow(pen, [(1.5, 2.5), (6, 2.5), (6, h - 3), (w - 1, h - 3)], ORANGE, 1.4, 3.6)
    elif name == "message_in":
        pen.line([(1, h * 0.55), (1, h - 1.2), (w - 1, h - 1.2), (w - 1, h * 0.55)], INK, 1.0)
        arrow(pen, [(w / 2.0, 0.5), (w / 2.0, h * 0.78)], GREEN, 1.6, 4)
    elif name == "message_out":
        pen.line([(1, h * 0.55), (1, h - 1.2), (w - 1, h - 1.2), (w - 1, h * 0.55)], INK, 1.0)
        arrow(pen, [(w / 2.0, h * 0.8), (w / 2.0, 0.5)], BLUE, 1.6, 4)
    elif name == "thread":
        pen.line([(2, 1.5), (2, h - 2.5), (w - 2, h - 2.5)], INK, 1.0)
        pen.line([(2, 5), (w - 2, 5)], INK, 1.0)
        pen.ellipse(w - 4, 3, w - 0.5, 7, fill=BLUE)
        pen.ellipse(w - 4, h - 4.5, w - 0.5, h - 0.5, fill=BLUE)
    elif name == "status":
        envelope(pen, 0.5, 2.5, w - 1, h - 5, 0.9)
    elif name == "priority":
        pen.rect(w / 2.0 - 1, 0.5, w / 2.0 + 1, h * 0.62, fill=RED)
        pen.ellipse(w / 2.0 - 1.2, h - 3, w / 2.0 + 1.2, h - 0.6, fill=RED)
    elif name == "direction":
        arrow(pen, [(3.5, 0.5), (3.5, h - 1)], GREEN, 1.3, 3.4)
        arrow(pen, [(w - 3.5, h - 0.5), (w - 3.5, 1)], BLUE, 1.3, 3.4)
    elif name == "domain":
        pen.text(w / 2.0, h / 2.0, "@", h * 0.95, INK)
    elif name == "folder":
        folder(pen, 0.5, 2, 15, 12, line=L)
    elif name == "folder_blue":
        folder(pen, 0.5, 2, 15, 12, fill=FOLDER_BLUE, edge=FOLDER_BLUE_EDGE, line=L)
    elif name == "folder_imap":
        folder(pen, 0.5, 2, 15, 12, line=L)
        pen.ellipse(8, 7.5, 15.5, 15, fill=(255, 255, 255), outline=BLUE, width=0.9)
        pen.line([(8.3, 11.25), (15.2, 11.25)], BLUE, 0.8)
        pen.ellipse(10.3, 7.5, 13.2, 15, outline=BLUE, width=0.8)
    elif name == "server":
        pen.rect(3, 0.5, 13, 15.5, fill=(200, 200, 210), outline=INK, width=L, radius=1)
        for y in (4, 7, 10):
            pen.line([(5, y), (11, y)], INK, 0.9)
        pen.ellipse(9.5, 12, 11.5, 14, fill=GREEN)
    elif name == "addressbook":
        book(pen, 1, 0.5, 14, 15, line=L)
    elif name == "person":
        person(pen, 8, 1, 14, line=L)
    elif name == "group":
        person(pen, 10.5, 0.5, 11, body=GREEN, line=0.9)
        person(pen, 6, 3.5, 12.5, line=0.9)
    elif name == "quote":
        pen.line([(1.5, 2), (5.5, h / 2.0), (1.5, h - 2)], BLUE, 1.5)
        for y in (3.5, 6.5, 9.5):
            pen.line([(7.5, y), (w - 1, y)], INK, 1.1)
    elif name == "unquote":
        pen.line([(5.5, 2), (1.5, h / 2.0), (5.5, h - 2)], RED, 1.5)
        for y in (3.5, 6.5, 9.5):
            pen.line([(7.5, y), (w - 1, y)], INK, 1.1)
    elif name == "addon":
        pen.rect(1.5, 3.5, 9.5, 11.5, fill=GREEN, outline=INK, width=0.9)
        pen.ellipse(3.5, 0.5, 7.5, 4.5, fill=GREEN, outline=INK, width=0.9)
        pen.ellipse(8, 5.5, 12, 9.5, fill=GREEN, outline=INK, width=0.9)
    elif name == "signature":
        pts = [(1 + i * 0.5, h * 0.55 - 2.6 * math.sin(i * 0.9)) for i in range(22)]
        pen.line(pts, BLUE, 1.1)
        pen.line([(1, h - 1.5), (w - 1, h - 1.5)], INK, 0.9)
    elif name == "services":
        gear(pen, w / 2.0, h / 2.0, w / 2.0 - 0.5)
    elif name == "header":
        pen.rect(0.5, 0.5, w - 0.5, h - 0.5, fill=PAPER, outline=INK, width=0.9)
        pen.line([(2.5, 3), (w - 2.5, 3)], INK, 1.4)
        for y in (6.5, 9.5):
            pen.line([(2.5, y), (w - 4, y)], GREY, 1.0)
    elif name == "size_up":
        pen.text(w * 0.4, h * 0.55, "A", h * 0.85, INK)
        pen.line([(w - 3.5, 1), (w - 3.5, 6)], GREEN, 1.3, round_ends=False)
        pen.line([(w - 6, 3.5), (w - 1, 3.5)], GREEN, 1.3, round_ends=False)
    elif name == "size_down":
        pen.text(w * 0.4, h * 0.6, "A", h * 0.62, INK)
        pen.line([(w - 6, 3.5), (w - 1, 3.5)], RED, 1.3, round_ends=False)
    elif name == "bold":
        pen.text(w / 2.0, h / 2.0 + 0.5, "B", h * 0.95, INK)
    elif name == "italic":
        pen.text(w / 2.0, h / 2.0 + 0.5, "I", h * 0.95, INK, FONT_ITALIC)
    elif name == "colour":
        pen.rect(0.5, 0.5, w / 2.0, h / 2.0, fill=RED)
        pen.rect(w / 2.0, 0.5, w - 0.5, h / 2.0, fill=GREEN)
        pen.rect(0.5, h / 2.0, w / 2.0, h - 0.5, fill=BLUE)
        pen.rect(w / 2.0, h / 2.0, w - 0.5, h - 0.5, fill=GOLD)
        pen.rect(0.5, 0.5, w - 0.5, h - 0.5, outline=INK, width=0.9)
    elif name == "clear_styles":
        pen.text(w * 0.38, h * 0.5, "T", h * 0.85, INK)
        pen.line([(w * 0.55, h * 0.55), (w - 1, h - 1)], RED, 1.4)
        pen.line([(w * 0.55, h - 1), (w - 1, h * 0.55)], RED, 1.4)
    elif name in ("mail_complete", "mail_partial"):
        envelope(pen, 1.5, 1.5, w - 3, h - 3, L)
        if name == "mail_partial":
            pen.rect(1.5, h * 0.62, w - 1.5, h - 1.5, fill=(255, 255, 255))
            for x in range(2, w - 2, 3):
                pen.line([(x, h - 2), (x + 1, h - 2)], GREY, 0.9)
    elif name == "url":
        pen.ellipse(1, 1, w - 1, h - 1, fill=(225, 240, 255), outline=BLUE, width=1.0)
        pen.ellipse(w * 0.3, 1, w * 0.7, h - 1, outline=BLUE, width=0.9)
        pen.line([(1.2, h / 2.0), (w - 1.2, h / 2.0)], BLUE, 0.9)
        pen.line([(2.5, h * 0.28), (w - 2.5, h * 0.28)], BLUE, 0.8)
        pen.line([(2.5, h * 0.72), (w - 2.5, h * 0.72)], BLUE, 0.8)
    else:
        raise ValueError(name)


# Each strip's cells in order: the picture's name and its look ("on", "off"
# for a disabled button, "dark" for a row under the pointer).
STRIP_CELLS = {
    100: [("tray", "on"), ("tray_mail", "on"), ("mail", "on"), ("mails", "on")],
    200: [("clip", "on"), ("flag", "on"), ("prio1", "on"), ("prio2", "on"), ("prio3", "on"), ("prio4", "on"),
          ("prio5", "on"), ("check", "on"), ("draft_mark", "on"), ("replied", "on"), ("forwarded", "on"),
          ("redirected", "on"), ("message_in", "on"), ("message_out", "on")],
    300: [("thread", "on"), ("status", "on"), ("clip", "on"), ("priority", "on"), ("direction", "on"),
          ("domain", "on")],
    400: [("compose", "on"), ("compose", "off"), ("view", "on"), ("view", "off"), ("delete", "on"),
          ("delete", "off"), ("file", "on"), ("file", "off"), ("reply", "on"), ("reply", "off"),
          ("forward", "on"), ("forward", "off"), ("redirect", "on"), ("redirect", "off"), ("save", "on"),
          ("save", "off"), ("send_receive", "on"), ("send_receive", "off"), ("send_receive_timed", "on")],
    500: [("previous", "on"), ("previous", "off"), ("next", "on"), ("next", "off"), ("send_now", "on"),
          ("send_now", "off"), ("send_later", "on"), ("send_later", "off"), ("draft", "on"), ("draft", "off")],
    600: [("add_folder", "on"), ("add_folder", "off"), ("add_subfolder", "on"), ("add_subfolder", "off"),
          ("delete_folder", "on"), ("delete_folder", "off")],
    700: [("folder", "on"), ("folder", "dark"), ("folder_blue", "on"), ("folder_blue", "dark"),
          ("folder_imap", "on"), ("folder_imap", "dark"), ("server", "on")],
    800: [("quote", "on"), ("quote", "off"), ("unquote", "on"), ("unquote", "off"), ("addon", "on"),
          ("addon", "off"), ("clip", "on"), ("clip", "off"), ("signature", "on"), ("signature", "off"),
          ("services", "on"), ("services", "off"), ("header", "on"), ("header", "off")],
    900: [("add_contact", "on"), ("add_contact", "off"), ("add_group", "on"), ("add_group", "off"),
          ("edit_contact", "on"), ("edit_contact", "off"), ("delete_contact", "on"), ("delete_contact", "off"),
          ("mail_to", "on"), ("mail_to", "off"), ("add_book", "on"), ("add_book", "off"), ("add_subbook", "on"),
          ("add_subbook", "off"), ("delete_book", "on"), ("delete_book", "off"), ("default_book", "on"),
          ("default_book", "off")],
    1000: [("addressbook", "on"), ("addressbook", "dark"), ("person", "on"), ("group", "on")],
    1500: [("size_up", "on"), ("size_down", "on"), ("bold", "on"), ("italic", "on"), ("colour", "on"),
           ("clear_styles", "on")],
    1600: [("mail_complete", "on"), ("mail_partial", "on")],
    1700: [("url", "on")],
}


def look(image, kind):
    """The cell's look: as drawn, greyed for a disabled button, darker under
    the pointer."""
    if kind == "on":
        return image
    pixels = image.load()
    for y in range(image.height):
        for x in range(image.width):
            r, g, b, a = pixels[x, y]
            if kind == "off":
                grey = int(0.3 * r + 0.59 * g + 0.11 * b)
                grey = int(160 + (grey - 160) * 0.45)
                pixels[x, y] = (grey, grey, grey, int(a * 0.85))
            else:
                pixels[x, y] = (int(r * 0.72), int(g * 0.72), int(b * 0.72), a)
    return image


def cell_image(base, width, height, name, kind):
    """The cell as an RGBA picture at its own size."""
    pen = Pen(width, height)
    (big if width >= 32 else small)(pen, name)
    return look(pen.scaled(), kind)


def on_key(image, matte):
    """Rows top-down of (r, g, b): the picture's edges blended with what it
    is seen on, the rest the key colour. No drawn pixel keeps the key's
    value, which would turn transparent."""
    rows = []
    pixels = image.load()
    for y in range(image.height):
        row = []
        for x in range(image.width):
            r, g, b, a = pixels[x, y]
            if a < 64:
                row.append(KEY)
                continue
            t = a / 255.0
            c = tuple(int(round(v * t + m * (1 - t))) for v, m in zip((r, g, b), matte))
            if c == KEY:
                c = (KEY[0] + 1, KEY[1], KEY[2])
            row.append(c)
        rows.append(row)
    rows[0][0] = KEY
    return rows


def draw_strip(base, width, height, cells):
    names = STRIP_CELLS[base]
    assert len(names) == cells, base
    matte = PANEL if width >= 32 or base in (800, 1500) else PAPER_ROW
    rows = []
    for name, kind in names:
        rows.extend(on_key(cell_image(base, width, height, name, kind), matte))
    return rows
