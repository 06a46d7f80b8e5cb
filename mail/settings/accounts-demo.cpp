// parlec-accounts-demo: the accounts window with three sample accounts,
// and the mail and news account editors on them, alone and with fixed
// content, so that every run draws the same pixels.
//
//   --show WHAT         shows the accounts window ("accounts"), or it and an
//                       editor on the first account at one page: "mail-N"
//                       (N 0 to 6; page 3 in an IMAP account's editor) or
//                       "news-N" (N 0 to 4); prints "ready" once drawn
//   --show-each WHAT,.. shows each of those in turn, in one run: prints
//                       "ready WHAT" once one is drawn, goes on to the next
//                       when a line is read on standard input, and quits at
//                       the end of its input
//   --headless-dir DIR  draws each of those on the headless display into
//                       DIR/WHAT.png and quits
//   --measure           times, on the headless display, rebuilding the rows
//                       of 200 accounts and opening a mail account editor
//                       on an account, prints the times and quits
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AppDefs.h"
#include "Application.h"
#include "DemoProgram.h"
#include "DemoSnapshot.h"
#include "Directory.h"
#include "OS.h"
#include "ParlecAccountWindow.h"
#include "ParlecAccounts.h"
#include "ParlecGlobals.h"
#include "ParlecSaisieMailAccountWindow.h"
#include "ParlecSaisieNewsAccountWindow.h"
#include "ParlecShellServices.h"
#include "Preferences.h"
#include "ParlecWrappers.h"
#include "QVTabGroup.h"

namespace {

struct Options {
  bool measure = false;
  std::string show;
  std::string show_each;
  std::string headless_dir;
} gOptions;

void Sample(const char* name, int8 type, int8 isDefault, int8 active) {
  auto* record = new ParlecMailAccountData;
  record->account_name = name;
  record->type = type;
  record->par_default = isDefault;
  record->active = active;
  record->name = "Ann Example";
  record->email = "ann@example.org";
  record->account = "ann";
  record->password = "sample";
  record->POP3_server = "pop.example.org";
  record->IMAP_server = "imap.example.org";
  record->SMTP_server = "smtp.example.org";
  record->signature = "None";
  liste_mail_accounts->AddItem(record);
}

class DemoApplication : public BApplication {
public:
  DemoApplication() : BApplication("application/x-vnd.Vandoral-ParlecAccountsDemo") {}

  void ReadyToRun() override {
    preferences = new Preferences;
    // The sample accounts live in memory only: nothing is written.
    liste_mail_accounts = new ParlecMailAccountsList;
    liste_mail_accounts->MakeEmpty(true);
    liste_news_accounts = new ParlecNewsAccountsList;
    liste_news_accounts->MakeEmpty(true);
    if (gOptions.measure) {
      Measure();
      PostMessage(B_QUIT_REQUESTED);
      return;
    }
    Sample("Work", 0, 1, 1);
    Sample("Home", 0, 0, 1);
    Sample("Archive", 1, 0, 0);
    auto* news = new ParlecNewsAccountData;
    news->account_name = "News";
    news->NNTP_server = "news.example.org";
    liste_news_accounts->AddItem(news);
    fWindow = new ParlecAccountWindow();
    fenetre_account = fWindow;
    if (!gOptions.headless_dir.empty()) {
      std::vector<std::string> all = {"accounts"};
      for (int i = 0; i < 7; i++) all.push_back("mail-" + std::to_string(i));
      for (int i = 0; i < 5; i++) all.push_back("news-" + std::to_string(i));
      for (const std::string& what : all) {
        BWindow* shown = Open(what);
        Write(shown, gOptions.headless_dir + "/" + what + ".png");
        Close(shown);
      }
      PostMessage(B_QUIT_REQUESTED);
      return;
    }
    if (!gOptions.show_each.empty()) {
      std::istringstream list(gOptions.show_each);
      for (std::string what; std::getline(list, what, ',');)
        if (!what.empty()) fEach.push_back(what);
      ShowNext();
      // Each line read shows the next view; the end of the input, or of
      // the views, ends the program. The thread ends with its input, before
      // the application it posts to goes.
      fSteps = std::thread([] {
        for (std::string line; std::getline(std::cin, line);) be_app->PostMessage(kNext);
        be_app->PostMessage(B_QUIT_REQUESTED);
      });
      return;
    }
    BWindow* shown = Open(gOptions.show.empty() ? "accounts" : gOptions.show);
    ReportPoints(shown);
    demo_snapshot::Report("ready");
  }

  void MessageReceived(BMessage* message) override {
    if (message->what == kNext) {
      ShowNext();
      return;
    }
    BApplication::MessageReceived(message);
  }

  // Waits for the thread that reads the steps, which ends with its input.
  void JoinSteps() {
    if (fSteps.joinable()) fSteps.join();
  }

  bool QuitRequested() override {
    on_quitte = true;
    for (int32 i = CountWindows() - 1; i >= 0; i--) {
      BWindow* window = WindowAt(i);
      if (window != nullptr && window != fWindow && window->Lock()) window->Quit();
    }
    if (fWindow != nullptr && fWindow->Lock()) fWindow->Quit();
    fWindow = nullptr;
    fenetre_account = nullptr;
    return true;
  }

private:
  static constexpr uint32 kNext = 'next';

  // Closes the view shown by --show-each and shows the next one.
  void ShowNext() {
    if (fShown != nullptr) Close(fShown);
    fShown = nullptr;
    if (fNext >= fEach.size()) return;
    const std::string what = fEach[fNext++];
    fShown = Open(what);
    demo_snapshot::Report("ready " + what);
  }

  // Shows the accounts window, and an editor at a page when asked; answers
  // the window to picture.
  BWindow* Open(const std::string& what) {
    fWindow->Show();
    demo_snapshot::SyncWindow(fWindow);
    if (what == "accounts") return fWindow;
    const bool news = what.compare(0, 5, "news-") == 0;
    const int32 page = std::stoi(what.substr(what.find('-') + 1));
    BWindow* editor;
    QVTabGroup* tabs;
    if (news) {
      auto* e = new ParlecSaisieNewsAccountWindow();
      BMessage m('moan');
      m.AddPointer("pointeur", liste_news_accounts->Record(0));
      m.AddInt32("pointeur_int32", 0);
      e->PostMessage(&m);
      editor = e;
      tabs = e->tabs;
    } else {
      const int32 index = page == ParlecSaisieMailAccountWindow::kImap ? 2 : 0;
      ParlecMailAccountData* record = liste_mail_accounts->Record(index);
      auto* e = new ParlecSaisieMailAccountWindow(record->type == 0 ? 0 : 1);
      BMessage m('moam');
      m.AddPointer("pointeur", record);
      m.AddInt32("pointeur_int32", index);
      e->PostMessage(&m);
      editor = e;
      tabs = e->tabs;
    }
    demo_snapshot::SyncWindow(editor);
    if (editor->Lock()) {
      tabs->Select(page);
      editor->Unlock();
    }
    demo_snapshot::SyncWindow(editor);
    return editor;
  }

  // "point NAME X Y": screen points of the rows and buttons of the accounts
  // window, or of the editor's account name field and OK button.
  void ReportPoints(BWindow* shown) {
    auto point = [](BWindow* window, const char* name, QVControl* gadget, int32 dx) {
      if (!window->Lock()) return;
      QVRect<int32> frame = gadget->Frame();
      BRect where = window->Frame();
      demo_snapshot::Report(std::string("point ") + name + " " +
                            demo_program::Point(int32(where.left) + frame.left + dx,
                                                int32(where.top) + (frame.top + frame.bottom) / 2));
      window->Unlock();
    };
    if (auto* e = dynamic_cast<ParlecSaisieMailAccountWindow*>(shown)) {
      point(e, "name", e->account_name->TextObject(), 10);
      point(e, "ok", e->ok, 10);
      return;
    }
    for (int32 i = 0; i < fWindow->liste->CountItems(); i++)
      point(fWindow, ("row-" + std::to_string(i)).c_str(), fWindow->liste->Row(i)->radio, 100);
    point(fWindow, "add", fWindow->add, 10);
    point(fWindow, "up", fWindow->up, 10);
  }

  void Close(BWindow* window) {
    if (window == fWindow) return;
    if (window->Lock()) window->Quit();
  }

  void Write(BWindow* window, const std::string& path) {
    if (!window->Lock()) return;
    window->UpdateIfNeeded();
    if (!demo_snapshot::WritePng(window->_BackingStore(), path))
      std::fprintf(stderr, "parlec-accounts-demo: cannot write %s\n", path.c_str());
    window->Unlock();
  }

  static std::string Milliseconds(bigtime_t time) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", double(time) / 1000.0);
    return text;
  }

  void Measure() {
    for (int i = 0; i < 200; i++) Sample(("Account " + std::to_string(i)).c_str(), 0, i == 0, 1);
    fWindow = new ParlecAccountWindow();
    fenetre_account = fWindow;
    fWindow->Show();
    demo_snapshot::SyncWindow(fWindow);
    for (int round = 0; round < 5; round++) {
      bigtime_t start = system_time();
      fWindow->mise_a_jour();
      bigtime_t rebuilt = system_time();
      auto* editor = new ParlecSaisieMailAccountWindow(0);
      BMessage m('moam');
      m.AddPointer("pointeur", liste_mail_accounts->Record(round));
      m.AddInt32("pointeur_int32", round);
      editor->PostMessage(&m);
      demo_snapshot::SyncWindow(editor);
      bigtime_t opened = system_time();
      demo_snapshot::Report("round " + std::to_string(round) + ": rows of 200 accounts rebuilt in " +
                            Milliseconds(rebuilt - start) + ", mail account editor opened in " +
                            Milliseconds(opened - rebuilt));
      if (editor->Lock()) editor->Quit();
    }
  }

  ParlecAccountWindow* fWindow = nullptr;
  std::vector<std::string> fEach;
  size_t fNext = 0;
  BWindow* fShown = nullptr;
  std::thread fSteps;
};

}  // namespace

int main(int argc, char** argv) {
  bool known = demo_program::ReadOptions(
      argc, argv,
      {demo_program::FlagOption("--measure", &gOptions.measure),
       demo_program::ValueOption("--show", &gOptions.show),
       demo_program::ValueOption("--show-each", &gOptions.show_each),
       demo_program::ValueOption("--headless-dir", &gOptions.headless_dir)});
  if (!known) {
    std::fprintf(stderr,
                 "usage: parlec-accounts-demo [--show WHAT | --show-each WHAT,...] [--measure] "
                 "[--headless-dir DIR]\n");
    return 2;
  }
  if (!gOptions.headless_dir.empty() || gOptions.measure) setenv("VANDORAL_DISPLAY", "headless", 1);
  auto app = std::make_unique<DemoApplication>();
  app->Run();
  app->JoinSteps();
  app.reset();
  // The samples are not written over the user's accounts.
  liste_mail_accounts->MakeEmpty(true);
  liste_news_accounts->MakeEmpty(true);
  delete liste_mail_accounts;
  liste_mail_accounts = nullptr;
  delete liste_news_accounts;
  liste_news_accounts = nullptr;
  delete preferences;
  preferences = nullptr;
  return 0;
}
