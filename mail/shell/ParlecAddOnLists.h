// The loaded add-ons, each with its settings message: found by object or
// by name, offered in menus by context, and their settings kept in a list
// file of the settings folder ("ParlecTextAddonSettings",
// "ParlecEnclosuresAddonSettings"), read at start-up and written at quit.
#ifndef PARLEC_ADD_ON_LISTS_H
#define PARLEC_ADD_ON_LISTS_H

#include "Message.h"
#include "ParlecAddOn.h"
#include "ParlecList.h"

class BMenu;
class BPopUpMenu;

class TextAddOnItem : public ParlecListItem {
public:
  explicit TextAddOnItem(ParlecTextAddOn* addon);
  // Deletes the add-on; its image stays loaded.
  ~TextAddOnItem() override;

  ParlecTextAddOn* addon;
  BMessage settings;
};

class EnclosureAddOnItem : public ParlecListItem {
public:
  explicit EnclosureAddOnItem(ParlecEnclosureAddOn* addon);
  ~EnclosureAddOnItem() override;

  ParlecEnclosureAddOn* addon;
  BMessage settings;
};

class TextAddOnList : public ParlecList {
public:
  TextAddOnList();
  ~TextAddOnList() override;

  TextAddOnItem* Item(int32 index) const { return static_cast<TextAddOnItem*>(ItemAt(index)); }
  void ajouter(ParlecTextAddOn* addon);
  TextAddOnItem* recherche_addon(ParlecTextAddOn* addon) const;
  // The first entry whose add-on has the name; none for an empty name.
  TextAddOnItem* recherche_item(const char* name) const;
  ParlecTextAddOn* recherche(const char* name) const;
  // Appends to the menu an item (code `what`, "name") per add-on whose
  // context mask holds every bit of `context`; answers how many.
  int32 construit_menu(BMenu* menu, uint32 what, int32 context);
  // The list's own pop-up menu, rebuilt with the add-ons of the context.
  int32 construit_menu(uint32 context);
  void charge_liste();
  // Whole or not at all: a failed write keeps the previous file.
  void sauve_liste();

  BPopUpMenu* popup_menu;
};

class EnclosureAddOnList : public ParlecList {
public:
  EnclosureAddOnList();
  ~EnclosureAddOnList() override;

  EnclosureAddOnItem* Item(int32 index) const
  {
    return static_cast<EnclosureAddOnItem*>(ItemAt(index));
  }
  void ajouter(ParlecEnclosureAddOn* addon);
  EnclosureAddOnItem* recherche_addon(ParlecEnclosureAddOn* addon) const;
  EnclosureAddOnItem* recherche_item(const char* name) const;
  ParlecEnclosureAddOn* recherche(const char* name) const;
  int32 construit_menu(BMenu* menu, uint32 what, int32 context);
  // A new pop-up menu of every enclosure add-on.
  int32 construit_menu();
  void charge_liste();
  void sauve_liste();

  BPopUpMenu* popup_menu;
};

extern TextAddOnList* liste_text_addons;
extern EnclosureAddOnList* liste_enclosures_addons;

#endif
