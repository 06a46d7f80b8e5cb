// Tests of BLooper, BHandler, BMessenger, BMessageFilter and BMessageQueue:
// delivery, quitting, locking, filters and replies.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "AppDefs.h"
#include "Handler.h"
#include "Looper.h"
#include "Message.h"
#include "MessageFilter.h"
#include "MessageQueue.h"
#include "Messenger.h"
#include "OS.h"
#include "PlatformTest.h"

using platform_detail::FourCharCode;

namespace {

// Recorder and TestLooper both answer kPing with kPong, and Recorder swallows kSilent. Codes that
// neither handles go to the base class, which tells a waiting sender B_MESSAGE_NOT_UNDERSTOOD.
const uint32 kPing = FourCharCode("ping");
const uint32 kPong = FourCharCode("pong");
const uint32 kSilent = FourCharCode("shsh");

// Records what it receives (with the looper-lock state at that moment) and
// answers kPing with kPong.
class Recorder : public BHandler {
public:
  explicit Recorder(const char* name = "recorder") : BHandler(name) {}

  void MessageReceived(BMessage* message) override {
    {
      // The guard covers only the recording and ends before the reply or the base class call, so
      // fLock is not held while other toolkit code runs.
      std::lock_guard<std::mutex> guard(fLock);
      fCodes.push_back(message->what);
      fLockedWhenReceived = Looper() != nullptr && Looper()->IsLocked();
      fThread = find_thread(NULL);
    }
    if (message->what == kPing) {
      BMessage reply(kPong);
      // A ping without a "value" field leaves this at 0 and is answered with 1; one that carries
      // 41 is answered with 42.
      int32 value = 0;
      message->FindInt32("value", &value);
      reply.AddInt32("value", value + 1);
      message->SendReply(&reply);
    } else if (message->what == kSilent) {
      // Drops the message without answering.
    } else {
      BHandler::MessageReceived(message);
    }
  }

  // Returns a copy made under fLock, so a test thread can compare it while the looper thread goes
  // on appending.
  std::vector<uint32> Codes() {
    std::lock_guard<std::mutex> guard(fLock);
    return fCodes;
  }

  std::mutex fLock;
  std::vector<uint32> fCodes;
  // Tests read this and fThread directly, without fLock, so they must first sync with the looper.
  // Both describe the latest message only.
  bool fLockedWhenReceived = false;
  thread_id fThread = -1;
};

// A looper that reports its deletion and can refuse to quit.
class TestLooper : public BLooper {
public:
  // The flag behind `deleted` is written by the destructor, so it must outlive the looper; null
  // turns the report off.
  explicit TestLooper(std::atomic<bool>* deleted, bool allowQuit = true)
      : BLooper("test looper"), fDeleted(deleted), fAllowQuit(allowQuit) {}
  ~TestLooper() override {
    if (fDeleted != nullptr) fDeleted->store(true);
  }
  // Decides the outcome of a B_QUIT_REQUESTED message. Calling Quit directly does not ask it,
  // which is how a looper that refuses is still ended.
  bool QuitRequested() override { return fAllowQuit; }
  void MessageReceived(BMessage* message) override {
    fReceived.fetch_add(1);
    if (message->what == kPing) {
      BMessage reply(kPong);
      message->SendReply(&reply);
      return;
    }
    BLooper::MessageReceived(message);
  }

  std::atomic<bool>* fDeleted;
  bool fAllowQuit;
  std::atomic<int32> fReceived{0};
};

// Quits a looper from the test thread, which waits for its thread.
void QuitLooper(BLooper* looper) {
  // A failed ASSERT returns from this helper only: Quit is then skipped and the calling test
  // carries on.
  ASSERT_TRUE(looper->Lock());
  // Quit needs the lock taken above. The looper is deleted by the time it returns, so callers must
  // not use the pointer afterwards.
  looper->Quit();
}

}  // namespace

TEST(LooperTest, DeliversToHandlerInLooperThreadWithLockHeld) {
  BLooper* looper = new BLooper("deliver");
  Recorder recorder;
  looper->AddHandler(&recorder);
  thread_id thread = looper->Run();
  ASSERT_GE(thread, 0);
  EXPECT_EQ(looper->Run(), B_ALREADY_RUNNING);

  ASSERT_EQ(looper->PostMessage(FourCharCode("one "), &recorder), B_OK);
  BMessage two(FourCharCode("two "));
  ASSERT_EQ(looper->PostMessage(&two, &recorder), B_OK);
  // Both posts have to be handled before the recorder is examined; the checks below would
  // otherwise race with the looper thread.
  ASSERT_TRUE(SyncLooper(looper));

  EXPECT_EQ(recorder.Codes(),
            (std::vector<uint32>{FourCharCode("one "), FourCharCode("two ")}));
  EXPECT_TRUE(recorder.fLockedWhenReceived);
  EXPECT_EQ(recorder.fThread, thread);
  EXPECT_EQ(BLooper::LooperForThread(thread), looper);

  // A handler of another looper cannot be the target.
  Recorder stranger;
  EXPECT_EQ(looper->PostMessage(kPing, &stranger), B_MISMATCHED_VALUES);

  // The recorder lives on the stack, so it leaves the looper before Quit deletes the looper.
  ASSERT_TRUE(looper->RemoveHandler(&recorder));
  QuitLooper(looper);
  EXPECT_EQ(BLooper::LooperForThread(thread), nullptr);
}

TEST(LooperTest, MessageForRemovedHandlerIsDropped) {
  BLooper* looper = new BLooper("drop");
  Recorder recorder;
  looper->AddHandler(&recorder);
  // Posted before the loop runs, removed before it is handled.
  ASSERT_EQ(looper->PostMessage(FourCharCode("lost"), &recorder), B_OK);
  // The message is already queued for the recorder, so this shows that the target is checked when
  // the message is dispatched and not just when it is posted.
  ASSERT_TRUE(looper->RemoveHandler(&recorder));
  EXPECT_EQ(recorder.Looper(), nullptr);
  EXPECT_FALSE(looper->RemoveHandler(&recorder));
  looper->Run();
  ASSERT_TRUE(SyncLooper(looper));
  EXPECT_TRUE(recorder.Codes().empty());

  // A handler that is deleted while attached leaves its looper.
  Recorder* temporary = new Recorder;
  looper->AddHandler(temporary);
  BMessenger messenger(temporary);
  EXPECT_TRUE(messenger.IsValid());
  delete temporary;
  // The messenger has lost its handler but its looper still runs. That is why it is invalid and
  // yet can still queue a message below; once the looper is gone too, sending fails with
  // B_BAD_PORT_ID.
  EXPECT_FALSE(messenger.IsValid());
  // The one handler left is the looper itself, which counts among its own handlers.
  EXPECT_EQ(looper->CountHandlers(), 1);
  EXPECT_EQ(messenger.SendMessage(kPing), B_OK);  // queued, then dropped
  ASSERT_TRUE(SyncLooper(looper));
  QuitLooper(looper);
}

TEST(LooperTest, QuitRequestedEndsLoopAndLooperDeletesItself) {
  std::atomic<bool> deleted{false};
  TestLooper* looper = new TestLooper(&deleted);
  // The thread id is kept because the looper deletes itself after the quit request; from then on
  // only the id can be used to wait for the end.
  thread_id thread = looper->Run();
  ASSERT_EQ(looper->PostMessage(B_QUIT_REQUESTED), B_OK);
  status_t exitValue = -1;
  ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
  EXPECT_TRUE(deleted.load());
}

TEST(LooperTest, RefusedQuitRequestKeepsLooperRunning) {
  std::atomic<bool> deleted{false};
  TestLooper* looper = new TestLooper(&deleted, false);
  looper->Run();
  BMessenger messenger(nullptr, looper);
  BMessage reply;
  ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED, &reply), B_OK);
  // Starts as true so that the false expected below can only have come from the reply.
  bool result = true;
  ASSERT_EQ(reply.FindBool("result", &result), B_OK);
  EXPECT_FALSE(result);
  ASSERT_TRUE(SyncLooper(looper));
  EXPECT_FALSE(deleted.load());
  QuitLooper(looper);
  EXPECT_TRUE(deleted.load());
}

TEST(LooperTest, QuitFromHandlerDeletesAfterTheMessage) {
  std::atomic<bool> deleted{false};
  class Quitter : public TestLooper {
  public:
    using TestLooper::TestLooper;
    void MessageReceived(BMessage* message) override {
      if (message->what == FourCharCode("quit")) {
        // Called in the looper's own thread, Quit returns here and leaves the deletion until this
        // message is done. Were the looper deleted at once, the next line would write to freed
        // memory.
        Quit();
        fAfterQuit = true;  // still alive until the message is done
        return;
      }
      TestLooper::MessageReceived(message);
    }
    bool fAfterQuit = false;
  };
  Quitter* looper = new Quitter(&deleted);
  thread_id thread = looper->Run();
  looper->PostMessage(FourCharCode("quit"));
  ASSERT_EQ(wait_for_thread(thread, nullptr), B_OK);
  EXPECT_TRUE(deleted.load());
}

TEST(LooperTest, NeverRunLooperQuitsAtOnce) {
  std::atomic<bool> deleted{false};
  TestLooper* looper = new TestLooper(&deleted);
  looper->PostMessage(kPing);  // dropped with the looper
  // There is no loop thread to end, so the looper is already deleted when Quit returns and the
  // flag can be checked without waiting.
  looper->Quit();
  EXPECT_TRUE(deleted.load());
}

TEST(LooperTest, LockIsRecursiveAndExcludesOtherThreads) {
  BLooper* looper = new BLooper("lock");
  looper->Run();
  ASSERT_TRUE(looper->Lock());
  ASSERT_TRUE(looper->Lock());
  EXPECT_TRUE(looper->IsLocked());
  // Each Lock by the owning thread adds one, so it takes two Unlock calls to go from 2 to 0 and
  // let other threads in.
  EXPECT_EQ(looper->CountLocks(), 2);
  EXPECT_EQ(looper->LockingThread(), find_thread(NULL));

  struct Probe {
    BLooper* looper;
    status_t result;
  } probe{looper, B_OK};
  thread_id other = spawn_thread(
      [](void* data) -> int32 {
        Probe* p = static_cast<Probe*>(data);
        // The attempt must come from another thread, as the owner would simply lock once more. The
        // timeout is 1000 microseconds, or 1 ms.
        p->result = p->looper->LockWithTimeout(1000);
        if (p->result == B_OK) p->looper->Unlock();
        return 0;
      },
      "lock probe", B_NORMAL_PRIORITY, &probe);
  resume_thread(other);
  wait_for_thread(other, nullptr);
  EXPECT_EQ(probe.result, B_TIMED_OUT);

  looper->Unlock();
  looper->Unlock();
  EXPECT_FALSE(looper->IsLocked());

  // Locking through a messenger fails once the looper is gone.
  BMessenger messenger(nullptr, looper);
  // LockTarget leaves this thread holding the looper's lock, which is what Quit needs, so there is
  // no separate Lock call.
  ASSERT_TRUE(messenger.LockTarget());
  looper->Quit();
  EXPECT_FALSE(messenger.IsValid());
  EXPECT_FALSE(messenger.LockTarget());
  EXPECT_EQ(messenger.SendMessage(kPing), B_BAD_PORT_ID);
}

TEST(LooperTest, SynchronousRepliesAndReplyHandlers) {
  BLooper* looper = new BLooper("reply");
  Recorder recorder;
  looper->AddHandler(&recorder);
  looper->Run();
  BMessenger messenger(&recorder);
  ASSERT_TRUE(messenger.IsValid());
  BLooper* targetLooper = nullptr;
  EXPECT_EQ(messenger.Target(&targetLooper), &recorder);
  EXPECT_EQ(targetLooper, looper);

  BMessage ping(kPing);
  ping.AddInt32("value", 41);
  BMessage reply;
  ASSERT_EQ(messenger.SendMessage(&ping, &reply), B_OK);
  EXPECT_EQ(reply.what, kPong);
  EXPECT_TRUE(reply.IsReply());
  int32 value = 0;
  ASSERT_EQ(reply.FindInt32("value", &value), B_OK);
  EXPECT_EQ(value, 42);

  // A message dropped unanswered still releases its sender.
  ASSERT_EQ(messenger.SendMessage(kSilent, &reply), B_OK);
  EXPECT_EQ(reply.what, B_NO_REPLY);
  // The end of the handler chain says it did not understand.
  ASSERT_EQ(messenger.SendMessage(FourCharCode("what"), &reply), B_OK);
  EXPECT_EQ(reply.what, B_MESSAGE_NOT_UNDERSTOOD);

  // Asynchronous: the reply goes to the reply handler.
  BLooper* other = new BLooper("reply target");
  Recorder replies("replies");
  other->AddHandler(&replies);
  other->Run();
  ASSERT_EQ(messenger.SendMessage(&ping, &replies), B_OK);
  // The order of the two syncs matters: the first makes sure the ping was handled and its reply
  // posted, the second that the reply was delivered. The other way round, the check could run
  // before kPong arrives.
  ASSERT_TRUE(SyncLooper(looper));
  ASSERT_TRUE(SyncLooper(other));
  EXPECT_EQ(replies.Codes(), std::vector<uint32>{kPong});

  other->RemoveHandler(&replies);
  QuitLooper(other);
  looper->RemoveHandler(&recorder);
  QuitLooper(looper);
}

TEST(LooperTest, ReplyTimesOutWhileTargetIsBusy) {
  BLooper* looper = new BLooper("busy");
  Recorder recorder;
  looper->AddHandler(&recorder);
  looper->Run();
  ASSERT_TRUE(looper->Lock());  // the loop cannot dispatch meanwhile
  BMessenger messenger(&recorder);
  BMessage ping(kPing);
  BMessage reply;
  // The third argument limits delivery, the fourth the wait for the reply: 2000 microseconds, or 2
  // ms. This thread holds the lock that the loop needs, so an unlimited wait for the reply would
  // never end.
  EXPECT_EQ(messenger.SendMessage(&ping, &reply, B_INFINITE_TIMEOUT, 2000), B_TIMED_OUT);
  looper->Unlock();
  ASSERT_TRUE(SyncLooper(looper));
  looper->RemoveHandler(&recorder);
  QuitLooper(looper);
}

TEST(LooperTest, PreferredHandlerAndLooperTarget) {
  std::atomic<bool> deleted{false};
  TestLooper* looper = new TestLooper(&deleted);
  Recorder recorder;
  looper->AddHandler(&recorder);
  looper->Run();
  // Without a preferred handler a messenger to the looper reaches the looper.
  BMessenger toLooper(nullptr, looper);
  toLooper.SendMessage(FourCharCode("self"));
  // Syncing before the preferred handler is set makes sure that the first 'self' is handled while
  // there is none.
  ASSERT_TRUE(SyncLooper(looper));
  EXPECT_EQ(looper->fReceived.load(), 1);
  ASSERT_TRUE(looper->Lock());
  looper->SetPreferredHandler(&recorder);
  looper->Unlock();
  toLooper.SendMessage(FourCharCode("pref"));
  // PostMessage without a handler targets the looper itself.
  looper->PostMessage(FourCharCode("self"));
  ASSERT_TRUE(SyncLooper(looper));
  EXPECT_EQ(recorder.Codes(), std::vector<uint32>{FourCharCode("pref")});
  // The two 'self' messages make 2; 'pref' went to the recorder and is not counted here.
  EXPECT_EQ(looper->fReceived.load(), 2);
  looper->RemoveHandler(&recorder);
  EXPECT_EQ(looper->PreferredHandler(), nullptr);
  QuitLooper(looper);
}

TEST(LooperTest, FiltersSkipRedirectAndMatch) {
  BLooper* looper = new BLooper("filters");
  Recorder first("first"), second("second");
  looper->AddHandler(&first);
  looper->AddHandler(&second);

  // Common filter: swallow 'drop'.
  looper->AddCommonFilter(new BMessageFilter(FourCharCode("drop"),
      [](BMessage*, BHandler**, BMessageFilter*) { return B_SKIP_MESSAGE; }));
  // First's own filter: hand 'move' to the second handler.
  static BHandler* sSecond;
  // The filter functions are lambdas without captures, so they reach the second handler and the
  // counter through statics. Both are set anew on each run of the test.
  sSecond = &second;
  first.AddFilter(new BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE, FourCharCode("move"),
      [](BMessage*, BHandler** target, BMessageFilter*) {
        *target = sSecond;
        return B_DISPATCH_MESSAGE;
      }));
  // Dropped-delivery filter on the second handler sees only dropped messages.
  static std::atomic<int32> sDroppedSeen;
  sDroppedSeen = 0;
  second.AddFilter(new BMessageFilter(B_DROPPED_DELIVERY, B_ANY_SOURCE,
      [](BMessage*, BHandler**, BMessageFilter*) {
        sDroppedSeen++;
        return B_DISPATCH_MESSAGE;
      }));

  looper->Run();
  // 'drop' is stopped by the common filter, 'move' ends up at the second handler, and 'keep'
  // matches no filter and reaches the first.
  looper->PostMessage(FourCharCode("drop"), &first);
  looper->PostMessage(FourCharCode("move"), &first);
  looper->PostMessage(FourCharCode("keep"), &first);
  ASSERT_TRUE(SyncLooper(looper));
  EXPECT_EQ(first.Codes(), std::vector<uint32>{FourCharCode("keep")});
  EXPECT_EQ(second.Codes(), std::vector<uint32>{FourCharCode("move")});
  // 'move' was posted, not dropped, so the filter for dropped deliveries must not have seen it.
  EXPECT_EQ(sDroppedSeen.load(), 0);

  // One lock spans both removals and Quit, so the loop dispatches nothing in between.
  ASSERT_TRUE(looper->Lock());
  looper->RemoveHandler(&first);
  looper->RemoveHandler(&second);
  looper->Quit();
}

TEST(LooperTest, QueueCanBeWalkedAndEditedWhileLocked) {
  BLooper* looper = new BLooper("queue");
  Recorder recorder;
  looper->AddHandler(&recorder);
  // The loop is not running yet, so all four messages stay in the queue for the walk below.
  for (uint32 code : {FourCharCode("aaaa"), FourCharCode("bbbb"), FourCharCode("aaaa"),
                      FourCharCode("cccc")})
    looper->PostMessage(code, &recorder);
  BMessageQueue* queue = looper->MessageQueue();
  ASSERT_TRUE(queue->Lock());
  EXPECT_TRUE(queue->IsLocked());
  EXPECT_EQ(queue->CountMessages(), 4);
  // The index counts from zero among messages with this code: in aaaa, bbbb, aaaa, cccc, index 1
  // is the third message overall.
  BMessage* secondA = queue->FindMessage(FourCharCode("aaaa"), 1);
  ASSERT_NE(secondA, nullptr);
  // The cast picks the overload that looks up by position rather than by code; position 2 is that
  // same third message.
  EXPECT_EQ(queue->FindMessage(static_cast<int32>(2)), secondA);
  queue->RemoveMessage(secondA);
  // A removed message belongs to the caller, who has to delete it.
  delete secondA;
  queue->Unlock();

  looper->Run();
  ASSERT_TRUE(SyncLooper(looper));
  EXPECT_EQ(recorder.Codes(), (std::vector<uint32>{FourCharCode("aaaa"), FourCharCode("bbbb"),
                                                   FourCharCode("cccc")}));
  looper->RemoveHandler(&recorder);
  QuitLooper(looper);
}

TEST(LooperTest, CurrentMessageCanBeDetached) {
  static BMessage* sKept;
  sKept = nullptr;
  class Keeper : public BHandler {
  public:
    void MessageReceived(BMessage* message) override {
      EXPECT_EQ(Looper()->CurrentMessage(), message);
      // Detaching takes the message from the looper, which then no longer deletes it after
      // dispatch. The test owns it from here and deletes it at the end.
      sKept = Looper()->DetachCurrentMessage();
    }
  };
  BLooper* looper = new BLooper("detach");
  Keeper keeper;
  looper->AddHandler(&keeper);
  looper->Run();
  BMessage message(FourCharCode("keep"));
  message.AddString("text", "still here");
  looper->PostMessage(&message, &keeper);
  ASSERT_TRUE(SyncLooper(looper));
  ASSERT_NE(sKept, nullptr);
  const char* text;
  ASSERT_EQ(sKept->FindString("text", &text), B_OK);
  EXPECT_STREQ(text, "still here");
  delete sKept;
  looper->RemoveHandler(&keeper);
  QuitLooper(looper);
}

TEST(LooperTest, KilledLooperThreadUnwindsFromItsWait) {
  std::atomic<bool> deleted{false};
  TestLooper* looper = new TestLooper(&deleted);
  thread_id thread = looper->Run();
  // Makes sure the loop is up and has handled its messages, so that the kill finds it waiting for
  // the next one.
  ASSERT_TRUE(SyncLooper(looper));
  EXPECT_EQ(find_thread("test looper"), thread);
  ASSERT_EQ(kill_thread(thread), B_OK);
  status_t exitValue = B_OK;
  ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
  EXPECT_EQ(exitValue, B_INTERRUPTED);
  // A killed loop does not delete its looper: whoever killed it does.
  EXPECT_FALSE(deleted.load());
  // The thread has already ended, so the looper is deleted directly, without Lock and Quit.
  delete looper;
  EXPECT_TRUE(deleted.load());
}
