// BApplication: the main looper of a program and the system messages it
// turns into calls of its hooks.
#include "Application.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include "AppKitPrivate.h"
#include "Clipboard.h"
#include "Cursor.h"
#include "Message.h"
#include "MessageBus.h"
#include "Roster.h"
#include "TemporaryFiles.h"
#include "Window.h"

BApplication* be_app = nullptr;
BMessenger be_app_messenger;

namespace app_private {

namespace {
std::mutex gCommandLineLock;
bool gCommandLineSet = false;
std::vector<std::string> gCommandLine;
}  // namespace

void SetCommandLine(const std::vector<std::string>& args) {
  std::lock_guard<std::mutex> guard(gCommandLineLock);
  gCommandLine = args;
  gCommandLineSet = true;
}

void ResetCommandLine() {
  std::lock_guard<std::mutex> guard(gCommandLineLock);
  gCommandLine.clear();
  gCommandLineSet = false;
}

// The program's arguments: those a test set, else the process's own.
std::vector<std::string> CommandLine() {
  {
    std::lock_guard<std::mutex> guard(gCommandLineLock);
    if (gCommandLineSet) return gCommandLine;
  }
  std::vector<std::string> args;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

namespace {
std::atomic<bool> gQuitAsked{false};

bool QuitAfterFirstWindow() {
  static const bool wanted = [] {
    const char* value = std::getenv("VANDORAL_QUIT_AFTER_FIRST_WINDOW");
    return value != nullptr && std::strcmp(value, "1") == 0;
  }();
  return wanted;
}
}  // namespace

void WindowDrawn() {
  if (!QuitAfterFirstWindow() || be_app == nullptr) return;
  if (gQuitAsked.exchange(true)) return;
  be_app->PostMessage(B_QUIT_REQUESTED);
}

void QuitRefused() { gQuitAsked = false; }

}  // namespace app_private

BApplication::BApplication(const char* signature) : BLooper("application") {
  Init(signature, B_MULTIPLE_LAUNCH, nullptr);
}

BApplication::BApplication(const char* signature, status_t* error) : BLooper("application") {
  Init(signature, B_MULTIPLE_LAUNCH, error);
}

BApplication::BApplication(const char* signature, uint32 launchFlags, status_t* error)
    : BLooper("application") {
  Init(signature, launchFlags, error);
}

namespace {

// Serialises the single-launch starts of the user's programs, so that two
// starts at the same moment cannot both find nobody running and both run.
// Held from the look at the bus until the program's socket is on it.
class LaunchLock {
public:
  LaunchLock() : fFd(-1) {
    std::string folder = app_private::BusFolder();
    if (folder.empty()) return;
    std::string path = folder + "/.single-launch";
    fFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fFd < 0) return;
    while (flock(fFd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~LaunchLock() {
    if (fFd >= 0) close(fFd);
  }
  LaunchLock(const LaunchLock&) = delete;
  LaunchLock& operator=(const LaunchLock&) = delete;

private:
  int fFd;
};

// The argument as the running instance must see it: a relative path of an
// existing entry is made absolute, since that program has its own current
// folder. Other arguments go as they are.
std::string ArgumentForAnotherProgram(const std::string& arg, const std::string& cwd) {
  if (arg.empty() || arg[0] == '/' || cwd.empty()) return arg;
  std::string absolute = cwd + (cwd.back() == '/' ? "" : "/") + arg;
  struct stat st;
  if (lstat(absolute.c_str(), &st) != 0) return arg;
  return absolute;
}

}  // namespace

// Sends the start to the oldest running program of the signature; false
// when none takes it (none runs, or each vanished before the message went).
bool BApplication::HandOverToRunningInstance(const std::vector<std::string>& args) {
  std::vector<app_private::BusMember> running = app_private::BusMembers(fSignature.c_str());
  if (running.empty()) return false;
  BMessage message;
  if (args.size() > 1) {
    message.what = B_ARGV_RECEIVED;
    char* cwd = getcwd(nullptr, 0);
    std::string folder = cwd != nullptr ? cwd : "";
    free(cwd);
    message.AddInt32("argc", static_cast<int32>(args.size()));
    for (size_t i = 0; i < args.size(); i++) {
      std::string arg = i == 0 ? args[0] : ArgumentForAnotherProgram(args[i], folder);
      message.AddString("argv", arg.c_str());
    }
    if (!folder.empty()) message.AddString("cwd", folder.c_str());
  } else {
    message.what = B_APP_ACTIVATED;
    message.AddBool("active", true);
  }
  const bigtime_t kSendTimeout = 5000000;
  for (const app_private::BusMember& member : running) {
    if (member.team == getpid()) continue;
    if (app_private::BusSend(member.team, message, kSendTimeout) == B_OK) return true;
  }
  return false;
}

status_t BApplication::GetAppInfo(app_info* info) const {
  return be_roster->GetRunningAppInfo(getpid(), info);
}

void BApplication::Init(const char* signature, uint32 launchFlags, status_t* error) {
  fReadyToRunDone = false;
  fHandedOver = false;
  fSignature = signature != nullptr ? signature : "";
  fInitStatus = B_OK;
  _SetDeleteOnQuit(false);
  if (signature == nullptr || strncasecmp(signature, "application/", 12) != 0)
    fInitStatus = B_BAD_VALUE;
  if (be_app != nullptr) {
    fprintf(stderr, "BApplication: an application object already exists\n");
    fInitStatus = B_ALREADY_RUNNING;
  } else {
    be_app = this;
    be_app_messenger = BMessenger(nullptr, this);
    if (be_clipboard == nullptr) be_clipboard = new BClipboard("system");
  }
  std::vector<std::string> args = app_private::CommandLine();
  bool joining = fInitStatus == B_OK && be_app == this;
  std::unique_ptr<LaunchLock> launchLock;
  if (joining && (launchFlags & B_LAUNCH_MASK) != B_MULTIPLE_LAUNCH) {
    launchLock.reset(new LaunchLock);
    if (HandOverToRunningInstance(args)) {
      fHandedOver = true;
      fInitStatus = B_ALREADY_RUNNING;
      if (error != nullptr) *error = fInitStatus;
      return;
    }
  }
  if (error != nullptr) *error = fInitStatus;
  // The program really starts here: what an earlier run of it, killed while
  // it wrote a file, left under a temporary name goes now.
  if (joining) platform_detail::RemoveStaleTemporaries();

  // Started by the roster with a message: it comes over the bus once this
  // program is on it, ahead of B_READY_TO_RUN. Programs this one starts do
  // not inherit the request.
  bool awaitInitial = getenv(app_private::kLaunchMessageVariable) != nullptr;
  if (awaitInitial) unsetenv(app_private::kLaunchMessageVariable);

  // The first messages of the loop, ahead of anything posted later, and
  // ahead of what other programs send once this one is on the bus.
  if (args.size() > 1) {
    BMessage argv(B_ARGV_RECEIVED);
    argv.AddInt32("argc", static_cast<int32>(args.size()));
    for (const std::string& arg : args) argv.AddString("argv", arg.c_str());
    PostMessage(&argv);
  }
  if (!awaitInitial) PostMessage(B_READY_TO_RUN);
  // Other programs of the user reach this one by its signature. Without
  // a usable bus folder the program still runs, unreachable.
  status_t joined = B_ERROR;
  if (joining) joined = app_private::BusJoin(fSignature.c_str(), app_private::PortForLooper(this));
  launchLock.reset();
  if (awaitInitial) {
    // The roster sends as soon as it sees the program on the bus; a roster
    // that went away meanwhile holds the program up no longer than this.
    const bigtime_t kInitialMessageWait = 10000000;
    if (joined == B_OK) app_private::BusAwaitInitialMessage(kInitialMessageWait);
    PostMessage(B_READY_TO_RUN);
  }
}

BApplication::~BApplication() {
  if (be_app == this) {
    app_private::BusLeave();
    delete be_clipboard;
    be_clipboard = nullptr;
    be_app_messenger = BMessenger();
    be_app = nullptr;
  }
}

thread_id BApplication::Run() {
  if (Thread() >= 0 || fHandedOver) return B_ALREADY_RUNNING;
  _RunLoopHere();
  return Thread();
}

void BApplication::Quit() { _StopLoop(); }

bool BApplication::QuitRequested() { return true; }

void BApplication::ReadyToRun() {}

void BApplication::ArgvReceived(int32, char**) {}

void BApplication::RefsReceived(BMessage*) {}

void BApplication::AboutRequested() {}

void BApplication::Pulse() {}

void BApplication::AppActivated(bool) {}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler) {
  if (handler != this) {
    BLooper::DispatchMessage(message, handler);
    return;
  }
  switch (message->what) {
    case B_READY_TO_RUN:
      if (!fReadyToRunDone) {
        fReadyToRunDone = true;
        ReadyToRun();
      }
      break;
    case B_ARGV_RECEIVED: {
      std::vector<char*> argv;
      const char* arg;
      for (int32 i = 0; message->FindString("argv", i, &arg) == B_OK; i++)
        argv.push_back(const_cast<char*>(arg));
      argv.push_back(nullptr);
      ArgvReceived(static_cast<int32>(argv.size() - 1), argv.data());
      break;
    }
    case B_REFS_RECEIVED:
      RefsReceived(message);
      break;
    case B_ABOUT_REQUESTED:
      AboutRequested();
      break;
    case B_PULSE:
      Pulse();
      break;
    case B_APP_ACTIVATED: {
      bool active = false;
      message->FindBool("active", &active);
      // Another start of this program asks it to come forward.
      if (active && message->IsSourceRemote()) BringWindowForward();
      AppActivated(active);
      break;
    }
    default:
      BLooper::DispatchMessage(message, handler);
      break;
  }
}

void BApplication::MessageReceived(BMessage* message) { BLooper::MessageReceived(message); }

void BApplication::SetCursor(const void* cursor) { platform_set_cursor(cursor); }

// The display shows a new cursor at once, so there is nothing left to wait
// for whether or not the caller asks to sync.
void BApplication::SetCursor(const BCursor* cursor, bool) {
  if (cursor == nullptr || !cursor->IsValid()) return;
  platform_set_cursor(cursor->Data());
}

// Activates the first shown window of the program; a window that has gone
// since the list was read fails its lock and is passed over.
void BApplication::BringWindowForward() {
  for (int32 i = 0; BWindow* window = WindowAt(i); i++) {
    if (!window->Lock()) continue;
    bool shown = !window->IsHidden();
    if (shown) window->Activate(true);
    window->Unlock();
    if (shown) return;
  }
}

int32 BApplication::CountWindows() const {
  std::lock_guard<std::mutex> guard(fWindowListLock);
  return static_cast<int32>(fWindows.size());
}

BWindow* BApplication::WindowAt(int32 index) const {
  std::lock_guard<std::mutex> guard(fWindowListLock);
  if (index < 0 || static_cast<size_t>(index) >= fWindows.size()) return nullptr;
  return fWindows[index];
}

void BApplication::_AddWindow(BWindow* window) {
  if (window == nullptr) return;
  std::lock_guard<std::mutex> guard(fWindowListLock);
  fWindows.push_back(window);
}

void BApplication::_RemoveWindow(BWindow* window) {
  std::lock_guard<std::mutex> guard(fWindowListLock);
  for (auto it = fWindows.begin(); it != fWindows.end(); ++it) {
    if (*it == window) {
      fWindows.erase(it);
      break;
    }
  }
}
