#include "ParlecAccountWindow.h"

#include <stdio.h>

#include <cmath>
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
const ColumnSpec kColumns[5] = {
    {0, 336, "Default", 50}, {1, 337, "Account Name", 150}, {2, 338, "Active", 50},
    {3, 339, "Get", 40},     {4, 340, "Put", 40},
};

int32 ColumnWidth(QVListView* list, int32 index) {
  QVListColumn* column = list->ColumnAt(index);
  return column != nullptr ? column->Width() : kColumns[index].width;
}

BLooper* ConnectionsLooper() { return looper_connection; }

std::mutex gPrintLock;
std::vector<std::string> gPrintRecord;

void NotePrint(const std::string& line) {
  std::lock_guard<std::mutex> hold(gPrintLock);
  gPrintRecord.push_back(line);
}

ParlecAccountPrinting DefaultPrinting() {
  ParlecAccountPrinting printing;
  printing.page_setup = [](const char* job) { NotePrint(std::string("PageSetup ") + job); };
  printing.print_mail_accounts = [] { NotePrint("PrintMailAccount"); };
  printing.print_news_accounts = [] { NotePrint("PrintNewsAccount"); };
  return printing;
}

}  // namespace

ParlecAccountPrinting& account_printing() {
  static ParlecAccountPrinting printing = DefaultPrinting();
  return printing;
}

std::vector<std::string> account_printing_record() {
  std::lock_guard<std::mutex> hold(gPrintLock);
  return gPrintRecord;
}

void reset_account_printing() {
  account_printing() = DefaultPrinting();
  std::lock_guard<std::mutex> hold(gPrintLock);
  gPrintRecord.clear();
}

// --- Rows -----------------------------------------------------------------------

ParlecRadioItemAccount::ParlecRadioItemAccount(const char* label) : QVRadioItem(nullptr, 0) {
  SetAlignment(1);
  SetLabel(label, true);
}

ParlecRadioItemAccount::ParlecRadioItemAccount(const char* label, BMessage* message,
                                               BLooper* target)
    : ParlecRadioItemAccount(label) {
  if (message != nullptr) SetMessage(message);
  if (target != nullptr) SetTarget(target, nullptr);
}

void ParlecRadioItemAccount::RenderSetup(bool refresh) {
  QVRadioItem::RenderSetup(refresh);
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

void ParlecListItemAccount::MouseHold(QVPoint<int32>, uint32) {}

void ParlecListItemAccount::RenderSetup(QVControl* target) {
  int32 measured = 0;
  QVPoint<int32> size = target->StringSize("Test", &measured, nullptr, -1, 0, true);
  ascent = measured;
  // Once its gadgets are placed the row keeps their pitch.
  SetHeight(pitch > 0 ? pitch : int32(size.y + 8));
}

void ParlecListItemAccount::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                                     QVListColumn* column, int32 flags) {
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
  if (name == nullptr) return;
  target->SetHighPen(QV_PEN_TEXT);
  target->DrawString(name, QVPoint<int32>(cell.left + 10, cell.top + ascent + 3), nullptr, -1, 0,
                     true);
}

// --- List -----------------------------------------------------------------------

ParlecAccountList::ParlecAccountList(uint32 kind_code) : QVListView(nullptr, 0), kind(kind_code) {
  HideHideButton(true, true);
  SetListMode(0);
  for (int32 i = 0; i < 5; i++) {
    QVListColumn* column = i == 0 ? ColumnAt(0) : new QVListColumn();
    column->SetLabel(S(kColumns[i].text_id, kColumns[i].text));
    column->SetID(kColumns[i].id);
    column->SetMinWidth(kColumns[i].width);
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
  effacer_tout();
  // The list view owns only its first column.
  for (QVListColumn* column : fOwnColumns) {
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

void ParlecAccountList::AddRow(ParlecListItemAccount* row, bool* known, QVPoint<int32>* size,
                               bool newsRow) {
  const int32 n = CountItems();
  BLooper* window = nullptr;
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
  for (QVControl* gadget : gadgets) {
    gadget->RenderSetup(false);
    gadget->CalcMinSizes(false);
  }
  if (!*known) {
    *size = row->active->CurrentMinSize();
    *known = true;
  }
  const double w = size->x, h = size->y;
  const int32 top = int32(std::floor(n * (h + 2) + 1));
  const int32 bottom = int32(std::floor((n + 1) * (h + 2) - 1));
  const double c0 = ColumnWidth(this, 0), c1 = ColumnWidth(this, 1), c2 = ColumnWidth(this, 2),
               c3 = ColumnWidth(this, 3);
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
  row->pitch = int32(h + 2);
  row->SetHeight(row->pitch);
}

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
    row->active = row->get = row->put = nullptr;
    row->radio = nullptr;
  }
  QVListItem* first = MakeEmpty(false);
  delete first;
}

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

bool ParlecAccountList::MouseMoved(QVPoint<int32>, int32, const BMessage*) { return false; }

bool ParlecAccountList::KeyDown(const char* bytes, uint32 modifiers, uint32 key) {
  const int32 selected = CurrentSelection();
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
    return true;
  }
  return QVListView::KeyDown(bytes, modifiers, key);
}

void ParlecAccountList::SelectionChanged() {
  const int32 selected = CurrentSelection();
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
  auto* page = new ParlecGroup(S(334, "Mail Accounts"), 1);
  tabs->AddChild(page, nullptr);

  liste = new ParlecAccountList('clam');
  liste->SetTarget(this, nullptr);
  liste->SetMessage('seam');
  page->AddChild(liste, nullptr);
  auto* buttons = new QVControl(nullptr, 0);
  page->AddChild(buttons, nullptr);
  add = new ParlecButton(S(341, "Add mail account…"), 'adam', this, true, true);
  remove = new ParlecButton(S(61, "Delete"), 'deam', this, true, true);
  modify = new ParlecButton(S(62, "Modify"), 'moam', this, true, true);
  up = new ParlecButton(S(343, "Up"), 'upam', this, true, true);
  down = new ParlecButton(S(344, "Down"), 'doam', this, true, true);
  for (ParlecButton* button : {add, remove, modify, up, down}) buttons->AddChild(button, nullptr);
  for (ParlecButton* button : {remove, modify, up, down}) button->SetEnabled(false, false);

  auto* container = new QVContainer(QVRect<int32>(0, 0, 400, 200), "view");
  container->SetContent(root);
  AddChild(container);

  // The start-up makes the lists before this window, for the news servers;
  // alone (tests, tools) the window makes them as it is built.
  if (liste_mail_accounts == nullptr) liste_mail_accounts = new ParlecMailAccountsList;
  if (liste_news_accounts == nullptr) liste_news_accounts = new ParlecNewsAccountsList;

  Run();
  if (!liste_fenetres.HasItem(this)) liste_fenetres.AddItem(this);
}

ParlecAccountWindow::~ParlecAccountWindow() {
  while (liste_fenetres.RemoveItem(this)) {
  }
  if (fenetre_account == this) fenetre_account = nullptr;
}

void ParlecAccountWindow::Show() {
  mise_a_jour();
  ParlecWindow::Show();
  if (Lock()) {
    liste->MakeFocus(true);
    Unlock();
  }
}

void ParlecAccountWindow::mise_a_jour() {
  if (!Lock()) return;
  const int32 before = liste->CountItems();
  // The container forgets each removed gadget by a walk over its whole
  // tree; out of the tree the list drops its rows' gadgets without those
  // walks, and comes back in its place.
  QVBase* parent = liste->Parent();
  const int32 place = parent != nullptr ? parent->IndexOf(liste) : -1;
  const bool focused = liste->IsFocus();
  if (place >= 0) parent->RemoveChild(liste);
  liste->effacer_tout();
  if (place >= 0) parent->AddChildAt(liste, place);
  if (focused) liste->MakeFocus(true);
  liste_mail_accounts->Lock();
  for (int32 i = 0; i < liste_mail_accounts->CountItems(); i++)
    liste->AddItemQuorMail(new ParlecListItemAccount(liste_mail_accounts->Record(i)), &size_known,
                           &check_size);
  String name;
  if (get_default_mail_account(&name)) {
    if (ParlecListItemAccount* row = liste->Row(get_mail_account_index(name.Text())))
      row->radio->SetValue(true);
  }
  liste_mail_accounts->Unlock();
  liste->ResetLayout(true, true);
  liste->RedrawSelf();
  const int32 after = liste->CountItems();
  Unlock();
  update_accounts(int8(after > before ? 1 : after < before ? -1 : 0), 0);
}

void ParlecAccountWindow::init_from_BeOSMail() {
  liste_mail_accounts->init_from_BeOSMail();
  mise_a_jour();
}

bool ParlecAccountWindow::QuitRequested() {
  liste_mail_accounts->sauve_liste();
  parlec_hand_cursor();
  if (on_quitte) return true;
  Hide();
  return false;
}

void ParlecAccountWindow::MenusBeginning() {
  ParlecWindow::MenusBeginning();
  const bool rows = liste->CountItems() > 0;
  for (int32 i = 0; i < 2; i++)
    if (BMenuItem* item = file_menu->ItemAt(i)) item->SetEnabled(rows);
}

void ParlecAccountWindow::Relay(BMessage* message) {
  if (BLooper* looper = relay_target()) looper->PostMessage(message);
}

void ParlecAccountWindow::MessageReceived(BMessage* message) {
  switch (message->what) {
    case 'prse': account_printing().page_setup("accounts"); return;
    case 'prin':
      if (tabs->CurrentSelection() == 0)
        account_printing().print_mail_accounts();
      else
        account_printing().print_news_accounts();
      return;
    case 'rmct': {
      BMessage relay('mext');
      Relay(&relay);
      return;
    }
    case 'rmca': {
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
      auto* editor = new ParlecSaisieMailAccountWindow(0);
      BMessage m('adam');
      editor->PostMessage(&m);
      return;
    }
    case 'moam':
    case 'seam': Modify(); return;
    case 'deam': Delete(); return;
    case 'upam': Move(-1); return;
    case 'doam': Move(1); return;
    case 'clam': Selection(message); return;
    case 'sedm': {
      liste_mail_accounts->Lock();
      for (int32 i = 0; i < liste->CountItems(); i++) {
        ParlecListItemAccount* row = liste->Row(i);
        if (row->mail != nullptr && liste_mail_accounts->HasItem(row->mail))
          row->mail->par_default = row->radio->Value() ? 1 : 0;
      }
      liste_mail_accounts->Unlock();
      return;
    }
    case 'sacm':
    case 'cgem':
    case 'cpum': SetFlag(message, message->what); return;
    case 'adan': {
      auto* editor = new ParlecSaisieNewsAccountWindow();
      BMessage m('adan');
      editor->PostMessage(&m);
      return;
    }
    // The news twins: this window shows no news list, so they find nothing.
    case 'upan':
    case 'doan':
    case 'moan':
    case 'sean':
    case 'dean':
    case 'clan':
    case 'sedn':
    case 'sacn':
    case 'cgen':
    case 'cpun': return;
    default: ParlecWindow::MessageReceived(message); return;
  }
}

void ParlecAccountWindow::Selection(BMessage* message) {
  int32 value;
  if (message->FindInt32("Value", &value) != B_OK) return;
  if (value >= 0) {
    remove->SetEnabled(true, true);
    modify->SetEnabled(true, true);
    ParlecListItemAccount* row = liste->Row(value);
    const bool mail = row != nullptr && row->mail != nullptr;
    up->SetEnabled(mail && value > 0, true);
    down->SetEnabled(mail && value < count_mail_account() - 1, true);
    last_mail_row = value;
  } else {
    for (ParlecButton* button : {remove, modify, up, down}) button->SetEnabled(false, true);
    last_mail_row = -1;
  }
}

void ParlecAccountWindow::SetFlag(BMessage* message, uint32 code) {
  int32 index;
  if (message->FindInt32("index", &index) != B_OK) return;
  ParlecListItemAccount* row = liste->Row(index);
  if (row == nullptr || row->mail == nullptr) return;
  liste_mail_accounts->Lock();
  if (liste_mail_accounts->HasItem(row->mail)) {
    switch (code) {
      case 'sacm': row->mail->active = row->active->Value() ? 1 : 0; break;
      case 'cgem': row->mail->get = row->get->Value() ? 1 : 0; break;
      case 'cpum': row->mail->put = row->put->Value() ? 1 : 0; break;
    }
  }
  liste_mail_accounts->Unlock();
}

void ParlecAccountWindow::Modify() {
  const int32 selected = liste->CurrentSelection();
  ParlecListItemAccount* row = selected >= 0 ? liste->Row(selected) : nullptr;
  if (row == nullptr || row->mail == nullptr) return;
  remove->SetEnabled(false, true);
  modify->SetEnabled(false, true);
  BMessage m('moam');
  m.AddPointer("pointeur", row->mail);
  m.AddInt32("pointeur_int32", selected);
  auto* editor = new ParlecSaisieMailAccountWindow(row->mail->type == 0 ? 0 : 1);
  editor->PostMessage(&m);
}

void ParlecAccountWindow::Delete() {
  if (last_mail_row < 0) return;
  const int32 selected = liste->CurrentSelection();
  ParlecListItemAccount* row = selected >= 0 ? liste->Row(selected) : nullptr;
  if (row == nullptr || row->mail == nullptr) return;
  ParlecMailAccountData* record = row->mail;
  String question;
  question += S(2019, "Are you sure you want to delete this account?");
  question += " ";
  question += record->account_name;
  question += " ?";
  auto* alert = new QVAlert(question.Text(), S(4, "No"), S(3, "Yes"), nullptr, nullptr, this);
  if (alert->Go() != 1) return;

  liste_mail_accounts->Lock();
  bool wasDefault = false;
  if (liste_mail_accounts->HasItem(record)) {
    wasDefault = record->par_default != 0;
    liste_mail_accounts->RemoveItem(record);
    delete record;
  }
  liste_mail_accounts->Unlock();
  mise_a_jour();
  liste->RedrawSelf();
  const int32 count = liste->CountItems();
  int32 select = last_mail_row;
  if (select >= count) select = count - 1;
  if (select >= 0) liste->Select(select, true);
  if (wasDefault && count > 0) {
    liste->Row(0)->radio->SetValue(true);
    PostMessage('sedm');
  }
}

void ParlecAccountWindow::Move(int32 delta) {
  const int32 selected = liste->CurrentSelection();
  if (selected < 0) return;
  const int32 other = selected + delta;
  liste_mail_accounts->Lock();
  const bool ok = other >= 0 && other < liste_mail_accounts->CountItems() &&
                  selected < liste_mail_accounts->CountItems();
  if (ok) liste_mail_accounts->SwapItems(selected, other);
  liste_mail_accounts->Unlock();
  if (!ok) return;
  mise_a_jour();
  liste->Select(other, true);
  liste->JumpToSelected();
}

void install_account_window() {
  make_account_window = []() -> BWindow* { return new ParlecAccountWindow(); };
  transport_services().accounts_relay = [](BMessage* message) {
    if (fenetre_account != nullptr) fenetre_account->PostMessage(message);
  };
}
