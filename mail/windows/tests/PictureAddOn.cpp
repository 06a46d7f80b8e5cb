// A picture add-on for trying the viewer by hand: offered where a message is
// read (its attachments shown in tabs), it answers every picture type and
// shows the file as a bitmap read through the translation kit. Built as a
// module beside the tests; copy it into a root's add-on folder to use it.
#include <cstring>
#include <memory>

#include "Bitmap.h"
#include "ParlecAddOn.h"
#include "TranslationUtils.h"

namespace {

class PictureAddOn : public ParlecEnclosureAddOn {
public:
  const char* Label() override { return "Picture"; }
  const char* Name() override { return "Picture"; }
  int32 Type() override { return 1; }
  uint32 Context() override { return 1; }
  int32 Status() override { return 0; }
  bool CanHandleFile(entry_ref*) override { return true; }
  int8 SupportsType(const char* type) override
  {
    return type != nullptr && strncmp(type, "image/", 6) == 0 ? 1 : 0;
  }
  // The bitmap stays the add-on's until the next one or BitmapChanged.
  BBitmap* BitmapData(entry_ref* file, BMessage*, int32) override
  {
    fBitmap.reset(file != nullptr ? BTranslationUtils::GetBitmap(file) : nullptr);
    return fBitmap.get();
  }
  void BitmapChanged() override { fBitmap.reset(); }
  BView* get_view_data(entry_ref*, BMessage*, int32) override { return nullptr; }
  void ViewChanged() override {}
  void ViewReleased() override {}
  QVControl* GadgetData(entry_ref*, BMessage*, int32) override { return nullptr; }
  void GadgetChanged() override {}
  void GadgetReleased() override {}
  status_t GenerateData(BDirectory*, entry_ref*, char*) override { return -1; }
  int32 SettingsKind() override { return 0; }
  BView* SettingsView() override { return nullptr; }
  QVControl* SettingsGadget() override { return nullptr; }
  void SettingsClosed() override {}
  void SaveSettings(BMessage*) override {}
  void LoadSettings(BMessage*) override {}

private:
  std::unique_ptr<BBitmap> fBitmap;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) ParlecEnclosureAddOn* instantiate_parlec_enclosure_addon(image_id)
{
  return new PictureAddOn;
}
