// The wait of a modal window's Go: until the window deletes the semaphore.
// A calling thread that is a window keeps its window drawn, waiting 50 ms
// at a time; any other thread simply blocks.
#ifndef PARLEC_MODAL_WAIT_H
#define PARLEC_MODAL_WAIT_H

#include "OS.h"

class BWindow;

// The window whose thread is calling, or null.
BWindow* parlec_calling_window();
// Waits until `semaphore` is deleted; `caller` (may be null) is redrawn
// between the waits. Meanwhile the calling looper counts as waiting for the
// user, not as busy.
void parlec_modal_wait(sem_id semaphore, BWindow* caller);
// Ends such a wait: the waiting looper is told first (so that nobody sees
// the program idle before it runs again), then the semaphore is deleted.
void parlec_modal_release(sem_id semaphore);

#endif
