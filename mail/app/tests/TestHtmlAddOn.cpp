// The "HTML" test add-on: a text add-on with a settings view (a check box
// "Keep the styles" kept under the bool "keep styles" of its settings). It
// appends each settings call it gets ("HTML SettingsView", "HTML
// LoadSettings 1", ...) to the file named by PARLEC_TEST_ADDON_LOG, so that
// tests read the order of the calls.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CheckBox.h"
#include "Message.h"
#include "ParlecAddOn.h"
#include "View.h"

namespace {

void Log(const std::string& what)
{
  const char* path = getenv("PARLEC_TEST_ADDON_LOG");
  if (path == nullptr)
    return;
  if (FILE* file = fopen(path, "a")) {
    fprintf(file, "HTML %s\n", what.c_str());
    fclose(file);
  }
}

class HtmlAddOn : public ParlecTextAddOn {
public:
  ~HtmlAddOn() override { delete fView; }
  const char* Label() override { return "HTML: the text as a web page"; }
  const char* Name() override { return "HTML"; }
  uint32 Context() override { return 3; }
  int32 Status() override { return 0; }
  BLooper* Process(ParlecAddOnTextView*, BMessage*) override { return nullptr; }
  void ProcessEnded(BMessage*) override {}
  int32 SettingsKind() override { return PARLEC_ADDON_SETTINGS_VIEW; }
  BView* SettingsView() override
  {
    Log("SettingsView");
    delete fView;
    fView = new BView(BRect(0, 0, 180, 40), "HTML settings", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
    fView->SetViewColor(216, 216, 216);
    fBox = new BCheckBox(BRect(4, 10, 176, 30), "keep styles", "Keep the styles", nullptr);
    fView->AddChild(fBox);
    return fView;
  }
  QVControl* SettingsGadget() override { return nullptr; }
  void SettingsClosed() override
  {
    Log("SettingsClosed");
    // The window has taken the view out already.
    delete fView;
    fView = nullptr;
    fBox = nullptr;
  }
  void SaveSettings(BMessage* settings) override
  {
    bool keep = fBox != nullptr && fBox->Value() == B_CONTROL_ON;
    Log(std::string("SaveSettings ") + (keep ? "1" : "0"));
    settings->RemoveName("keep styles");
    settings->AddBool("keep styles", keep);
  }
  void LoadSettings(BMessage* settings) override
  {
    bool keep = false;
    settings->FindBool("keep styles", &keep);
    Log(std::string("LoadSettings ") + (keep ? "1" : "0"));
    if (fBox != nullptr)
      fBox->SetValue(keep ? B_CONTROL_ON : B_CONTROL_OFF);
  }

private:
  BView* fView = nullptr;
  BCheckBox* fBox = nullptr;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) ParlecTextAddOn* instantiate_parlec_text_addon(image_id)
{
  return new HtmlAddOn;
}
