/*
 * Runs the main mail window: it builds the view, passes messages on, sets which menu entries can
 * be used and decides whether the program may quit. An incoming message goes to the account
 * window, is handled here, is posted to the view or falls to the base class, in that order. When
 * the menus open, a snapshot of the selections is turned into a table of entries, which is then
 * applied to the real menus. A quit request passes the transfer question and the emptying of
 * Deleted Mail before the application is told, and the window itself agrees to close only once
 * on_quitte is set.
 */
#include "ParlecMailsWindow.h"
#include "ParlecTrash.h"

#include <mutex>

#include "Application.h"
#include "InterfaceDefs.h"
#include "Menu.h"
#include "MenuItem.h"
#include "ParlecBroadcasts.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecFolderViews.h"
#include "ParlecGlobals.h"
#include "ParlecMainLists.h"
#include "ParlecShellServices.h"
#include "ParlecView_file.h"
#include "ParlecWindow.h"
#include "QVAlert.h"
#include "QVGroupExpander.h"
#include "Preferences.h"
#include "QVLocale.h"
#include "Screen.h"

const ParlecFolderShortcut parlec_folder_shortcuts[6] = {
    {B_UP_ARROW, 'prfo'}, {B_DOWN_ARROW, 'nxfo'}, {B_HOME, 'tofo'},
    {B_END, 'bofo'},      {B_RIGHT_ARROW, 'exfo'}, {B_LEFT_ARROW, 'cofo'},
};

namespace {

// The answer is the index of the button pressed, 0 for "No" and 1 for "Yes". QuitRequested takes 0
// as a refusal, so the order of the buttons matters.
int32 AskQuit(BWindow* parent)
{
  auto* alert = new QVAlert(
      qv_locale_string(100, "You are sending/receiving e-mail. Do you really want to quit?"),
      qv_locale_string(4, "No"), qv_locale_string(3, "Yes"), nullptr, nullptr,
      dynamic_cast<QVWindow*>(parent));
  return alert->Go();
}

}  // namespace

// QuitRequested asks through this pointer rather than calling AskQuit itself, so another function
// of the same form can take its place.
int32 (*ParlecMailsWindow::ask_quit)(BWindow* parent) = AskQuit;
bool (*ParlecMailsWindow::vider_poubelle)(bool quitting, bool* cancelled) = parlec_vider_poubelle;

// Works from the state alone and touches no menu. A position is the entry's index in its menu,
// counted from 0, so inserting an entry or a separator shifts the numbers after it. Entries not in
// the table keep the state they have. With F = 4, M = -1 and S = 0, Folders 1 and 2 are on since 4
// > 3, while File 6 is off for want of a current message.
std::vector<ParlecMenuEnabling> parlec_menu_enabling(const ParlecMenuState& s)
{
  // F and M are row indexes with -1 for none, so 0 is a real choice; S is a count, so it must be
  // above 0.
  const bool f = s.F >= 0, m = s.M >= 0, sel = s.S > 0;
  enum { File, Edit, Connections, Folders, Mail, View };
  return {
      {File, 2, f},
      {File, 6, f && m && s.P},
      {File, 7, f && m && s.P},
      {Edit, 1, m && s.P && s.preview_selection},
      {Edit, 7, s.P},
      {Edit, 8, f && m && s.P && s.preview_searched},
      {Edit, 9, f && m && s.P && s.preview_selection},
      {Edit, 13, f && m && s.P},
      {Folders, 1, s.F > 3},
      {Folders, 2, s.F > 3},
      {Folders, 4, f},
      {Folders, 5, f},
      {Folders, 6, f},
      {Folders, 7, f},
      {Mail, 1, sel},
      {Mail, 2, sel},
      {Mail, 3, sel},
      {Mail, 4, sel && s.sent_selected},
      {Mail, 5, sel},
      {Mail, 6, sel},
      {Mail, 7, sel},
      {Mail, 8, sel},
      {Mail, 11, sel && s.favorites > 0},
      {Mail, 12, sel && s.favorites > 0},
      {Mail, 15, sel && s.stationery > 0},
      {Mail, 16, sel && s.stationery > 0},
      {Mail, 17, sel && s.stationery > 0},
      {Mail, 19, sel},
      {Mail, 20, sel},
      {Mail, 21, sel},
      {Mail, 24, sel},
      {Mail, 26, s.control || (sel && s.active_filters > 0)},
      {Mail, 27, s.S >= 1},
      {View, 2, s.F > -1 && s.N >= 1},
      {View, 3, s.F > -1 && s.N >= 1},
      {View, 5, s.P && f && s.S >= 1 && s.N > 0},
  };
}

ParlecMailsWindow::ParlecMailsWindow(QVRect<int32> frame)
    : ParlecMailWindow(frame, "Vandoral Parlec 3.0", true, true, B_TITLED_WINDOW_LOOK,
                       B_NO_WORKSPACE_ACTIVATION, start_workspace),
      view(nullptr),
      trash_handled(false)
{
  enable_SetWorkspaces(false);
  // The notice of changed accounts reaches the main window's folder tree.
  set_receiver_test(kReceiverMails, [](BWindow* window) {
    return dynamic_cast<ParlecMailsWindow*>(window) != nullptr;
  });
  SetSizeLimits(550, 5000, 200, 5000);
  view = new ParlecView_file();
  content->AddChild(view, nullptr);
  if (preferences != nullptr)
    view->poids(preferences->index_sep_file_g, preferences->index_sep_file_d,
                preferences->index_sep_preview_h, preferences->index_sep_preview_b,
                preferences->index_sep_preview_p != 0);
  // The shortcuts are aimed at the folder tree, so the view has to exist before this loop.
  for (const ParlecFolderShortcut& shortcut : parlec_folder_shortcuts)
    AddShortcut(shortcut.key, B_COMMAND_KEY | B_OPTION_KEY, new BMessage(shortcut.code),
                view->liste_dossiers);
  fenetre_Parlec = this;
  Show();
  // Show has started the window's own thread, so from here the view is reached under the window's
  // lock.
  if (Lock()) {
    view->set_targets();
    Unlock();
  }
  enable_SetWorkspaces(true);
}

ParlecMailsWindow::~ParlecMailsWindow()
{
  liste_fenetres.RemoveItem(this);
  // Cleared only if it still points here, so that another window registered since is not
  // forgotten.
  if (fenetre_Parlec == this)
    fenetre_Parlec = nullptr;
}

void ParlecMailsWindow::Show()
{
  if (IsHidden()) {
    BScreen screen(this);
    BRect frame = screen.Frame();
    // A BRect's width is one less than its pixels: a screen 1024 wide has a frame from 0 to 1023
    // and Width() 1023, hence the + 1.
    test_position(BPoint(frame.Width() + 1, frame.Height() + 1));
    ParlecMailWindow::Show();
  } else {
    Activate(true);
  }
  if (view != nullptr && view->liste_dossiers != nullptr)
    view->liste_dossiers->MakeFocus(true);
}

void ParlecMailsWindow::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'rmca':
    case 'rmgm':
    case 'rmsm':
      // With no account window open, these messages are dropped.
      if (fenetre_account != nullptr)
        fenetre_account->PostMessage(message);
      return;
    case 'oqmi': PostMessage(B_QUIT_REQUESTED); return;
    case 'empy': {
      bool cancelled = false;
      // Nothing follows the emptying here, so the cancelled answer is not looked at.
      vider_poubelle(false, &cancelled);
      return;
    }
    default: break;
  }
  bool redraw_only = message->HasBool("redraw_only");
  if (view != nullptr && message->what != 'rmca' && message->what != 'empy' &&
      parlec_view_route(message->what, redraw_only) >= 0) {
    // Posted with the view as its handler, so it is dealt with in a later turn of this window's
    // loop, not before this call returns.
    PostMessage(message, view);
    return;
  }
  ParlecMailWindow::MessageReceived(message);
}

ParlecMenuState ParlecMailsWindow::menu_state()
{
  ParlecMenuState state;
  if (view == nullptr)
    return state;
  state.F = view->liste_dossiers->CurrentSelection();
  state.M = view->liste_archives->CurrentSelection();
  state.S = view->liste_archives->CountSelectedItems();
  state.N = view->liste_archives->CountItems();
  state.P = view->expander != nullptr && view->expander->Value();
  ParlecShellServices& services = shell_services();
  state.favorites = services.count_favorites();
  state.stationery = services.count_stationery();
  // Reads the keys held at the moment the menus open; with Control down, Mail 26 is on even
  // without a selected message.
  state.control = (modifiers() & B_CONTROL_KEY) != 0;
  return state;
}

void ParlecMailsWindow::MenusBeginning()
{
  ParlecMailWindow::MenusBeginning();
  // The order must match the menu numbers in parlec_menu_enabling, which index this array.
  BMenu* menus[6] = {menu_file, menu_edit, menu_connection, menu_folders, menu_mail, menu_view};
  for (const ParlecMenuEnabling& item : parlec_menu_enabling(menu_state())) {
    BMenu* menu = menus[item.menu];
    if (menu == nullptr)
      continue;
    BMenuItem* entry = menu->ItemAt(item.position);
    if (entry != nullptr)
      entry->SetEnabled(item.enabled);
  }
}

// True comes only when on_quitte is set. Otherwise, even after the user agrees, the window stays
// open and the application receives the quit request.
bool ParlecMailsWindow::QuitRequested()
{
  parlec_hand_cursor();
  bool transferring;
  {
    // Held just long enough to read both flags together; the question below may wait long for the
    // user and must not keep this lock.
    std::lock_guard<std::mutex> hold(transfer_lock());
    transferring = send_mail_en_cours || check_mail_en_cours;
  }
  if (transferring) {
    if (on_quitte)
      return true;
    if (ask_quit(this) == 0)
      return false;
  }
  if (on_quitte)
    return true;
  // Reset on each attempt, so that true stands only for an emptying that ran and was not
  // cancelled.
  trash_handled = false;
  // The check timer stays quiet while Deleted Mail is emptied; a cancel
  // there puts it back as it was, so that automatic checking goes on.
  bool timer_was = dont_call_timer;
  dont_call_timer = true;
  bool cancelled = false;
  vider_poubelle(true, &cancelled);
  if (cancelled) {
    dont_call_timer = timer_was;
    return false;
  }
  trash_handled = true;
  // Looked at again because quitting may have begun while the emptying ran; the application then
  // needs no second request.
  if (on_quitte)
    return true;
  be_app->PostMessage(B_QUIT_REQUESTED);
  return false;
}
