#include "ParlecModalWait.h"

#include "Looper.h"
#include "Window.h"

BWindow* parlec_calling_window()
{
  return dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(nullptr)));
}

void parlec_modal_wait(sem_id semaphore, BWindow* caller)
{
  for (;;) {
    status_t status =
        caller != nullptr ? acquire_sem_etc(semaphore, 1, B_RELATIVE_TIMEOUT, 50000) : acquire_sem(semaphore);
    if (status == B_BAD_SEM_ID)
      return;
    if (status == B_INTERRUPTED)
      continue;
    if (caller != nullptr)
      caller->UpdateIfNeeded();
  }
}
