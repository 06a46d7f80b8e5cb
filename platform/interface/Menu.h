// BMenu: an ordered list of menu items that it owns, shown as a view. A menu
// opens as a pop-up window of the display (from a menu bar, a menu field or
// BPopUpMenu::Go); it follows the mouse and the arrow keys, opens sub-menus,
// and closes on a choice, on Escape or on a click outside. With radio mode
// on, marking one item unmarks the others.
#ifndef PLATFORM_MENU_H
#define PLATFORM_MENU_H

#include <functional>
#include <vector>

#include "MenuItem.h"
#include "Messenger.h"
#include "SupportDefs.h"
#include "View.h"

enum menu_layout {
  B_ITEMS_IN_ROW = 0,
  B_ITEMS_IN_COLUMN,
  B_ITEMS_IN_MATRIX
};

class BMenu : public BView {
public:
  explicit BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
  ~BMenu() override;

  // Hooks.
  void AttachedToWindow() override;
  void Draw(BRect updateRect) override;
  void MouseDown(BPoint where) override;
  void MouseUp(BPoint where) override;
  void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
  void KeyDown(const char* bytes, int32 numBytes) override;

  // The menu takes the item over; false (and the caller keeps the item)
  // when it is NULL, already in a menu, or the index is out of range.
  bool AddItem(BMenuItem* item);
  bool AddItem(BMenuItem* item, int32 index);
  // Adds an item opening `submenu`, which the item owns.
  bool AddItem(BMenu* submenu);
  bool AddItem(BMenu* submenu, int32 index);
  bool AddSeparatorItem();
  // Hands the item back to the caller.
  BMenuItem* RemoveItem(int32 index);
  bool RemoveItem(BMenuItem* item);
  bool RemoveItems(int32 index, int32 count, bool deleteItems = false);

  BMenuItem* ItemAt(int32 index) const;
  BMenu* SubmenuAt(int32 index) const;
  int32 CountItems() const;
  int32 IndexOf(const BMenuItem* item) const;
  int32 IndexOf(const BMenu* submenu) const;
  // Searches the sub-menus too.
  BMenuItem* FindItem(const char* label) const;
  BMenuItem* FindItem(uint32 command) const;
  // The first marked item, NULL when none is.
  BMenuItem* FindMarked() const;
  int32 FindMarkedIndex() const;

  // Items without a target of their own send to this one.
  status_t SetTargetForItems(BHandler* target);
  status_t SetTargetForItems(BMessenger messenger);

  virtual void SetEnabled(bool enabled);
  bool IsEnabled() const;
  void SetRadioMode(bool on);
  bool IsRadioMode() const;
  // The item opening this menu shows the marked item's label.
  void SetLabelFromMarked(bool on);
  bool IsLabelFromMarked() const;

  BMenuItem* Superitem() const;
  BMenu* Supermenu() const;
  menu_layout Layout() const;

  // The size the items need, and the menu resized to it.
  virtual void GetPreferredSize(float* width, float* height);
  void ResizeToPreferred();

  // The item under a point in menu coordinates, or NULL.
  BMenuItem* _ItemAt(BPoint where);
  // The highlighted item's index, -1 for none.
  int32 _Selected() const { return fSelected; }
  // Highlights an item (-1 for none).
  void _Select(int32 index);
  // Places the items for the menu's font and layout.
  void _LayoutItems();
  // Marks one of its items as SetMarked(true) does, but leaves the label of
  // the item opening the menu to that item's keeper (see MenuTrackOptions).
  void _MarkKeepingLabel(BMenuItem* item);

  // A test's answerer: called whenever a menu would open for the user, with
  // that menu, in the thread that opens it; it returns the item to choose
  // (in the menu or its sub-menus) or NULL to close the menu unchosen. It
  // must never block. An empty function restores the real menus.
  typedef std::function<BMenuItem*(BMenu& menu)> Answerer;
  static void SetAnswerer(Answerer answerer);

  BMenu(const BMenu&) = delete;
  BMenu& operator=(const BMenu&) = delete;

protected:
  // The rectangle a menu with that layout starts from before items are
  // placed.
  BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags, menu_layout layout,
        bool resizeToFit);

private:
  friend class BMenuItem;
  void ItemMarked(BMenuItem* item, bool relabel = true);
  void InvalidateLayout();

  std::vector<BMenuItem*> fItems;
  menu_layout fLayout;
  bool fRadioMode;
  bool fLabelFromMarked;
  bool fEnabled;
  bool fLayoutValid;
  int32 fSelected;
  BMenuItem* fSuper;
};

#endif
