// The JPEG, Targa and BMP writers of the translators. Each takes a B_RGB32,
// B_RGBA32 or B_CMAP8 bitmap; B_RGB32 pixels are written without alpha
// (their fourth byte means nothing), the others with it where the format
// holds it.
#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Bitmap.h"
#include "DataIO.h"
#include "private/ImageCodecs.h"
#include "private/JpegQuiet.h"
#include "SystemPalette.h"

namespace translation_detail {

namespace {

// Writes a bitmap to a stream as a JPEG, Targa or BMP file. Each encoder checks its arguments,
// lets Writable admit only three colour spaces, has RowAsBgra bring a row to one four-byte layout,
// repacks that row and hands the result to WriteAll. Targa and BMP send the header and then row
// after row, so a failed write leaves a partial file behind. JPEG is built whole in memory and
// written only after libjpeg has finished. libjpeg's errors leave by longjmp, so its calls sit in
// RunJpeg while EncodeJpeg owns what has to be released.
bool Writable(const BBitmap* bitmap) {
  if (bitmap == nullptr || bitmap->InitCheck() != B_OK) return false;
  color_space space = bitmap->ColorSpace();
  return space == B_RGB32 || space == B_RGBA32 || space == B_CMAP8;
}

// Row y of the bitmap as blue, green, red, alpha bytes.
void RowAsBgra(const BBitmap* bitmap, int32 y, uint8* out) {
  // Bounds are inclusive: a bitmap 100 pixels wide spans 0 to 99, IntegerWidth gives 99, and the 1
  // makes it a pixel count.
  const int32 width = bitmap->Bounds().IntegerWidth() + 1;
  // Rows are BytesPerRow apart, which need not equal width times the pixel size. The cast widens
  // the product before it is taken.
  const uint8* row = static_cast<const uint8*>(bitmap->Bits()) + static_cast<size_t>(y) * bitmap->BytesPerRow();
  if (bitmap->ColorSpace() == B_CMAP8) {
    for (int32 x = 0; x < width; x++) {
      rgb_color c = SystemPalette::ColorForIndex(row[x]);
      out[x * 4 + 0] = c.blue;
      out[x * 4 + 1] = c.green;
      out[x * 4 + 2] = c.red;
      out[x * 4 + 3] = c.alpha;
    }
  } else {
    // Both 32-bit spaces already have this byte order. The fourth byte of B_RGB32 comes along
    // unchanged, so callers must drop it for that space.
    memcpy(out, row, static_cast<size_t>(width) * 4);
  }
}

// A negative result from Write is passed on as the error; a short write is not retried but becomes
// B_IO_ERROR.
status_t WriteAll(BPositionIO* output, const void* data, size_t length) {
  ssize_t written = output->Write(data, length);
  if (written < 0) return static_cast<status_t>(written);
  return static_cast<size_t>(written) == length ? B_OK : B_IO_ERROR;
}

// Low byte first: 300 (0x012C) is stored as 2C 01. Bits above the sixteenth fall away, which
// PutLe32 relies on for its lower half.
void PutLe16(uint8* p, uint32 value) {
  p[0] = static_cast<uint8>(value);
  p[1] = static_cast<uint8>(value >> 8);
}

void PutLe32(uint8* p, uint32 value) {
  PutLe16(p, value);
  PutLe16(p + 2, value >> 16);
}

// Lives in EncodeJpeg's frame because a longjmp out of RunJpeg runs no destructors there; the
// vectors are released when EncodeJpeg returns.
struct JpegState {
  const BBitmap* bitmap;
  int quality;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<uint8> bgra;
  std::vector<uint8> rgb;
};

bool RunJpeg(jpeg_compress_struct* info, QuietErrors* errors, JpegState* state) {
  // Has to precede the first libjpeg call, since an error in any of them jumps back here and needs
  // a valid jump buffer.
  if (setjmp(errors->jump)) return false;
  jpeg_create_compress(info);
  // The buffer pointer starts null, so libjpeg allocates with malloc and grows the memory as
  // needed. The final address and length reach the state in jpeg_finish_compress.
  jpeg_mem_dest(info, &state->buffer, &state->size);
  const int32 width = state->bitmap->Bounds().IntegerWidth() + 1;
  const int32 height = state->bitmap->Bounds().IntegerHeight() + 1;
  info->image_width = static_cast<JDIMENSION>(width);
  info->image_height = static_cast<JDIMENSION>(height);
  info->input_components = 3;
  info->in_color_space = JCS_RGB;
  // Reads in_color_space to choose the file's colour space, so the input fields come first. It
  // also sets a default quality, so jpeg_set_quality has to follow.
  jpeg_set_defaults(info);
  jpeg_set_quality(info, state->quality, TRUE);
  jpeg_start_compress(info, TRUE);
  state->bgra.resize(static_cast<size_t>(width) * 4);
  state->rgb.resize(static_cast<size_t>(width) * 3);
  for (int32 y = 0; y < height; y++) {
    RowAsBgra(state->bitmap, y, state->bgra.data());
    for (int32 x = 0; x < width; x++) {
      // libjpeg wants red first, so bytes 2, 1, 0 become 0, 1, 2. Alpha is dropped without
      // blending: a translucent pixel is written in its plain colour.
      state->rgb[x * 3 + 0] = state->bgra[x * 4 + 2];
      state->rgb[x * 3 + 1] = state->bgra[x * 4 + 1];
      state->rgb[x * 3 + 2] = state->bgra[x * 4 + 0];
    }
    JSAMPROW row = state->rgb.data();
    jpeg_write_scanlines(info, &row, 1);
  }
  jpeg_finish_compress(info);
  return true;
}

}  // namespace

// A null or uninitialised argument gives B_BAD_VALUE, an unsupported colour space B_NO_TRANSLATOR,
// and a libjpeg error B_ERROR with nothing written to the output.
status_t EncodeJpeg(const BBitmap* bitmap, BPositionIO* output, int32 quality) {
  if (output == nullptr || bitmap == nullptr || bitmap->InitCheck() != B_OK) return B_BAD_VALUE;
  if (!Writable(bitmap)) return B_NO_TRANSLATOR;
  JpegState state;
  state.bitmap = bitmap;
  // Out-of-range values are clamped rather than refused: 0 becomes 1 and 250 becomes 100.
  state.quality = quality < 1 ? 1 : (quality > 100 ? 100 : static_cast<int>(quality));
  jpeg_compress_struct info;
  QuietErrors errors;
  // jpeg_destroy_compress skips a null memory manager, so zeroing lets it run even if
  // jpeg_create_compress failed early.
  memset(&info, 0, sizeof(info));
  info.err = QuietErrorManager(&errors);
  bool ok = RunJpeg(&info, &errors, &state);
  jpeg_destroy_compress(&info);
  status_t status = ok ? WriteAll(output, state.buffer, state.size) : B_ERROR;
  free(state.buffer);
  return status;
}

status_t EncodeTga(const BBitmap* bitmap, BPositionIO* output) {
  if (output == nullptr || bitmap == nullptr || bitmap->InitCheck() != B_OK) return B_BAD_VALUE;
  if (!Writable(bitmap)) return B_NO_TRANSLATOR;
  const int32 width = bitmap->Bounds().IntegerWidth() + 1;
  const int32 height = bitmap->Bounds().IntegerHeight() + 1;
  // The header stores each side in 16 bits; a larger one would be cut off.
  if (width > 65535 || height > 65535) return B_NO_TRANSLATOR;
  // B_CMAP8 counts as having alpha too: its pixels are written as 32-bit palette colours, not as
  // indices with a colour map.
  const bool withAlpha = bitmap->ColorSpace() != B_RGB32;
  const int32 bytes = withAlpha ? 4 : 3;
  // Uncompressed true colour, rows from the top with the descriptor saying
  // so: readers that follow the descriptor and readers that ignore it (and
  // take the rows as they come) both show the picture upright.
  uint8 header[18] = {};
  // Type 2 is uncompressed true colour.
  header[2] = 2;
  PutLe16(header + 12, static_cast<uint32>(width));
  PutLe16(header + 14, static_cast<uint32>(height));
  header[16] = static_cast<uint8>(bytes * 8);
  // Bit 5 says the top row comes first and the low four bits count the alpha bits: 0x28 with
  // alpha, 0x20 without.
  header[17] = static_cast<uint8>(0x20 | (withAlpha ? 8 : 0));
  status_t status = WriteAll(output, header, sizeof(header));
  std::vector<uint8> bgra(static_cast<size_t>(width) * 4), row(static_cast<size_t>(width) * bytes);
  // The status in the condition ends the loop at the first failed write and skips it entirely when
  // the header failed.
  for (int32 y = 0; status == B_OK && y < height; y++) {
    RowAsBgra(bitmap, y, bgra.data());
    for (int32 x = 0; x < width; x++)
      memcpy(&row[static_cast<size_t>(x) * bytes], &bgra[static_cast<size_t>(x) * 4], static_cast<size_t>(bytes));
    status = WriteAll(output, row.data(), row.size());
  }
  return status;
}

status_t EncodeBmp(const BBitmap* bitmap, BPositionIO* output) {
  if (output == nullptr || bitmap == nullptr || bitmap->InitCheck() != B_OK) return B_BAD_VALUE;
  if (!Writable(bitmap)) return B_NO_TRANSLATOR;
  const int64 width = bitmap->Bounds().IntegerWidth() + 1;
  const int64 height = bitmap->Bounds().IntegerHeight() + 1;
  // 24 bits a pixel, rows padded to four bytes, from the bottom.
  const int64 rowBytes = (width * 3 + 3) & ~int64(3);
  // Worked in 64 bits so the limit below sees the true size. A 5 x 2 picture has 15 bytes a row,
  // padded to 16, so 32 bytes of pixels and a file of 86.
  const int64 imageBytes = rowBytes * height;
  if (imageBytes + 54 > 0x7FFFFFFF) return B_NO_TRANSLATOR;
  uint8 header[54] = {};
  header[0] = 'B';
  header[1] = 'M';
  PutLe32(header + 2, static_cast<uint32>(imageBytes + 54));
  // Pixels start after the 14-byte file header and the 40-byte info header.
  PutLe32(header + 10, 54);
  PutLe32(header + 14, 40);
  PutLe32(header + 18, static_cast<uint32>(width));
  // A positive height declares the bottom row first, which the loop below has to match.
  PutLe32(header + 22, static_cast<uint32>(height));
  PutLe16(header + 26, 1);
  PutLe16(header + 28, 24);
  PutLe32(header + 34, static_cast<uint32>(imageBytes));
  PutLe32(header + 38, 2835);  // 72 dots an inch
  PutLe32(header + 42, 2835);
  status_t status = WriteAll(output, header, sizeof(header));
  // The zeros matter at the end of the row: the padding bytes are never assigned, so they go out
  // as 0 in each row.
  std::vector<uint8> bgra(static_cast<size_t>(width) * 4), row(static_cast<size_t>(rowBytes), 0);
  // y must be signed, as the loop ends when it drops below 0.
  for (int64 y = height - 1; status == B_OK && y >= 0; y--) {
    RowAsBgra(bitmap, static_cast<int32>(y), bgra.data());
    for (int64 x = 0; x < width; x++) memcpy(&row[x * 3], &bgra[x * 4], 3);
    status = WriteAll(output, row.data(), row.size());
  }
  return status;
}

}  // namespace translation_detail
