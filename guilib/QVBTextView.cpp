// The native text view wrapper: placement of the scroll view, and the
// toolkit scroll bar kept in step with the text view.
#include "QVBTextView.h"

#include <algorithm>
#include <cmath>

#include "Message.h"
#include "QVArrowSlider.h"
#include "QVBView.h"
#include "QVContainer.h"
#include "TextView.h"
#include "Window.h"

using qv_detail::HostView;

namespace {

// Holds the text's place in the layout. An empty group could not grow along
// its own axis (its maximum there is its border), so the place answers a
// maximum of its own and the text view takes all the room the bar leaves.
// It paints nothing: the text view covers it and draws itself, and a
// redraw of the gadget alone (a focus change) must not paint over the text.
class TextPlace : public QVControl {
public:
  TextPlace() : QVControl(nullptr, 0) { SetBackgroundPen(QV_PEN_NONE); }
  QVPoint<int32> MaxSize() override { return QVPoint<int32>(65536, 65536); }
};

}  // namespace

QVBTextViewScrollView::QVBTextViewScrollView(QVBTextView* owner, BTextView* target)
    : BScrollView("hack around", target, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, false,
                  B_FANCY_BORDER),
      fOwner(owner)
{
  SetBorder(B_NO_BORDER);
}

void QVBTextViewScrollView::Draw(BRect update)
{
  BScrollView::Draw(update);
  if (fOwner != nullptr) fOwner->UpdateScrollBar();
}

QVBTextViewFilter::QVBTextViewFilter(QVBTextView* owner)
    : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE), fOwner(owner)
{
}

filter_result QVBTextViewFilter::Filter(BMessage*, BHandler**)
{
  if (fOwner == nullptr) return B_DISPATCH_MESSAGE;
  BTextView* view = fOwner->GetView();
  BPoint leftTop = view->Bounds().LeftTop();
  fX = int32(leftTop.x);
  fY = int32(leftTop.y);
  fHeight = view->TextHeight(0, view->CountLines() - 1);
  if (fHeight != fLastHeight || fX != fLastX || fY != fLastY) {
    fOwner->UpdateScrollBar();
    fLastX = fX;
    fLastY = fY;
    fLastHeight = fHeight;
  }
  return B_DISPATCH_MESSAGE;
}

QVBTextView::QVBTextView(BTextView* textView, const char*, uint32)
    : QVControl(nullptr, 0), fTextView(textView)
{
  SetBorder(QVRect<int32>(2, 2, 2, 2));
  SetFrameType(QV_FRAME_FIELD);
  SetSpace(0);
  SetNavigable(true);
  fScrollView = new QVBTextViewScrollView(this, textView);
  fFilter = new QVBTextViewFilter(this);
  textView->AddFilter(fFilter);
  AddChild(new TextPlace(), nullptr);
  fScrollBar = new QVArrowSlider(nullptr, 0);
  fScrollBar->SetOrientation(1);
  fScrollBar->SetTarget(this, nullptr);
  fScrollBar->SetMessage(uint32(QV_TEXT_VIEW_SCROLLED));
  fScrollBar->SetFrameType(QV_FRAME_NONE);
  fScrollBar->SetBorder(QVRect<int32>(0, 0, 0, 0));
  AddChild(fScrollBar, nullptr);
}

QVBTextView::~QVBTextView()
{
  // The text view and its scroll view may outlive the gadget in the
  // window's view tree: they must not call back into it any more.
  fScrollView->Orphan();
  if (fTextView->RemoveFilter(fFilter)) delete fFilter;
  // Once in the container view the scroll view (with the text view) belongs
  // to the window; one that never got there is still the gadget's.
  if (fScrollView->Parent() == nullptr && fScrollView->Window() == nullptr) delete fScrollView;
}

const char* QVBTextView::GadgetType()
{
  return "BTextView";
}

void QVBTextView::UpdateScrollBar()
{
  fScrollView->SetLowColor(fTextView->LowColor());
  fScrollView->SetViewColor(fTextView->LowColor());
  fScrollBar->SetMinValue(0, false);
  // The text rectangle reaches at least to the last laid-out line.
  float textH = std::floor(fTextView->TextRect().Height());
  float viewH = std::floor(fTextView->Frame().Height());
  fScrollBar->SetMaxValue(std::floor(std::max(0.0f, textH - viewH)), false);
  float proportion = textH > 0 ? std::min(1.0f, viewH / textH) : 1.0f;
  fScrollBar->SetViewValue(proportion, false);
  BPoint leftTop = fTextView->Bounds().LeftTop();
  if (std::floor(fScrollBar->CurrentValue()) != std::floor(leftTop.y))
    fScrollBar->SetCurrentValue(std::floor(leftTop.y), false);
  fScrollBar->SetLargeStep(viewH - 2);
  fScrollBar->SetNavigable(false);
  if (proportion >= 1.0f) {
    if (leftTop.y > 0) fTextView->ScrollTo(std::floor(leftTop.x), 0);
    fScrollBar->SetEnabled(false, true);
  } else {
    if (leftTop.y - textH + viewH > 0)
      fTextView->ScrollTo(std::floor(leftTop.x), std::floor(std::max(0.0f, fScrollBar->MaxValue())));
    fScrollBar->SetEnabled(true, true);
  }
  fScrollBar->RedrawSelf();
}

void QVBTextView::MessageReceived(BMessage* message)
{
  if (message->what != QV_TEXT_VIEW_SCROLLED) return;
  BWindow* window = fTextView->Window();
  if (window != nullptr && !window->Lock()) return;
  fTextView->ScrollTo(fTextView->Bounds().left,
                      std::floor(std::max(0.0f, fScrollBar->CurrentValue())));
  if (window != nullptr) window->Unlock();
}

void QVBTextView::FrameModified(QVRect<int32> frame, bool refresh)
{
  QVControl::FrameModified(frame, refresh);
  BWindow* window = fTextView->Window();
  if (window != nullptr && !window->Lock()) return;
  QVRect<int32> insets = FrameRect();
  float w = float(frame.right - frame.left - insets.left - insets.right);
  float h = float(frame.bottom - frame.top - insets.top - insets.bottom);
  QVRect<int32> bar = fScrollBar->Frame();
  float s = float(bar.right - bar.left);
  bool hidden = IsHidden() || IsFolded();
  // A hidden or folded gadget gets an empty frame: the views keep their
  // place and size (a text squeezed to nothing would be wrapped anew for
  // nothing).
  if (!hidden) {
    fScrollView->MoveTo(frame.left + insets.left, frame.top + insets.top);
    fScrollView->ResizeTo(w - s - 1, h);
    fTextView->ResizeTo(w - s - 2, h - 2);
  }
  qv_detail::SyncHostedView(this, fScrollView);
  UpdateScrollBar();
  if (window != nullptr) window->Unlock();
}

void QVBTextView::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  if (fScrollView->Parent() == nullptr) return;
  fScrollView->Draw(
      fScrollView->ConvertFromParent(BRect(update.left, update.top, update.right, update.bottom)));
}

void QVBTextView::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
  if (Window() == nullptr) return;
  HostView(this, fScrollView, true);
  qv_detail::SyncHostedView(this, fScrollView);
}

BView* QVBTextView::HostedView() const
{
  return fScrollView;
}

void QVBTextView::SelfAdded()
{
  QVBase::SelfAdded();
  if (Window() != nullptr) HostView(this, fScrollView, true);
}

void QVBTextView::SelfRemoved()
{
  QVBase::SelfRemoved();
  if (Window() != nullptr) HostView(this, fScrollView, false);
}

void QVBTextView::FocusChanged(bool focused)
{
  fTextView->MakeFocus(focused);
  qv_frame_state state = FrameState();
  SetFrameState(focused ? (state | QV_STATE_FOCUSED) : (state & ~uint32(QV_STATE_FOCUSED)));
  RedrawSelf();
}

void QVBTextView::FillDataMessage(BMessage* message)
{
  if (message != nullptr) message->AddPointer("View", fTextView);
}
