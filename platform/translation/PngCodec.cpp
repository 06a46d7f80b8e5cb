// PNG through libpng: decoding from memory to B_RGB32 and encoding bitmaps.
// libpng reports errors by longjmp, so each libpng call sequence runs in a
// function whose locals are all plain data and whose state lives in a struct
// the caller owns.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "Bitmap.h"
#include "DataIO.h"
#include "private/ImageCodecs.h"
#include "SystemPalette.h"

namespace translation_detail {

namespace {

// Reads a PNG from memory into a new B_RGB32 bitmap and writes a bitmap to a stream as PNG, both
// through libpng. In each direction the public function creates the libpng structs and a state
// struct, a Run function makes the calls that may fail under setjmp, and the public function then
// destroys the structs and turns the outcome into a status. The read and write callbacks reach
// their data through libpng's io pointer. Errors jump back to the setjmp without running
// destructors, so the bitmap and the row table are kept in the state.
struct PngSource {
  const uint8* data;
  size_t length;
  size_t position;
};

// libpng has no notion of a short read: the callback delivers exactly count bytes or raises an
// error.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // position never passes length, so the subtraction cannot wrap, whereas position + count might.
  // png_error does not return, so the copy is not reached.
  if (count > source->length - source->position) png_error(png, "truncated");
  memcpy(out, source->data + source->position, count);
  source->position += count;
}

// libpng requires that an error handler never return. The jump lands in the setjmp of the Run
// function in progress, and the message is dropped.
void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

// status starts as B_ILLEGAL_DATA, so a jump out of libpng reports bad data unless a more exact
// cause was set before.
struct DecodeState {
  PngSource source;
  BBitmap* bitmap = nullptr;
  std::vector<png_bytep> rows;
  status_t status = B_ILLEGAL_DATA;
};

// Runs libpng over the state; false when libpng gave up.
bool RunDecode(png_structp png, png_infop info, DecodeState* state) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &state->source, ReadFromMemory);
  // A side over the limit makes png_read_info raise an error, so it ends as B_ILLEGAL_DATA; the
  // size check below reports B_NO_MEMORY instead.
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_read_info(png, info);

  png_uint_32 width = png_get_image_width(png, info);
  png_uint_32 height = png_get_image_height(png, info);
  if (!SizeAllowed(width, height)) {
    state->status = B_NO_MEMORY;
    return false;
  }
  int colorType = png_get_color_type(png, info);
  int depth = png_get_bit_depth(png, info);
  // Deflate packs at most 1032 bytes into one, so stored rows (a filter
  // byte each) that could not fit in the data mean a file cut short; it
  // would fail at its end anyway, after taking the whole bitmap.
  uint64 rowBytes = (static_cast<uint64>(width) * png_get_channels(png, info) * depth + 7) / 8 + 1;
  // For 1000 x 1000 pixels of 8-bit RGB a row takes 3001 bytes, the whole 3001000, and a source
  // shorter than 2907 bytes is refused.
  if (rowBytes * height / 1032 > state->source.length) return false;
  // From here the transforms bring each PNG form to four 8-bit channels. They are chosen by the
  // colour type and depth stored in the file.
  if (depth == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  // Turns a transparent colour or palette transparency into a real alpha channel.
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  // Adds an opaque fourth byte only to rows that have no alpha by then; existing alpha stays.
  png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  png_set_bgr(png);
  // Lets png_read_image run all passes of an interlaced file over the same rows.
  png_set_interlace_handling(png);
  // Applies the transforms to info, so that png_get_rowbytes gives the size of the converted row.
  png_read_update_info(png, info);
  // libpng writes straight into the bitmap, so a converted row of another length must not get
  // further.
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) return false;

  // Stored in the state at once: if libpng jumps out later, DecodePng still finds the bitmap and
  // deletes it.
  state->bitmap = new BBitmap(BRect(0, 0, width - 1.0f, height - 1.0f), B_RGB32);
  if (state->bitmap->InitCheck() != B_OK) {
    state->status = state->bitmap->InitCheck();
    return false;
  }
  uint8* bits = static_cast<uint8*>(state->bitmap->Bits());
  state->rows.resize(height);
  for (png_uint_32 y = 0; y < height; y++)
    state->rows[y] = bits + static_cast<size_t>(y) * state->bitmap->BytesPerRow();
  png_read_image(png, state->rows.data());
  // Reads on to the end of the file. An error here fails the decode although the pixels are
  // already in place.
  png_read_end(png, nullptr);
  state->status = B_OK;
  return true;
}

// For B_CMAP8, rows points into converted, so converted must not be resized once rows is filled.
struct EncodeState {
  const BBitmap* bitmap;
  BPositionIO* output;
  std::vector<uint8> converted;  // rows of a B_CMAP8 bitmap as blue, green, red, alpha
  std::vector<png_bytep> rows;
  bool writeFailed = false;
};

void WriteToStream(png_structp png, png_bytep data, png_size_t count) {
  EncodeState* state = static_cast<EncodeState*>(png_get_io_ptr(png));
  ssize_t written = state->output->Write(data, count);
  if (written < 0 || static_cast<png_size_t>(written) != count) {
    // Lets EncodePng tell a failing stream (B_IO_ERROR) from an error of libpng's own (B_ERROR).
    state->writeFailed = true;
    png_error(png, "write failed");
  }
}

// Has to exist although it does nothing: given a null flush function, libpng uses its default,
// which takes the io pointer for a FILE.
void FlushStream(png_structp) {}

bool RunEncode(png_structp png, png_infop info, EncodeState* state) {
  if (setjmp(png_jmpbuf(png))) return false;
  const BBitmap* bitmap = state->bitmap;
  png_uint_32 width = bitmap->Bounds().IntegerWidth() + 1;
  png_uint_32 height = bitmap->Bounds().IntegerHeight() + 1;
  bool withAlpha = bitmap->ColorSpace() != B_RGB32;
  png_set_write_fn(png, state, WriteToStream, FlushStream);
  png_set_IHDR(png, info, width, height, 8, withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The fastest deflate level, as the editor's own PNG writer uses: the
  // default took several times as long for a file a few hundredths smaller.
  png_set_compression_level(png, 1);
  // Written before the two settings below, which describe the rows in memory and not the file: the
  // header keeps plain RGB or RGBA.
  png_write_info(png, info);
  png_set_bgr(png);
  // When writing, a filler means that the fourth byte of each pixel is skipped; the value 0 is not
  // used.
  if (!withAlpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
  png_write_image(png, state->rows.data());
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

BBitmap* DecodePng(const uint8* data, size_t length, status_t* status) {
  *status = B_ILLEGAL_DATA;
  // The length test comes first because png_sig_cmp reads eight bytes.
  if (data == nullptr || length < 8 || png_sig_cmp(data, 0, 8) != 0) return nullptr;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  if (png == nullptr) return nullptr;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return nullptr;
  }
  DecodeState state;
  // Starts at 0, before the signature just compared, because libpng reads and checks it again
  // itself.
  state.source = PngSource{data, length, 0};
  bool ok = RunDecode(png, info, &state);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) {
    delete state.bitmap;
    *status = state.status == B_OK ? B_ILLEGAL_DATA : state.status;
    return nullptr;
  }
  *status = B_OK;
  return state.bitmap;
}

// Prepares one row pointer per line before libpng starts. Indexed bitmaps are first expanded
// whole, at four bytes a pixel; 32-bit ones are read in place.
status_t EncodePng(const BBitmap* bitmap, BPositionIO* output) {
  if (bitmap == nullptr || output == nullptr || bitmap->InitCheck() != B_OK) return B_BAD_VALUE;
  color_space space = bitmap->ColorSpace();
  if (space != B_RGB32 && space != B_RGBA32 && space != B_CMAP8) return B_NO_TRANSLATOR;
  EncodeState state;
  state.bitmap = bitmap;
  state.output = output;
  int32 width = bitmap->Bounds().IntegerWidth() + 1;
  int32 height = bitmap->Bounds().IntegerHeight() + 1;
  const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
  state.rows.resize(height);
  if (space == B_CMAP8) {
    state.converted.resize(static_cast<size_t>(width) * height * 4);
    for (int32 y = 0; y < height; y++) {
      for (int32 x = 0; x < width; x++) {
        rgb_color c = SystemPalette::ColorForIndex(bits[y * bitmap->BytesPerRow() + x]);
        uint8* out = &state.converted[(static_cast<size_t>(y) * width + x) * 4];
        out[0] = c.blue;
        out[1] = c.green;
        out[2] = c.red;
        out[3] = c.alpha;
      }
      state.rows[y] = &state.converted[static_cast<size_t>(y) * width * 4];
    }
  } else {
    // libpng's row type is not const, but it copies each row before transforming it, so the
    // caller's bitmap is left unchanged.
    for (int32 y = 0; y < height; y++)
      state.rows[y] = const_cast<uint8*>(bits) + static_cast<size_t>(y) * bitmap->BytesPerRow();
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  if (png == nullptr) return B_NO_MEMORY;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return B_NO_MEMORY;
  }
  bool ok = RunEncode(png, info, &state);
  png_destroy_write_struct(&png, &info);
  if (!ok) return state.writeFailed ? B_IO_ERROR : B_ERROR;
  return B_OK;
}

}  // namespace translation_detail
