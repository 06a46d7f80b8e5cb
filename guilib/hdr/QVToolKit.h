// QVToolKit: the drawing context of every gadget. It draws into the
// container view that hosts the gadget's tree (or into a view it was
// redirected to), with numbered pens and fonts from the toolkit's settings,
// under the lock of the view's window.
//
// This declaration holds what the gadget tree, the layout and the controls
// use of the context so far: the pens it keeps, the lock and the immediate
// redraw. The drawing operations, the clip stack and the text operations
// belong here as well and come with the full drawing context.
#ifndef QVTOOLKIT_H
#define QVTOOLKIT_H

#include "OS.h"
#include "QVColor.h"
#include "QVGroup.h"
#include "QVPreferences.h"

class QVView;

class QVToolKit : public QVGroup {
public:
  QVToolKit(const char* name, uint32 flags);
  // A stand-alone context that draws into `view` with the pens of `model`.
  QVToolKit(QVControl* model, QVView* view, const char* name, uint32 flags);
  ~QVToolKit() override;

  // Draws the gadget at once, under the window lock.
  virtual void RedrawSelf();
  // A view becomes the destination; NULL returns to the container.
  virtual void RedirectDestination(QVView* view);

  void RenderSetup(bool refresh) override;
  const char* GadgetType() override;

  // The lock of the destination's window, taken with a 30-second time-out.
  bool Lock();
  bool LockWithTimeout(bigtime_t timeout);
  void Unlock();

  qv_pen HighPen() const { return fHighPen; }
  qv_pen LowPen() const { return fLowPen; }
  qv_pen BackgroundPen() const { return fBackgroundPen; }
  qv_color BackgroundColor() const { return fBackgroundColor; }
  void SetBackgroundPen(qv_pen pen) { fBackgroundPen = pen; }
  void SetBackgroundColor(qv_color color);
  bool IsRedirected() const { return fRedirected; }
  QVView* Destination() const { return fDestination; }

private:
  // The looper that stands for the destination's window, or NULL.
  BLooper* DestinationLooper() const;

  qv_pen fHighPen;
  qv_pen fLowPen;
  qv_pen fBackgroundPen;
  qv_color fBackgroundColor;
  QVView* fDestination;
  qv_font fFont;
  bool fRedirected;
};

#endif
