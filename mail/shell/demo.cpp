// parlec-shell-demo: the mail client's shell windows with sample content:
// a shared menu window with its eight menus, the log window with a line of
// each type, the password prompt, the please-wait window, the new-mail
// notice, the splash window and the about box.
//
//   --fixed         the same picture every run: the log's clock, the
//                   credits' position and the busy indicator stand still,
//                   and the new-mail notice stays
//   --report        prints "ready" once everything is drawn, the screen
//                   points of the menu titles and of the password field,
//                   "menus opened N" each time the menu bar opens and
//                   "password answered N characters" (never the password)
//   --password-only only the shared window and the password prompt (the
//                   please-wait window is modal and would take the keys)
//   --measure       times, on the headless display, the refresh of the menu
//                   bar with 1,000 folders, 50 accounts and 20 windows, and
//                   a new line in a log of 100,000 lines, prints the times
//                   and quits
//   --headless-dir DIR  draws on the headless display, writes each window
//                   to DIR/NAME.png (and the prompt holding "s3cret" to
//                   password-typed.png) and quits
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AppDefs.h"
#include "Bitmap.h"
#include "Application.h"
#include "DemoProgram.h"
#include "DemoSnapshot.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "ParlecAccounts.h"
#include "ParlecGlobals.h"
#include "ParlecMenu.h"
#include "ParlecShellServices.h"
#include "ParlecLogWindow.h"
#include "ParlecMailWindow.h"
#include "ParlecSmallWindows.h"
#include "ParlecSplash.h"
#include "ParlecWrappers.h"
#include "Preferences.h"
#include "QVBusyView.h"
#include "QVLabel.h"

namespace {

struct Options {
  bool fixed = false;
  bool report = false;
  bool password_only = false;
  bool measure = false;
  std::string headless_dir;
} gOptions;

void Report(const std::string& line) {
  if (gOptions.report || !gOptions.headless_dir.empty()) demo_snapshot::Report(line);
}

time_t FixedClock() { return 1700000000; }

// The shared window, telling each opening of its menu bar.
class DemoMailWindow : public ParlecMailWindow {
public:
  DemoMailWindow()
      : ParlecMailWindow(QVRect<int32>(10, 30, 510, 330), "Parlec Shell Demo", true, true,
                         B_TITLED_WINDOW_LOOK, 0, 0) {
    content->AddChild(new ParlecLabel("The shared menus of the mail client", 0), nullptr);
    // Room for the whole menu bar: the window takes the size of its content.
    content->AddChild(new ParlecSpacer(QVPoint<int32>(480, 200), false), nullptr);
    AddCommonFilter(new demo_snapshot::QuitWithWindow());
  }

  void MenusBeginning() override {
    ParlecMailWindow::MenusBeginning();
    Report("menus opened " + std::to_string(++fOpened));
  }

private:
  int fOpened = 0;
};

// A picture file for the new-mail notice: bands of colour, written once
// beside the demo's other files.
std::string NoticePicture() {
  std::string folder = !gOptions.headless_dir.empty() ? gOptions.headless_dir : "/tmp";
  std::string path = folder + "/parlec-shell-demo-notice.png";
  BBitmap picture(BRect(0, 0, 319, 39), B_RGBA32);
  auto* bits = static_cast<uint8*>(picture.Bits());
  for (int32 y = 0; y < 40; y++) {
    for (int32 x = 0; x < 320; x++) {
      uint8* pixel = bits + y * picture.BytesPerRow() + x * 4;
      int band = x / 40;
      pixel[0] = uint8(band * 30);         // blue
      pixel[1] = uint8(120 + band * 15);   // green
      pixel[2] = uint8(230 - band * 25);   // red
      pixel[3] = 255;
    }
  }
  demo_snapshot::WritePng(&picture, path);
  return path;
}

void Place(BWindow* window, float x, float y) {
  if (!window->Lock()) return;
  window->MoveTo(x, y);
  window->Unlock();
}

class DemoApplication : public BApplication {
public:
  DemoApplication() : BApplication("application/x-vnd.Vandoral-ParlecShellDemo") {}

  void ReadyToRun() override {
    if (gOptions.measure) {
      Measure();
      PostMessage(B_QUIT_REQUESTED);
      return;
    }
    if (gOptions.fixed || !gOptions.headless_dir.empty()) {
      parlec_log_clock = FixedClock;
      ParlecYouHaveMailWindow::close_delay = 3600000000LL;
    }
    preferences = new Preferences;

    fMain = new DemoMailWindow();
    fMain->Show();

    fPassword = new ParlecPasswordWindow(&fAnswer);
    Place(fPassword, 10, 610);
    fAsker = std::thread([this] {
      fPassword->Go("Home");
      Report("password answered " + std::to_string(fAnswer.Text() != nullptr ? strlen(fAnswer.Text()) : 0) +
             " characters");
    });

    if (!gOptions.password_only) {
      fenetre_log = new ParlecLogWindow(QVRect<int32>(10, 370, 510, 570));
      Place(fenetre_log, 10, 370);
      add_log("POP3", "connected to pop.example.org", 0);
      add_log("filter", "moved 3 messages to Work", 1);
      add_log("filter", "checked the address book Friends", 2);
      add_log("notification", "You have 3 new messages", 3);
      add_log("SMTP", "a line of another type", 7);
      demo_snapshot::SyncWindow(fenetre_log);

      fMail = new ParlecYouHaveMailWindow(NoticePicture().c_str());
      Place(fMail, 10, 680);

      splash_screen = new ParlecSplashWindow();
      update_status_splashscreen("Loading Bitmaps\xE2\x80\xA6");
      Place(splash_screen, 525, 370);

      fAbout = new ParlecAboutBoxWindow();
      Place(fAbout, 525, 30);
      if (gOptions.fixed || !gOptions.headless_dir.empty()) {
        // The credits at one position, standing still.
        if (fAbout->Lock()) {
          fAbout->view->scroll = 60;
          fAbout->view->Pulse();
          fAbout->SetPulseRate(0);
          fAbout->Unlock();
        }
      }

      fWait = new ParlecWaitWindow("Connecting\xE2\x80\xA6", 10);
      fWait->Update(4);
      Place(fWait, 320, 560);
      if ((gOptions.fixed || !gOptions.headless_dir.empty()) && fWait->Lock()) {
        fWait->busy_view->Stop();
        fWait->Unlock();
      }
    }

    std::vector<BWindow*> shown = {fMain, fPassword};
    for (BWindow* window : {static_cast<BWindow*>(fenetre_log), static_cast<BWindow*>(fMail),
                            static_cast<BWindow*>(splash_screen), static_cast<BWindow*>(fAbout),
                            static_cast<BWindow*>(fWait)})
      if (window != nullptr) shown.push_back(window);
    for (BWindow* window : shown) demo_snapshot::SyncWindow(window);
    ReportPoints();
    Report("ready");

    if (!gOptions.headless_dir.empty()) {
      WriteSnapshot(fMain, "main.png");
      WriteSnapshot(fPassword, "password.png");
      if (fenetre_log != nullptr) {
        WriteSnapshot(fenetre_log, "log.png");
        WriteSnapshot(fMail, "newmail.png");
        WriteSnapshot(splash_screen, "splash.png");
        WriteSnapshot(fAbout, "about.png");
        WriteSnapshot(fWait, "wait.png");
      }
      // Typed as the display test types it.
      demo_snapshot::PostTyping(fPassword, "s3cret");
      demo_snapshot::SyncWindow(fPassword);
      WriteSnapshot(fPassword, "password-typed.png");
      PostMessage(B_QUIT_REQUESTED);
    }
  }

  bool QuitRequested() override {
    // The prompt goes: its thread ends with an empty answer.
    if (fPassword != nullptr && fPassword->Lock()) fPassword->Quit();
    fPassword = nullptr;
    if (fAsker.joinable()) fAsker.join();
    if (splash_screen != nullptr) splash_screen->may_quit = true;
    on_quitte = true;
    return BApplication::QuitRequested();
  }

private:
  // Median of `runs` timings of `work`, in milliseconds.
  static double Median(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; i++) {
      bigtime_t start = system_time();
      work();
      times.push_back(double(system_time() - start) / 1000.0);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  }

  void Measure() {
    preferences = new Preferences;
    liste_mail_accounts = new ParlecMailAccountsList;
    for (int i = 0; i < 50; i++) {
      auto* account = new ParlecMailAccountData;
      account->account_name = ("Account " + std::to_string(i)).c_str();
      liste_mail_accounts->AddItem(account);
    }
    // The folder tree as the main window's view builds it: 1,000 folders,
    // 100 at the top with 9 sub-folders each.
    shell_services().count_favorites = [] { return int32(5); };
    shell_services().folder_menu = [](ParlecMenu* menu, uint32 code) {
      while (BMenuItem* item = menu->RemoveItem(int32(0))) delete item;
      for (int top = 0; top < 100; top++) {
        auto* sub = new ParlecMenu(("Folder " + std::to_string(top)).c_str(), true);
        for (int child = 0; child < 9; child++)
          sub->AddItem(new BMenuItem(("Sub " + std::to_string(child)).c_str(), new BMessage(code)));
        menu->AddItem(new BMenuItem(sub, new BMessage(code)));
      }
    };
    fMain = new DemoMailWindow();
    fMain->Show();
    std::vector<BWindow*> others;
    for (int i = 0; i < 19; i++) {
      auto* window = new ParlecWindow(QVRect<int32>(20 + i, 20 + i, 220 + i, 120 + i),
                                      ("Window " + std::to_string(i)).c_str(), 0);
      window->Show();
      others.push_back(window);
    }
    double menus = 0;
    if (fMain->Lock()) {
      menus = Median(21, [this] { fMain->refresh_menus(false); });
      fMain->Unlock();
    }
    demo_snapshot::Report("menu bar refresh (1,000 folders, 50 accounts, 20 windows): " +
                          std::to_string(menus) + " ms");

    fenetre_log = new ParlecLogWindow(QVRect<int32>(10, 370, 510, 570));
    add_log("POP3", "first line", 0);
    demo_snapshot::SyncWindow(fenetre_log);
    if (fenetre_log->Lock()) {
      for (int i = 0; i < 100000; i++)
        fenetre_log->liste->AddItem(new ParlecListItemLog("POP3 : a line", "now", i % 4), -1, false);
      fenetre_log->liste->RedrawSelf();
      fenetre_log->Unlock();
    }
    demo_snapshot::SyncWindow(fenetre_log);
    double line = Median(21, [] {
      add_log("SMTP", "one more line", 0);
      demo_snapshot::SyncWindow(fenetre_log);
    });
    demo_snapshot::Report("new line in a log of 100,000 lines, drawn: " + std::to_string(line) + " ms");
    for (BWindow* window : others)
      if (window->Lock()) window->Quit();
  }

  void ReportPoints() {
    if (!fMain->Lock()) return;
    for (int32 i = 0; i < fMain->menu_bar->CountItems(); i++) {
      BRect frame = fMain->menu_bar->ConvertToScreen(fMain->menu_bar->ItemAt(i)->Frame());
      Report(std::string("menu ") + fMain->menu_bar->ItemAt(i)->Label() + " " +
             demo_program::Point(int32((frame.left + frame.right) / 2),
                                 int32((frame.top + frame.bottom) / 2)));
    }
    fMain->Unlock();
    if (!fPassword->Lock()) return;
    // The middle of the field itself: the buttons share its row.
    BRect where = fPassword->Frame();
    QVRect<int32> field = fPassword->field->Frame();
    Report("password field " + demo_program::Point(int32(where.left) + (field.left + field.right) / 2,
                                                   int32(where.top) + (field.top + field.bottom) / 2));
    fPassword->Unlock();
  }

  void WriteSnapshot(BWindow* window, const char* name) {
    if (window == nullptr || !window->Lock()) return;
    window->UpdateIfNeeded();
    std::string path = gOptions.headless_dir + "/" + name;
    if (!demo_snapshot::WritePng(window->_BackingStore(), path))
      std::fprintf(stderr, "parlec-shell-demo: cannot write %s\n", path.c_str());
    window->Unlock();
  }

  DemoMailWindow* fMain = nullptr;
  ParlecPasswordWindow* fPassword = nullptr;
  ParlecYouHaveMailWindow* fMail = nullptr;
  ParlecAboutBoxWindow* fAbout = nullptr;
  ParlecWaitWindow* fWait = nullptr;
  String fAnswer;
  std::thread fAsker;
};

// The shell alone has no address book, stationery, add-ons, folder tree or
// search windows: the demo's menus show them empty.
void InstallDemoServices() {
  ParlecShellServices& services = shell_services();
  auto empty = [](BMenu* menu, uint32) {
    while (BMenuItem* item = menu->RemoveItem(int32(0))) delete item;
  };
  services.count_favorites = [] { return int32(0); };
  services.favorites_menu = empty;
  services.count_stationery = [] { return int32(0); };
  services.stationery_menu = empty;
  services.addon_lists_exist = [] { return false; };
  services.count_addons = [] { return int32(0); };
  services.text_addons_menu = [](BMenu*) { return int32(0); };
  services.folder_menu = [empty](ParlecMenu* menu, uint32 code) { empty(menu, code); };
  services.open_addon_window = []() -> BWindow* { return nullptr; };
  services.open_finder_window = [](BWindow*) {};
  services.open_searcher_window = [](bool) {};
}

}  // namespace

int main(int argc, char** argv) {
  bool known = demo_program::ReadOptions(
      argc, argv,
      {demo_program::FlagOption("--fixed", &gOptions.fixed),
       demo_program::FlagOption("--report", &gOptions.report),
       demo_program::FlagOption("--password-only", &gOptions.password_only),
       demo_program::FlagOption("--measure", &gOptions.measure),
       demo_program::ValueOption("--headless-dir", &gOptions.headless_dir)});
  if (!known) {
    std::fprintf(stderr,
                 "usage: parlec-shell-demo [--fixed] [--report] [--password-only] "
                 "[--measure] [--headless-dir DIR]\n");
    return 2;
  }
  if (!gOptions.headless_dir.empty() || gOptions.measure) setenv("VANDORAL_DISPLAY", "headless", 1);
  open_ParlecLogger();
  InstallDemoServices();
  auto app = std::make_unique<DemoApplication>();
  app->Run();
  app.reset();
  close_ParlecLogger();
  return 0;
}
