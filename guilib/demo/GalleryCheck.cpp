// tessaline-gallery-check: the gallery's window for the check on a real
// display. It opens on the "Buttons" page, reports where to click, and
// writes what the toolkit drew of the window, of an open menu and of an
// alert, for comparison with the screen.
//
// Options: --dir OUT writes "buttons.png" (the window once drawn),
// "menu.png" (the first menu window that opens) and "alert.png" (the first
// alert) there. Reports on standard output, one a line: "tab LABEL X Y" for
// each tab (the label's blanks as '-'), "ready"; after each change of page
// "page LABEL", then on the "Native" page "menu-title X Y" (its menu bar's
// first title) and "text-control X Y", on the "Files and text" page
// "alert-button X Y" (window coordinates); "menu" and "alert" once those
// windows are drawn and written out; "text TEXT" for every change of the
// text control's text; "quit".
#include <cstdio>
#include <cstring>
#include <string>

#include "DemoProgram.h"
#include "DemoSnapshot.h"
#include "GalleryContent.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "Message.h"
#include "MessageFilter.h"
#include "Messenger.h"
#include "OS.h"
#include "QVAlert.h"
#include "QVApplication.h"
#include "QVBView.h"
#include "QVButton.h"
#include "QVTabGroup.h"
#include "QVWindow.h"
#include "TextControl.h"
#include "TextView.h"
#include "Window.h"

namespace {

using demo_snapshot::FindShownWindow;
using demo_program::Point;
using demo_snapshot::QuitWithWindow;
using demo_snapshot::Report;

constexpr uint32 kTab = 'gTab';
constexpr uint32 kText = 'gTxt';
constexpr uint32 kLook = 'look';

std::string gDir;

// The middle of `view` in the coordinates of its window.
std::string Middle(BView* view)
{
  BRect r = view->Bounds();
  BPoint p((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  for (BView* v = view; v != nullptr; v = v->Parent()) p = v->ConvertToParent(p);
  return Point(int32(p.x), int32(p.y));
}

std::string Middle(QVRect<int32> r)
{
  return Point((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The first gadget of type T in the tree under `root`, depth first.
template <class T>
T* FindGadget(QVControl* root)
{
  if (auto* found = dynamic_cast<T*>(root)) return found;
  for (int32 i = 0; i < root->CountChilds(); i++)
    if (T* found = FindGadget<T>(root->ChildAt(i))) return found;
  return nullptr;
}


class GalleryCheck : public QVApplication {
public:
  GalleryCheck() : QVApplication("application/x-vnd.Tessaline-GalleryCheck", "TessalineGalleryCheck")
  {
  }

  void ReadyToRun() override
  {
    QVControl* root = MakeGalleryContent(&fParts);
    QVTabGroup* tabs = fParts.tabs;
    for (int32 i = 0; i < tabs->CountChilds(); i++)
      if (std::strcmp(tabs->ChildAt(i)->Label(), "Buttons") == 0) tabs->Select(i);
    tabs->SetMessage(kTab);
    tabs->SetTarget(this, this);
    fWindow = root->CreateWindow(QVRect<int32>(40, 40, 719, 679), "Tessaline gallery",
                                 B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    fWindow->AddCommonFilter(new QuitWithWindow());
    fWindow->Show();
    demo_snapshot::SyncWindow(fWindow);
    if (!fWindow->Lock()) return;
    if (!gDir.empty()) demo_snapshot::WritePng(fWindow->_BackingStore(), gDir + "/buttons.png");
    const QVRect<int32> frame = tabs->Frame();
    int32 left = frame.left;
    for (int32 i = 0; i < tabs->CountChilds(); i++) {
      float width = 0;
      tabs->Labels()->FindFloat("RealWidth", i, &width);
      std::string label = tabs->ChildAt(i)->Label();
      for (char& c : label)
        if (c == ' ') c = '-';
      Report("tab " + label + " " + Point(left + int32(width) / 2, frame.top + 6));
      left += int32(width);
    }
    fWindow->Unlock();
    Report("ready");
    // Looks for menus and alerts while the program runs.
    fLooker.Start(this, kLook);
  }

  void MessageReceived(BMessage* message) override
  {
    switch (message->what) {
      case kLook: Look(); break;
      case kTab: PageShown(); break;
      case kText:
        if (fWindow->Lock()) {
          if (auto* control = dynamic_cast<BTextControl*>(fWindow->FindView("native text control")))
            Report(std::string("text ") + control->Text());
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
  void PageShown()
  {
    demo_snapshot::SyncWindow(fWindow);
    if (!fWindow->Lock()) return;
    QVControl* page = fParts.tabs->ChildAt(fParts.tabs->CurrentSelection());
    const std::string label = page != nullptr ? page->Label() : "";
    Report("page " + label);
    if (label == "Native") {
      if (auto* bar = FindGadget<QVMenuBar>(page)) {
        BMenuBar* menuBar = bar->MenuBar();
        BRect title = menuBar->ItemAt(0)->Frame();
        BPoint p((title.left + title.right) / 2, (title.top + title.bottom) / 2);
        for (BView* v = menuBar; v != nullptr; v = v->Parent()) p = v->ConvertToParent(p);
        Report("menu-title " + Point(int32(p.x), int32(p.y)));
      }
      // The page's platform views are in the window from the first time it
      // is shown.
      if (auto* control = dynamic_cast<BTextControl*>(fWindow->FindView("native text control"))) {
        if (control->ModificationMessage() == nullptr) {
          control->SetModificationMessage(new BMessage(kText));
          control->SetTarget(this);
        }
        Report("text-control " + Middle(control->TextView()));
      }
    } else if (label == "Files and text") {
      if (auto* button = FindGadget<QVButton>(page)) Report("alert-button " + Middle(button->Frame()));
    }
    fWindow->Unlock();
  }

  // Writes out the first menu and the first alert once they have drawn.
  void Look()
  {
    if (!fMenuWritten) fMenuWritten = WriteOut("File", "menu");
    // The alert is titled by the program's name.
    if (!fAlertWritten) {
      for (int32 i = 0; i < be_app->CountWindows(); i++) {
        auto* alert = dynamic_cast<QVAlert*>(be_app->WindowAt(i));
        if (alert != nullptr && !alert->IsHidden()) {
          fAlertWritten = WriteOut(alert->Title(), "alert");
          break;
        }
      }
    }
  }

  bool WriteOut(const char* title, const char* name)
  {
    BWindow* window = FindShownWindow(title);
    if (window == nullptr) return false;
    demo_snapshot::SyncWindow(window);
    if (!window->Lock()) return false;
    if (!gDir.empty())
      demo_snapshot::WritePng(window->_BackingStore(), gDir + "/" + name + ".png");
    window->Unlock();
    Report(name);
    return true;
  }

  QVWindow* fWindow = nullptr;
  GalleryParts fParts;
  bool fMenuWritten = false;
  bool fAlertWritten = false;
  // Posts a look for new windows every 50 ms until the program quits.
  demo_program::Ticker fLooker;
};

}  // namespace

int main(int argc, char** argv)
{
  // Options it does not know are passed over.
  demo_program::ReadOptions(argc, argv, {demo_program::ValueOption("--dir", &gDir)});
  GalleryCheck app;
  app.Run();
  return 0;
}
