// A second program for the message bus tests: it joins the bus under the
// signature it is given and tells the program named second what it gets.
//   BusPeer <signature> <report-to signature> [--single-launch [ARGS...]]
// It reports 'RDY!' when running, then for every message an 'ECHO' with the
// message's code ("what"), whether it came from another program ("remote"),
// the result of looking up its "pointer" field ("pointer") and its "text".
// 'BYE!' ends it. With --single-launch it starts as a single-launch program
// and ends at once with status 0 when it handed its start to a running one;
// the application then sees only ARGS after the program's name.
// Started by the roster (no arguments of its own), it takes the signatures
// from BUS_PEER_SIGNATURE and BUS_PEER_REPORT_TO, runs as a single-launch
// program (a multiple-launch one when BUS_PEER_LAUNCH is "multiple"), and
// echoes its arguments (code B_ARGV_RECEIVED, the strings as "argv") and
// activations (B_APP_ACTIVATED) too. Each echo tells whether ReadyToRun
// had run ("ready").
#include <cstdio>
#include <cstdlib>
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
  PeerApp(const char* signature, const char* reportTo, uint32 launchFlags, bool echoStarts = false)
      : BApplication(signature, launchFlags, nullptr), fReportTo(reportTo), fEchoStarts(echoStarts) {}

  void ReadyToRun() override {
    fReady = true;
    Report(BMessage(kReady));
  }

  void AppActivated(bool active) override {
    if (!fEchoStarts) return;
    BMessage echo(kEcho);
    echo.AddInt32("what", static_cast<int32>(B_APP_ACTIVATED));
    echo.AddBool("ready", fReady);
    echo.AddBool("active", active);
    Report(echo);
  }

  void ArgvReceived(int32 argc, char** argv) override {
    if (!fEchoStarts) return;
    BMessage echo(kEcho);
    echo.AddInt32("what", static_cast<int32>(B_ARGV_RECEIVED));
    echo.AddBool("ready", fReady);
    for (int32 i = 0; i < argc; i++) echo.AddString("argv", argv[i]);
    Report(echo);
  }

  void MessageReceived(BMessage* message) override {
    if (message->what == kBye) {
      Quit();
      return;
    }
    BMessage echo(kEcho);
    echo.AddInt32("what", static_cast<int32>(message->what));
    echo.AddBool("remote", message->IsSourceRemote());
    echo.AddBool("ready", fReady);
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
  const bool fEchoStarts;
  bool fReady = false;
};

}  // namespace

int main(int argc, char** argv) {
  const char* launchedAs = getenv("BUS_PEER_SIGNATURE");
  const char* launchReport = getenv("BUS_PEER_REPORT_TO");
  if (launchedAs != nullptr && launchReport != nullptr) {
    const char* launch = getenv("BUS_PEER_LAUNCH");
    bool multiple = launch != nullptr && std::string(launch) == "multiple";
    PeerApp app(launchedAs, launchReport, multiple ? B_MULTIPLE_LAUNCH : B_SINGLE_LAUNCH, true);
    if (app.InitCheck() == B_ALREADY_RUNNING) return app.Run() == B_ALREADY_RUNNING ? 0 : 3;
    if (app.InitCheck() != B_OK) return 1;
    app.Run();
    return 0;
  }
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
