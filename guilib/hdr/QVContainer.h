// QVContainer: the one view of a window that hosts a tree of gadgets. It
// owns the root gadget (its content), keeps the gadget with the key focus
// and the default gadget, drives the layout passes and sizes itself and its
// window from the content, draws the content, turns the platform's mouse
// events into clicks, held-button repeats and releases (with a "hold" thread
// and a "click" thread), sends keys to the focused gadget through
// window-wide filters, and carries the input-method protocol for the text
// entry gadget.
#ifndef QVCONTAINER_H
#define QVCONTAINER_H

#include <atomic>
#include <memory>

#include "Message.h"
#include "MessageFilter.h"
#include "Messenger.h"
#include "OS.h"
#include "QVList.h"
#include "QVRect.h"
#include "QVView.h"
#include "SupportDefs.h"

class BRegion;
class QVContainer;
class QVControl;
class QVInputMethodClient;

// Window-wide filters the container installs while it is in a window. They
// share the container they serve and the reading of key messages.
class QVContainerFilter : public BMessageFilter {
protected:
  QVContainerFilter(uint32 what, QVContainer* container);
  // The key of a message the filter acts on: false (pass the message on)
  // without "bytes", or when the container is not its window's focus view.
  bool KeyToOffer(BMessage* message, const char** bytes, uint32* modifiers, uint32* key) const;

  QVContainer* fContainer;
};

class QVDVMessageFilter : public QVContainerFilter {
public:
  explicit QVDVMessageFilter(QVContainer* container);
  filter_result Filter(BMessage* message, BHandler** target) override;
};

class QVKDMessageFilter : public QVContainerFilter {
public:
  explicit QVKDMessageFilter(QVContainer* container);
  filter_result Filter(BMessage* message, BHandler** target) override;
};

class QVKUMessageFilter : public QVContainerFilter {
public:
  explicit QVKUMessageFilter(QVContainer* container);
  filter_result Filter(BMessage* message, BHandler** target) override;
};

class QVContainer : public QVView {
public:
  QVContainer(QVRect<int32> frame, const char* name);
  ~QVContainer() override;

  // The previous content is detached, not deleted.
  void SetContent(QVControl* gadget);
  QVControl* Content() const { return fContent; }

  // Full layout and redraw of `gadget`, or of the content when NULL.
  void ResetLayout(QVControl* gadget, bool refresh);
  // Layout after a size change; the computed sizes are kept.
  void ResizeLayout(QVControl* gadget);
  void DisableUpdate();
  void EnableUpdate();
  // 0 idle, 1 drawing, 2 laying out or updates disabled.
  int32 DoingLayout() const { return fLayoutState; }
  // Layouts leave the window's size and size limits alone.
  void SetWindowOffMode() { fWindowOffMode = true; }
  bool NeedToResetLayout() const { return fNeedToResetLayout; }
  void SetNeedToResetLayout() { fNeedToResetLayout = true; }
  bool NeedToRedrawt() const { return fNeedToRedraw; }
  void SetNeedToRedraw() { fNeedToRedraw = true; }
  // The clipping regions that the gadgets of this container push and pop;
  // the list owns its regions.
  QVList<BRegion*>* ClipStack() { return &fClipStack; }
  // A scratch text buffer of kCharBufferSize bytes.
  char* CharBuffer() { return fCharBuffer; }
  static constexpr int32 kCharBufferSize = 1024;

  // Focus: the gadget that gets the keys, and the window's default button.
  void QVMakeFocus(QVControl* gadget);
  QVControl* QVFocus() const { return fFocus; }
  void MakeDefault(QVControl* gadget) { fDefault = gadget; }
  QVControl* DefaultGadget() const { return fDefault; }
  // A gadget leaves the tree: the container forgets it as focus, default,
  // hold and input-method target.
  void GadgetRemoved(QVControl* gadget);

  // Mouse: hands the held button to `gadget`.
  virtual void LaunchMouseHold(QVControl* gadget);
  void MouseLooper();
  void ClickCreator();
  static int32 MouseLooperCaller(QVContainer* container);
  static int32 ClickCreatorCaller(QVContainer* container);
  int32 ClickCount() const { return fClickCount.load(); }
  QVControl* HoldTarget() const { return fHoldTarget.load(); }

  // Input method.
  BMessage* CurrentMessage() { return &fCurrentMessage; }
  void StopInputMethod();

  // Puts the message in front of the shortcut list (not read by the
  // toolkit; the container deletes the messages).
  void AddShortCut(BMessage* message);

  // Platform hooks.
  void MessageReceived(BMessage* message) override;
  void AttachedToWindow() override;
  void DetachedFromWindow() override;
  void Draw(BRect update) override;
  void MouseDown(BPoint where) override;
  void MouseUp(BPoint where) override;
  void MouseMoved(BPoint where, uint32 transit, const BMessage* drag) override;
  void FrameResized(float width, float height) override;
  void MakeFocus(bool focus = true) override;
  void KeyDown(const char* bytes, int32 numBytes) override;
  void KeyUp(const char* bytes, int32 numBytes) override;
  void Pulse() override;

  // The view flags every container is made with.
  static constexpr uint32 kViewFlags = 0x26400000;

private:
  friend class QVKDMessageFilter;
  friend class QVKUMessageFilter;
  // Tests read the hold loop's cycle count through it.
  friend class QVContainerTestAccess;

  // Draws `gadget` over `area` with the clipping and state steps of a layout.
  void DrawContent(QVControl* gadget, QVRect<int32> area);
  QVRect<int32> IntegerFrame() const;
  // Window thread: ends the running hold cycle (clears the mouse-down flag
  // and waits, at most 5 s each, for the hold thread to acknowledge every
  // start it was given).
  void StopHold();
  bool OnHoldThread() const;
  // Joins a hold thread left to end by itself (see DetachedFromWindow).
  void JoinOrphanHold();
  // Offers a key to the focus chain and the default gadget; true when taken.
  bool OfferKey(const char* bytes, uint32 modifiers, uint32 key, bool down);
  void InputMethodEvent(BMessage* message);

  QVControl* fFocus = nullptr;
  int32 fLayoutState = 0;
  QVControl* fContent = nullptr;
  QVDVMessageFilter* fMouseDownFilter = nullptr;
  QVKDMessageFilter* fKeyDownFilter = nullptr;
  QVKUMessageFilter* fKeyUpFilter = nullptr;
  QVRect<int32> fLastSize = QVRect<int32>(0, 0, 0, 0);
  QVRect<int32> fLastFrame = QVRect<int32>(1, 1, -1, -1);
  bool fWindowOffMode = false;
  QVList<BMessage*> fShortCuts{nullptr, 4};
  bool fNeedToResetLayout = true;
  bool fNeedToRedraw = false;
  QVControl* fDefault = nullptr;
  char fCharBuffer[kCharBufferSize] = {};
  QVList<BRegion*> fClipStack{nullptr, 16};
  sem_id fHoldStartSem = -1;
  sem_id fHoldDoneSem = -1;
  sem_id fClickSem = -1;
  thread_id fHoldThread = -1;
  thread_id fClickThread = -1;
  // Shared with the hold and click threads.
  std::atomic<bool> fMouseDown{false};
  std::atomic<int32> fClickCount{0};
  BPoint fLastClickPoint;
  // The buttons of the last press: only a press of the same buttons adds
  // to a multiple click.
  uint32 fLastClickButtons = 0;
  // When the last press happened (its message's "when") and its count
  // (window thread only): a press adds to a multiple click by the time
  // between the presses themselves, not by when this thread got to them.
  bigtime_t fLastClickWhen = 0;
  int32 fLastClicks = 0;
  BPoint fLastPointerPoint;
  std::atomic<QVControl*> fHoldTarget{nullptr};
  std::atomic<int32> fLastTransit{1};
  BMessage fCurrentMessage;
  // The text entry gadget in a composition, as a gadget and as a client.
  QVControl* fInputMethodGadget = nullptr;
  QVInputMethodClient* fInputMethodTarget = nullptr;
  BMessenger fInputMethodMessenger;
  bool fPendingResize = false;
  bool fPendingReset = false;

  // False once the view left the window the hold thread was started for;
  // the thread keeps its own reference so it can tell without touching a
  // container that may be gone.
  std::shared_ptr<std::atomic<bool>> fHoldLive;
  // Starts given to the hold thread and not yet acknowledged through the
  // hold done semaphore (window thread only, under the window lock).
  int32 fHoldPending = 0;
  // Counts LaunchMouseHold calls, so MouseDown can tell that a gadget handed
  // the held button on while the click was dispatched.
  int32 fHoldLaunches = 0;
  thread_id fOrphanHold = -1;
  std::atomic<int32> fHoldCycles{0};
  // Whether the held gadget has had a MouseHold since its press; a release
  // that comes before the first one gives it one (see MouseUp).
  std::atomic<bool> fHoldSampled{false};
};

#endif
