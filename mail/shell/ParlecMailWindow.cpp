/*
 * Gives the mail windows their common frame: a menu bar above a content area, the standard menus,
 * a place on the screen and the commands that need no particular window. The constructor builds
 * the gadget tree, and the first Show attaches it. Each add_menu function lowers its no_menu flag;
 * when menus open, refresh_menus updates the menus whose flag is down. It finds many items by
 * position, so the order in which the add_menu functions add items must match the indexes used
 * there. Chosen items come back to MessageReceived, which opens tool windows, passes connection
 * commands to the account window or leaves the code to QVWindow.
 */
#include "ParlecMailWindow.h"

#include <string>

#include "AppDefs.h"
#include "Application.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "Message.h"
#include "Messenger.h"
#include "ParlecAccounts.h"
#include "ParlecCharsets.h"
#include "ParlecGeneral.h"
#include "ParlecGlobals.h"
#include "ParlecLogWindow.h"
#include "ParlecMenu.h"
#include "ParlecShellServices.h"
#include "ParlecSplash.h"
#include "ParlecWindow.h"
#include "Preferences.h"
#include "QVAlert.h"
#include "QVBView.h"
#include "QVContainer.h"
#include "QVLocale.h"
#include "QVOpenGroup.h"
#include "Screen.h"

const char* parlec_tips_address = "https://www.example.com/parlec/tips.html";

namespace {

const char* const kEllipsis = "\xE2\x80\xA6";

// The result is a temporary: a caller that takes its c_str() must use it within the same
// expression.
std::string Dots(const char* text) { return std::string(text) + kEllipsis; }

// A code of 0 builds an item without a message, as for Cut and Paste. The menu owns the item, so
// the returned pointer is good for as long as the item stays in the menu.
BMenuItem* Item(BMenu* menu, uint32 id, const std::string& text, uint32 code, char shortcut = 0,
                uint32 modifiers = 0, bool enabled = true) {
  BMessage* message = code != 0 ? new BMessage(code) : nullptr;
  auto* item = new BMenuItem(qv_locale_string(id, text.c_str()), message, shortcut, modifiers);
  item->SetEnabled(enabled);
  menu->AddItem(item);
  return item;
}

// Returns the inner menu for the caller to fill, not the item that holds it. A message given here
// belongs to that item, so the submenu's title can be chosen itself, as in the Connections menu.
BMenu* Submenu(BMenu* parent, uint32 id, const std::string& text, BMessage* message = nullptr) {
  auto* menu = new BMenu(qv_locale_string(id, text.c_str()));
  parent->AddItem(new BMenuItem(menu, message));
  return menu;
}

// How long the Window menu waits for another window's lock before leaving
// that window out; two windows refreshing their menus at once never wait
// for each other for ever.
const bigtime_t kWindowLockWait = 500000;

}  // namespace

// Shift swaps the two kinds of reply. With both_set false, plain gives 'rmai' and Shift gives
// 'rmaa'; with both_set true, plain gives 'rmaa' and Shift gives 'rmai'. The modifiers carry the
// Shift state, so that the shortcut shown beside the label is the one that gives this reply. The
// last three values do the same for the "with" submenu.
ParlecReplyRule parlec_reply_rule(bool both_set, bool shift) {
  bool all = both_set != shift;
  uint32 modifiers = shift ? B_SHIFT_KEY : 0;
  if (all)
    return {1044, "Reply to all\xE2\x80\xA6", 'rmaa', modifiers, 1057, "Reply to all with\xE2\x80\xA6",
            'rmwa'};
  return {1043, "Reply to\xE2\x80\xA6", 'rmai', modifiers, 1056, "Reply to with\xE2\x80\xA6", 'rmaw'};
}

// --- Construction -----------------------------------------------------------------

ParlecMailWindow::ParlecMailWindow(QVRect<int32> frame, const char* title, bool with_menus,
                                   bool with_menu_bar, qv_window_look look, uint32 flags,
                                   uint32 workspaces)
    : QVWindow(frame, title, look, B_NORMAL_WINDOW_FEEL, flags, workspaces),
      no_menu_file(true),
      no_menu_edit(true),
      no_menu_connection(true),
      no_menu_folders(true),
      no_menu_mail(true),
      no_menu_view(true),
      no_menu_window(true),
      no_menu_help(true),
      content(nullptr),
      root(nullptr),
      toolbar(nullptr),
      menu_file(nullptr),
      menu_edit(nullptr),
      menu_connection(nullptr),
      menu_folders(nullptr),
      menu_mail(nullptr),
      menu_view(nullptr),
      menu_window(nullptr),
      menu_help(nullptr),
      menu_label(nullptr),
      menu_account(nullptr),
      menu_file_to(nullptr),
      menu_copy_to(nullptr),
      menu_encoding(nullptr),
      menu_server_status(nullptr),
      bounds(0, 0, float(frame.right - frame.left), float(frame.bottom - frame.top)),
      menu_bar(nullptr),
      root_finished(false),
      set_workspaces(true) {
  parlec_hand_cursor();
  root = new QVControl(nullptr, 0);
  root->SetOrientation(1);
  // The menus are added to menu_bar, so the bar must exist before the add_menu functions run. With
  // with_menu_bar alone the window gets an empty bar.
  if (with_menus || with_menu_bar) add_menu_bar();
  content = new QVControl(nullptr, 0);
  content->SetOrientation(1);
  content->SetBorder(QVRect<int32>(4, 4, 4, 4));
  root->AddChild(content, nullptr);
  if (with_menus) {
    add_menu_file();
    add_menu_edit();
    add_menu_connection();
    add_menu_folders();
    add_menu_mail();
    add_menu_view();
    add_menu_window();
    add_menu_help();
  }
}

ParlecMailWindow::~ParlecMailWindow() {
  // A gadget tree never attached to a container is still the window's.
  if (!root_finished) delete root;
}

void ParlecMailWindow::add_menu_bar() {
  auto* bar = new QVMenuBar(nullptr, 0);
  // Called from the constructor, root has no child yet and ChildAt(0) is null. On a root that has
  // children, the first of them is given as the place for the bar.
  root->AddChild(bar, root->ChildAt(0));
  menu_bar = bar->MenuBar();
}

// Runs its body once. The flag also tells the destructor that root has gone to the container and
// must not be deleted there. Waiting for the first Show leaves time to fill the content before it
// is attached.
void ParlecMailWindow::finish_root() {
  if (root_finished) return;
  root_finished = true;
  auto* container = new QVContainer(
      QVRect<int32>(int32(bounds.left), int32(bounds.top), int32(bounds.right), int32(bounds.bottom)),
      "view");
  container->SetContent(root);
  if (Lock()) {
    AddChild(container);
    Unlock();
  }
}

// --- Showing and placement --------------------------------------------------------

void ParlecMailWindow::Show() {
  parlec_hand_cursor();
  finish_root();
  // Read under the window's lock, since Show may come from another thread. A window already on
  // screen is left where it is, in its workspace, and is not shown twice.
  bool hidden = true;
  if (Lock()) {
    hidden = IsHidden();
    Unlock();
  }
  if (!hidden) return;
  test_position(parlec_screen_limit());
  if (Lock()) {
    // Brings the window to the workspace the user is looking at; enable_SetWorkspaces(false) keeps
    // the workspaces it already has.
    if (set_workspaces) SetWorkspaces(B_CURRENT_WORKSPACE);
    QVWindow::Show();
    Unlock();
  }
}

void ParlecMailWindow::Hide() {
  // BWindow counts its Hide calls, so a second one would need a second Show before the window came
  // back.
  if (!IsHidden()) QVWindow::Hide();
}

// Looks at the left top corner alone: a window that starts on the screen and runs past its right
// or bottom edge stays put. With a limit of (1023, 767), a window at (1100, 800) that is 400 wide
// and 300 high moves to 1023 - 400 - 7 = 616 and 767 - 300 - 7 = 460. One that starts left of or
// above the screen is put at 17 on that axis.
void ParlecMailWindow::test_position(BPoint limit) {
  BRect frame = Frame();
  BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
  BPoint where = frame.LeftTop();
  if (limit.x < frame.left)
    where.x = limit.x - (frame.right - frame.left) - 7;
  else if (screen.left > frame.left)
    where.x = 17;
  if (limit.y < frame.top)
    where.y = limit.y - (frame.bottom - frame.top) - 7;
  else if (screen.top > frame.top)
    where.y = 17;
  if (where != frame.LeftTop()) MoveTo(where);
}

void ParlecMailWindow::ScreenChanged(BRect frame, color_space mode) {
  QVWindow::ScreenChanged(frame, mode);
  // The limit comes from the new frame given here: a screen from 0 to 1023 and from 0 to 767 gives
  // (1023, 767).
  test_position(BPoint(frame.right - frame.left, frame.bottom - frame.top));
}

void ParlecMailWindow::enable_SetWorkspaces(bool on) { set_workspaces = on; }

// --- Menus ------------------------------------------------------------------------

void ParlecMailWindow::add_menu_file() {
  menu_file = new BMenu(qv_locale_string(1000, "File"));
  BMenu* fresh = Submenu(menu_file, 1001, "New");
  auto* message = new BMessage('amai');
  // The same code as Compose Message in the Mail menu, but with a "type_list" field that the other
  // item does not send.
  message->AddInt8("type_list", 1);
  fresh->AddItem(new BMenuItem(qv_locale_string(1002, Dots("Mail Message").c_str()), message));
  menu_file->AddSeparatorItem();
  Item(menu_file, 1004, Dots("Import Mailbox"), 'imma', 0, 0, false);
  menu_file->AddSeparatorItem();
  Item(menu_file, 1006, "Empty Deleted Mail Folder", 'empy');
  menu_file->AddSeparatorItem();
  Item(menu_file, 1007, Dots("Page Setup"), 'prse', 'P', B_SHIFT_KEY);
  Item(menu_file, 1008, Dots("Print"), 'prin', 'P');
  menu_file->AddSeparatorItem();
  Item(menu_file, 1010, "Quit", 'oqmi', 'Q');
  menu_bar->AddItem(menu_file);
  no_menu_file = false;
}

void ParlecMailWindow::add_menu_edit() {
  menu_edit = new BMenu(qv_locale_string(1012, "Edit"));
  Item(menu_edit, 1014, "Cut", 0, 'X', 0, false);
  Item(menu_edit, 1015, "Copy", 'COPY', 'C', 0, false);
  Item(menu_edit, 1016, "Paste", 0, 'V', 0, false);
  menu_edit->AddSeparatorItem();
  Item(menu_edit, 1017, "Select All", 'sela', 'A');
  Item(menu_edit, 1018, "Deselect All", 'dela', 'A', B_SHIFT_KEY);
  menu_edit->AddSeparatorItem();
  Item(menu_edit, 1019, Dots("Find"), 'find', 'F');
  Item(menu_edit, 1020, "Find Next", 'fiwn', 'G');
  Item(menu_edit, 1021, "Find Selection", 'fiws', 'H');
  menu_edit->AddSeparatorItem();
  Item(menu_edit, 1022, Dots("Search Message"), 'seme', 'F', B_SHIFT_KEY);
  menu_edit->AddSeparatorItem();
  BMenu* addons = Submenu(menu_edit, 2030, "Add-ons");
  ParlecShellServices& services = shell_services();
  int32 count = services.text_addons_menu(addons);
  // Submenu does not return the item that holds the new menu, so it is found as the last one in
  // the Edit menu. An item added before this line would be disabled in its place.
  if (count <= 0) menu_edit->ItemAt(menu_edit->CountItems() - 1)->SetEnabled(false);
  menu_bar->AddItem(menu_edit);
  no_menu_edit = false;
}

void ParlecMailWindow::add_menu_connection() {
  menu_connection = new BMenu(qv_locale_string(5000, "Connections"));
  // The submenus are filled with accounts by refresh_menus, at positions 0 to 2 and 4 to 6; the
  // separator is 3. Each title has a message of its own, so a command can also be given without
  // picking an account.
  Submenu(menu_connection, 5001, "Send and Receive Mail", new BMessage('rmca'));
  Submenu(menu_connection, 5002, "Receive Mail", new BMessage('rmgm'));
  Submenu(menu_connection, 5003, "Send Mail", new BMessage('rmsm'));
  menu_connection->AddSeparatorItem();
  Submenu(menu_connection, 5004, "Send and Receive News", new BMessage('rnca'));
  Submenu(menu_connection, 5005, "Receive News", new BMessage('rngm'));
  Submenu(menu_connection, 5006, "Send News", new BMessage('rnsm'));
  menu_bar->AddItem(menu_connection);
  // These keys send the same codes as the submenu titles: Command-M is 'rmca' for mail and, with
  // Shift, 'rnca' for news.
  AddShortcut('M', 0, new BMessage('rmca'));
  AddShortcut('K', 0, new BMessage('rmgm'));
  AddShortcut('J', 0, new BMessage('rmsm'));
  AddShortcut('M', B_SHIFT_KEY, new BMessage('rnca'));
  AddShortcut('K', B_SHIFT_KEY, new BMessage('rngm'));
  AddShortcut('J', B_SHIFT_KEY, new BMessage('rnsm'));
  no_menu_connection = false;
}

void ParlecMailWindow::add_menu_folders() {
  menu_folders = new BMenu(qv_locale_string(1025, "Folders"));
  Item(menu_folders, 1026, Dots("Add Folder"), 'alfo');
  Item(menu_folders, 1027, Dots("Add Sub-Folder"), 'aslf');
  Item(menu_folders, 1028, "Delete Folder", 'dflf');
  menu_folders->AddSeparatorItem();
  Item(menu_folders, 1029, "Recreate Cache", 'rifo');
  Item(menu_folders, 1030, "Copy settings to all folders", 'csfo');
  Item(menu_folders, 1031, "Mark folder as read", 'mfar');
  // Starts disabled, and refresh_menus does not enable it; a window that handles 'pofo' has to do
  // so itself.
  Item(menu_folders, 1032, Dots("Properties"), 'pofo', 0, 0, false);
  menu_bar->AddItem(menu_folders);
  no_menu_folders = false;
}

// refresh_menus relies on these positions: 1 is the reply, 10 to 12 are the "to" submenus and 14
// to 17 the "with" submenus, with separators at 9 and 13. An item inserted above them shifts the
// indexes there. The text ids 1044 and 1057 are used by parlec_reply_rule, which changes the two
// reply items in place.
void ParlecMailWindow::add_menu_mail() {
  menu_mail = new BMenu(qv_locale_string(1040, "Mail"));
  Item(menu_mail, 1042, Dots("Compose Message"), 'amai', 'N');
  Item(menu_mail, 1043, Dots("Reply to"), 'rmai', 'R');
  Item(menu_mail, 1045, Dots("Forward"), 'fmai', 'D');
  Item(menu_mail, 1046, Dots("Redirect"), 'rdma', 'D', B_SHIFT_KEY);
  Item(menu_mail, 1047, Dots("Resend"), 'smaa');
  menu_file_to = new ParlecMenu(qv_locale_string(1048, "File"), false);
  menu_mail->AddItem(new BMenuItem(menu_file_to));
  menu_copy_to = new ParlecMenu(qv_locale_string(1049, "Copy"), false);
  menu_mail->AddItem(new BMenuItem(menu_copy_to));
  Item(menu_mail, 1050, Dots("Save"), 'savm', 'S');
  Item(menu_mail, 1051, "Delete", 'dmai', 'T');
  menu_mail->AddSeparatorItem();
  Submenu(menu_mail, 1052, Dots("Compose Message to"));
  Submenu(menu_mail, 1053, Dots("Forward to"));
  Submenu(menu_mail, 1054, Dots("Redirect to"));
  menu_mail->AddSeparatorItem();
  Submenu(menu_mail, 1055, Dots("Compose Message with"));
  Submenu(menu_mail, 1056, Dots("Reply to with"));
  Submenu(menu_mail, 1058, Dots("Forward with"));
  Submenu(menu_mail, 1059, Dots("Redirect with"));
  menu_mail->AddSeparatorItem();
  parlec_fill_status_menu(Submenu(menu_mail, 1060, "Mail Status"), 1061);
  parlec_fill_priority_menu(Submenu(menu_mail, 1062, "Mail Priority"), true, 1063, 1064);
  // Left empty here, like the account submenu after it; refresh_menus has both filled each time.
  menu_label = Submenu(menu_mail, 1065, "Label Mail");
  menu_account = Submenu(menu_mail, 1066, "Mail Account");
  menu_mail->AddSeparatorItem();
  menu_server_status = Submenu(menu_mail, 1067, "Server Status");
  parlec_fill_server_status_menu(menu_server_status);
  menu_mail->AddSeparatorItem();
  Item(menu_mail, 1068, "Filter Mail", 'exfi');
  Item(menu_mail, 1069, Dots("Create Filter"), 'mkfi');
  menu_bar->AddItem(menu_mail);
  no_menu_mail = false;
}

void ParlecMailWindow::add_menu_view() {
  menu_view = new BMenu(qv_locale_string(1090, "View"));
  // Must stay first in the View menu, with Toolbar first inside it: refresh_menus reaches the
  // toolbar's mark as item 0 of item 0.
  BMenu* show = Submenu(menu_view, 1091, "Show");
  Item(show, 1092, "Toolbar", 'shtb');
  Item(show, 1093, "Preview Pane", 'shpp');
  Item(show, 1094, "Formatting Toolbar", 'shft', 0, 0, false);
  menu_view->AddSeparatorItem();
  BMenu* previous = Submenu(menu_view, 1095, "Previous");
  Item(previous, 1096, "Message", 'prme', B_UP_ARROW);
  Item(previous, 1097, "Unread Message", 'prum', B_UP_ARROW, B_SHIFT_KEY);
  previous->AddSeparatorItem();
  Item(previous, 1098, "Thread", 'prth');
  Item(previous, 1099, "Unread Thread", 'prut');
  BMenu* next = Submenu(menu_view, 1100, "Next");
  Item(next, 1101, "Message", 'nxme', B_DOWN_ARROW);
  Item(next, 1102, "Unread Message", 'nxum', B_DOWN_ARROW, B_SHIFT_KEY);
  next->AddSeparatorItem();
  Item(next, 1103, "Thread", 'nxth');
  Item(next, 1104, "Unread Thread", 'nxut');
  menu_view->AddSeparatorItem();
  menu_encoding = Submenu(menu_view, 2350, "Encoding");
  // Radio mode keeps one encoding marked at a time: choosing another takes the mark from the one
  // before.
  menu_encoding->SetRadioMode(true);
  init_encoding_menu(menu_encoding, 'chen');
  menu_bar->AddItem(menu_view);
  // Home and End have no menu item, so they are added to the window as plain shortcuts.
  AddShortcut(B_HOME, 0, new BMessage('fime'));
  AddShortcut(B_END, 0, new BMessage('lame'));
  no_menu_view = false;
}

void ParlecMailWindow::add_menu_window() {
  menu_window = new BMenu(qv_locale_string(1110, "Window"));
  Item(menu_window, 1111, Dots("Maintain Address Books"), 'fadd', 'B');
  Item(menu_window, 1113, Dots("Filters"), 'ffil');
  Item(menu_window, 1114, Dots("Preferences"), 'pref');
  Item(menu_window, 1115, Dots("Signatures"), 'fsig');
  Item(menu_window, 1116, Dots("Stationery"), 'fsta');
  Item(menu_window, 1117, Dots("Accounts"), 'acco');
  Item(menu_window, 1118, Dots("Log"), 'flog', 'L');
  // Seven commands and this separator make eight fixed items. RefreshWindowMenu deletes from index
  // 8 on, so a command added above needs a change there too.
  menu_window->AddSeparatorItem();
  menu_bar->AddItem(menu_window);
  no_menu_window = false;
}

void ParlecMailWindow::add_menu_help() {
  menu_help = new BMenu(qv_locale_string(1130, "Help"));
  Item(menu_help, 1131, Dots("On Line Help"), 'help');
  Item(menu_help, 1132, Dots("Parlec Tips & Tricks Web Page"), 'tips');
  menu_help->AddSeparatorItem();
  Item(menu_help, 1133, Dots("About Parlec"), 'abou');
  // About Add-ons, the item after this one, is at index 4, counting the separator; refresh_menus
  // enables it by that number.
  Item(menu_help, 1134, Dots("About Add-ons"), 'abad');
  menu_bar->AddItem(menu_help);
  no_menu_help = false;
}

// --- Menu refresh -----------------------------------------------------------------

void ParlecMailWindow::MenusBeginning() {
  QVWindow::MenusBeginning();
  refresh_menus((modifiers() & B_SHIFT_KEY) != 0);
}

void ParlecMailWindow::refresh_menus(bool shift) {
  ParlecShellServices& services = shell_services();
  if (!no_menu_help && services.addon_lists_exist()) {
    int32 count = services.count_addons();
    menu_help->ItemAt(4)->SetEnabled(count > 0);
  }

  if (!no_menu_mail) {
    services.folder_menu(menu_file_to, 'fiai');
    services.folder_menu(menu_copy_to, 'coai');
    // Without the shared object, a local one does the filling and goes away at the end of this
    // block.
    ParlecGeneral* filler = general;
    ParlecGeneral local;
    if (filler == nullptr) filler = &local;
    filler->update_menu_label(menu_label);
    filler->update_menu_mail_account(menu_account, true);

    // Both preferences must be set for "reply to all" to be the plain reply; without preferences
    // it is the one under Shift.
    bool both = preferences != nullptr && preferences->alert_reply_sender_all != 0 &&
                preferences->alert_reply_sender_all_default != 0;
    ParlecReplyRule rule = parlec_reply_rule(both, shift);
    BMenuItem* reply = menu_mail->ItemAt(1);
    reply->SetLabel(qv_locale_string(rule.label_id, rule.label));
    // The code is changed inside the message the item already has, so label, command and shortcut
    // switch together.
    if (reply->Message() != nullptr) reply->Message()->what = rule.code;
    reply->SetShortcut('R', rule.modifiers);

    int32 favourites = services.count_favorites();
    // In the order of items 10 to 12: compose, forward, redirect. With no favourites the items are
    // disabled, but their submenus are still refreshed, so that old entries need not stay.
    const uint32 kFavouriteCodes[] = {'nmto', 'fmat', 'rdmt'};
    for (int32 i = 0; i < 3; i++) {
      BMenuItem* item = menu_mail->ItemAt(10 + i);
      item->SetEnabled(favourites > 0);
      services.favorites_menu(item->Submenu(), kFavouriteCodes[i]);
    }
    int32 stationery = services.count_stationery();
    // In the order of items 14 to 17. The second code comes from the reply rule, so "Reply with"
    // follows the same Shift and preference choice as the reply item.
    const uint32 kStationeryCodes[] = {'nmwi', rule.with_code, 'fmaw', 'rdmw'};
    for (int32 i = 0; i < 4; i++) {
      BMenuItem* item = menu_mail->ItemAt(14 + i);
      item->SetEnabled(stationery > 0);
      services.stationery_menu(item->Submenu(), kStationeryCodes[i]);
    }
    menu_mail->ItemAt(15)->SetLabel(qv_locale_string(rule.with_id, rule.with_label));
  }

  if (!no_menu_view && toolbar != nullptr)
    menu_view->ItemAt(0)->Submenu()->ItemAt(0)->SetMarked(!toolbar->IsHidden());

  if (!no_menu_window) RefreshWindowMenu();

  // Each row gives a submenu's position, the code for its entries and the directions it covers:
  // position 1, 'rmgm', asks for receiving and not sending. Without a list of news accounts the
  // news submenus are disabled; without a list of mail accounts the mail submenus stay as they
  // are.
  if (!no_menu_connection) {
    struct {
      int32 position;
      uint32 code;
      bool receive, send, news;
    } const kItems[] = {{0, 'rmca', true, true, false}, {1, 'rmgm', true, false, false},
                        {2, 'rmsm', false, true, false}, {4, 'rnca', true, true, true},
                        {5, 'rngm', true, false, true},  {6, 'rnsm', false, true, true}};
    for (const auto& entry : kItems) {
      BMenu* submenu = menu_connection->ItemAt(entry.position)->Submenu();
      if (submenu == nullptr) continue;
      if (!entry.news && liste_mail_accounts != nullptr)
        liste_mail_accounts->construit_menu(submenu, entry.code, entry.receive, entry.send);
      else if (entry.news && liste_news_accounts != nullptr)
        liste_news_accounts->construit_menu(submenu, entry.code, entry.receive, entry.send);
      else if (entry.news)
        submenu->SetEnabled(false);
    }
  }
}

// Rebuilds the part after the eight fixed items. RemoveItem gives the item back to the caller, so
// each one is deleted here, from index 8 until eight are left. With no application object the menu
// ends there.
void ParlecMailWindow::RefreshWindowMenu() {
  while (menu_window->CountItems() > 8) delete menu_window->RemoveItem(int32(8));
  if (be_app == nullptr) return;
  for (int32 i = 0; i < be_app->CountWindows(); i++) {
    BWindow* window = be_app->WindowAt(i);
    // The lock is needed to read the title and the state of a window that runs on another thread.
    // One that is busy for half a second is missing from the menu until the next refresh.
    if (window == nullptr || window->LockWithTimeout(kWindowLockWait) != B_OK) continue;
    if (!window->IsHidden()) {
      auto* message = new BMessage('shwi');
      message->AddPointer("pt_window", window);
      // The messenger is what the 'shwi' handler uses: unlike the pointer, it can tell that its
      // window is gone.
      message->AddMessenger("window", BMessenger(window));
      auto* item = new BMenuItem(window->Title(), message);
      item->SetMarked(window->IsActive());
      menu_window->AddItem(item);
    }
    window->Unlock();
  }
}

// --- Commands ---------------------------------------------------------------------

void ParlecMailWindow::ShowToolWindow(BWindow* window) {
  if (window == nullptr) return;
  if (auto* tool = dynamic_cast<ParlecWindow*>(window)) {
    tool->Show();
    return;
  }
  if (!window->Lock()) return;
  if (window->IsHidden())
    window->Show();
  else
    window->Activate(true);
  window->Unlock();
}

void ParlecMailWindow::OpenPage(const char* address) {
  ParlecShellServices& services = shell_services();
  status_t status = services.open_web_page(address);
  // B_ALREADY_RUNNING counts as success: the handler was running before the call, so one is
  // installed and the alert would be wrong.
  if (status == B_OK || status == B_ALREADY_RUNNING) return;
  auto* alert = new QVAlert(
      qv_locale_string(2130, "There is no installed handler for 'text/html'."),
      qv_locale_string(1, "OK"), nullptr, nullptr, nullptr, this);
  alert->Go();
}

void ParlecMailWindow::MessageReceived(BMessage* message) {
  switch (message->what) {
    case 'abad':
      if (fenetre_addon != nullptr) {
        ShowToolWindow(fenetre_addon);
      } else {
        // Opened on first use and remembered. If the service returns null, the next choice of the
        // item tries again.
        fenetre_addon = shell_services().open_addon_window();
      }
      return;
    // No pointer is kept: a BWindow deletes itself when it quits.
    case 'abou': new ParlecAboutBoxWindow(); return;
    case 'acco': ShowToolWindow(fenetre_account); return;
    case 'fadd': ShowToolWindow(fenetre_addressbook); return;
    case 'ffil': ShowToolWindow(fenetre_filtres); return;
    case 'flog': ShowToolWindow(fenetre_log); return;
    case 'fsig': ShowToolWindow(fenetre_signatures); return;
    case 'fsta': ShowToolWindow(fenetre_stationery); return;
    case 'pref': ShowToolWindow(prefs); return;
    case 'find':
      shell_services().open_finder_window(this);
      return;
    case 'seme':
      shell_services().open_searcher_window(false);
      return;
    case 'help': {
      // The folder of the program, however long, then the page.
      std::string address = std::string("file://") +
                            (chemin_appli.Text() != nullptr ? chemin_appli.Text() : "") +
                            "index.html";
      OpenPage(address.c_str());
      return;
    }
    case 'tips': OpenPage(parlec_tips_address); return;
    case 'rmca':
    case 'rmgm':
    case 'rmsm':
    case 'rnca':
    case 'rngm':
    case 'rnsm':
      // The message is passed on whole, with the fields its menu entry put in it, so titles,
      // shortcuts and account entries take the same way. Without an account window the command is
      // dropped.
      if (fenetre_account != nullptr) BMessenger(fenetre_account).SendMessage(message);
      return;
    case 'shtb':
      if (toolbar != nullptr) {
        // Turns the present state round, then has the layout worked out again for the changed
        // space. The menu's mark follows at the next refresh.
        toolbar->Hide(!toolbar->IsHidden());
        toolbar->ResetLayout(true, false);
      }
      return;
    case 'shwi': {
      // The window is reached through its messenger: one closed since the
      // menu was built fails the lock and nothing happens.
      BMessenger target;
      if (message->FindMessenger("window", &target) != B_OK) return;
      if (target.LockTargetWithTimeout(B_INFINITE_TIMEOUT) != B_OK) return;
      BLooper* looper = nullptr;
      target.Target(&looper);
      if (auto* window = dynamic_cast<BWindow*>(looper)) {
        if (window->IsHidden())
          window->Show();
        else
          window->Activate(true);
      }
      // The lock taken through the messenger is released on the looper itself, so it is given back
      // even when the target is not a window.
      if (looper != nullptr) looper->Unlock();
      return;
    }
    case 'wolf':
      if (be_app != nullptr) be_app->PostMessage('wolf');
      return;
    // These codes end here and do not reach QVWindow. A window that shows messages has to handle
    // them in its own MessageReceived before calling this one.
    case 'fime':
    case 'lame':
    case 'netr':
    case 'nxme':
    case 'nxth':
    case 'nxum':
    case 'nxut':
    case 'prme':
    case 'prth':
    case 'prtr':
    case 'prum':
    case 'prut':
    case 'shpp': return;
    default: QVWindow::MessageReceived(message); return;
  }
}
