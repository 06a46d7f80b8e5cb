// Single-launch programs: a second start of a program whose signature
// already runs on the user's bus hands its arguments (or, without any, an
// activation) to the running one and ends; a start with another signature,
// or a multiple-launch one, runs as usual.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "Application.h"
#include "Message.h"
#include "Messenger.h"
#include "PlatformTest.h"
#include "Roster.h"
#include "Window.h"

extern char** environ;

using platform_detail::FourCharCode;

namespace {

const char* const kSingleHomeSignature = "application/x-vnd.Test-SingleHome";
const char* const kOtherSignature = "application/x-vnd.Test-SingleOther";
const uint32 kSingleReady = FourCharCode("RDY!");
const uint32 kSingleBye = FourCharCode("BYE!");

// Keeps the forwarded starts and activations that reach the application.
class SingleHomeApp : public BApplication {
public:
  SingleHomeApp() : BApplication(kSingleHomeSignature, B_SINGLE_LAUNCH, nullptr) {}

  void DispatchMessage(BMessage* message, BHandler* handler) override {
    if (message->what == B_ARGV_RECEIVED || message->what == B_APP_ACTIVATED ||
        message->what == kSingleReady) {
      std::lock_guard<std::mutex> guard(fLock);
      fMessages.push_back(*message);
    }
    BApplication::DispatchMessage(message, handler);
  }

  std::vector<BMessage> Messages(uint32 what) {
    std::lock_guard<std::mutex> guard(fLock);
    std::vector<BMessage> found;
    for (const BMessage& m : fMessages)
      if (m.what == what) found.push_back(m);
    return found;
  }

private:
  std::mutex fLock;
  std::vector<BMessage> fMessages;
};

std::vector<std::string> SingleStrings(const BMessage& message, const char* name) {
  std::vector<std::string> values;
  const char* value;
  for (int32 i = 0; message.FindString(name, i, &value) == B_OK; i++) values.push_back(value);
  return values;
}

class SingleLaunchTest : public PlatformTest {
protected:
  BApplication* CreateApplication() override { return new SingleHomeApp; }

  void SetUp() override {
    PlatformTest::SetUp();
    roster_stop_recording();
    char folder[] = "/tmp/single-launch-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    fFolder = folder;
  }

  void TearDown() override {
    for (pid_t peer : fRunning) {
      BMessenger messenger(kOtherSignature, peer);
      if (messenger.SendMessage(kSingleBye) != B_OK) kill(peer, SIGKILL);
      int status;
      waitpid(peer, &status, 0);
    }
    PlatformTest::TearDown();
    std::string command = "rm -rf '" + fFolder + "'";
    EXPECT_EQ(system(command.c_str()), 0);
  }

  SingleHomeApp* Home() { return static_cast<SingleHomeApp*>(App()); }

  // Starts the peer program in the scratch folder with the given
  // arguments after its own; -1 when it could not start.
  pid_t Spawn(const char* signature, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {BUS_PEER_PATH, signature, kSingleHomeSignature, "--single-launch"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, fFolder.c_str());
    pid_t pid = -1;
    int result = posix_spawn(&pid, BUS_PEER_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
  }

  // The exit status of a peer that should end by itself, -1 when it did
  // not end within the wait.
  int ExitStatus(pid_t pid) {
    int status = 0;
    bool ended = WaitForCondition([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20000000);
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string fFolder;
  std::vector<pid_t> fRunning;
};

TEST_F(SingleLaunchTest, SecondStartHandsItsArgumentsToTheRunningProgram) {
  int fd = open((fFolder + "/site.ql").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  close(fd);

  pid_t second = Spawn(kSingleHomeSignature, {"site.ql", "/abs/missing", "no-such-file", "-v"});
  ASSERT_GT(second, 0);
  EXPECT_EQ(ExitStatus(second), 0);

  ASSERT_TRUE(WaitForCondition([&] { return !Home()->Messages(B_ARGV_RECEIVED).empty(); }));
  BMessage argv = Home()->Messages(B_ARGV_RECEIVED).back();
  EXPECT_TRUE(argv.IsSourceRemote());
  // The existing relative path is made absolute for this program; other
  // arguments travel unchanged.
  std::vector<std::string> expected = {BUS_PEER_PATH, fFolder + "/site.ql", "/abs/missing",
                                       "no-such-file", "-v"};
  EXPECT_EQ(SingleStrings(argv, "argv"), expected);
  int32 argc = 0;
  EXPECT_EQ(argv.FindInt32("argc", &argc), B_OK);
  EXPECT_EQ(argc, static_cast<int32>(expected.size()));
  EXPECT_EQ(SingleStrings(argv, "cwd"), std::vector<std::string>{fFolder});
}

TEST_F(SingleLaunchTest, SecondStartWithoutArgumentsBringsTheRunningProgramForward) {
  BWindow* first = new BWindow(BRect(10, 10, 110, 110), "first", B_TITLED_WINDOW, 0);
  BWindow* hidden = new BWindow(BRect(20, 20, 120, 120), "hidden", B_TITLED_WINDOW, 0);
  ASSERT_TRUE(first->Lock());
  first->Show();
  first->Activate(false);
  first->Unlock();
  ASSERT_TRUE(SyncLooper(first));
  ASSERT_TRUE(first->Lock());
  ASSERT_FALSE(first->IsActive());
  first->Unlock();

  pid_t second = Spawn(kSingleHomeSignature, {});
  ASSERT_GT(second, 0);
  EXPECT_EQ(ExitStatus(second), 0);
  ASSERT_TRUE(WaitForCondition([&] { return !Home()->Messages(B_APP_ACTIVATED).empty(); }));
  EXPECT_TRUE(Home()->Messages(B_ARGV_RECEIVED).empty());
  ASSERT_TRUE(SyncLooper(App()));
  ASSERT_TRUE(WaitForCondition([&] {
    if (!first->Lock()) return false;
    bool active = first->IsActive();
    first->Unlock();
    return active;
  }));
  ASSERT_TRUE(hidden->Lock());
  EXPECT_FALSE(hidden->IsActive());
  hidden->Quit();
  ASSERT_TRUE(first->Lock());
  first->Quit();
}

TEST_F(SingleLaunchTest, AnotherSignatureRunsAsUsual) {
  pid_t other = Spawn(kOtherSignature, {"site.ql"});
  ASSERT_GT(other, 0);
  fRunning.push_back(other);
  // It runs and says so; this program got no start of its.
  ASSERT_TRUE(WaitForCondition([&] { return !Home()->Messages(kSingleReady).empty(); }, 20000000));
  EXPECT_TRUE(Home()->Messages(B_ARGV_RECEIVED).empty());
  EXPECT_TRUE(be_roster->IsRunning(kOtherSignature));
}

}  // namespace
