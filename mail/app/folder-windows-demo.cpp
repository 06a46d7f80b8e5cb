// parlec-folder-windows-demo: the folder and news windows with sample
// content in a scratch root: the folder properties window (a picture
// dropped on its icon well), the newsgroup information window, the news
// server information window and the subscription window for a news server
// on 127.0.0.1, and the mailbox import panel with its pop-ups.
//
//   --port N            the news server's port (the news windows are left
//                       out without it)
//   --headless-dir DIR  draws on the headless display, writes each window
//                       to DIR/NAME.png once its content has come, and quits
//   --measure           with --port: times LIST into the subscription
//                       window, a letter typed in its filter field and the
//                       redraws while the count thread runs, prints the
//                       times and quits
#include <stdlib.h>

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
#include "Preferences.h"

namespace {

struct Options {
  std::string port;
  std::string headless_dir;
  bool measure = false;
} gOptions;

// The scratch root, removed at the end.
std::string gRoot;

double Milliseconds(std::chrono::steady_clock::time_point since)
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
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
    preferences = new Preferences;
    Setup();
    if (gOptions.measure) {
      Measure();
      PostMessage(B_QUIT_REQUESTED);
      return;
    }
    ShowWindows();
    if (!gOptions.headless_dir.empty()) {
      WriteAll();
      PostMessage(B_QUIT_REQUESTED);
      return;
    }
    demo_snapshot::Report("ready");
  }

  bool QuitRequested() override
  {
    for (BWindow* window : fWindows)
      if (window->Lock())
        window->Quit();
    fWindows.clear();
    delete fPanel;
    fPanel = nullptr;
    return true;
  }

private:
  void Setup()
  {
    char pattern[] = "/tmp/parlec-folder-windows-XXXXXX";
    gRoot = mkdtemp(pattern);
    PathMapping::SetRootForTesting(gRoot.c_str());
    namespace fs = std::filesystem;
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
    std::string png = PathMapping::ToReal("/boot/home/icon.png");
    demo_snapshot::WritePng(&picture, png);
    if (info->Lock()) {
      info->icone->TakePicture(png.c_str());
      info->Unlock();
    }
    fWindows.push_back(new ParlecNewsGroupInfoWindow(fServer, fGroup));
    Place(fWindows.back(), 420, 10);
    if (!gOptions.port.empty()) {
      auto* server = new ParlecNewsServerInfoWindow(fServer);
      server->Show();
      Place(server, 830, 10);
      fWindows.push_back(server);
      fSubscribe = new ParlecNewsSubscribeWindow(fServer);
      fSubscribe->Show();
      Place(fSubscribe, 10, 380);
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
    Place(fPanel->Window(), 830, 380);
    fWindows.push_back(nullptr);
    fWindows.pop_back();
    if (fSubscribe != nullptr)
      Wait(fSubscribe, [&] { return fSubscribe->liste_full->CountItems() > 0 && fSubscribe->bouton_refresh->IsEnabled(); });
    for (BWindow* window : fWindows)
      demo_snapshot::SyncWindow(window);
    snooze(300000);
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
                                          demo_program::FlagOption("--measure", &gOptions.measure)});
  if (!known) {
    std::fprintf(stderr, "usage: parlec-folder-windows-demo [--port N] [--headless-dir DIR] [--measure]\n");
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
