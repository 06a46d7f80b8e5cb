/*
 * Blocks a thread until another deletes its semaphore, with a map from semaphore to waiter that
 * lets the releasing side wake the waiter's ModalWait before the deletion.
 */
#include "ParlecModalWait.h"

#include <map>
#include <mutex>

#include "Looper.h"
#include "ModalWait.h"
#include "Window.h"

BWindow* parlec_calling_window()
{
  return dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(nullptr)));
}

namespace {

std::mutex sWaitersLock;
std::map<sem_id, ModalWait*> sWaiters;

}  // namespace

void parlec_modal_wait(sem_id semaphore, BWindow* caller)
{
  ModalWait waiting;
  {
    std::lock_guard<std::mutex> guard(sWaitersLock);
    sWaiters[semaphore] = &waiting;
    waiting.Begin();
  }
  for (;;) {
    status_t status =
        caller != nullptr ? acquire_sem_etc(semaphore, 1, B_RELATIVE_TIMEOUT, 50000) : acquire_sem(semaphore);
    // Deletion, not a release, ends the loop.
    if (status == B_BAD_SEM_ID)
      break;
    if (status == B_INTERRUPTED)
      continue;
    if (caller != nullptr)
      caller->UpdateIfNeeded();
  }
  std::lock_guard<std::mutex> guard(sWaitersLock);
  // The entry goes, under the lock, before waiting is destroyed, so parlec_modal_release finds
  // either a live ModalWait or none.
  sWaiters.erase(semaphore);
}

void parlec_modal_release(sem_id semaphore)
{
  {
    std::lock_guard<std::mutex> guard(sWaitersLock);
    auto waiter = sWaiters.find(semaphore);
    if (waiter != sWaiters.end())
      waiter->second->Wake();
  }
  delete_sem(semaphore);
}
