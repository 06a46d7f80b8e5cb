// An enclosure add-on for the tests: it shows a picture, a view or a
// gadget as its kind says, answers SupportsType as told and counts what it
// is asked.
#ifndef PARLEC_TEST_ENCLOSURE_ADDON_H
#define PARLEC_TEST_ENCLOSURE_ADDON_H

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "Message.h"
#include "ParlecAddOn.h"
#include "QVControl.h"
#include "QVView.h"

// An enclosure add-on of a given kind that answers SupportsType as told and
// records which files it was asked to show.
class TestAddOn : public ParlecEnclosureAddOn {
public:
  TestAddOn(const char* name, int32 type, int8 supports, bool gives = true)
      : fName(name), fType(type), fSupports(supports), fGives(gives)
  {
  }
  ~TestAddOn() override
  {
    for (QVView* view : fViews)
      delete view;
  }
  const char* Label() override { return fName.c_str(); }
  const char* Name() override { return fName.c_str(); }
  int32 Type() override { return fType; }
  // Where it is offered and the change notice it wants: its own kind
  // unless a test sets another.
  uint32 Context() override { return context >= 0 ? uint32(context) : uint32(fType); }
  int32 Status() override { return status; }
  bool CanHandleFile(entry_ref*) override { return true; }
  int8 SupportsType(const char*) override { return fSupports; }
  BBitmap* BitmapData(entry_ref* file, BMessage*, int32) override
  {
    shown.push_back(file != nullptr ? file->name : "");
    if (!fGives)
      return nullptr;
    fBitmap = std::make_unique<BBitmap>(BRect(0, 0, 9, 9), B_RGB32);
    return fBitmap.get();
  }
  void BitmapChanged() override { changed++; }
  BView* get_view_data(entry_ref* file, BMessage* settings, int32) override
  {
    shown.push_back(file != nullptr ? file->name : "");
    int32 encoding = -1;
    if (settings != nullptr)
      settings->FindInt32("encoding", &encoding);
    encodings.push_back(encoding);
    if (!fGives)
      return nullptr;
    fViews.push_back(new QVView(QVRect<int32>(0, 0, 10, 10), "addon view", 0));
    return fViews.back();
  }
  void ViewChanged() override { changed++; }
  void ViewReleased() override { released++; }
  QVControl* GadgetData(entry_ref* file, BMessage*, int32) override
  {
    shown.push_back(file != nullptr ? file->name : "<work area>");
    return fGives ? new QVControl("gadget", 0) : nullptr;
  }
  void GadgetChanged() override { changed++; }
  void GadgetReleased() override { released++; }
  // Writes `generates` (a file name) into the folder with `content`;
  // without a name it reports failure.
  status_t GenerateData(BDirectory* folder, entry_ref* file, char* mime_type) override
  {
    generated++;
    if (generates.empty() || folder == nullptr)
      return B_ERROR;
    BFile out(folder, generates.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
    if (out.InitCheck() != B_OK || out.Write(content.data(), content.size()) != ssize_t(content.size()))
      return B_ERROR;
    if (BEntry(folder, generates.c_str()).GetRef(file) != B_OK)
      return B_ERROR;
    std::strcpy(mime_type, "application/x-test-notes");
    return 0;
  }
  int32 SettingsKind() override { return 0; }
  BView* SettingsView() override { return nullptr; }
  QVControl* SettingsGadget() override { return nullptr; }
  void SettingsClosed() override {}
  void SaveSettings(BMessage*) override {}
  void LoadSettings(BMessage*) override {}

  std::vector<std::string> shown;
  std::vector<int32> encodings;
  int32 changed = 0;
  int32 released = 0;
  int32 status = 0;
  int32 context = -1;
  std::string generates;
  std::string content = "notes";
  int32 generated = 0;

private:
  std::string fName;
  int32 fType;
  int8 fSupports;
  bool fGives;
  std::unique_ptr<BBitmap> fBitmap;
  std::vector<QVView*> fViews;
};


#endif
