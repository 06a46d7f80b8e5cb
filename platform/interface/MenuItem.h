// Menu items: a label, the message the item sends when chosen (it is an
// invoker), a shortcut with its modifier keys, the marked and enabled flags,
// and optionally a sub-menu that opens from it. BSeparatorItem is the line
// between groups. Items draw themselves into the menu that holds them.
#ifndef PLATFORM_MENU_ITEM_H
#define PLATFORM_MENU_ITEM_H

#include <string>

#include "Invoker.h"
#include "Point.h"
#include "Rect.h"
#include "SupportDefs.h"

class BMenu;
class BMessage;

class BMenuItem : public BInvoker {
public:
  // The item owns the message.
  BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
  // An item opening `submenu` (which it owns), labelled with the menu's name.
  explicit BMenuItem(BMenu* submenu, BMessage* message = nullptr);
  ~BMenuItem() override;

  const char* Label() const;
  virtual void SetLabel(const char* label);
  char Shortcut(uint32* modifiers = nullptr) const;
  // The shortcut works with the command key and the given extra modifiers.
  virtual void SetShortcut(char shortcut, uint32 modifiers);

  virtual void SetMarked(bool marked);
  bool IsMarked() const;
  virtual void SetEnabled(bool enabled);
  // False too while the menu holding the item is disabled.
  bool IsEnabled() const;

  BMenu* Submenu() const;
  // The menu that holds the item, NULL while it is in none.
  BMenu* Menu() const;
  // Where the item lies in its menu (menu coordinates).
  BRect Frame() const;
  bool IsSelected() const;

  // Sends a copy of the message with "when", "source" and the item's
  // "index" in its menu added.
  status_t Invoke(BMessage* message = nullptr) override;

  BMenuItem(const BMenuItem&) = delete;
  BMenuItem& operator=(const BMenuItem&) = delete;

protected:
  // The size of the item's content (label and what a subclass adds).
  virtual void GetContentSize(float* width, float* height);
  // Draws the content at ContentLocation() into Menu(); the menu has set
  // the colours and the background.
  virtual void DrawContent();
  // Draws the whole item: background, mark, content, shortcut and arrow.
  virtual void Draw();
  virtual void Highlight(bool on);
  // The top-left of the content inside Frame().
  BPoint ContentLocation() const;

private:
  friend class BMenu;

  std::string fLabel;
  BMenu* fSubmenu;
  char fShortcut;
  uint32 fModifiers;
  bool fMarked;
  bool fEnabled;
  bool fSelected;
  BMenu* fSuper;
  BRect fFrame;
};

class BSeparatorItem : public BMenuItem {
public:
  BSeparatorItem();
  ~BSeparatorItem() override;

  // A separator has no label and is never enabled.
  void SetEnabled(bool enabled) override;

protected:
  void GetContentSize(float* width, float* height) override;
  void Draw() override;
};

#endif
