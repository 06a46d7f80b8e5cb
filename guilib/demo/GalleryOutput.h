// What the gallery programs write out: a window's pixels as a PNG file.
#ifndef TESSALINE_GALLERY_OUTPUT_H
#define TESSALINE_GALLERY_OUTPUT_H

#include <fstream>
#include <string>

#include "Bitmap.h"
#include "BitmapStream.h"
#include "DataIO.h"
#include "TranslatorFormats.h"
#include "TranslatorRoster.h"

// Writes `pixels` to `path` as a PNG; false when that fails.
inline bool WritePng(const BBitmap* pixels, const std::string& path)
{
  BBitmapStream stream(new BBitmap(pixels));
  BMallocIO png;
  if (BTranslatorRoster::Default()->Translate(&stream, nullptr, nullptr, &png, B_PNG_FORMAT) != B_OK)
    return false;
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(png.Buffer()), static_cast<std::streamsize>(png.BufferLength()));
  return static_cast<bool>(out);
}

#endif
