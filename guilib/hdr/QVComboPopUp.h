// The machinery the combo gadgets share: QVComboPopUp, a row holding a
// field and a pop-up button whose pop-up window shows a list to choose
// from; QVComboPopUpWindow, that pop-up: a borderless window of its own
// that floats above the program's windows, never takes the focus, and
// runs a watcher thread ("Pulser") while shown that hides it on a press
// outside it and outside the combo; and QVComboPopUpList, the list in it,
// whose highlight follows the pointer and whose click chooses.
//
// Threads: the combo's window thread, the pop-up window's looper thread and
// the watcher. Lock order: the combo's window, then the pop-up window; the
// watcher holds at most one of them at a time.
#ifndef QVCOMBOPOPUP_H
#define QVCOMBOPOPUP_H

#include <atomic>

#include "Messenger.h"
#include "OS.h"
#include "QVControl.h"
#include "QVListView.h"
#include "QVWindow.h"

class QVComboPopUp;
class QVContainer;
class QVSymbol;

class QVComboPopUpWindow : public QVWindow {
public:
  QVComboPopUpWindow(const char* title, QVComboPopUp* owner);
  ~QVComboPopUpWindow() override;

  // Shows the window and starts a watcher unless one runs.
  void Show() override;
  // Stops the watcher: deletes its semaphore and waits for it to end.
  bool QuitRequested() override;

  // The watcher's loop; ends when its semaphore is deleted, or by itself
  // once it found the pop-up hidden or hid it after a press outside.
  void Pulser();
  static int32 PulserCaller(void* window);

  QVComboPopUp* Owner() const { return fOwner; }
  QVContainer* PopUpContainer() const { return fContainer; }
  void SetPopUpContainer(QVContainer* container) { fContainer = container; }
  // Under the window's lock: the running watcher, 0 when none.
  thread_id Watcher() const { return fWatcher; }
  // How many polls the watchers of this window have made; tests wait on it
  // to know that a watcher looked at the mouse since they changed it.
  int32 WatcherPolls() const { return fPolls.load(); }

  // Time between two polls of the watcher.
  static constexpr bigtime_t kPollInterval = 10000;

private:
  // One poll; false when the watcher has ended (and given up the lock).
  bool Poll(bool* released);
  // Under the window's lock: joins a watcher that ended by itself.
  void JoinEndedWatcher();
  // Deletes the watcher's semaphore and joins it.
  void StopWatcher();

  thread_id fWatcher = 0;
  QVComboPopUp* fOwner;
  sem_id fWatcherSem = 0;
  QVContainer* fContainer = nullptr;
  // A watcher that ended by itself and was not joined yet.
  thread_id fEndedWatcher = 0;
  std::atomic<int32> fPolls{0};
};

class QVComboPopUpList : public QVListView {
public:
  explicit QVComboPopUpList(QVComboPopUp* owner);
  ~QVComboPopUpList() override;

  // Over the rows, with no button held on the list, the current row
  // follows the pointer.
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  // A press on the rows chooses the current row (invokes the list).
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  // Escape hides the pop-up; other keys are the list view's.
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;

  // Removals tell the owner, which forgets an item it holds that is no
  // longer in the list (programs refill the list each time it opens).
  bool RemoveItem(QVListItem* item, bool redraw) override;
  QVListItem* RemoveItem(int32 index, bool redraw) override;
  bool RemoveItems(int32 from, int32 to, bool redraw) override;
  bool RemoveItemFrom(QVListItem* parent, QVListItem* item, bool redraw) override;
  QVListItem* RemoveItemFrom(QVListItem* parent, int32 index, bool redraw) override;
  QVListItem* MakeEmpty(bool redraw) override;

  QVComboPopUp* Owner() const { return fOwner; }
  // The owner no longer hears of the list (it is closing the pop-up).
  void Detach() { fOwner = nullptr; }

private:
  // Tells the owner that items left the list.
  void Removed();

  QVComboPopUp* fOwner;
};

class QVComboPopUp : public QVControl {
public:
  ~QVComboPopUp() override;

  void MessageReceived(BMessage* message) override;
  void FocusChanged(bool focused) override;
  // Space opens the pop-up; keys without Shift, Command or Control, Tab
  // aside, go to the pop-up's list.
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  const char* GadgetType() override;

  // Opens the pop-up below the combo when it is hidden, hides it when shown.
  void OpenPopUp();
  // Choose the next or previous row (wrapping) as if clicked; an empty
  // list chooses nothing.
  void SelectNext();
  void SelectPrev();
  // The keys of the combo's field: Page Down and Page Up choose the next or
  // previous row, the up and down arrows open the pop-up. True when the key
  // was one of them.
  bool FieldKey(const char* bytes);
  // Hides the pop-up if it is shown.
  void DoNothing();
  bool IsPopUpShown();

  QVComboPopUpWindow* PopUpWindow() const { return fWindow; }
  QVContainer* PopUpContainer() const { return fContainer; }
  QVSymbol* Button() const { return fButton; }
  QVComboPopUpList* PopUpList() const { return fList; }

  // Command codes of the inner gadgets.
  static constexpr uint32 kPopUp = 'POPL';
  static constexpr uint32 kSelect = 'SELE';
  // Height of the pop-up window (as a frame extent).
  static constexpr int32 kPopUpHeight = 128;

protected:
  QVComboPopUp(const char* name, uint32 mode);
  // The pop-up button, sending kPopUp to the combo.
  QVSymbol* MakeButton();
  // Puts the combo together: `field` (which sends `what` to the combo)
  // without frame or border, the pop-up button after it, and the pop-up
  // holding `list` in `window`.
  void BuildCombo(QVControl* field, uint32 what, QVComboPopUpList* list, QVComboPopUpWindow* window);
  // Puts `list` in a container in `window` and starts the window's looper.
  void BuildPopUp(QVComboPopUpList* list, QVComboPopUpWindow* window);
  // Quits the pop-up window, stopping its watcher; derived destructors call
  // it first, so the watcher never sees a combo half taken down.
  void ClosePopUp();
  // Locks the pop-up window, false when it is gone or cannot be locked.
  bool LockPopUp();
  void UnlockPopUp();
  // The list's choice (kSelect), called with the pop-up window locked.
  virtual void TakeChoice(int32 index) = 0;
  // Items left the pop-up's list; called without the pop-up window's lock.
  virtual void ItemsRemoved() {}
  // The pop-up's list is being destroyed with its window, in that window's
  // thread: forget every item of it, drawing nothing.
  virtual void ForgetItems() {}
  friend class QVComboPopUpList;

private:
  void Step(bool forward);

  QVComboPopUpWindow* fWindow = nullptr;
  BMessenger fWindowMessenger;
  QVContainer* fContainer = nullptr;
  QVSymbol* fButton = nullptr;
  QVComboPopUpList* fList = nullptr;
};

#endif
