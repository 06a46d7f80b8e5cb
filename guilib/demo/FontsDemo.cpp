// tessaline-fonts: the gallery's "Fonts and dates" page alone in a window,
// for trying the font picker from the page's two font fields and for its
// check on a real display.
//
// Options: --png OUT writes the window's pixels once drawn; --picker-png OUT
// writes the font picker's pixels once it has drawn after opening;
// --card-png OUT writes the picker's sample card then; --open-picker presses
// a field's button as soon as the window is drawn, the first field's or,
// with --field 2, the second's; --turn DEGREES turns the second field's
// font by that much; --quit-when-drawn quits once the window (and, with
// --open-picker, the picker) is drawn and written. Reports on standard
// output, one a line: "ready" and "button N X Y" (field N's button, window
// coordinates), "picker L T" whenever the picker shows (its screen corner)
// with "card X Y" (the sample card's corner, picker coordinates), "family X
// Y NAME" for a few families and "ok X Y" for its OK button (screen
// coordinates), "preview N" whenever the sample card changes (a checksum),
// "text TEXT" whenever the first field's text changes, "picked TEXT" when
// the first field sends its message, and "quit".
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "DemoProgram.h"
#include "DemoSnapshot.h"
#include "GalleryPages.h"
#include "Message.h"
#include "OS.h"
#include "QVApplication.h"
#include "QVButton.h"
#include "QVContainer.h"
#include "QVFontPicker.h"
#include "QVListView.h"
#include "QVPopFont.h"
#include "QVStringItem.h"
#include "QVSymbol.h"
#include "QVWindow.h"

namespace {

using demo_program::Point;
using demo_snapshot::QuitWithWindow;
using demo_snapshot::Report;

constexpr uint32 kPicked = 'pick';
constexpr uint32 kLook = 'look';

struct Options {
  std::string png;
  std::string pickerPng;
  std::string cardPng;
  int32 field = 1;
  float turn = 0;
  bool openPicker = false;
  bool quitWhenDrawn = false;
};
Options gOptions;

std::string Centre(const QVRect<int32>& r)
{
  return Point((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The font fields below `gadget`, in the order they are laid out.
void FindFontFields(QVControl* gadget, std::vector<QVPopFont*>* fields)
{
  if (auto* field = dynamic_cast<QVPopFont*>(gadget)) fields->push_back(field);
  for (int32 i = 0; i < gadget->CountChilds(); i++) FindFontFields(gadget->ChildAt(i), fields);
}

uint32 Checksum(const BBitmap* bitmap)
{
  const auto* bytes = static_cast<const uint8*>(bitmap->Bits());
  uint32 sum = 2166136261u;
  for (int32 i = 0; i < bitmap->BitsLength(); i++) sum = (sum ^ bytes[i]) * 16777619u;
  return sum;
}

class FontsDemo : public QVApplication {
public:
  FontsDemo() : QVApplication("application/x-vnd.Tessaline-FontsDemo", "TessalineFontsDemo") {}

  void ReadyToRun() override
  {
    QVControl* page = MakeFontsDatesPage();
    FindFontFields(page, &fFields);
    if (fFields.size() < 2) {
      Report("the page has no two font fields");
      PostMessage(B_QUIT_REQUESTED);
      return;
    }
    fField = fFields[0];
    fField->SetMessage(kPicked);
    fField->SetTarget(this, this);
    if (gOptions.turn != 0) {
      BFont turned(*fFields[1]->Value());
      turned.SetRotation(gOptions.turn);
      fFields[1]->SetValue(&turned, false);
    }
    // Right of where the picker opens, so that the pointer never rests on it.
    fWindow = page->CreateWindow(QVRect<int32>(620, 40, 959, 659), "Tessaline fonts",
                                 B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    fWindow->AddCommonFilter(new QuitWithWindow());
    fWindow->Show();
    demo_snapshot::SyncWindow(fWindow);
    if (fWindow->Lock()) {
      if (!gOptions.png.empty()) demo_snapshot::WritePng(fWindow->_BackingStore(), gOptions.png);
      fText = fField->Text();
      for (size_t i = 0; i < 2; i++)
        Report("button " + std::to_string(i + 1) + " " + Centre(fFields[i]->Button()->Frame()));
      fWindow->Unlock();
      Report("ready");
    }
    if (gOptions.openPicker) {
      QVPopFont* pressed = fFields[gOptions.field == 2 ? 1 : 0];
      BMessenger(pressed, fWindow).SendMessage(QVPopFont::kButton);
      demo_snapshot::SyncWindow(fWindow);
      Look();
    }
    if (gOptions.quitWhenDrawn) {
      PostMessage(B_QUIT_REQUESTED);
      return;
    }
    // Looks at the picker and the field while the program runs.
    fLooker.Start(this, kLook);
  }

  void MessageReceived(BMessage* message) override
  {
    switch (message->what) {
      case kLook: Look(); break;
      case kPicked:
        if (fWindow->Lock()) {
          Report(std::string("picked ") + fField->Text());
          fWindow->Unlock();
        }
        break;
      default: QVApplication::MessageReceived(message); break;
    }
  }

  bool QuitRequested() override
  {
    fLooker.Stop();
    Report("quit");
    return true;
  }

private:
  void Look()
  {
    std::string text;
    if (fWindow->Lock()) {
      text = fField->Text();
      fWindow->Unlock();
    }
    if (text != fText) {
      fText = text;
      Report("text " + text);
    }
    QVFontPicker* picker = qv_font_picker;
    if (picker == nullptr) return;
    demo_snapshot::SyncWindow(picker);
    if (!picker->Lock()) return;
    const bool shown = !picker->IsHidden();
    if (shown && !fPickerShown && !fFamilyInView) {
      // The list opens on the field's family; the family the check clicks
      // is brought into view first, whatever other fonts the machine has.
      ShowFamily(picker->FamilyList(), "Dutch801 Rm BT");
      fFamilyInView = true;
      picker->Unlock();
      demo_snapshot::SyncWindow(picker);
      if (!picker->Lock()) return;
    }
    if (shown && !fPickerShown) {
      if (!gOptions.pickerPng.empty())
        demo_snapshot::WritePng(picker->_BackingStore(), gOptions.pickerPng);
      if (!gOptions.cardPng.empty())
        demo_snapshot::WritePng(picker->Preview()->Bitmap(), gOptions.cardPng);
      const BRect frame = picker->Frame();
      const QVPoint<int32> corner(int32(frame.left), int32(frame.top));
      Report("picker " + Point(corner.x, corner.y));
      const QVRect<int32> card = picker->Preview()->Frame();
      Report("card " + Point(card.left, card.top));
      QVListView* families = picker->FamilyList();
      for (const char* name : {"Courier10 BT", "Dutch801 Rm BT"}) {
        for (int32 i = 0; i < families->CountItems(); i++) {
          auto* item = static_cast<QVStringItem*>(families->ItemAt(i));
          if (item->String() == nullptr || std::strcmp(item->String(), name) != 0) continue;
          const QVRect<int32> row = families->ItemRect(i);
          const QVPoint<int32> top = families->ConvertToListView(QVPoint<int32>(row.left, row.top));
          // Only rows scrolled into view can be clicked.
          const QVRect<int32> list = families->Frame();
          const int32 y = top.y + (row.bottom - row.top) / 2;
          if (y > list.top + 20 && y < list.bottom - 4)
            Report("family " + Point(corner.x + top.x + 20, corner.y + y) + " " + name);
        }
      }
      const QVRect<int32> ok = picker->AcceptButton()->Frame();
      Report("ok " + Point(corner.x + (ok.left + ok.right) / 2, corner.y + (ok.top + ok.bottom) / 2));
    }
    const uint32 sample = Checksum(picker->Preview()->Bitmap());
    if (shown && sample != fSample) Report("preview " + std::to_string(sample));
    fSample = sample;
    fPickerShown = shown;
    picker->Unlock();
  }

  QVWindow* fWindow = nullptr;
  std::vector<QVPopFont*> fFields;
  QVPopFont* fField = nullptr;
  std::string fText;
  // Scrolls `families` so that the row of `name` is the second one shown.
  static void ShowFamily(QVListView* families, const char* name)
  {
    for (int32 i = 0; i < families->CountItems(); i++) {
      auto* item = static_cast<QVStringItem*>(families->ItemAt(i));
      if (item->String() == nullptr || std::strcmp(item->String(), name) != 0) continue;
      const QVRect<int32> row = families->ItemRect(i);
      const int32 height = row.bottom - row.top + 1;
      families->ScrollTo(QVPoint<int32>(0, std::max(0, row.top - height)));
      return;
    }
  }

  bool fPickerShown = false;
  bool fFamilyInView = false;
  uint32 fSample = 0;
  // Posts a look every 50 ms until the program quits.
  demo_program::Ticker fLooker;
};

}  // namespace

int main(int argc, char** argv)
{
  using namespace demo_program;
  // The numbers are read as text first; options it does not know are passed
  // over.
  std::string field = std::to_string(gOptions.field);
  std::string turn = "0";
  ReadOptions(argc, argv,
              {ValueOption("--png", &gOptions.png), ValueOption("--picker-png", &gOptions.pickerPng),
               ValueOption("--card-png", &gOptions.cardPng), ValueOption("--field", &field),
               ValueOption("--turn", &turn), FlagOption("--open-picker", &gOptions.openPicker),
               FlagOption("--quit-when-drawn", &gOptions.quitWhenDrawn)});
  gOptions.field = std::atoi(field.c_str());
  gOptions.turn = float(std::atof(turn.c_str()));
  FontsDemo app;
  app.Run();
  return 0;
}
