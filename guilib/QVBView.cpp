// Hosting platform views in a gadget tree: a toolkit view and a menu bar.
#include "QVBView.h"

#include <cmath>

#include "InterfaceDefs.h"
#include "Menu.h"
#include "MenuBar.h"
#include "Message.h"
#include "QVContainer.h"
#include "QVView.h"
#include "Window.h"

namespace qv_detail {

bool HostView(QVControl* gadget, BView* view, bool add)
{
  QVContainer* container = gadget->Container();
  if (container == nullptr || view == nullptr) return true;
  BWindow* window = gadget->Window();
  if (window != nullptr && !window->Lock()) return false;
  if (add && view->Parent() != container) {
    if (view->Parent() != nullptr) view->RemoveSelf();
    container->AddChild(view);
  } else if (!add && view->Parent() == container) {
    view->RemoveSelf();
  }
  if (window != nullptr) window->Unlock();
  return true;
}

// Shows or hides one hosted view as its gadget now is.
void SyncHostedView(QVControl* gadget, BView* view)
{
  if (view == nullptr || view->Parent() == nullptr) return;
  BWindow* window = view->Window();
  if (window != nullptr && !window->Lock()) return;
  bool hidden = gadget->IsHidden() || gadget->IsFolded();
  if (hidden && !view->IsHidden())
    view->Hide();
  else if (!hidden && view->IsHidden())
    view->Show();
  if (window != nullptr) window->Unlock();
}

void SyncHostedViews(QVBase* gadget)
{
  if (gadget == nullptr) return;
  auto* control = dynamic_cast<QVControl*>(gadget);
  if (auto* host = dynamic_cast<ViewHost*>(gadget); host != nullptr && control != nullptr)
    SyncHostedView(control, host->HostedView());
  for (int32 i = 0; QVControl* child = gadget->ChildAt(i); i++) SyncHostedViews(child);
}

}  // namespace qv_detail

using qv_detail::HostView;
using qv_detail::SyncHostedView;

QVBView::QVBView(const char* name, uint32 flags) : QVControl(name, flags)
{
  SetFrameType(QV_FRAME_FIELD);
  SetBackgroundPen(QV_PEN_NONE);
}

QVBView::~QVBView() = default;

void QVBView::SetView(QVView* view)
{
  if (fView != nullptr) HostView(this, fView, false);
  // The gadget forgets a view it no longer hosts, so that the next
  // preparation does not put it back.
  fView = view;
  if (view != nullptr) HostView(this, view, true);
}

QVPoint<int32> QVBView::MinSize()
{
  return QVPoint<int32>(4, 4);
}

QVPoint<int32> QVBView::MaxSize()
{
  return QVPoint<int32>(65536, 65536);
}

void QVBView::FrameModified(QVRect<int32> frame, bool refresh)
{
  QVControl::FrameModified(frame, refresh);
  // A hidden or folded gadget gets an empty frame: the view keeps its place
  // and size (squeezing it to nothing would squeeze its children, which
  // then do not come back the same).
  if (fView == nullptr || IsHidden() || IsFolded()) return;
  BWindow* window = fView->Window();
  if (window == nullptr || !window->Lock()) return;
  QVRect<int32> insets = FrameRect();
  fView->MoveTo(frame.left + insets.left, frame.top + insets.top);
  fView->ResizeTo(frame.right - frame.left - insets.left - insets.right,
                  frame.bottom - frame.top - insets.top - insets.bottom);
  // The platform draws a view that moved or changed size anew where it was
  // and where it now is.
  window->Unlock();
}

void QVBView::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  if (fView == nullptr || fView->Parent() == nullptr) return;
  fView->Draw(fView->ConvertFromParent(BRect(update.left, update.top, update.right, update.bottom)));
}

void QVBView::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
  if (fView == nullptr || Container() == nullptr) return;
  HostView(this, fView, true);
  SyncHostedView(this, fView);
}

BView* QVBView::HostedView() const
{
  return fView;
}

void QVBView::SelfAdded()
{
  QVBase::SelfAdded();
  if (fView != nullptr && Window() != nullptr) HostView(this, fView, true);
}

void QVBView::SelfRemoved()
{
  QVBase::SelfRemoved();
  if (fView != nullptr && Window() != nullptr) HostView(this, fView, false);
}

void QVBView::FillDataMessage(BMessage* message)
{
  if (message != nullptr) message->AddPointer("View", fView);
}

QVMenuBar::QVMenuBar(const char* name, uint32 flags) : QVControl(name, flags)
{
  SetAutomaticLayout(false);
  fMenuBar = new BMenuBar(BRect(0, 0, 65536, 6), "QVMenuBar", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
                          B_ITEMS_IN_ROW, true);
}

QVMenuBar::~QVMenuBar()
{
  // Once in the container view the menu bar belongs to the window; one that
  // never got there is still the gadget's.
  if (fMenuBar->Parent() == nullptr && fMenuBar->Window() == nullptr) delete fMenuBar;
}

void QVMenuBar::RenderSetup(bool)
{
  if (Container() == nullptr || Window() == nullptr) return;
  if (!fAttached) fAttached = HostView(this, fMenuBar, true);
  SyncHostedView(this, fMenuBar);
}

BView* QVMenuBar::HostedView() const
{
  return fMenuBar;
}

void QVMenuBar::Draw(QVRect<int32>)
{
  if (fMenuBar->Parent() != nullptr) fMenuBar->Draw(fMenuBar->Bounds());
}

int32 QVMenuBar::Height() const
{
  BRect bounds = fMenuBar->Bounds();
  return int32(bounds.bottom - bounds.top) + 1;
}

QVPoint<int32> QVMenuBar::MinSize()
{
  return QVPoint<int32>(16, Height());
}

QVPoint<int32> QVMenuBar::MaxSize()
{
  return QVPoint<int32>(65536, Height());
}

void QVMenuBar::FrameModified(QVRect<int32> frame, bool refresh)
{
  QVControl::FrameModified(frame, refresh);
  // A hidden or folded gadget (a tab page not shown) takes its menu bar off
  // the screen with it, so that it neither shows over nor takes the clicks
  // of what is there now; the menu bar keeps its place meanwhile.
  if (!IsHidden() && !IsFolded()) {
    fMenuBar->MoveTo(frame.left, frame.top);
    fMenuBar->ResizeTo(frame.right - frame.left, frame.bottom - frame.top);
  }
  SyncHostedView(this, fMenuBar);
}
