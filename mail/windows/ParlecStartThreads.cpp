/*
 * Turns a request for a viewer or composer into a thread of its own. The start functions pack
 * their arguments into a heap record with private copies of the refs, and Spawn() gives it to a
 * new thread. The thread function copies the record, frees it, then looks for an open window and
 * activates it or builds a new one under OpeningLock(). The record belongs to the thread once that
 * is made; before that, Spawn() frees it on failure.
 */
#include "ParlecStartThreads.h"
#include "ParlecWriter_Window.h"

#include "ParlecEnclosuresTabGroup.h"

#include <mutex>

#include "OS.h"
#include "ParlecApp.h"
#include "ParlecBroadcasts.h"
#include "ParlecListOpeners.h"
#include "ParlecMessageOpeners.h"
#include "ParlecViewer_Window.h"

thread_id (*parlec_start_spawn)(thread_func func, const char* name, int32 priority,
                                 void* data) = spawn_thread;

namespace {

// The caller's ref may be gone before the thread runs, hence the copy. Null stays null.
entry_ref* Copy(const entry_ref* ref)
{
  return ref != nullptr ? new entry_ref(*ref) : nullptr;
}

// Each thread function's own lock: it serialises only the copying and
// freeing of the records.
std::mutex& ViewerLock()
{
  // A local static is built at the first call, and the language makes that first call
  // thread-proof.
  static std::mutex lock;
  return lock;
}

std::mutex& WriterLock()
{
  static std::mutex lock;
  return lock;
}

// Held from the search for an open window to the new window's
// construction, so that two quick requests for one message make one
// window.
std::mutex& OpeningLock()
{
  static std::mutex lock;
  return lock;
}

template <typename Record>
void Spawn(thread_func func, const char* name, Record* record)
{
  // A spawned thread starts suspended and does nothing until resume_thread(). After that call the
  // record must not be touched here, since the thread may already have freed it.
  thread_id thread = parlec_start_spawn(func, name, 15, record);
  // A thread that cannot be made would never free the record.
  if (thread < 0)
    delete record;
  else
    resume_thread(thread);
}

}  // namespace

ParamParlecViewerThread::ParamParlecViewerThread(const entry_ref* ref, ParlecMultiList* from)
    : message(Copy(ref)), list(from)
{
}

ParamParlecViewerThread::~ParamParlecViewerThread()
{
  // The record owns its ref but not the list, which is merely passed on to the viewer.
  delete message;
}

ParamParlecWriterThread::ParamParlecWriterThread(const entry_ref* stationery_ref,
                                                 const entry_ref* message_ref, signed char kind_,
                                                 long start, long end, signed char mode_,
                                                 signed char all, ParlecMail* redirect)
    : message(Copy(message_ref)),
      stationery(Copy(stationery_ref)),
      kind(kind_),
      sel_start(int32(start)),
      sel_end(int32(end)),
      mode(mode_),
      reply_all(all),
      redirected(redirect)
{
}

ParamParlecWriterThread::~ParamParlecWriterThread()
{
  // Both refs are owned; `redirected` is not freed here, as the pointer goes on to the composer.
  delete message;
  delete stationery;
}

void start_viewer(const entry_ref* message, ParlecMultiList* list)
{
  Spawn(thread_start_viewer, "thread_start_viewer", new ParamParlecViewerThread(message, list));
}

void start_writer(signed char kind, const entry_ref* stationery, const entry_ref* message,
                  long sel_start, long sel_end, signed char mode, signed char reply_all,
                  ParlecMail* redirected)
{
  Spawn(thread_start_writer, "thread_start_writer",
        new ParamParlecWriterThread(stationery, message, kind, sel_start, sel_end, mode, reply_all,
                                    redirected));
}

void start_writer(signed char kind, const entry_ref* message, long sel_start, long sel_end,
                  signed char mode, signed char reply_all, ParlecMail* redirected)
{
  start_writer(kind, nullptr, message, sel_start, sel_end, mode, reply_all, redirected);
}

int32 thread_start_viewer(void* data)
{
  ParamParlecViewerThread* copy;
  {
    std::lock_guard<std::mutex> hold(ViewerLock());
    auto* record = static_cast<ParamParlecViewerThread*>(data);
    copy = new ParamParlecViewerThread(record->message, record->list);
    delete record;
  }
  // A request without a message opens nothing.
  if (copy->message != nullptr) {
    std::lock_guard<std::mutex> opening(OpeningLock());
    if (BWindow* open = ParlecApp::FindWindowViewer(copy->message))
      open->Activate(true);
    else
      new ParlecViewer_Window(*copy->message, copy->list);
  }
  // The window's constructor is given the ref inside the copy, so the copy is freed after it
  // returns.
  delete copy;
  return 0;
}

int32 thread_start_writer(void* data)
{
  ParamParlecWriterThread* copy;
  {
    std::lock_guard<std::mutex> hold(WriterLock());
    auto* record = static_cast<ParamParlecWriterThread*>(data);
    copy = new ParamParlecWriterThread(record->stationery, record->message, record->kind,
                                       record->sel_start, record->sel_end, record->mode,
                                       record->reply_all, record->redirected);
    delete record;
  }
  // The message is required even when a stationery is given: with a null message no composer
  // opens.
  if (copy->message != nullptr) {
    std::lock_guard<std::mutex> opening(OpeningLock());
    if (BWindow* open = ParlecApp::FindWindowWriter(copy->message))
      open->Activate(true);
    else if (copy->stationery != nullptr)
      new ParlecWriter_Window(copy->kind, *copy->stationery, *copy->message, copy->sel_start, copy->sel_end,
                              copy->mode, copy->reply_all, copy->redirected);
    else
      new ParlecWriter_Window(copy->kind, *copy->message, copy->sel_start, copy->sel_end, copy->mode,
                              copy->reply_all, copy->redirected);
  }
  delete copy;
  return 0;
}

void install_viewer_window()
{
  // The composer's hooks are installed along with the viewer's, so one call sets up both.
  install_writer_window();
  // The notice of a moved message file reaches every open viewer.
  set_receiver_test(kReceiverViewer, [](BWindow* window) {
    return dynamic_cast<ParlecViewer_Window*>(window) != nullptr;
  });
  // Passing the address of the reference is enough: start_viewer() copies the ref before it
  // returns.
  parlec_start_viewer = [](const entry_ref& ref) { start_viewer(&ref, nullptr); };
  parlec_viewer_with_list = [](const entry_ref& ref, ParlecMultiList* list) {
    start_viewer(&ref, list);
  };
  parlec_enclosures_tab_group_install();
}
