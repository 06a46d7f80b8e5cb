#include "ParlecShellServices.h"

#include <mutex>

#include "Menu.h"
#include "MenuItem.h"
#include "Roster.h"

BWindow *fenetre_account = nullptr, *fenetre_addressbook = nullptr, *fenetre_filtres = nullptr,
        *fenetre_signatures = nullptr, *fenetre_stationery = nullptr, *prefs = nullptr,
        *fenetre_addon = nullptr;
BWindow* (*make_prefs_window)() = nullptr;
BWindow* (*make_account_window)() = nullptr;
BWindow* (*make_addressbook_window)() = nullptr;
BWindow* (*make_filters_window)() = nullptr;
BWindow* (*make_signatures_window)() = nullptr;
BWindow* (*make_stationery_window)() = nullptr;

namespace {

std::mutex gRecordLock;
std::vector<std::string> gRecord;

void EmptyMenu(BMenu* menu) {
  if (menu == nullptr) return;
  while (BMenuItem* item = menu->RemoveItem(int32(0))) delete item;
}

ParlecShellServices Defaults() {
  ParlecShellServices s;
  s.count_favorites = [] { return int32(0); };
  s.favorites_menu = [](BMenu* menu, uint32 code) {
    EmptyMenu(menu);
    shell_services_note("favorites_menu " + parlec_code_text(code));
  };
  s.count_stationery = [] { return int32(0); };
  s.stationery_menu = [](BMenu* menu, uint32 code) {
    EmptyMenu(menu);
    shell_services_note("stationery_menu " + parlec_code_text(code));
  };
  s.addon_lists_exist = [] { return false; };
  s.count_addons = [] { return int32(0); };
  s.text_addons_menu = [](BMenu*) {
    shell_services_note("text_addons_menu");
    return int32(0);
  };
  s.folder_menu = [](ParlecMenu*, uint32 code) {
    shell_services_note("folder_menu " + parlec_code_text(code));
  };
  s.open_addon_window = []() -> BWindow* {
    shell_services_note("open_addon_window");
    return nullptr;
  };
  s.open_finder_window = [](BWindow*) { shell_services_note("open_finder_window"); };
  s.open_searcher_window = [](bool) { shell_services_note("open_searcher_window"); };
  s.open_web_page = [](const char* address) -> status_t {
    const char* args[] = {address};
    return be_roster->Launch("text/html", 1, args);
  };
  return s;
}

}  // namespace

// Made on first use: the windows layer installs its hooks from static
// objects of its own files, whose constructors may run before those of this
// file, and a global here would then be set to the defaults after them.
ParlecShellServices& shell_services() {
  static ParlecShellServices services = Defaults();
  return services;
}

void reset_shell_services() { shell_services() = Defaults(); }

std::vector<std::string> shell_services_record() {
  std::lock_guard<std::mutex> hold(gRecordLock);
  return gRecord;
}

void clear_shell_services_record() {
  std::lock_guard<std::mutex> hold(gRecordLock);
  gRecord.clear();
}

void shell_services_note(const std::string& line) {
  std::lock_guard<std::mutex> hold(gRecordLock);
  gRecord.push_back(line);
}

std::string parlec_code_text(uint32 code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) text += char((code >> shift) & 0xff);
  return text;
}
