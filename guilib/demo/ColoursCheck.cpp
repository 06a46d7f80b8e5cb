// tessaline-colours-check: the gallery's window opened on its "Colours"
// page, for the check of the shared colour picker on a real display. It
// reports where the first colour field and, once the picker is shown, the
// picker's tabs and hue slider are, and what the picker and the field show
// after each input.
//
// Options: --replay DIR (for the headless run) double-clicks the first
// colour field itself, clicks each of the picker's tabs in turn, writes the
// picker's pixels after each click to DIR/page-N.png and quits. Reports on
// standard output, one a line: "colours-tab N" (the page's tab index),
// "field X Y" (the first colour field's middle, gallery window
// coordinates), "ready"; after each release in the gallery window "picker
// shown|hidden FEEL DISPLAYFEEL", and the first time it is shown "tab N X Y"
// for each of its pages (picker window coordinates); after each release in
// the picker "page N", on the "HSB" page "hue X0 X1 Y" (where a drag along
// the hue slider runs); after each input that changed them "field R G B A
// drawn R G B" (the field's colour and the pixel at its middle in the
// gallery window) and "picker #rrggbb"; "quit".
#include <cstdio>
#include <cstring>
#include <string>

#include "DemoProgram.h"
#include "DemoSnapshot.h"
#include "DisplayWindow.h"
#include "GalleryContent.h"
#include "Message.h"
#include "MessageFilter.h"
#include "QVApplication.h"
#include "QVColorField.h"
#include "QVColorPicker.h"
#include "QVColorSlider.h"
#include "QVHSVPicker.h"
#include "QVTabGroup.h"
#include "QVWindow.h"
#include "Window.h"

namespace {

using demo_snapshot::InputWatch;
using demo_snapshot::Report;

constexpr uint32 kGalleryReleased = 'cGRl';
constexpr uint32 kPickerReleased = 'cPRl';
constexpr uint32 kPickerInput = 'cPIn';

std::string gReplayFolder;

template <class T>
T* FindGadget(QVControl* root)
{
  if (auto* found = dynamic_cast<T*>(root)) return found;
  for (int32 i = 0; i < root->CountChilds(); i++)
    if (T* found = FindGadget<T>(root->ChildAt(i))) return found;
  return nullptr;
}

std::string Middle(const QVRect<int32>& frame)
{
  return std::to_string((frame.left + frame.right) / 2) + " " +
         std::to_string((frame.top + frame.bottom) / 2);
}

class ColoursCheck : public QVApplication {
public:
  ColoursCheck()
      : QVApplication("application/x-vnd.Tessaline-ColoursCheck", "TessalineColoursCheck")
  {
  }

  void ReadyToRun() override
  {
    QVControl* root = MakeGalleryContent(&fParts);
    QVTabGroup* tabs = fParts.tabs;
    int32 page = -1;
    for (int32 i = 0; i < tabs->CountChilds(); i++)
      if (std::strcmp(tabs->ChildAt(i)->Label(), "Colours") == 0) page = i;
    if (page < 0) {
      std::fprintf(stderr, "tessaline-colours-check: the gallery has no Colours page\n");
      PostMessage(B_QUIT_REQUESTED);
      return;
    }
    tabs->Select(page);
    fField = FindGadget<QVColorField>(tabs->ChildAt(page));
    // The gallery's own window size, so that both draw the same pixels;
    // placed clear of the picker, which opens at (100, 100).
    fGallery = root->CreateWindow(QVRect<int32>(380, 260, 999, 719), "Tessaline gallery",
                                  B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    fGallery->AddCommonFilter(new demo_snapshot::QuitWithWindow());
    fGallery->AddCommonFilter(new InputWatch(B_MOUSE_UP, kGalleryReleased));
    fGallery->Show();
    demo_snapshot::SyncWindow(fGallery);
    if (!fGallery->Lock()) return;
    const QVRect<int32> field = fField->Frame();
    fGallery->Unlock();
    Report("colours-tab " + std::to_string(page));
    Report("field " + Middle(field));
    Report("ready");
    if (!gReplayFolder.empty()) Replay(field);
  }

  void MessageReceived(BMessage* message) override
  {
    switch (message->what) {
      case kGalleryReleased:
        GalleryReleased();
        break;
      case kPickerReleased:
        PickerReleased();
        break;
      case kPickerInput:
        demo_snapshot::SyncWindow(fPicker);
        demo_snapshot::SyncWindow(fGallery);
        ReportColours();
        break;
      default:
        QVApplication::MessageReceived(message);
    }
  }

  bool QuitRequested() override
  {
    Report("quit");
    return true;
  }

private:
  // The picker is made by the field's double-click; it is watched from
  // the first time it is seen.
  void WatchPicker()
  {
    if (fPicker != nullptr || qv_color_picker == nullptr) return;
    fPicker = qv_color_picker;
    if (!fPicker->Lock()) return;
    fPicker->AddCommonFilter(new InputWatch(B_MOUSE_UP, kPickerReleased));
    fPicker->AddCommonFilter(new InputWatch(B_MOUSE_MOVED, kPickerInput));
    fPicker->AddCommonFilter(new InputWatch(B_KEY_DOWN, kPickerInput));
    fPicker->Unlock();
  }

  void GalleryReleased()
  {
    demo_snapshot::SyncWindow(fGallery);
    WatchPicker();
    if (fPicker == nullptr) return;
    demo_snapshot::SyncWindow(fPicker);
    if (!fPicker->Lock()) return;
    const bool shown = !fPicker->IsHidden();
    const int32 feel = fPicker->Feel();
    const int32 displayFeel = fPicker->_DisplayWindow()->Feel();
    std::string tabs;
    if (shown && !fTabsReported) {
      fTabsReported = true;
      QVTabGroup* group = fPicker->TabGroup();
      const QVRect<int32> frame = group->Frame();
      float left = float(frame.left);
      for (int32 i = 0; i < group->CountChilds(); i++) {
        float width = 0;
        group->Labels()->FindFloat("RealWidth", i, &width);
        tabs += "tab " + std::to_string(i) + " " + std::to_string(int32(left + width / 2)) + " " +
                std::to_string(frame.top + 6) + "\n";
        fTabs.push_back(BPoint(left + width / 2, float(frame.top + 6)));
        left += float(int32(width));
      }
    }
    fPicker->Unlock();
    Report(std::string("picker ") + (shown ? "shown " : "hidden ") + std::to_string(feel) + " " +
           std::to_string(displayFeel));
    if (!tabs.empty()) {
      tabs.pop_back();
      Report(tabs);
    }
    ReportColours();
  }

  void PickerReleased()
  {
    demo_snapshot::SyncWindow(fPicker);
    demo_snapshot::SyncWindow(fGallery);
    if (!fPicker->Lock()) return;
    const int32 page = fPicker->TabGroup()->CurrentSelection();
    // Where the picker is and what has the keys, for a failing check's log.
    const BRect frame = fPicker->Frame();
    const std::string state = "released at " + std::to_string(int32(frame.left)) + " " +
                              std::to_string(int32(frame.top)) + " tabs focused " +
                              std::to_string(fPicker->TabGroup()->IsFocus() ? 1 : 0) + " active " +
                              std::to_string(fPicker->IsActive() ? 1 : 0);
    std::string hue;
    if (std::strcmp(fPicker->TabGroup()->ChildAt(page)->Label(), "HSB") == 0) {
      const QVRect<int32> slider = fPicker->HSVPicker()->HueSlider()->Frame();
      hue = "hue " + std::to_string(slider.left + 6) + " " + std::to_string(slider.right - 6) +
            " " + std::to_string((slider.top + slider.bottom) / 2);
    }
    fPicker->Unlock();
    Report(state);
    Report("page " + std::to_string(page));
    if (!hue.empty()) Report(hue);
    ReportColours();
  }

  // The field's colour and what the gallery window shows at its middle, and
  // the picker's colour, each when it changed since last reported.
  void ReportColours()
  {
    if (fGallery->Lock()) {
      const qv_color color = fField->Color();
      const QVRect<int32> frame = fField->Frame();
      const BBitmap* pixels = fGallery->_BackingStore();
      const uint8* pixel = static_cast<const uint8*>(pixels->Bits()) +
                           size_t((frame.top + frame.bottom) / 2) * pixels->BytesPerRow() +
                           size_t((frame.left + frame.right) / 2) * 4;
      fGallery->Unlock();
      char line[80];
      std::snprintf(line, sizeof(line), "field %d %d %d %d drawn %d %d %d", color.R(),
                    color.G(), color.B(), color.A(), pixel[2], pixel[1], pixel[0]);
      if (fLastField != line) Report(fLastField = line);
    }
    if (fPicker != nullptr && fPicker->Lock()) {
      const qv_color color = fPicker->Color();
      fPicker->Unlock();
      char line[40];
      std::snprintf(line, sizeof(line), "picker #%02x%02x%02x", color.R(), color.G(), color.B());
      if (fLastPicker != line) Report(fLastPicker = line);
    }
  }

  // The headless run: the same double-click and tab clicks as the check
  // gives the real window, each page written out once drawn.
  void Replay(const QVRect<int32>& field)
  {
    const BPoint where(float((field.left + field.right) / 2), float((field.top + field.bottom) / 2));
    for (int32 clicks = 1; clicks <= 2; clicks++) {
      for (uint32 what : {B_MOUSE_DOWN, B_MOUSE_UP}) {
        BMessage event(what);
        event.AddPoint("where", where);
        event.AddInt32("buttons", what == B_MOUSE_DOWN ? B_PRIMARY_MOUSE_BUTTON : 0);
        event.AddInt32("clicks", clicks);
        event.AddInt32("modifiers", 0);
        fGallery->PostMessage(&event);
      }
    }
    GalleryReleased();
    if (fPicker == nullptr || fTabs.empty()) {
      std::fprintf(stderr, "tessaline-colours-check: the double-click showed no picker\n");
      PostMessage(B_QUIT_REQUESTED);
      return;
    }
    for (size_t i = 0; i < fTabs.size(); i++) {
      demo_snapshot::PostClick(fPicker, fTabs[i]);
      PickerReleased();
      const std::string png = gReplayFolder + "/page-" + std::to_string(i) + ".png";
      if (fPicker->Lock()) {
        if (!demo_snapshot::WritePng(fPicker->_BackingStore(), png))
          std::fprintf(stderr, "tessaline-colours-check: cannot write %s\n", png.c_str());
        fPicker->Unlock();
      }
    }
    PostMessage(B_QUIT_REQUESTED);
  }

  GalleryParts fParts;
  QVWindow* fGallery = nullptr;
  QVColorField* fField = nullptr;
  QVColorPicker* fPicker = nullptr;
  bool fTabsReported = false;
  std::vector<BPoint> fTabs;
  std::string fLastField;
  std::string fLastPicker;
};

}  // namespace

int main(int argc, char** argv)
{
  if (!demo_program::ReadOptions(argc, argv,
                                 {demo_program::ValueOption("--replay", &gReplayFolder)})) {
    std::fprintf(stderr, "usage: tessaline-colours-check [--replay DIR]\n");
    return 2;
  }
  ColoursCheck app;
  app.Run();
  return 0;
}
