// Runs closures in the thread of the window it is added to, so that a test
// reads and changes a window's gadgets the way the window's own thread does.
#ifndef TESSALINE_TESTS_WINDOW_RUNNER_H
#define TESSALINE_TESTS_WINDOW_RUNNER_H

#include <gtest/gtest.h>

#include <functional>

#include "Handler.h"
#include "Message.h"
#include "Messenger.h"
#include "Window.h"

class WindowRunner : public BHandler {
public:
  WindowRunner() : BHandler("runner") {}

  void MessageReceived(BMessage* message) override
  {
    if (message->what != kRun) return BHandler::MessageReceived(message);
    void* pointer = nullptr;
    if (message->FindPointer("function", &pointer) == B_OK && pointer != nullptr)
      (*static_cast<std::function<void()>*>(pointer))();
    message->SendReply(B_REPLY);
  }

  // Runs `function` in the thread of `window`, which the runner was added
  // to, and waits until it has run.
  void Run(BWindow* window, std::function<void()> function)
  {
    BMessage message(kRun);
    message.AddPointer("function", &function);
    BMessage reply;
    ASSERT_EQ(B_OK, BMessenger(this, window).SendMessage(&message, &reply));
  }

private:
  static constexpr uint32 kRun = 'run_';
};

#endif
