// What the Parlec application benchmarks share: a scratch root holding the
// message bus and the mapped file system, a tree of 1,000 folders in it,
// and the application run on a thread of its own, started and quit there.
#ifndef BENCH_PARLEC_BENCH_ROOT_H
#define BENCH_PARLEC_BENCH_ROOT_H

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Display.h"
#include "Messenger.h"
#include "OS.h"
#include "ParlecApp.h"
#include "ParlecShellServices.h"
#include "ParlecMessageOpeners.h"
#include "ParlecGlobals.h"
#include "PathMapping.h"
// The accounts window the tests stand in with: the benchmarks time the
// program without opening the real one.
#include "../mail/app/tests/StandInWindows.h"
// The filters looper the tests record with, in place of the filters engine.
#include "../mail/transport/tests/ParlecFiltersRecorder.h"

namespace parlec_bench {

// Waits until the looper has handled everything posted to it before.
inline void Sync(BLooper* looper)
{
  BMessage ping('sync'), reply;
  BMessenger(looper).SendMessage(&ping, &reply);
}

class AppRoot {
public:
  // Makes the root under $PARLEC_BENCH_TMP (default /tmp), its name
  // starting with `name`, on the headless display.
  explicit AppRoot(const char* name)
  {
    Display::UseHeadless();
    const char* base = getenv("PARLEC_BENCH_TMP");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/" + name + "-XXXXXX";
    fFolder = mkdtemp(pattern.data());
    std::string bus = fFolder + "/bus";
    std::filesystem::create_directories(bus);
    std::filesystem::permissions(bus, std::filesystem::perms::owner_all);
    setenv("VANDORAL_BUS_DIR", bus.c_str(), 1);
    PathMapping::SetRootForTesting(fFolder.c_str());
    make_filters_looper = parlec_filters_recorder_start;
    make_account_window = parlec_accounts_stand_in;
  }

  ~AppRoot()
  {
    make_filters_looper = nullptr;
    make_account_window = nullptr;
    PathMapping::SetRootForTesting(nullptr);
    std::filesystem::remove_all(fFolder);
  }

  AppRoot(const AppRoot&) = delete;
  AppRoot& operator=(const AppRoot&) = delete;

  // 1,000 folders: 50 with 19 sub-folders each. Answers the real path of
  // the mail folder.
  static std::string MakeFolderTree()
  {
    const std::string mail = PathMapping::ToReal("/boot/home/mail");
    for (int32 top = 0; top < 50; top++)
      for (int32 sub = 0; sub < 19; sub++)
        std::filesystem::create_directories(mail + "/Folder " + std::to_string(top) + "/Sub " +
                                            std::to_string(sub));
    return mail;
  }

  // Builds the application and runs it on a thread of its own.
  ParlecApp* Start()
  {
    auto* app = new ParlecApp();
    fThread = spawn_thread(RunApplication, "application", B_NORMAL_PRIORITY, app);
    resume_thread(fThread);
    Sync(app);
    return app;
  }

  // Asks the application to quit, waits for its end and resets the flags
  // a quit leaves, so the next Start() begins afresh.
  void Stop(ParlecApp* app)
  {
    BMessage reply;
    BMessenger(app).SendMessage(B_QUIT_REQUESTED, &reply);
    status_t ignored;
    wait_for_thread(fThread, &ignored);
    delete app;
    on_quitte = false;
    dont_call_timer = false;
  }

  const std::string& Folder() const { return fFolder; }

private:
  static int32 RunApplication(void* data)
  {
    static_cast<BApplication*>(data)->Run();
    return 0;
  }

  std::string fFolder;
  thread_id fThread = -1;
};

}  // namespace parlec_bench

#endif  // BENCH_PARLEC_BENCH_ROOT_H
