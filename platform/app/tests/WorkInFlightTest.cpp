// The program's count of work in flight: messages queued to running loopers
// or being handled, which tests wait on to know that every looper is idle.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "AppDefs.h"
#include "AppKitPrivate.h"
#include "Looper.h"
#include "Message.h"
#include "MessageQueue.h"
#include "ModalWait.h"
#include "OS.h"

using app_private::BusyLoopers;
using app_private::WaitForNoWork;
using app_private::WorkInFlight;
using platform_detail::FourCharCode;

namespace {

const uint32 kHop = FourCharCode("hop ");
const uint32 kFirst = FourCharCode("1st ");
const uint32 kSecond = FourCharCode("2nd ");
const uint32 kAsk = FourCharCode("ask ");
const bigtime_t kLimit = 10000000;

// Hands a hop on to the next looper of a ring, doing a little work first,
// until no hops are left.
class Relay : public BLooper {
public:
  explicit Relay(const char* name) : BLooper(name) {}

  void MessageReceived(BMessage* message) override {
    if (message->what == kHop) {
      snooze(500);
      hops++;
      int32 left = 0;
      message->FindInt32("left", &left);
      if (left > 0) {
        BMessage next(kHop);
        next.AddInt32("left", left - 1);
        fNext->PostMessage(&next);
      }
      return;
    }
    if (message->what == kFirst) {
      // Takes the messages that wait behind this one out of the queue.
      BMessageQueue* queue = MessageQueue();
      queue->Lock();
      while (BMessage* waiting = queue->FindMessage(kSecond, 0)) {
        queue->RemoveMessage(waiting);
        delete waiting;
      }
      queue->Unlock();
    }
    handled++;
  }

  BLooper* fNext = nullptr;
  std::atomic<int32> hops{0};
  std::atomic<int32> handled{0};
};

// What a waiting looper and the one answering it share.
struct Question {
  std::mutex lock;
  std::condition_variable answered;
  bool waiting = false;
  bool done = false;
  bool finished = false;
  ModalWait* waiter = nullptr;

  void Answer() {
    done = true;
    if (waiter != nullptr) waiter->Wake();
    answered.notify_all();
  }
};

// Waits, inside a message, for its question to be answered, as an alert's
// caller does; then finishes its message with a little more work.
class Asker : public BLooper {
public:
  Asker(Question* question, bool takesInput)
      : BLooper("asker"), fQuestion(question), fTakesInput(takesInput) {}

  void MessageReceived(BMessage* message) override {
    if (message->what != kAsk) return;
    {
      ModalWait waiting(fTakesInput);
      std::unique_lock<std::mutex> lock(fQuestion->lock);
      fQuestion->waiter = &waiting;
      while (!fQuestion->done) {
        waiting.Begin();
        fQuestion->waiting = true;
        fQuestion->answered.notify_all();
        fQuestion->answered.wait(lock);
      }
      fQuestion->waiter = nullptr;
    }
    snooze(2000);
    std::lock_guard<std::mutex> guard(fQuestion->lock);
    fQuestion->finished = true;
  }

private:
  Question* fQuestion;
  bool fTakesInput;
};

void Quit(BLooper* looper) {
  if (looper->Lock()) looper->Quit();
}

}  // namespace

TEST(WorkInFlightTest, IdleOnlyOnceAChainOfMessagesAcrossLoopersEnds) {
  Relay* ring[3] = {new Relay("relay 1"), new Relay("relay 2"), new Relay("relay 3")};
  for (int i = 0; i < 3; i++) {
    ring[i]->fNext = ring[(i + 1) % 3];
    ring[i]->Run();
  }
  ASSERT_TRUE(WaitForNoWork(kLimit));
  BMessage hop(kHop);
  hop.AddInt32("left", 29);
  ring[0]->PostMessage(&hop);
  // Between two hops one looper always holds the message: the program is
  // never idle before the last one.
  ASSERT_TRUE(WaitForNoWork(kLimit));
  EXPECT_EQ(30, ring[0]->hops + ring[1]->hops + ring[2]->hops);
  EXPECT_EQ(0, WorkInFlight());
  for (Relay* relay : ring) Quit(relay);
  EXPECT_EQ(0, WorkInFlight());
}

TEST(WorkInFlightTest, MessagesCountOnlyWhileTheirLooperRuns) {
  Relay* relay = new Relay("not yet running");
  relay->PostMessage(kFirst);
  EXPECT_EQ(0, WorkInFlight()) << "a looper that never ran keeps nobody waiting";
  relay->Run();
  ASSERT_TRUE(WaitForNoWork(kLimit));
  EXPECT_EQ(1, relay->handled);

  // Messages taken out of the queue by a handler, and messages left in it
  // when the looper quits, are no work any more.
  ASSERT_TRUE(relay->Lock());
  relay->PostMessage(kFirst);
  for (int i = 0; i < 3; i++) relay->PostMessage(kSecond);
  EXPECT_EQ(4, WorkInFlight());
  relay->Unlock();
  ASSERT_TRUE(WaitForNoWork(kLimit));
  EXPECT_EQ(2, relay->handled);

  Relay* quitting = new Relay("quitting");
  quitting->Run();
  ASSERT_TRUE(quitting->Lock());
  quitting->PostMessage(B_QUIT_REQUESTED);
  for (int i = 0; i < 3; i++) quitting->PostMessage(kSecond);
  quitting->Unlock();
  ASSERT_TRUE(WaitForNoWork(kLimit));
  Quit(relay);
  EXPECT_EQ(0, WorkInFlight());
}

TEST(WorkInFlightTest, ALooperWaitingForTheUserIsIdleUntilItsAnswerIsHandled) {
  for (bool takesInput : {false, true}) {
    SCOPED_TRACE(takesInput ? "a wait that takes input" : "a wait for an answer");
    Question question;
    Asker* asker = new Asker(&question, takesInput);
    asker->Run();
    asker->PostMessage(kAsk);
    {
      std::unique_lock<std::mutex> lock(question.lock);
      ASSERT_TRUE(question.answered.wait_for(lock, std::chrono::seconds(10),
                                             [&] { return question.waiting; }));
    }
    ASSERT_TRUE(WaitForNoWork(kLimit)) << "the asker waits for the user";

    // What reaches the waiting looper waits with it, unless it is input
    // that the wait hands on.
    asker->PostMessage(kFirst);
    EXPECT_EQ(0, WorkInFlight());
    BMessage key(B_KEY_DOWN);
    asker->PostMessage(&key);
    EXPECT_EQ(takesInput ? 1 : 0, WorkInFlight());

    {
      // The answer keeps the program busy until the asker runs again:
      // it cannot while the lock is held here.
      std::lock_guard<std::mutex> guard(question.lock);
      question.Answer();
      EXPECT_GE(WorkInFlight(), 1);
    }
    ASSERT_TRUE(WaitForNoWork(kLimit));
    {
      std::lock_guard<std::mutex> guard(question.lock);
      EXPECT_TRUE(question.finished);
    }
    Quit(asker);
    EXPECT_EQ(0, WorkInFlight());
  }
}

TEST(WorkInFlightTest, BusyLoopersAreNamed) {
  std::mutex lock;
  std::condition_variable changed;
  bool inside = false;
  bool release = false;
  class Blocker : public BLooper {
  public:
    Blocker(std::mutex& lock, std::condition_variable& changed, bool& inside, bool& release)
        : BLooper("blocked looper"), fLock(lock), fChanged(changed), fInside(inside),
          fRelease(release) {}
    void MessageReceived(BMessage*) override {
      std::unique_lock<std::mutex> held(fLock);
      fInside = true;
      fChanged.notify_all();
      fChanged.wait(held, [this] { return fRelease; });
    }
    std::mutex& fLock;
    std::condition_variable& fChanged;
    bool& fInside;
    bool& fRelease;
  };
  auto* blocker = new Blocker(lock, changed, inside, release);
  blocker->Run();
  blocker->PostMessage(kFirst);
  blocker->PostMessage(kSecond);
  {
    std::unique_lock<std::mutex> held(lock);
    ASSERT_TRUE(changed.wait_for(held, std::chrono::seconds(10), [&] { return inside; }));
  }
  const std::vector<std::string> busy = BusyLoopers();
  EXPECT_NE(busy.end(), std::find(busy.begin(), busy.end(), "blocked looper (2)"));
  {
    std::lock_guard<std::mutex> held(lock);
    release = true;
  }
  changed.notify_all();
  ASSERT_TRUE(WaitForNoWork(kLimit));
  EXPECT_TRUE(BusyLoopers().empty());
  Quit(blocker);
}
