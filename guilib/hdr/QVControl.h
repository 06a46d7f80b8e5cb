// QVControl: the class every widget derives from, and the plain layout group
// of the toolkit ("Group"). It adds a label, bubble and address help, an
// enabled state that disabled ancestors override, Tab and Shift-Tab
// navigation, keyboard shortcuts, an invocation message sent to a target, a
// pulser thread, and the FillDataMessage hook through which a control
// publishes its value to the data registry when it is invoked.
#ifndef QVCONTROL_H
#define QVCONTROL_H

#include <string>

#include "Messenger.h"
#include "OS.h"
#include "QVFrame.h"

class BHandler;
class BLooper;
class BMessage;

class QVControl : public QVFrame {
public:
  QVControl(const char* name, uint32 flags);
  // A control that draws into `view` with the look of `model`; it is not
  // added to any gadget tree.
  QVControl(QVControl* model, QVView* view, const char* name, uint32 flags);
  ~QVControl() override;

  virtual void SetLabel(const char* text, bool redraw);
  virtual void SetBubbleHelp(const char* text);
  virtual void SetURLHelp(const char* url);
  virtual void SetNavigable(bool navigable);
  virtual void NavigateToNext();
  virtual void NavigateToPrevious();
  virtual bool CheckShortCut(const char* bytes, uint32 modifiers, uint32 key);
  virtual void AddShortCut(BMessage* message, const char* bytes, uint32 modifiers,
                           uint32 function_key, BHandler* handler);
  virtual void SetEnabled(bool enabled, bool redraw);
  virtual status_t Invoke(BMessage* message);
  virtual void SetMessage(BMessage* message);
  virtual void SetMessage(uint32 what);
  virtual void SetTarget(const BHandler* handler, const BLooper* looper);
  virtual void SetHandlerForReply(BHandler* handler);
  virtual void FillDataMessage(BMessage* message);
  virtual void Pulser();

  void RenderSetup(bool refresh) override;
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  const char* GadgetType() override;

  const char* Label() const { return fLabel; }
  const char* BubbleHelp() const { return fBubbleHelp; }
  const char* URLHelp() const { return fURLHelp; }
  bool IsEnabled();
  BMessage* Message();
  uint32 Command();
  BHandler* Target(BLooper** looper = NULL);
  bool IsTargetLocal();
  BMessenger Messenger();
  BHandler* HandlerForReply() const { return fReplyHandler; }
  bool Navigable() const { return fNavigable; }
  void MakeDefault(bool flag);
  bool IsDefault() const { return fDefault; }
  void StartPulser(bigtime_t interval, bigtime_t delay);
  void StopPulser();
  bool PulserRunning() const { return fPulserThread != 0; }
  void SetNextControl(QVControl* control) { fNextControl = control; }
  void SetPreviousControl(QVControl* control) { fPreviousControl = control; }
  QVControl* NextControl() const { return fNextControl; }
  QVControl* PreviousControl() const { return fPreviousControl; }

  // Bubble help: ends a pending wait or a shown bubble of this control.
  void BreakBubbleWait();
  // The body of the bubble-help waiter thread.
  void BubbleOpener();
  static int32 BubbleCaller(QVControl* control);

  // The label a control has until one is set.
  static const char kUnnamedLabel[];

private:
  // Keyboard navigation searches.
  static bool IsCandidate(QVControl* control);
  static bool MayEnter(QVControl* control);
  static bool HiddenOrFolded(QVControl* control);
  static bool AncestorHiddenOrFolded(QVControl* control);
  static QVControl* First(QVBase* group);
  static QVControl* Last(QVBase* group);
  static QVControl* After(QVControl* control);
  static QVControl* Before(QVControl* control);
  // Follows explicit links; `forward` picks the next or the previous ones.
  void NavigateExplicit(bool forward);

  void EnsureMessenger();
  void FreeText(char*& text);
  static int32 PulserThread(void* data);
  void PulserLoop();

  BMessage* fMessage = nullptr;
  BMessenger* fMessenger = nullptr;
  char* fLabel = const_cast<char*>(kUnnamedLabel);
  char* fBubbleHelp = nullptr;
  char* fURLHelp = nullptr;
  BHandler* fReplyHandler = nullptr;
  const BHandler* fTarget = nullptr;
  const BLooper* fTargetLooper = nullptr;
  QVList<BMessage*>* fShortCuts = nullptr;
  bool fEnabled = true;
  // The bubble semaphore and waiter belong to the window thread: it creates
  // them on entry and is the only one to delete the semaphore, join the
  // waiter and clear these fields (in BreakBubbleWait), so the waiter never
  // races with the control over them.
  int32 fBubbleSemaphore = 0;
  thread_id fBubbleWaiter = 0;
  // The bubble help text as it was when the waiter started; the waiter reads
  // this copy, which stays unchanged until the waiter has been joined, so a
  // SetBubbleHelp meanwhile cannot pull the text from under it.
  std::string fBubbleText;
  // The control's screen area as it was when the waiter started: the bubble
  // keeps clear of it.
  QVRect<int32> fBubbleAvoid;
  bool fNavigable = false;
  bool fDefault = false;
  thread_id fPulserThread = 0;
  int32 fPulserSemaphore = 0;
  bigtime_t fPulseInterval = 0;
  bigtime_t fPulseDelay = 0;
  QVControl* fNextControl = nullptr;
  QVControl* fPreviousControl = nullptr;
};

#endif
