// Menus and menu items as data: ownership, order and marks.
#include "Menu.h"

#include <algorithm>
#include <cstring>

#include "Message.h"

// BMenuItem

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
  : fLabel(label ? label : ""), fMessage(message), fShortcut(shortcut),
    fModifiers(modifiers), fMarked(false), fEnabled(true), fSuper(nullptr)
{
}

BMenuItem::~BMenuItem()
{
  delete fMessage;
}

const char* BMenuItem::Label() const { return fLabel.c_str(); }
void BMenuItem::SetLabel(const char* label) { fLabel = label ? label : ""; }
BMessage* BMenuItem::Message() const { return fMessage; }

void BMenuItem::SetMessage(BMessage* message)
{
  if (message == fMessage)
    return;
  delete fMessage;
  fMessage = message;
}

uint32 BMenuItem::Command() const { return fMessage ? fMessage->what : 0; }

char BMenuItem::Shortcut(uint32* modifiers) const
{
  if (modifiers)
    *modifiers = fModifiers;
  return fShortcut;
}

void BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
  fShortcut = shortcut;
  fModifiers = modifiers;
}

void BMenuItem::SetMarked(bool marked)
{
  fMarked = marked;
  if (marked && fSuper)
    fSuper->ItemMarked(this);
}

bool BMenuItem::IsMarked() const { return fMarked; }
void BMenuItem::SetEnabled(bool enabled) { fEnabled = enabled; }
bool BMenuItem::IsEnabled() const { return fEnabled; }
BMenu* BMenuItem::Menu() const { return fSuper; }

// BSeparatorItem

BSeparatorItem::BSeparatorItem() : BMenuItem("", nullptr)
{
  BMenuItem::SetEnabled(false);
}

BSeparatorItem::~BSeparatorItem() = default;

void BSeparatorItem::SetEnabled(bool)
{
}

// BMenu

BMenu::BMenu(const char* name) : fName(name ? name : ""), fRadioMode(false)
{
}

BMenu::~BMenu()
{
  for (BMenuItem* item : fItems)
    delete item;
}

const char* BMenu::Name() const { return fName.c_str(); }

bool BMenu::AddItem(BMenuItem* item)
{
  return AddItem(item, (int32)fItems.size());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
  if (item == nullptr || item->fSuper != nullptr || index < 0 || (size_t)index > fItems.size())
    return false;
  fItems.insert(fItems.begin() + index, item);
  item->fSuper = this;
  return true;
}

bool BMenu::AddSeparatorItem()
{
  return AddItem(new BSeparatorItem());
}

BMenuItem* BMenu::RemoveItem(int32 index)
{
  if (index < 0 || (size_t)index >= fItems.size())
    return nullptr;
  BMenuItem* item = fItems[(size_t)index];
  fItems.erase(fItems.begin() + index);
  item->fSuper = nullptr;
  return item;
}

bool BMenu::RemoveItem(BMenuItem* item)
{
  int32 index = IndexOf(item);
  if (index < 0)
    return false;
  RemoveItem(index);
  return true;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
  if (index < 0 || (size_t)index >= fItems.size())
    return nullptr;
  return fItems[(size_t)index];
}

int32 BMenu::CountItems() const { return (int32)fItems.size(); }

int32 BMenu::IndexOf(const BMenuItem* item) const
{
  auto found = std::find(fItems.begin(), fItems.end(), item);
  return found == fItems.end() ? -1 : (int32)(found - fItems.begin());
}

BMenuItem* BMenu::FindItem(const char* label) const
{
  if (label == nullptr)
    return nullptr;
  for (BMenuItem* item : fItems)
    if (strcmp(item->Label(), label) == 0)
      return item;
  return nullptr;
}

BMenuItem* BMenu::FindItem(uint32 command) const
{
  for (BMenuItem* item : fItems)
    if (item->Message() && item->Command() == command)
      return item;
  return nullptr;
}

BMenuItem* BMenu::FindMarked() const
{
  for (BMenuItem* item : fItems)
    if (item->IsMarked())
      return item;
  return nullptr;
}

void BMenu::SetRadioMode(bool on) { fRadioMode = on; }
bool BMenu::IsRadioMode() const { return fRadioMode; }

void BMenu::ItemMarked(BMenuItem* marked)
{
  if (!fRadioMode)
    return;
  for (BMenuItem* item : fItems)
    if (item != marked)
      item->fMarked = false;
}
