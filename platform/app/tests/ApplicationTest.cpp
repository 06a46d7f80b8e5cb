// Tests of BApplication, BRoster, BClipboard, BInvoker and the keyboard
// state, on the platform test fixture.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include "AppDefs.h"
#include "AppKitPrivate.h"
#include "Application.h"
#include "Clipboard.h"
#include "Handler.h"
#include "Invoker.h"
#include "Message.h"
#include "PlatformTest.h"
#include "Entry.h"
#include "PathMapping.h"
#include "Roster.h"

using platform_detail::FourCharCode;

namespace {

// Drives a running application loop from the test thread and compares what arrived with what was
// sent. HookApp notes its hook calls in fEvents on the loop's side; a test sends messages, calls
// SyncLooper so that they have been handled, and only then reads the list. The roster tests also
// read their launches and broadcasts back from the recorder. The clipboard, invoker and key state
// tests use PlatformTest directly, without HookApp.
const char* const kSignature = "application/x-vnd.Test-Hooks";

class HookApp : public BApplication {
public:
  HookApp() : BApplication(kSignature) {}

  void ReadyToRun() override { fEvents.push_back("ready"); }
  // Joins the arguments with spaces, the program's name included, so that a whole call compares as
  // one string such as "argv program --open file.txt".
  void ArgvReceived(int32 argc, char** argv) override {
    std::string line = "argv";
    for (int32 i = 0; i < argc; i++) line += std::string(" ") + argv[i];
    fEvents.push_back(line);
  }
  void AboutRequested() override { fEvents.push_back("about"); }
  void RefsReceived(BMessage*) override { fEvents.push_back("refs"); }
  void MessageReceived(BMessage* message) override {
    // Only this code is kept from the base class; other messages go on to BApplication, whose own
    // handling must still work during the tests.
    if (message->what == FourCharCode("mine")) {
      fEvents.push_back("mine");
      return;
    }
    BApplication::MessageReceived(message);
  }

  // Read only after SyncLooper, from the test thread.
  std::vector<std::string> fEvents;
};

class ApplicationTest : public PlatformTest {
protected:
  BApplication* CreateApplication() override {
    // Set before the object is made, so that its start delivers these arguments as the first
    // event.
    app_private::SetCommandLine({"program", "--open", "file.txt"});
    return new HookApp;
  }
  // The cast holds because CreateApplication makes nothing but a HookApp.
  HookApp* Hooks() { return static_cast<HookApp*>(App()); }
};

}  // namespace

TEST_F(ApplicationTest, SystemMessagesReachTheirHooksInOrder) {
  EXPECT_EQ(be_app, App());
  EXPECT_EQ(App()->InitCheck(), B_OK);
  EXPECT_TRUE(be_app_messenger.IsValid());

  // One message goes through the messenger and two through PostMessage; the expected list shows
  // that both ways keep the order of sending.
  be_app_messenger.SendMessage(B_ABOUT_REQUESTED);
  be_app->PostMessage(B_REFS_RECEIVED);
  be_app->PostMessage(FourCharCode("mine"));
  // Until this returns the loop may still be appending to fEvents, so reading the list earlier
  // would be a race.
  ASSERT_TRUE(SyncLooper(be_app));
  // The first two events come from the application's start, ahead of the three messages sent
  // above.
  EXPECT_EQ(Hooks()->fEvents,
            (std::vector<std::string>{"argv program --open file.txt", "ready", "about", "refs",
                                      "mine"}));
  EXPECT_FALSE(App()->IsLaunching());
}

// The program's own executable, in the folder where its real folder is
// mounted, wherever the current folder is; tools without an application
// object get the same answer from the roster.
TEST_F(ApplicationTest, AppInfoNamesTheRunningExecutable) {
  char exe[4096];
  ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  ASSERT_GT(length, 0);
  exe[length] = '\0';
  // The link gives an absolute path, so a slash is found and the text after the last one is the
  // file name.
  const std::string leaf = strrchr(exe, '/') + 1;

  char oldFolder[4096];
  ASSERT_NE(getcwd(oldFolder, sizeof(oldFolder)), nullptr);
  // With another current folder, an answer built from that folder would name the wrong place.
  ASSERT_EQ(0, chdir("/tmp"));
  app_info info;
  status_t status = App()->GetAppInfo(&info);
  // Goes back before the status is asserted, since a failed ASSERT leaves the test at once and
  // would keep later tests in /tmp.
  ASSERT_EQ(0, chdir(oldFolder));
  ASSERT_EQ(B_OK, status);
  EXPECT_STREQ(leaf.c_str(), info.ref.name);
  EXPECT_EQ(PathMapping::AppFolder(), info.ref.folder);
  EXPECT_STREQ(kSignature, info.signature);
  EXPECT_EQ(getpid(), info.team);
  BEntry entry(&info.ref);
  EXPECT_TRUE(entry.Exists());

  app_info fromRoster;
  ASSERT_EQ(B_OK, be_roster->GetRunningAppInfo(getpid(), &fromRoster));
  EXPECT_EQ(info.ref, fromRoster.ref);
  // Any team but the program's own will do here; the next process id is simply a different number.
  EXPECT_EQ(B_BAD_TEAM_ID, be_roster->GetRunningAppInfo(getpid() + 1, &fromRoster));
  EXPECT_EQ(B_BAD_VALUE, App()->GetAppInfo(nullptr));
}

TEST_F(ApplicationTest, QuitRequestEndsRunButKeepsTheObject) {
  BMessenger messenger(kSignature);
  ASSERT_TRUE(messenger.IsValid());
  BMessage reply;
  // Waits for the answer, whose "result" tells whether the application agreed to quit.
  ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED, &reply), B_OK);
  bool result = false;
  ASSERT_EQ(reply.FindBool("result", &result), B_OK);
  EXPECT_TRUE(result);
  StopApplication();  // the loop has ended: this only joins its thread
  // The end of the loop does not delete the object, so be_app still points to it.
  EXPECT_EQ(be_app, App());
  EXPECT_FALSE(BMessenger("application/x-vnd.Someone-Else").IsValid());
}

// Uses no fixture, because it makes and deletes an application of its own and checks the globals
// afterwards.
TEST(ApplicationSignatureTest, SignatureMustBeAnApplicationType) {
  app_private::SetCommandLine({"program"});
  status_t status = B_OK;
  // The error comes back through `status`; the object exists all the same, sets up be_clipboard
  // and has to be deleted.
  BApplication* app = new BApplication("text/plain", &status);
  EXPECT_EQ(status, B_BAD_VALUE);
  EXPECT_NE(be_clipboard, nullptr);
  delete app;
  EXPECT_EQ(be_app, nullptr);
  EXPECT_EQ(be_clipboard, nullptr);
  // Takes back the command line set above, so that it does not carry over into later tests.
  app_private::ResetCommandLine();
}

using RosterTest = ApplicationTest;

TEST_F(RosterTest, OpensOnlyAddressesTheOpenerMayTake) {
  const char* page[] = {"https://example.org/index.html"};
  EXPECT_EQ(be_roster->Launch("text/html", 1, page), B_OK);
  const char* mail[] = {"mailto:someone@example.org"};
  EXPECT_EQ(be_roster->Launch("application/x-vnd.Be.URL.mailto", 1, mail), B_OK);
  const char* server[] = {"ftp://example.org/pub/"};
  EXPECT_EQ(be_roster->Launch("text/html", 1, server), B_OK);
  const char* group[] = {"news:comp.lang.misc"};
  EXPECT_EQ(be_roster->Launch("text/html", 1, group), B_OK);

  // Anything else is refused before anything is started.
  const char* refused[][1] = {{"javascript:alert(1)"}, {"-e sh"}, {"/etc/passwd"}, {"ftp:/x"},
                              {"news:"}, {"http://a\nb"}, {"https://"}};
  // The cases cover a scheme that is not taken, text shaped like an option, a bare path, addresses
  // with nothing after the scheme or without a host, and a line break inside an address.
  for (auto& args : refused) EXPECT_EQ(be_roster->Launch("text/html", 1, args), B_BAD_VALUE);

  std::vector<roster_request> requests = roster_recorded_requests();
  // Eleven launches leave four requests: the seven refused ones were not even recorded.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].kind, "open");
  EXPECT_EQ(requests[0].args, std::vector<std::string>{"https://example.org/index.html"});
  EXPECT_EQ(requests[1].args, std::vector<std::string>{"mailto:someone@example.org"});
  EXPECT_EQ(requests[2].args, std::vector<std::string>{"ftp://example.org/pub/"});
  EXPECT_EQ(requests[3].args, std::vector<std::string>{"news:comp.lang.misc"});
}

TEST_F(RosterTest, LaunchingItselfSendsArgumentsAndBroadcastIsRecorded) {
  const char* args[] = {"again.txt"};
  // The signature is this program's own, so the arguments come back through its own queue instead
  // of starting a second copy.
  EXPECT_EQ(be_roster->Launch(kSignature, 1, args), B_ALREADY_RUNNING);
  EXPECT_TRUE(be_roster->IsRunning(kSignature));
  ASSERT_TRUE(SyncLooper(be_app));
  // The signature stands in the place of the program's name, as the first argument.
  EXPECT_EQ(Hooks()->fEvents.back(), std::string("argv ") + kSignature + " again.txt");

  BMessage news(FourCharCode("news"));
  news.AddString("what", "changed");
  EXPECT_EQ(be_roster->Broadcast(&news), B_OK);
  EXPECT_EQ(be_roster->Launch("application/x-vnd.Other"), B_OK);
  std::vector<roster_request> requests = roster_recorded_requests();
  // The launch of itself is missing here because it was delivered, not recorded; the broadcast and
  // the other signature remain, in that order.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].kind, "broadcast");
  EXPECT_EQ(requests[0].message.what, FourCharCode("news"));
  EXPECT_EQ(requests[1].kind, "launch");
  EXPECT_EQ(requests[1].type, "application/x-vnd.Other");
}

using ClipboardTest = PlatformTest;

TEST_F(ClipboardTest, CommittedDataIsSharedByName) {
  ASSERT_NE(be_clipboard, nullptr);
  EXPECT_EQ(be_clipboard->Data(), nullptr);  // only while locked
  ASSERT_TRUE(be_clipboard->Lock());
  ASSERT_EQ(be_clipboard->Clear(), B_OK);
  BMessage* data = be_clipboard->Data();
  ASSERT_NE(data, nullptr);
  // The size 5 leaves out the terminating null, which is why the reader below builds its string
  // from pointer and size.
  data->AddData("text/plain", B_MIME_TYPE, "hello", 5);
  // Taken after the data is added but before the commit, so the difference of one belongs to
  // Commit alone.
  uint32 before = be_clipboard->SystemCount();
  ASSERT_EQ(be_clipboard->Commit(), B_OK);
  EXPECT_EQ(be_clipboard->SystemCount(), before + 1);
  be_clipboard->Unlock();

  // A second object of the same name finds the committed data, though it was made only afterwards.
  BClipboard other("system");
  ASSERT_TRUE(other.Lock());
  const void* text;
  ssize_t size;
  ASSERT_EQ(other.Data()->FindData("text/plain", B_MIME_TYPE, &text, &size), B_OK);
  EXPECT_EQ(std::string(static_cast<const char*>(text), size), "hello");
  // A change that is not committed stays private and is reverted.
  other.Clear();
  // Brings back the last committed data in place of the cleared message, so "hello" is there
  // again.
  other.Revert();
  EXPECT_TRUE(other.Data()->HasData("text/plain", B_MIME_TYPE));
  other.Unlock();

  // Another name means separate data: nothing put into "system" shows up here.
  BClipboard separate("private");
  ASSERT_TRUE(separate.Lock());
  EXPECT_TRUE(separate.Data()->IsEmpty());
  separate.Unlock();
}

using InvokerTest = PlatformTest;

TEST_F(InvokerTest, InvokeSendsItsMessageToTheTarget) {
  class Counter : public BHandler {
  public:
    void MessageReceived(BMessage* message) override { fCodes.push_back(message->what); }
    std::vector<uint32> fCodes;
  };
  Counter counter;
  // The looper has to be locked while its list of handlers changes, here and at the removal below.
  ASSERT_TRUE(be_app->Lock());
  be_app->AddHandler(&counter);
  be_app->Unlock();

  BInvoker invoker(new BMessage(FourCharCode("invk")), &counter);
  EXPECT_EQ(invoker.Command(), FourCharCode("invk"));
  EXPECT_EQ(invoker.Target(), &counter);
  ASSERT_EQ(invoker.Invoke(), B_OK);
  BMessage other(FourCharCode("othr"));
  // The message passed in is sent in place of the invoker's own, so the handler sees "othr" after
  // "invk".
  ASSERT_EQ(invoker.Invoke(&other), B_OK);
  ASSERT_TRUE(SyncLooper(be_app));
  EXPECT_EQ(counter.fCodes, (std::vector<uint32>{FourCharCode("invk"), FourCharCode("othr")}));

  // Without a message of its own or one passed in, there is nothing to send.
  BInvoker empty;
  EXPECT_EQ(empty.Invoke(), B_BAD_VALUE);
  ASSERT_TRUE(be_app->Lock());
  // The handler is a local object; it leaves the looper before it is destroyed, or the looper
  // would keep a dangling pointer.
  be_app->RemoveHandler(&counter);
  be_app->Unlock();
}

using KeyStateTest = PlatformTest;

TEST_F(KeyStateTest, ModifiersAndClickSpeedFollowTheDisplay) {
  EXPECT_EQ(modifiers(), 0u);
  // Sets the general shift bit along with the one for the left key; both must come back unchanged.
  platform_set_modifiers(B_SHIFT_KEY | B_LEFT_SHIFT_KEY);
  EXPECT_EQ(modifiers(), static_cast<uint32>(B_SHIFT_KEY | B_LEFT_SHIFT_KEY));
  bigtime_t speed = 0;
  ASSERT_EQ(get_click_speed(&speed), B_OK);
  // The speed is in microseconds: 500000 is half a second.
  EXPECT_EQ(speed, 500000);
  EXPECT_EQ(set_click_speed(250000), B_OK);
  ASSERT_EQ(get_click_speed(&speed), B_OK);
  EXPECT_EQ(speed, 250000);
  // Zero is refused as a click speed.
  EXPECT_EQ(set_click_speed(0), B_BAD_VALUE);
}
