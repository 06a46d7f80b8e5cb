// parlec-folder-windows-demo: the folder and news windows with sample
// content in a scratch root: the folder properties window (a picture
// dropped on its icon well), the newsgroup information window, the news
// server information window and the subscription window for a news server
// on 127.0.0.1, and the mailbox import panel with its pop-ups. The windows
// fit a screen of 1024 x 768 side by side, and the files the panel lists
// carry a fixed date, so that two runs draw the same pixels.
//
//   --port N            the news server's port (the news windows are left
//                       out without it)
//   --headless-dir DIR  draws on the headless display, writes each window
//                       to DIR/NAME.png once its content has come, and quits
//   --steps             with --headless-dir: first does what the display
//                       test does on screen: types "comp.l" into the
//                       subscription window's filter, selects the second
//                       row and presses Subscribe (with --port), opens the
//                       import panel's three pop-ups (writing each menu to
//                       DIR/menu-NAME.png), closes the directory's and
//                       chooses "Unix mbox" in Format and "Home" in Account
//   --root DIR          the scratch root, made afresh (by default a new folder
//                       in $TMPDIR or /tmp): the import panel shows real
//                       paths, so two runs that must draw alike share it
//   --measure           with --port: times LIST into the subscription
//                       window, a letter typed in its filter field and the
//                       redraws while the count thread runs, prints the
//                       times and quits
//
// Shown on a display, the demo reports "ready" once the windows have their
// content, then the screen points the display test clicks ("point NAME X
// Y"), and "subscribed NAME..." each time Subscribe has been handled.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Application.h"
#include "Bitmap.h"
#include "DemoProgram.h"
#include "DemoSnapshot.h"
#include "Entry.h"
#include "FolderData.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "Message.h"
#include "Messenger.h"
#include "ParlecAccounts.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecLocalFolderInfoWindow.h"
#include "ParlecMailFilePanel.h"
#include "ParlecNewsGroupList.h"
#include "ParlecNewsList.h"
#include "ParlecNewsWindows.h"
#include "ParlecWrappers.h"
#include "PathMapping.h"
#include "PopUpMenu.h"
#include "Preferences.h"

namespace {

struct Options {
  std::string port;
  std::string headless_dir;
  std::string root;
  bool measure = false;
  bool steps = false;
} gOptions;

// Posted to the application once the subscription window has let a
// Subscribe through.
const uint32 kSubscribeSeen = 'dsub';

// The scratch root, removed at the end.
std::string gRoot;

double Milliseconds(std::chrono::steady_clock::time_point since)
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The date of every file the import panel lists.
void SetFixedDate(const std::string& virtual_path)
{
  struct tm date = {};
  date.tm_year = 2024 - 1900;
  date.tm_mon = 2;
  date.tm_mday = 1;
  date.tm_hour = 10;
  date.tm_isdst = -1;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = mktime(&date);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  utimensat(AT_FDCWD, PathMapping::ToReal(virtual_path).c_str(), times, 0);
}

// The middle of a control, on the screen.
std::string Center(BWindow* window, QVControl* control)
{
  QVRect<int32> frame = control->Frame();
  BPoint corner = window->Frame().LeftTop();
  return demo_program::Point(int32(corner.x) + (frame.left + frame.right) / 2,
                             int32(corner.y) + (frame.top + frame.bottom) / 2);
}

// A point on the name of a row of a list, in window coordinates.
BPoint RowPoint(QVListView* list, int32 index)
{
  QVRect<int32> row = list->ItemRect(index);
  QVPoint<int32> at = list->ConvertToListView(QVPoint<int32>(40, (row.top + row.bottom) / 2));
  return BPoint(at.x, at.y);
}

BPoint Middle(QVControl* control)
{
  QVRect<int32> frame = control->Frame();
  return BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
}

void Place(BWindow* window, float x, float y)
{
  if (window->Lock()) {
    window->MoveTo(x, y);
    window->Unlock();
  }
}

template <class Test>
bool Wait(BWindow* window, Test test, double seconds = 120)
{
  auto start = std::chrono::steady_clock::now();
  while (Milliseconds(start) < seconds * 1000) {
    if (window->Lock()) {
      bool done = test();
      window->Unlock();
      if (done)
        return true;
    }
    snooze(20000);
  }
  return false;
}

class DemoApplication : public BApplication {
public:
  DemoApplication() : BApplication("application/x-vnd.Vandoral-ParlecFolderWindowsDemo") {}

  void ReadyToRun() override
  {
    // The list fonts and the row icons, as the program sets them up.
    preferences = new Preferences;
    preferences->calcul_font_liste();
    init_globals_bitmaps();
    Setup();
    if (gOptions.measure) {
      Measure();
      PostMessage(B_QUIT_REQUESTED);
      return;
    }
    ShowWindows();
    if (!gOptions.headless_dir.empty()) {
      if (gOptions.steps) {
        SubscribeByHand();
        ChooseInPanel();
      }
      WriteAll();
      PostMessage(B_QUIT_REQUESTED);
      return;
    }
    demo_snapshot::Report("ready");
    ReportPoints();
  }

  void MessageReceived(BMessage* message) override
  {
    if (message->what != kSubscribeSeen || fSubscribe == nullptr) {
      BApplication::MessageReceived(message);
      return;
    }
    // The window handles the Subscribe after its filter let it through.
    demo_snapshot::SyncWindow(fSubscribe);
    std::string line = "subscribed";
    if (fSubscribe->Lock()) {
      for (int32 i = 0; i < fServer->groups->CountItems(); i++)
        if (fServer->groups->Group(i)->subscribed)
          line += std::string(" ") + fServer->groups->Group(i)->nom.Text();
      fSubscribe->Unlock();
    }
    demo_snapshot::Report(line);
  }

  bool QuitRequested() override
  {
    for (BWindow* window : fWindows)
      if (window->Lock())
        window->Quit();
    fWindows.clear();
    delete fPanel;
    fPanel = nullptr;
    clean_globals_bitmaps();
    return true;
  }

private:
  // What the display test does with the mouse and the keyboard, posted to
  // the subscription window: "comp.l" typed into the filter, the second
  // row (comp.lang.python) selected, Subscribe pressed.
  void SubscribeByHand()
  {
    if (fSubscribe == nullptr || !fSubscribe->Lock())
      return;
    BPoint filter = Middle(fSubscribe->champ_filter->TextObject());
    BPoint row = RowPoint(fSubscribe->liste_full, 1);
    BPoint subscribe = Middle(fSubscribe->bouton_subscribe);
    fSubscribe->Unlock();
    demo_snapshot::PostClick(fSubscribe, filter);
    demo_snapshot::PostTyping(fSubscribe, "comp.l");
    demo_snapshot::SyncWindow(fSubscribe);
    demo_snapshot::PostClick(fSubscribe, row);
    demo_snapshot::SyncWindow(fSubscribe);
    demo_snapshot::PostClick(fSubscribe, subscribe);
    demo_snapshot::SyncWindow(fSubscribe);
  }

  // What the display test does with the import panel's pop-ups: each is
  // opened (and its menu written to DIR/menu-NAME.png as it first shows),
  // the directory's closed with Escape, Format's "Unix mbox" and
  // Account's "Home" chosen with a click. The Account field keeps the focus.
  void ChooseInPanel()
  {
    OpenPopUp("DirMenuField", "menu-directory.png", -1);
    OpenPopUp("format", "menu-format.png", 6);
    OpenPopUp("account", "menu-account.png", 0);
    demo_snapshot::SyncWindow(fPanel->Window());
  }

  void OpenPopUp(const char* name, const char* png, int32 choice)
  {
    BWindow* panel = fPanel->Window();
    if (!panel->Lock())
      return;
    auto* field = dynamic_cast<BMenuField*>(panel->FindView(name));
    BMenu* menu = field != nullptr ? field->Menu() : nullptr;
    BWindow* shown = nullptr;
    if (menu != nullptr) {
      // As a press of the mouse on the field does.
      field->MakeFocus(true);
      field->_OpenMenu();
      shown = menu->Window();
    }
    panel->Unlock();
    if (shown == nullptr) {
      std::fprintf(stderr, "parlec-folder-windows-demo: the %s pop-up did not open\n", name);
      return;
    }
    demo_snapshot::SyncWindow(shown);
    BPoint item;
    if (shown->Lock()) {
      shown->UpdateIfNeeded();
      demo_snapshot::WritePng(shown->_BackingStore(), gOptions.headless_dir + "/" + png);
      if (choice >= 0) {
        BRect frame = menu->ItemAt(choice)->Frame();
        item = BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
      }
      shown->Unlock();
    }
    // Through a messenger: the menu's window quits as soon as the press
    // (or the key) has closed it, before the release comes.
    BMessenger target(shown);
    for (uint32 what : choice >= 0 ? std::vector<uint32>{B_MOUSE_DOWN, B_MOUSE_UP}
                                   : std::vector<uint32>{B_KEY_DOWN, B_KEY_UP}) {
      BMessage event(what);
      if (choice >= 0) {
        event.AddPoint("where", item);
        event.AddInt32("buttons", what == B_MOUSE_DOWN ? B_PRIMARY_MOUSE_BUTTON : 0);
        event.AddInt32("clicks", 1);
      } else {
        event.AddString("bytes", std::string(1, char(B_ESCAPE)).c_str());
        event.AddInt32("key", 0);
      }
      event.AddInt32("modifiers", 0);
      target.SendMessage(&event);
    }
    // Until the menu has closed.
    auto start = std::chrono::steady_clock::now();
    while (Milliseconds(start) < 10000) {
      bool open = true;
      if (panel->Lock()) {
        open = menu->Window() != nullptr;
        panel->Unlock();
      }
      if (!open)
        break;
      snooze(10000);
    }
  }

  void ReportPoints()
  {
    BWindow* panel = fPanel->Window();
    if (panel->Lock()) {
      for (const char* name : {"DirMenuField", "format", "account"})
        if (auto* field = dynamic_cast<BMenuField*>(panel->FindView(name))) {
          // Inside the box that shows the marked entry, right of the label.
          BRect box = field->ConvertToScreen(field->_MenuBox());
          demo_snapshot::Report(std::string("point ") + name + " " +
                                demo_program::Point(int32(box.left) + 20, int32((box.top + box.bottom) / 2)));
        }
      // The panel's ground right of the Format field, where a click
      // closes a menu and does nothing else.
      if (BView* field = panel->FindView("format")) {
        BRect frame = field->ConvertToScreen(field->Bounds());
        demo_snapshot::Report("point blank " +
                              demo_program::Point(int32(frame.right) + 10, int32((frame.top + frame.bottom) / 2)));
      }
      panel->Unlock();
    }
    if (fSubscribe == nullptr || !fSubscribe->Lock())
      return;
    BPoint corner = fSubscribe->Frame().LeftTop();
    BPoint row = RowPoint(fSubscribe->liste_full, 1);
    demo_snapshot::Report("point filter " + Center(fSubscribe, fSubscribe->champ_filter->TextObject()));
    demo_snapshot::Report("point row-1 " + demo_program::Point(int32(corner.x + row.x), int32(corner.y + row.y)));
    demo_snapshot::Report("point subscribe " + Center(fSubscribe, fSubscribe->bouton_subscribe));
    fSubscribe->AddCommonFilter(new demo_snapshot::InputWatch('nsuf', kSubscribeSeen));
    fSubscribe->Unlock();
  }

  // A new scratch root in $TMPDIR when set: a program stopped by a signal
  // leaves its root where its caller cleans up.
  static std::string MadeRoot()
  {
    const char* temporary = getenv("TMPDIR");
    std::string pattern = std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") +
                          "/parlec-folder-windows-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::fprintf(stderr, "parlec-folder-windows-demo: cannot make a folder in %s\n", pattern.c_str());
      exit(1);
    }
    return pattern;
  }

  void Setup()
  {
    namespace fs = std::filesystem;
    if (!gOptions.root.empty()) {
      std::error_code ignored;
      fs::remove_all(gOptions.root, ignored);
      if (!fs::create_directories(gOptions.root, ignored)) {
        std::fprintf(stderr, "parlec-folder-windows-demo: cannot make %s\n", gOptions.root.c_str());
        exit(1);
      }
      gRoot = fs::absolute(gOptions.root).string();
    } else {
      gRoot = MadeRoot();
    }
    PathMapping::SetRootForTesting(gRoot.c_str());
    fs::create_directories(PathMapping::ToReal("/boot/home/mail/Projects"));
    fs::create_directories(PathMapping::ToReal("/boot/home/mail/news/local/comp.lang.c"));
    for (int i = 0; i < 3; i++)
      std::ofstream(PathMapping::ToReal("/boot/home/mail/Projects/m" + std::to_string(i))) << std::string(700, 'x');
    std::ofstream(PathMapping::ToReal("/boot/home/mail/news/local/comp.lang.c/1")) << std::string(500, 'y');
    dossier_files.SetTo("/boot/home/mail");
    dossier_news.SetTo("/boot/home/mail/news");
    liste_hierarchique = new ParlecHierarchieList;
    liste_hierarchique->ajouter("Projects", 0);
    liste_mail_accounts = new ParlecMailAccountsList;
    for (const char* name : {"Home", "Work"}) {
      auto* account = new ParlecMailAccountData;
      account->account_name = name;
      account->par_default = std::string(name) == "Work" ? 1 : 0;
      liste_mail_accounts->AddItem(account);
    }
    liste_news_accounts = new ParlecNewsAccountsList;
    auto* news = new ParlecNewsAccountData;
    news->account_name = "local";
    news->NNTP_server = "127.0.0.1";
    news->NNTP_port = int16(gOptions.port.empty() ? 119 : std::stoi(gOptions.port));
    news->timeout = 60;
    liste_news_accounts->AddItem(news);
    liste_news_cache = new ParlecNewsList;
    liste_news_cache->ajouter("local");
    fServer = liste_news_cache->recherche("local");
    fGroup = new ParlecNewsGroupListItem("comp.lang.c 20 10 y");
    fGroup->subscribed = 1;
    fServer->groups->AddItem(fGroup);
  }

  void ShowWindows()
  {
    auto* info = new ParlecLocalFolderInfoWindow(liste_hierarchique->Folder(0));
    Place(info, 10, 10);
    fWindows.push_back(info);
    // A picture dropped on the icon well.
    BBitmap picture(BRect(0, 0, 63, 63), B_RGBA32);
    auto* bits = static_cast<uint8*>(picture.Bits());
    for (int32 y = 0; y < 64; y++)
      for (int32 x = 0; x < 64; x++) {
        uint8* pixel = bits + y * picture.BytesPerRow() + x * 4;
        pixel[0] = uint8(x < 32 ? 40 : 220);
        pixel[1] = uint8(y < 32 ? 80 : 200);
        pixel[2] = uint8(x < 32 ? 230 : 30);
        pixel[3] = 255;
      }
    demo_snapshot::WritePng(&picture, PathMapping::ToReal("/boot/home/icon.png"));
    SetFixedDate("/boot/home/icon.png");
    SetFixedDate("/boot/home/mail");
    // The picture's file dropped on the well, as the window gets it from a
    // drag out of a file window.
    if (info->Lock()) {
      BMessage drop(B_SIMPLE_DATA);
      entry_ref ref;
      if (BEntry("/boot/home/icon.png").GetRef(&ref) == B_OK)
        drop.AddRef("refs", &ref);
      QVRect<int32> well = info->icone->Frame();
      info->icone->MessageDropped(&drop, QVPoint<int32>(well.left + 4, well.top + 4));
      info->Unlock();
    }
    auto* group = new ParlecNewsGroupInfoWindow(fServer, fGroup);
    Place(group, 310, 10);
    fWindows.push_back(group);
    ParlecNewsServerInfoWindow* server = nullptr;
    if (!gOptions.port.empty()) {
      server = new ParlecNewsServerInfoWindow(fServer);
      server->Show();
      Place(server, 620, 10);
      fWindows.push_back(server);
      fSubscribe = new ParlecNewsSubscribeWindow(fServer);
      fSubscribe->Show();
      Place(fSubscribe, 10, 330);
      fSubscribe->PostMessage('nref');
      fWindows.push_back(fSubscribe);
    }
    BMessenger target(this);
    entry_ref home;
    BEntry("/boot/home").GetRef(&home);
    BMessage reply('rimm');
    fPanel = new ParlecMailFilePanel(B_OPEN_PANEL, &target, &home, 0, false, &reply, nullptr, false, true);
    fPanel->init(false);
    fPanel->Show();
    Place(fPanel->Window(), 430, 330);
    // Until each window has its content: the group's files counted, the
    // server's HELP read (its OK is enabled then), the list loaded.
    Wait(group, [&] { return group->label_nb->Label()[0] != '\0'; });
    if (server != nullptr)
      Wait(server, [&] { return server->ok->IsEnabled(); });
    if (fSubscribe != nullptr)
      Wait(fSubscribe, [&] { return fSubscribe->liste_full->CountItems() > 0 && fSubscribe->bouton_refresh->IsEnabled(); });
    for (BWindow* window : fWindows)
      demo_snapshot::SyncWindow(window);
  }

  void WriteAll()
  {
    const char* names[] = {"folder-info.png", "group-info.png", "server-info.png", "subscribe.png"};
    for (size_t i = 0; i < fWindows.size(); i++)
      Write(fWindows[i], names[i]);
    Write(fPanel->Window(), "import-panel.png");
  }

  void Write(BWindow* window, const char* name)
  {
    if (window == nullptr || !window->Lock())
      return;
    window->UpdateIfNeeded();
    demo_snapshot::WritePng(window->_BackingStore(), gOptions.headless_dir + "/" + name);
    window->Unlock();
  }

  void Measure()
  {
    if (gOptions.port.empty())
      return;
    fSubscribe = new ParlecNewsSubscribeWindow(fServer);
    fSubscribe->Show();
    fWindows.push_back(fSubscribe);
    fServer->groups->MakeEmpty(true);
    auto start = std::chrono::steady_clock::now();
    fSubscribe->PostMessage('nref');
    Wait(fSubscribe, [&] {
      return fSubscribe->liste_full->CountItems() > 1000 && fSubscribe->bouton_refresh->IsEnabled();
    });
    double list = Milliseconds(start);
    demo_snapshot::SyncWindow(fSubscribe);
    std::printf("LIST of %ld groups into the window: %.0f ms\n", long(fServer->groups->CountItems()), list);

    // A letter typed in the filter field, until the window has drawn it.
    std::vector<double> keys;
    for (const char* text : {"g", "g1", "g", "", "c", ""}) {
      auto typed = std::chrono::steady_clock::now();
      if (fSubscribe->Lock()) {
        fSubscribe->champ_filter->SetText(text);
        fSubscribe->Unlock();
      }
      fSubscribe->PostMessage('nsfu');
      demo_snapshot::SyncWindow(fSubscribe);
      keys.push_back(Milliseconds(typed));
    }
    std::sort(keys.begin(), keys.end());
    std::printf("filter keystroke redrawn: median %.1f ms, worst %.1f ms\n", keys[keys.size() / 2], keys.back());

    // Redraws of both lists while the count thread asks GROUP.
    if (fSubscribe->Lock()) {
      fSubscribe->champ_filter->SetText("");
      fSubscribe->Unlock();
    }
    fSubscribe->PostMessage('nsfu');
    preferences->news_offline = 0;
    looper_subscribe->PostMessage('nrfo');
    // Until the looper has shown the list again and started the count
    // thread (its lock is held while it works).
    for (int i = 0; i < 3000; i++) {
      bool running = false;
      if (looper_subscribe->Lock()) {
        running = looper_subscribe->count_thread >= 0;
        looper_subscribe->Unlock();
      }
      if (running)
        break;
      snooze(10000);
    }
    double worst = 0;
    for (int i = 0; i < 100; i++) {
      auto drawn = std::chrono::steady_clock::now();
      if (fSubscribe->Lock()) {
        fSubscribe->liste_full->RedrawSelf();
        fSubscribe->UpdateIfNeeded();
        fSubscribe->Unlock();
      }
      worst = std::max(worst, Milliseconds(drawn));
      snooze(20000);
    }
    std::printf("redraw while the count thread runs: worst of 100 %.1f ms\n", worst);
  }

  ParlecNewsListItem* fServer = nullptr;
  ParlecNewsGroupListItem* fGroup = nullptr;
  ParlecNewsSubscribeWindow* fSubscribe = nullptr;
  ParlecMailFilePanel* fPanel = nullptr;
  std::vector<BWindow*> fWindows;
};

}  // namespace

int main(int argc, char** argv)
{
  bool known = demo_program::ReadOptions(argc, argv,
                                         {demo_program::ValueOption("--port", &gOptions.port),
                                          demo_program::ValueOption("--headless-dir", &gOptions.headless_dir),
                                          demo_program::ValueOption("--root", &gOptions.root),
                                          demo_program::FlagOption("--measure", &gOptions.measure),
                                          demo_program::FlagOption("--steps", &gOptions.steps)});
  if (!known) {
    std::fprintf(stderr,
                 "usage: parlec-folder-windows-demo [--port N] [--headless-dir DIR] [--root DIR] [--steps] [--measure]\n");
    return 2;
  }
  if (!gOptions.headless_dir.empty() || gOptions.measure)
    setenv("VANDORAL_DISPLAY", "headless", 1);
  // The figures come line by line, whatever the output is.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  auto app = std::make_unique<DemoApplication>();
  app->Run();
  app.reset();
  if (!gRoot.empty())
    std::filesystem::remove_all(gRoot);
  return 0;
}
