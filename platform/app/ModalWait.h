// A looper's thread waiting, inside the message it handles, for the user to
// answer a modal window or a menu (an alert's or a pop-up menu's Go): while
// it waits, the looper counts as waiting rather than busy, and the messages
// queued to it meanwhile are no work in flight until the wait ends. Tests
// that wait for every looper of the program to be idle before their next
// step would otherwise wait for ever on a window that waits for them.
//
//   ModalWait waiting;                  // on the waiting thread
//   lock; shared->waiter = &waiting;
//   while (!shared->done) { waiting.Begin(); wait on the condition; }
//   shared->waiter = nullptr;
//
//   lock; shared->done = true;          // on the answering thread
//   if (shared->waiter) shared->waiter->Wake();
//
// The answering thread's Wake keeps the program busy until the waiting
// thread runs again and its ModalWait ends, so that nobody sees the program
// idle in between. A wait that still takes the looper's input (a pop-up
// menu's, which hands what reaches its window to the menus) keeps counting
// that input. On a thread that is no looper's it does nothing.
#ifndef PLATFORM_MODAL_WAIT_H
#define PLATFORM_MODAL_WAIT_H

#include <atomic>
#include <memory>

namespace app_private {
struct LooperPort;
}

class ModalWait {
public:
  explicit ModalWait(bool takesInput = false);
  // Ends the wait: the looper counts again, then the answer's hold ends.
  ~ModalWait();

  ModalWait(const ModalWait&) = delete;
  ModalWait& operator=(const ModalWait&) = delete;

  // The thread is about to block for the answer (called with the lock that
  // guards the answer held and no answer there yet); again is harmless.
  void Begin();
  // The answer came (called by the answering thread under the same lock).
  void Wake();

private:
  std::shared_ptr<app_private::LooperPort> fPort;
  bool fTakesInput;
  bool fWaiting = false;
  std::atomic<bool> fWoken{false};
};

#endif
