// The bubble help window and its label. The window belongs to the control's
// bubble waiter until the closer lets go of it: a quit request that arrives
// earlier (from the application or anyone else) only marks the bubble as
// closing, the closer notices that within one step and then posts the final
// quit request itself, so the window is never deleted while the waiter still
// looks at it.
#include "QVControlBubbleWindow.h"

#include <algorithm>

#include "AppDefs.h"
#include "OS.h"
#include "QVContainer.h"
#include "QVSemaphore.h"
#include "Screen.h"

namespace {

// The pause between two looks at the pointer while the bubble is shown.
constexpr bigtime_t kCloserStep = 20000;
// The distance between the bubble and the pointer or the control.
constexpr int32 kPointerGap = 2;

}  // namespace

// --- the label ----------------------------------------------------------------

QVControlBubbleWindow::QVControlBubbleLabel::QVControlBubbleLabel(const char* name, uint32 flags)
    : QVLabel(name, flags)
{
  TextStyle()->font = QV_FONT_SMALL;
}

// --- the window ---------------------------------------------------------------

QVControlBubbleWindow::QVControlBubbleWindow(const char* text, int32 semaphore)
    : QVWindow(QVRect<int32>(0, 0, 100, 100), "BubbleHelp", B_BORDERED_WINDOW_LOOK,
               B_FLOATING_APP_WINDOW_FEEL, B_AVOID_FOCUS, 0),
      fSemaphore(semaphore)
{
  // The window is already in the application's list, where others may find
  // and lock it: the content is built under its lock.
  const bool locked = Lock();
  fRoot = new QVControl(nullptr, 0);
  fRoot->SetBorder(QVRect<int32>(3, 2, 3, 2));
  auto* label = new QVControlBubbleLabel(nullptr, 0);
  label->SetFrameType(QV_FRAME_NONE);
  label->SetLabel(text, true);
  fRoot->AddChild(label, nullptr);
  fContainer = new QVContainer(QVRect<int32>(0, 0, 400, 300), "view");
  fContainer->SetContent(fRoot);
  AddChild(fContainer);
  fRoot->SetBackgroundColor(255, 255, 196, 255);
  label->SetBackgroundColor(255, 255, 196, 255);
  if (locked) Unlock();
}

bool QVControlBubbleWindow::QuitRequested()
{
  fClosing = true;
  return !fHeldByWaiter;
}

void QVControlBubbleWindow::PlaceNearPointer(QVRect<int32> avoid)
{
  if (!Lock()) return;
  QVPoint<int32> where(0, 0);
  uint32 buttons = 0;
  fRoot->GetMouse(&where, &buttons);
  BPoint screen = fContainer->ConvertToScreen(BPoint(where.x, where.y));
  BRect frame = Frame();
  const int32 width = static_cast<int32>(frame.right - frame.left);
  const int32 height = static_cast<int32>(frame.bottom - frame.top);
  BRect screenFrame = BScreen().Frame();
  const int32 screenWidth = static_cast<int32>(screenFrame.right - screenFrame.left);
  const int32 screenHeight = static_cast<int32>(screenFrame.bottom - screenFrame.top);
  // Below the control, so that neither the pointer nor the control is
  // covered (a bubble under the pointer would take the pointer from the
  // control and close itself); above it when the screen ends first.
  int32 x = static_cast<int32>(screen.x) + kPointerGap;
  int32 y = std::max(static_cast<int32>(screen.y), avoid.bottom) + kPointerGap;
  if (y + height > screenHeight) y = std::min(static_cast<int32>(screen.y), avoid.top) - height - kPointerGap;
  if (x + width > screenWidth) x = screenWidth - width;
  if (y + height > screenHeight) y = screenHeight - height;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  MoveTo(static_cast<float>(x), static_cast<float>(y));
  Unlock();
}

void QVControlBubbleWindow::ShowBubble()
{
  if (!Lock()) return;
  fRoot->GetMouse(&fStartWhere, &fStartButtons);
  fStartRead = true;
  Show();
  Unlock();
}

// Runs in the waiter thread. Each pass releases the semaphore once and takes
// it once, so its count never drops to 0 and the control's BreakBubbleWait
// gets it at once; once it is deleted the next acquisition fails and the
// loop ends. The window lock is taken without a time limit, so a failed lock
// means the window is gone (someone made it quit without asking): then
// there is nothing left to close.
void QVControlBubbleWindow::Closer()
{
  const uint32 semaphore = static_cast<uint32>(fSemaphore);
  QVPoint<int32> start(0, 0);
  QVPoint<int32> where(0, 0);
  uint32 startButtons = 0;
  uint32 buttons = 0;
  if (!Lock()) return;
  if (fStartRead) {
    start = fStartWhere;
    startButtons = fStartButtons;
  } else {
    fRoot->GetMouse(&start, &startButtons);
  }
  Unlock();
  for (;;) {
    QVSemaphore::Release(semaphore);
    if (!Lock()) return;
    fRoot->GetMouse(&where, &buttons);
    const bool closing = fClosing;
    Unlock();
    snooze(kCloserStep);
    if (where.x != start.x || where.y != start.y || buttons != startButtons || closing) break;
    if (QVSemaphore::Acquire(semaphore, -1) != QV_ACQUIRE_OK) break;
  }
  // Let go of the window and ask it to quit in one step under its lock; the
  // window thread cannot act on the request before the lock is released,
  // and nothing here touches the window after that.
  if (!Lock()) return;
  fHeldByWaiter = false;
  PostMessage(B_QUIT_REQUESTED);
  Unlock();
}
