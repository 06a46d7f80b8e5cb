// tessaline-forms: the gallery's "Forms" page alone in a window, for trying
// the labelled strings, spin boxes and combos and for their smoke test on a
// real display.
//
// Options: --png OUT writes the window's pixels once drawn; --popup-png OUT
// writes the combo string's pop-up once it has drawn after opening;
// --open-popup opens that pop-up as soon as the window is drawn;
// --quit-when-drawn quits once the window (and, with --open-popup, the
// pop-up) is drawn and written. Reports on standard output, one a line:
// "ready", "entry X Y" and "button X Y" (the combo string's field and
// button, window coordinates), "popup L T" (the pop-up's screen corner)
// with "row I X Y" for its first rows (screen coordinates), "text TEXT"
// whenever the field's text changes, "chose TEXT" when the combo sends its
// message, "closed" when the pop-up hides, and "quit".
#include <cstring>
#include <string>

#include "DemoProgram.h"
#include "DemoSnapshot.h"
#include "GalleryPages.h"
#include "Message.h"
#include "OS.h"
#include "QVApplication.h"
#include "QVComboString.h"
#include "QVContainer.h"
#include "QVSymbol.h"
#include "QVWindow.h"

namespace {

using demo_program::Point;
using demo_snapshot::QuitWithWindow;
using demo_snapshot::Report;

constexpr uint32 kChosen = 'chos';
constexpr uint32 kLook = 'look';

struct Options {
  std::string png;
  std::string popUpPng;
  bool openPopUp = false;
  bool quitWhenDrawn = false;
};
Options gOptions;

QVComboString* FindCombo(QVControl* gadget)
{
  if (auto* combo = dynamic_cast<QVComboString*>(gadget)) return combo;
  for (int32 i = 0; i < gadget->CountChilds(); i++) {
    if (QVComboString* combo = FindCombo(gadget->ChildAt(i))) return combo;
  }
  return nullptr;
}

class FormsDemo : public QVApplication {
public:
  FormsDemo() : QVApplication("application/x-vnd.Tessaline-FormsDemo", "TessalineFormsDemo") {}

  void ReadyToRun() override
  {
    QVControl* page = MakeFormsPage();
    fCombo = FindCombo(page);
    fCombo->SetMessage(kChosen);
    fCombo->SetTarget(this, this);
    fWindow = page->CreateWindow(QVRect<int32>(80, 80, 459, 459), "Tessaline forms",
                                 B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    fWindow->AddCommonFilter(new QuitWithWindow());
    fWindow->Show();
    demo_snapshot::SyncWindow(fWindow);
    if (fWindow->Lock()) {
      if (!gOptions.png.empty()) demo_snapshot::WritePng(fWindow->_BackingStore(), gOptions.png);
      const QVRect<int32> entry = fCombo->String()->Frame();
      const QVRect<int32> button = fCombo->Button()->Frame();
      fText = fCombo->String()->Text();
      fWindow->Unlock();
      Report("entry " + Point((entry.left + entry.right) / 2, (entry.top + entry.bottom) / 2));
      Report("button " + Point((button.left + button.right) / 2, (button.top + button.bottom) / 2));
      Report("ready");
    }
    if (gOptions.openPopUp && fWindow->Lock()) {
      fCombo->OpenPopUp();
      fWindow->Unlock();
      Look();
    }
    if (gOptions.quitWhenDrawn) {
      PostMessage(B_QUIT_REQUESTED);
      return;
    }
    // Looks at the pop-up and the field while the program runs.
    fLooker.Start(this, kLook);
  }

  void MessageReceived(BMessage* message) override
  {
    switch (message->what) {
      case kLook: Look(); break;
      case kChosen:
        if (fWindow->Lock()) {
          Report(std::string("chose ") + fCombo->String()->Text());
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
      text = fCombo->String()->Text();
      fWindow->Unlock();
    }
    if (text != fText) {
      fText = text;
      Report("text " + text);
    }
    BWindow* popUp = fCombo->PopUpWindow();
    demo_snapshot::SyncWindow(popUp);
    if (!popUp->Lock()) return;
    const bool shown = !popUp->IsHidden();
    if (shown && !fPopUpShown) {
      const BRect frame = popUp->Frame();
      if (!gOptions.popUpPng.empty()) demo_snapshot::WritePng(popUp->_BackingStore(), gOptions.popUpPng);
      QVListView* list = fCombo->PopUpList();
      Report("popup " + Point(int32(frame.left), int32(frame.top)));
      for (int32 i = 0; i < 4 && i < list->CountItems(); i++) {
        const QVRect<int32> row = list->ItemRect(i);
        const QVPoint<int32> top = list->ConvertToListView(QVPoint<int32>(row.left, row.top));
        Report("row " + std::to_string(i) + " "
               + Point(int32(frame.left) + top.x + 20, int32(frame.top) + top.y + (row.bottom - row.top) / 2));
      }
    }
    if (!shown && fPopUpShown) Report("closed");
    fPopUpShown = shown;
    popUp->Unlock();
  }

  QVWindow* fWindow = nullptr;
  QVComboString* fCombo = nullptr;
  std::string fText;
  bool fPopUpShown = false;
  // Posts a look every 50 ms until the program quits.
  demo_program::Ticker fLooker;
};

}  // namespace

int main(int argc, char** argv)
{
  using namespace demo_program;
  // Options it does not know are passed over.
  ReadOptions(argc, argv,
              {ValueOption("--png", &gOptions.png), ValueOption("--popup-png", &gOptions.popUpPng),
               FlagOption("--open-popup", &gOptions.openPopUp),
               FlagOption("--quit-when-drawn", &gOptions.quitWhenDrawn)});
  FormsDemo app;
  app.Run();
  return 0;
}
