// A text-services server for the tests of the mail text view (the suite
// ships none). On 'Btch' it reads the size and the text of the session's
// target, and for each word of its small list of misspellings, from the
// last to the first, highlights the word, deletes it and inserts the
// correction, each through a synchronous scripting request; then it answers
// 'WStp'. What it did goes, one line per step, to the file named by
// PARLEC_WS_TEST_LOG.
//
// Built with WS_TEST_HIGHLIGHT_ONLY, it is a second server that stops where
// a spelling checker waits for the user: it highlights the first misspelt
// word ("hilite WORD STATUS") and answers nothing more, so that the
// highlight stays until the client ends the session ("WSAb").
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Application.h"
#include "Deskbar.h"
#include "Message.h"
#include "Messenger.h"

namespace {

#ifdef WS_TEST_HIGHLIGHT_ONLY
const char kSignature[] = "application/x-vnd.Vandoral-ParlecHighlightTestServer";
const bool kHighlightOnly = true;
#else
const char kSignature[] = "application/x-vnd.Vandoral-ParlecWordServicesTestServer";
const bool kHighlightOnly = false;
#endif
const bigtime_t kTimeout = 5000000;

const std::map<std::string, std::string> kCorrections = {{"helo", "hello"}, {"wrld", "world"}};

class Server : public BApplication {
public:
  Server() : BApplication(kSignature) {}

  void MessageReceived(BMessage* message) override
  {
    switch (message->what) {
      case 'Btch':
        Check(message);
        break;
      case 'WSAb':
        Log("WSAb");
        break;
      default:
        BApplication::MessageReceived(message);
        break;
    }
  }

private:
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

  void Check(BMessage* request)
  {
    Log("Btch");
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
    Log("text " + words);
    std::vector<std::pair<int32, std::string>> found;
    for (size_t i = 0; i < words.size();) {
      if (!isalpha(static_cast<unsigned char>(words[i]))) {
        i++;
        continue;
      }
      size_t end = i;
      while (end < words.size() && isalpha(static_cast<unsigned char>(words[end])))
        end++;
      found.emplace_back(int32(i), words.substr(i, end - i));
      i = end;
    }
    if (kHighlightOnly) {
      for (const auto& word : found) {
        if (kCorrections.count(word.second) == 0)
          continue;
        // The range counted back from the end of the session's text.
        BMessage hilite('PSET');
        add_range_specifier(&hilite, "BackgroundHilite", size - word.first, int32(word.second.size()), true);
        hilite.AddBool("data", true);
        Log("hilite " + word.second + " " + std::to_string(Ask(target, &hilite, &reply)));
        return;
      }
      Log("nothing to highlight");
      return;
    }
    for (auto word = found.rbegin(); word != found.rend(); ++word) {
      auto correction = kCorrections.find(word->second);
      if (correction == kCorrections.end())
        continue;
      const int32 offset = word->first;
      const int32 length = int32(word->second.size());
      BMessage hilite('PSET');
      add_range_specifier(&hilite, "BackgroundHilite", size - offset, length, true);
      hilite.AddBool("data", true);
      status_t status = Ask(target, &hilite, &reply);
      BMessage erase('PSET');
      add_range_specifier(&erase, "Text", size - offset, length, true);
      if (status == B_OK)
        status = Ask(target, &erase, &reply);
      size -= length;
      BMessage insert('PSET');
      const int32 added = int32(correction->second.size());
      add_range_specifier(&insert, "Text", size - offset, added, true);
      insert.AddString("data", correction->second.c_str());
      if (status == B_OK)
        status = Ask(target, &insert, &reply);
      size += added;
      Log(word->second + " -> " + correction->second + " " + std::to_string(status));
    }
    // Outside the session's range: refused.
    BMessage outside('PGET');
    add_range_specifier(&outside, "Text", size, 5);
    Log("outside " + std::to_string(Ask(target, &outside, &reply)));
    request->SendReply('WStp');
  }
};

}  // namespace

int main()
{
  Server server;
  server.Run();
  return 0;
}
