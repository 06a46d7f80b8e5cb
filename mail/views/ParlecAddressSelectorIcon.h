// ParlecAddressSelectorIcon: the button beside a recipient field of the
// composer and of the automatic forward and redirect windows. A click opens
// a pop-up of the address books with their contacts' addresses, the
// favourite addresses and the groups, built afresh from the address book
// at each click; the choice posts 'iads' or 'ifas' ("email") or 'igps'
// ("nom"), each with the button's recipient field ("field"), to the window.
// The "Newsgroup" and "Follow-Up To" buttons show only an empty
// "Newsgroups" submenu.
#ifndef PARLEC_ADDRESS_SELECTOR_ICON_H
#define PARLEC_ADDRESS_SELECTOR_ICON_H

#include "ParlecWrappers.h"

class BMenuItem;
class ParlecMenu;
class ParlecPopUpMenu;

class BHandler;

// Empties `popup` and fills it as the button's pop-up for a recipient
// field (0 To, 1 Cc, 2 Bcc): the address books with their contacts, the
// favourites and the groups, each choice posting to `target`. The chooser
// of the automatic forward and redirect windows' address buttons.
void parlec_fill_address_popup(ParlecPopUpMenu* popup, signed char field, BHandler* target);

class ParlecAddressSelectorIcon : public ParlecQVToolBarIcon {
public:
  // `field`: 0 To, 1 Cc, 2 Bcc, 3 Reply-To, 4 Newsgroup, 5 Follow-Up To.
  ParlecAddressSelectorIcon(const char* name, QVRect<int32> frame, long id, bool active,
                            bool navigable, signed char field);
  ParlecAddressSelectorIcon(const char* name, QVRect<int32> frame, long id, long disabled_id,
                            bool active, bool navigable, signed char field);
  ~ParlecAddressSelectorIcon() override;

  ParlecAddressSelectorIcon(const ParlecAddressSelectorIcon&) = delete;
  ParlecAddressSelectorIcon& operator=(const ParlecAddressSelectorIcon&) = delete;

  // Fills the pop-up for this moment and opens it at the pointer without
  // waiting for the choice; the button sends no command of its own.
  bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) override;

  // Puts the submenus this field offers into the pop-up (without opening
  // it) and refills them; what a click does before the menu opens.
  void prepare();
  // Empties the four submenus and refills them: "Newsgroups" only (left
  // empty) for news, else the books, favourites and groups.
  void init(bool news);
  void init_addressbook();
  void init_addressbook(ParlecMenu* parent, int32* index);
  void init_favorites();
  void init_groupes();
  void init_newsgroups();

  ParlecPopUpMenu* popup = nullptr;
  ParlecMenu* people_menu = nullptr;
  ParlecMenu* favorites_menu = nullptr;
  ParlecMenu* groups_menu = nullptr;
  ParlecMenu* newsgroups_menu = nullptr;
  signed char field;

private:
  void Setup();
  // The items opening the four submenus, in the order of the fields
  // above; owned here (with their submenus) whether or not in the pop-up.
  BMenuItem* fOpeners[4] = {};
  // Takes the four submenus out of the pop-up (they stay this button's)
  // and drops its other items.
  void Detach();
};

#endif
