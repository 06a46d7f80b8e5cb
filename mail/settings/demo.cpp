// parlec-prefs-demo: the mail client's preferences window alone, loaded
// with factory settings and with date samples from a clock that stands
// still, so that every run draws the same pixels.
//
//   --report            prints the screen point of each page list entry
//                       ("entry N X Y"), then "ready" once the window is
//                       drawn, and "page N" each time a page is shown; on
//                       the MimeTypes page the points of its gadgets
//                       ("mime-sign", "mime-png", "mime-radio", "mime-app",
//                       "apply", "cancel"), and the record of "image/png"
//                       and what the page shows as they change
//                       ("mime-record MODE NAME", "mime-shown TYPE RADIO
//                       NAME"); a closed window is shown again, as the
//                       menu command would ("reopened"), so the program
//                       runs until it is stopped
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
#include "ParlecPrefsMimeTypes.h"
#include "ParlecPrefsWindow.h"
#include "ParlecWrappers.h"
#include "QVPopFile.h"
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
    // A settings folder of its own, so that Apply writes its file.
    if (BDirectory* folder = setting_directory(PARLEC_SIGNATURE, true)) {
      dossier_settings = *folder;
      delete folder;
    }
    preferences = new Preferences;
    preferences->demarrage();
    liste_addressbook = new AddressBookList;
    liste_addressbook->ajouter("Main Address Book", -1, 0, -1, false);
    liste_addressbook->ajouter("Friends", -1, 1, -1, false);
    liste_mime = new ParlecMimeTypesList;
    for (const char* type : {"application/pdf", "image/gif", "image/png", "image/jpeg",
                             "text/plain", "text/html", "audio/x-wav"})
      liste_mime->ajouter(type);
    fWindow = new ParlecPrefsWindow();
    // With --report a closed window comes back, as the menu command brings
    // it back in the client; the test ends the program.
    if (!gOptions.report) fWindow->AddCommonFilter(new demo_snapshot::QuitWithWindow());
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
    bool hidden = fWindow->IsHidden();
    fWindow->Unlock();
    if (hidden) {
      fWindow->Show();
      demo_snapshot::SyncWindow(fWindow);
      demo_snapshot::Report("reopened");
    }
    if (shown != fShown) {
      fShown = shown;
      demo_snapshot::SyncWindow(fWindow);
      demo_snapshot::Report("page " + std::to_string(shown));
      if (shown == 7) ReportMimeTypes();
    }
    ReportMimeState();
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

  // Screen points of the MimeTypes page's gadgets.
  void ReportMimeTypes() {
    if (!fWindow->Lock()) return;
    BRect window = fWindow->Frame();
    auto point = [&](int32 x, int32 y) {
      return demo_program::Point(int32(window.left) + x, int32(window.top) + y);
    };
    auto centre = [&](QVControl* gadget, int32 fromLeft) {
      QVRect<int32> f = gadget->Frame();
      return point(fromLeft >= 0 ? f.left + fromLeft : (f.left + f.right) / 2,
                   (f.top + f.bottom) / 2);
    };
    ParlecPrefsMimeTypesList* tree = fWindow->mime_tree;
    QVRect<int32> frame = tree->Frame();
    QVListItem* first = tree->ItemAt(0);
    int32 height = first != nullptr ? first->Height() : 18;
    int32 indent = first != nullptr ? first->IndentWidth() : 16;
    // Rows: application, image (its sign), and once image is open, png.
    demo_snapshot::Report("mime-sign " + point(frame.left + 4 + indent / 2,
                                               frame.top + 2 + height + height / 2));
    demo_snapshot::Report("mime-png " + point(frame.left + 60, frame.top + 2 + 3 * height +
                                                                   height / 2));
    demo_snapshot::Report("mime-radio " + centre(fWindow->mime_open[2], 8));
    demo_snapshot::Report("mime-app " + centre(fWindow->mime_app, 8));
    demo_snapshot::Report("apply " + centre(fWindow->apply_button, -1));
    demo_snapshot::Report("cancel " + centre(fWindow->cancel_button, -1));
    fWindow->Unlock();
  }

  // The record of "image/png" and what the page shows, told when changed.
  void ReportMimeState() {
    std::string record, shown;
    if (liste_mime != nullptr && liste_mime->Lock()) {
      if (ParlecMimeTypesListItem* png = liste_mime->Record(liste_mime->recherche_type("image/png")))
        record = "mime-record " + std::to_string(png->open_mode) + " " +
                 png->open_app_signature.Text();
      liste_mime->Unlock();
    }
    if (!fWindow->Lock()) return;
    int32 radio = -1;
    for (int32 i = 0; i < 3; i++)
      if (fWindow->mime_open[i]->Value()) radio = i;
    char app[256] = "-";
    if (fWindow->mime_app->CountLabels() > 0)
      fWindow->mime_app->GetLabel(fWindow->mime_app->CurrentSelection(), app);
    const char* name = fWindow->mime_name->Label();
    shown = std::string("mime-shown ") + (name != nullptr && name[0] != 0 ? name : "-") + " " +
            std::to_string(radio) + " " + app;
    fWindow->Unlock();
    if (record != fRecord) demo_snapshot::Report(fRecord = record);
    if (shown != fMimeShown) demo_snapshot::Report(fMimeShown = shown);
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
  std::string fRecord, fMimeShown;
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
  // The sample types are not the user's: they are not written.
  dossier_settings = BDirectory();
  delete liste_mime;
  liste_mime = nullptr;
  delete liste_addressbook;
  liste_addressbook = nullptr;
  return 0;
}
