// A text-services server that stops where a spelling checker waits for the
// user: on 'Btch' it reads the text of the session's target, highlights the
// first word of its small list of misspellings through a synchronous
// scripting request and answers nothing more, so that the highlight stays
// until the client ends the session. One line per step goes to the file
// named by PARLEC_WS_TEST_LOG: "hilite WORD STATUS", then "WSAb" when the
// client aborts.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "Application.h"
#include "Deskbar.h"
#include "Message.h"
#include "Messenger.h"

namespace {

const char kSignature[] = "application/x-vnd.Vandoral-ParlecHighlightTestServer";
const bigtime_t kTimeout = 5000000;
const std::set<std::string> kMisspelt = {"helo", "wrld"};

void Log(const std::string& line)
{
  const char* path = getenv("PARLEC_WS_TEST_LOG");
  if (path == nullptr)
    return;
  if (FILE* file = fopen(path, "a")) {
    fprintf(file, "%s\n", line.c_str());
    fclose(file);
  }
}

// A synchronous request; the reply's "error", or the send's own failure.
status_t Ask(const BMessenger& target, BMessage* request, BMessage* reply)
{
  status_t status = target.SendMessage(request, reply, kTimeout, kTimeout);
  if (status != B_OK)
    return status;
  int32 error = B_OK;
  reply->FindInt32("error", &error);
  return error;
}

class Server : public BApplication {
public:
  Server() : BApplication(kSignature) {}

  void MessageReceived(BMessage* message) override
  {
    if (message->what == 'Btch')
      Check(message);
    else if (message->what == 'WSAb')
      Log("WSAb");
    else
      BApplication::MessageReceived(message);
  }

private:
  void Check(BMessage* request)
  {
    BMessenger target;
    if (request->FindMessenger("Target", &target) != B_OK) {
      Log("no target");
      return;
    }
    BMessage size_request('PGET'), reply;
    add_specifier(&size_request, "Size");
    int32 size = 0;
    if (Ask(target, &size_request, &reply) != B_OK || reply.FindInt32("result", &size) != B_OK) {
      Log("no size");
      return;
    }
    BMessage text_request('PGET');
    add_range_specifier(&text_request, "Text", 0, size);
    const char* text = nullptr;
    if (Ask(target, &text_request, &reply) != B_OK || reply.FindString("result", &text) != B_OK) {
      Log("no text");
      return;
    }
    const std::string words(text);
    for (size_t i = 0; i < words.size();) {
      if (!isalpha(static_cast<unsigned char>(words[i]))) {
        i++;
        continue;
      }
      size_t end = i;
      while (end < words.size() && isalpha(static_cast<unsigned char>(words[end])))
        end++;
      const std::string word = words.substr(i, end - i);
      if (kMisspelt.count(word) != 0) {
        // The range counted back from the end of the session's text.
        BMessage hilite('PSET');
        add_range_specifier(&hilite, "BackgroundHilite", size - int32(i), int32(word.size()), true);
        hilite.AddBool("data", true);
        Log("hilite " + word + " " + std::to_string(Ask(target, &hilite, &reply)));
        return;
      }
      i = end;
    }
    Log("nothing to highlight");
  }
};

}  // namespace

int main()
{
  Server server;
  server.Run();
  return 0;
}
