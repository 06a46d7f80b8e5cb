/*
 * Builds and runs the window in which a mail message, news article or stationery is written. Each
 * constructor goes through the same path: Start records what is being written and builds the menus
 * and controls, affiche_message and the stationery fill them, and verification_champs reveals the
 * address rows that got text. Then ShowAndAnnounce starts the window's thread and MarkBuilt
 * records the composer as open. From then on commands arrive in MessageReceived, where Route
 * decides between this window and the shared one. The hook set by install_writer_window picks the
 * constructor for a request.
 */
#include "ParlecWriter_Window.h"

#include <cstring>
#include <string>

#include "AppDefs.h"
#include "Application.h"
#include "Clipboard.h"
#include "InterfaceDefs.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "Message.h"
#include "ParlecAddOnLists.h"
#include "ParlecAddressSelectorIcon.h"
#include "ParlecAccounts.h"
#include "ParlecApp.h"
#include "ParlecBroadcasts.h"
#include "ParlecCharsets.h"
#include "ParlecDestString.h"
#include "ParlecEnclosuresList.h"
#include "ParlecEnclosuresTabGroup.h"
#include "ParlecGeneral.h"
#include "ParlecListOpeners.h"
#include "ParlecOpenFiles.h"
#include "ParlecMessageOpeners.h"
#include "ParlecGlobals.h"
#include "ParlecMail.h"
#include "ParlecMenuToolBarIcon.h"
#include "ParlecNewsDestWindow.h"
#include "ParlecSignatures.h"
#include "ParlecWidgets.h"
#include "ParlecWrappers.h"
#include "ParlecWriterGadgets.h"
#include "Preferences.h"
#include "QVBTextView.h"
#include "QVLocale.h"
#include "QVOpenGroup.h"
#include "QVSeparator.h"
#include "QVTabGroup.h"
#include "WSTextView.h"

// Starts out null, so a caller has to test it before calling through it.
bool (*parlec_writer_fill)(ParlecWriter_Window* window, entry_ref* ref, int8 mode, long sel_start, long sel_end,
                           signed char reply_all) = nullptr;

namespace {

// A free function because the constructors need the frame for their base class, before any member
// of the window exists. Without preferences it falls back to a fixed frame whose sides differ by
// 599 and 499. The casts drop any fraction of the stored coordinates.
QVRect<int32> WriterFrame()
{
  if (preferences == nullptr)
    return QVRect<int32>(100, 100, 699, 599);
  const BRect& f = preferences->frame_writer_window;
  return QVRect<int32>(int32(f.left), int32(f.top), int32(f.right), int32(f.bottom));
}

// The menu owns the new item and the item owns its message, so neither is deleted by the caller.
// The item is returned for callers that change it further, as construction does to disable the
// sending commands.
BMenuItem* Item(BMenu* menu, uint32 id, const char* label, uint32 code, char shortcut = 0, uint32 modifiers = 0)
{
  auto* item = new BMenuItem(qv_locale_string(id, label), new BMessage(code), shortcut, modifiers);
  menu->AddItem(item);
  return item;
}

// Positions count separators too: in the Edit menu 0 is Undo, 1 a separator and 2 Cut. Adding or
// moving an item in construction therefore shifts the numbers used in MenusBeginning. A null menu
// or a position past the end is ignored.
void Enable(BMenu* menu, int32 position, bool on)
{
  if (menu == nullptr)
    return;
  if (BMenuItem* item = menu->ItemAt(position))
    item->SetEnabled(on);
}

// The cast selects the RemoveItem that takes an index and returns the item; a plain 0 could also
// be read as a null pointer. A removed item no longer belongs to the menu, so it has to be deleted
// here.
void EmptyMenu(BMenu* menu)
{
  while (BMenuItem* item = menu->RemoveItem(int32(0)))
    delete item;
}

// The preference that shows an address row in a composer of `kind`; null
// for a row that kind never shows.
const int8* RowPreference(int32 row, signed char kind)
{
  // Null is returned only when there are no preferences at all. A row the kind never shows gets
  // the address of a constant zero instead, and AddressRow hides the row in both cases.
  if (preferences == nullptr)
    return nullptr;
  // Static, because its address is handed to the caller and must outlive the call.
  static const int8 kNever = 0;
  if (kind == 0) {
    switch (row) {
      case 0: return &preferences->fielddisplayedtomail;
      case 1: return &preferences->fielddisplayedccmail;
      case 2: return &preferences->fielddisplayedbccmail;
      case 3: return &preferences->fielddisplayedreplytomail;
      default: return &kNever;
    }
  }
  // Reached for every kind but 0. To (row 0) and Bcc (row 2) have no case, so an article starts
  // with both hidden.
  switch (row) {
    case 1: return &preferences->fielddisplayedccnews;
    case 3: return &preferences->fielddisplayedreplytonews;
    case 4: return &preferences->fielddisplayednewsgroupnews;
    case 5: return &preferences->fielddisplayedfollowuptonews;
    default: return &kNever;
  }
}

// What each command code belongs to; codes not listed go to the shared
// window.
const char* Route(uint32 code)
{
  // MessageReceived looks only at whether the result is null; the name itself is just kept in
  // last_route. A new command of this window must be listed here, or it goes to the shared window
  // and run_command is not asked. The style buttons' codes are absent because those buttons target
  // the text view directly.
  switch (code) {
    case 'send': case 'senl': case 'sadr': case 'sast': case 'smaa': case 'dmai': case 'savm': case 'rsma':
    case 'prse': case 'prin': case 'mkfi': case 'amai': case 'nmto': case 'nmwi': case 'fmat': case 'fmaw':
    case 'rdmt': case 'rdmw': case 'rmaw':
      return "message";
    case 'UNDO': case 'CCUT': case 'COPY': case 'PSTE': case 'paqu': case 'sela': case 'dela': case 'TSEL':
    case 'find': case 'finw': case 'fiwn': case 'fiws': case 'doqo': case 'udoq': case 'pasi': case 'stsi':
    case 'adte': case 'sead': case 'pows': case 'WsBC': case 'WStp': case 'oURL': case 'scrp': case 'ifas':
    case 'iads': case 'igps':
      return "editing";
    case 'chdt': case 'chdc': case 'chdb': case 'chdr': case 'chdn': case 'chdf': case 'shtb': case 'shft':
    case 'chac': case 'seam': case 'sean': case 'pri0': case 'pri1': case 'pri2': case 'pri3': case 'pri4':
    case 'prip': case 'prim': case 'modi': case 'mosu': case 'adds': case 'chen': case 'upsi': case 'upac':
    case 'upma': case 'brpf': case 'ajod': case 'daus': case 'DATA': case '_RRC': case 'seta': case 'adet':
    case 'reet': case 'adde': case 'aden': case 'inse': case 'reme': case 'slen':
      return "fields";
    case 'bhqx': case 'ba64': case 'uuen':
      return "ignored";
    default:
      return nullptr;
  }
}

}  // namespace

// The states follow the order of BTextView's undo_state, so the tables must keep it. The locale
// ids run in step with them: state 3 gives 2138, "Undo Paste", or with redo 2144, "Redo Paste". A
// state outside 0 to 5 is shown as state 0.
const char* ParlecWriter_Window::undo_label(int32 state, bool redo)
{
  static const char* const kUndo[] = {"Can't Undo", "Undo Typing", "Undo Cut",
                                      "Undo Paste", "Undo Clear",  "Undo Drop"};
  static const char* const kRedo[] = {"Can't Redo", "Redo Typing", "Redo Cut",
                                      "Redo Paste", "Redo Clear",  "Redo Drop"};
  if (state < 0 || state > 5)
    state = 0;
  return redo ? qv_locale_string(2141 + uint32(state), kRedo[state])
              : qv_locale_string(2135 + uint32(state), kUndo[state]);
}

// --- Constructors ---------------------------------------------------------------------------

void ParlecWriter_Window::Start(signed char kind_, int8 origin_, const entry_ref* file, bool reply_copy,
                                bool stationery)
{
  // These members must be set before construction runs: it reads stationery_save to disable
  // sending, and origin and message_ref to choose how the enclosures view is made.
  kind = kind_;
  origin = origin_;
  stationery_save = stationery;
  if (file != nullptr) {
    // Each member gets its own copy, as the destructor deletes both. Only the constructor that
    // takes a mode asks for source_ref.
    message_ref = new entry_ref(*file);
    if (reply_copy)
      source_ref = new entry_ref(*file);
  }
  construction(kind);
}

void ParlecWriter_Window::FocusBody()
{
  // Through the gadget that holds the text, so that its frame shows the
  // focus; the text view alone would take the keys with its frame unlit.
  if (text_scroll != nullptr)
    text_scroll->MakeFocus(true);
  else
    text_view->MakeFocus(true);
}

// Show starts the window's own thread, so the focus may be set only under the lock; if locking
// fails, that step is skipped and the application is still told. Replies put the caret at the
// start of the body, while new messages start in the To or newsgroup field, depending on the kind.
void ParlecWriter_Window::ShowAndAnnounce(bool focus_text)
{
  Show();
  if (Lock()) {
    if (focus_text) {
      text_view->Select(0, 0);
      FocusBody();
    } else if (kind == 0 && to_field != nullptr) {
      to_field->MakeFocus(true);
    } else if (kind == 1 && newsgroups_field != nullptr) {
      newsgroups_field->MakeFocus(true);
    }
    Unlock();
  }
  be_app_messenger.SendMessage('adww');
}

// With stationery true the window edits a stationery: Start passes the flag on, construction then
// disables Send, Send Later and Save as Draft, and the default stationery is not applied.
ParlecWriter_Window::ParlecWriter_Window(signed char kind_, bool stationery)
    : ParlecMailWindow(WriterFrame(), qv_locale_string(2050, "New Message"), false, true, B_TITLED_WINDOW_LOOK,
                       0, B_CURRENT_WORKSPACE)
{
  Start(kind_, PARLEC_ORIGIN_NEW, nullptr, false, stationery);
  affiche_message(nullptr, 1, 0, 0, -1);
  // The default stationery; one named by the preferences that is not in
  // the stationery list leaves the message empty.
  if (!stationery && preferences != nullptr && preferences->defaultstationery != 0)
    if (StationeryData* found = retourne_stationery(preferences->defaultstationerynom.Text())) {
      // A copy, so that the call works on a ref of its own and not on the one held by the
      // stationery list.
      entry_ref chosen = *found->reference;
      affiche_message_stationery(&chosen);
    }
  // Has to follow the filling, since it looks at what the fields contain.
  verification_champs();
  subject_field->SetMessage('mosu');
  ShowAndAnnounce(false);
  // Cleared after all the filling, so that text put in by the program does not make a fresh
  // message count as changed.
  modified = false;
  MarkBuilt();
}

// Starts from the given stationery and not from the default one of the preferences.
ParlecWriter_Window::ParlecWriter_Window(signed char kind_, entry_ref stationery)
    : ParlecMailWindow(WriterFrame(), qv_locale_string(2050, "New Message"), false, true, B_TITLED_WINDOW_LOOK,
                       0, B_CURRENT_WORKSPACE)
{
  Start(kind_, PARLEC_ORIGIN_NEW, nullptr, false, false);
  affiche_message(nullptr, 1, 0, 0, -1);
  affiche_message_stationery(&stationery);
  verification_champs();
  subject_field->SetMessage('mosu');
  ShowAndAnnounce(false);
  // Unlike a plain new message, one made from a chosen stationery counts as changed from the
  // start.
  modified = true;
  MarkBuilt();
}

// The null selects the constructor that takes the stationery by pointer, where it means that none
// is applied.
ParlecWriter_Window::ParlecWriter_Window(signed char kind_, entry_ref file, long sel_start, long sel_end,
                                         signed char mode, signed char reply_all, ParlecMail* redirected)
    : ParlecWriter_Window(kind_, nullptr, file, sel_start, sel_end, mode, reply_all, redirected)
{
}

// The address is that of a parameter, valid only while this constructor runs. The constructor it
// delegates to copies the ref and does not keep the pointer.
ParlecWriter_Window::ParlecWriter_Window(signed char kind_, entry_ref stationery, entry_ref file, long sel_start,
                                         long sel_end, signed char mode, signed char reply_all,
                                         ParlecMail* redirected)
    : ParlecWriter_Window(kind_, &stationery, file, sel_start, sel_end, mode, reply_all, redirected)
{
}

ParlecWriter_Window::ParlecWriter_Window(signed char kind_, const entry_ref* stationery, entry_ref file,
                                         long sel_start, long sel_end, signed char mode, signed char reply_all,
                                         ParlecMail* redirected)
    : ParlecMailWindow(WriterFrame(), qv_locale_string(2050, "New Message"), false, true, B_TITLED_WINDOW_LOOK,
                       0, B_CURRENT_WORKSPACE)
{
  // The mode doubles as the origin, and the file is kept twice, in message_ref and source_ref.
  Start(kind_, mode, &file, true, false);
  bool filled = false;
  // Mode 1 calls affiche_message with 2 and mode 2 with 3, and either may report that nothing was
  // filled. Mode 3 ignores the result and counts as filled. Any other mode leaves filled false and
  // takes the closing path at the end.
  switch (mode) {
    case 1: filled = affiche_message(message_ref, 2, sel_start, sel_end, reply_all); break;
    case 2: filled = affiche_message(message_ref, 3, sel_start, sel_end, reply_all); break;
    case 3: {
      affiche_message(nullptr, 4, -1, -1, reply_all);
      filled = true;
      if (redirected != nullptr) {
        entry_ref redirect = redirected->GetRef();
        // PostMessage copies the message, so a local one will do. It waits in the window's queue
        // until the thread has been started, and is then handled as an ordinary 'inse' command,
        // after the window has been built.
        BMessage inse('inse');
        inse.AddRef("refs", &redirect);
        inse.AddInt8("select", 0);
        inse.AddBool("redirect", true);
        PostMessage(&inse);
      }
      break;
    }
    default: break;
  }
  if (filled) {
    // Applied after the message text, so it works on a composer that is already filled.
    if (stationery != nullptr) {
      entry_ref copy(*stationery);
      affiche_message_stationery(&copy);
    }
    verification_champs();
    subject_field->SetMessage('mosu');
    ShowAndAnnounce(true);
    // A filled reply counts as changed even if the user types nothing.
    modified = true;
    MarkBuilt();
    return;
  }
  // Not filled (the user cancelled): announced, never shown, and closed
  // without a question.
  finish_root();
  // Starts the message loop without showing the window. The loop is needed for the quit request
  // posted below to be handled.
  Run();
  be_app_messenger.SendMessage('adww');
  modified = false;
  // Set together with modified before the quit request is posted, so that both are in place when
  // the window's thread handles it.
  origin = PARLEC_ORIGIN_UNFILLED;
  MarkBuilt();
  // Must stay the last statement: once the thread takes this message the window may be deleted,
  // and no member may be touched after that.
  PostMessage(B_QUIT_REQUESTED);
}

// Opens the message file itself. There is no source_ref, and the origin tells construction and
// reload to take the enclosures from the file.
ParlecWriter_Window::ParlecWriter_Window(signed char kind_, entry_ref file, bool stationery)
    : ParlecMailWindow(WriterFrame(), qv_locale_string(2050, "New Message"), false, true, B_TITLED_WINDOW_LOOK,
                       0, B_CURRENT_WORKSPACE)
{
  Start(kind_, PARLEC_ORIGIN_FILE, &file, false, stationery);
  affiche_message(message_ref, 1, 0, 0, -1);
  verification_champs();
  subject_field->SetMessage('mosu');
  ShowAndAnnounce(false);
  // The composer shows just what the file holds, so there is no change yet.
  modified = false;
  MarkBuilt();
}

// The final step of building, which comes before the quit request when nothing was filled.
// message_ref is null for a message that has no file; the destructor's Forget undoes the
// recording.
void ParlecWriter_Window::MarkBuilt()
{
  built = true;
  parlec_open_writers().Record(this, message_ref);
}

// Forgets the window first, so that the record of open composers does not name one that is being
// taken apart. The application is told last, when the window is out of the lists and its refs are
// freed.
ParlecWriter_Window::~ParlecWriter_Window()
{
  parlec_open_writers().Forget(this);
  // find_thread with null gives the calling thread, so this holds only when the destructor runs in
  // the window's own thread.
  if (Thread() == find_thread(nullptr))
    parlec_composer_ending();
  // Repeated until nothing is removed, so that no stale pointer stays behind even if the window
  // was listed twice.
  while (liste_fenetres_writer.RemoveItem(this)) {
  }
  delete message_ref;
  message_ref = nullptr;
  delete source_ref;
  source_ref = nullptr;
  // A batch spell check still running ends with the window.
  HandleCheckTermination();
  if (my_app != nullptr)
    my_app->composer_closed();
}

// Only reveals rows, never hides them. If the preferences hide Cc and a reply fills it, the field
// and its icon appear, so that no recipient goes unseen; an empty row stays as AddressRow left it.
// The layout is redone once, after the loop.
void ParlecWriter_Window::verification_champs()
{
  QVString* fields[6] = {to_field, cc_field, bcc_field, reply_to_field, newsgroups_field, followup_field};
  QVControl* icons[6] = {to_icon, cc_icon, bcc_icon, reply_to_icon, newsgroups_icon, followup_icon};
  for (int32 i = 0; i < 6; i++) {
    QVString* field = fields[i];
    if (field == nullptr || field->Text()[0] == 0)
      continue;
    field->Hide(false);
    if (icons[i] != nullptr)
      icons[i]->Hide(false);
  }
  if (recipients_group != nullptr)
    recipients_group->ResetLayout(true, false);
}

// --- Construction ---------------------------------------------------------------------------

void ParlecWriter_Window::construction(signed char kind_)
{
  // The order of the steps matters: the tabs need the enclosures view, the body text needs its
  // list, and the signatures are filled once their menu, button and cycle exist.
  liste_fenetres_writer.AddItem(this);
  // False while a stationery is edited. It governs the menu items and the toolbar buttons alike;
  // Save as Stationery stays available in both cases.
  const bool can_send = !stationery_save;

  // File menu.
  auto* file = new BMenu(qv_locale_string(1000, "File"));
  auto* fresh = new BMenu(qv_locale_string(1001, "New"));
  // Made by hand because Item creates messages that hold a code and nothing else, and this one
  // carries a field.
  auto* mail = new BMessage('amai');
  mail->AddInt8("type_list", 1);
  fresh->AddItem(new BMenuItem(qv_locale_string(1002, "Mail Message\xe2\x80\xa6"), mail));
  file->AddItem(new BMenuItem(fresh));
  file->AddSeparatorItem();
  Item(file, 2054, "Send", 'send', 'E')->SetEnabled(can_send);
  Item(file, 2055, "Send Later", 'senl', 'E', B_SHIFT_KEY)->SetEnabled(can_send);
  Item(file, 2056, "Save as Draft", 'sadr')->SetEnabled(can_send);
  Item(file, 2057, "Save as Stationery\xe2\x80\xa6", 'sast');
  file->AddSeparatorItem();
  Item(file, 1007, "Page Setup\xe2\x80\xa6", 'prse', 'P', B_SHIFT_KEY);
  Item(file, 1008, "Print\xe2\x80\xa6", 'prin', 'P');
  file->AddSeparatorItem();
  Item(file, 2058, "Add Enclosure\xe2\x80\xa6", 'adde');
  // Kept as a member because MenusBeginning enables its File menu entry by whether the submenu has
  // items. Without an add-on list it stays empty.
  add_enclosure_tab_menu = new BMenu(qv_locale_string(2059, "Add Enclosure Tab"));
  if (liste_enclosures_addons != nullptr)
    liste_enclosures_addons->construit_menu(add_enclosure_tab_menu, 'adet', 2);
  file->AddItem(new BMenuItem(add_enclosure_tab_menu));
  remove_enclosure_tab_menu = new BMenu(qv_locale_string(2060, "Remove Enclosure Tab"));
  file->AddItem(new BMenuItem(remove_enclosure_tab_menu));
  file->AddSeparatorItem();
  Item(file, 1009, "Close", B_QUIT_REQUESTED, 'W');
  menu_bar->AddItem(file);
  menu_file = file;

  // Edit menu.
  auto* edit = new BMenu(qv_locale_string(1012, "Edit"));
  Item(edit, 1013, "Undo", 'UNDO', 'Z');
  edit->AddSeparatorItem();
  Item(edit, 1014, "Cut", 'CCUT', 'X');
  Item(edit, 1015, "Copy", 'COPY', 'C');
  Item(edit, 1016, "Paste", 'PSTE', 'V');
  Item(edit, 2061, "Paste Quoted", 'paqu', '\'');
  // One item per stored signature (fill_signatures).
  paste_signature_menu = new BMenu(qv_locale_string(2062, "Paste Signature"));
  edit->AddItem(new BMenuItem(paste_signature_menu));
  edit->AddSeparatorItem();
  Item(edit, 1017, "Select All", 'sela', 'A');
  Item(edit, 1018, "Deselect All", 'dela', 'A', B_SHIFT_KEY);
  edit->AddSeparatorItem();
  Item(edit, 1019, "Find\xe2\x80\xa6", 'find', 'F');
  Item(edit, 1020, "Find Next", 'fiwn', 'G');
  Item(edit, 1021, "Find Selection", 'fiws', 'H');
  edit->AddSeparatorItem();
  Item(edit, 1022, "Search Message\xe2\x80\xa6", 'seme', 'F', B_SHIFT_KEY);
  edit->AddSeparatorItem();
  auto* addons = new BMenu(qv_locale_string(2030, "Add-ons"));
  auto* addons_item = new BMenuItem(addons);
  edit->AddItem(addons_item);
  // A missing list counts as no add-ons, which leaves the submenu's entry disabled.
  int32 text_addons = liste_text_addons != nullptr ? liste_text_addons->construit_menu(addons, 'sead', 2) : 0;
  addons_item->SetEnabled(text_addons > 0);
  edit->AddItem(new BMenuItem(new ServiceMenu(this)));
  edit->AddSeparatorItem();
  displayed_fields_menu = new BMenu(qv_locale_string(2063, "Displayed Fields"));
  Item(displayed_fields_menu, 2064, "To", 'chdt');
  Item(displayed_fields_menu, 2065, "Cc", 'chdc');
  Item(displayed_fields_menu, 2066, "Bcc", 'chdb');
  Item(displayed_fields_menu, 2067, "Reply-To", 'chdr');
  edit->AddItem(new BMenuItem(displayed_fields_menu));
  menu_bar->AddItem(edit);
  menu_edit = edit;

  add_menu_connection();
  add_menu_mail();
  add_menu_view();
  // The view menu exists once add_menu_view has run, so these lines cannot move above it. The
  // positions are those of the shared menu, counted with its separators.
  if (BMenu* show = menu_view->SubmenuAt(0))
    Enable(show, 1, false);
  Enable(menu_view, 2, false);
  Enable(menu_view, 3, false);
  add_menu_window();
  add_menu_help();
  modified = false;

  // Toolbar.
  auto* bar = new QVOpenGroup("toolbar", 0);
  bar->SetBorder(QVRect<int32>(4, 4, 4, 4));
  toolbar = bar;
  content->AddChild(bar, nullptr);
  const qv_toolbaricon_mode mode =
      preferences != nullptr ? qv_toolbaricon_mode(preferences->toolbar_mode) : QV_TOOLBARICON_PICTURE;
  const QVRect<int32> big(0, 0, 31, 31);
  send_now_button = new ParlecQVToolBarIcon(qv_locale_string(2054, "Send Now"), big, 504, 505, 'send', this,
                                            can_send, false, mode);
  send_later_button = new ParlecQVToolBarIcon(qv_locale_string(2055, "Send Later"), big, 506, 507, 'senl', this,
                                              can_send, false, mode);
  save_draft_button = new ParlecQVToolBarIcon(qv_locale_string(2056, "Save as Draft"), big, 508, 'sadr', this,
                                              can_send, false, mode);
  delete_button =
      new ParlecQVToolBarIcon(qv_locale_string(1157, "Delete"), big, 404, 'dmai', this, true, false, mode);
  for (ParlecQVToolBarIcon* button : {send_now_button, send_later_button, save_draft_button, delete_button})
    bar->AddChild(button, nullptr);
  bar->AddChild(new ParlecSpacer(QVPoint<int32>(30, 0), true), nullptr);
  auto* grid = new ParlecGroup(0);
  grid->SetColumns(2);
  // The grid has two columns and is filled in pairs: two blanks, the two labels, then the two
  // choices, so that each label stands over its own choice.
  grid->AddChild(new QVControl(nullptr, 0), nullptr);
  grid->AddChild(new QVControl(nullptr, 0), nullptr);
  grid->AddChild(new ParlecLabel(qv_locale_string(2070, "Account :"), 1), nullptr);
  grid->AddChild(new ParlecLabel(qv_locale_string(2071, "Priority :"), 1), nullptr);
  auto* accounts = new ParlecGroup(0);
  grid->AddChild(accounts, nullptr);
  // The account choices for mail and news are both made whatever the kind, and the one not in use
  // is hidden. Code that reaches for either therefore finds an object.
  mail_account_cycle = new ParlecCycle('seam', this);
  mail_account_cycle->SetAlignment(2);
  accounts->AddChild(mail_account_cycle, nullptr);
  if (liste_mail_accounts != nullptr)
    liste_mail_accounts->construit_popup(mail_account_cycle, kind_ == 0);
  mail_account_cycle->Hide(kind_ != 0);
  news_account_cycle = new ParlecCycle('sean', this);
  news_account_cycle->SetAlignment(2);
  accounts->AddChild(news_account_cycle, nullptr);
  if (liste_news_accounts != nullptr)
    liste_news_accounts->construit_popup(news_account_cycle, kind_ == 1);
  news_account_cycle->Hide(kind_ != 1);
  priority_cycle = new ParlecCycle('modi', this);
  for (int8 p = 0; p < 5; p++)
    priority_cycle->AddLabel(ch_priority(p));
  // Index 2 is the middle of the five priorities, the one that scripting calls "Normal" and also
  // falls back to.
  priority_cycle->SetCurrentSelection(2);
  priority_cycle->SetAlignment(2);
  grid->AddChild(priority_cycle, nullptr);
  bar->AddChild(grid, nullptr);

  // Recipients and options.
  auto* boxes = new QVControl(nullptr, 0);
  recipients_group = new ParlecTitleGroup(qv_locale_string(2074, "Recipients"), 1);
  recipients_group->SetColumns(2);
  boxes->AddChild(recipients_group, nullptr);
  options_group = new ParlecTitleGroup(qv_locale_string(2081, "Options"), 0);
  options_group->SetWeight(QVPoint<int32>(0, 100));
  return_receipt_box = new ParlecCheckBox(qv_locale_string(2082, "Ask for Return Receipt"), 0, nullptr);
  return_receipt_box->SetNavigable(false);
  return_receipt_box->SetWeight(QVPoint<int32>(0, 100));
  options_group->AddChild(return_receipt_box, nullptr);
  boxes->AddChild(options_group, nullptr);
  // The return receipt is offered for mail only; the box still exists in an article, inside the
  // hidden group.
  if (kind_ == 1)
    options_group->Hide(true);
  content->AddChild(boxes, nullptr);
  // Only the order on screen differs: both kinds get all six rows, and an article starts with
  // Newsgroup, Follow-Up To and Cc. The row numbers keep their meaning, since AddressRow uses them
  // as indexes. Another kind gets no rows, hence the null tests on the fields elsewhere.
  static const int32 kMailOrder[] = {0, 1, 2, 3, 4, 5};
  static const int32 kNewsOrder[] = {4, 5, 1, 0, 2, 3};
  if (kind_ == 0 || kind_ == 1)
    for (int32 row : kind_ == 0 ? kMailOrder : kNewsOrder)
      AddressRow(row, kind_);
  if (preferences != nullptr && preferences->toolbar_hide_writer != 0)
    bar->Hide(true);

  // Subject, separator, tabs.
  auto* body = new ParlecGroup(1);
  auto* inner = new ParlecGroup(1);
  body->AddChild(inner, nullptr);
  auto* subject_row = new ParlecGroup(0);
  subject_row->AddChild(new ParlecLabel(qv_locale_string(2083, "Subject"), 1), nullptr);
  subject_field = new ParlecWriterSubjectTextControl;
  subject_field->SetTarget(this, nullptr);
  subject_row->AddChild(subject_field, nullptr);
  inner->AddChild(subject_row, nullptr);
  inner->AddChild(new QVSeparator(nullptr, 0), nullptr);
  // The text body and the enclosures must stay the first two tabs: reload treats every tab from
  // index 2 on as an added one and removes it.
  enclosures_tabs = new ParlecEnclosuresTabGroup;
  enclosures_tabs->SetOrientation(1);
  auto* page = new ParlecGroup(1);
  page->SetLabel(qv_locale_string(10100, "Text Body"), false);
  enclosures_tabs->AddChild(page, nullptr);
  // Only a composer with a file and a fitting origin builds its view from that file; the others
  // start with an empty one. The tabs, and later the text view, are given this view's list, so all
  // three work on the same enclosures.
  enclosures_view = origin >= PARLEC_ORIGIN_FILE && message_ref != nullptr
                        ? new ParlecWriterViewEnclosures(message_ref)
                        : new ParlecWriterViewEnclosures();
  enclosures_view->SetLabel(qv_locale_string(2084, "Enclosures"), false);
  enclosures_tabs->AddChild(enclosures_view, nullptr);
  enclosures_tabs->enclosure_list = enclosures_view->enclosures_list;
  inner->AddChild(enclosures_tabs, nullptr);
  content->AddChild(body, nullptr);
  // The text view has not been made at this point, so reload and what it calls must do without it.
  reload();

  // The body text and its bars.
  QVRect<int32> frame = WriterFrame();
  text_view = new ParlecWriterTextView(BRect(0, 0, float(frame.right - frame.left), float(frame.bottom - frame.top)));
  if (preferences != nullptr)
    text_view->charset = uint32(preferences->text_charset);
  text_view->enclosure_list = enclosures_view->enclosures_list;
  // The gadget around the text, which FocusBody gives the focus to.
  text_scroll = new QVBTextView(text_view, nullptr, 0);
  text_scroll->SetBorder(QVRect<int32>(2, 2, 2, 2));
  format_toolbar = new QVOpenGroup(nullptr, 0);
  const QVRect<int32> small(0, 0, 13, 13);
  // The buttons made from this table have the text view as their target, so their codes do not
  // pass through the window's MessageReceived. Color alone is made as a menu icon.
  struct {
    const char* label;
    long cell;
    uint32 code;
  } const styles[] = {{"Size +", 1500, 'sttp'}, {"Size -", 1501, 'sttm'}, {"Bold", 1502, 'stgr'},
                      {"Italic", 1503, 'stit'}, {"Color", 1504, 'stco'},  {"Clear Styles", 1505, 'stcl'}};
  for (const auto& style : styles) {
    if (style.code == 'stco')
      format_toolbar->AddChild(new ParlecMenuToolBarIcon(style.label, small, style.cell, style.code, text_view,
                                                         true, false),
                               nullptr);
    else
      format_toolbar->AddChild(new ParlecQVToolBarIcon(style.label, small, style.cell, style.code, text_view,
                                                       true, false, qv_toolbaricon_mode(0)),
                               nullptr);
  }
  // Shown at first only in a new message, and only if the preferences ask for it. Replies and
  // opened files start without it.
  format_toolbar->Hide(!(origin == PARLEC_ORIGIN_NEW && preferences != nullptr &&
                         preferences->display_formatting_toolbar != 0));
  page->AddChild(format_toolbar, nullptr);
  auto* columns = new ParlecGroup(1);
  columns->SetColumns(2);
  auto* strip = new QVOpenGroup(nullptr, 0);
  strip->SetOrientation(1);
  const QVRect<int32> tiny(0, 0, 12, 12);
  // A disabled cell of -1 means the button has no picture for that state, and the loop below then
  // uses the constructor without one. Quote and Unquote need none, as they start enabled in every
  // case.
  struct {
    uint32 id;
    const char* label;
    long cell, disabled;
    uint32 code;
    bool on;
  } const sides[] = {
      {2085, "Quote", 800, -1, 'doqo', true},
      {2086, "Unquote", 802, -1, 'udoq', true},
      {2087, "Text add-on", 804, 805, 'adte', liste_text_addons != nullptr && liste_text_addons->CountItems() > 0},
      // Enabled by fill_signatures when a signature is stored.
      {2088, "Stamp Signature", 808, 809, 'stsi', false},
      {2090, "Services", 810, 811, 'pows', count_WordServices() > 0},
  };
  for (const auto& side : sides) {
    const char* label = qv_locale_string(side.id, side.label);
    QVControl* button = side.disabled < 0
                            ? new ParlecQVToolBarIcon(label, tiny, side.cell, side.code, this, side.on, false,
                                                      qv_toolbaricon_mode(0))
                            : new ParlecQVToolBarIcon(label, tiny, side.cell, side.disabled, side.code, this,
                                                      side.on, false, qv_toolbaricon_mode(0));
    strip->AddChild(button, nullptr);
    // Remembered because its state changes after construction, when signatures are stored.
    if (side.code == 'stsi')
      stamp_signature_button = button;
  }
  columns->AddChild(strip, nullptr);
  columns->AddChild(text_scroll, nullptr);
  // An empty cell under the strip of buttons, which puts the signature row below the text and not
  // below the strip.
  columns->AddChild(new QVControl(nullptr, 0), nullptr);
  auto* signature_row = new QVControl(nullptr, 0);
  signature_row->AddChild(new ParlecLabel(qv_locale_string(2072, "Signature :"), 1), nullptr);
  signature_cycle = new ParlecCycle(0, nullptr);
  fill_signatures();
  signature_cycle->SetCurrentSelection(0);
  signature_row->AddChild(signature_cycle, nullptr);
  columns->AddChild(signature_row, nullptr);
  page->AddChild(columns, nullptr);
}

// The row number is the one key for label, preference, icon and field: 0 to 3 are To, Cc, Bcc and
// Reply-To, 4 and 5 the two newsgroup fields. traitement_popup expects the same numbers in a
// choice's "field", so both must change together. There is no range check; construction passes 0
// to 5.
void ParlecWriter_Window::AddressRow(int32 row, signed char kind_)
{
  static const uint32 kIds[] = {2075, 2076, 2077, 2078, 2079, 2080};
  static const char* const kLabels[] = {"To", "Cc", "Bcc", "Reply-To", "Newsgroup", "Follow-Up To"};
  const char* label = qv_locale_string(kIds[row], kLabels[row]);
  const QVRect<int32> frame(0, 0, 15, 15);
  auto* icon = row < 4 ? new ParlecAddressSelectorIcon(label, frame, 1003, true, false, int8(row))
                       : new ParlecAddressSelectorIcon(label, frame, 1003, 0, true, false, int8(row));
  const int8* shown = RowPreference(row, kind_);
  const bool hidden = shown == nullptr || *shown == 0;
  // The icon goes in before the field, because the group has two columns and takes them as a pair.
  recipients_group->AddChild(icon, nullptr);
  icon->Hide(hidden);
  QVString* field;
  if (row < 4) {
    auto* dest = new ParlecDestString(preferences != nullptr ? preferences->address_field_format : 2);
    // The addresses of the members, so that the row number decides which one is set. Row 2, for
    // example, stores the new field in bcc_field.
    ParlecDestString** members[] = {&to_field, &cc_field, &bcc_field, &reply_to_field};
    *members[row] = dest;
    field = dest;
  } else {
    auto* news = new ParlecNewsString;
    (row == 4 ? newsgroups_field : followup_field) = news;
    field = news;
  }
  ParlecAddressSelectorIcon** icons[] = {&to_icon, &cc_icon, &bcc_icon, &reply_to_icon, &newsgroups_icon,
                                         &followup_icon};
  *icons[row] = icon;
  recipients_group->AddChild(field, nullptr);
  field->SetTarget(this, nullptr);
  field->Hide(hidden);
}

// Brings the enclosure tabs back in line with the list: old tabs go first, then the list is read
// again for a composer with a fitting origin, then the count and the tabs are renewed from it.
void ParlecWriter_Window::reload()
{
  // Index 2 is removed each time, since the later tabs move down. With five tabs this runs three
  // times and leaves the text body and the enclosures.
  while (enclosures_tabs->CountTabs() > 2)
    enclosures_tabs->supprimer(2);
  ParlecEnclosuresList* list = enclosures_view->enclosures_list;
  if (origin >= PARLEC_ORIGIN_FILE)
    list->reload(nullptr);
  list->affiche_nb_items();
  reload_enclosures_tabs();
}

// --- Menus and commands ---------------------------------------------------------------------

QVControl* ParlecWriter_Window::FocusedField()
{
  // Reply-To and the newsgroup fields are not looked at, so with the focus there MenusBeginning
  // offers neither Cut nor Copy. Only kinds of QVString may be listed, because MenusBeginning
  // casts the result back to that type.
  for (QVString* field : std::initializer_list<QVString*>{subject_field, to_field, cc_field, bcc_field})
    if (field != nullptr && field->IsFocus())
      return field;
  return nullptr;
}

// Works out the state of the items anew each time the menus open, so that commands need not update
// the menus themselves. The shared window's part runs first and the settings here override it.
void ParlecWriter_Window::MenusBeginning()
{
  ParlecMailWindow::MenusBeginning();

  bool cut_copy = false;
  if (text_view->IsFocus()) {
    int32 start = 0, end = 0;
    text_view->GetSelection(&start, &end);
    // The body needs a selection that is not empty; a field only needs to contain some text.
    cut_copy = start != end;
  } else if (QVControl* field = FocusedField()) {
    cut_copy = static_cast<QVString*>(field)->Text()[0] != 0;
  }
  // Paste is offered for plain text on the clipboard.
  bool paste = false;
  // The clipboard's message may be read only while it is locked, so just the answer is kept and
  // the data pointer is not used after the unlock.
  if (be_clipboard != nullptr && be_clipboard->Lock()) {
    BMessage* clip = be_clipboard->Data();
    const void* data = nullptr;
    ssize_t length = 0;
    paste = clip != nullptr && clip->FindData("text/plain", B_MIME_TYPE, &data, &length) == B_OK;
    be_clipboard->Unlock();
  }
  Enable(menu_edit, 2, cut_copy);
  Enable(menu_edit, 3, cut_copy);
  Enable(menu_edit, 4, paste);

  EmptyMenu(remove_enclosure_tab_menu);
  Enable(menu_file, 11, add_enclosure_tab_menu->CountItems() > 0);
  Enable(menu_file, 12, remove_enclosure_tab_menu->CountItems() > 0);

  int32 start = 0, end = 0;
  text_view->GetSelection(&start, &end);
  // Find Next depends on a search text, Find Selection on a selection in the body. Unlike Cut and
  // Copy, neither depends on where the focus is.
  Enable(menu_edit, 12, text_view->search_text.Length() > 0);
  Enable(menu_edit, 13, start != end);

  if (menu_mail != nullptr) {
    // These need a message that has a file, and are off while a stationery is edited.
    for (int32 position : {4, 5, 6})
      Enable(menu_mail, position, !stationery_save && message_ref != nullptr);
    for (int32 position : {1, 2, 3, 11, 12, 15, 16, 17, 19, 21, 24, 26})
      Enable(menu_mail, position, false);
  }
  if (menu_account != nullptr) {
    // Stands in when the shared object is missing. It is declared outside the branches below so
    // that it lives through whichever call is made.
    ParlecGeneral local;
    ParlecGeneral* filler = general != nullptr ? general : &local;
    if (kind == 1)
      filler->update_menu_news_account(menu_account, false);
    else
      filler->update_menu_mail_account(menu_account, false);
  }

  int32 state = 0;
  bool redo = false;
  // When the focus is on something other than a text view, or on nothing, the state stays 0: the
  // item reads "Can't Undo" and is disabled.
  if (auto* view = dynamic_cast<BTextView*>(CurrentFocus()))
    state = int32(view->UndoState(&redo));
  if (BMenuItem* undo = menu_edit->ItemAt(0)) {
    undo->SetLabel(undo_label(state, redo));
    undo->SetEnabled(state != 0);
  }

  if (menu_encoding != nullptr)
    mark_menu(menu_encoding, text_view->charset);

  QVControl* fields[6] = {to_field, cc_field, bcc_field, reply_to_field, newsgroups_field, followup_field};
  // Mail allows To, Cc, Bcc and Reply-To, an article only Cc, Reply-To and its two group fields.
  // The loop also stops at the end of the menu, which construction gives four items, in the order
  // of the array.
  const bool for_kind[6] = {kind == 0, true, kind == 0, true, kind == 1, kind == 1};
  for (int32 i = 0; i < displayed_fields_menu->CountItems() && i < 6; i++) {
    BMenuItem* item = displayed_fields_menu->ItemAt(i);
    if (fields[i] != nullptr && for_kind[i]) {
      item->SetEnabled(true);
      // The mark follows what is on screen, not the preference, since verification_champs and
      // ToggleRow may have changed it.
      item->SetMarked(!fields[i]->IsHidden());
    } else {
      item->SetEnabled(false);
    }
  }

  if (menu_view != nullptr)
    if (BMenu* show = menu_view->SubmenuAt(0))
      if (BMenuItem* item = show->ItemAt(2)) {
        item->SetMarked(!format_toolbar->IsHidden());
        item->SetEnabled(true);
      }
}

// The new state is taken from the field and given to the icon too, so that the two cannot drift
// apart. The text of a hidden field is not cleared, and the preferences are not changed. The row
// must be 0 to 5, as it indexes the arrays unchecked.
void ParlecWriter_Window::ToggleRow(int32 row)
{
  QVControl* fields[6] = {to_field, cc_field, bcc_field, reply_to_field, newsgroups_field, followup_field};
  QVControl* icons[6] = {to_icon, cc_icon, bcc_icon, reply_to_icon, newsgroups_icon, followup_icon};
  if (fields[row] == nullptr)
    return;
  bool hide = !fields[row]->IsHidden();
  fields[row]->Hide(hide);
  icons[row]->Hide(hide);
  recipients_group->ResetLayout(true, false);
}

void ParlecWriter_Window::MessageReceived(BMessage* message)
{
  // Reads the keys as they are while the command is handled, not as they were when it was sent.
  // Both flags are stored before run_command, so that commands can consult them.
  const uint32 held = modifiers();
  shift_held = (held & B_SHIFT_KEY) != 0;
  control_held = (held & B_CONTROL_KEY) != 0;
  const char* route = Route(message->what);
  // Anything not listed, such as the request to close, is left to the shared window.
  if (route == nullptr) {
    last_route = "shared";
    ParlecMailWindow::MessageReceived(message);
    return;
  }
  last_route = route;
  if (run_command(message))
    return;
  switch (message->what) {
    default:
      // The other commands come with their own issue; they are routed here.
      return;
  }
}

// --- Hook-up --------------------------------------------------------------------------------

void install_writer_window()
{
  // The notices of changed signatures, accounts, moved files and new
  // preferences reach every open composer.
  set_receiver_test(kReceiverWriter, [](BWindow* window) {
    // Picks out the composers among the open windows; for any other window the cast gives null.
    return dynamic_cast<ParlecWriter_Window*>(window) != nullptr;
  });
  parlec_writer_open = [](const ParlecComposerRequest& request) -> BWindow* {
    const signed char kind = request.type;
    // The tests go from the most specific request to the least: a message to open itself, one to
    // answer, a stationery, and last an empty composer. The new window is not deleted by the
    // caller, as a window deletes itself when it quits.
    if (request.existing && request.message != nullptr)
      return new ParlecWriter_Window(kind, *request.message, false);
    // A message with a mode outside 1 to 3 falls through, and the composer is then made from the
    // stationery or left empty.
    if (request.message != nullptr && request.mode >= 1 && request.mode <= 3) {
      if (request.stationery != nullptr)
        return new ParlecWriter_Window(kind, *request.stationery, *request.message, request.start, request.end,
                                       request.mode, int8(request.extra), nullptr);
      // The last argument is null, so no message to redirect is passed on by this way of opening a
      // composer.
      return new ParlecWriter_Window(kind, *request.message, request.start, request.end, request.mode,
                                     int8(request.extra), nullptr);
    }
    if (request.stationery != nullptr)
      return new ParlecWriter_Window(kind, *request.stationery);
    auto* writer = new ParlecWriter_Window(kind, false);
    // A new article from a newsgroup's list goes to that group. The
    // composer is shown already: the field draws the name at once.
    if (!request.newsgroup.empty() && writer->Lock()) {
      // The lock is held here because the window's thread is already running and may be using the
      // same field.
      if (writer->newsgroups_field != nullptr)
        writer->newsgroups_field->SetText(request.newsgroup.c_str(), true);
      // The account is applied only when one was named and the choice of that name succeeded;
      // otherwise the one already selected stays.
      if (writer->news_account_cycle != nullptr && !request.news_account.empty() &&
          writer->news_account_cycle->SetCurrentSelection(request.news_account.c_str()))
        writer->select_account();
      writer->Unlock();
    }
    return writer;
  };
}
