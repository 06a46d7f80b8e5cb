// ParlecMultiListThread: the batch changes of a message list (status,
// label, priority, account, server status, filing, copying, deletion), run
// in a thread of their own with the progress display and its Stop button,
// and reported to the windows in one 'marc' notice per batch.
//
// `execute` runs in the window's thread with the window locked: it takes a
// snapshot of the message files to change (the selected rows, or the
// current row alone) and queues the batch. The batch thread walks the
// snapshot only, never the rows, so the window may change or empty its list
// meanwhile; a selection changed during a batch no longer counts. Batches
// given while one runs are queued and done in order.
#ifndef PARLEC_MULTI_LIST_THREAD_H
#define PARLEC_MULTI_LIST_THREAD_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CString.h"
#include "Entry.h"
#include "OS.h"
#include "SupportDefs.h"

class ParlecMultiList;

class ParlecMultiListThread {
public:
  explicit ParlecMultiListThread(ParlecMultiList* list);
  // Cancels the batches not begun, stops the running one before its next
  // message and waits for its thread.
  ~ParlecMultiListThread();

  ParlecMultiListThread(const ParlecMultiListThread&) = delete;
  ParlecMultiListThread& operator=(const ParlecMultiListThread&) = delete;

  // Queues the batch named by `code` over the list's selection with
  // `argument` (none: empty). A code outside the batch table queues
  // nothing.
  void execute(uint32 code, const char* argument);
  // The same over given message files (the snapshot execute takes).
  void execute(uint32 code, const char* argument, std::vector<entry_ref> refs);
  // True from an accepted execute until the last queued batch has ended.
  bool is_running() const { return running.load(); }
  // Waits until no batch runs (tests and the list's owner).
  void wait_idle();

  // The thread function (and progress title) of a batch code, or null.
  static const char* function_name(uint32 code);

  ParlecMultiList* liste;
  std::atomic<bool> running{false};
  uint32 code = 0;
  String argument;
  thread_id thread = -1;

private:
  struct Job {
    uint32 code;
    std::string argument;
    std::vector<entry_ref> refs;
  };

  static int32 thread_execute(void* data);
  void Run();
  void RunJob(const Job& job);

  std::mutex fLock;
  std::condition_variable fIdle;
  std::deque<Job> fQueue;
  std::atomic<bool> fCancel{false};
  bool fThreadAlive = false;
};

#endif
