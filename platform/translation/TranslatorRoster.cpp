// The built-in image translator.
#include "TranslatorRoster.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "Bitmap.h"
#include "DataIO.h"
#include "private/ImageCodecs.h"

using namespace translation_detail;

namespace {

const translator_id kImageTranslator = 1;

const char* MimeFor(uint32 type) {
  switch (type) {
    case B_PNG_FORMAT: return "image/png";
    case B_JPEG_FORMAT: return "image/jpeg";
    case B_TGA_FORMAT: return "image/x-targa";
    case B_BMP_FORMAT: return "image/bmp";
    case B_TRANSLATOR_BITMAP: return "image/x-vnd.Be-bitmap";
    default: return "";
  }
}

const char* NameFor(uint32 type) {
  switch (type) {
    case B_PNG_FORMAT: return "PNG image";
    case B_JPEG_FORMAT: return "JPEG image";
    case B_TGA_FORMAT: return "Targa image";
    case B_BMP_FORMAT: return "BMP image";
    case B_TRANSLATOR_BITMAP: return "Bitmap image";
    default: return "";
  }
}

}  // namespace

BTranslatorRoster::BTranslatorRoster() = default;
BTranslatorRoster::~BTranslatorRoster() = default;

BTranslatorRoster* BTranslatorRoster::Default() {
  static BTranslatorRoster* roster = new BTranslatorRoster();
  return roster;
}

status_t BTranslatorRoster::Identify(BPositionIO* source, BMessage*, translator_info* info,
                                     uint32, const char*, uint32 wantType) {
  if (source == nullptr || info == nullptr) return B_BAD_VALUE;
  if (wantType != 0 && wantType != B_TRANSLATOR_BITMAP && wantType != B_PNG_FORMAT)
    return B_NO_TRANSLATOR;
  off_t start = source->Position();
  // The longest signature or header looked at is 32 bytes.
  uint8 head[64];
  ssize_t got = source->Read(head, sizeof(head));
  source->Seek(start, SEEK_SET);
  if (got < 0) return static_cast<status_t>(got);
  uint32 type = IdentifyImage(head, static_cast<size_t>(got));
  if (type == 0) return B_NO_TRANSLATOR;
  info->type = type;
  info->translator = kImageTranslator;
  info->group = B_TRANSLATOR_BITMAP;
  info->quality = 0.6f;
  info->capability = 0.8f;
  snprintf(info->name, sizeof(info->name), "%s", NameFor(type));
  snprintf(info->MIME, sizeof(info->MIME), "%s", MimeFor(type));
  return B_OK;
}

status_t BTranslatorRoster::Translate(BPositionIO* source, const translator_info*, BMessage*,
                                      BPositionIO* destination, uint32 wantOutType, uint32,
                                      const char*) {
  if (source == nullptr || destination == nullptr) return B_BAD_VALUE;
  if (wantOutType != B_TRANSLATOR_BITMAP && wantOutType != B_PNG_FORMAT) return B_NO_TRANSLATOR;
  std::vector<uint8> bytes;
  status_t status = ReadStream(source, &bytes);
  if (status != B_OK) return status;
  std::unique_ptr<BBitmap> bitmap(DecodeImage(bytes.data(), bytes.size(), &status));
  if (!bitmap) return status == B_NO_TRANSLATOR ? B_NO_TRANSLATOR : B_ILLEGAL_DATA;
  if (wantOutType == B_PNG_FORMAT) return EncodePng(bitmap.get(), destination);
  return WriteTranslatorBitmap(bitmap.get(), destination);
}
