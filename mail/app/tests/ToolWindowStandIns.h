// Hidden stand-ins of the tool windows (filters, signatures, stationery,
// preferences, address book) that the test's program has no maker for,
// because it links none of the layers that make them: each window records
// what it is sent. Without the viewer's layer, the preview shows its text
// in the plain pane. The makers the test found are put back when the
// stand-ins go.
#ifndef MAIL_APP_TESTS_TOOL_WINDOW_STAND_INS_H
#define MAIL_APP_TESTS_TOOL_WINDOW_STAND_INS_H

#include "ParlecFolderViews.h"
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
    fSavedPane = parlec_make_preview_pane;
    if (!parlec_make_preview_pane.installed())
      parlec_make_preview_pane = [](ParlecPreviewShown* text, QVControl*, QVControl*) {
        return new ParlecPreviewPane(nullptr, text);
      };
  }

  ~ToolWindowStandIns()
  {
    for (Maker& maker : fMakers)
      *maker.slot = maker.saved;
    parlec_make_preview_pane = fSavedPane;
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
  decltype(parlec_make_preview_pane) fSavedPane{"parlec_make_preview_pane"};
};

#endif
