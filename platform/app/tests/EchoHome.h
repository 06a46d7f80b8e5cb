// The application of the tests that start the bus tests' peer program: it
// keeps every message that reaches it, and finds the peer's echoes ('ECHO'
// with the code of the message echoed in "what").
#ifndef PLATFORM_APP_TESTS_ECHO_HOME_H
#define PLATFORM_APP_TESTS_ECHO_HOME_H

#include <mutex>
#include <vector>

#include "AppKitPrivate.h"
#include "Application.h"
#include "Message.h"

class EchoHome : public BApplication {
public:
  explicit EchoHome(const char* signature) : BApplication(signature) {}

  void MessageReceived(BMessage* message) override {
    std::lock_guard<std::mutex> guard(fLock);
    fMessages.push_back(*message);
  }

  std::vector<BMessage> Messages(uint32 what) {
    std::lock_guard<std::mutex> guard(fLock);
    std::vector<BMessage> found;
    for (const BMessage& m : fMessages)
      if (m.what == what) found.push_back(m);
    return found;
  }

  // The echoes the peer sent of messages with code `what`.
  std::vector<BMessage> Echoes(uint32 what) {
    std::vector<BMessage> found;
    for (const BMessage& m : Messages(platform_detail::FourCharCode("ECHO"))) {
      int32 code;
      if (m.FindInt32("what", &code) == B_OK && static_cast<uint32>(code) == what)
        found.push_back(m);
    }
    return found;
  }

private:
  std::mutex fLock;
  std::vector<BMessage> fMessages;
};

#endif
