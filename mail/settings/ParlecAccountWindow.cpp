/*
 * Shows the mail and news accounts on two tabs, one row per record, and turns clicks, keys and
 * buttons into message codes that the window handles. A row carries a radio and three check boxes
 * that are children of the list, not of the row, and their messages hold the row's index. Handlers
 * take a Page, which lets the same code serve both kinds. They change records under the lock of
 * the global list and save that list; adding, removing or reordering rows goes through a full
 * rebuild. Rows point to records they do not own, so handlers test HasItem before writing through
 * such a pointer.
 */
#include "ParlecAccountWindow.h"

#include <stdio.h>

#include <cmath>
#include <cstring>
#include <mutex>

#include "Application.h"
#include "InterfaceDefs.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "Message.h"
#include "ParlecAccounts.h"
#include "ParlecBroadcasts.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecGlobals.h"
#include "ParlecNewsWindows.h"
#include "ParlecSaisieMailAccountWindow.h"
#include "ParlecSaisieNewsAccountWindow.h"
#include "ParlecShellServices.h"
#include "ParlecTransportServices.h"
#include "ParlecWrappers.h"
#include "QVAlert.h"
#include "QVBView.h"
#include "QVContainer.h"
#include "QVListColumn.h"
#include "QVLocale.h"
#include "QVPreferences.h"
#include "QVTabGroup.h"

namespace {

const char* S(uint32 id, const char* text) { return qv_locale_string(id, text); }

// The columns: id, catalog text and fixed width.
struct ColumnSpec {
  uint32 id;
  uint32 text_id;
  const char* text;
  int32 width;
};
// The ids equal the array positions. DrawItem depends on id 1 being the name column, and AddRow on
// this left-to-right order.
const ColumnSpec kColumns[5] = {
    {0, 336, "Default", 50}, {1, 337, "Account Name", 150}, {2, 338, "Active", 50},
    {3, 339, "Get", 40},     {4, 340, "Put", 40},
};

int32 ColumnWidth(QVListView* list, int32 index) {
  QVListColumn* column = list->ColumnAt(index);
  // The table's width stands in when the list has no such column, so AddRow can still place its
  // gadgets.
  return column != nullptr ? column->Width() : kColumns[index].width;
}

// Reads the global at each call, so the relay follows a looper that is created or replaced after
// this window.
BLooper* ConnectionsLooper() { return looper_connection; }

}  // namespace

ParlecAccountPrinting& account_printing() {
  // Built on the first call and shared by all callers; the reference stays valid until the program
  // ends.
  static ParlecAccountPrinting printing;
  return printing;
}

// --- Rows -----------------------------------------------------------------------

ParlecRadioItemAccount::ParlecRadioItemAccount(const char* label) : QVRadioItem(nullptr, 0) {
  SetAlignment(1);
  SetLabel(label, true);
}

ParlecRadioItemAccount::ParlecRadioItemAccount(const char* label, BMessage* message,
                                               BLooper* target)
    : ParlecRadioItemAccount(label) {
  // A null message or target leaves what the plain constructor set up.
  if (message != nullptr) SetMessage(message);
  if (target != nullptr) SetTarget(target, nullptr);
}

void ParlecRadioItemAccount::RenderSetup(bool refresh) {
  QVRadioItem::RenderSetup(refresh);
  // Set after the base set-up, so that the list's background pen is the one left in force.
  SetBackgroundPen(qv_pen(QV_PEN_BG_LIST));
}

ParlecListItemAccount::ParlecListItemAccount() = default;
ParlecListItemAccount::ParlecListItemAccount(ParlecMailAccountData* record) : mail(record) {}
ParlecListItemAccount::ParlecListItemAccount(ParlecNewsAccountData* record) : news(record) {}

bool ParlecListItemAccount::MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) {
  // The list selects only when the item answers true.
  if (buttons != 1) return false;
  return QVListItem::MouseDown(where, 1, clicks);
}

// Left empty on purpose of the override: holding the button down on a row starts nothing.
void ParlecListItemAccount::MouseHold(QVPoint<int32>, uint32) {}

// Before AddRow has set `pitch`, the height comes from the font: a text 14 high gives 22. Later
// calls must return the pitch, or the rows would drift away from gadgets placed at fixed
// positions.
void ParlecListItemAccount::RenderSetup(QVControl* target) {
  int32 measured = 0;
  QVPoint<int32> size = target->StringSize("Test", &measured, nullptr, -1, 0, true);
  ascent = measured;
  // Once its gadgets are placed the row keeps their pitch.
  SetHeight(pitch > 0 ? pitch : int32(size.y + 8));
}

void ParlecListItemAccount::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                                     QVListColumn* column, int32 flags) {
  // The other columns show real gadgets, so only background is painted there.
  if (column == nullptr || column->ID() != 1) {
    DrawBackground(target, cell, origin, 0);
    return;
  }
  QVListItem::DrawItem(target, cell, origin, column, flags);
  const char* name = nullptr;
  if (mail != nullptr)
    name = mail->account_name.Text();
  else if (news != nullptr)
    name = news->account_name.Text();
  // Delete clears both record pointers before the rebuild, and a row in that state draws no name.
  if (name == nullptr) return;
  target->SetHighPen(QV_PEN_TEXT);
  // DrawString takes a baseline, so the ascent kept by RenderSetup is added to the cell's top.
  target->DrawString(name, QVPoint<int32>(cell.left + 10, cell.top + ascent + 3), nullptr, -1, 0,
                     true);
}

// --- List -----------------------------------------------------------------------

ParlecAccountList::ParlecAccountList(uint32 kind_code) : QVListView(nullptr, 0), kind(kind_code) {
  HideHideButton(true, true);
  SetListMode(0);
  for (int32 i = 0; i < 5; i++) {
    // The list view already comes with column 0; the other four are made here and kept in
    // fOwnColumns for the destructor.
    QVListColumn* column = i == 0 ? ColumnAt(0) : new QVListColumn();
    column->SetLabel(S(kColumns[i].text_id, kColumns[i].text));
    column->SetID(kColumns[i].id);
    column->SetMinWidth(kColumns[i].width);
    // With both limits equal to the width a column cannot be resized. AddRow computes gadget
    // positions once and nothing moves them afterwards, so the widths must hold still.
    column->SetMaxWidth(kColumns[i].width);
    column->SetWidth(kColumns[i].width);
    column->Moveable(false);
    column->Hideable(false);
    column->Sortable(false);
    if (i > 0) {
      fOwnColumns[i - 1] = column;
      AddColumn(column, -1);
    }
  }
}

ParlecAccountList::~ParlecAccountList() {
  // Rows and their gadgets go while the columns still exist.
  effacer_tout();
  // The list view owns only its first column.
  for (QVListColumn* column : fOwnColumns) {
    // Taken out of the view before it is deleted, so the base destructor does not meet a dead
    // column.
    RemoveColumn(column);
    delete column;
  }
}

void ParlecAccountList::AddItemQuorMail(ParlecListItemAccount* row, bool* known,
                                        QVPoint<int32>* size) {
  AddRow(row, known, size, false);
}

void ParlecAccountList::AddItemQuorNews(ParlecListItemAccount* row, bool* known,
                                        QVPoint<int32>* size) {
  AddRow(row, known, size, true);
}

// Makes the four gadgets of a row, wires their messages, then adds the row and places the gadgets
// by arithmetic on its index. Rows must therefore be appended in record order, and a change of
// order needs a rebuild, since neither the positions nor the stored indexes are updated.
void ParlecAccountList::AddRow(ParlecListItemAccount* row, bool* known, QVPoint<int32>* size,
                               bool newsRow) {
  // Counted before the row is added, so it is the index the row is about to get.
  const int32 n = CountItems();
  BLooper* window = nullptr;
  // Without a container there is no window yet, and the gadgets are left with a null target.
  if (Container() != nullptr) window = Container()->Window();
  auto message = [n](uint32 code) {
    BMessage m(code);
    m.AddInt32("index", n);
    return m;
  };

  row->radio = new ParlecRadioItemAccount("");
  row->radio->SetTarget(window, nullptr);
  BMessage radio = message(newsRow ? 'sedn' : 'sedm');
  row->radio->SetMessage(&radio);

  auto box = [&](uint32 mailCode, uint32 newsCode, int8 mailValue, int8 newsValue) {
    auto* check = new ParlecCheckBox("", 0, nullptr);
    check->SetTarget(window, nullptr);
    BMessage m = message(newsRow ? newsCode : mailCode);
    check->SetMessage(&m);
    // The state comes from whichever record the row holds, mail first; a row without a record
    // shows an unchecked box.
    bool on = row->mail != nullptr ? mailValue != 0 : row->news != nullptr && newsValue != 0;
    check->SetValue(on);
    return check;
  };
  ParlecMailAccountData* mail = row->mail;
  ParlecNewsAccountData* news = row->news;
  row->active = box('sacm', 'sacn', mail ? mail->active : 0, news ? news->active : 0);
  row->get = box('cgem', 'cgen', mail ? mail->get : 0, news ? news->get : 0);
  row->put = box('cpum', 'cpun', mail ? mail->put : 0, news ? news->put : 0);

  QVListView::AddItem(row, -1, false);
  QVControl* gadgets[4] = {row->radio, row->active, row->get, row->put};
  for (QVControl* gadget : gadgets) AddChild(gadget, nullptr);
  // Sizes are known only after this set-up, so it must come before CurrentMinSize below.
  for (QVControl* gadget : gadgets) {
    gadget->RenderSetup(false);
    gadget->CalcMinSizes(false);
  }
  // Only the first row measured sets the size. The window passes the same flag and size for both
  // lists, so mail and news rows share one pitch.
  if (!*known) {
    *size = row->active->CurrentMinSize();
    *known = true;
  }
  const double w = size->x, h = size->y;
  // With h = 16 the step is 18: row 2 runs from 2 * 18 + 1 = 37 to 3 * 18 - 1 = 53, and row 3
  // starts at 55.
  const int32 top = int32(std::floor(n * (h + 2) + 1));
  const int32 bottom = int32(std::floor((n + 1) * (h + 2) - 1));
  const double c0 = ColumnWidth(this, 0), c1 = ColumnWidth(this, 1), c2 = ColumnWidth(this, 2),
               c3 = ColumnWidth(this, 3);
  // With w = 14 and the table's widths, the radio starts at (50 - 14) / 2 = 18 and Active at 18 +
  // 50 + 150 = 218. Get and Put step on from there by the widths of the Active and Get columns, to
  // 268 and 308.
  const double radioX = (c0 - w) * 0.5;
  const double activeX = (c2 - w) * 0.5 + c0 + c1;
  const double getX = activeX + c2;
  const double putX = getX + c3;
  const double xs[4] = {radioX, activeX, getX, putX};
  for (int32 i = 0; i < 4; i++) {
    QVRect<int32> frame(int32(xs[i]), top, int32(std::floor(xs[i] + w)), bottom);
    gadgets[i]->SetFrame(frame);
    gadgets[i]->SetClipRect(frame);
  }
  // The same h + 2 as the step of the gadget frames, which keeps each row level with its gadgets.
  row->pitch = int32(h + 2);
  row->SetHeight(row->pitch);
}

// Takes the gadgets out of the list without deleting them; both callers delete them straight
// after. A gadget deleted while still a child would leave a dangling pointer in the tree.
void ParlecAccountList::Detach(ParlecListItemAccount* row) {
  QVControl* gadgets[4] = {row->active, row->radio, row->get, row->put};
  for (QVControl* gadget : gadgets) {
    if (gadget == nullptr) continue;
    QVListView::RemoveChild(gadget);
  }
}

void ParlecAccountList::effacer_tout() {
  for (int32 i = 0; i < CountItems(); i++) {
    ParlecListItemAccount* row = Row(i);
    Detach(row);
    delete row->active;
    delete row->radio;
    delete row->get;
    delete row->put;
    // Cleared because the rows outlive their gadgets until MakeEmpty; a second Detach would skip
    // the null pointers.
    row->active = row->get = row->put = nullptr;
    row->radio = nullptr;
  }
  QVListItem* first = MakeEmpty(false);
  delete first;
}

// Deletes the row with its gadgets and returns nullptr even on success, so a caller gets nothing
// to free and cannot use the answer as a sign of failure.
QVListItem* ParlecAccountList::RemoveItem(int32 index, bool redraw) {
  ParlecListItemAccount* row = Row(index);
  if (row == nullptr) return nullptr;
  Detach(row);
  RedrawSelf();
  delete row->active;
  delete row->radio;
  delete row->get;
  delete row->put;
  row->active = row->get = row->put = nullptr;
  row->radio = nullptr;
  QVListItem* removed = QVListView::RemoveItem(index, redraw);
  delete removed;
  return nullptr;
}

// Answers false without calling the base, so pointer movement has no effect on the list.
bool ParlecAccountList::MouseMoved(QVPoint<int32>, int32, const BMessage*) { return false; }

bool ParlecAccountList::KeyDown(const char* bytes, uint32 modifiers, uint32 key) {
  const int32 selected = CurrentSelection();
  // Sends the same codes as the Delete buttons, so the key goes through the same question and
  // checks. With no selection the key falls through to the base.
  if (bytes != nullptr && (bytes[0] == B_DELETE || bytes[0] == B_BACKSPACE) && selected >= 0) {
    ParlecListItemAccount* row = Row(selected);
    if (row != nullptr && row->mail != nullptr) {
      BMessage m('deam');
      Invoke(&m);
    }
    if (row != nullptr && row->news != nullptr) {
      BMessage m('dean');
      Invoke(&m);
    }
    // The key counts as handled even when the row has no record.
    return true;
  }
  return QVListView::KeyDown(bytes, modifiers, key);
}

void ParlecAccountList::SelectionChanged() {
  const int32 selected = CurrentSelection();
  // With no row selected the list's own kind is sent with Value -1, which makes Selection turn the
  // buttons off for the right page.
  uint32 code = kind;
  if (ParlecListItemAccount* row = selected >= 0 ? Row(selected) : nullptr) {
    if (row->mail != nullptr) code = 'clam';
    if (row->news != nullptr) code = 'clan';
  }
  BMessage m(code);
  m.AddInt32("Value", selected);
  Invoke(&m);
}

// --- Window ---------------------------------------------------------------------

namespace {

// Runs `action` on the records of a page's kind: the mail or the news
// accounts list.
template <class Action>
void WithRecords(bool news, Action action) {
  // The action is a generic lambda compiled once for each list type, so anything it calls must
  // exist for both. A return inside it leaves the lambda, not the calling method.
  if (news)
    action(liste_news_accounts);
  else
    action(liste_mail_accounts);
}

// The record a row shows, of the list's kind.
ParlecMailAccountData* RowRecord(ParlecListItemAccount* row, ParlecMailAccountsList*) {
  // The second parameter is there for its type alone: it selects the overload, and its value is
  // not read.
  return row != nullptr ? row->mail : nullptr;
}
ParlecNewsAccountData* RowRecord(ParlecListItemAccount* row, ParlecNewsAccountsList*) {
  return row != nullptr ? row->news : nullptr;
}

void AddRow(ParlecAccountList* list, ParlecMailAccountData* record, bool* known,
            QVPoint<int32>* size) {
  list->AddItemQuorMail(new ParlecListItemAccount(record), known, size);
}
void AddRow(ParlecAccountList* list, ParlecNewsAccountData* record, bool* known,
            QVPoint<int32>* size) {
  list->AddItemQuorNews(new ParlecListItemAccount(record), known, size);
}

// Overloads by list type again, so that Rebuild can ask for the default without knowing the kind.
bool DefaultName(ParlecMailAccountsList*, String* name) { return get_default_mail_account(name); }
bool DefaultName(ParlecNewsAccountsList*, String* name) { return get_default_news_account(name); }
int32 AccountIndex(ParlecMailAccountsList*, const char* name) { return get_mail_account_index(name); }
int32 AccountIndex(ParlecNewsAccountsList*, const char* name) { return get_news_account_index(name); }

// A page of the tab group: the list, then the row of its five buttons.
ParlecAccountList* BuildPage(QVTabGroup* tabs, const char* title, uint32 kind, uint32 invoke,
                             BLooper* window, ParlecButton* buttons[5],
                             const char* addLabel, const uint32 codes[5]) {
  auto* page = new ParlecGroup(title, 1);
  tabs->AddChild(page, nullptr);
  auto* list = new ParlecAccountList(kind);
  list->SetTarget(window, nullptr);
  // The list's invocation code, 'seam' or 'sean', leads to Modify just as the button's code does.
  list->SetMessage(invoke);
  page->AddChild(list, nullptr);
  auto* row = new QVControl(nullptr, 0);
  page->AddChild(row, nullptr);
  const char* labels[5] = {addLabel, S(61, "Delete"), S(62, "Modify"), S(343, "Up"),
                           S(344, "Down")};
  for (int32 i = 0; i < 5; i++) {
    buttons[i] = new ParlecButton(labels[i], codes[i], window, true, true);
    row->AddChild(buttons[i], nullptr);
    // Nothing is selected at first, so only Add starts enabled; Selection switches the other four.
    if (i > 0) buttons[i]->SetEnabled(false, false);
  }
  return list;
}

}  // namespace

// A replaceable function, not a looper: Relay calls it for each message, so the destination can be
// changed without touching the window.
BLooper* (*ParlecAccountWindow::relay_target)() = ConnectionsLooper;

ParlecAccountWindow::ParlecAccountWindow()
    : ParlecWindow(QVRect<int32>(150, 150, 550, 350), S(330, "Accounts"), B_NOT_ZOOMABLE),
      last_mail_row(-1),
      last_news_row(-1),
      size_known(false),
      check_size(0, 0) {
  auto* root = new QVControl(nullptr, 0);
  root->SetOrientation(1);
  auto* bar = new QVMenuBar(nullptr, 0);
  root->AddChild(bar, nullptr);
  file_menu = new BMenu(S(331, "File"));
  auto* setup = new BMenuItem(S(332, "Page Setup…"), new BMessage('prse'), 'P', B_SHIFT_KEY);
  auto* print = new BMenuItem(S(333, "Print…"), new BMessage('prin'), 'P');
  setup->SetTarget(this);
  print->SetTarget(this);
  file_menu->AddItem(setup);
  file_menu->AddItem(print);
  bar->MenuBar()->AddItem(file_menu);

  auto* body = new QVControl("", 0);
  body->SetOrientation(1);
  body->SetBorder(QVRect<int32>(4, 4, 4, 4));
  root->AddChild(body, nullptr);
  tabs = new QVTabGroup(nullptr, 0);
  body->AddChild(tabs, nullptr);

  // Filled anew by each BuildPage call, so the mail pointers must be copied out before the news
  // page is built.
  ParlecButton* buttons[5];
  static const uint32 kMailCodes[5] = {'adam', 'deam', 'moam', 'upam', 'doam'};
  liste = BuildPage(tabs, S(334, "Mail Accounts"), 'clam', 'seam', this, buttons,
                    S(341, "Add mail account…"), kMailCodes);
  add = buttons[0];
  remove = buttons[1];
  modify = buttons[2];
  up = buttons[3];
  down = buttons[4];
  static const uint32 kNewsCodes[5] = {'adan', 'dean', 'moan', 'upan', 'doan'};
  news_liste = BuildPage(tabs, S(335, "News Accounts"), 'clan', 'sean', this, buttons,
                         S(342, "Add news account…"), kNewsCodes);
  news_add = buttons[0];
  news_remove = buttons[1];
  news_modify = buttons[2];
  news_up = buttons[3];
  news_down = buttons[4];

  auto* container = new QVContainer(QVRect<int32>(0, 0, 400, 200), "view");
  container->SetContent(root);
  AddChild(container);

  // The start-up makes the lists before this window, for the news servers;
  // alone (tests, tools) the window makes them as it is built.
  if (liste_mail_accounts == nullptr) liste_mail_accounts = new ParlecMailAccountsList;
  if (liste_news_accounts == nullptr) liste_news_accounts = new ParlecNewsAccountsList;

  // Starts the message loop while the window is still hidden, after the gadgets and the lists
  // exist, because messages may be handled from here on.
  Run();
  if (!liste_fenetres.HasItem(this)) liste_fenetres.AddItem(this);
}

ParlecAccountWindow::~ParlecAccountWindow() {
  // Repeats until the removal fails, so no entry for this window remains in the list.
  while (liste_fenetres.RemoveItem(this)) {
  }
  // The relay set in install_account_window tests this pointer, so it must not outlive the window.
  if (fenetre_account == this) fenetre_account = nullptr;
}

ParlecAccountWindow::Page ParlecAccountWindow::MailPage() {
  // The Page is a temporary copy, but last_row points at the window's own field, so what a handler
  // writes there lasts.
  return {liste, remove, modify, up, down, &last_mail_row, false};
}

ParlecAccountWindow::Page ParlecAccountWindow::NewsPage() {
  return {news_liste, news_remove, news_modify, news_up, news_down, &last_news_row, true};
}

void ParlecAccountWindow::Show() {
  // Rows are refreshed before the window appears, since it may have been hidden while the records
  // changed.
  mise_a_jour();
  ParlecWindow::Show();
  if (Lock()) {
    (tabs->CurrentSelection() == kNewsPage ? news_liste : liste)->MakeFocus(true);
    Unlock();
  }
}

// Empties one list and builds its rows again from the records, reporting the row counts before and
// after. The caller must hold the window's lock.
void ParlecAccountWindow::Rebuild(const Page& page, int32* before, int32* after) {
  ParlecAccountList* list = page.list;
  *before = list->CountItems();
  // The container forgets each removed gadget by a walk over its whole
  // tree; out of the tree the list drops its rows' gadgets without those
  // walks, and comes back in its place.
  QVBase* parent = list->Parent();
  const int32 place = parent != nullptr ? parent->IndexOf(list) : -1;
  // Read before the list leaves the tree, and given back once it is in place again.
  const bool focused = list->IsFocus();
  // A list without a parent has place -1 and is emptied where it stands.
  if (place >= 0) parent->RemoveChild(list);
  list->effacer_tout();
  if (place >= 0) parent->AddChildAt(list, place);
  if (focused) list->MakeFocus(true);
  WithRecords(page.news, [&](auto* records) {
    // The lock covers both the loop and the search for the default, so the index found below still
    // matches the rows just added.
    records->Lock();
    for (int32 i = 0; i < records->CountItems(); i++)
      AddRow(list, records->Record(i), &size_known, &check_size);
    String name;
    // Only the radio is set here, not the records. The row is tested because the default's index
    // may match no row.
    if (DefaultName(records, &name)) {
      if (ParlecListItemAccount* row = list->Row(AccountIndex(records, name.Text())))
        row->radio->SetValue(true);
    }
    records->Unlock();
  });
  list->ResetLayout(true, true);
  list->RedrawSelf();
  *after = list->CountItems();
}

void ParlecAccountWindow::mise_a_jour() {
  if (!Lock()) return;
  int32 mailBefore, mailAfter, newsBefore, newsAfter;
  Rebuild(MailPage(), &mailBefore, &mailAfter);
  Rebuild(NewsPage(), &newsBefore, &newsAfter);
  // Released before update_accounts, so the announcement does not run under the lock taken here.
  Unlock();
  auto change = [](int32 before, int32 after) {
    return int8(after > before ? 1 : after < before ? -1 : 0);
  };
  // Each argument is the sign of the change: mail going from 3 rows to 2 with news unchanged sends
  // -1 and 0.
  update_accounts(change(mailBefore, mailAfter), change(newsBefore, newsAfter));
}

void ParlecAccountWindow::init_from_BeOSMail() {
  liste_mail_accounts->init_from_BeOSMail();
  // Saved before the rebuild, so the imported accounts are on disk even if the window cannot be
  // locked.
  Store(MailPage());
  mise_a_jour();
}

// Closing normally only hides the window, which keeps it ready for the next Show; it really quits
// when on_quitte is set. Both lists are saved in either case.
bool ParlecAccountWindow::QuitRequested() {
  liste_mail_accounts->sauve_liste();
  liste_news_accounts->sauve_liste();
  parlec_hand_cursor();
  if (on_quitte) return true;
  Hide();
  return false;
}

void ParlecAccountWindow::MenusBeginning() {
  ParlecWindow::MenusBeginning();
  const bool rows =
      (tabs->CurrentSelection() == kNewsPage ? news_liste : liste)->CountItems() > 0;
  // The first two entries are Page Setup and Print, in the order the constructor added them. Both
  // are off when the front page has no rows.
  for (int32 i = 0; i < 2; i++)
    if (BMenuItem* item = file_menu->ItemAt(i)) item->SetEnabled(rows);
}

void ParlecAccountWindow::Relay(BMessage* message) {
  // Without a looper the message is dropped. PostMessage copies it, so callers may pass one from
  // the stack.
  if (BLooper* looper = relay_target()) looper->PostMessage(message);
}

void ParlecAccountWindow::MessageReceived(BMessage* message) {
  switch (message->what) {
    case 'prse': account_printing().page_setup("accounts"); return;
    case 'prin':
      if (tabs->CurrentSelection() == kMailPage)
        account_printing().print_mail_accounts();
      else
        account_printing().print_news_accounts();
      return;
    case 'rmct': {
      // A bare new message: nothing from the incoming one is carried over.
      BMessage relay('mext');
      Relay(&relay);
      return;
    }
    case 'rmca': {
      // A copy keeps all the fields, and only the code changes before it is passed on.
      BMessage relay(*message);
      relay.what = 'mexg';
      Relay(&relay);
      return;
    }
    case 'rmgm':
    case 'rmsm':
    case 'rngm':
    case 'rnca':
    case 'rnsm': {
      BMessage relay(*message);
      Relay(&relay);
      return;
    }
    case 'adam': {
      // The editor is told by message, not by a direct call, so it does its set-up in its own
      // thread.
      auto* editor = new ParlecSaisieMailAccountWindow(0);
      BMessage m('adam');
      editor->PostMessage(&m);
      return;
    }
    case 'adan': {
      auto* editor = new ParlecSaisieNewsAccountWindow();
      BMessage m('adan');
      editor->PostMessage(&m);
      return;
    }
    case 'moam':
    case 'seam': Modify(MailPage()); return;
    case 'moan':
    case 'sean': Modify(NewsPage()); return;
    case 'deam': Delete(MailPage()); return;
    case 'dean': Delete(NewsPage()); return;
    case 'upam': Move(MailPage(), -1); return;
    case 'upan': Move(NewsPage(), -1); return;
    case 'doam': Move(MailPage(), 1); return;
    case 'doan': Move(NewsPage(), 1); return;
    case 'clam': Selection(MailPage(), message); return;
    case 'clan': Selection(NewsPage(), message); return;
    case 'sedm': SetDefault(MailPage()); return;
    case 'sedn': SetDefault(NewsPage()); return;
    case 'sacm':
    case 'cgem':
    case 'cpum': SetFlag(MailPage(), message); return;
    case 'sacn':
    case 'cgen':
    case 'cpun': SetFlag(NewsPage(), message); return;
    default: ParlecWindow::MessageReceived(message); return;
  }
}

// Adjusts the buttons to the selected row and remembers it in last_row. With three accounts, row 0
// allows Down only, row 1 both, and row 2 Up only. A message without "Value" changes nothing.
void ParlecAccountWindow::Selection(const Page& page, BMessage* message) {
  int32 value;
  if (message->FindInt32("Value", &value) != B_OK) return;
  if (value >= 0) {
    page.remove->SetEnabled(true, true);
    page.modify->SetEnabled(true, true);
    ParlecListItemAccount* row = page.list->Row(value);
    // The row must hold a record of the page's kind, or Up and Down stay off.
    const bool kind = row != nullptr && (page.news ? row->news != nullptr : row->mail != nullptr);
    const int32 count = page.news ? count_news_account() : count_mail_account();
    page.up->SetEnabled(kind && value > 0, true);
    page.down->SetEnabled(kind && value < count - 1, true);
    *page.last_row = value;
  } else {
    for (ParlecButton* button : {page.remove, page.modify, page.up, page.down})
      button->SetEnabled(false, true);
    *page.last_row = -1;
  }
}

// Every row's record takes its Default radio's value: the radios of a list
// are siblings, so exactly the chosen account is left the default.
void ParlecAccountWindow::SetDefault(const Page& page) {
  WithRecords(page.news, [&](auto* records) {
    records->Lock();
    for (int32 i = 0; i < page.list->CountItems(); i++) {
      ParlecListItemAccount* row = page.list->Row(i);
      auto* record = RowRecord(row, records);
      // A record that has left the list is skipped: the row's pointer to it may no longer be
      // valid.
      if (record != nullptr && records->HasItem(record))
        record->par_default = row->radio->Value() ? 1 : 0;
    }
    records->Unlock();
  });
  Store(page);
}

void ParlecAccountWindow::Store(const Page& page) {
  if (page.news)
    liste_news_accounts->sauve_liste();
  else
    liste_mail_accounts->sauve_liste();
}

// Copies one check box into its record. The new state is read from the gadget; the message gives
// only the row index stored by AddRow and, through its code, the field.
void ParlecAccountWindow::SetFlag(const Page& page, BMessage* message) {
  int32 index;
  if (message->FindInt32("index", &index) != B_OK) return;
  ParlecListItemAccount* row = page.list->Row(index);
  WithRecords(page.news, [&](auto* records) {
    auto* record = RowRecord(row, records);
    if (record == nullptr) return;
    records->Lock();
    // Tested under the lock, so the record cannot be removed from the list between the test and
    // the write.
    if (records->HasItem(record)) {
      switch (message->what) {
        case 'sacm':
        case 'sacn': record->active = row->active->Value() ? 1 : 0; break;
        case 'cgem':
        case 'cgen': record->get = row->get->Value() ? 1 : 0; break;
        case 'cpum':
        case 'cpun': record->put = row->put->Value() ? 1 : 0; break;
      }
    }
    records->Unlock();
  });
  Store(page);
}

// Opens an editor on the selected account. It receives the record's pointer and its index, the
// same two fields the news server command sends in install_account_window.
void ParlecAccountWindow::Modify(const Page& page) {
  const int32 selected = page.list->CurrentSelection();
  ParlecListItemAccount* row = selected >= 0 ? page.list->Row(selected) : nullptr;
  if (row == nullptr || (page.news ? row->news == nullptr : row->mail == nullptr)) return;
  // Both buttons go off once the editor is on its way; the next Selection of a row turns them on
  // again.
  page.remove->SetEnabled(false, true);
  page.modify->SetEnabled(false, true);
  BMessage m(page.news ? 'moan' : 'moam');
  m.AddInt32("pointeur_int32", selected);
  BWindow* editor;
  if (page.news) {
    m.AddPointer("pointeur", row->news);
    editor = new ParlecSaisieNewsAccountWindow();
  } else {
    m.AddPointer("pointeur", row->mail);
    // The editor has two forms: type 0 gives 0, and any other type gives 1.
    editor = new ParlecSaisieMailAccountWindow(row->mail->type == 0 ? 0 : 1);
  }
  editor->PostMessage(&m);
}

void ParlecAccountWindow::Delete(const Page& page) {
  // last_row is -1 while the window knows of no selection.
  if (*page.last_row < 0) return;
  const int32 selected = page.list->CurrentSelection();
  ParlecListItemAccount* row = selected >= 0 ? page.list->Row(selected) : nullptr;
  bool wasDefault = false;
  bool removed = false;
  WithRecords(page.news, [&](auto* records) {
    auto* record = RowRecord(row, records);
    if (record == nullptr) return;
    String question;
    question += S(2019, "Are you sure you want to delete this account?");
    question += " ";
    question += record->account_name;
    question += " ?";
    auto* alert = new QVAlert(question.Text(), S(4, "No"), S(3, "Yes"), nullptr, nullptr, this);
    // Go answers the position of the button, so 1 is Yes. The question is asked before the list is
    // locked, so other threads are not held up while the user decides.
    if (alert->Go() != 1) return;
    records->Lock();
    // The record may have gone while the alert was open, so it is looked up again before it is
    // read or deleted.
    if (records->HasItem(record)) {
      wasDefault = record->par_default != 0;
      records->RemoveItem(record);
      // The row shows nothing until the rebuild: the lists are rebuilt one
      // after the other, and drawing one draws the other as it stands.
      row->mail = nullptr;
      row->news = nullptr;
      delete record;
    }
    records->Unlock();
    // Also set when the record was already gone, so that the rows are still brought up to date.
    removed = true;
  });
  if (!removed) return;
  Store(page);
  mise_a_jour();
  page.list->RedrawSelf();
  const int32 count = page.list->CountItems();
  int32 select = *page.last_row;
  // Keeps the selection near the deleted row: last_row 2 with two rows left becomes 1. With none
  // left it becomes -1 and nothing is selected.
  if (select >= count) select = count - 1;
  if (select >= 0) page.list->Select(select, true);
  // An account must take over as default. The first row's radio is set here, and the posted
  // message makes SetDefault write and save the records.
  if (wasDefault && count > 0) {
    page.list->Row(0)->radio->SetValue(true);
    PostMessage(page.news ? 'sedn' : 'sedm');
  }
}

// Swaps the selected record with its neighbour: delta -1 moves it up, 1 down. Moving row 0 up
// gives -1, which fails the range check, and nothing is saved or rebuilt.
void ParlecAccountWindow::Move(const Page& page, int32 delta) {
  const int32 selected = page.list->CurrentSelection();
  if (selected < 0) return;
  const int32 other = selected + delta;
  bool ok = false;
  WithRecords(page.news, [&](auto* records) {
    records->Lock();
    // Checked against the records, not the rows, since the list may have become shorter than what
    // is shown.
    ok = other >= 0 && other < records->CountItems() && selected < records->CountItems();
    if (ok) records->SwapItems(selected, other);
    records->Unlock();
  });
  if (!ok) return;
  Store(page);
  mise_a_jour();
  // The rebuild replaced the rows, so the moved account is selected again at its new index and
  // scrolled into view.
  page.list->Select(other, true);
  page.list->JumpToSelected();
}

// Connects this window to the rest of the program through function pointers, so it must run before
// those are called.
void install_account_window() {
  make_account_window = []() -> BWindow* { return new ParlecAccountWindow(); };
  transport_services().accounts_relay = [](BMessage* message) {
    if (fenetre_account != nullptr) fenetre_account->PostMessage(message);
  };
  // A news server's "Server Settings…" edits its account as Modify does.
  parlec_news_account_editor = [](const char* account) {
    if (account == nullptr || liste_news_accounts == nullptr) return;
    BMessage edit('moan');
    liste_news_accounts->Lock();
    for (int32 i = 0; i < liste_news_accounts->CountItems(); i++) {
      ParlecNewsAccountData* record = liste_news_accounts->Record(i);
      const char* name = record != nullptr ? record->account_name.Text() : nullptr;
      // The first account with exactly this name is taken; the comparison is case-sensitive.
      if (name != nullptr && strcmp(name, account) == 0) {
        edit.AddPointer("pointeur", record);
        edit.AddInt32("pointeur_int32", i);
        break;
      }
    }
    liste_news_accounts->Unlock();
    // The editor is created after the list is unlocked, and only if a record was found; an unknown
    // name opens nothing.
    if (edit.HasPointer("pointeur")) (new ParlecSaisieNewsAccountWindow())->PostMessage(&edit);
  };
}
