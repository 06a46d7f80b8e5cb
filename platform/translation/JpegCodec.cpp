// JPEG decoding through libjpeg from memory to B_RGB32. libjpeg reports
// fatal errors through error_exit, which here longjmps back out of a
// function whose locals are plain data; its warnings are kept quiet.
#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "Bitmap.h"
#include "private/ImageCodecs.h"
#include "private/JpegQuiet.h"

namespace translation_detail {

namespace {

const uint64 kMaxJpegPixelsPerByte = 2048;

struct DecodeState {
  const uint8* data;
  size_t length;
  BBitmap* bitmap = nullptr;
  std::vector<uint8> scanline;  // for CMYK images
  status_t status = B_ILLEGAL_DATA;
};

bool RunDecode(jpeg_decompress_struct* info, QuietErrors* errors, DecodeState* state) {
  if (setjmp(errors->jump)) return false;
  jpeg_create_decompress(info);
  // Progressive images keep coefficient buffers; cap what libjpeg may take.
  info->mem->max_memory_to_use = 512L << 20;
  jpeg_mem_src(info, const_cast<unsigned char*>(state->data), static_cast<unsigned long>(state->length));
  if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return false;
  if (!SizeAllowed(info->image_width, info->image_height)) {
    state->status = B_NO_MEMORY;
    return false;
  }
  // Every 8 x 8 block of the first component costs at least a bit of
  // Huffman code, so no whole picture packs more than 512 pixels into a
  // byte. A header claiming several times that over the data it came with
  // would cost a huge bitmap and a long decode of missing data.
  if (static_cast<uint64>(info->image_width) * info->image_height / kMaxJpegPixelsPerByte >
      state->length)
    return false;
  bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
  info->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(info);
  JDIMENSION width = info->output_width;
  JDIMENSION height = info->output_height;
  if (info->output_components != 4 || !SizeAllowed(width, height)) return false;

  state->bitmap = new BBitmap(BRect(0, 0, width - 1.0f, height - 1.0f), B_RGB32);
  if (state->bitmap->InitCheck() != B_OK) {
    state->status = state->bitmap->InitCheck();
    return false;
  }
  uint8* bits = static_cast<uint8*>(state->bitmap->Bits());
  int32 bytesPerRow = state->bitmap->BytesPerRow();
  if (cmyk) state->scanline.resize(static_cast<size_t>(width) * 4);
  while (info->output_scanline < height) {
    uint8* row = bits + static_cast<size_t>(info->output_scanline) * bytesPerRow;
    JSAMPROW target = cmyk ? state->scanline.data() : row;
    if (jpeg_read_scanlines(info, &target, 1) != 1) return false;
    if (cmyk) {
      // Stored inverted, as the common writers of CMYK files do.
      for (JDIMENSION x = 0; x < width; x++) {
        const uint8* in = &state->scanline[x * 4];
        int k = in[3];
        row[x * 4 + 0] = static_cast<uint8>(in[2] * k / 255);
        row[x * 4 + 1] = static_cast<uint8>(in[1] * k / 255);
        row[x * 4 + 2] = static_cast<uint8>(in[0] * k / 255);
        row[x * 4 + 3] = 255;
      }
    }
  }
  jpeg_finish_decompress(info);
  state->status = B_OK;
  return true;
}

}  // namespace

BBitmap* DecodeJpeg(const uint8* data, size_t length, status_t* status) {
  *status = B_ILLEGAL_DATA;
  if (data == nullptr || length < 4 || data[0] != 0xFF || data[1] != 0xD8) return nullptr;
  jpeg_decompress_struct info;
  QuietErrors errors;
  memset(&info, 0, sizeof(info));
  info.err = QuietErrorManager(&errors);
  DecodeState state;
  state.data = data;
  state.length = length;
  bool ok = RunDecode(&info, &errors, &state);
  jpeg_destroy_decompress(&info);
  if (!ok) {
    delete state.bitmap;
    *status = state.status == B_OK ? B_ILLEGAL_DATA : state.status;
    return nullptr;
  }
  *status = B_OK;
  return state.bitmap;
}

}  // namespace translation_detail
