// A view whose destructor holds the thread deleting it until the test
// releases it (or 10 s have gone), and tells which thread that is. Put in a
// composer, it stands for the views the composer's own thread still deletes
// after the composer has left the list of composers.
#ifndef MAIL_WINDOWS_TESTS_HELD_VIEW_H
#define MAIL_WINDOWS_TESTS_HELD_VIEW_H

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "OS.h"
#include "View.h"

class HeldView : public BView {
public:
  HeldView() : BView(BRect(0, 0, 1, 1), "held", B_FOLLOW_NONE, 0) {}

  ~HeldView() override
  {
    State& state = Shared();
    std::unique_lock<std::mutex> guard(state.lock);
    state.thread = find_thread(nullptr);
    state.changed.notify_all();
    state.changed.wait_for(guard, std::chrono::seconds(10), [&] { return state.released; });
  }

  // Before a test: no view held, none released.
  static void Reset()
  {
    State& state = Shared();
    std::lock_guard<std::mutex> guard(state.lock);
    state.thread = -1;
    state.released = false;
  }

  // Lets a held view's destructor go on, and any later one pass.
  static void Release()
  {
    State& state = Shared();
    std::lock_guard<std::mutex> guard(state.lock);
    state.released = true;
    state.changed.notify_all();
  }

  // The thread deleting a held view; -1 before one is.
  static thread_id Holding()
  {
    State& state = Shared();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.thread;
  }

private:
  struct State {
    std::mutex lock;
    std::condition_variable changed;
    thread_id thread = -1;
    bool released = false;
  };
  static State& Shared()
  {
    static State state;
    return state;
  }
};

#endif
