// parlec-search-demo: the search windows over a scratch mail root holding a
// few messages with fixed dates and texts. The search window opens with its
// one criterion; a search for the subjects holding "plan", in every folder
// but "Deleted Mail", fills the result window; a hit shown in the preview is
// searched for "friday" through the find window.
//
//   --root DIR          the scratch root (made afresh; else one of its own
//                       in /tmp, removed at the end)
//   --report            prints "ready" once the search window is drawn and
//                       "results N" once a search has ended with N hits (the
//                       busy picture then stands at its first frame, so that
//                       every run draws the same)
//   --headless-dir DIR  draws on the headless display and gives the windows
//                       the input a display test gives them on the screen,
//                       step by step, writing the window of each step to
//                       DIR/NAME.png and the point of each click, in its
//                       window's coordinates, as "point NAME X Y"; quits at
//                       the end (exit status 1 when a step did not do what
//                       it should)
//
// The steps, and the pictures: in the search window, the field cycle clicked
// four times (Subject), the test cycle twice (contains), the value clicked
// and "plan" typed (search-criteria); the "Search folders" tab clicked
// (search-tab) and the "Deleted Mail" row clicked off (search-folders);
// "Search" clicked: the result window once the search has ended (results);
// its second row clicked (result); Command-F opens the find window,
// "friday" typed (find); Enter finds it in the preview (result-found).
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "AppDefs.h"
#include "Application.h"
#include "DemoProgram.h"
#include "DemoSnapshot.h"
#include "Entry.h"
#include "FilterDescription.h"
#include "FolderData.h"
#include "MailList.h"
#include "MessageFilter.h"
#include "Node.h"
#include "NodeInfo.h"
#include "ParlecFiltersList.h"
#include "ParlecFiltersLooper.h"
#include "ParlecFinderWindow.h"
#include "ParlecFolderViews.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecListSearchResult.h"
#include "ParlecMail.h"
#include "ParlecPreviewTextView.h"
#include "ParlecSearchLooper.h"
#include "ParlecSearchResultWindow.h"
#include "ParlecSearcherWindow.h"
#include "ParlecWrappers.h"
#include "PathMapping.h"
#include "Preferences.h"
#include "QVContainer.h"
#include "QVCycle.h"
#include "QVTabGroup.h"
#include "ShellServicesRecorder.h"
#include "View.h"

namespace {

struct Options {
  bool report = false;
  std::string root;
  std::string headless_dir;
} gOptions;

const char* const kMail = "/boot/home/mail";
// 2026-06-15 12:00:00 UTC: the ages of the messages and the dates the
// criteria read never depend on the day the demo runs.
const time_t kNow = 1781524800;
const uint32 kSearchEnded = 'dsen';

void Report(const std::string& line)
{
  if (gOptions.report || !gOptions.headless_dir.empty())
    demo_snapshot::Report(line);
}

std::string Real(const std::string& path) { return PathMapping::ToReal(path); }

// The messages: three subjects hold "plan", one of them in "Deleted Mail",
// which the search leaves out.
struct Sample {
  const char* folder;
  const char* name;
  const char* from;
  const char* subject;
  const char* date;
  const char* body;
  int32 status;
};

const Sample kSamples[] = {
    {"in", "1", "Ann Example <ann@example.org>", "Project plans for June",
     "Mon, 1 Jun 2026 09:15:00 +0000",
     "Hello Bob,\n\nthe plans are in the shared folder.\nWe meet on Friday at ten.\n\nAnn\n", 1},
    {"in", "2", "Carol Jones <carol@example.net>", "Lunch on Thursday", "Tue, 2 Jun 2026 11:40:00 +0000",
     "Shall we meet at noon?\n", 2},
    {"Work", "3", "Dan Miller <dan@example.com>", "Re: Project plans for June",
     "Wed, 3 Jun 2026 16:05:00 +0000",
     "Ann,\n\nFriday suits me. I will bring the figures.\n\n> the plans are in the shared folder.\n\nDan\n",
     2},
    {"Work", "4", "Eve Stone <eve@example.com>", "Budget review", "Thu, 4 Jun 2026 08:30:00 +0000",
     "The review moves to next week.\n", 2},
    {"Deleted Mail", "5", "Frank Lee <frank@example.org>", "Old planning notes",
     "Fri, 22 May 2026 14:00:00 +0000", "Nothing new here.\n", 2},
};

// A message file in a mail folder, parsed as the intake parses it, with its
// status, the mail type and its summary record in the folder.
void AddMessage(const Sample& sample)
{
  const std::string path = std::string(kMail) + "/" + sample.folder + "/" + sample.name;
  std::ofstream(Real(path), std::ios::binary)
      << "From: " << sample.from << "\nTo: Bob <bob@example.com>\nSubject: " << sample.subject
      << "\nDate: " << sample.date << "\nMessage-ID: <" << sample.name
      << "@example.com>\nContent-Type: text/plain; charset=us-ascii\n\n"
      << sample.body;
  entry_ref ref;
  BEntry(path.c_str()).GetRef(&ref);
  BNode node(&ref);
  BNodeInfo(&node).SetType("text/x-email");
  FolderData* folder = liste_hierarchique->mail_folder(&ref);
  if (folder != nullptr) {
    auto* record = new ParlecDataCache;
    record->ref = new entry_ref(ref);
    folder->ajouter(record);
  }
  ParlecMail mail(&ref);
  mail.re_parse(true);
  mail.set_status(sample.status);
}

// The mail client's folders, lists and preferences over the scratch root.
void SetUpMailClient()
{
  for (const char* folder : {"in", "Work", "Sent Mail", "Deleted Mail", "out"})
    std::filesystem::create_directories(Real(std::string(kMail) + "/" + folder));
  init_globals();
  preferences = new Preferences;
  // The result window beside the search window, the preview unfolded.
  preferences->search_taille_fenetre = BRect(720, 40, 1500, 600);
  preferences->index_search_search_preview_p = 1;
  preferences->mark_mail_as_read = 0;
  init_globals_bitmaps();
  dossier_files.SetTo(kMail);
  dossier_inbox.SetTo((std::string(kMail) + "/in").c_str());
  dossier_outbox.SetTo((std::string(kMail) + "/out").c_str());
  sent_mails.SetTo((std::string(kMail) + "/Sent Mail").c_str());
  deleted_mails.SetTo((std::string(kMail) + "/Deleted Mail").c_str());
  liste_hierarchique = new ParlecHierarchieList;
  for (const char* folder : {"in", "Work", "Sent Mail", "Deleted Mail", "out"})
    liste_hierarchique->ajouter(folder, 0);
  liste_mails = new MailList;
  liste_filtres = new ParlecFiltersList;
  filters_services().now = [] { return kNow; };
  for (const Sample& sample : kSamples)
    AddMessage(sample);
}

// A gadget's point in its window's coordinates.
BPoint InWindow(QVControl* gadget, int32 x, int32 y)
{
  BPoint point{float(x), float(y)};
  QVContainer* container = gadget->Container();
  if (container == nullptr || container->Window() == nullptr)
    return point;
  return container->Window()->ConvertFromScreen(container->ConvertToScreen(point));
}

BPoint Middle(QVControl* gadget)
{
  const QVRect<int32> frame = gadget->Frame();
  return InWindow(gadget, (frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
}

// The gadget below `from` whose label is `label`, or null.
QVControl* FindLabelled(QVControl* from, const char* label)
{
  if (from == nullptr)
    return nullptr;
  if (from->Label() != nullptr && std::strcmp(from->Label(), label) == 0)
    return from;
  for (int32 i = 0; i < from->CountChilds(); i++)
    if (QVControl* found = FindLabelled(from->ChildAt(i), label))
      return found;
  return nullptr;
}

// Tells the application once a search has ended in a result window.
class SearchEndWatch : public BMessageFilter {
public:
  SearchEndWatch() : BMessageFilter('fini') {}
  filter_result Filter(BMessage*, BHandler**) override
  {
    be_app->PostMessage(kSearchEnded);
    return B_DISPATCH_MESSAGE;
  }
};

class DemoApplication : public BApplication {
public:
  DemoApplication() : BApplication("application/x-vnd.Vandoral-ParlecSearchDemo") {}

  void ReadyToRun() override
  {
    SetUpMailClient();
    // The result window's menus ask the shell for favourites, stationery,
    // add-ons and folders, which a program of the search alone has not:
    // they show empty, and the search installs its own windows over the
    // rest.
    install_recording_shell_services();
    install_search_windows();
    // Without the viewer's layer, the preview shows its text in the plain
    // pane, without enclosure tabs.
    parlec_make_preview_pane = [](ParlecPreviewShown* text, QVControl*, QVControl*) {
      return new ParlecPreviewPane(nullptr, text);
    };
    ParlecSearchLooper::make_window = [this](ParlecSearchLooper* engine, BMessage* search) {
      const BRect frame = preferences->search_taille_fenetre;
      auto* window = new ParlecSearchResultWindow(
          QVRect<int32>(int32(frame.left), int32(frame.top), int32(frame.right), int32(frame.bottom)),
          engine->token(), search);
      if (window->Lock()) {
        window->AddCommonFilter(new SearchEndWatch);
        window->AddCommonFilter(new demo_snapshot::QuitWithWindow);
        window->Unlock();
      }
      std::lock_guard<std::mutex> hold(fLock);
      fResults = window;
      return BMessenger(window);
    };
    fSearch = new ParlecSearcherWindow(false);
    // The first criterion row comes through the window's own queue.
    demo_snapshot::SyncWindow(fSearch);
    demo_snapshot::SyncWindow(fSearch);
    if (gOptions.headless_dir.empty()) {
      Report("ready");
      return;
    }
    fReplay = std::thread([this] {
      fFailed = !Replay();
      PostMessage(B_QUIT_REQUESTED);
    });
  }

  void MessageReceived(BMessage* message) override
  {
    if (message->what != kSearchEnded) {
      BApplication::MessageReceived(message);
      return;
    }
    ParlecSearchResultWindow* window = Results();
    if (window == nullptr)
      return;
    // The window has handled the end (the filter runs before it) and drawn.
    demo_snapshot::SyncWindow(window);
    int32 hits = 0;
    if (window->Lock()) {
      hits = window->liste->FullCountItems();
      // The busy picture stops on whichever frame it had turned to; it
      // stands at its first, so that every run shows the same pixels.
      window->anim->offset = 0;
      window->anim->RedrawSelf();
      window->Unlock();
    }
    {
      std::lock_guard<std::mutex> hold(fLock);
      fEnded = true;
    }
    fChanged.notify_all();
    Report("results " + std::to_string(hits));
  }

  bool QuitRequested() override
  {
    if (fReplay.joinable() && fReplay.get_id() != std::this_thread::get_id())
      fReplay.join();
    return BApplication::QuitRequested();
  }

  bool Failed() const { return fFailed; }

private:
  ParlecSearchResultWindow* Results()
  {
    std::lock_guard<std::mutex> hold(fLock);
    return fResults;
  }

  // The steps on the headless display; false, with a message, at the first
  // that did not do what it should.
  bool Replay()
  {
    ParlecSearcherGenericView* editor = nullptr;
    BPoint field, test, value;
    if (!fSearch->Lock())
      return Fail("the search window is gone");
    editor = fSearch->criteria->Editor(0);
    if (editor != nullptr) {
      // The cycles step when their symbol, left of the label, is clicked.
      QVRect<int32> frame = editor->field_menu->Frame();
      field = InWindow(editor->field_menu, frame.left + 6, (frame.top + frame.bottom) / 2);
      frame = editor->test_menu->Frame();
      test = InWindow(editor->test_menu, frame.left + 6, (frame.top + frame.bottom) / 2);
      value = Middle(editor->value_text);
    }
    fSearch->Unlock();
    if (editor == nullptr)
      return Fail("the search window has no criterion");
    Point("field", field);
    Point("test", test);
    Point("value", value);
    for (int i = 0; i < 4; i++)
      Click(fSearch, field);
    for (int i = 0; i < 2; i++)
      Click(fSearch, test);
    Click(fSearch, value);
    demo_snapshot::PostTyping(fSearch, "plan");
    demo_snapshot::SyncWindow(fSearch);
    bool chosen = false;
    if (fSearch->Lock()) {
      chosen = editor->field_menu->CurrentSelection() == kFilterSubject &&
               editor->test_menu->CurrentSelection() == kTestContains &&
               std::strcmp(editor->value_text->Text(), "plan") == 0;
      fSearch->Unlock();
    }
    if (!chosen)
      return Fail("the clicks and keys did not make the criterion Subject contains \"plan\"");
    Snapshot(fSearch, "search-criteria");

    // The folders' tab: the second tab starts where the first one ends.
    BPoint tab, row, search;
    QVTabGroup* tabs = nullptr;
    if (fSearch->Lock()) {
      tabs = dynamic_cast<QVTabGroup*>(fSearch->folders->Parent()->Parent());
      QVControl* first = tabs != nullptr ? tabs->ChildAt(0) : nullptr;
      if (tabs != nullptr && first != nullptr && first->Label() != nullptr) {
        const QVRect<int32> frame = tabs->Frame();
        const int32 width = tabs->StringSize(first->Label(), nullptr, nullptr).x + 6;
        tab = InWindow(tabs, frame.left + width + 30, frame.top + 6);
      }
      fSearch->Unlock();
    }
    if (tabs == nullptr)
      return Fail("the search window has no tabs");
    Point("folders-tab", tab);
    Click(fSearch, tab);
    Snapshot(fSearch, "search-tab");
    int32 deleted = -1;
    if (fSearch->Lock()) {
      if (tabs->CurrentSelection() == 1) {
        deleted = fSearch->folders->recherche("Deleted Mail");
        const QVRect<int32> rect = fSearch->folders->ItemRect(deleted);
        const QVPoint<int32> at =
            fSearch->folders->ConvertToListView(QVPoint<int32>(rect.left + 40, (rect.top + rect.bottom) / 2));
        row = InWindow(fSearch->folders, at.x, at.y);
      }
      fSearch->Unlock();
    }
    if (deleted < 0)
      return Fail("a click on the second tab did not show the folders");
    Point("folder", row);
    Click(fSearch, row);
    bool off = false;
    if (fSearch->Lock()) {
      off = fSearch->folders->Row(deleted)->checked == 0;
      QVControl* button = FindLabelled(fSearch->folders->Container()->Content(), "Search");
      if (button != nullptr)
        search = Middle(button);
      fSearch->Unlock();
    }
    if (!off)
      return Fail("a click on \"Deleted Mail\" left it chosen");
    Snapshot(fSearch, "search-folders");

    Point("search", search);
    Click(fSearch, search);
    {
      std::unique_lock<std::mutex> hold(fLock);
      if (!fChanged.wait_for(hold, std::chrono::seconds(60), [this] { return fEnded; }))
        return Fail("the search did not end");
    }
    ParlecSearchResultWindow* results = Results();
    demo_snapshot::SyncWindow(results);
    Snapshot(results, "results");

    BPoint second;
    int32 hits = 0;
    if (results->Lock()) {
      hits = results->liste->CountItems();
      const QVRect<int32> rect = results->liste->ItemRect(1);
      const QVPoint<int32> at =
          results->liste->ConvertToListView(QVPoint<int32>(rect.left + 60, (rect.top + rect.bottom) / 2));
      second = InWindow(results->liste, at.x, at.y);
      results->Unlock();
    }
    if (hits != 2)
      return Fail("the search found " + std::to_string(hits) + " messages, not 2");
    Point("row", second);
    Click(results, second);
    // The preview follows the selection after a short delay.
    if (!WaitFor(results, [results] {
          const char* text = results->preview_text->Text();
          return text != nullptr && std::strstr(text, "Friday") != nullptr;
        }))
      return Fail("a click on the second hit did not show it in the preview");
    demo_snapshot::SyncWindow(results);
    Snapshot(results, "result");

    PostKey(results, "f", B_COMMAND_KEY);
    BWindow* find = nullptr;
    if (!WaitFor(be_app, [&find] { return (find = demo_snapshot::FindShownWindow("Find")) != nullptr; }))
      return Fail("Command-F opened no find window");
    demo_snapshot::SyncWindow(find);
    demo_snapshot::SyncWindow(find);
    demo_snapshot::PostTyping(find, "friday");
    demo_snapshot::SyncWindow(find);
    Snapshot(find, "find");
    demo_snapshot::PostTyping(find, "\n");
    if (!WaitFor(be_app, [] { return demo_snapshot::FindShownWindow("Find") == nullptr; }))
      return Fail("Enter left the find window open");
    // The request goes from the window to the pane and on to the text.
    for (int hop = 0; hop < 3; hop++)
      demo_snapshot::SyncWindow(results);
    bool found = false;
    if (results->Lock()) {
      int32 start = 0, end = 0;
      results->preview_text->GetSelection(&start, &end);
      found = end - start == 6;
      results->Unlock();
    }
    if (!found)
      return Fail("the find window's request found nothing in the preview");
    Snapshot(results, "result-found");
    return true;
  }

  bool Fail(const std::string& why)
  {
    std::fprintf(stderr, "parlec-search-demo: %s\n", why.c_str());
    return false;
  }

  static void Point(const char* name, BPoint at)
  {
    Report(std::string("point ") + name + " " + demo_program::Point(int32(at.x), int32(at.y)));
  }

  // A click, once the window has handled it and what the click posted to
  // the window in turn (a list's selection message, a cycle's new value).
  static void Click(BWindow* window, BPoint at)
  {
    demo_snapshot::PostClick(window, at);
    demo_snapshot::SyncWindow(window);
    demo_snapshot::SyncWindow(window);
  }

  static void PostKey(BWindow* window, const char* bytes, int32 modifiers)
  {
    for (uint32 what : {B_KEY_DOWN, B_KEY_UP}) {
      BMessage key(what);
      key.AddString("bytes", bytes);
      key.AddInt32("modifiers", modifiers);
      key.AddInt32("key", 0);
      window->PostMessage(&key);
    }
    demo_snapshot::SyncWindow(window);
  }

  // Waits, holding `looper` while it asks, until `test` holds (false after
  // a minute).
  template <class Test>
  static bool WaitFor(BLooper* looper, Test test)
  {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
      if (looper->Lock()) {
        const bool done = test();
        looper->Unlock();
        if (done)
          return true;
      }
      snooze(20000);
    }
    return false;
  }

  void Snapshot(BWindow* window, const char* name)
  {
    if (!window->Lock())
      return;
    window->UpdateIfNeeded();
    const std::string path = gOptions.headless_dir + "/" + name + ".png";
    if (!demo_snapshot::WritePng(window->_BackingStore(), path))
      std::fprintf(stderr, "parlec-search-demo: cannot write %s\n", path.c_str());
    window->Unlock();
  }

  ParlecSearcherWindow* fSearch = nullptr;
  std::mutex fLock;
  std::condition_variable fChanged;
  ParlecSearchResultWindow* fResults = nullptr;
  bool fEnded = false;
  std::thread fReplay;
  std::atomic<bool> fFailed{false};
};

}  // namespace

int main(int argc, char** argv)
{
  bool known = demo_program::ReadOptions(
      argc, argv,
      {demo_program::FlagOption("--report", &gOptions.report),
       demo_program::ValueOption("--root", &gOptions.root),
       demo_program::ValueOption("--headless-dir", &gOptions.headless_dir)});
  if (!known) {
    std::fprintf(stderr, "usage: parlec-search-demo [--root DIR] [--report] [--headless-dir DIR]\n");
    return 2;
  }
  // The dates show in one zone whatever the machine's.
  setenv("TZ", "UTC", 1);
  tzset();
  std::string root = gOptions.root;
  const bool own_root = root.empty();
  if (own_root) {
    char pattern[] = "/tmp/parlec-search-demo-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      std::perror("parlec-search-demo: mkdtemp");
      return 1;
    }
    root = pattern;
  } else {
    std::error_code error;
    std::filesystem::remove_all(root, error);
    std::filesystem::create_directories(root, error);
  }
  setenv("VANDORAL_ROOT", root.c_str(), 1);
  if (!gOptions.headless_dir.empty())
    setenv("VANDORAL_DISPLAY", "headless", 1);
  auto app = std::make_unique<DemoApplication>();
  app->Run();
  const bool failed = app->Failed();
  app.reset();
  if (own_root) {
    std::error_code error;
    std::filesystem::remove_all(root, error);
  }
  return failed ? 1 : 0;
}
