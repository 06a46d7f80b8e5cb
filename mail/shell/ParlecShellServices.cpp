#include "ParlecShellServices.h"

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

ParlecShellServices Defaults() {
  ParlecShellServices s;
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

std::string parlec_code_text(uint32 code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) text += char((code >> shift) & 0xff);
  return text;
}
