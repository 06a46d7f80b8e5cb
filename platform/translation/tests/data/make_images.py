#!/usr/bin/env python3
"""Writes the small golden images of the translation tests.

Every image but the JPEG ones shows the same 4 x 3 picture (GOLDEN below,
rows top to bottom); the JPEG ones a 16 x 16 picture of four flat quarters.
PNG, BMP and TGA are written here byte by byte; the JPEG files by a small C
program over libjpeg. Run it from anywhere: it writes beside itself.
"""
import os
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# (red, green, blue, alpha)
GOLDEN = [
    [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255)],
    [(0, 0, 0, 255), (10, 20, 30, 128), (200, 100, 50, 0), (128, 128, 128, 255)],
    [(255, 255, 0, 255), (0, 255, 255, 64), (255, 0, 255, 255), (1, 2, 3, 255)],
]
W, H = 4, 3


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png(name, color_type, depth, rows, extra=b""):
    raw = b"".join(b"\x00" + row for row in rows)
    data = b"\x89PNG\r\n\x1a\n"
    data += png_chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, depth, color_type, 0, 0, 0))
    data += extra
    data += png_chunk(b"IDAT", zlib.compress(raw, 9))
    data += png_chunk(b"IEND", b"")
    write(name, data)


def make_pngs():
    png("rgb8.png", 2, 8, [bytes(c for p in row for c in p[:3]) for row in GOLDEN])
    png("rgba8.png", 6, 8, [bytes(c for p in row for c in p) for row in GOLDEN])
    png("rgb16.png", 2, 16, [b"".join(struct.pack(">H", c * 257) for p in row for c in p[:3]) for row in GOLDEN])
    palette = [p for row in GOLDEN for p in row]
    plte = b"".join(bytes(p[:3]) for p in palette)
    trns = bytes(p[3] for p in palette)
    png("palette.png", 3, 8, [bytes(range(y * W, y * W + W)) for y in range(H)],
        png_chunk(b"PLTE", plte) + png_chunk(b"tRNS", trns))


def bmp(name, bits, rows_bottom_up, header_extra=b"", palette=b"", compression=0, height=H, info_size=40):
    pixel_data = b"".join(rows_bottom_up)
    offset = 14 + info_size + len(palette)
    info = struct.pack("<IiiHHIIiiII", info_size, W, height, 1, bits, compression, len(pixel_data), 2835, 2835,
                       len(palette) // 4, 0)
    info += header_extra
    header = b"BM" + struct.pack("<IHHI", offset + len(pixel_data), 0, 0, offset)
    write(name, header + info + palette + pixel_data)


def pad(row):
    return row + b"\x00" * (-len(row) % 4)


def make_bmps():
    bottom_up = list(reversed(GOLDEN))
    bmp("bmp24.bmp", 24, [pad(bytes(c for p in row for c in (p[2], p[1], p[0]))) for row in bottom_up])
    # 32 bits, top-down rows (negative height), fourth byte unused.
    bmp("bmp32_topdown.bmp", 32, [bytes(c for p in row for c in (p[2], p[1], p[0], 0)) for row in GOLDEN],
        height=-H)
    palette_colors = [p for row in GOLDEN for p in row]
    palette = b"".join(bytes((p[2], p[1], p[0], 0)) for p in palette_colors)
    indices = [[y * W + x for x in range(W)] for y in range(H)]
    bmp("bmp8.bmp", 8, [pad(bytes(r)) for r in reversed(indices)], palette=palette)
    # RLE8: the first row of the file (the bottom row) as a literal run, the
    # next as two encoded runs of two, the last as a literal run, then the end.
    rle = bytearray()
    bottom, middle, top = indices[2], indices[1], indices[0]
    rle += bytes((0, 4)) + bytes(bottom) + bytes((0, 0))
    rle += bytes((1, middle[0], 1, middle[1], 1, middle[2], 1, middle[3], 0, 0))
    rle += bytes((0, 4)) + bytes(top) + bytes((0, 0))
    rle += bytes((0, 1))
    bmp("bmp8_rle.bmp", 8, [bytes(rle)], palette=palette, compression=1)
    # 16 bits with 5-6-5 masks after a 40-byte header.
    def rgb565(p):
        return struct.pack("<H", ((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3))
    masks = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    data_rows = [pad(b"".join(rgb565(p) for p in row)) for row in bottom_up]
    pixel_data = b"".join(data_rows)
    offset = 14 + 40 + 12
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 16, 3, len(pixel_data), 2835, 2835, 0, 0)
    write("bmp16_565.bmp", b"BM" + struct.pack("<IHHI", offset + len(pixel_data), 0, 0, offset) + info + masks +
          pixel_data)


def tga(name, image_type, bits, descriptor, body, cmap=b"", cmap_len=0, cmap_bits=0):
    header = struct.pack("<BBBHHBHHHHBB", 0, 1 if cmap else 0, image_type, 0, cmap_len, cmap_bits, 0, 0, W, H, bits,
                         descriptor)
    write(name, header + cmap + body)


def make_tgas():
    bottom_up = list(reversed(GOLDEN))
    tga("tga24.tga", 2, 24, 0, b"".join(bytes((p[2], p[1], p[0])) for row in bottom_up for p in row))
    # The same picture as the Targa translator writes it: rows from the top.
    tga("tga24_topdown.tga", 2, 24, 0x20, b"".join(bytes((p[2], p[1], p[0])) for row in GOLDEN for p in row))
    # 32 bits with 8 alpha bits, top-down, run-length encoded: the first row
    # as one raw packet, the others pixel by pixel with runs of one.
    body = bytearray()
    body += bytes((0x03,)) + b"".join(bytes((p[2], p[1], p[0], p[3])) for p in GOLDEN[0])
    for row in GOLDEN[1:]:
        for p in row:
            body += bytes((0x80, p[2], p[1], p[0], p[3]))
    tga("tga32_rle.tga", 10, 32, 0x28, bytes(body))
    # 8-bit colour-mapped with a 256-entry 24-bit map, as the built-in icons.
    colors = [p for row in GOLDEN for p in row]
    cmap = b"".join(bytes((p[2], p[1], p[0])) for p in colors) + b"\x00\x00\x00" * (256 - len(colors))
    body = b"".join(bytes(y * W + x for x in range(W)) for y in reversed(range(H)))
    tga("tga8_cmap.tga", 1, 8, 0, body, cmap=cmap, cmap_len=256, cmap_bits=24)


JPEG_WRITER = r"""
#include <stdio.h>
#include <stdlib.h>
#include <jpeglib.h>
/* Writes a 16 x 16 picture of four flat quarters: red, green / blue, white. */
int main(int argc, char** argv) {
  struct jpeg_compress_struct c;
  struct jpeg_error_mgr e;
  FILE* out = fopen(argv[1], "wb");
  int progressive = atoi(argv[2]), gray = atoi(argv[3]);
  unsigned char row[16 * 3];
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, out);
  c.image_width = 16; c.image_height = 16;
  c.input_components = gray ? 1 : 3;
  c.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  if (!gray) { c.comp_info[0].h_samp_factor = 1; c.comp_info[0].v_samp_factor = 1; }
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  for (int y = 0; y < 16; y++) {
    for (int x = 0; x < 16; x++) {
      unsigned char r, g, b;
      if (y < 8) { if (x < 8) { r = 255; g = 0; b = 0; } else { r = 0; g = 255; b = 0; } }
      else { if (x < 8) { r = 0; g = 0; b = 255; } else { r = 255; g = 255; b = 255; } }
      if (gray) row[x] = (unsigned char)(y < 8 ? (x < 8 ? 60 : 180) : (x < 8 ? 20 : 255));
      else { row[x * 3] = r; row[x * 3 + 1] = g; row[x * 3 + 2] = b; }
    }
    JSAMPROW p = row;
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  fclose(out);
  return 0;
}
"""


def make_jpegs():
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "writer.c")
        program = os.path.join(tmp, "writer")
        with open(source, "w") as f:
            f.write(JPEG_WRITER)
        subprocess.check_call(["cc", "-O1", "-o", program, source, "-ljpeg"])
        subprocess.check_call([program, os.path.join(HERE, "quarters.jpg"), "0", "0"])
        subprocess.check_call([program, os.path.join(HERE, "quarters_progressive.jpg"), "1", "0"])
        subprocess.check_call([program, os.path.join(HERE, "quarters_gray.jpg"), "0", "1"])


if __name__ == "__main__":
    make_pngs()
    make_bmps()
    make_tgas()
    make_jpegs()
