/*
 * Pairs each loaded add-on with the settings message handed to it when its panel opens and closes,
 * and carries those messages to and from disk. Lookup, menu and file code is written once as
 * templates, which the text and enclosure lists call with their own format and key. Settings find
 * their add-on by name, so the add-ons must be in the list before charge_liste runs. An item owns
 * its add-on, and a list owns its items and its pop-up menu.
 */
#include "ParlecAddOnLists.h"

#include <cstring>
#include <string>

#include "MenuItem.h"
#include "ParlecGlobals.h"
#include "ParlecListFile.h"
#include "PopUpMenu.h"

// Both start null, and code that uses them, such as the add-on window, has to check for that.
TextAddOnList* liste_text_addons = nullptr;
EnclosureAddOnList* liste_enclosures_addons = nullptr;

namespace {

const ParlecListFormat kTextFormat = {"ParlecTextAddonSettings", 'ADDT', "PARLEC3.0F1-SAT",
                                      false, false, true};
const ParlecListFormat kEnclosureFormat = {"ParlecEnclosuresAddonSettings", 'ADDE',
                                           "PARLEC3.0F1-SAE", false, false, true};
// The name is stored in the same message as the add-on's own settings, so an add-on must not use
// these field names itself.
const char kTextKey[] = "ADDT:addon_name";
const char kEnclosureKey[] = "ADDE:addon_name";

BPopUpMenu* NewPopUp()
{
  auto* menu = new BPopUpMenu("", false, false);
  menu->SetRadioMode(false);
  menu->SetLabelFromMarked(false);
  return menu;
}

template <typename List>
auto* FindByName(const List& list, const char* name)
{
  // A typed null: the deduced return type needs each return to give the same pointer type, which a
  // bare nullptr would not.
  decltype(list.Item(0)) found = nullptr;
  if (name == nullptr || name[0] == '\0')
    return found;
  for (int32 i = 0; i < list.CountItems(); i++) {
    // An add-on may answer a null name. It is then passed over here, and so gets no settings back
    // from the file.
    const char* own = list.Item(i)->addon->Name();
    if (own != nullptr && strcmp(own, name) == 0)
      return list.Item(i);
  }
  return found;
}

template <typename List>
int32 BuildMenu(const List& list, BMenu* menu, uint32 what, int32 context)
{
  int32 added = 0;
  for (int32 i = 0; i < list.CountItems(); i++) {
    auto* addon = list.Item(i)->addon;
    // All requested bits must be present: a context of 3 skips an add-on whose mask is 1, since 1
    // & 3 is 1. A context of 0 takes every add-on.
    if ((addon->Context() & uint32(context)) != uint32(context))
      continue;
    const char* name = addon->Name() != nullptr ? addon->Name() : "";
    // The menu item owns this message and deletes it with itself, hence a new one for each item.
    auto* message = new BMessage(what);
    message->AddString("name", name);
    menu->AddItem(new BMenuItem(name, message));
    added++;
  }
  return added;
}

// Each record goes to the first add-on of its name; a later record of the
// same name wins, records of add-ons not loaded are dropped.
template <typename List>
void Load(List& list, const ParlecListFormat& format, const char* key, const char* owner)
{
  const std::string& folder = dossier_settings.VirtualPath();
  if (folder.empty())
    return;
  ParlecListFile::Load(folder, format, owner, [&](BMessage* record) {
    const char* name = nullptr;
    if (record->FindString(key, &name) != B_OK || name == nullptr || name[0] == '\0')
      return;
    // Copies the whole record, name field included, over the item's settings; Save removes that
    // field again before writing.
    if (auto* item = FindByName(list, name))
      item->settings = *record;
  });
}

template <typename List>
void Save(List& list, const ParlecListFormat& format, const char* key)
{
  const std::string& folder = dossier_settings.VirtualPath();
  if (folder.empty())
    return;
  ParlecListFile::Save(folder, format, list.CountItems(), [&](int32 i, BMessage* record) {
    auto* item = list.Item(i);
    // AddString appends to a field that exists. Settings that were loaded or saved before already
    // hold the name, so without this step each save would add one more.
    item->settings.RemoveName(key);
    // A null name is written as an empty one, and Load skips such a record.
    const char* name = item->addon->Name();
    item->settings.AddString(key, name != nullptr ? name : "");
    *record = item->settings;
  });
}

}  // namespace

TextAddOnItem::TextAddOnItem(ParlecTextAddOn* addon) : addon(addon), settings(uint32(0)) {}

TextAddOnItem::~TextAddOnItem()
{
  // Pointers held elsewhere, such as those in the rows of the add-on window, are invalid from here
  // on.
  delete addon;
}

EnclosureAddOnItem::EnclosureAddOnItem(ParlecEnclosureAddOn* addon) : addon(addon), settings(uint32(0)) {}

EnclosureAddOnItem::~EnclosureAddOnItem()
{
  delete addon;
}

TextAddOnList::TextAddOnList() : popup_menu(nullptr) {}

TextAddOnList::~TextAddOnList()
{
  MakeEmpty(true);
  delete popup_menu;
}

void TextAddOnList::ajouter(ParlecTextAddOn* addon)
{
  AddItem(new TextAddOnItem(addon));
}

// Compares addresses, so it also finds an add-on whose name is null or shared with another.
TextAddOnItem* TextAddOnList::recherche_addon(ParlecTextAddOn* addon) const
{
  for (int32 i = 0; i < CountItems(); i++)
    if (Item(i)->addon == addon)
      return Item(i);
  return nullptr;
}

TextAddOnItem* TextAddOnList::recherche_item(const char* name) const
{
  return FindByName(*this, name);
}

ParlecTextAddOn* TextAddOnList::recherche(const char* name) const
{
  TextAddOnItem* item = recherche_item(name);
  return item != nullptr ? item->addon : nullptr;
}

int32 TextAddOnList::construit_menu(BMenu* menu, uint32 what, int32 context)
{
  return BuildMenu(*this, menu, what, context);
}

int32 TextAddOnList::construit_menu(uint32 context)
{
  if (popup_menu == nullptr)
    popup_menu = NewPopUp();
  // Empties the menu and deletes the old items but keeps the menu object, so a pointer to
  // popup_menu stays valid across rebuilds.
  popup_menu->RemoveItems(0, popup_menu->CountItems(), true);
  int32 added = 0;
  for (int32 i = 0; i < CountItems(); i++) {
    ParlecTextAddOn* addon = Item(i)->addon;
    if ((addon->Context() & context) != context)
      continue;
    // No message is attached: the caller has to go by the item picked.
    popup_menu->AddItem(new BMenuItem(addon->Name() != nullptr ? addon->Name() : "", nullptr));
    added++;
  }
  return added;
}

void TextAddOnList::charge_liste()
{
  Load(*this, kTextFormat, kTextKey, "TextAddOnList");
}

void TextAddOnList::sauve_liste()
{
  Save(*this, kTextFormat, kTextKey);
}

EnclosureAddOnList::EnclosureAddOnList() : popup_menu(nullptr) {}

EnclosureAddOnList::~EnclosureAddOnList()
{
  MakeEmpty(true);
  delete popup_menu;
}

void EnclosureAddOnList::ajouter(ParlecEnclosureAddOn* addon)
{
  AddItem(new EnclosureAddOnItem(addon));
}

EnclosureAddOnItem* EnclosureAddOnList::recherche_addon(ParlecEnclosureAddOn* addon) const
{
  for (int32 i = 0; i < CountItems(); i++)
    if (Item(i)->addon == addon)
      return Item(i);
  return nullptr;
}

EnclosureAddOnItem* EnclosureAddOnList::recherche_item(const char* name) const
{
  return FindByName(*this, name);
}

ParlecEnclosureAddOn* EnclosureAddOnList::recherche(const char* name) const
{
  EnclosureAddOnItem* item = recherche_item(name);
  return item != nullptr ? item->addon : nullptr;
}

int32 EnclosureAddOnList::construit_menu(BMenu* menu, uint32 what, int32 context)
{
  return BuildMenu(*this, menu, what, context);
}

int32 EnclosureAddOnList::construit_menu()
{
  // The list keeps one pop-up: the previous one goes.
  delete popup_menu;
  // Unlike the text list, this one gets a new menu object each time, so a pointer to popup_menu
  // taken earlier must not be used after the call.
  popup_menu = NewPopUp();
  for (int32 i = 0; i < CountItems(); i++) {
    ParlecEnclosureAddOn* addon = Item(i)->addon;
    popup_menu->AddItem(new BMenuItem(addon->Name() != nullptr ? addon->Name() : "", nullptr));
  }
  return CountItems();
}

void EnclosureAddOnList::charge_liste()
{
  Load(*this, kEnclosureFormat, kEnclosureKey, "EnclosureAddOnList");
}

void EnclosureAddOnList::sauve_liste()
{
  Save(*this, kEnclosureFormat, kEnclosureKey);
}
