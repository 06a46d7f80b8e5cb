// Controls: label and help texts, the enabled state, keyboard navigation,
// shortcuts, invocation and the pulser thread.
#include "QVControl.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "AppDefs.h"
#include "Errors.h"
#include "Looper.h"
#include "Message.h"
#include "QVContainer.h"
#include "QVSemaphore.h"
#include "QVThread.h"
#include "Roster.h"

namespace {

constexpr uint8 kTabByte = 0x09;
// Every function key arrives with this same byte, so code that tests it must also compare the key
// code to tell one function key from another.
constexpr uint8 kFunctionKeyByte = 0x10;
constexpr uint32 kF12Key = 0x0d;
// The platform's web browser, which opens the address help.
const char kBrowserSignature[] = "application/x-vnd.Be-NPOS";

// Expects non-null text and returns null if memory runs out. The copy comes from malloc, so it has
// to be released with free, as FreeText does, and not with delete.
char* CopyText(const char* text)
{
  size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy != nullptr) std::memcpy(copy, text, length + 1);
  return copy;
}

// Milliseconds of a semaphore wait for a time in microseconds, plus one so
// that a time of zero still waits; kept inside the wait's range.
int32 WaitMilliseconds(bigtime_t microseconds)
{
  // The division drops the fraction before one is added: 2500 microseconds give 2 + 1 = 3 ms, and
  // 0 gives 1 ms. The limits are applied while the value is still 64 bits wide, so the cast below
  // cannot cut off a large time.
  bigtime_t ms = microseconds / 1000 + 1;
  if (ms < 0) ms = 0;
  if (ms > QVSemaphore::kLongestWait) ms = QVSemaphore::kLongestWait;
  return static_cast<int32>(ms);
}

}  // namespace

// FreeText recognises this label by its address, not by its characters. The same text passed to
// SetLabel becomes a heap copy and is freed like any other.
const char QVControl::kUnnamedLabel[] = "@@@nameMe";

QVControl::QVControl(const char* name, uint32 flags)
    : QVFrame(name, flags)
{
}

QVControl::QVControl(QVControl* model, QVView* view, const char* name, uint32 flags)
    : QVFrame(model, view, name, flags)
{
}

QVControl::~QVControl()
{
  // Deleted while still in a container's tree: the container forgets it.
  // (A control made to draw with a model's look is in no tree and only
  // borrows the model's container, which may be gone by now.)
  if (IsAdded() && Container() != nullptr) Container()->GadgetRemoved(this);
  // The pulser thread works on this object, so it has to end before the members are freed.
  StopPulser();
  BreakBubbleWait();
  if (fShortCuts != nullptr) {
    for (int32 i = 0; i < fShortCuts->CountItems(); i++) delete fShortCuts->ItemAt(i);
    delete fShortCuts;
  }
  FreeText(fLabel);
  FreeText(fBubbleHelp);
  FreeText(fURLHelp);
  delete fMessage;
  delete fMessenger;
}

// Takes the pointer by reference and leaves it null, so freeing the same field twice does no harm.
void QVControl::FreeText(char*& text)
{
  // The unnamed label is a constant and is never freed.
  if (text != nullptr && text != kUnnamedLabel) std::free(text);
  text = nullptr;
}

// A null text is ignored and keeps the present label. The copy is made before the old label is
// freed, so running out of memory keeps the old label, and a caller may even pass the control's
// own label.
void QVControl::SetLabel(const char* text, bool)
{
  if (text == nullptr) return;
  char* copy = CopyText(text);
  if (copy == nullptr) return;
  FreeText(fLabel);
  fLabel = copy;
}

void QVControl::SetBubbleHelp(const char* text)
{
  if (text == nullptr) return;
  char* copy = CopyText(text);
  if (copy == nullptr) return;
  FreeText(fBubbleHelp);
  fBubbleHelp = copy;
}

void QVControl::SetURLHelp(const char* url)
{
  if (url == nullptr) return;
  char* copy = CopyText(url);
  if (copy == nullptr) return;
  FreeText(fURLHelp);
  fURLHelp = copy;
}

void QVControl::SetNavigable(bool navigable)
{
  fNavigable = navigable;
}

// Keyboard navigation.

bool QVControl::HiddenOrFolded(QVControl* control)
{
  return control->IsHidden() || control->IsFolded();
}

// Looks at the direct parent only, and only if that is a QVGroup; groups further up are not
// checked.
bool QVControl::AncestorHiddenOrFolded(QVControl* control)
{
  QVGroup* parent = dynamic_cast<QVGroup*>(control->Parent());
  return parent != nullptr && (parent->IsHidden() || parent->IsFolded());
}

// Tells whether keyboard navigation may stop at this control. IsEnabled also takes the parents
// into account, while the hidden and folded test covers just the control itself.
bool QVControl::IsCandidate(QVControl* control)
{
  return control->IsEnabled() && control->Navigable() && !HiddenOrFolded(control);
}

// Tells whether the search may go down into the control's children. Navigable is not asked for, so
// a group that cannot take the focus itself still gives access to its children.
bool QVControl::MayEnter(QVControl* control)
{
  return control->IsEnabled() && control->CountChilds() > 0 && !HiddenOrFolded(control);
}

// Depth-first search in child order that returns a candidate before looking at that candidate's
// own children. The group passed in is never a result itself; null means that nothing below it
// qualifies.
QVControl* QVControl::First(QVBase* group)
{
  for (int32 i = 0; i < group->CountChilds(); i++) {
    QVControl* child = group->ChildAt(i);
    if (IsCandidate(child)) return child;
    if (MayEnter(child)) {
      if (QVControl* found = First(child)) return found;
    }
  }
  return nullptr;
}

// Goes through the children from last to first, but as in First a candidate container is returned
// ahead of its own children.
QVControl* QVControl::Last(QVBase* group)
{
  for (int32 i = group->CountChilds() - 1; i >= 0; i--) {
    QVControl* child = group->ChildAt(i);
    if (IsCandidate(child)) return child;
    if (MayEnter(child)) {
      if (QVControl* found = Last(child)) return found;
    }
  }
  return nullptr;
}

// Searches the control's own children, then the later siblings at each level on the way up. With a
// window holding group G (B1, B2) and then C, the search from B2 finds nothing more in G, climbs,
// and reaches C. The result can be the starting control itself if the search wraps round to it.
QVControl* QVControl::After(QVControl* control)
{
  if (QVControl* found = First(control)) return found;
  QVBase* current = control;
  while (QVBase* parent = current->Parent()) {
    int32 index = parent->IndexOf(dynamic_cast<QVControl*>(current));
    // IndexOf gives a negative value for something not in the child list; without this test the
    // scan would start from the parent's first child.
    if (index >= 0) {
      for (int32 i = index + 1; i < parent->CountChilds(); i++) {
        QVControl* child = parent->ChildAt(i);
        if (IsCandidate(child)) return child;
        if (MayEnter(child)) {
          if (QVControl* found = First(child)) return found;
        }
      }
    }
    current = parent;
  }
  // Past the end of the window: start again at its beginning.
  return First(current);
}

// Counterpart of After: the control's own children from the end, then the earlier siblings at each
// level up, and finally the end of the whole tree. A negative index needs no test here, because
// the loop then starts below zero and does not run.
QVControl* QVControl::Before(QVControl* control)
{
  if (QVControl* found = Last(control)) return found;
  QVBase* current = control;
  while (QVBase* parent = current->Parent()) {
    int32 index = parent->IndexOf(dynamic_cast<QVControl*>(current));
    for (int32 i = index - 1; i >= 0; i--) {
      QVControl* child = parent->ChildAt(i);
      if (IsCandidate(child)) return child;
      if (MayEnter(child)) {
        if (QVControl* found = Last(child)) return found;
      }
    }
    current = parent;
  }
  return Last(current);
}

// Navigable is not checked, so an explicit link can give the focus to a control that the tree
// search would pass over.
void QVControl::NavigateExplicit(bool forward)
{
  // Follow the explicit links until a control can take the focus. A link
  // that leads back to a control already passed ends the walk with the focus
  // where it was, so a chain in which no control can take the focus stops
  // after one cycle.
  std::vector<QVControl*> passed{this};
  QVControl* next = forward ? fNextControl : fPreviousControl;
  while (next != nullptr) {
    bool blocked = HiddenOrFolded(next) || !next->IsEnabled();
    // Tested before the list of passed controls, so a link back to the starting control still
    // gives it the focus if it is able to take it. With A to B to C to A and only B and C
    // disabled, the walk ends with the focus on A; with A disabled too, it ends without a change.
    if (!blocked) {
      next->MakeFocus(true);
      return;
    }
    for (QVControl* seen : passed) {
      if (seen == next) return;
    }
    passed.push_back(next);
    QVControl* link = forward ? next->fNextControl : next->fPreviousControl;
    if (link == nullptr) {
      // The end of the explicit chain: that control searches on its own.
      if (forward)
        next->NavigateToNext();
      else
        next->NavigateToPrevious();
      // The last control has no link in this direction, so its navigation call goes straight to
      // the tree search and does not come back here.
      return;
    }
    next = link;
  }
}

// An explicit link takes precedence over the position in the tree. If nothing suitable is found,
// the focus stays where it is.
void QVControl::NavigateToNext()
{
  if (fNextControl != nullptr) {
    NavigateExplicit(true);
    return;
  }
  QVControl* next = After(this);
  if (next == nullptr) return;
  if (next == this) {
    next = First(this);
    if (next == nullptr) return;
  }
  if (AncestorHiddenOrFolded(next)) return;
  next->MakeFocus(true);
}

void QVControl::NavigateToPrevious()
{
  if (fPreviousControl != nullptr) {
    NavigateExplicit(false);
    return;
  }
  QVControl* previous = Before(this);
  if (previous == nullptr) return;
  if (previous == this) {
    previous = Last(this);
    if (previous == nullptr) return;
  }
  if (AncestorHiddenOrFolded(previous)) return;
  previous->MakeFocus(true);
}

// Shortcuts.

bool QVControl::CheckShortCut(const char* bytes, uint32 modifiers, uint32 key)
{
  for (int32 i = 0; i < CountChilds(); i++) {
    QVControl* child = ChildAt(i);
    if (HiddenOrFolded(child)) continue;
    if (child->CheckShortCut(bytes, modifiers, key)) return true;
  }
  if (fShortCuts == nullptr || bytes == nullptr) return false;

  for (int32 i = 0; i < fShortCuts->CountItems(); i++) {
    BMessage* record = fShortCuts->ItemAt(i);
    const char* recordBytes = nullptr;
    int32 functionKey = 0;
    int32 recordModifiers = 0;
    void* handlerPointer = this;
    BMessage message;
    if (record->FindString("bytes", &recordBytes) != B_OK || recordBytes == nullptr) continue;
    record->FindInt32("function_key", &functionKey);
    record->FindInt32("modifiers", &recordModifiers);
    record->FindPointer("handler", &handlerPointer);
    if (record->FindMessage("message", &message) != B_OK) continue;
    if (std::strcmp(recordBytes, bytes) != 0) continue;
    // One common modifier bit is enough: a record with 0x3 matches a key press with 0x1 as well as
    // one with 0x2.
    if ((modifiers & static_cast<uint32>(recordModifiers)) == 0) continue;
    if (static_cast<uint8>(recordBytes[0]) == kFunctionKeyByte && key != static_cast<uint32>(functionKey))
      continue;

    BHandler* handler = static_cast<BHandler*>(handlerPointer);
    // AddShortCut stores the handler even when it is null, and FindPointer then overwrites the
    // preset value, so the fallback to this control is needed here again.
    if (handler == nullptr) handler = this;
    BMessenger messenger(handler, nullptr);
    if (messenger.IsValid()) messenger.SendMessage(&message, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
    return true;
  }
  return false;
}

// The message is copied into the record, so the caller keeps its own. The handler is kept as a
// bare pointer and must stay alive as long as the shortcut can be used. Without bytes the record
// is stored, but CheckShortCut skips it.
void QVControl::AddShortCut(BMessage* message, const char* bytes, uint32 modifiers, uint32 function_key,
                            BHandler* handler)
{
  BMessage* record = new BMessage(static_cast<uint32>(0));
  if (bytes != nullptr) record->AddString("bytes", bytes);
  record->AddInt32("function_key", static_cast<int32>(function_key));
  record->AddInt32("modifiers", static_cast<int32>(modifiers));
  if (message != nullptr) record->AddMessage("message", message);
  record->AddPointer("handler", handler);
  if (fShortCuts == nullptr) fShortCuts = new QVList<BMessage*>(nullptr, 8);
  // The list's records belong to the control, which deletes them in its destructor; one that was
  // not taken into the list has to be deleted here.
  if (!fShortCuts->AddItem(record)) delete record;
}

// Enabled state.

void QVControl::SetEnabled(bool enabled, bool redraw)
{
  if (enabled == fEnabled) return;
  fEnabled = enabled;
  for (int32 i = 0; i < CountChilds(); i++) ChildAt(i)->SetEnabled(enabled, true);
  if (enabled) {
    SetFrameState(FrameState() & ~static_cast<qv_frame_state>(QV_STATE_DISABLED));
  } else {
    // A disabled control must not keep the focus, so it gives it up before the disabled look is
    // set.
    if (IsFocus()) MakeFocus(false);
    SetFrameState(FrameState() | QV_STATE_DISABLED);
  }
  if (redraw) RedrawSelf();
}

// A control counts as enabled only if it and every control above it are. Parents that are not a
// QVControl are passed over.
bool QVControl::IsEnabled()
{
  for (QVBase* gadget = this; gadget != nullptr; gadget = gadget->Parent()) {
    QVControl* control = dynamic_cast<QVControl*>(gadget);
    if (control != nullptr && !control->fEnabled) return false;
  }
  return true;
}

// Invocation.

void QVControl::EnsureMessenger()
{
  if (fMessenger == nullptr) fMessenger = new BMessenger();
  if (!fMessenger->IsValid()) *fMessenger = BMessenger(fTarget, fTargetLooper);
}

status_t QVControl::Invoke(BMessage* message)
{
  if (fMessenger == nullptr) fMessenger = new BMessenger();
  *fMessenger = BMessenger(fTarget, fTargetLooper);
  // Without a valid target the message goes to the window the control
  // lives in, to its preferred handler.
  if (!fMessenger->IsValid() && Looper() != nullptr) *fMessenger = BMessenger(nullptr, Looper());
  if (!fMessenger->IsValid()) {
    FillDataMessage(nullptr);
    return B_BAD_VALUE;
  }
  // The control's own message gets its Source field even when the caller's message is the one
  // sent; the caller's message goes out without it.
  BMessage* own = Message();
  FillDataMessage(own);
  return fMessenger->SendMessage(message != nullptr ? message : own, static_cast<BHandler*>(nullptr),
                                 B_INFINITE_TIMEOUT);
}

// Copies the content, so the caller keeps ownership. The same fMessage object is reused, so
// pointers obtained from Message() stay good. A null argument leaves the present content as it is.
void QVControl::SetMessage(BMessage* message)
{
  if (fMessage == nullptr) fMessage = new BMessage();
  if (message != nullptr) *fMessage = *message;
}

void QVControl::SetMessage(uint32 what)
{
  if (fMessage == nullptr) fMessage = new BMessage();
  // Fields left from an earlier message would otherwise be sent along with the new command.
  fMessage->MakeEmpty();
  fMessage->what = what;
}

void QVControl::SetTarget(const BHandler* handler, const BLooper* looper)
{
  // Both pointers are remembered besides the messenger, because Invoke builds its messenger from
  // them at every call. The control does not own them.
  fTarget = handler;
  fTargetLooper = looper;
  if (fMessenger == nullptr) fMessenger = new BMessenger();
  *fMessenger = BMessenger(handler, looper);
}

void QVControl::SetHandlerForReply(BHandler* handler)
{
  fReplyHandler = handler;
}

void QVControl::FillDataMessage(BMessage* message)
{
  if (message == nullptr) return;
  // The own message is filled at every invocation: the control is stored
  // once, not once per invocation.
  message->RemoveName("Source");
  message->AddPointer("Source", this);
}

// Does nothing by default; derived classes override it for periodic work. PulserLoop calls it in
// the pulser thread and takes no lock first.
void QVControl::Pulser() {}

BMessage* QVControl::Message()
{
  // Created on first use, so callers such as Command can use the result without a null test.
  if (fMessage == nullptr) fMessage = new BMessage();
  return fMessage;
}

uint32 QVControl::Command()
{
  return Message()->what;
}

BHandler* QVControl::Target(BLooper** looper)
{
  EnsureMessenger();
  return fMessenger->Target(looper);
}

bool QVControl::IsTargetLocal()
{
  EnsureMessenger();
  return fMessenger->IsTargetLocal();
}

BMessenger QVControl::Messenger()
{
  EnsureMessenger();
  return *fMessenger;
}

// Default button.

void QVControl::MakeDefault(bool flag)
{
  // The flag is kept even while there is no container; RenderSetup then uses it to register the
  // control as the default. When the flag is cleared, the container's default is reset only if it
  // is this control, so another default button is left alone.
  fDefault = flag;
  if (flag)
    SetFrameState(FrameState() | QV_STATE_DEFAULT);
  else
    SetFrameState(FrameState() & ~static_cast<qv_frame_state>(QV_STATE_DEFAULT));
  if (QVContainer* container = Container()) {
    if (flag)
      container->MakeDefault(this);
    else if (container->DefaultGadget() == this)
      container->MakeDefault(nullptr);
  }
  RedrawSelf();
}

void QVControl::RenderSetup(bool refresh)
{
  if (fDefault) {
    if (Container() != nullptr) Container()->MakeDefault(this);
    SetFrameState(FrameState() | QV_STATE_DEFAULT);
  } else {
    SetFrameState(FrameState() & ~static_cast<qv_frame_state>(QV_STATE_DEFAULT));
  }
  QVFrame::RenderSetup(refresh);
}

// Events.

bool QVControl::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (bytes == nullptr) return QVBase::KeyDown(bytes, modifiers, key);
  // Tab together with Command or Control is not used for navigation but left to the base class.
  if ((modifiers & (B_COMMAND_KEY | B_CONTROL_KEY)) != 0) return QVBase::KeyDown(bytes, modifiers, key);
  if (static_cast<uint8>(bytes[0]) == kTabByte) {
    if (modifiers & B_SHIFT_KEY)
      NavigateToPrevious();
    else
      NavigateToNext();
    return true;
  }
  if (static_cast<uint8>(bytes[0]) == kFunctionKeyByte && key == kF12Key
      && (FrameState() & QV_STATE_INSIDE) != 0 && fURLHelp != nullptr) {
    const char* address = fURLHelp;
    // Launch takes an argument array; the address of this one pointer serves as an array of one.
    // The key press is still handed on to the base class afterwards.
    be_roster->Launch(kBrowserSignature, 1, &address, nullptr);
  }
  return QVBase::KeyDown(bytes, modifiers, key);
}

const char* QVControl::GadgetType()
{
  return "Group";
}

// Pulser.

void QVControl::StartPulser(bigtime_t interval, bigtime_t delay)
{
  if (!Lock()) return;
  StopPulser();
  // The semaphore and the times must be in place before the thread is resumed, because PulserLoop
  // reads them at once. The count of zero is what makes each acquire wait for its time-out.
  fPulserSemaphore = static_cast<int32>(QVSemaphore::Create(0, "_pulser_sem"));
  fPulseInterval = interval;
  fPulseDelay = delay;
  int32 thread = QVThread::Create(reinterpret_cast<void*>(&QVControl::PulserThread), this,
                                  QV_THREAD_PRIORITY_NORMAL, "PulserThread");
  if (thread > 0) {
    fPulserThread = thread;
    QVThread::Resume(static_cast<uint32>(thread));
  } else {
    QVSemaphore::Delete(static_cast<uint32>(fPulserSemaphore));
    fPulserSemaphore = 0;
  }
  Unlock();
}

int32 QVControl::PulserThread(void* data)
{
  static_cast<QVControl*>(data)->PulserLoop();
  return 0;
}

void QVControl::PulserLoop()
{
  // The semaphore is never released: it is a timer that StopPulser breaks
  // by deleting it. An acquired unit counts like a time-out.
  const uint32 semaphore = static_cast<uint32>(fPulserSemaphore);
  // The first pulse comes after the delay and one interval: a delay of 100000 and an interval of
  // 500000 microseconds give waits of 101 and 501 ms, so about 602 ms. If the semaphore is deleted
  // during the delay, Pulser is not called at all.
  if (QVSemaphore::Acquire(semaphore, WaitMilliseconds(fPulseDelay)) == QV_ACQUIRE_FAILED) return;
  while (QVSemaphore::Acquire(semaphore, WaitMilliseconds(fPulseInterval)) != QV_ACQUIRE_FAILED) Pulser();
}

void QVControl::StopPulser()
{
  // Makes the call harmless when no pulser runs, as in the destructor of a control that never
  // started one.
  if (fPulserThread == 0) return;
  // The semaphore has to go first: its deletion ends the loop's wait, and without that the wait
  // for the thread below would not return. A call to Pulser already in progress is finished before
  // this method goes on.
  QVSemaphore::Delete(static_cast<uint32>(fPulserSemaphore));
  QVThread::Wait(static_cast<uint32>(fPulserThread), nullptr);
  QVThread::Delete(static_cast<uint32>(fPulserThread));
  fPulserThread = 0;
  fPulserSemaphore = 0;
}
