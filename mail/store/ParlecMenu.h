// The mail client's menus: a pop-up menu and a menu drawn in the platform's
// plain font that hand one target handler down to the items of all their
// sub-menus, so that an item chosen at any depth reaches the window that
// owns the outermost menu.
#ifndef PARLEC_MENU_H
#define PARLEC_MENU_H

#include "Menu.h"
#include "PopUpMenu.h"

class BHandler;

// A menu laid out in a column. Its owner (or the menu it hangs from, when
// that one is attached) sets `target`; on attachment the menu targets its
// items at it and hands it down to its sub-menus.
class ParlecMenu : public BMenu {
public:
  ParlecMenu(const char* name, bool plain_font);

  void AttachedToWindow() override;

  // Only when this menu has a target: targets its items at `handler` and
  // does the same on every sub-menu. A sub-menu still without a target is
  // left alone; it gets one when this menu is attached.
  void SetTargetForItemsRecursif(BHandler* handler);

  BHandler* target = nullptr;
  bool plain_font;
};

// A pop-up menu in the plain font, not in radio mode and without label
// renaming. On attachment it targets every item, and through its ParlecMenu
// sub-menus every nested item, at `target`.
class ParlecPopUpMenu : public BPopUpMenu {
public:
  explicit ParlecPopUpMenu(const char* name);

  void AttachedToWindow() override;

  BHandler* target = nullptr;
};

// Hands `target` to the sub-menu of every item of `menu`: a ParlecMenu takes
// it as its own and passes it on; any other menu only targets its items.
void parlec_menu_target_submenus(BMenu* menu, BHandler* target);

#endif
