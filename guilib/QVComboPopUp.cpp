// The pop-up machinery of the combo gadgets: opening and placing the pop-up
// window below the combo, its watcher thread, the list's hover and click,
// and the keys and stepping shared by the combo string and the combo list
// item.
#include "QVComboPopUp.h"

#include <algorithm>

#include "InterfaceDefs.h"
#include "Message.h"
#include "QVContainer.h"
#include "QVListItem.h"
#include "QVSymbol.h"
#include "Screen.h"
#include "private/QVCompoundField.h"

namespace {

// Platform values of the pop-up window: a thin border without a title tab,
// floating above the program's windows, never taking the focus and not
// anchored when activated, on the current workspace.
const window_look kPopUpLook = window_look(20);
const window_feel kPopUpFeel = window_feel(4);
const uint32 kPopUpFlags = 0x22000;

const uint32 kNoChordModifiers = 0x01 | 0x02 | 0x04;

}  // namespace

// ---------------------------------------------------------------- window

QVComboPopUpWindow::QVComboPopUpWindow(const char* title, QVComboPopUp* owner)
    : QVWindow(QVRect<int32>(100, 100, 500, 400), title, kPopUpLook, kPopUpFeel, kPopUpFlags, 0),
      fOwner(owner)
{
}

QVComboPopUpWindow::~QVComboPopUpWindow()
{
  // The program may quit the window without asking it first (when it
  // quits itself): the watcher must not outlive it.
  StopWatcher();
}

void QVComboPopUpWindow::Show()
{
  BWindow::Show();
  if (fWatcherSem != 0) return;
  JoinEndedWatcher();
  fWatcherSem = create_sem(1, "_pulsersem");
  if (fWatcherSem < 0) {
    fWatcherSem = 0;
    return;
  }
  fWatcher = spawn_thread(PulserCaller, "Pulser", 1, this);
  if (fWatcher < 0) {
    fWatcher = 0;
    delete_sem(fWatcherSem);
    fWatcherSem = 0;
    return;
  }
  resume_thread(fWatcher);
}

bool QVComboPopUpWindow::QuitRequested()
{
  StopWatcher();
  return true;
}

void QVComboPopUpWindow::StopWatcher()
{
  // The watcher never waits for a lock without a time-out, so it sees the
  // semaphore gone within one poll, even while this thread holds the locks
  // it asks for.
  if (fWatcherSem != 0) {
    delete_sem(fWatcherSem);
    fWatcherSem = 0;
  }
  if (fWatcher != 0) {
    wait_for_thread(fWatcher, nullptr);
    fWatcher = 0;
  }
  JoinEndedWatcher();
}

void QVComboPopUpWindow::JoinEndedWatcher()
{
  if (fEndedWatcher == 0) return;
  // It has nothing left to do but return.
  wait_for_thread(fEndedWatcher, nullptr);
  fEndedWatcher = 0;
}

int32 QVComboPopUpWindow::PulserCaller(void* window)
{
  static_cast<QVComboPopUpWindow*>(window)->Pulser();
  return 0;
}

void QVComboPopUpWindow::Pulser()
{
  // The semaphore, read once: the window's field may be cleared by the
  // time the loop looks again.
  sem_id token = fWatcherSem;
  bool released = true;
  while (acquire_sem(token) == B_OK) {
    bool running = Poll(&released);
    fPolls.fetch_add(1);
    if (!running) return;
    release_sem(token);
    snooze(kPollInterval);
  }
}

bool QVComboPopUpWindow::Poll(bool* released)
{
  QVComboPopUp* owner = fOwner;
  if (owner->Container() == nullptr || owner->Window() == nullptr) return true;
  QVPoint<int32> where;
  uint32 buttons = 0;
  if (!owner->LockWithTimeout(kPollInterval)) return true;
  owner->GetMouse(&where, &buttons);
  QVRect<int32> frame = owner->Frame();
  owner->Unlock();
  // Presses on the combo are the combo's: its button toggles the pop-up.
  if (frame.Contains(where)) return true;

  if (fContainer == nullptr || LockWithTimeout(kPollInterval) != B_OK) return true;
  bool end = IsHidden();
  if (!end) {
    BPoint point;
    fContainer->GetMouse(&point, &buttons, false);
    if (*released && buttons != 0 && !fContainer->Bounds().Contains(point)) {
      Hide();
      end = true;
    } else {
      *released = buttons == 0;
    }
  }
  if (end) {
    // Ending: the next Show starts a new watcher and joins this one.
    if (fWatcherSem != 0) delete_sem(fWatcherSem);
    fWatcherSem = 0;
    fEndedWatcher = fWatcher;
    fWatcher = 0;
  }
  Unlock();
  return !end;
}

// ---------------------------------------------------------------- list

QVComboPopUpList::QVComboPopUpList(QVComboPopUp* owner) : QVListView(nullptr, 0), fOwner(owner) {}

QVComboPopUpList::~QVComboPopUpList()
{
  // The program closed the pop-up before the combo (quitting, say): the
  // combo must not keep pointers into this list.
  if (fOwner != nullptr) fOwner->ForgetItems();
}

void QVComboPopUpList::Removed()
{
  if (fOwner != nullptr) fOwner->ItemsRemoved();
}

bool QVComboPopUpList::MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag)
{
  if (ItemsArea().Contains(point) && !IsMouseDown()) {
    int32 row = IndexOfItem(ConvertToList(point).y, false);
    if (row >= 0 && row != CurrentSelection()) Select(row, true);
    return true;
  }
  return QVListView::MouseMoved(point, transit, drag);
}

bool QVComboPopUpList::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
  if (!IsEnabled() || !ItemsArea().Contains(point))
    return QVListView::MouseDown(point, buttons, clicks);
  // The current row is the one under the pointer: the highlight follows it.
  int32 current = CurrentSelection();
  QVListItem* item = current >= 0 ? ItemAt(current) : nullptr;
  if (item != nullptr && item->MouseDown(point, buttons, clicks)) Invoke(nullptr);
  return true;
}

bool QVComboPopUpList::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (bytes != nullptr && bytes[0] == B_ESCAPE) {
    if (IsEnabled() && fOwner != nullptr) fOwner->DoNothing();
    return true;
  }
  return QVListView::KeyDown(bytes, modifiers, key);
}

bool QVComboPopUpList::RemoveItem(QVListItem* item, bool redraw)
{
  bool removed = QVListView::RemoveItem(item, redraw);
  Removed();
  return removed;
}

QVListItem* QVComboPopUpList::RemoveItem(int32 index, bool redraw)
{
  QVListItem* removed = QVListView::RemoveItem(index, redraw);
  Removed();
  return removed;
}

bool QVComboPopUpList::RemoveItems(int32 from, int32 to, bool redraw)
{
  bool removed = QVListView::RemoveItems(from, to, redraw);
  Removed();
  return removed;
}

bool QVComboPopUpList::RemoveItemFrom(QVListItem* parent, QVListItem* item, bool redraw)
{
  bool removed = QVListView::RemoveItemFrom(parent, item, redraw);
  Removed();
  return removed;
}

QVListItem* QVComboPopUpList::RemoveItemFrom(QVListItem* parent, int32 index, bool redraw)
{
  QVListItem* removed = QVListView::RemoveItemFrom(parent, index, redraw);
  Removed();
  return removed;
}

QVListItem* QVComboPopUpList::MakeEmpty(bool redraw)
{
  QVListItem* first = QVListView::MakeEmpty(redraw);
  Removed();
  return first;
}

// ---------------------------------------------------------------- combo

QVComboPopUp::QVComboPopUp(const char* name, uint32 mode) : QVControl(name, mode)
{
  SetFrameType(QV_FRAME_FIELD);
  SetSpace(0);
  SetBorder(QVRect<int32>(2, 2, 2, 2));
}

QVComboPopUp::~QVComboPopUp()
{
  ClosePopUp();
}

QVSymbol* QVComboPopUp::MakeButton()
{
  fButton = new QVSymbol(nullptr, 0);
  fButton->SetSymbol(QV_SYMBOL_POP_STRING);
  fButton->SetMessage(kPopUp);
  fButton->SetTarget(this, nullptr);
  return fButton;
}

void QVComboPopUp::BuildPopUp(QVComboPopUpList* list, QVComboPopUpWindow* window)
{
  fList = list;
  auto* content = new QVControl(nullptr, 0);
  list->HideColumnBar(true, true);
  list->SetFrameType(QV_FRAME_NONE);
  list->SetMessage(kSelect);
  list->SetTarget(this, nullptr);
  content->AddChild(list, nullptr);
  fContainer = new QVContainer(QVRect<int32>(0, 0, 256, 256), "view");
  fContainer->SetContent(content);
  // The pop-up's size is the combo's business, not its content's.
  fContainer->SetWindowOffMode();
  fWindow = window;
  fWindow->SetPopUpContainer(fContainer);
  fWindowMessenger = BMessenger(nullptr, fWindow);
  if (fWindow->Lock()) {
    fWindow->AddChild(fContainer);
    fWindow->Run();
    fWindow->Unlock();
  }
  SetNavigable(true);
}

void QVComboPopUp::ClosePopUp()
{
  if (fWindow == nullptr) return;
  // The program may have closed the pop-up with its other windows already.
  if (fWindowMessenger.LockTarget()) {
    fList->Detach();
    fWindow->QuitRequested();
    fWindow->Quit();
  }
  ForgetItems();
  fWindow = nullptr;
  fContainer = nullptr;
  fList = nullptr;
}

bool QVComboPopUp::LockPopUp()
{
  return fWindow != nullptr && fWindowMessenger.LockTarget();
}

void QVComboPopUp::UnlockPopUp()
{
  fWindow->Unlock();
}

bool QVComboPopUp::IsPopUpShown()
{
  if (!LockPopUp()) return false;
  bool shown = !fWindow->IsHidden();
  UnlockPopUp();
  return shown;
}

const char* QVComboPopUp::GadgetType()
{
  return "String";
}

void QVComboPopUp::OpenPopUp()
{
  if (!LockPopUp()) return;
  if (!fWindow->IsHidden()) {
    fWindow->Hide();
    UnlockPopUp();
    return;
  }
  if (!Lock()) {
    UnlockPopUp();
    return;
  }
  BRect screen = BScreen().Frame();
  QVRect<int32> frame = Frame();
  QVPoint<int32> corner = ConvertToScreen(QVPoint<int32>(frame.left, frame.bottom));
  const int32 width = frame.right - frame.left;
  fWindow->ResizeTo(float(width - 4), float(kPopUpHeight));
  const int32 screenWidth = int32(screen.right - screen.left);
  const int32 screenHeight = int32(screen.bottom - screen.top);
  const int32 x = std::min(std::max(int32(0), corner.x + 2), screenWidth - width - 4);
  const int32 y = std::min(std::max(int32(0), corner.y), screenHeight - kPopUpHeight);
  fWindow->MoveTo(float(x), float(y));
  fWindow->Show();
  fContainer->MakeFocus(true);
  fList->MakeFocus(true);
  Unlock();
  UnlockPopUp();
}

void QVComboPopUp::BuildCombo(QVControl* field, uint32 what, QVComboPopUpList* list, QVComboPopUpWindow* window)
{
  field->SetFrameType(QV_FRAME_NONE);
  field->SetBorder(QVRect<int32>(0, 0, 0, 0));
  field->SetMessage(what);
  field->SetTarget(this, nullptr);
  AddChild(field, nullptr);
  AddChild(MakeButton(), nullptr);
  BuildPopUp(list, window);
}

bool QVComboPopUp::FieldKey(const char* bytes)
{
  if (bytes == nullptr) return false;
  switch (bytes[0]) {
    case B_PAGE_DOWN:
      SelectNext();
      return true;
    case B_PAGE_UP:
      SelectPrev();
      return true;
    case B_UP_ARROW:
    case B_DOWN_ARROW:
      OpenPopUp();
      return true;
    default:
      return false;
  }
}

void QVComboPopUp::SelectNext()
{
  Step(true);
}

void QVComboPopUp::SelectPrev()
{
  Step(false);
}

void QVComboPopUp::Step(bool forward)
{
  if (!LockPopUp()) return;
  // An empty list has no next row (and nothing to divide by).
  const int32 count = fList->CountItems();
  if (count > 0) {
    const int32 current = fList->CurrentSelection();
    int32 row;
    if (forward)
      row = (current + 1) % count;
    else
      row = current >= 1 ? current - 1 : count - 1;
    fList->Select(row, true);
    fList->Invoke(nullptr);
  }
  UnlockPopUp();
}

void QVComboPopUp::DoNothing()
{
  if (!LockPopUp()) return;
  if (!fWindow->IsHidden()) fWindow->Hide();
  UnlockPopUp();
}

void QVComboPopUp::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case kPopUp:
      OpenPopUp();
      break;
    case kSelect:
      if (!LockPopUp()) break;
      TakeChoice(fList->CurrentSelection());
      if (!fWindow->IsHidden()) fWindow->Hide();
      UnlockPopUp();
      break;
    default:
      // Every other message is ignored.
      break;
  }
}

void QVComboPopUp::FocusChanged(bool focused)
{
  qv_detail::ShowFocusOn(this, focused);
}

bool QVComboPopUp::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (bytes == nullptr || (modifiers & kNoChordModifiers) != 0 || bytes[0] == B_TAB)
    return QVControl::KeyDown(bytes, modifiers, key);
  if (bytes[0] == B_SPACE && IsEnabled() && LockPopUp()) {
    bool hidden = fWindow->IsHidden();
    if (hidden) OpenPopUp();
    UnlockPopUp();
    if (hidden) return true;
  }
  if (LockPopUp()) {
    bool taken = fList->KeyDown(bytes, modifiers, key);
    UnlockPopUp();
    if (taken) return true;
  }
  return QVControl::KeyDown(bytes, modifiers, key);
}
