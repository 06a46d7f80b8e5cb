#!/usr/bin/env python3
"""Applies Levels tables to a PNG with Pillow, independently of the add-on.

Usage: levels.py IN.png OUT.png RED GREEN BLUE ALPHA [off CHANNEL...]
The four numbers are the channel levels; a channel named after "off" keeps
its values (alpha is off unless listed with "on").
"""
import math
import struct
import sys

from PIL import Image


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def table(level, flag):
    a = f32((level / 25.0) ** 3)
    if a == 0 or not flag:
        return list(range(256))
    if a > 0:
        d = f32(math.log(255.0 * a + 1.0))
        out = [int(255.0 * math.log(i * a + 1.0) / d) for i in range(255)]
        return out + [255]
    b = -a
    d = f32(math.log(255.0 * b + 1.0))
    curve = [f32(255.0 * math.log(s * b + 1.0) / d) for s in range(255)]
    curve.append(255.0)
    out = [0] * 256
    for r in range(256):
        for s in range(255):
            if curve[s] < r <= curve[s + 1]:
                out[r] = s + int(f32(r - curve[s]) / f32(curve[s + 1] - curve[s]))
                break
    return out


def main():
    source, target = sys.argv[1], sys.argv[2]
    levels = [float(v) for v in sys.argv[3:7]]
    flags = [True, True, True, False]
    words = sys.argv[7:]
    for mode, channel in zip(words[0::2], words[1::2]):
        flags["rgba".index(channel)] = mode == "on"
    picture = Image.open(source).convert("RGBA")
    channels = [band.point(table(level, flag))
                for band, level, flag in zip(picture.split(), levels, flags)]
    Image.merge("RGBA", channels).save(target)


if __name__ == "__main__":
    main()
