// ParlecBitmap: the bitmap the mail client draws its icons with, and the
// loader of the icon strips. A strip is one column of equal cells held in
// memory as top-down 4-byte pixels (blue, green, red, alpha); icon id N is
// cell N minus the strip's id of the strip whose id is the hundreds of N.
#ifndef PARLEC_BITMAP_H
#define PARLEC_BITMAP_H

#include "Bitmap.h"
#include "SupportDefs.h"

// Unpacks the 'CLRB' resource `id` into a new buffer of top-down pixels (freed
// with delete[]). A missing or damaged resource prints a line and gives a
// zeroed buffer of the strip's size, so icons cut from it are transparent.
uint8* charge_bitmap_buffer(long id);

class ParlecBitmap : public BBitmap {
public:
  // id below 0: a cleared bitmap; otherwise the cell `id` of its strip, taken
  // from the strip buffers loaded by init_globals_bitmaps, with the cell's
  // top-left colour made transparent. `whole`: the whole picture `id` (1 and
  // 2 the splash, 3 and 4 the about box, for 8-bit and 32-bit screens, 5 the
  // alert band), opaque, in a 32-bit bitmap; a picture the program does not
  // carry gives a cleared bitmap.
  ParlecBitmap(BRect frame, long id, color_space space, bool whole);

  // Every byte 255: opaque white in 32 bits.
  void Clear();
  // Pixels of the top-left pixel's colour get alpha 0, the others 255.
  void calcul_alpha();
};

#endif
