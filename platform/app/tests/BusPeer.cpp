// A second program for the message bus tests: it joins the bus under the
// signature it is given and tells the program named second what it gets.
//   BusPeer <signature> <report-to signature> [--single-launch [ARGS...]]
// It reports 'RDY!' when running, then for every message an 'ECHO' with the
// message's code ("what"), whether it came from another program ("remote"),
// the result of looking up its "pointer" field ("pointer") and its "text".
// 'BYE!' ends it. With --single-launch it starts as a single-launch program
// and ends at once with status 0 when it handed its start to a running one;
// the application then sees only ARGS after the program's name.
#include <cstdio>
#include <string>
#include <vector>

#include "AppKitPrivate.h"
#include "Application.h"
#include "Message.h"
#include "Messenger.h"
#include "Roster.h"

namespace {

const uint32 kReady = platform_detail::FourCharCode("RDY!");
const uint32 kEcho = platform_detail::FourCharCode("ECHO");
const uint32 kBye = platform_detail::FourCharCode("BYE!");

class PeerApp : public BApplication {
public:
  PeerApp(const char* signature, const char* reportTo, uint32 launchFlags)
      : BApplication(signature, launchFlags, nullptr), fReportTo(reportTo) {}

  void ReadyToRun() override { Report(BMessage(kReady)); }

  void MessageReceived(BMessage* message) override {
    if (message->what == kBye) {
      Quit();
      return;
    }
    BMessage echo(kEcho);
    echo.AddInt32("what", static_cast<int32>(message->what));
    echo.AddBool("remote", message->IsSourceRemote());
    void* pointer = nullptr;
    echo.AddInt32("pointer", message->FindPointer("pointer", &pointer));
    const char* text;
    if (message->FindString("text", &text) == B_OK) echo.AddString("text", text);
    Report(echo);
  }

private:
  void Report(BMessage message) {
    BMessenger target(fReportTo);
    if (target.SendMessage(&message) != B_OK) fprintf(stderr, "BusPeer: cannot report\n");
  }

  const char* fReportTo;
};

}  // namespace

int main(int argc, char** argv) {
  bool single = argc > 3 && std::string(argv[3]) == "--single-launch";
  if (argc < 3 || (argc > 3 && !single)) {
    fprintf(stderr, "usage: BusPeer <signature> <report-to signature> [--single-launch [ARGS...]]\n");
    return 2;
  }
  if (single) {
    std::vector<std::string> commandLine = {argv[0]};
    for (int i = 4; i < argc; i++) commandLine.push_back(argv[i]);
    app_private::SetCommandLine(commandLine);
  }
  PeerApp app(argv[1], argv[2], single ? B_SINGLE_LAUNCH : B_MULTIPLE_LAUNCH);
  if (single && app.InitCheck() == B_ALREADY_RUNNING) return app.Run() == B_ALREADY_RUNNING ? 0 : 3;
  if (app.InitCheck() != B_OK) return 1;
  app.Run();
  return 0;
}
