#!/usr/bin/env python3
"""Draws the desktop icons of the suite's programs from their own pictures,
into OUT/hicolor/SIZE/apps/NAME.png for each size up to the picture's own:

- Vellumix: the sheet of vellum of its splash picture;
- Parlec: the envelope of its splash picture (drawn by the mail client's
  picture script);
- Drovi: its splash picture, the disc with the ring, as the program dumps it;
- TessalineConfig: the program's picture.

    make-icons.py OUT VELLUMIX_SPLASH PARLEC_PICTURE_SCRIPT DROVI_PICTURE TESSALINECONFIG_PICTURE
"""
import importlib.util
import os
import sys

from PIL import Image

SIZES = [16, 24, 32, 48, 64, 128, 256]


def parlec_splash(script):
    spec = importlib.util.spec_from_file_location("parlec_pictures", script)
    pictures = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(pictures)
    width, height = 490, 310
    rows = pictures.draw_picture(width, height, "splash")
    image = Image.new("RGB", (width, height))
    image.putdata([pixel for row in rows for pixel in row])
    return image


def save_sizes(out, name, picture):
    picture = picture.convert("RGBA")
    side = min(picture.size)
    for size in SIZES:
        if size > side:
            break
        folder = os.path.join(out, "hicolor", "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        picture.resize((size, size), Image.LANCZOS).save(os.path.join(folder, name + ".png"))


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    out, vellumix, parlec, drovi, config = sys.argv[1:]
    # The squares around each program's mark in its picture.
    save_sizes(out, "vellumix", Image.open(vellumix).crop((50, 0, 340, 290)))
    save_sizes(out, "parlec", parlec_splash(parlec).crop((20, 45, 240, 265)))
    save_sizes(out, "drovi", Image.open(drovi))
    save_sizes(out, "tessalineconfig", Image.open(config))


if __name__ == "__main__":
    main()
