// tessaline-values-demo: a window with a cycle gadget and a file field, for
// the smoke test of the value gadgets on a real display. It reports where
// to click and what the user chose, and writes what the toolkit drew of the
// cycle's pop-up list and of the file panel, for comparison with the
// screen.
//
// Options: --dir OUT writes "popup.png" and "panel.png" there when those
// windows have drawn. Reports on standard output, one a line: "ready",
// "cycle X Y" (a point on the cycle's label, window coordinates), "button X
// Y" (the file field's button), "popup L T" (the pop-up list's screen
// corner) with "item I X Y" for each of its items (screen coordinates),
// "chose I", "panel" with "row NAME X Y" (window coordinates of the panel's
// rows), "file PATH", "quit".
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Application.h"
#include "DemoProgram.h"
#include "DemoSnapshot.h"
#include "FilePanel.h"
#include "ListView.h"
#include "Message.h"
#include "OS.h"
#include "Path.h"
#include "QVApplication.h"
#include "QVContainer.h"
#include "QVCycle.h"
#include "QVFilePanel.h"
#include "QVPopFile.h"
#include "QVSymbol.h"
#include "Window.h"

namespace {

using demo_snapshot::FindShownWindow;
using demo_program::Point;
using demo_snapshot::QuitWithWindow;
using demo_snapshot::Report;

constexpr uint32 kChosen = 'chos';
constexpr uint32 kFile = 'file';
constexpr uint32 kLook = 'look';

std::string gDir;

class ValuesDemo : public QVApplication {
public:
  ValuesDemo() : QVApplication("application/x-vnd.Tessaline-ValuesDemo", "TessalineValuesDemo") {}

  void ReadyToRun() override
  {
    auto* root = new QVControl(nullptr, 0);
    root->SetOrientation(1);
    root->SetBorder(QVRect<int32>(8, 8, 8, 8));
    root->SetSpace(8);
    fCycle = new QVCycle(nullptr, 0);
    for (const char* label : {"Red", "Green", "Blue", "Yellow"}) fCycle->AddLabel(label);
    fCycle->SetMessage(kChosen);
    fCycle->SetTarget(this, this);
    root->AddChild(fCycle, nullptr);
    fField = new QVPopFile(nullptr, 0);
    fField->SetMessage(kFile);
    fField->SetTarget(this, this);
    root->AddChild(fField, nullptr);
    fWindow = root->CreateWindow(QVRect<int32>(80, 80, 379, 159), "Values demo",
                                 B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    fWindow->AddCommonFilter(new QuitWithWindow());
    fWindow->Show();
    demo_snapshot::SyncWindow(fWindow);
    if (fWindow->Lock()) {
      const QVRect<int32> cycle = fCycle->Frame();
      const QVRect<int32> button = fField->Button()->Frame();
      fWindow->Unlock();
      Report("cycle " + Point(cycle.right - 12, (cycle.top + cycle.bottom) / 2));
      Report("button " + Point((button.left + button.right) / 2, (button.top + button.bottom) / 2));
      Report("ready");
    }
    // Looks for the pop-up list and the panel while the program runs.
    fLooker.Start(this, kLook);
  }

  void MessageReceived(BMessage* message) override
  {
    switch (message->what) {
      case kLook: Look(); break;
      case kChosen:
        if (fWindow->Lock()) {
          Report("chose " + std::to_string(fCycle->CurrentSelection()));
          fWindow->Unlock();
        }
        break;
      case kFile:
        if (fWindow->Lock()) {
          Report(std::string("file ") + fField->Text());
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
    BWindow* popUp = FindShownWindow("QVCycle_CycleWindow");
    if (popUp != nullptr && popUp != fPopUp) {
      fPopUp = popUp;
      demo_snapshot::SyncWindow(popUp);
      if (popUp->Lock()) {
        const BRect frame = popUp->Frame();
        if (!gDir.empty()) demo_snapshot::WritePng(popUp->_BackingStore(), gDir + "/popup.png");
        popUp->Unlock();
        int32 height = 0;
        if (fWindow->Lock()) {
          const QVRect<int32> inner = fCycle->CutFrame(fCycle->Frame());
          height = inner.bottom - inner.top + 2;
          fWindow->Unlock();
        }
        Report("popup " + Point(int32(frame.left), int32(frame.top)));
        for (int32 i = 0; i < 4; i++)
          Report("item " + std::to_string(i) + " " +
                 Point(int32(frame.left) + 10, int32(frame.top) + 1 + i * height + height / 2));
      }
    }
    if (popUp == nullptr) fPopUp = nullptr;
    BWindow* panel = FindShownWindow("Open");
    if (panel != nullptr && !fPanelReported) {
      fPanelReported = true;
      demo_snapshot::SyncWindow(panel);
      if (panel->Lock()) {
        if (!gDir.empty()) demo_snapshot::WritePng(panel->_BackingStore(), gDir + "/panel.png");
        auto* list = dynamic_cast<BListView*>(panel->FindView("PoseView"));
        if (list != nullptr) {
          const std::vector<std::string> names = fField->FilePanel()->RealPanel()->_Names();
          for (int32 i = 0; i < list->CountItems() && i < int32(names.size()); i++) {
            BRect row = list->ConvertToParent(list->ItemFrame(i));
            BView* parent = list->Parent();
            while (parent != nullptr) {
              row = parent->ConvertToParent(row);
              parent = parent->Parent();
            }
            const std::string name = names[size_t(i)].substr(0, names[size_t(i)].find('|'));
            Report("row " + name + " " + Point(int32(row.left) + 20, int32((row.top + row.bottom) / 2)));
          }
        }
        panel->Unlock();
        Report("panel");
      }
    }
    if (panel == nullptr) fPanelReported = false;
  }

  QVWindow* fWindow = nullptr;
  QVCycle* fCycle = nullptr;
  QVPopFile* fField = nullptr;
  BWindow* fPopUp = nullptr;
  bool fPanelReported = false;
  // Posts a look for new windows every 50 ms until the program quits.
  demo_program::Ticker fLooker;
};

}  // namespace

int main(int argc, char** argv)
{
  // Options it does not know are passed over.
  demo_program::ReadOptions(argc, argv, {demo_program::ValueOption("--dir", &gDir)});
  ValuesDemo app;
  app.Run();
  return 0;
}
