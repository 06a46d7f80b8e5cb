// The mail client's menus and the hand-down of their target.
#include "ParlecMenu.h"

#include "Font.h"
#include "MenuItem.h"

// Spreads one message target through nested menus when a menu is attached to a window. The
// attached menu targets its direct items, then this function visits the sub-menus. A ParlecMenu
// passes the target further down, while another kind of menu targets only its own items.
void parlec_menu_target_submenus(BMenu* menu, BHandler* target)
{
  for (int32 i = 0; i < menu->CountItems(); i++) {
    BMenu* submenu = menu->ItemAt(i)->Submenu();
    if (submenu == nullptr)
      continue;
    if (ParlecMenu* own = dynamic_cast<ParlecMenu*>(submenu)) {
      // Stored first, because SetTargetForItemsRecursif returns at once while the menu's target is
      // null.
      own->target = target;
      own->SetTargetForItemsRecursif(target);
    } else {
      submenu->SetTargetForItems(target);
    }
  }
}

ParlecMenu::ParlecMenu(const char* name, bool plain_font)
    : BMenu(name, B_ITEMS_IN_COLUMN), plain_font(plain_font)
{
  if (plain_font)
    SetFont(be_plain_font, B_FONT_ALL);
}

void ParlecMenu::AttachedToWindow()
{
  if (plain_font)
    SetFont(be_plain_font, B_FONT_ALL);
  BMenu::AttachedToWindow();
  if (target == nullptr)
    return;
  SetTargetForItems(target);
  parlec_menu_target_submenus(this, target);
}

void ParlecMenu::SetTargetForItemsRecursif(BHandler* handler)
{
  if (target == nullptr)
    return;
  SetTargetForItems(handler);
  for (int32 i = 0; i < CountItems(); i++) {
    BMenu* submenu = ItemAt(i)->Submenu();
    // An item without a sub-menu gives null, which the cast keeps as null and the next test skips.
    if (ParlecMenu* own = dynamic_cast<ParlecMenu*>(submenu))
      own->SetTargetForItemsRecursif(handler);
    else if (submenu != nullptr)
      submenu->SetTargetForItems(handler);
  }
}

ParlecPopUpMenu::ParlecPopUpMenu(const char* name)
    : BPopUpMenu(name, false, false, B_ITEMS_IN_COLUMN)
{
  SetFont(be_plain_font, B_FONT_ALL);
}

void ParlecPopUpMenu::AttachedToWindow()
{
  BPopUpMenu::AttachedToWindow();
  SetFont(be_plain_font, B_FONT_ALL);
  SetTargetForItems(target);
  parlec_menu_target_submenus(this, target);
}
