// ParlecMailWindow: the base of the windows with the shared menu bar (main
// window, viewer, composer, search result, address book). It gives them a
// root group holding the menu bar and a content group, the eight shared
// menus each built by its own operation, the refresh of those menus each
// time the menu bar opens, the commands that do not depend on the window,
// and placement on show and on screen change.
#ifndef PARLEC_MAIL_WINDOW_H
#define PARLEC_MAIL_WINDOW_H

#include "Point.h"
#include "QVRect.h"
#include "QVWindow.h"
#include "Rect.h"

class BMenu;
class BMenuBar;
class ParlecMenu;
class QVControl;
class QVOpenGroup;

// What the reply items say and send, by the preferences "alert reply
// sender/all" and "alert reply sender/all_default" (`both_set` when both are
// on) and the Shift key.
struct ParlecReplyRule {
  uint32 label_id;
  const char* label;
  uint32 code;
  uint32 modifiers;  // of the Command-R shortcut
  uint32 with_id;
  const char* with_label;
  uint32 with_code;
};
ParlecReplyRule parlec_reply_rule(bool both_set, bool shift);

// The address of the maker's tips page, which the Help menu opens.
extern const char* parlec_tips_address;

class ParlecMailWindow : public QVWindow {
public:
  ParlecMailWindow(QVRect<int32> frame, const char* title, bool with_menus, bool with_menu_bar,
                   qv_window_look look, uint32 flags, uint32 workspaces);
  ~ParlecMailWindow() override;

  void MessageReceived(BMessage* message) override;
  void ScreenChanged(BRect frame, color_space mode) override;
  // Brings the menus up to date before the menu bar opens.
  void MenusBeginning() override;
  // Attaches the gadget tree on the first show; shows a hidden window,
  // placed and (unless turned off) on the current workspace. A visible
  // window is left as it is.
  void Show() override;
  // Hides the window when it is visible; a hidden window is left alone.
  void Hide() override;

  void add_menu_bar();
  void add_menu_file();
  void add_menu_edit();
  void add_menu_connection();
  void add_menu_folders();
  void add_menu_mail();
  void add_menu_view();
  void add_menu_window();
  void add_menu_help();
  void finish_root();
  // As ParlecWindow's rule, and a window left of or above the screen comes
  // to 17.
  void test_position(BPoint limit);
  void enable_SetWorkspaces(bool on);
  // The refresh of MenusBeginning, with the Shift key held or not.
  void refresh_menus(bool shift);

  bool no_menu_file, no_menu_edit, no_menu_connection, no_menu_folders, no_menu_mail,
      no_menu_view, no_menu_window, no_menu_help;
  QVControl* content;
  QVControl* root;
  QVOpenGroup* toolbar;
  BMenu *menu_file, *menu_edit, *menu_connection, *menu_folders, *menu_mail, *menu_view,
      *menu_window, *menu_help;
  BMenu* menu_label;
  BMenu* menu_account;
  ParlecMenu* menu_file_to;
  ParlecMenu* menu_copy_to;
  BMenu* menu_encoding;
  BMenu* menu_server_status;
  BRect bounds;
  BMenuBar* menu_bar;
  bool root_finished;
  bool set_workspaces;

private:
  void OpenPage(const char* address);
  void ShowToolWindow(BWindow* window);
  void RefreshWindowMenu();
};

#endif
