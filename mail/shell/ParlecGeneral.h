// The shared message pop-up menu shown on a message row of every message
// list, and the operations that fill menus with the current labels,
// accounts, favourite contacts, stationery and folders. The application
// keeps one instance in `general`.
#ifndef PARLEC_GENERAL_H
#define PARLEC_GENERAL_H

#include "Locker.h"

class BHandler;
class BMenu;
class ParlecMenu;
class ParlecPopUpMenu;

class ParlecGeneral {
public:
  ParlecGeneral();
  ~ParlecGeneral();

  // (Re)builds the pop-up: fixed items, status, priority and server status
  // submenus, the labels and accounts of this moment; the favourite,
  // stationery and folder submenus are left empty. Holds `lock`.
  void update_popup();
  // Enables and refills the favourite and stationery submenus of the pop-up.
  void update_menu_to_with();
  // Replaces the first ten items of `menu` with one item per label 0 to 9
  // ('lab0' plus the number, the label's name and colour).
  void update_menu_label(BMenu* menu);
  // Targets the pop-up's "File" and "Copy" submenus at `target` and refills
  // them with the folder tree ('fiai', 'coai').
  void update_menu_file_to(BHandler* target);
  // Refills `menu` with one 'chac' item per mail (news) account, all of
  // them or only the active ones.
  void update_menu_mail_account(BMenu* menu, bool all);
  void update_menu_news_account(BMenu* menu, bool all);

  ParlecPopUpMenu* popup;
  BMenu* menu_label;
  BMenu* menu_account;
  ParlecMenu* menu_file_to;
  ParlecMenu* menu_copy_to;
  BMenu* menu_server_status;

  // Held around the rebuild of the pop-up and around filling and showing
  // it, so that a window thread never shows a pop-up being rebuilt.
  BLocker lock;
};

extern ParlecGeneral* general;

// The code of status `status` (1 to 13): 's', 't', 'a', '0' + status - 1.
uint32 parlec_status_code(int32 status);
// Fills `menu` with the Mail Status items (the thread item with the
// catalog id `thread_id`), the priority items (with their shortcuts when
// `shortcuts`) and the server status items.
void parlec_fill_status_menu(BMenu* menu, uint32 thread_id);
void parlec_fill_priority_menu(BMenu* menu, bool shortcuts, uint32 raise_id, uint32 lower_id);
void parlec_fill_server_status_menu(BMenu* menu);

#endif
