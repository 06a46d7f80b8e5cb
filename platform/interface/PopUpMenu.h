// BPopUpMenu: a menu opened wherever the program asks (Go), answering the
// chosen item at once (synchronous) or sending its message later
// (asynchronous). By default it is in radio mode and the item that opens it
// (a menu field's) shows the marked item's label.
#ifndef PLATFORM_POP_UP_MENU_H
#define PLATFORM_POP_UP_MENU_H

#include "Menu.h"

class BPopUpMenu : public BMenu {
public:
  explicit BPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true,
                      menu_layout layout = B_ITEMS_IN_COLUMN);
  ~BPopUpMenu() override;

  // Opens the menu with its top-left at `where` (screen coordinates).
  // `deliversMessage`: the chosen item sends its message. `openAnyway`: the
  // menu stays open when the button that opened it is released outside it.
  // Synchronous, the call returns the chosen item (NULL for none) once the
  // menu has closed; asynchronous, it returns NULL at once.
  BMenuItem* Go(BPoint where, bool deliversMessage = false, bool openAnyway = false,
                bool asynchronous = false);
  BMenuItem* Go(BPoint where, bool deliversMessage, bool openAnyway, BRect clickToOpen,
                bool asynchronous = false);
};

#endif
