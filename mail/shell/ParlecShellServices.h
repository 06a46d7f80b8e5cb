// What the shell asks of the parts of the mail client that come after it
// (the main window's views, the address book, the composer's stationery,
// the add-on managers, the accounts, filters and search windows). Each is a
// service that its part installs when the program starts; one that nobody
// installed tells so when asked (a log line and an alert naming it) and
// answers the empty value. Tests install their own stand-ins.
#ifndef PARLEC_SHELL_SERVICES_H
#define PARLEC_SHELL_SERVICES_H

#include <string>

#include "ParlecService.h"
#include "SupportDefs.h"

class BMenu;
class BWindow;
class ParlecMenu;

// The application's long-lived tool windows (none until the application
// makes them) and the add-on window (none until first opened).
extern BWindow *fenetre_account, *fenetre_addressbook, *fenetre_filtres, *fenetre_signatures,
    *fenetre_stationery, *prefs, *fenetre_addon;

// The makers of the tool windows that the start-up keeps in `prefs`,
// `fenetre_account`, `fenetre_addressbook`, `fenetre_filtres`,
// `fenetre_signatures` and `fenetre_stationery`, installed by the layers
// that bring them (the settings, address book, filters and windows layers).
// The start-up tells each one that is null as a missing service and goes on
// without that window.
extern BWindow* (*make_prefs_window)();
extern BWindow* (*make_account_window)();
extern BWindow* (*make_addressbook_window)();
extern BWindow* (*make_filters_window)();
extern BWindow* (*make_signatures_window)();
extern BWindow* (*make_stationery_window)();

struct ParlecShellServices {
  // The favourite contacts: how many, and a menu refilled with one item per
  // favourite whose message holds `code` (the address book).
  ParlecService<int32()> count_favorites{"count_favorites"};
  ParlecService<void(BMenu* menu, uint32 code)> favorites_menu{"favorites_menu"};
  // The stationery, the same way (the stationery manager).
  ParlecService<int32()> count_stationery{"count_stationery"};
  ParlecService<void(BMenu* menu, uint32 code)> stationery_menu{"stationery_menu"};
  // The add-on managers: whether both exist, how many add-ons they hold
  // together, and the Edit menu's "Add-ons" submenu filled with the text
  // add-ons of context 1 ('sead' with "name"), answering how many.
  ParlecService<bool()> addon_lists_exist{"addon_lists_exist"};
  ParlecService<int32()> count_addons{"count_addons"};
  ParlecService<int32(BMenu* menu)> text_addons_menu{"text_addons_menu"};
  // The folder tree as submenus (the File and Copy submenus).
  ParlecService<void(ParlecMenu* menu, uint32 code)> folder_menu{"folder_menu"};
  // Windows opened by the shared menu commands.
  ParlecService<BWindow*()> open_addon_window{"open_addon_window"};
  ParlecService<void(BWindow* window)> open_finder_window{"open_finder_window"};
  ParlecService<void(bool)> open_searcher_window{"open_searcher_window"};
  // Hands a web address, as its one argument, to the preferred program for
  // "text/html" (the roster's launch): installed from the start.
  ParlecService<status_t(const char* address)> open_web_page{"open_web_page"};
};

// The services in use; reset_shell_services takes every one away but the
// web page opener, which the shell has itself.
ParlecShellServices& shell_services();
void reset_shell_services();

// A four-character code as text ("rmai").
std::string parlec_code_text(uint32 code);

#endif
