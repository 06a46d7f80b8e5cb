// ParlecMailsWindow: the mail client's main window, a shared menu window
// whose content is ParlecView_file. It adds the folder tree's keyboard
// shortcuts, the enabling of the menu items before a menu opens, the
// routing of commands to its view and the quit protocol.
#ifndef PARLEC_MAILS_WINDOW_H
#define PARLEC_MAILS_WINDOW_H

#include <vector>

#include "ParlecMailWindow.h"

class ParlecView_file;

// What the menu enabling reads: F the selected folder row (-1 none), M the
// selected message row (-1 none), S the number of selected messages, P the
// preview pane open, N the rows of the message list, and the rest of the
// live state the conditions name.
struct ParlecMenuState {
  int32 F = -1, M = -1, S = 0;
  bool P = false;
  int32 N = 0;
  bool preview_selection = false;    // the preview text has a selection
  bool preview_searched = false;     // the preview text holds an earlier search
  bool sent_selected = false;        // a selected message has status 4
  int32 favorites = 0, stationery = 0, active_filters = 0;
  bool control = false;              // the Control key is held
};

// One item of a shared menu by its position: 0 File, 1 Edit, 2 Connections,
// 3 Folders, 4 Mail, 5 View; positions count separators.
struct ParlecMenuEnabling {
  int32 menu;
  int32 position;
  bool enabled;
};

// Whether each listed item is enabled, as a pure function of the state.
std::vector<ParlecMenuEnabling> parlec_menu_enabling(const ParlecMenuState& state);

// The keyboard shortcuts of the folder tree, held with Command and Option:
// the key and the code it sends.
struct ParlecFolderShortcut {
  uint32 key;
  uint32 code;
};
extern const ParlecFolderShortcut parlec_folder_shortcuts[6];

class ParlecMailsWindow : public ParlecMailWindow {
public:
  explicit ParlecMailsWindow(QVRect<int32> frame);
  ~ParlecMailsWindow() override;

  void MessageReceived(BMessage* message) override;
  bool QuitRequested() override;
  void MenusBeginning() override;
  // Shows a hidden window kept on screen, activates a shown one; the
  // folder tree takes the focus.
  void Show() override;

  // The live menu state.
  ParlecMenuState menu_state();

  ParlecView_file* view;
  bool trash_handled;
  // The answer of the quit question while a transfer runs (tests): null
  // asks the user.
  static int32 (*ask_quit)(BWindow* parent);
  // Empties Deleted Mail (parlec_vider_poubelle; tests replace it): true
  // when the emptying started, `cancelled` set when the user cancelled.
  static bool (*vider_poubelle)(bool quitting, bool* cancelled);
};



#endif
