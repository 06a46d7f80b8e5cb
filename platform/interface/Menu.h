// BMenu: an ordered list of menu items that it owns. With radio mode on,
// marking one item unmarks the others. For now a plain data class: drawing
// and tracking come with the view classes.
#ifndef PLATFORM_MENU_H
#define PLATFORM_MENU_H

#include <string>
#include <vector>

#include "MenuItem.h"
#include "SupportDefs.h"

class BMenu {
public:
  explicit BMenu(const char* name);
  virtual ~BMenu();

  const char* Name() const;

  // The menu takes the item over; false (and the caller keeps the item)
  // when it is NULL, already in a menu, or the index is out of range.
  bool AddItem(BMenuItem* item);
  bool AddItem(BMenuItem* item, int32 index);
  bool AddSeparatorItem();
  // Hands the item back to the caller.
  BMenuItem* RemoveItem(int32 index);
  bool RemoveItem(BMenuItem* item);

  BMenuItem* ItemAt(int32 index) const;
  int32 CountItems() const;
  int32 IndexOf(const BMenuItem* item) const;
  BMenuItem* FindItem(const char* label) const;
  BMenuItem* FindItem(uint32 command) const;
  // The first marked item, NULL when none is.
  BMenuItem* FindMarked() const;

  void SetRadioMode(bool on);
  bool IsRadioMode() const;

  BMenu(const BMenu&) = delete;
  BMenu& operator=(const BMenu&) = delete;

private:
  friend class BMenuItem;
  void ItemMarked(BMenuItem* item);

  std::string fName;
  std::vector<BMenuItem*> fItems;
  bool fRadioMode;
};

#endif
