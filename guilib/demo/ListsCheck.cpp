// tessaline-lists-check: the gallery's window opened on its "Lists" page,
// for the check on a real display. It reports where the big tree's headers
// are and, after every release of a mouse button in the window, whether the
// tree's 100,000 rows are in the order of its sort column.
//
// Options: --png OUT writes the window's pixels once drawn; --sorted-png OUT
// writes them again after each release, once the window has handled it;
// --replay-header LABEL (for the headless run) clicks the header of that
// column itself, reports, writes and quits; --quit-when-drawn quits once the
// window is drawn. Reports on standard output, one a line: "lists-tab N"
// (the page's tab index), "header LABEL X Y" for each shown column (window
// coordinates), "ready", after each release "sorted LABEL ascending|
// descending ROWS" (ROWS -1 when some chain is out of order), and "quit".
#include <cstdio>
#include <cstring>
#include <string>

#include "DemoProgram.h"
#include "DemoSnapshot.h"
#include "GalleryContent.h"
#include "GalleryListsPage.h"
#include "Message.h"
#include "MessageFilter.h"
#include "QVApplication.h"
#include "QVColumnBar.h"
#include "QVListColumn.h"
#include "QVListView.h"
#include "QVTabGroup.h"
#include "QVWindow.h"
#include "Window.h"

namespace {

using demo_snapshot::Report;

constexpr uint32 kReleased = 'lRel';

struct Options {
  std::string png;
  std::string sortedPng;
  std::string replayHeader;
  bool quitWhenDrawn = false;
};

Options gOptions;

template <class T>
T* FindGadget(QVControl* root)
{
  if (auto* found = dynamic_cast<T*>(root)) return found;
  for (int32 i = 0; i < root->CountChilds(); i++)
    if (T* found = FindGadget<T>(root->ChildAt(i))) return found;
  return nullptr;
}

// Tells the application of every release of a button in the window; the
// window handles the release itself afterwards.
class ReleaseWatch : public BMessageFilter {
public:
  ReleaseWatch() : BMessageFilter(B_MOUSE_UP) {}
  filter_result Filter(BMessage*, BHandler**) override
  {
    be_app->PostMessage(kReleased);
    return B_DISPATCH_MESSAGE;
  }
};

class ListsCheck : public QVApplication {
public:
  ListsCheck() : QVApplication("application/x-vnd.Tessaline-ListsCheck", "TessalineListsCheck") {}

  void ReadyToRun() override
  {
    QVControl* root = MakeGalleryContent(&fParts);
    QVTabGroup* tabs = fParts.tabs;
    int32 page = -1;
    for (int32 i = 0; i < tabs->CountChilds(); i++)
      if (std::strcmp(tabs->ChildAt(i)->Label(), "Lists") == 0) page = i;
    if (page < 0) {
      std::fprintf(stderr, "tessaline-lists-check: the gallery has no Lists page\n");
      PostMessage(B_QUIT_REQUESTED);
      return;
    }
    tabs->Select(page);
    fTree = FindGadget<QVListView>(tabs->ChildAt(page));
    // The same window as the gallery's, so that both draw the same pixels.
    fWindow = root->CreateWindow(QVRect<int32>(60, 60, 679, 519), "Tessaline gallery",
                                 B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    fWindow->AddCommonFilter(new demo_snapshot::QuitWithWindow());
    fWindow->AddCommonFilter(new ReleaseWatch());
    fWindow->Show();
    demo_snapshot::SyncWindow(fWindow);
    if (!fWindow->Lock()) return;
    Report("lists-tab " + std::to_string(page));
    if (!gOptions.png.empty()) demo_snapshot::WritePng(fWindow->_BackingStore(), gOptions.png);
    BPoint replay(-1, -1);
    const QVRect<int32> strip = fTree->ColumnBar()->CellArea();
    const int32 y = strip.top + fTree->ColumnBar()->MinSize().y / 2;
    int32 x = strip.left - fTree->ScrollPosition().x;
    for (int32 i = 0; i < fTree->CountColumns(); i++) {
      QVListColumn* column = fTree->ColumnAt(i);
      if (column->IsHidden()) continue;
      const int32 middle = x + column->Width() / 2;
      Report(std::string("header ") + column->Label() + " " + std::to_string(middle) + " " +
             std::to_string(y));
      if (gOptions.replayHeader == column->Label()) replay.Set(float(middle), float(y));
      x += column->Width();
    }
    fWindow->Unlock();
    Report("ready");
    if (gOptions.quitWhenDrawn) {
      PostMessage(B_QUIT_REQUESTED);
    } else if (!gOptions.replayHeader.empty()) {
      fQuitAfterRelease = true;
      if (replay.x < 0) {
        std::fprintf(stderr, "tessaline-lists-check: no header %s\n", gOptions.replayHeader.c_str());
        PostMessage(B_QUIT_REQUESTED);
      } else {
        demo_snapshot::PostClick(fWindow, replay);
      }
    }
  }

  void MessageReceived(BMessage* message) override
  {
    if (message->what != kReleased) {
      QVApplication::MessageReceived(message);
      return;
    }
    // The release has been handled, and what it changed drawn, once the
    // window answers.
    demo_snapshot::SyncWindow(fWindow);
    if (!fWindow->Lock()) return;
    const int32 rows = GalleryTreeRowsInOrder(fTree);
    QVListColumn* column = fTree->ColumnAt(fTree->SelectedColumn());
    if (!gOptions.sortedPng.empty())
      demo_snapshot::WritePng(fWindow->_BackingStore(), gOptions.sortedPng);
    fWindow->Unlock();
    Report(std::string("sorted ") + (column != nullptr ? column->Label() : "-") + " " +
           (column != nullptr && column->SortOrder() ? "ascending" : "descending") + " " +
           std::to_string(rows));
    if (fQuitAfterRelease) PostMessage(B_QUIT_REQUESTED);
  }

  bool QuitRequested() override
  {
    Report("quit");
    return true;
  }

private:
  GalleryParts fParts;
  QVWindow* fWindow = nullptr;
  QVListView* fTree = nullptr;
  bool fQuitAfterRelease = false;
};

}  // namespace

int main(int argc, char** argv)
{
  using namespace demo_program;
  if (!ReadOptions(argc, argv,
                   {ValueOption("--png", &gOptions.png),
                    ValueOption("--sorted-png", &gOptions.sortedPng),
                    ValueOption("--replay-header", &gOptions.replayHeader),
                    FlagOption("--quit-when-drawn", &gOptions.quitWhenDrawn)})) {
    std::fprintf(stderr,
                 "usage: tessaline-lists-check [--png OUT] [--sorted-png OUT] "
                 "[--replay-header LABEL] [--quit-when-drawn]\n");
    return 2;
  }
  ListsCheck app;
  app.Run();
  return 0;
}
