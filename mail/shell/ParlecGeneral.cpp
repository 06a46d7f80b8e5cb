/*
 * Builds the message pop-up and refills those of its submenus whose contents change between
 * showings. A choice is a BMessage whose code, in some cases with a colour or an account name,
 * tells the receiver what was picked; numbered choices add their number to the last character of a
 * base code. update_popup has to run first: until then `popup` and the submenu pointers are null,
 * and the methods that refill the pop-up return at once. Those refills take no lock themselves, so
 * the caller holds `lock` from the refill until the menu has been shown.
 */
#include "ParlecGeneral.h"

#include <string>

#include "Autolock.h"
#include "CString.h"
#include "Font.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "ParlecAccounts.h"
#include "ParlecGlobals.h"
#include "ParlecMail.h"
#include "ParlecMenu.h"
#include "ParlecShellServices.h"
#include "Preferences.h"
#include "QVLocale.h"

ParlecGeneral* general = nullptr;

namespace {

const char* const kEllipsis = "\xE2\x80\xA6";

std::string Dots(const char* text) { return std::string(text) + kEllipsis; }

BMenuItem* Item(BMenu* menu, uint32 id, const char* text, uint32 code, char shortcut = 0,
                uint32 modifiers = 0) {
  auto* item = new BMenuItem(qv_locale_string(id, text), new BMessage(code), shortcut, modifiers);
  menu->AddItem(item);
  return item;
}

// The cast picks the overload that takes an index, since a bare 0 would match the pointer
// overloads as well. Deleting an item deletes its submenu too, so a pointer kept to such a submenu
// is stale afterwards.
void RemoveAll(BMenu* menu) {
  while (BMenuItem* item = menu->RemoveItem(int32(0))) delete item;
}

BMenu* PlainMenu(uint32 id, const char* text) {
  auto* menu = new BMenu(qv_locale_string(id, text));
  menu->SetFont(be_plain_font);
  return menu;
}

ParlecMenu* FolderMenu(uint32 id, const char* text) {
  return new ParlecMenu(qv_locale_string(id, text), true);
}

// An item in a label's colour; the colour goes into its message too.
BMenuItem* LabelItem(int32 number) {
  String name;
  // Without preferences the item gets an empty name and opaque black.
  rgb_color colour = {0, 0, 0, 255};
  if (preferences != nullptr) {
    name = preferences->color_label[number];
    colour = preferences->color[number];
  }
  // The sum stays within the last character for 0 to 9: label 7 gives 'lab7'.
  auto* message = new BMessage('lab0' + uint32(number));
  message->AddData("color", B_RGB_COLOR_TYPE, &colour, sizeof colour);
  return new BMenuItem(name.Text() != nullptr ? name.Text() : "", message);
}

BMenuItem* AccountItem(const char* name) {
  auto* message = new BMessage('chac');
  message->AddString("account", name);
  return new BMenuItem(name, message);
}

}  // namespace

uint32 parlec_status_code(int32 status) {
  // The last character runs on past '9' in ASCII order: status 1 gives 'sta0', 10 gives 'sta9', 11
  // gives 'sta:' and 13 gives 'sta<'. A receiver gets the status back by subtracting '0' and
  // adding 1, not by reading a decimal digit.
  return ('s' << 24) | ('t' << 16) | ('a' << 8) | uint32('0' + status - 1);
}

void parlec_fill_status_menu(BMenu* menu, uint32 thread_id) {
  for (int32 status : {1, 2, 11, 12, 13})
    menu->AddItem(new BMenuItem(ch_status(status), new BMessage(parlec_status_code(status))));
  menu->AddSeparatorItem();
  for (int32 status : {3, 4, 7})
    menu->AddItem(new BMenuItem(ch_status(status), new BMessage(parlec_status_code(status))));
  menu->AddSeparatorItem();
  // '=' follows the '<' of status 13, so this code is clear of the statuses 1 to 13; a status 14
  // would collide with it.
  Item(menu, thread_id, "Mark thread as Read", 'sta=');
}

void parlec_fill_priority_menu(BMenu* menu, bool shortcuts, uint32 raise_id, uint32 lower_id) {
  // Priorities 0 to 4 give 'pri0' to 'pri4'; the two relative commands below end in letters and so
  // stay apart from them.
  for (int8 p = 0; p < 5; p++)
    menu->AddItem(new BMenuItem(ch_priority(p), new BMessage('pri0' + uint32(p))));
  menu->AddSeparatorItem();
  Item(menu, raise_id, "Raise", 'prip', shortcuts ? ']' : 0);
  Item(menu, lower_id, "Lower", 'prim', shortcuts ? '[' : 0);
}

void parlec_fill_server_status_menu(BMenu* menu) {
  for (int8 s = 0; s < 4; s++)
    menu->AddItem(new BMenuItem(ch_server_status(s), new BMessage('css0' + uint32(s))));
}

ParlecGeneral::ParlecGeneral()
    : popup(nullptr),
      menu_label(nullptr),
      menu_account(nullptr),
      menu_file_to(nullptr),
      menu_copy_to(nullptr),
      menu_server_status(nullptr),
      lock("ParlecGeneral") {}

// The pop-up's items own their submenus, so the other menu pointers must not be deleted here as
// well.
ParlecGeneral::~ParlecGeneral() { delete popup; }

void ParlecGeneral::update_popup() {
  BAutolock hold(&lock);
  // The pop-up object is made once and emptied on later calls. Emptying it destroys the submenus,
  // which is why each submenu pointer is set anew below.
  if (popup == nullptr) popup = new ParlecPopUpMenu("");
  RemoveAll(popup);

  // The order matters: update_menu_to_with finds its submenus by position, so an item or separator
  // added or removed ahead of them means changing its table too.
  Item(popup, 700, Dots("Reply").c_str(), 'rmai');
  Item(popup, 701, Dots("Forward").c_str(), 'fmai');
  Item(popup, 702, Dots("Redirect").c_str(), 'rdma');
  menu_file_to = FolderMenu(708, "File");
  popup->AddItem(new BMenuItem(menu_file_to));
  menu_copy_to = FolderMenu(709, "Copy");
  popup->AddItem(new BMenuItem(menu_copy_to));
  popup->AddSeparatorItem();
  popup->AddItem(new BMenuItem(FolderMenu(1053, Dots("Forward to").c_str())));
  popup->AddItem(new BMenuItem(FolderMenu(1054, Dots("Redirect to").c_str())));
  popup->AddSeparatorItem();
  popup->AddItem(new BMenuItem(FolderMenu(1056, Dots("Reply to with").c_str())));
  popup->AddItem(new BMenuItem(FolderMenu(1058, Dots("Forward with").c_str())));
  popup->AddItem(new BMenuItem(FolderMenu(1059, Dots("Redirect with").c_str())));
  popup->AddSeparatorItem();

  BMenu* status = PlainMenu(710, "Change Status");
  parlec_fill_status_menu(status, 711);
  popup->AddItem(new BMenuItem(status));
  BMenu* priority = PlainMenu(712, "Change Priority");
  parlec_fill_priority_menu(priority, false, 713, 714);
  popup->AddItem(new BMenuItem(priority));
  menu_label = PlainMenu(715, "Change Label");
  for (int32 n = 0; n < 10; n++) menu_label->AddItem(LabelItem(n));
  popup->AddItem(new BMenuItem(menu_label));
  menu_account = PlainMenu(716, "Change Account");
  int32 count = count_mail_account();
  // An account whose name can't be had is left out; inactive accounts are listed as well.
  for (int32 i = 0; i < count; i++) {
    String name;
    if (get_account_name(i, &name)) menu_account->AddItem(AccountItem(name.Text()));
  }
  popup->AddItem(new BMenuItem(menu_account));
  popup->AddSeparatorItem();
  menu_server_status = PlainMenu(717, "Change Server Status");
  parlec_fill_server_status_menu(menu_server_status);
  popup->AddItem(new BMenuItem(menu_server_status));
  popup->AddSeparatorItem();
  Item(popup, 718, "Filter Mail", 'exfi');
  Item(popup, 719, Dots("Create Filter").c_str(), 'mkfi');
}

void ParlecGeneral::update_menu_to_with() {
  if (popup == nullptr) return;
  ParlecShellServices& services = shell_services();
  // Positions count from 0 and include separators: the separators at 5 and 8 are why the
  // favourites sit at 6 and 7 and the stationery at 9 to 11.
  struct {
    int32 position;
    uint32 code;
    bool favourites;
  } const kSubmenus[] = {{6, 'fmat', true},  {7, 'rdmt', true},  {9, 'rmaw', false},
                         {10, 'fmaw', false}, {11, 'rdmw', false}};
  int32 favourites = services.count_favorites();
  int32 stationery = services.count_stationery();
  for (const auto& entry : kSubmenus) {
    BMenuItem* item = popup->ItemAt(entry.position);
    if (item == nullptr || item->Submenu() == nullptr) continue;
    // The item is greyed out while there is nothing to list, but its submenu is refilled either
    // way.
    item->SetEnabled((entry.favourites ? favourites : stationery) > 0);
    if (entry.favourites)
      services.favorites_menu(item->Submenu(), entry.code);
    else
      services.stationery_menu(item->Submenu(), entry.code);
  }
}

void ParlecGeneral::update_menu_label(BMenu* menu) {
  if (menu == nullptr) return;
  // Each removal moves the rest up, so the next item is at index 0 again; the count ends the loop
  // early for a menu of fewer than ten items.
  for (int32 i = 0; i < 10 && menu->CountItems() > 0; i++) delete menu->RemoveItem(int32(0));
  for (int32 n = 0; n < 10; n++) menu->AddItem(LabelItem(n));
}

void ParlecGeneral::update_menu_file_to(BHandler* target) {
  // update_popup replaces both submenus at each rebuild, so the target and the folders have to be
  // given again after it.
  if (menu_file_to == nullptr || menu_copy_to == nullptr) return;
  menu_file_to->target = target;
  menu_copy_to->target = target;
  ParlecShellServices& services = shell_services();
  services.folder_menu(menu_file_to, 'fiai');
  services.folder_menu(menu_copy_to, 'coai');
}

void ParlecGeneral::update_menu_mail_account(BMenu* menu, bool all) {
  if (menu == nullptr) return;
  RemoveAll(menu);
  int32 count = count_mail_account();
  for (int32 i = 0; i < count; i++) {
    String name;
    if (!get_account_name(i, &name) || name.Text() == nullptr) continue;
    if (!all) {
      // Starts at 0, so an account for which no flag is filled in counts as inactive.
      signed char active = 0;
      get_active(name.Text(), &active);
      if (active == 0) continue;
    }
    menu->AddItem(AccountItem(name.Text()));
  }
}

void ParlecGeneral::update_menu_news_account(BMenu* menu, bool all) {
  if (menu == nullptr) return;
  // Emptied before the list is looked at, so without a list the menu ends up empty rather than
  // stale.
  RemoveAll(menu);
  if (liste_news_accounts == nullptr) return;
  // The records are used through pointers into the list, so the lock spans the whole walk. Skipped
  // records use `continue`; a return inside the loop would leave the list locked.
  liste_news_accounts->Lock();
  for (int32 i = 0; i < liste_news_accounts->CountItems(); i++) {
    ParlecNewsAccountData* account = liste_news_accounts->Record(i);
    if (account == nullptr || (!all && account->active == 0)) continue;
    menu->AddItem(AccountItem(account->account_name.Text() != nullptr ? account->account_name.Text() : ""));
  }
  liste_news_accounts->Unlock();
}
