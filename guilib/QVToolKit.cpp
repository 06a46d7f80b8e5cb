// The drawing context: pens, the destination and the window lock.
#include "QVToolKit.h"

#include "Errors.h"
#include "Looper.h"
#include "QVContainer.h"
#include "QVControl.h"

namespace {

// The lock time-out of a drawing context: 30 seconds.
constexpr bigtime_t kLockTimeout = 30000000;
// Pen values beside the pen numbers: an explicit colour, and a background
// still to be taken from the parent.
constexpr qv_pen kExplicitPen = -1;
constexpr qv_pen kPenFromParent = -2;

}  // namespace

QVToolKit::QVToolKit(const char* name, uint32 flags)
    : QVGroup(name, flags),
      fHighPen(QV_PEN_TEXT),
      fLowPen(QV_PEN_BG_LOW),
      fBackgroundPen(kPenFromParent),
      fBackgroundColor(0, 0, 0, 0),
      fDestination(nullptr),
      fFont(QV_FONT_NORMAL),
      fRedirected(false)
{
}

QVToolKit::QVToolKit(QVControl* model, QVView* view, const char* name, uint32 flags)
    : QVToolKit(name, flags)
{
  if (model != nullptr) {
    fHighPen = model->HighPen();
    fLowPen = model->LowPen();
    fBackgroundPen = model->BackgroundPen();
    fBackgroundColor = model->BackgroundColor();
    SetContainer(model->Container());
  }
  QVGroup::SetClipRect(QVRect<int32>(0, 0, 65536, 65536));
  RedirectDestination(view);
}

QVToolKit::~QVToolKit() = default;

void QVToolKit::RedrawSelf()
{
  if (!IsAdded()) return;
  if (Container() != nullptr && Container()->DoingLayout() != 0) return;
  if (IsHidden() || IsFolded()) return;
  if (DestinationLooper() == nullptr) return;
  if (!Lock()) return;
  Draw(Frame());
  Unlock();
}

void QVToolKit::RedirectDestination(QVView* view)
{
  fDestination = view;
  fRedirected = view != nullptr;
}

void QVToolKit::RenderSetup(bool refresh)
{
  QVGroup::RenderSetup(refresh);
  RedirectDestination(nullptr);
}

const char* QVToolKit::GadgetType()
{
  return "ThisWillCrash";
}

BLooper* QVToolKit::DestinationLooper() const
{
  // Until the container is a view of a window, the looper it belongs to
  // stands for that window.
  if (fRedirected || Container() == nullptr) return nullptr;
  return Container()->Looper();
}

bool QVToolKit::Lock()
{
  if (!IsAdded() && !fRedirected) return false;
  BLooper* looper = DestinationLooper();
  if (looper == nullptr) return false;
  return looper->LockWithTimeout(kLockTimeout) == B_OK;
}

bool QVToolKit::LockWithTimeout(bigtime_t timeout)
{
  if (!IsAdded() && !fRedirected) return false;
  BLooper* looper = DestinationLooper();
  if (looper == nullptr) return false;
  return looper->LockWithTimeout(timeout) == B_OK;
}

void QVToolKit::Unlock()
{
  if (!IsAdded() && !fRedirected) return;
  BLooper* looper = DestinationLooper();
  if (looper != nullptr) looper->Unlock();
}

void QVToolKit::SetBackgroundColor(qv_color color)
{
  fBackgroundColor = color;
  fBackgroundPen = kExplicitPen;
}
