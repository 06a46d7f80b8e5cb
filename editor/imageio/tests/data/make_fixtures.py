#!/usr/bin/python3
# Makes the small picture files the image tests read. Run from this folder;
# the files are committed, so the tests do not need Pillow or ImageMagick to
# read them (the cross-checks that run those tools need them installed).
import struct
import subprocess
from PIL import Image


def lzw(indexes, code_size):
    """GIF LZW data that never grows the table past the first code width:
    every value is sent as its own code, with a clear code often enough."""
    clear = 1 << code_size
    width = code_size + 1
    codes = [clear]
    room = (1 << width) - (clear + 2) - 1
    used = 0
    for v in indexes:
        if used >= room:
            codes.append(clear)
            used = 0
        codes.append(v)
        used += 1
    codes.append(clear + 1)
    out = bytearray()
    acc = 0
    bits = 0
    for c in codes:
        acc |= c << bits
        bits += width
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc & 0xFF)
    blocks = bytearray()
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes([code_size]) + bytes(blocks) + b"\0"


def screen(w, h, colours=None, background=0):
    data = b"GIF89a" + struct.pack("<HH", w, h)
    if colours is None:
        return data + bytes([0x00, background, 0])
    bits = max(1, (len(colours) - 1).bit_length())
    data += bytes([0x80 | 0x70 | (bits - 1), background, 0])
    table = b"".join(bytes(c) for c in colours)
    return data + table + b"\0" * (3 * (1 << bits) - len(table))


def gce(flags, delay=0, transparent=0):
    return bytes([0x21, 0xF9, 4, flags]) + struct.pack("<H", delay) + bytes([transparent, 0])


def image(left, top, w, h, indexes, code_size=2, interlaced=False, local=None):
    packed = 0x40 if interlaced else 0
    table = b""
    if local is not None:
        bits = max(1, (len(local) - 1).bit_length())
        packed |= 0x80 | (bits - 1)
        table = b"".join(bytes(c) for c in local)
        table += b"\0" * (3 * (1 << bits) - len(table))
    return (b"\x2C" + struct.pack("<HHHH", left, top, w, h) + bytes([packed])
            + table + lzw(indexes, code_size))


RGBK = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (0, 0, 0)]


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


# Indexes 0 to 31 on a file without a global table.
write("noglobal.gif", screen(32, 1) + image(0, 0, 32, 1, list(range(32)), code_size=5) + b";")
# Transparency cleared (index 0 drawn), then an index outside the table.
write("transpflag.gif", screen(2, 1, RGBK, 3) + gce(0, 0, 0) + image(0, 0, 2, 1, [0, 1])
      + gce(1, 0, 9) + image(0, 0, 2, 1, [2, 2]) + b";")
# Two half images, leave in place, then the same with no disposal.
for name, disposal in (("dispose1.gif", 1), ("dispose0.gif", 0)):
    write(name, screen(2, 1, RGBK, 3) + gce(disposal << 2) + image(0, 0, 1, 1, [0])
          + gce(disposal << 2) + image(1, 0, 1, 1, [1]) + b";")
# Restore to background with a transparent index.
write("dispose2.gif", screen(2, 1, RGBK, 0) + gce((2 << 2) | 1, 5, 0) + image(0, 0, 2, 1, [1, 2])
      + gce(1, 7, 0) + image(1, 0, 1, 1, [3]) + b";")
# One interlaced row.
write("interlace1.gif", screen(3, 1, RGBK) + image(0, 0, 3, 1, [2, 1, 0], interlaced=True) + b";")
# Eight interlaced rows of one column: row y holds y mod 4.
rows = [0, 4, 2, 6, 1, 3, 5, 7]
write("interlace8.gif", screen(1, 8, RGBK) + image(0, 0, 1, 8, [r % 4 for r in rows], interlaced=True) + b";")
# A plain-text extension between two images.
plain = bytes([0x21, 0x01, 12]) + b"\0" * 12 + bytes([3]) + b"abc" + b"\0"
write("plaintext.gif", screen(1, 1, RGBK) + image(0, 0, 1, 1, [0]) + plain + image(0, 0, 1, 1, [1]) + b";")
# A local table of eight colours on the second image only.
local = [(10 * i, 20 * i, 30 * i) for i in range(8)]
write("localtable.gif", screen(1, 1, RGBK) + gce(4) + image(0, 0, 1, 1, [1]) + gce(4)
      + image(0, 0, 1, 1, [6], code_size=3, local=local) + gce(4) + image(0, 0, 1, 1, [2]) + b";")
# A comment of two sub-blocks.
write("comment.gif", screen(1, 1, RGBK) + bytes([0x21, 0xFE, 2]) + b"ab" + bytes([2]) + b"cd\0"
      + image(0, 0, 1, 1, [0]) + b";")
# Four rows of colours 1 to 3 over background colour 0, for cutting short.
write("rows.gif", screen(4, 4, RGBK, 0) + image(0, 0, 4, 4, [1] * 4 + [2] * 4 + [3] * 4 + [1, 2, 3, 1])
      + b";")
# Nothing after the logical screen.
write("screenonly.gif", screen(4, 4, RGBK))

# Pillow: three frames, and one image.
frames = [Image.new("RGB", (4, 3), c) for c in ((255, 0, 0), (0, 255, 0), (0, 0, 255))]
frames[0].save("anim3.gif", save_all=True, append_images=frames[1:], duration=[100, 200, 300],
               loop=0)
one = Image.new("RGB", (5, 2), (0, 0, 255))
one.putpixel((1, 1), (255, 255, 0))
one.save("one.gif")
# Pillow: PNG and JPEG kinds.
rgba = Image.new("RGBA", (5, 4), (10, 20, 30, 40))
rgba.putpixel((4, 3), (200, 100, 50, 255))
rgba.save("rgba.png")
Image.new("RGBA", (3, 2), (90, 80, 70, 0)).save("clear.png")
Image.new("RGB", (3, 2), (1, 2, 3)).save("rgb.png")
Image.new("L", (3, 2), 77).save("gray.png")
photo = Image.new("RGB", (16, 16))
for y in range(16):
    for x in range(16):
        photo.putpixel((x, y), (x * 16, y * 16, (x + y) * 8))
photo.save("color.jpg", quality=90)
photo.convert("L").save("gray.jpg", quality=90)
photo.convert("CMYK").save("cmyk.jpg", quality=90)
# ImageMagick: a still and an animation with restore-to-background frames.
subprocess.run(["convert", "-size", "6x4", "xc:red", "-fill", "blue", "-draw", "point 2,1",
                "magick.gif"], check=True)
subprocess.run(["convert", "-dispose", "Background", "-delay", "10", "-size", "3x2", "xc:white",
                "-delay", "20", "-size", "3x2", "xc:black", "-loop", "2", "magickanim.gif"],
               check=True)
