// A second program for the message bus tests: it joins the bus under the
// signature it is given and tells the program named second what it gets.
//   BusPeer <signature> <report-to signature>
// It reports 'RDY!' when running, then for every message an 'ECHO' with the
// message's code ("what"), whether it came from another program ("remote"),
// the result of looking up its "pointer" field ("pointer") and its "text".
// 'BYE!' ends it.
#include <cstdio>

#include "Application.h"
#include "Message.h"
#include "Messenger.h"

namespace {

const uint32 kReady = platform_detail::FourCharCode("RDY!");
const uint32 kEcho = platform_detail::FourCharCode("ECHO");
const uint32 kBye = platform_detail::FourCharCode("BYE!");

class PeerApp : public BApplication {
public:
  PeerApp(const char* signature, const char* reportTo)
      : BApplication(signature), fReportTo(reportTo) {}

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
  if (argc != 3) {
    fprintf(stderr, "usage: BusPeer <signature> <report-to signature>\n");
    return 2;
  }
  PeerApp app(argv[1], argv[2]);
  if (app.InitCheck() != B_OK) return 1;
  app.Run();
  return 0;
}
