// Tests of the base library's loopers: queue flow control, dispatching,
// quitting (the loop thread deletes the looper) and messengers.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "OS.h"
#include "QVHandler.h"
#include "QVLooper.h"
#include "QVMessage.h"
#include "QVMessageQueue.h"
#include "QVMessenger.h"

namespace {

// Runs loopers on threads of their own and checks which handler gets which message, when a full
// queue blocks the poster and who deletes the looper. A Recorder notes the codes it receives, and
// its Sync works as a barrier: once it returns true, earlier posts have been handled and the
// results can be read. The loopers are created with new because their loop thread deletes them on
// quitting, which a flag outside the looper reports. Recorders live in the test, so they are taken
// off the looper before it quits.
const uint32 kQuit = 0x51554954;  // 'QUIT'
const uint32 kSync = 0x53594e43;  // 'SYNC'
const uint32 kNone = 0x4e4f4e45;  // 'NONE'

// Records the codes it receives and the thread it runs in; a kSync message
// releases the test's semaphore.
class Recorder : public QVHandler {
public:
  explicit Recorder(const char* name = "recorder") : QVHandler(name) {
    fSync = create_sem(0, "recorder sync");
  }
  ~Recorder() override { delete_sem(fSync); }

  void MessageReceived(QVMessage* message) override {
    {
      // The results are stored before the semaphore is released below, so a test waking from Sync
      // finds them complete. The thread id is noted for a kSync as well, so one Sync is enough to
      // learn the loop thread.
      std::lock_guard<std::mutex> guard(fLock);
      fThread = find_thread(NULL);
      if (message->what != kSync) fCodes.push_back(message->what);
    }
    if (message->what == kSync) release_sem(fSync);
  }

  // Posts a kSync for this handler and waits until it has been handled, so
  // everything posted before has been handled too.
  bool Sync(QVLooper* looper) {
    // This relies on messages being handled in the order they were posted. The handler must still
    // belong to the looper: otherwise the kSync reaches nobody and the wait ends with false after
    // 10 seconds.
    looper->PostMessage(kSync, this);
    return acquire_sem_etc(fSync, 1, B_RELATIVE_TIMEOUT, 10000000) == B_OK;
  }

  std::vector<uint32> Codes() {
    std::lock_guard<std::mutex> guard(fLock);
    return fCodes;
  }
  thread_id Thread() {
    std::lock_guard<std::mutex> guard(fLock);
    return fThread;
  }

private:
  std::mutex fLock;
  std::vector<uint32> fCodes;
  thread_id fThread = -1;
  sem_id fSync;
};

class CountingLooper : public QVLooper {
public:
  CountingLooper(std::atomic<bool>* deleted, int32 itemLimit = 100)
      : QVLooper("counting", 1, itemLimit), fDeleted(deleted) {}
  ~CountingLooper() override { fDeleted->store(true); }
  void MessageReceived(QVMessage* message) override { fCodes.push_back(message->what); }

  // Points outside the looper, because the tests read the flag after the looper has been deleted.
  std::atomic<bool>* fDeleted;
  // Filled by the loop thread without a lock. Tests read it after a Sync, whose semaphore puts the
  // writes before the read.
  std::vector<uint32> fCodes;
};

// Waits until the thread sits in a semaphore wait.
bool WaitUntilBlocked(thread_id thread) {
  bigtime_t end = system_time() + 10000000;
  thread_info info;
  // A negative sem means that the thread is not waiting for a semaphore. If the thread has ended,
  // the query fails, the loop stops and the last line answers false.
  while (get_thread_info(thread, &info) == B_OK && info.sem < 0) {
    if (system_time() > end) return false;
    snooze(500);
  }
  return get_thread_info(thread, &info) == B_OK && info.sem >= 0;
}

struct PostJob {
  QVLooper* looper;
  Recorder* handler;
  std::atomic<bool> done{false};
};

int32 PostFifth(void* data) {
  PostJob* job = static_cast<PostJob*>(data);
  job->looper->PostMessage(5, job->handler);
  // Set after PostMessage has returned, so a false value while the poster is blocked shows that
  // the post itself is waiting.
  job->done = true;
  return 0;
}

}  // namespace

TEST(QVLooperTest, ItemLimitOfTwoBlocksTheFifthPostUntilTheLoopDrains) {
  std::atomic<bool> deleted{false};
  CountingLooper* looper = new CountingLooper(&deleted, 2);
  Recorder recorder;
  ASSERT_TRUE(looper->AddHandler(&recorder));
  // The loop is not running yet, so nothing drains the queue. With a limit of 2 four posts pass
  // and the fifth waits, which is why it gets a thread of its own.
  for (uint32 i = 1; i <= 4; i++) EXPECT_TRUE(looper->PostMessage(i, &recorder));

  PostJob job{looper, &recorder};
  thread_id poster = spawn_thread(PostFifth, "fifth poster", B_NORMAL_PRIORITY, &job);
  ASSERT_EQ(resume_thread(poster), B_OK);
  ASSERT_TRUE(WaitUntilBlocked(poster));
  EXPECT_FALSE(job.done.load());

  looper->Run();
  // Waiting for the poster first puts code 5 into the queue ahead of the kSync. Otherwise Sync
  // could return before 5 was handled.
  ASSERT_EQ(wait_for_thread(poster, nullptr), B_OK);
  EXPECT_TRUE(job.done.load());
  ASSERT_TRUE(recorder.Sync(looper));
  EXPECT_EQ(recorder.Codes(), (std::vector<uint32>{1, 2, 3, 4, 5}));
  looper->RemoveHandler(&recorder);
  looper->Quit();
  EXPECT_TRUE(deleted.load());
}

TEST(QVLooperTest, QueueFlowControl) {
  QVMessageQueue queue(2);
  EXPECT_EQ(queue.RemoveMessage(), nullptr);
  EXPECT_TRUE(queue.IsEmpty());
  // Four messages pass with a limit of 2. A fifth would block this thread, which is also the one
  // that removes messages.
  for (int i = 0; i < 4; i++) queue.AddMessage(new QVMessage(i));
  EXPECT_EQ(queue.CountItems(), 4);
  QVMessage* oldest = queue.RemoveMessage();
  ASSERT_NE(oldest, nullptr);
  EXPECT_EQ(oldest->what, 0u);
  delete oldest;
  EXPECT_EQ(queue.CountItems(), 3);
}

TEST(QVLooperTest, UnaddressedQuitEndsTheLoopAndTheThreadDeletesTheLooper) {
  std::atomic<bool> deleted{false};
  CountingLooper* looper = new CountingLooper(&deleted);
  Recorder recorder;
  looper->AddHandler(&recorder);
  looper->Run();
  ASSERT_TRUE(recorder.Sync(looper));
  // The id has to be taken while the loop runs. After kQuit the looper may be gone at any moment,
  // so the test waits for the thread by its id and does not use the looper again.
  thread_id thread = recorder.Thread();
  looper->RemoveHandler(&recorder);

  looper->PostMessage(kQuit);
  ASSERT_EQ(wait_for_thread(thread, nullptr), B_OK);
  EXPECT_TRUE(deleted.load());
}

TEST(QVLooperTest, QuitForAnotherHandlerIsAnOrdinaryMessage) {
  std::atomic<bool> deleted{false};
  CountingLooper* looper = new CountingLooper(&deleted);
  Recorder recorder;
  looper->AddHandler(&recorder);
  looper->Run();
  looper->PostMessage(kQuit, &recorder);
  ASSERT_TRUE(recorder.Sync(looper));
  EXPECT_EQ(recorder.Codes(), std::vector<uint32>{kQuit});
  EXPECT_FALSE(deleted.load());
  looper->RemoveHandler(&recorder);
  looper->Quit();
  EXPECT_TRUE(deleted.load());
}

TEST(QVLooperTest, MessagesForRemovedOrForeignHandlersReachNobody) {
  std::atomic<bool> deleted{false};
  CountingLooper* looper = new CountingLooper(&deleted);
  Recorder recorder, foreign("foreign"), sync("sync");
  EXPECT_TRUE(looper->AddHandler(&recorder));
  EXPECT_FALSE(looper->AddHandler(&recorder));
  EXPECT_FALSE(looper->AddHandler(nullptr));
  EXPECT_TRUE(looper->AddHandler(&sync));
  // The looper is its own first handler, so the list is looper, recorder, sync; the repeated and
  // the null handler added nothing.
  EXPECT_EQ(looper->CountHandlers(), 3);
  EXPECT_EQ(looper->HandlerAt(0), looper);
  EXPECT_EQ(looper->IndexOfHandler(&sync), 2);

  // Posted before Run, so the message is still queued when its handler is removed.
  looper->PostMessage(1, &recorder);
  EXPECT_TRUE(looper->RemoveHandler(&recorder));
  EXPECT_FALSE(looper->RemoveHandler(&recorder));
  looper->PostMessage(2, &foreign);
  // A handler deleted after the post: its address must not be touched.
  Recorder* gone = new Recorder("gone");
  looper->AddHandler(gone);
  looper->PostMessage(3, gone);
  delete gone;
  EXPECT_EQ(looper->CountHandlers(), 2);

  looper->Run();
  ASSERT_TRUE(sync.Sync(looper));
  EXPECT_TRUE(recorder.Codes().empty());
  EXPECT_TRUE(foreign.Codes().empty());
  // Messages whose handler is not on the looper do not fall back to the looper either.
  EXPECT_TRUE(looper->fCodes.empty());
  looper->RemoveHandler(&sync);
  looper->Quit();
}

TEST(QVLooperTest, PreferredHandlerReceivesUnaddressedMessages) {
  std::atomic<bool> deleted{false};
  CountingLooper* looper = new CountingLooper(&deleted);
  Recorder recorder;
  looper->AddHandler(&recorder);
  EXPECT_EQ(looper->PreferredHandler(), looper);
  looper->Run();
  looper->PostMessage(7);
  // Makes sure that 7 has been handled before the preferred handler changes.
  ASSERT_TRUE(recorder.Sync(looper));
  looper->SetPreferredHandler(&recorder);
  QVMessage message(8);
  looper->PostMessage(&message);
  ASSERT_TRUE(recorder.Sync(looper));
  EXPECT_EQ(looper->fCodes, std::vector<uint32>{7});
  EXPECT_EQ(recorder.Codes(), std::vector<uint32>{8});
  looper->RemoveHandler(&recorder);
  looper->Quit();
}

// Quit from another thread: the loop thread deletes the looper while Quit
// is still running, so Quit must not touch it any more (the sanitizer sees
// any such access; the test repeats to give the race its chances).
TEST(QVLooperTest, QuitFromAnotherThreadDoesNotTouchTheDeletedLooper) {
  for (int round = 0; round < 50; round++) {
    std::atomic<bool> deleted{false};
    CountingLooper* looper = new CountingLooper(&deleted);
    looper->Run();
    for (uint32 i = 0; i < 5; i++) looper->PostMessage(i);
    looper->Quit();
    EXPECT_TRUE(deleted.load());
  }
}

TEST(QVLooperTest, MessengerRoutes) {
  std::atomic<bool> deleted{false};
  CountingLooper* looper = new CountingLooper(&deleted);
  Recorder recorder;
  looper->AddHandler(&recorder);
  looper->Run();

  // Given a handler alone, the messenger finds the looper that the handler belongs to; given a
  // looper alone, as below, it sends to the looper itself.
  QVMessenger toHandler(&recorder, nullptr);
  EXPECT_TRUE(toHandler.IsValid());
  EXPECT_TRUE(toHandler.IsTargetLocal());
  QVLooper* target = nullptr;
  EXPECT_EQ(toHandler.Target(&target), &recorder);
  EXPECT_EQ(target, looper);
  toHandler.SendMessage(11);

  QVMessenger toLooper(nullptr, looper);
  toLooper.SendMessage(12);

  QVMessage reply(static_cast<uint32>(0));
  QVMessage message(13);
  toHandler.SendMessage(&message, &reply, 0, 0);
  // The recorder sends no reply, so the starting code 0 is replaced by kNone.
  EXPECT_EQ(reply.what, kNone);

  ASSERT_TRUE(recorder.Sync(looper));
  EXPECT_EQ(recorder.Codes(), (std::vector<uint32>{11, 13}));
  EXPECT_EQ(looper->fCodes, std::vector<uint32>{12});

  Recorder loose("loose");
  QVMessenger nowhere(&loose, nullptr);
  EXPECT_FALSE(nowhere.IsValid());
  nowhere.SendMessage(14);  // goes nowhere
  EXPECT_FALSE(QVMessenger(nullptr, nullptr).IsValid());

  looper->RemoveHandler(&recorder);
  looper->Quit();
}
