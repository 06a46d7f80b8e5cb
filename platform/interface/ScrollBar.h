// BScrollBar: a bar with arrows and a knob that sets a value within a range
// and scrolls its target view to it. The arrows step by the small step (and
// repeat while held), a click in the track pages by the large step, and the
// knob can be dragged. The target's own scrolling moves the bar along.
#ifndef PLATFORM_SCROLL_BAR_H
#define PLATFORM_SCROLL_BAR_H

#include <condition_variable>
#include <mutex>
#include <thread>

#include "InterfaceDefs.h"
#include "View.h"

class BScrollBar : public BView {
public:
  BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
             orientation direction);
  ~BScrollBar() override;

  // Hooks.
  void Draw(BRect updateRect) override;
  void MouseDown(BPoint where) override;
  void MouseUp(BPoint where) override;
  void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
  void DetachedFromWindow() override;
  void MessageReceived(BMessage* message) override;
  // Called when the value changes; the default scrolls the target.
  virtual void ValueChanged(float newValue);

  // The value is kept within the range.
  void SetValue(float value);
  float Value() const;
  void SetRange(float min, float max);
  void GetRange(float* min, float* max) const;
  // The visible part of the target as a fraction (0 to 1) of its whole; the
  // knob's length follows it when the user's settings ask for that.
  void SetProportion(float proportion);
  float Proportion() const;
  void SetSteps(float smallStep, float largeStep);
  void GetSteps(float* smallStep, float* largeStep) const;
  void SetTarget(BView* target);
  void SetTarget(const char* targetName);
  BView* Target() const;
  orientation Orientation() const;

  // The target scrolled by itself: show the new place without scrolling it
  // again.
  void _FollowTarget();

  // The parts of the bar, in bar coordinates (for drawing and tests).
  BRect _KnobFrame() const;
  BRect _ArrowFrame(int which) const;  // 0 decrease, 1 increase

private:
  enum class Part { kNone, kDecrease, kIncrease, kPageDecrease, kPageIncrease, kKnob };

  Part PartAt(BPoint where) const;
  void DoPart(Part part);
  float Along(BPoint point) const;
  // The track's start and length in pixels, and the knob's length.
  void TrackGeometry(float* start, float* length, float* knob) const;
  void StartRepeat();
  void StopRepeat();

  BView* fTarget;
  orientation fOrientation;
  float fValue;
  float fMin;
  float fMax;
  float fProportion;
  float fSmallStep;
  float fLargeStep;
  Part fPressed;
  float fGrabOffset;  // where the knob was grabbed, along the bar

  // Repeats the held arrow or page click by posting to the bar's window
  // until the button goes up.
  std::thread fRepeater;
  std::mutex fRepeatLock;
  std::condition_variable fRepeatWake;
  bool fRepeatStop;
};

#endif
