// Hidden stand-ins of the tool windows (filters, signatures, stationery,
// preferences, address book) that the test's program has no maker for,
// because it links none of the layers that make them: each window records
// what it is sent. The makers the test found are put back when the
// stand-ins go.
#ifndef MAIL_APP_TESTS_TOOL_WINDOW_STAND_INS_H
#define MAIL_APP_TESTS_TOOL_WINDOW_STAND_INS_H

#include "ParlecShellServices.h"
#include "ParlecMessageOpeners.h"
#include "StandInWindows.h"

class ToolWindowStandIns {
public:
  ToolWindowStandIns()
  {
    for (Maker& maker : fMakers) {
      maker.saved = *maker.slot;
      if (*maker.slot == nullptr)
        *maker.slot = maker.stand_in;
    }
  }

  ~ToolWindowStandIns()
  {
    for (Maker& maker : fMakers)
      *maker.slot = maker.saved;
  }

  ToolWindowStandIns(const ToolWindowStandIns&) = delete;
  ToolWindowStandIns& operator=(const ToolWindowStandIns&) = delete;

private:
  static BWindow* Make(const char* name) { return new ParlecStandInWindow(name); }

  struct Maker {
    BWindow* (**slot)();
    BWindow* (*stand_in)();
    BWindow* (*saved)();
  };
  Maker fMakers[5] = {{&make_filters_window, [] { return Make("Filters"); }, nullptr},
                      {&make_signatures_window, [] { return Make("Signatures"); }, nullptr},
                      {&make_stationery_window, [] { return Make("Stationery"); }, nullptr},
                      {&make_prefs_window, [] { return Make("Preferences"); }, nullptr},
                      {&make_addressbook_window, [] { return Make("Address book"); }, nullptr}};
};

#endif
