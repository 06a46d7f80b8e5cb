// ParlecBitmap: the bitmap the mail client draws its icons with, and the
// loader of the icon strips. A strip is one column of equal cells held in
// memory as top-down 4-byte pixels (blue, green, red, alpha); icon id N is
// cell N minus the strip's id of the strip whose id is the hundreds of N.
#ifndef PARLEC_BITMAP_H
#define PARLEC_BITMAP_H

#include "Bitmap.h"
#include "SupportDefs.h"

// Unpacks the 'CLRB' resource `id` into a new buffer of top-down pixels (freed
// with delete[]). A missing or damaged resource gives a
// zeroed buffer of the strip's size, so icons cut from it are transparent.
uint8* charge_bitmap_buffer(long id);

class ParlecBitmap : public BBitmap {
public:
  // id below 0: a cleared bitmap; otherwise the cell `id` of its strip, taken
  // from the strip buffers loaded by init_globals_bitmaps, with the cell's
  // top-left colour made transparent. `whole`: the whole picture `id` (1 and
  // 2 the splash, 3 and 4 the about box, for 8-bit and 32-bit screens, 5 the
  // alert band, 6 the search animation) in its own colours: the bottom rows
  // of the picture, as many as the bitmap has, each one pixel narrower than
  // the bitmap (its last column stays cleared); a picture the program does
  // not carry gives a cleared bitmap.
  ParlecBitmap(BRect frame, long id, color_space space, bool whole);
  // An 8-bit (B_CMAP8) bitmap of `frame`, holding the bytes of `source` when
  // that is 8-bit too (a 32-bit source leaves it unfilled).
  ParlecBitmap(BRect frame, const ParlecBitmap& source);

  // Every byte 255: opaque white in 32 bits.
  void Clear();
  // Pixels of the top-left pixel's colour get alpha 0, the others 255.
  void calcul_alpha();

private:
  void LoadWhole(long id);
};

class BFont;

// A drag picture: the icon (may be null) at (1, 1) and the text after it in
// `font` (null: the plain font), on a transparent background; at most 268
// pixels wide and at least 16 high. The caller owns the bitmap and its view.
BBitmap* generate_bitmap(const ParlecBitmap* icon, const char* text, BFont* font);
// The 16 x 16 icon of files of a MIME type: the icon its preferred
// application gives the type, else the icon of the application file named
// by the type's application hint, else the small icon of
// "application/x-be-executable"; never null. 8-bit, and the same made 32-bit.
ParlecBitmap* generate_mimetype_bitmap(const char* type);
BBitmap* generate_mimetype_bitmap32(const char* type);
// A 16 x 16 32-bit (8-bit) copy of a bitmap drawn through a view, the
// source's top-left 16 x 16 pixels; darkened on request; null for null.
BBitmap* convert_bitmap8to32(const BBitmap* source, bool darken);
BBitmap* convert_bitmap32to8(const BBitmap* source);
// Halves the colour of every pixel of a 32-bit bitmap but the transparent
// ones (alpha 0, or a colour byte of the platform's transparent colour).
void darken_bitmap32(BBitmap* bitmap);

#endif
