// Recording stand-ins of the shell's services, for tests that run the
// shell's windows without the parts that provide them: counts of none, menus
// emptied, no windows opened, and one line for each request ("favorites_menu
// nmto", "open_addon_window", ...) in a record the test reads. The web page
// opener stays the shell's own.
#ifndef MAIL_SHELL_TESTS_SHELL_SERVICES_RECORDER_H
#define MAIL_SHELL_TESTS_SHELL_SERVICES_RECORDER_H

#include <mutex>
#include <string>
#include <vector>

#include "Menu.h"
#include "MenuItem.h"
#include "ParlecMenu.h"
#include "ParlecShellServices.h"

namespace shell_recorder_detail {

struct Record {
  std::mutex lock;
  std::vector<std::string> lines;
};

inline Record& TheRecord() {
  static Record record;
  return record;
}

inline void EmptyMenu(BMenu* menu) {
  if (menu == nullptr) return;
  while (BMenuItem* item = menu->RemoveItem(int32(0))) delete item;
}

}  // namespace shell_recorder_detail

inline void shell_services_note(const std::string& line) {
  shell_recorder_detail::Record& record = shell_recorder_detail::TheRecord();
  std::lock_guard<std::mutex> hold(record.lock);
  record.lines.push_back(line);
}

inline std::vector<std::string> shell_services_record() {
  shell_recorder_detail::Record& record = shell_recorder_detail::TheRecord();
  std::lock_guard<std::mutex> hold(record.lock);
  return record.lines;
}

inline void clear_shell_services_record() {
  shell_recorder_detail::Record& record = shell_recorder_detail::TheRecord();
  std::lock_guard<std::mutex> hold(record.lock);
  record.lines.clear();
}

// Puts the recording stand-ins in place of every shell service but the web
// page opener, and starts a fresh record.
inline void install_recording_shell_services() {
  using shell_recorder_detail::EmptyMenu;
  reset_shell_services();
  clear_shell_services_record();
  ParlecShellServices& s = shell_services();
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
  s.folder_menu = [](ParlecMenu*, uint32 code) { shell_services_note("folder_menu " + parlec_code_text(code)); };
  s.open_addon_window = []() -> BWindow* {
    shell_services_note("open_addon_window");
    return nullptr;
  };
  s.open_finder_window = [](BWindow*) { shell_services_note("open_finder_window"); };
  s.open_searcher_window = [](bool) { shell_services_note("open_searcher_window"); };
}

#endif
