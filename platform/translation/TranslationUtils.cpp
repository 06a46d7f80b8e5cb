// BTranslationUtils: files and streams to bitmaps through the translators.
#include "TranslationUtils.h"

#include <memory>
#include <vector>

#include "BitmapStream.h"
#include "Bitmap.h"
#include "DataIO.h"
#include "Entry.h"
#include "File.h"
#include "private/ImageCodecs.h"
#include "TranslatorRoster.h"

// Loads a picture from a path, an entry or a stream into a new bitmap. The file versions open a
// BFile and pass it to the stream version, which does the work for all of them. Failures come back
// as null, without the cause.
BBitmap* BTranslationUtils::GetBitmap(const char* path, BTranslatorRoster* roster) {
  return GetBitmapFile(path, roster);
}

BBitmap* BTranslationUtils::GetBitmapFile(const char* path, BTranslatorRoster* roster) {
  if (path == nullptr) return nullptr;
  BFile file(path, B_READ_ONLY);
  if (file.InitCheck() != B_OK) return nullptr;
  return GetBitmap(&file, roster);
}

BBitmap* BTranslationUtils::GetBitmap(const entry_ref* ref, BTranslatorRoster* roster) {
  if (ref == nullptr) return nullptr;
  BFile file(ref, B_READ_ONLY);
  if (file.InitCheck() != B_OK) return nullptr;
  return GetBitmap(&file, roster);
}

BBitmap* BTranslationUtils::GetBitmap(BPositionIO* stream, BTranslatorRoster* roster) {
  if (stream == nullptr) return nullptr;
  // Null and the default roster take the same short route: read the rest of the stream, then
  // decode it directly.
  if (roster == nullptr || roster == BTranslatorRoster::Default()) {
    // The built-in translator, without the detour through a bitmap stream.
    std::vector<uint8> bytes;
    if (translation_detail::ReadStream(stream, &bytes) != B_OK) return nullptr;
    status_t status;
    return translation_detail::DecodeImage(bytes.data(), bytes.size(), &status);
  }
  BBitmapStream bitmapStream;
  if (roster->Translate(stream, nullptr, nullptr, &bitmapStream, B_TRANSLATOR_BITMAP) != B_OK)
    return nullptr;
  BBitmap* bitmap = nullptr;
  // Takes the bitmap out of the stream, which would otherwise delete it on leaving this function;
  // the caller now owns it.
  if (bitmapStream.DetachBitmap(&bitmap) != B_OK) return nullptr;
  return bitmap;
}
