// parlec-prefs-demo: the mail client's preferences window alone, loaded
// with factory settings and with date samples from a clock that stands
// still, so that every run draws the same pixels.
//
//   --report            prints the screen point of each page list entry
//                       ("entry N X Y"), then "ready" once the window is
//                       drawn, and "page N" each time a page is shown
//   --headless-dir DIR  draws on the headless display, shows the twelve
//                       pages in order, writes each to DIR/page-N.png and
//                       quits
//
// The MimeTypes page lists a few sample types, and the Replying page's
// picker two sample address books.
//   --measure           times, on the headless display, building the window
//                       with its first load ('pval'), a showing and an Apply
//                       (store, write, 'brpf'), prints the times and quits
#include <cstdio>
#include <memory>
#include <string>

#include "AppDefs.h"
#include "Directory.h"
#include "OS.h"
#include "Application.h"
#include "DemoProgram.h"
#include "DemoSnapshot.h"
#include "AddressBookList.h"
#include "ParlecGlobals.h"
#include "ParlecMimeTypesList.h"
#include "ParlecPrefsWindow.h"
#include "Preferences.h"

namespace {

struct Options {
  bool report = false;
  bool measure = false;
  std::string headless_dir;
} gOptions;

time_t FixedClock() { return 1772636767; }

class DemoApplication : public BApplication {
public:
  DemoApplication() : BApplication("application/x-vnd.Vandoral-ParlecPrefsDemo") {}

  void ReadyToRun() override {
    ParlecPrefsWindow::sample_clock = FixedClock;
    if (gOptions.measure) {
      Measure();
      PostMessage(B_QUIT_REQUESTED);
      return;
    }
    preferences = new Preferences;
    liste_addressbook = new AddressBookList;
    liste_addressbook->ajouter("Main Address Book", -1, 0, -1, false);
    liste_addressbook->ajouter("Friends", -1, 1, -1, false);
    liste_mime = new ParlecMimeTypesList;
    for (const char* type : {"application/pdf", "image/gif", "image/png", "image/jpeg",
                             "text/plain", "text/html", "audio/x-wav"})
      liste_mime->ajouter(type);
    fWindow = new ParlecPrefsWindow();
    fWindow->AddCommonFilter(new demo_snapshot::QuitWithWindow());
    fWindow->PostMessage('pval');
    fWindow->Show();
    demo_snapshot::SyncWindow(fWindow);
    if (!gOptions.headless_dir.empty()) {
      for (int32 page = 0; page < PrefsListView::kPages; page++) {
        Select(page);
        Write(page);
      }
      PostMessage(B_QUIT_REQUESTED);
      return;
    }
    if (gOptions.report) {
      ReportEntries();
      demo_snapshot::Report("ready");
      fWatch = std::make_unique<demo_program::Ticker>();
      fWatch->Start(this, 'tick');
    }
  }

  void MessageReceived(BMessage* message) override {
    if (message->what != 'tick') {
      BApplication::MessageReceived(message);
      return;
    }
    if (!fWindow->Lock()) return;
    int32 shown = fWindow->liste->CurrentSelection();
    fWindow->Unlock();
    if (shown != fShown) {
      fShown = shown;
      demo_snapshot::SyncWindow(fWindow);
      demo_snapshot::Report("page " + std::to_string(shown));
    }
  }

  bool QuitRequested() override {
    fWatch.reset();
    on_quitte = true;
    if (fWindow != nullptr && fWindow->Lock()) fWindow->Quit();
    fWindow = nullptr;
    return true;
  }

private:
  static std::string Milliseconds(bigtime_t from, bigtime_t to) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", double(to - from) / 1000.0);
    return text;
  }

  void Measure() {
    if (BDirectory* folder = setting_directory(PARLEC_SIGNATURE, true)) {
      dossier_settings = *folder;
      delete folder;
    }
    preferences = new Preferences;
    preferences->demarrage();
    preferences->lire();
    for (int round = 0; round < 3; round++) {
      bigtime_t start = system_time();
      fWindow = new ParlecPrefsWindow();
      fWindow->PostMessage('pval');
      demo_snapshot::SyncWindow(fWindow);
      bigtime_t built = system_time();
      fWindow->Show();
      demo_snapshot::SyncWindow(fWindow);
      bigtime_t shown = system_time();
      fWindow->PostMessage('appy');
      demo_snapshot::SyncWindow(fWindow);
      bigtime_t applied = system_time();
      demo_snapshot::Report("round " + std::to_string(round) + ": built with 'pval' " +
                            Milliseconds(start, built) + ", shown " + Milliseconds(built, shown) +
                            ", applied " + Milliseconds(shown, applied));
      on_quitte = true;
      if (fWindow->Lock()) fWindow->Quit();
      on_quitte = false;
      fWindow = nullptr;
    }
  }

  void Select(int32 page) {
    if (!fWindow->Lock()) return;
    fWindow->liste->Select(page, true);
    fWindow->Unlock();
    demo_snapshot::SyncWindow(fWindow);
  }

  void Write(int32 page) {
    if (!fWindow->Lock()) return;
    fWindow->UpdateIfNeeded();
    std::string path = gOptions.headless_dir + "/page-" + std::to_string(page) + ".png";
    if (!demo_snapshot::WritePng(fWindow->_BackingStore(), path))
      std::fprintf(stderr, "parlec-prefs-demo: cannot write %s\n", path.c_str());
    fWindow->Unlock();
  }

  void ReportEntries() {
    if (!fWindow->Lock()) return;
    PrefsListView* list = fWindow->liste;
    BRect frame = fWindow->Frame();
    int32 top = list->Frame().top;
    for (int32 i = 0; i < list->CountItems(); i++) {
      int32 height = list->ItemAt(i)->Height();
      demo_snapshot::Report("entry " + std::to_string(i) + " " +
                            demo_program::Point(int32(frame.left) + list->Frame().left + 20,
                                                int32(frame.top) + top + height / 2 + 2));
      top += height;
    }
    fWindow->Unlock();
  }

  ParlecPrefsWindow* fWindow = nullptr;
  std::unique_ptr<demo_program::Ticker> fWatch;
  int32 fShown = -1;
};

}  // namespace

int main(int argc, char** argv) {
  bool known = demo_program::ReadOptions(
      argc, argv,
      {demo_program::FlagOption("--report", &gOptions.report),
       demo_program::FlagOption("--measure", &gOptions.measure),
       demo_program::ValueOption("--headless-dir", &gOptions.headless_dir)});
  if (!known) {
    std::fprintf(stderr, "usage: parlec-prefs-demo [--report] [--measure] [--headless-dir DIR]\n");
    return 2;
  }
  if (!gOptions.headless_dir.empty() || gOptions.measure) setenv("VANDORAL_DISPLAY", "headless", 1);
  auto app = std::make_unique<DemoApplication>();
  app->Run();
  app.reset();
  delete preferences;
  preferences = nullptr;
  delete liste_mime;
  liste_mime = nullptr;
  delete liste_addressbook;
  liste_addressbook = nullptr;
  return 0;
}
