// The built-in image translators.
#include "TranslatorRoster.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Bitmap.h"
#include "BitmapStream.h"
#include "DataIO.h"
#include "Message.h"
#include "Rect.h"
#include "TextControl.h"
#include "View.h"
#include "private/ImageCodecs.h"

using namespace translation_detail;

namespace {

// Implements the translator roster over a fixed table of four built-in translators: PNG, JPEG,
// Targa and BMP. Identify looks only at the head of the source and puts the position back. Both
// Translate calls check the wanted type and end in Convert, which gets a bitmap from the source
// and has Encode write it in that type. The version that takes an id also insists that the source
// be in that translator's format or the common one. The JPEG quality is shared by the whole
// process: the settings view changes it, and conversions use it when their message names none.
const translator_id kPngTranslator = 1;

const char kBitmapMime[] = "image/x-be-bitmap";
// Serves as both the invocation and the modification message of the quality field, so one branch
// in MessageReceived handles both.
const uint32 kSettingsChanged = 'qual';

// The JPEG translator's one setting, changed through its view.
std::atomic<int32> sJpegQuality{90};

// Clamps instead of refusing: -5 becomes 1 and 400 becomes 100.
int32 ClampQuality(int32 quality) { return quality < 1 ? 1 : (quality > 100 ? 100 : quality); }

// GetOutputFormats hands out pointers to formats, and GetTranslatorInfo to the strings, so entries
// must stay in place for the life of the program.
struct BuiltIn {
  translator_id id;
  uint32 type;
  const char* name;
  const char* info;
  translation_format formats[2];  // the common bitmap format, then its own
};

// Within a row, type must equal the type of the second format, since ForType searches by the
// former and MimeFor and NameFor then read the latter. The id of the PNG row must match
// kPngTranslator.
const BuiltIn kTranslators[] = {
    {1, B_PNG_FORMAT, "PNG Images", "Reads and writes PNG images.",
     {{B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f, "image/x-be-bitmap", "Be Bitmap Format (PNG Images)"},
      {B_PNG_FORMAT, B_TRANSLATOR_BITMAP, 0.8f, 0.8f, "image/png", "PNG image"}}},
    {2, B_JPEG_FORMAT, "JPEG Images", "Reads and writes JPEG images.",
     {{B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f, "image/x-be-bitmap", "Be Bitmap Format (JPEG Images)"},
      {B_JPEG_FORMAT, B_TRANSLATOR_BITMAP, 0.8f, 0.8f, "image/jpeg", "JPEG image"}}},
    {3, B_TGA_FORMAT, "Targa Images", "Reads and writes Targa images.",
     {{B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f, "image/x-be-bitmap", "Be Bitmap Format (Targa Images)"},
      {B_TGA_FORMAT, B_TRANSLATOR_BITMAP, 0.7f, 0.7f, "image/x-targa", "Targa image"}}},
    {4, B_BMP_FORMAT, "BMP Images", "Reads and writes BMP images.",
     {{B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f, "image/x-be-bitmap", "Be Bitmap Format (BMP Images)"},
      {B_BMP_FORMAT, B_TRANSLATOR_BITMAP, 0.7f, 0.7f, "image/bmp", "BMP image"}}},
};

const BuiltIn* Find(translator_id id) {
  for (const BuiltIn& translator : kTranslators)
    if (translator.id == id) return &translator;
  return nullptr;
}

// Compares only each translator's own format, so B_TRANSLATOR_BITMAP finds nothing here; callers
// test for it separately.
const BuiltIn* ForType(uint32 type) {
  for (const BuiltIn& translator : kTranslators)
    if (translator.type == type) return &translator;
  return nullptr;
}

// Writes the bitmap as `type`, one of the types of the built-in
// translators.
status_t Encode(const BBitmap* bitmap, BPositionIO* destination, uint32 type, int32 quality) {
  // Only JPEG uses quality; the other formats ignore it.
  switch (type) {
    case B_PNG_FORMAT: return EncodePng(bitmap, destination);
    case B_JPEG_FORMAT: return EncodeJpeg(bitmap, destination, quality);
    case B_TGA_FORMAT: return EncodeTga(bitmap, destination);
    case B_BMP_FORMAT: return EncodeBmp(bitmap, destination);
    case B_TRANSLATOR_BITMAP: return WriteTranslatorBitmap(bitmap, destination);
    default: return B_NO_TRANSLATOR;
  }
}

// Decodes the source and writes it as `type`.
status_t Convert(BPositionIO* source, BPositionIO* destination, uint32 type, int32 quality) {
  // A bitmap stream read from its start while it still holds the bitmap it
  // was made with gives that bitmap's pixels: they are encoded from it, not
  // copied out whole and decoded again, when decoding would take them as
  // they are.
  if (BBitmapStream* stream = dynamic_cast<BBitmapStream*>(source)) {
    const BBitmap* bitmap = stream->Bitmap();
    // Away from position 0 the caller wants the bytes from there on, not the whole picture, so
    // only a stream at its start qualifies.
    if (bitmap != nullptr && stream->Position() == 0 && bitmap->InitCheck() == B_OK) {
      const int64 width = bitmap->Bounds().IntegerWidth() + 1;
      const int64 height = bitmap->Bounds().IntegerHeight() + 1;
      const color_space space = bitmap->ColorSpace();
      // The size limits are tested here as well, because this route bypasses the decoder. A bitmap
      // that fails a test, or a B_CMAP8 one, takes the long way through ReadStream below.
      if ((space == B_RGB32 || space == B_RGBA32) && width <= kMaxImageSide &&
          height <= kMaxImageSide && SizeAllowed(width, height))
        return Encode(bitmap, destination, type, quality);
    }
  }
  std::vector<uint8> bytes;
  status_t status = ReadStream(source, &bytes);
  if (status != B_OK) return status;
  std::unique_ptr<BBitmap> bitmap(DecodeImage(bytes.data(), bytes.size(), &status));
  // Only B_NO_TRANSLATOR is passed on; other decoding failures, such as a picture too large, come
  // out as B_ILLEGAL_DATA.
  if (!bitmap) return status == B_NO_TRANSLATOR ? B_NO_TRANSLATOR : B_ILLEGAL_DATA;
  return Encode(bitmap.get(), destination, type, quality);
}

// A "quality" in the message wins for this one conversion and leaves the shared setting alone;
// without one the shared setting applies.
int32 QualityOf(const BMessage* ioExtension) {
  int32 quality;
  if (ioExtension != nullptr && ioExtension->FindInt32("quality", &quality) == B_OK)
    return ClampQuality(quality);
  return sJpegQuality.load();
}

// The JPEG translator's settings: the quality, typed in.
class JpegSettingsView : public BView {
public:
  explicit JpegSettingsView(BRect frame) : BView(frame, "JPEG Settings", B_FOLLOW_ALL, B_WILL_DRAW) {
    // Large enough, since the stored quality starts at 90 and is otherwise set only through
    // ClampQuality, which allows three digits at most.
    char text[16];
    snprintf(text, sizeof(text), "%d", static_cast<int>(sJpegQuality.load()));
    fQuality = new BTextControl(BRect(8, 8, frame.Width() - 8, 30), "quality", "Quality (1-100):", text,
                                new BMessage(kSettingsChanged));
    // Sent on each edit, so the setting follows the typing without Enter being pressed.
    fQuality->SetModificationMessage(new BMessage(kSettingsChanged));
    // The view now owns the control and deletes it with itself.
    AddChild(fQuality);
  }

  void AttachedToWindow() override {
    BView::AttachedToWindow();
    // Done here and not in the constructor, because a handler can be a target only once it belongs
    // to a window's looper.
    fQuality->SetTarget(this);
  }

  void MessageReceived(BMessage* message) override {
    if (message->what != kSettingsChanged) {
      BView::MessageReceived(message);
      return;
    }
    char* end = nullptr;
    long value = strtol(fQuality->Text(), &end, 10);
    // The whole text must be a number: an empty field or "80x" keeps the old setting, while "250"
    // stores 100. Half-typed input therefore does no harm to the setting.
    if (end != fQuality->Text() && *end == '\0') sJpegQuality.store(ClampQuality(static_cast<int32>(value)));
  }

private:
  BTextControl* fQuality;
};

// Gives an empty string for an unknown type, never null, as Identify passes the result to
// snprintf.
const char* MimeFor(uint32 type) {
  if (type == B_TRANSLATOR_BITMAP) return "image/x-vnd.Be-bitmap";
  const BuiltIn* translator = ForType(type);
  // Index 1 is the translator's own format; index 0 is the common bitmap format.
  return translator != nullptr ? translator->formats[1].MIME : "";
}

const char* NameFor(uint32 type) {
  if (type == B_TRANSLATOR_BITMAP) return "Bitmap image";
  const BuiltIn* translator = ForType(type);
  return translator != nullptr ? translator->formats[1].name : "";
}

}  // namespace

BTranslatorRoster::BTranslatorRoster() = default;
BTranslatorRoster::~BTranslatorRoster() = default;

BTranslatorRoster* BTranslatorRoster::Default() {
  // Made on the first call, which the language guards against concurrent callers, and never
  // deleted, so the pointer stays valid until the program ends.
  static BTranslatorRoster* roster = new BTranslatorRoster();
  return roster;
}

// Recognises the source from its first bytes without decoding it, so a file with a good head and
// damaged pixels is still identified.
status_t BTranslatorRoster::Identify(BPositionIO* source, BMessage*, translator_info* info,
                                     uint32, const char*, uint32 wantType) {
  if (source == nullptr || info == nullptr) return B_BAD_VALUE;
  // A wanted type of 0 means any. Another value must be one that some translator can write, but it
  // does not affect the result.
  if (wantType != 0 && wantType != B_TRANSLATOR_BITMAP && ForType(wantType) == nullptr)
    return B_NO_TRANSLATOR;
  off_t start = source->Position();
  // The longest signature or header looked at is 32 bytes.
  uint8 head[64];
  ssize_t got = source->Read(head, sizeof(head));
  // Comes before the test of got, so the position is put back even when the read failed. A
  // Translate that follows can then read from the same place.
  source->Seek(start, SEEK_SET);
  if (got < 0) return static_cast<status_t>(got);
  uint32 type = IdentifyImage(head, static_cast<size_t>(got));
  if (type == 0) return B_NO_TRANSLATOR;
  info->type = type;
  const BuiltIn* reader = ForType(type);
  // The common bitmap format belongs to no single translator; the PNG one is named for it, as each
  // translator reads that format.
  info->translator = reader != nullptr ? reader->id : kPngTranslator;
  info->group = B_TRANSLATOR_BITMAP;
  // Fixed ratings for each type, not those in the translator's format table.
  info->quality = 0.6f;
  info->capability = 0.8f;
  // Cuts a long name to fit the array and still terminates it.
  snprintf(info->name, sizeof(info->name), "%s", NameFor(type));
  snprintf(info->MIME, sizeof(info->MIME), "%s", MimeFor(type));
  return B_OK;
}

// The translator_info is ignored: Convert recognises the source afresh, so a result of Identify is
// not needed first.
status_t BTranslatorRoster::Translate(BPositionIO* source, const translator_info*,
                                      BMessage* ioExtension, BPositionIO* destination,
                                      uint32 wantOutType, uint32, const char*) {
  if (source == nullptr || destination == nullptr) return B_BAD_VALUE;
  if (wantOutType != B_TRANSLATOR_BITMAP && ForType(wantOutType) == nullptr) return B_NO_TRANSLATOR;
  return Convert(source, destination, wantOutType, QualityOf(ioExtension));
}

// The list is allocated with new[], and the caller must release it with delete[].
status_t BTranslatorRoster::GetAllTranslators(translator_id** outList, int32* outCount) {
  if (outList == nullptr || outCount == nullptr) return B_BAD_VALUE;
  const int32 count = static_cast<int32>(sizeof(kTranslators) / sizeof(kTranslators[0]));
  *outList = new translator_id[count];
  for (int32 i = 0; i < count; i++) (*outList)[i] = kTranslators[i].id;
  *outCount = count;
  return B_OK;
}

// Each output may be null if it is not wanted. The strings belong to the table and must not be
// freed.
status_t BTranslatorRoster::GetTranslatorInfo(translator_id id, const char** outName,
                                              const char** outInfo, int32* outVersion) {
  const BuiltIn* translator = Find(id);
  if (translator == nullptr) return B_NO_TRANSLATOR;
  if (outName != nullptr) *outName = translator->name;
  if (outInfo != nullptr) *outInfo = translator->info;
  if (outVersion != nullptr) *outVersion = 100;
  return B_OK;
}

status_t BTranslatorRoster::GetInputFormats(translator_id id, const translation_format** outFormats,
                                            int32* outCount) {
  // Each translator reads the same two formats it writes, so one list serves both questions.
  return GetOutputFormats(id, outFormats, outCount);
}

status_t BTranslatorRoster::GetOutputFormats(translator_id id, const translation_format** outFormats,
                                             int32* outCount) {
  // On success the caller gets a pointer into the table, not a copy, and must not free it.
  if (outFormats == nullptr || outCount == nullptr) return B_BAD_VALUE;
  const BuiltIn* translator = Find(id);
  if (translator == nullptr) return B_NO_TRANSLATOR;
  *outFormats = translator->formats;
  *outCount = 2;
  return B_OK;
}

status_t BTranslatorRoster::GetConfigurationMessage(translator_id id, BMessage* ioExtension) {
  if (ioExtension == nullptr) return B_BAD_VALUE;
  const BuiltIn* translator = Find(id);
  if (translator == nullptr) return B_NO_TRANSLATOR;
  // Whatever the message held is dropped, and for translators other than JPEG it stays empty.
  ioExtension->MakeEmpty();
  // The same field name that QualityOf looks up, so this message can be handed to Translate to
  // repeat the present setting.
  if (translator->type == B_JPEG_FORMAT) ioExtension->AddInt32("quality", sJpegQuality.load());
  return B_OK;
}

status_t BTranslatorRoster::MakeConfigurationView(translator_id id, BMessage*, BView** outView,
                                                  BRect* outExtent) {
  if (outView == nullptr || outExtent == nullptr) return B_BAD_VALUE;
  const BuiltIn* translator = Find(id);
  if (translator == nullptr) return B_NO_TRANSLATOR;
  // Only JPEG has a setting to show; for the others both outputs are left untouched.
  if (translator->type != B_JPEG_FORMAT) return B_ERROR;
  *outExtent = BRect(0, 0, 219, 39);
  *outView = new JpegSettingsView(*outExtent);
  return B_OK;
}

// Stricter than the other Translate: it converts only between this translator's own format and the
// common one. The PNG translator, for example, refuses a JPEG source and a JPEG target.
status_t BTranslatorRoster::Translate(translator_id id, BPositionIO* source, BMessage* ioExtension,
                                      BPositionIO* destination, uint32 wantOutType) {
  if (source == nullptr || destination == nullptr) return B_BAD_VALUE;
  const BuiltIn* translator = Find(id);
  if (translator == nullptr) return B_NO_TRANSLATOR;
  if (wantOutType != B_TRANSLATOR_BITMAP && wantOutType != translator->type) return B_NO_TRANSLATOR;
  // It reads only its own format and the common bitmap format. A bitmap
  // stream at its start still holding its bitmap is in the common format
  // without reading its head, which would lay the whole bitmap out.
  BBitmapStream* bitmapStream = dynamic_cast<BBitmapStream*>(source);
  // Convert repeats these tests and adds size and colour space, so a bitmap accepted here may
  // still be laid out there.
  const bool wholeBitmap = bitmapStream != nullptr && bitmapStream->Bitmap() != nullptr &&
                           bitmapStream->Bitmap()->InitCheck() == B_OK && source->Position() == 0;
  if (!wholeBitmap) {
    off_t start = source->Position();
    uint8 head[64];
    ssize_t got = source->Read(head, sizeof(head));
    // Convert reads from the current position, so the bytes looked at must be given back first.
    source->Seek(start, SEEK_SET);
    if (got < 0) return static_cast<status_t>(got);
    uint32 format = IdentifyImage(head, static_cast<size_t>(got));
    // Rejects a source in another built-in format, which Convert on its own would decode.
    if (format != B_TRANSLATOR_BITMAP && format != translator->type) return B_NO_TRANSLATOR;
  }
  return Convert(source, destination, wantOutType, QualityOf(ioExtension));
}
