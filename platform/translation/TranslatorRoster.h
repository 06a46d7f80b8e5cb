// BTranslatorRoster: the image translators of the layer. Four built-in
// translators, for PNG (1), JPEG (2), Targa (3) and BMP (4): each reads its
// own format and the common bitmap format and writes both. Identify and a
// Translate without a translator read PNG, JPEG, TGA, BMP and the common
// bitmap format and write any of them.
#ifndef PLATFORM_TRANSLATOR_ROSTER_H
#define PLATFORM_TRANSLATOR_ROSTER_H

#include "SupportDefs.h"
#include "TranslatorFormats.h"

class BMessage;
class BPositionIO;
class BRect;
class BView;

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

// One input or output format of a translator.
struct translation_format {
  uint32 type;
  uint32 group;
  float quality;
  float capability;
  char MIME[251];
  char name[251];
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

  // The ids of every translator, in the roster's order; the caller frees
  // the list with delete[].
  virtual status_t GetAllTranslators(translator_id** outList, int32* outCount);
  // The translator's name, description and version (100 is 1.0.0).
  virtual status_t GetTranslatorInfo(translator_id id, const char** outName,
                                     const char** outInfo, int32* outVersion);
  // The formats the translator reads or writes; the roster keeps the lists.
  virtual status_t GetInputFormats(translator_id id, const translation_format** outFormats,
                                   int32* outCount);
  virtual status_t GetOutputFormats(translator_id id, const translation_format** outFormats,
                                    int32* outCount);
  // Fills the message with the translator's current settings (the JPEG
  // translator's "quality"; the others have none).
  virtual status_t GetConfigurationMessage(translator_id id, BMessage* ioExtension);
  // A new view in which the user changes the translator's settings, and the
  // rectangle it wants; B_ERROR for a translator without settings.
  virtual status_t MakeConfigurationView(translator_id id, BMessage* ioExtension,
                                         BView** outView, BRect* outExtent);
  // Translates with that translator: it must read the source's format and
  // write wantOutType. Settings in ioExtension win over its own.
  virtual status_t Translate(translator_id id, BPositionIO* source, BMessage* ioExtension,
                             BPositionIO* destination, uint32 wantOutType);
};

#endif
