// A test add-on, built several times with different definitions:
// ADDON_NAME, ADDON_STATUS, ADDON_CONTEXT, ADDON_TEXT and ADDON_ENCLOSURE
// (which factories it exports) and ADDON_NULL (the factories answer null).
// It appends "deleted NAME" to the file named by PARLEC_TEST_ADDON_LOG when
// an object goes, and "unloaded NAME" when its image is closed.
#include <cstdio>
#include <cstdlib>

#include "ParlecAddOn.h"

namespace {

// Exports up to two factories, chosen at build time, each making an object whose methods answer
// constants or do nothing. The file keeps no pointer to the objects it hands out, so a "deleted"
// line appears only when the caller deletes one. Every line goes through this function, which
// reads the variable afresh on each call and writes nothing if it is unset.
void Log(const char* what)
{
  const char* path = getenv("PARLEC_TEST_ADDON_LOG");
  if (path == nullptr)
    return;
  // Opening in append mode and closing after each line keeps events from several add-ons in the
  // order they happened.
  if (FILE* file = fopen(path, "a")) {
    fprintf(file, "%s %s\n", what, ADDON_NAME);
    fclose(file);
  }
}

// Runs when the image is unloaded, or at normal process exit if it is still loaded then.
__attribute__((destructor)) void Unloaded()
{
  Log("unloaded");
}

class TextAddOn : public ParlecTextAddOn {
public:
  // This code lives in the image, so the object must be deleted before the image is closed.
  ~TextAddOn() override { Log("deleted"); }
  // Literals are joined at compile time, so ADDON_NAME must be a string literal: "A" gives "A
  // label".
  const char* Label() override { return ADDON_NAME " label"; }
  const char* Name() override { return ADDON_NAME; }
  uint32 Context() override { return ADDON_CONTEXT; }
  int32 Status() override { return ADDON_STATUS; }
  BLooper* Process(ParlecAddOnTextView*, BMessage*) override { return nullptr; }
  void ProcessEnded(BMessage*) override {}
  int32 SettingsKind() override { return 0; }
  BView* SettingsView() override { return nullptr; }
  QVControl* SettingsGadget() override { return nullptr; }
  void SettingsClosed() override {}
  void SaveSettings(BMessage*) override {}
  void LoadSettings(BMessage*) override {}
};

class EnclosureAddOn : public ParlecEnclosureAddOn {
public:
  ~EnclosureAddOn() override { Log("deleted"); }
  const char* Label() override { return ADDON_NAME " label"; }
  const char* Name() override { return ADDON_NAME; }
  int32 Type() override { return 1; }
  uint32 Context() override { return ADDON_CONTEXT; }
  int32 Status() override { return ADDON_STATUS; }
  bool CanHandleFile(entry_ref*) override { return true; }
  int8 SupportsType(const char*) override { return 1; }
  BBitmap* BitmapData(entry_ref*, BMessage*, int32) override { return nullptr; }
  void BitmapChanged() override {}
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
};

}  // namespace

#if ADDON_TEXT
// C linkage keeps the symbol unmangled for lookup by name, and default visibility exports it even
// from a build that hides symbols.
extern "C" __attribute__((visibility("default"))) ParlecTextAddOn* instantiate_parlec_text_addon(image_id)
{
#if ADDON_NULL
  // The symbol is still found but no object exists, so "unloaded" comes without a "deleted" before
  // it.
  return nullptr;
#else
  return new TextAddOn;
#endif
}
#endif

#if ADDON_ENCLOSURE
// Tested separately from ADDON_TEXT, so one build can export both factories, and ADDON_NULL then
// applies to both.
extern "C" __attribute__((visibility("default"))) ParlecEnclosureAddOn* instantiate_parlec_enclosure_addon(
    image_id)
{
#if ADDON_NULL
  return nullptr;
#else
  return new EnclosureAddOn;
#endif
}
#endif
