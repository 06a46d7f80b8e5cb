// Menu items: a label, the message the item sends when chosen, a shortcut
// and the marked and enabled flags. BSeparatorItem is the line between
// groups. For now these are plain data classes: drawing and tracking come
// with the view classes.
#ifndef PLATFORM_MENU_ITEM_H
#define PLATFORM_MENU_ITEM_H

#include <string>

#include "SupportDefs.h"

class BMenu;
class BMessage;

class BMenuItem {
public:
  // The item owns the message.
  BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
  virtual ~BMenuItem();

  const char* Label() const;
  virtual void SetLabel(const char* label);
  BMessage* Message() const;
  // Replaces (and deletes) the item's message.
  void SetMessage(BMessage* message);
  uint32 Command() const;
  char Shortcut(uint32* modifiers = nullptr) const;
  void SetShortcut(char shortcut, uint32 modifiers);

  virtual void SetMarked(bool marked);
  bool IsMarked() const;
  virtual void SetEnabled(bool enabled);
  bool IsEnabled() const;

  // The menu that holds the item, NULL while it is in none.
  BMenu* Menu() const;

  BMenuItem(const BMenuItem&) = delete;
  BMenuItem& operator=(const BMenuItem&) = delete;

private:
  friend class BMenu;

  std::string fLabel;
  BMessage* fMessage;
  char fShortcut;
  uint32 fModifiers;
  bool fMarked;
  bool fEnabled;
  BMenu* fSuper;
};

class BSeparatorItem : public BMenuItem {
public:
  BSeparatorItem();
  ~BSeparatorItem() override;

  // A separator has no label and is never enabled.
  void SetEnabled(bool enabled) override;
};

#endif
