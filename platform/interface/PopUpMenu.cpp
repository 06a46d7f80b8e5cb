// Pop-up menus opened at a point.
#include "PopUpMenu.h"

#include "Application.h"
#include "Looper.h"
#include "MenuPrivate.h"
#include "OS.h"
#include "Window.h"

using namespace interface_private;

// Sets up a menu and opens it at a point: the shorter Go forwards to the longer one, which picks
// the messages' owner, starts a session and then returns or waits for its result.
BPopUpMenu::BPopUpMenu(const char* name, bool radioMode, bool labelFromMarked, menu_layout layout)
    : BMenu(name, layout) {
  SetRadioMode(radioMode);
  if (radioMode) SetLabelFromMarked(labelFromMarked);
}

BPopUpMenu::~BPopUpMenu() = default;

BMenuItem* BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway,
                          bool asynchronous) {
  return Go(where, deliversMessage, openAnyway, BRect(0, 0, -1, -1), asynchronous);
}

BMenuItem* BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway, BRect,
                          bool asynchronous) {
  BLooper* looper = BLooper::LooperForThread(find_thread(nullptr));
  // Null when the calling thread runs no looper or one that is not a window; the application then
  // becomes the owner, if there is one.
  auto* callingWindow = dynamic_cast<BWindow*>(looper);
  MenuTrackOptions options;
  options.deliver = deliversMessage;
  options.closeOnRelease = !openAnyway;
  if (callingWindow != nullptr)
    options.owner = BMessenger(callingWindow);
  else if (be_app != nullptr)
    options.owner = BMessenger(be_app);
  std::shared_ptr<MenuSession> session = StartMenuSession(this, where, options);
  // Here null says nothing about the choice, which may still be open.
  if (asynchronous) return nullptr;
  return WaitForMenuSession(session, callingWindow);
}
