// QVBTextView: hosts a platform text view inside a platform scroll view and
// drives a toolkit scroll bar beside it from the text view's state: its
// range is the text's height beyond the view, its knob the visible share.
#ifndef QVBTEXTVIEW_H
#define QVBTEXTVIEW_H

#include "MessageFilter.h"
#include "QVControl.h"
#include "QVViewHost.h"
#include "ScrollView.h"

class BTextView;
class QVArrowSlider;
class QVBTextView;

enum { QV_TEXT_VIEW_SCROLLED = 'SCRO' };

// The scroll view around the text view: after every draw it brings the
// toolkit scroll bar up to date.
class QVBTextViewScrollView : public BScrollView {
public:
  QVBTextViewScrollView(QVBTextView* owner, BTextView* target);
  void Draw(BRect update) override;
  // Cuts the tie to a gadget that is being destroyed.
  void Orphan() { fOwner = nullptr; }

private:
  QVBTextView* fOwner;
};

// Watches every message dispatched to the text view: when the scroll
// position or the text height changed since the last one, the scroll bar
// is brought up to date. Runs in the window thread.
class QVBTextViewFilter : public BMessageFilter {
public:
  explicit QVBTextViewFilter(QVBTextView* owner);
  void Orphan() { fOwner = nullptr; }
  filter_result Filter(BMessage* message, BHandler** target) override;

private:
  QVBTextView* fOwner;
  int32 fLastX = 0;
  int32 fLastY = 0;
  int32 fX = 0;
  int32 fY = 0;
  float fLastHeight = -1;
  float fHeight = 0;
};

class QVBTextView : public QVControl, public qv_detail::ViewHost {
public:
  // The `name` and `flags` are not used: the control itself is unnamed.
  QVBTextView(BTextView* textView, const char* name, uint32 flags);
  ~QVBTextView() override;

  virtual void UpdateScrollBar();

  BTextView* GetView() const { return fTextView; }
  QVArrowSlider* ScrollBar() const { return fScrollBar; }
  QVBTextViewScrollView* ScrollView() const { return fScrollView; }

  const char* GadgetType() override;
  void MessageReceived(BMessage* message) override;
  void FrameModified(QVRect<int32> frame, bool refresh) override;
  void Draw(QVRect<int32> update) override;
  void RenderSetup(bool refresh) override;
  void SelfAdded() override;
  void SelfRemoved() override;
  void FocusChanged(bool focused) override;
  void FillDataMessage(BMessage* message) override;
  BView* HostedView() const override;

private:
  BTextView* fTextView;
  QVBTextViewScrollView* fScrollView;
  QVArrowSlider* fScrollBar;
  QVBTextViewFilter* fFilter;
};

#endif
