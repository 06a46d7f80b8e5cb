// The toolkit's window: views follow its size, 'fAPL' reaches every view.
#include "QVWindow.h"

#include "Message.h"
#include "QVColorPicker.h"
#include "View.h"
#include "private/QVCyclePopUp.h"

QVWindow::QVWindow(QVRect<int32> frame, const char* title, qv_window_look look,
                   qv_window_feel feel, uint32 flags, uint32 workspaces)
    : BWindow(BRect(frame.left, frame.top, frame.right, frame.bottom), title, look, feel, flags,
              workspaces)
{
}

void QVWindow::MessageReceived(BMessage* message)
{
  // Only the settings-changed message is handled; anything else is dropped
  // without a reply.
  if (message == nullptr || message->what != QV_SETTINGS_CHANGED) return;
  for (int32 i = 0; i < CountChildren(); i++) {
    if (BView* view = ChildAt(i)) view->MessageReceived(message);
  }
}

void QVWindow::FrameResized(float, float)
{
  BRect frame = Frame();
  for (int32 i = 0; i < CountChildren(); i++) {
    if (BView* view = ChildAt(i)) view->ResizeTo(frame.right - frame.left, frame.bottom - frame.top);
  }
}

bool QVWindow::QuitRequested()
{
  return true;
}

void QVWindow::Hide()
{
  const bool shown = !IsHidden();
  BWindow::Hide();
  if (shown && IsHidden()) QVColorPicker::WindowClosed(this);
}

void QVWindow::Quit()
{
  QVColorPicker::WindowClosed(this);
  BWindow::Quit();
}

void QVWindow::WindowActivated(bool active)
{
  // A pop-up list does not outlive the keys of the window it belongs to.
  if (!active) tessaline_detail::CloseOpenCyclePopUp(this);
  BWindow::WindowActivated(active);
}
