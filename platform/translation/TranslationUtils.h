// BTranslationUtils: reading a picture file or stream as a bitmap through the
// translators. Paths are virtual paths of the storage kit.
#ifndef PLATFORM_TRANSLATION_UTILS_H
#define PLATFORM_TRANSLATION_UTILS_H

#include "SupportDefs.h"

class BBitmap;
class BPositionIO;
class BTranslatorRoster;
struct entry_ref;

class BTranslationUtils {
public:
  // A new bitmap the caller owns, or NULL when the file cannot be read or no
  // translator understands it. Image files give B_RGB32 bitmaps (alpha kept
  // in the fourth byte where the file has one). A stream is read from its
  // position to its end. A NULL roster means the default one.
  static BBitmap* GetBitmap(const char* path, BTranslatorRoster* roster = nullptr);
  static BBitmap* GetBitmap(const entry_ref* ref, BTranslatorRoster* roster = nullptr);
  static BBitmap* GetBitmap(BPositionIO* stream, BTranslatorRoster* roster = nullptr);
  static BBitmap* GetBitmapFile(const char* path, BTranslatorRoster* roster = nullptr);

private:
  BTranslationUtils() = delete;
};

#endif
