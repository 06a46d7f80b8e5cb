// What the shell asks of the parts of the mail client that come after it
// (the main window's views, the address book, the composer's stationery,
// the add-on managers, the accounts, filters and search windows). Until
// those parts exist each service is a hook: by default it does the least
// that keeps the shell working and writes one line into a record that tests
// read; the parts replace the hooks when they arrive.
#ifndef PARLEC_SHELL_SERVICES_H
#define PARLEC_SHELL_SERVICES_H

#include <functional>
#include <string>
#include <vector>

#include "SupportDefs.h"

class BMenu;
class BWindow;
class ParlecMenu;

// The application's long-lived tool windows (none until the application
// makes them) and the add-on window (none until first opened).
extern BWindow *fenetre_account, *fenetre_addressbook, *fenetre_filtres, *fenetre_signatures,
    *fenetre_stationery, *prefs, *fenetre_addon;

// Makes the preferences window that the start-up keeps in `prefs`: null
// until the settings layer installs its window, the start-up keeping a
// hidden stand-in meanwhile.
extern BWindow* (*make_prefs_window)();
// Makes the accounts window that the start-up keeps in `fenetre_account`:
// null until the settings layer installs its window.
extern BWindow* (*make_account_window)();
// Makes the contact manager at start-up; null keeps the hidden stand-in.
extern BWindow* (*make_addressbook_window)();
// Makes the filters window at start-up; null keeps the hidden stand-in.
extern BWindow* (*make_filters_window)();
// Make the signature and stationery managers at start-up; null keeps the
// hidden stand-ins.
extern BWindow* (*make_signatures_window)();
extern BWindow* (*make_stationery_window)();

struct ParlecShellServices {
  // The favourite contacts: how many, and a menu refilled with one item per
  // favourite whose message holds `code`. Null: the list does not exist.
  std::function<int32()> count_favorites;
  std::function<void(BMenu* menu, uint32 code)> favorites_menu;
  // The stationery, the same way.
  std::function<int32()> count_stationery;
  std::function<void(BMenu* menu, uint32 code)> stationery_menu;
  // The add-on managers: whether both exist, how many add-ons they hold
  // together, and the Edit menu's "Add-ons" submenu filled with the text
  // add-ons of context 1 ('sead' with "name"), answering how many.
  std::function<bool()> addon_lists_exist;
  std::function<int32()> count_addons;
  std::function<int32(BMenu* menu)> text_addons_menu;
  // The folder tree as submenus (the main window's content view).
  std::function<void(ParlecMenu* menu, uint32 code)> folder_menu;
  // Windows opened by the shared menu commands.
  std::function<BWindow*()> open_addon_window;
  std::function<void(BWindow* window)> open_finder_window;
  std::function<void(bool)> open_searcher_window;
  // Hands a web address, as its one argument, to the preferred program for
  // "text/html" (the roster's launch).
  std::function<status_t(const char* address)> open_web_page;
};

// The hooks in use; ResetShellServices puts back the defaults.
ParlecShellServices& shell_services();
void reset_shell_services();

// What the default hooks were asked, one line each ("favorites_menu nmto",
// "open_addon_window", ...), and a fresh record.
std::vector<std::string> shell_services_record();
void clear_shell_services_record();
void shell_services_note(const std::string& line);

// A four-character code as text ("rmai").
std::string parlec_code_text(uint32 code);

#endif
