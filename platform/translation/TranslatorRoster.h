// BTranslatorRoster: the image translators of the layer. One built-in
// translator reads PNG, JPEG, TGA, BMP and the common bitmap format, and
// writes the common bitmap format and PNG.
#ifndef PLATFORM_TRANSLATOR_ROSTER_H
#define PLATFORM_TRANSLATOR_ROSTER_H

#include "SupportDefs.h"
#include "TranslatorFormats.h"

class BMessage;
class BPositionIO;

typedef int32 translator_id;

struct translator_info {
  uint32 type;
  translator_id translator;
  uint32 group;
  float quality;
  float capability;
  char name[251];
  char MIME[251];
};

class BTranslatorRoster {
public:
  BTranslatorRoster();
  virtual ~BTranslatorRoster();

  BTranslatorRoster(const BTranslatorRoster&) = delete;
  BTranslatorRoster& operator=(const BTranslatorRoster&) = delete;

  // The process's roster; never deleted.
  static BTranslatorRoster* Default();

  // Tells the format of the data at the stream's position (which it leaves
  // unchanged); B_NO_TRANSLATOR for data no translator reads.
  virtual status_t Identify(BPositionIO* source, BMessage* ioExtension, translator_info* info,
                            uint32 hintType = 0, const char* hintMIME = nullptr,
                            uint32 wantType = 0);

  // Reads the source (an image file, or the common bitmap format such as a
  // BBitmapStream) and writes it to the destination as wantOutType:
  // B_TRANSLATOR_BITMAP or B_PNG_FORMAT. `info` may be NULL.
  virtual status_t Translate(BPositionIO* source, const translator_info* info,
                             BMessage* ioExtension, BPositionIO* destination, uint32 wantOutType,
                             uint32 hintType = 0, const char* hintMIME = nullptr);
};

#endif
