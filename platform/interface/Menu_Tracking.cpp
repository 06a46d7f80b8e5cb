// Menus open for the user: one tracking session at a time keeps a stack of
// open menus (each in a pop-up window of the display, under a menu bar when
// the session hangs from one), moves the highlight with the mouse and the
// arrow keys, takes the input of the program's other windows while it lasts,
// and ends with the chosen item, which is marked and sends its message.
// Menu shortcuts of the windows' menu bars are run from here too.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "AppDefs.h"
#include "AppKitPrivate.h"
#include "DisplayInput.h"
#include "Display.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuPrivate.h"
#include "Message.h"
#include "ModalWait.h"
#include "MessageQueue.h"
#include "OS.h"
#include "Window.h"

namespace interface_private {

std::shared_ptr<BMenu::Answerer> CurrentMenuAnswerer();

struct MenuSession {
  struct Level {
    BMenu* menu;
    BMessenger window;  // invalid for the bar
    BRect frame;        // screen frame of the menu's window
  };
  std::vector<Level> levels;
  MenuTrackOptions options;
  // The window of the bar the session hangs from, compared and never
  // followed: only that window's thread, which holds the window's lock and
  // so keeps the bar alive, reads the bar.
  const BWindow* barWindow = nullptr;
  bool done = false;
  BMenuItem* chosen = nullptr;
  int32 windowsOpen = 0;
  bigtime_t openedAt = 0;
  ModalWait* waiter = nullptr;  // the thread in a pop-up's Go, meanwhile
};

}  // namespace interface_private

using namespace interface_private;

namespace {

std::mutex sLock;
std::condition_variable sChanged;
std::shared_ptr<MenuSession> sSession;  // the running one
std::atomic<bool> sRunning{false};

class MenuWindow;

// A menu shown in a menu window. Entries come and go under sLock, and only
// while the window's lock is held, so that a thread holding that lock finds
// in them exactly what the window shows.
struct Holder {
  BMenu* menu;
  MenuWindow* window;
  BMessenger messenger;  // the window, for locking it while it may go
};
std::vector<Holder> sHolders;

// A window holding one open menu. It never takes the focus from the window
// the menu belongs to; keys reach it through that window.
class MenuWindow : public BWindow {
public:
  MenuWindow(BRect frame, BMenu* menu, std::shared_ptr<MenuSession> session)
      : BWindow(frame, menu->Name(), B_NO_BORDER_WINDOW_LOOK, B_FLOATING_ALL_WINDOW_FEEL,
                B_AVOID_FOCUS | B_NOT_MOVABLE | B_NOT_RESIZABLE | B_NOT_CLOSABLE |
                    B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE),
        fOffered(menu),
        fSession(std::move(session)) {}

  // A window quit without asking (the application's end) still gives the
  // menu back: its owner deletes it, not the window.
  ~MenuWindow() override { LetGo(); }

  // The menu comes in once the session knows the window, so that a menu
  // seen in a window always has its level in the session. Called with the
  // window locked, and with the window's entry in sHolders made.
  void TakeMenu() {
    fMenu = fOffered;
    fMenu->MoveTo(0, 0);
    AddChild(fMenu);
    fMenu->MakeFocus(true);
  }

  // The menu's owner is deleting it (its window closed, say) while this
  // window still shows it: called from the owner's thread, with this
  // window locked. The menu leaves at once and the window goes.
  void GiveBack() {
    LetGo();
    Hide();
    PostMessage(kMenuCloseWindow);
  }

  void MessageReceived(BMessage* message) override {
    if (message->what == kMenuCloseWindow) {
      LetGo();
      Quit();
      return;
    }
    BWindow::MessageReceived(message);
  }

  bool QuitRequested() override {
    LetGo();
    return true;
  }

private:
  // The menu leaves the window before it goes, as the menu belongs to its
  // owner and not to the window. Called with the window locked.
  void LetGo() {
    if (fMenu == nullptr) return;
    fMenu->_Select(-1);
    RemoveChild(fMenu);
    fMenu = nullptr;
    {
      std::lock_guard<std::mutex> lock(sLock);
      sHolders.erase(std::remove_if(sHolders.begin(), sHolders.end(),
                                    [this](const Holder& h) { return h.window == this; }),
                     sHolders.end());
      fSession->windowsOpen--;
    }
    sChanged.notify_all();
  }

  BMenu* fOffered;           // the menu the window was made for
  BMenu* fMenu = nullptr;    // the menu while the window shows it
  std::shared_ptr<MenuSession> fSession;
};

bool Selectable(BMenuItem* item) {
  return item != nullptr && item->IsEnabled() && dynamic_cast<BSeparatorItem*>(item) == nullptr;
}

// The next selectable item from `from` in direction `step`, wrapping; -1
// when there is none.
int32 NextSelectable(BMenu* menu, int32 from, int32 step) {
  int32 count = menu->CountItems();
  if (count == 0) return -1;
  int32 index = from;
  for (int32 i = 0; i < count; i++) {
    index = index < 0 ? (step > 0 ? 0 : count - 1) : (index + step + count) % count;
    if (Selectable(menu->ItemAt(index))) return index;
  }
  return -1;
}

int32 DepthOf(const MenuSession& session, const BMenu* menu) {
  for (size_t i = 0; i < session.levels.size(); i++)
    if (session.levels[i].menu == menu) return static_cast<int32>(i);
  return -1;
}

// Closes the levels from `depth` on; their windows quit by themselves.
void CloseLevelsFrom(const std::shared_ptr<MenuSession>& session, int32 depth) {
  std::vector<BMessenger> windows;
  {
    std::lock_guard<std::mutex> lock(sLock);
    while (static_cast<int32>(session->levels.size()) > depth) {
      windows.push_back(session->levels.back().window);
      session->levels.pop_back();
    }
  }
  for (const BMessenger& window : windows)
    if (window.IsValid()) window.SendMessage(kMenuCloseWindow);
}

// Opens `menu` as the next level, its top-left at `where` on the screen
// (moved to stay on the screen), highlighting its first item when asked.
void OpenLevel(const std::shared_ptr<MenuSession>& session, BMenu* menu, BPoint where,
               bool selectFirst) {
  // A menu still leaving the window of a level just closed (told to close,
  // that window lets go in its own thread) is waited for. The menu shows no
  // window before it has left that window's handlers, and a menu added to
  // a new window meanwhile was dropped from the new window's views at its
  // next message: the menu stood open, and no click reached it. Its entry
  // goes once it has left whole; a window that does not let go within the
  // limit keeps the menu shut.
  {
    std::unique_lock<std::mutex> lock(sLock);
    auto leaving = [menu] {
      const thread_id self = find_thread(nullptr);
      return std::any_of(sHolders.begin(), sHolders.end(), [&](const Holder& h) {
        // Never the calling thread's own window: it could not let go.
        return h.menu == menu && h.window->Thread() != self;
      });
    };
    sChanged.wait_for(lock, std::chrono::seconds(2), [&] { return !leaving(); });
  }
  if (menu->Window() != nullptr || menu->Looper() != nullptr) return;
  menu->_Select(selectFirst ? NextSelectable(menu, -1, 1) : -1);
  menu->ResizeToPreferred();
  BRect bounds = menu->Bounds();
  BRect screen = Display::Current()->ScreenFrame();
  BRect frame(where.x, where.y, where.x + bounds.Width(), where.y + bounds.Height());
  if (frame.right > screen.right) frame.OffsetBy(std::max(screen.left, screen.right - frame.right) , 0);
  if (frame.bottom > screen.bottom)
    frame.OffsetBy(0, std::max(screen.top - frame.top, screen.bottom - frame.bottom));
  if (frame.left < screen.left) frame.OffsetBy(screen.left - frame.left, 0);
  if (frame.top < screen.top) frame.OffsetBy(0, screen.top - frame.top);
  // A level opened for a session that has ended (a hover handled by a menu
  // window just as an item was chosen in another) would stay on the screen
  // for good: nothing closes the levels of an ended session again.
  {
    std::lock_guard<std::mutex> lock(sLock);
    if (session->done) return;
  }
  auto* window = new MenuWindow(frame, menu, session);
  // Locked from before its entry is made until the menu is in it: an owner
  // deleting the menu meanwhile waits for the lock, then takes it back.
  window->Lock();
  bool opened = false;
  {
    std::lock_guard<std::mutex> lock(sLock);
    if (!session->done) {
      session->levels.push_back(MenuSession::Level{menu, BMessenger(window), frame});
      session->windowsOpen++;
      sHolders.push_back(Holder{menu, window, BMessenger(window)});
      opened = true;
    }
  }
  if (!opened) {
    window->Unlock();
    // Never run: quitting deletes it at once.
    window->Quit();
    return;
  }
  window->TakeMenu();
  window->Show();
  window->Unlock();
}

// Where the sub-menu of `item` opens: beside it in a column, below it in a
// row.
BPoint SubmenuPoint(BMenu* menu, BMenuItem* item) {
  BRect frame = item->Frame();
  if (menu->Layout() == B_ITEMS_IN_ROW) return menu->ConvertToScreen(frame.LeftBottom() + BPoint(0, 1));
  return menu->ConvertToScreen(frame.RightTop() + BPoint(1, -2));
}

// A chosen item of a radio menu becomes the marked one. The item showing
// the menu's label is left to its keeper when the session names one: this
// runs in the thread of the menu's window, not of the keeper's.
void MarkChosen(BMenuItem* item, const BMenuItem* labelItem = nullptr) {
  BMenu* menu = item->Menu();
  if (menu == nullptr || !menu->IsRadioMode()) return;
  if (labelItem != nullptr && menu->Superitem() == labelItem)
    menu->_MarkKeepingLabel(item);
  else
    item->SetMarked(true);
}

// The chosen item's message is sent, to the session's owner when the item
// has no target of its own.
void Deliver(BMenuItem* item, const MenuTrackOptions& options) {
  if (!options.deliver) return;
  if (!item->Messenger().IsValid() && options.owner.IsValid()) item->SetTarget(options.owner);
  item->Invoke();
}

void Finish(const std::shared_ptr<MenuSession>& session, BMenuItem* item) {
  std::vector<BMessenger> windows;
  {
    std::lock_guard<std::mutex> lock(sLock);
    if (session->done) return;
    session->done = true;
    session->chosen = item;
    if (session->waiter != nullptr) session->waiter->Wake();
    for (const auto& level : session->levels) windows.push_back(level.window);
    session->levels.clear();
    if (sSession == session) {
      sSession.reset();
      sRunning = false;
    }
  }
  for (const BMessenger& window : windows)
    if (window.IsValid()) window.SendMessage(kMenuCloseWindow);
  // A chosen item of a radio menu is marked before the owner hears that
  // the session ended (a menu field then shows the marked item's label),
  // and the owner hears it before the item's message: a title is no longer
  // drawn pressed while the item's work runs (a modal window it opens, say),
  // and a field's window handling the message finds the field relabelled.
  if (item != nullptr) MarkChosen(item, session->options.labelItem);
  if (session->options.notify.IsValid()) session->options.notify.SendMessage(kMenuSessionEnded);
  if (item != nullptr) Deliver(item, session->options);
  sChanged.notify_all();
}

std::shared_ptr<MenuSession> Running() {
  std::lock_guard<std::mutex> lock(sLock);
  return sSession;
}

// Whether `item` is in `menu` or one of its sub-menus.
bool Contains(BMenu* menu, BMenuItem* item) {
  for (int32 i = 0; i < menu->CountItems(); i++) {
    BMenuItem* entry = menu->ItemAt(i);
    if (entry == item) return true;
    if (entry->Submenu() != nullptr && Contains(entry->Submenu(), item)) return true;
  }
  return false;
}

bool IsInput(uint32 what) {
  switch (what) {
    case B_MOUSE_DOWN:
    case B_MOUSE_UP:
    case B_MOUSE_MOVED:
    case B_KEY_DOWN:
    case B_KEY_UP:
    case B_MOUSE_WHEEL_CHANGED: return true;
    default: return false;
  }
}

template <typename F>
void ForEachView(BView* view, F&& function) {
  function(view);
  for (int32 i = 0; i < view->CountChildren(); i++) ForEachView(view->ChildAt(i), function);
}

BMenuItem* FindShortcut(BMenu* menu, char key, uint32 pressed) {
  for (int32 i = 0; i < menu->CountItems(); i++) {
    BMenuItem* item = menu->ItemAt(i);
    if (item->Submenu() != nullptr) {
      if (BMenuItem* found = FindShortcut(item->Submenu(), key, pressed)) return found;
      continue;
    }
    uint32 wanted = 0;
    char shortcut = item->Shortcut(&wanted);
    if (shortcut != 0 && interface_private::ShortcutMatches(shortcut, wanted, key, pressed))
      return item;
  }
  return nullptr;
}

}  // namespace

namespace interface_private {

// Whether a key pressed with `pressed` modifiers is the shortcut
// `shortcut` with `wanted` modifiers. Letters compare without case and
// Shift counts (Command-Shift-Z is not Command-Z). For a sign that itself
// needs Shift ("+", "?") the Shift held to type it is no modifier of the
// shortcut: Command-+ answers whether the display reports "+" or, as
// displays that send the key's own character do, "=" with Shift.
bool ShortcutMatches(char shortcut, uint32 wanted, char key, uint32 pressed) {
  const uint32 mask = B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY;
  wanted = (wanted | B_COMMAND_KEY) & mask;
  pressed &= mask;
  if (NeedsShiftKey(shortcut)) {
    const bool typed =
        key == shortcut || ((pressed & B_SHIFT_KEY) != 0 && ShiftedKeySign(key) == shortcut);
    return typed && (wanted & ~B_SHIFT_KEY) == (pressed & ~B_SHIFT_KEY);
  }
  if (std::tolower(static_cast<unsigned char>(shortcut)) != std::tolower(static_cast<unsigned char>(key)))
    return false;
  return wanted == pressed;
}

std::shared_ptr<MenuSession> StartMenuSession(BMenu* menu, BPoint where,
                                              const MenuTrackOptions& options) {
  if (std::shared_ptr<MenuSession> running = Running()) Finish(running, nullptr);
  auto session = std::make_shared<MenuSession>();
  session->options = options;
  session->openedAt = system_time();

  std::shared_ptr<BMenu::Answerer> answerer = CurrentMenuAnswerer();
  if (answerer && *answerer) {
    // A test answers for the user: no window opens.
    BMenuItem* item = (*answerer)(*menu);
    if (item != nullptr && (!Contains(menu, item) || !item->IsEnabled() || item->Submenu() != nullptr))
      item = nullptr;
    Finish(session, item);
    return session;
  }

  // Called in the bar's window's thread, when the session hangs from a bar.
  if (options.bar != nullptr) session->barWindow = options.bar->Window();
  {
    std::lock_guard<std::mutex> lock(sLock);
    if (options.bar != nullptr)
      session->levels.push_back(MenuSession::Level{options.bar, BMessenger(), BRect()});
    sSession = session;
    sRunning = true;
  }
  OpenLevel(session, menu, where, false);
  return session;
}

BMenuItem* WaitForMenuSession(const std::shared_ptr<MenuSession>& session,
                              BWindow* callingWindow) {
  // The window waits for the user, but the input that reaches it is
  // still work to do: it goes to the menus.
  ModalWait waiting(callingWindow != nullptr);
  std::unique_lock<std::mutex> lock(sLock);
  auto over = [&session] { return session->done && session->windowsOpen == 0; };
  session->waiter = &waiting;
  while (!over()) {
    // Only an ended session ends the wait, and its end wakes the waiter.
    if (!session->done) waiting.Begin();
    if (callingWindow == nullptr) {
      sChanged.wait(lock);
      continue;
    }
    // The calling window is blocked here: the input that reaches it goes to
    // the menus, looked at a few times a second.
    if (sChanged.wait_for(lock, std::chrono::milliseconds(20), over)) break;
    lock.unlock();
    // Held until the menus have the input: taken out of the queue, it is
    // counted nowhere else meanwhile.
    app_private::WorkInHand handing;
    std::vector<BMessage*> input;
    BMessageQueue* queue = callingWindow->MessageQueue();
    if (queue != nullptr && queue->Lock()) {
      for (int32 i = 0; BMessage* message = queue->FindMessage(i);) {
        if (IsInput(message->what)) {
          queue->RemoveMessage(message);
          input.push_back(message);
        } else {
          i++;
        }
      }
      queue->Unlock();
    }
    for (BMessage* message : input) {
      MenuFilter(callingWindow, message);
      delete message;
    }
    lock.lock();
  }
  session->waiter = nullptr;
  return session->chosen;
}

void SwitchBarMenu(BMenuBar* bar, int32 index) {
  std::shared_ptr<MenuSession> session = Running();
  if (!session || session->options.bar != bar) return;
  BMenuItem* item = bar->ItemAt(index);
  if (item == nullptr) return;
  CloseLevelsFrom(session, 1);
  bar->_Select(index);
  if (item->Submenu() != nullptr && item->IsEnabled())
    OpenLevel(session, item->Submenu(), SubmenuPoint(bar, item), false);
}

bool BarSessionRunning(const BMenuBar* bar) {
  std::shared_ptr<MenuSession> session = Running();
  return session && session->options.bar == bar;
}

void EndMenuSession(BMenuItem* item) {
  if (std::shared_ptr<MenuSession> session = Running()) Finish(session, item);
}

bool MenuSessionRunning() { return sRunning.load(); }

bool IsMenuWindow(const BWindow* window) { return dynamic_cast<const MenuWindow*>(window) != nullptr; }

void MenuOwnerHidden(const BWindow* window) {
  std::shared_ptr<MenuSession> session = Running();
  if (!session) return;
  BLooper* notified = nullptr;
  BLooper* owner = nullptr;
  session->options.notify.Target(&notified);
  session->options.owner.Target(&owner);
  if (session->barWindow == window || notified == window || owner == window)
    Finish(session, nullptr);
}

void MenuSessionHover(BMenu* menu, int32 index) {
  std::shared_ptr<MenuSession> session = Running();
  if (!session) return;
  int32 depth;
  BMenu* deeper = nullptr;
  {
    std::lock_guard<std::mutex> lock(sLock);
    depth = DepthOf(*session, menu);
    if (depth >= 0 && depth + 1 < static_cast<int32>(session->levels.size()))
      deeper = session->levels[depth + 1].menu;
  }
  if (depth < 0) return;
  BMenuItem* item = menu->ItemAt(index);
  menu->_Select(Selectable(item) || (item != nullptr && item->Submenu() != nullptr) ? index : -1);
  if (item == nullptr || (deeper != nullptr && deeper == item->Submenu())) return;
  CloseLevelsFrom(session, depth + 1);
  if (item->Submenu() != nullptr && item->IsEnabled())
    OpenLevel(session, item->Submenu(), SubmenuPoint(menu, item), false);
}

void MenuSessionReleaseOutsideItems() {}

void MenuSessionKey(BMenu* menu, const char* bytes) {
  std::shared_ptr<MenuSession> session = Running();
  if (!session) return;
  int32 depth;
  BMenuBar* bar = session->options.bar;
  {
    std::lock_guard<std::mutex> lock(sLock);
    depth = DepthOf(*session, menu);
  }
  if (depth < 0) return;
  bool isBar = bar != nullptr && menu == bar;
  BMenuItem* selected = menu->ItemAt(menu->_Selected());
  auto switchBar = [&](int32 step) {
    if (bar == nullptr) return;
    // The bar lives in another window, which may be closing: it is read and
    // switched only in that window's thread.
    BMessage open(kMenuBarOpen);
    open.AddInt32("step", step);
    session->options.notify.SendMessage(&open);
  };
  switch (static_cast<uint8>(bytes[0])) {
    case B_ESCAPE: Finish(session, nullptr); break;
    case B_UP_ARROW:
    case B_DOWN_ARROW:
      if (isBar) {
        if (selected != nullptr && selected->Submenu() != nullptr)
          SwitchBarMenu(bar, menu->_Selected());
        break;
      }
      CloseLevelsFrom(session, depth + 1);
      menu->_Select(NextSelectable(menu, menu->_Selected(), bytes[0] == B_UP_ARROW ? -1 : 1));
      break;
    case B_RIGHT_ARROW:
      if (isBar) {
        switchBar(1);
      } else if (selected != nullptr && selected->Submenu() != nullptr && selected->IsEnabled()) {
        CloseLevelsFrom(session, depth + 1);
        OpenLevel(session, selected->Submenu(), SubmenuPoint(menu, selected), true);
      } else {
        switchBar(1);
      }
      break;
    case B_LEFT_ARROW:
      if (isBar || (bar != nullptr && depth == 1))
        switchBar(-1);
      else if (depth > 0)
        CloseLevelsFrom(session, depth);
      break;
    case B_ENTER:
    case B_SPACE:
      if (selected == nullptr) break;
      if (selected->Submenu() != nullptr) {
        if (selected->IsEnabled()) {
          CloseLevelsFrom(session, depth + 1);
          OpenLevel(session, selected->Submenu(), SubmenuPoint(menu, selected), true);
        }
      } else if (Selectable(selected)) {
        Finish(session, selected);
      }
      break;
    default: break;
  }
}

namespace {

// Hands the pointer's message at `screen` to the open menu under it, the
// deepest level first, in that menu's window's coordinates; true when one
// took it. A point over no menu, or over the menu shown in `window` itself,
// is left to `window` (false).
bool HandToLevelUnder(const std::vector<MenuSession::Level>& levels, const BWindow* window,
                      const BMessage& message, BPoint screen) {
  for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
    if (!it->window.IsValid() || !it->frame.Contains(screen)) continue;
    BLooper* looper = nullptr;
    it->window.Target(&looper);
    if (looper == window) return false;
    BMessage copy(message);
    copy.ReplacePoint("where", BPoint(screen.x - it->frame.left, screen.y - it->frame.top));
    it->window.SendMessage(&copy);
    return true;
  }
  return false;
}

// Where the pointer of `window`'s move at `where` is on the screen: as the
// window system reported it when the move holds that, else through the
// window's own frame. The window's own point of a move is not always the
// pointer's: the move made as the pointer leaves the window (onto a menu
// over its edge, say) is given at the window's edge. A press or release is
// given where the pointer is, and placed through the window's frame as the
// window's menus are.
BPoint ReportedScreenPoint(const BWindow* window, const BMessage& message, BPoint where) {
  BPoint screen;
  if (message.what == B_MOUSE_MOVED &&
      message.FindPoint(display_private::kScreenWhereField, &screen) == B_OK)
    return screen;
  return window->ConvertToScreen(where);
}

}  // namespace

bool MenuFilter(BWindow* window, BMessage* message) {
  if (!sRunning.load() || !IsInput(message->what)) return false;
  const bool inMenuWindow = dynamic_cast<MenuWindow*>(window) != nullptr;
  if (inMenuWindow && message->what != B_MOUSE_MOVED && message->what != B_MOUSE_UP)
    return false;
  std::shared_ptr<MenuSession> session = Running();
  if (!session) return false;
  std::vector<MenuSession::Level> levels;
  {
    std::lock_guard<std::mutex> lock(sLock);
    levels = session->levels;
  }
  if (levels.empty()) return false;

  if (inMenuWindow) {
    // A menu pressed keeps the pointer until the release: a move or the
    // release over another menu of the session goes to that menu, as from
    // the bar's window; over its own menu, or over none, it stays its own.
    BPoint where;
    if (message->FindPoint("where", &where) != B_OK) return false;
    return HandToLevelUnder(levels, window, *message, ReportedScreenPoint(window, *message, where));
  }

  // Only the bar's own window reads the bar (see MenuSession::barWindow).
  const bool inBarWindow = session->barWindow != nullptr && session->barWindow == window;
  if (message->what == B_KEY_DOWN) {
    const MenuSession::Level& deepest = levels.back();
    if (deepest.window.IsValid()) {
      deepest.window.SendMessage(message);
    } else if (deepest.menu == session->options.bar && !inBarWindow) {
      // The bar alone is open: its window takes the key.
      session->options.notify.SendMessage(message);
    } else if (deepest.menu == session->options.bar) {
      const char* bytes = nullptr;
      if (message->FindString("bytes", &bytes) == B_OK && bytes != nullptr && bytes[0] != 0)
        MenuSessionKey(deepest.menu, bytes);
    }
    return true;
  }
  if (message->what == B_KEY_UP || message->what == B_MOUSE_WHEEL_CHANGED) return true;

  BPoint where;
  if (message->FindPoint("where", &where) != B_OK) return true;
  // A move the window under an open menu takes as well goes on to that
  // menu at the point the window system reported.
  if (HandToLevelUnder(levels, window, *message, ReportedScreenPoint(window, *message, where)))
    return true;
  // The bar is part of the window: both are placed by the window's frame.
  BMenuBar* bar = session->options.bar;
  if (inBarWindow && bar->ConvertToScreen(bar->Bounds()).Contains(window->ConvertToScreen(where)))
    return false;
  if (message->what == B_MOUSE_DOWN) {
    Finish(session, nullptr);
  } else if (message->what == B_MOUSE_UP) {
    if (session->options.closeOnRelease && system_time() - session->openedAt > 300000)
      Finish(session, nullptr);
  }
  return true;
}

void MenuDeleted(BMenu* menu) {
  // A session showing the menu, or hanging from it, ends: nothing of it may
  // read the menu from now on.
  std::shared_ptr<MenuSession> session;
  {
    std::lock_guard<std::mutex> lock(sLock);
    if (sSession && (sSession->options.bar == menu || DepthOf(*sSession, menu) >= 0))
      session = sSession;
  }
  if (session) Finish(session, nullptr);

  // A window still showing the menu (that session's, or one ended a moment
  // ago whose window has not yet let go) gives it back before it is freed.
  // The window is locked here while the caller may hold its own window's
  // lock: a menu window's thread takes no other window's lock, and sLock
  // is never held while a window's lock is waited for.
  for (;;) {
    BMessenger holder;
    {
      std::lock_guard<std::mutex> lock(sLock);
      auto it = std::find_if(sHolders.begin(), sHolders.end(),
                             [menu](const Holder& h) { return h.menu == menu; });
      if (it == sHolders.end()) return;
      holder = it->messenger;
    }
    if (!holder.LockTarget()) {
      // Gone, and its destructor let go of the menu: nothing holds it.
      std::lock_guard<std::mutex> lock(sLock);
      sHolders.erase(std::remove_if(sHolders.begin(), sHolders.end(),
                                    [&](const Holder& h) {
                                      return h.menu == menu && h.messenger == holder;
                                    }),
                     sHolders.end());
      continue;
    }
    // Locked, the window stays; its entry tells whether it still shows the
    // menu.
    BLooper* looper = nullptr;
    holder.Target(&looper);
    MenuWindow* window = nullptr;
    {
      std::lock_guard<std::mutex> lock(sLock);
      for (const Holder& h : sHolders)
        if (h.menu == menu && h.messenger == holder) window = h.window;
    }
    if (window != nullptr) window->GiveBack();
    looper->Unlock();
  }
}

bool MenuShortcut(BWindow* window, BMessage* message) {
  int32 pressed = 0;
  message->FindInt32("modifiers", &pressed);
  if ((pressed & B_COMMAND_KEY) == 0) return false;
  const char* bytes = nullptr;
  if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr || bytes[0] == 0 ||
      bytes[1] != 0)
    return false;
  BMenuItem* found = nullptr;
  for (int32 i = 0; i < window->CountChildren() && found == nullptr; i++) {
    ForEachView(window->ChildAt(i), [&](BView* view) {
      auto* bar = dynamic_cast<BMenuBar*>(view);
      if (found == nullptr && bar != nullptr && !bar->IsHidden())
        found = FindShortcut(bar, bytes[0], static_cast<uint32>(pressed));
    });
  }
  if (found == nullptr || !found->IsEnabled()) return found != nullptr;
  MenuTrackOptions options;
  options.owner = BMessenger(window);
  MarkChosen(found);
  Deliver(found, options);
  return true;
}

}  // namespace interface_private
