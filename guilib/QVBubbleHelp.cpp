// Bubble help of controls: entering a control starts a waiter thread that
// counts the configured bubble help time in 100 steps, then opens the bubble
// window and watches the pointer until the bubble must close. The window
// thread cancels the waiter through the bubble semaphore and joins it.
#include "QVControl.h"

#include "OS.h"
#include "QVContainer.h"
#include "QVControlBubbleWindow.h"
#include "QVPreferences.h"
#include "QVSemaphore.h"
#include "QVThread.h"
#include "Window.h"

namespace {

// The transit codes of MouseMoved.
constexpr int32 kEntered = 0;
constexpr int32 kExited = 2;

// The kernel thread function of the waiter.
int32 WaiterEntry(void* data)
{
  return QVControl::BubbleCaller(static_cast<QVControl*>(data));
}

}  // namespace

// Runs in the control's window thread with that window locked.
bool QVControl::MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag)
{
  if (transit == kEntered) {
    BWindow* window = Container() != nullptr ? Container()->Window() : nullptr;
    if (qv_preferences != nullptr && qv_preferences->BubbleHelp() && window != nullptr
        && window->IsActive()) {
      BreakBubbleWait();
      if (fBubbleHelp != nullptr && fBubbleHelp[0] != '\0') {
        // The waiter gets its own copy of the text; it stays untouched until
        // the waiter has been joined.
        fBubbleText = fBubbleHelp;
        const QVRect<int32> frame = Frame();
        const QVPoint<int32> topLeft = ConvertToScreen(QVPoint<int32>(frame.left, frame.top));
        fBubbleAvoid = QVRect<int32>(topLeft.x, topLeft.y, topLeft.x + frame.right - frame.left,
                                     topLeft.y + frame.bottom - frame.top);
        uint32 semaphore = QVSemaphore::Create(1, "bubble_sem");
        if (semaphore != 0) {
          fBubbleSemaphore = static_cast<int32>(semaphore);
          int32 thread = QVThread::Create(reinterpret_cast<void*>(&WaiterEntry), this,
                                          QV_THREAD_PRIORITY_NORMAL, "bubble_waiter");
          if (thread > 0) {
            fBubbleWaiter = thread;
            QVThread::Resume(static_cast<uint32>(thread));
          } else {
            QVSemaphore::Delete(semaphore);
            fBubbleSemaphore = 0;
          }
        }
      }
    }
  } else if (transit == kExited) {
    BreakBubbleWait();
  }
  return QVFrame::MouseMoved(point, transit, drag);
}

// Runs in the control's window thread. The waiter never locks this window,
// so waiting for it here cannot deadlock. The waiter holds the semaphore
// only between an acquire and the following release, so the acquire below
// returns at once; deleting the semaphore makes every later wait of the
// waiter fail, which ends its countdown or its closer loop.
void QVControl::BreakBubbleWait()
{
  if (fBubbleWaiter == 0) return;
  const uint32 semaphore = static_cast<uint32>(fBubbleSemaphore);
  QVSemaphore::Acquire(semaphore, -1);
  QVSemaphore::Delete(semaphore);
  QVThread::Wait(static_cast<uint32>(fBubbleWaiter), nullptr);
  QVThread::Delete(static_cast<uint32>(fBubbleWaiter));
  fBubbleSemaphore = 0;
  fBubbleWaiter = 0;
}

// The waiter's body. It reads only the semaphore id and the copied text,
// which the window thread set before starting it and changes only after
// joining it; the semaphore and the thread are left for BreakBubbleWait to
// delete and join.
void QVControl::BubbleOpener()
{
  const uint32 semaphore = static_cast<uint32>(fBubbleSemaphore);
  if (semaphore == 0 || fBubbleText.empty()) return;

  // The help time in 100 steps, each of which notices a cancellation; the
  // time is read anew at each step.
  for (int32 step = 0; step < 100; step++) {
    if (QVSemaphore::Acquire(semaphore, -1) != QV_ACQUIRE_OK) break;
    QVSemaphore::Release(semaphore);
    bigtime_t pause = qv_preferences != nullptr ? qv_preferences->BubbleHelpTime() / 100 : 0;
    if (pause > 0) snooze(pause);
  }
  if (QVSemaphore::Acquire(semaphore, -1) != QV_ACQUIRE_OK) return;
  QVSemaphore::Release(semaphore);

  auto* bubble = new QVControlBubbleWindow(fBubbleText.c_str(), static_cast<int32>(semaphore));
  if (bubble->Run() < 0) {
    // A window that never ran is only ours: it goes at once.
    if (bubble->Lock()) bubble->Quit();
    return;
  }
  bubble->PlaceNearPointer(fBubbleAvoid);
  bubble->ShowBubble();
  bubble->Closer();
}

int32 QVControl::BubbleCaller(QVControl* control)
{
  if (control != nullptr) control->BubbleOpener();
  return 0;
}
