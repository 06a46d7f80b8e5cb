// The seam between menus, the windows they open in and the windows that
// own them: one tracking session at a time holds the menus open for the
// user, takes the input of the program's other windows while it lasts, and
// ends with the chosen item (or none).
#ifndef PLATFORM_MENU_PRIVATE_H
#define PLATFORM_MENU_PRIVATE_H

#include <memory>
#include <string>

#include "Messenger.h"
#include "Point.h"
#include "Rect.h"
#include "SupportDefs.h"

class BMenu;
class BMenuBar;
class BMenuItem;
class BMessage;
class BWindow;

namespace interface_private {

// Messages between the session and the views and windows taking part.
enum : uint32 {
  kMenuCloseWindow = '_mcw',  // a menu window lets its menu go and quits
  kMenuSessionEnded = '_mse',  // to the bar or field that started a session
  kMenuBarOpen = '_mbo',       // to a bar: open the item "step" items on
};

struct MenuSession;

struct MenuTrackOptions {
  bool deliver = true;       // the chosen item sends its message
  // A release outside the menus after the button was held closes them (a
  // quick click always leaves them open).
  bool closeOnRelease = false;
  BMenuBar* bar = nullptr;   // the bar the menu hangs from, if any
  BMessenger notify;         // told kMenuSessionEnded when the session ends
  BMessenger owner;          // default target of items without one
  // The item kept by the `notify` target that shows the label of the
  // session's menu (a menu field's box). A choice in that menu is marked
  // without relabelling this item: the target relabels it in its own thread
  // when it hears that the session ended, as its window may be drawing it
  // while the choice is made in the menu's window.
  const BMenuItem* labelItem = nullptr;
};

// Opens `menu` for the user at `where` (screen coordinates) and returns at
// once; a session already open is closed first. With a test's answerer
// installed no window opens: the answer is applied before the call returns.
std::shared_ptr<MenuSession> StartMenuSession(BMenu* menu, BPoint where,
                                              const MenuTrackOptions& options);
// Waits until that session has ended and every window of it has let its
// menu go, and returns the chosen item. Input that arrives meanwhile at the
// calling window (when it is one) goes to the menus.
BMenuItem* WaitForMenuSession(const std::shared_ptr<MenuSession>& session,
                              BWindow* callingWindow);
// The bar of the running session shows another of its menus.
void SwitchBarMenu(BMenuBar* bar, int32 index);
// Whether a session with this bar is running.
bool BarSessionRunning(const BMenuBar* bar);
// Ends the running session, choosing `item` (NULL for none).
void EndMenuSession(BMenuItem* item);
// Whether a session is open for the user.
bool MenuSessionRunning();
// Whether the window is one that shows a menu of a session.
bool IsMenuWindow(const BWindow* window);
// A window is being hidden: the session of its own menus (its bar's, a
// menu field's, a pop-up it started) ends with nothing chosen, as nobody
// could see what the menus belong to, and only a click elsewhere would
// have closed them.
void MenuOwnerHidden(const BWindow* window);
// A menu of the session took a key.
void MenuSessionKey(BMenu* menu, const char* bytes);
// The pointer moved over an item of a menu of the session.
void MenuSessionHover(BMenu* menu, int32 index);
// The buttons went up in a menu of the session over nothing.
void MenuSessionReleaseOutsideItems();

// A menu is being deleted (called first thing by its destructor, in the
// thread deleting it, which may hold its window's lock): the session that
// shows it or hangs from it ends, and every menu window still showing it
// gives it back before the call returns.
void MenuDeleted(BMenu* menu);

// Called by every window before it dispatches a message: while a session
// runs, input for windows other than the menus' goes to the menus (or
// closes them). True when the message was taken.
bool MenuFilter(BWindow* window, BMessage* message);
// A key went down in a window: runs the menu item of one of its bars whose
// shortcut it is. True when one ran.
bool MenuShortcut(BWindow* window, BMessage* message);

// Whether a key pressed with `pressed` modifiers is the shortcut
// `shortcut` with `wanted` modifiers (Command implied), for menu items and
// window shortcuts alike: letters compare without case, Shift counts except
// for signs that need it.
bool ShortcutMatches(char shortcut, uint32 wanted, char key, uint32 pressed);

// Sizes shared by items and menus.
std::string MenuShortcutText(char shortcut, uint32 modifierBits);
float MenuItemWidth(BMenuItem* item, float contentWidth, bool column);

}  // namespace interface_private

#endif
