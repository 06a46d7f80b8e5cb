/*
 * Builds a tabbed window for one news account and moves values between its gadgets and an account
 * record. The constructor only makes and shows the gadgets; an 'adan' or 'moan' message then fills
 * them through valeurs(true), from a fresh record or from the one the message points to. OK leads
 * to Accept, which checks the input, writes the gadgets back with valeurs(false), saves the list
 * and refreshes the accounts window if it is open. The account list is shared with other windows,
 * so its records are copied or written under its lock. Until Accept stores, typing changes nothing
 * but the gadgets.
 */
#include "ParlecSaisieNewsAccountWindow.h"

#include "AppDefs.h"
#include "ParlecAccountEditing.h"
#include "ParlecAccountWindow.h"
#include "ParlecAccounts.h"
#include "ParlecBroadcasts.h"
#include "ParlecGlobals.h"
#include "ParlecNewsList.h"
#include "ParlecShellServices.h"
#include "ParlecWidgets.h"
#include "ParlecWindow.h"
#include "ParlecWrappers.h"
#include "QVLocale.h"
#include "QVSpinBox.h"
#include "QVString.h"
#include "QVTabGroup.h"

using namespace account_editing;

namespace {

const char* S(uint32 id, const char* text) { return qv_locale_string(id, text); }

// The cast cuts off a fraction instead of rounding: 24.9 would give 24.
int32 Whole(QVSpinBox* field) { return int32(field->Value()); }

}  // namespace

ParlecSaisieNewsAccountWindow::ParlecSaisieNewsAccountWindow()
    // The window starts at the size of its container; the layout then fits
    // it to its content.
    : QVWindow(QVRect<int32>(100, 100, 500, 450), S(8000, "New Account"), B_TITLED_WINDOW_LOOK,
               B_NORMAL_WINDOW_FEEL, B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE) {
  // The test tells this editor from other windows by its class, through dynamic_cast, so it holds
  // whatever title the window has at the time.
  set_receiver_test(kReceiverSaisieNewsAccount, [](BWindow* window) {
    return dynamic_cast<ParlecSaisieNewsAccountWindow*>(window) != nullptr;
  });
  root = group(1);
  root->SetBorder(QVRect<int32>(4, 4, 4, 4));
  tabs = new QVTabGroup(nullptr, 0);
  // Every page takes the size of the largest, so the window keeps its size
  // from tab to tab.
  tabs->ForceSameMinSize(true);
  root->AddChild(tabs, nullptr);
  // The order of the calls to this lambda is the order of the tabs, from 0 for Identity to 4 for
  // Signature. Callers that select a page by number, as the accounts demo does, depend on it.
  auto page = [this](uint32 id, const char* title) {
    auto* p = new ParlecGroup(S(id, title), 1);
    tabs->AddChild(p, nullptr);
    return p;
  };

  ParlecGroup* identity = page(8002, "Identity");
  auto* general = new ParlecTitleGroup(S(8003, "General"), 1);
  identity->AddChild(general, nullptr);
  name = new ParlecLabeledString(S(8004, "Name"), "");
  organization = new ParlecLabeledString(S(8005, "Organization"), "");
  email = new ParlecLabeledString(S(8006, "E-mail address"), "");
  reply_to = new ParlecLabeledString(S(8007, "Reply to address"), "");
  for (ParlecLabeledString* field : {name, organization, email, reply_to})
    general->AddChild(field, nullptr);

  ParlecGroup* servers = page(8008, "Servers");
  auto* serverGroup = new ParlecTitleGroup(S(8008, "Servers"), 1);
  servers->AddChild(serverGroup, nullptr);
  QVControl* serverRow = group(0);
  server = new QVString(nullptr, 0);
  server->SetUserMinSize(QVPoint<int32>(220, 0));
  serverRow->AddChild(new ParlecLabel(S(8009, "NNTP Server"), 1), nullptr);
  serverRow->AddChild(server, nullptr);
  QVControl* portRow = group(0);
  // The upper limit is the largest value a uint16 holds, so the cast in valeurs(false) cannot wrap
  // the port.
  port = spin(1, 65535);
  // 119 is the standard NNTP port; the r->NNTP_port that valeurs(true) shows later replaces it.
  port->SetValue(119);
  portRow->AddChild(new ParlecLabel(S(8010, "NNTP Port"), 1), nullptr);
  portRow->AddChild(port, nullptr);
  serverGroup->AddChild(serverRow, nullptr);
  serverGroup->AddChild(portRow, nullptr);

  ParlecGroup* options = page(8011, "NNTP Options");
  auto* auth = new ParlecTitleGroup(S(8012, "Authentication Options"), 1);
  options->AddChild(auth, nullptr);
  QVControl* authColumn = group(1);
  auth->AddChild(authColumn, nullptr);
  // Each radio sends its own message to this window, and MessageReceived turns the pair into one
  // LoginRule call: 'nauu' enables the two login fields, 'naun' disables them.
  auth_none = new ParlecRadioItem(S(8013, "No authentication needed"), 'naun', this);
  auth_own = new ParlecRadioItem(S(8014, "Use : "), 'nauu', this);
  authColumn->AddChild(auth_none, nullptr);
  authColumn->AddChild(auth_own, nullptr);
  QVControl* loginRows = group(1);
  authColumn->AddChild(loginRows, nullptr);
  login = new ParlecLabeledString(S(8015, "Login"), "");
  password = new ParlecLabeledString(S(8016, "Password"), "");
  password->TextObject()->SetPasswordMode(true);
  for (ParlecLabeledString* field : {login, password}) {
    QVControl* row = group(0);
    // The spacer indents login and password under the "Use : " radio they belong to.
    row->AddChild(new ParlecSpacer(QVPoint<int32>(25, 0), true), nullptr);
    row->AddChild(field, nullptr);
    loginRows->AddChild(row, nullptr);
  }
  auto* other = new ParlecTitleGroup(S(8017, "Other Options"), 1);
  options->AddChild(other, nullptr);
  QVControl* limitRow = group(0);
  limit_box = new ParlecCheckBox(S(8018, "Request confirmation before downloading more than"),
                                 'ASKL', this);
  limit_number = spin(1, 1000);
  limitRow->AddChild(limit_box, nullptr);
  limitRow->AddChild(limit_number, nullptr);
  limitRow->AddChild(new ParlecLabel(S(8019, "Messages"), 1), nullptr);
  other->AddChild(limitRow, nullptr);

  ParlecGroup* advanced = page(8020, "Advanced");
  // The page is turned into a row so that the fillers on both sides keep the column between them
  // in the middle.
  advanced->SetOrientation(0);
  advanced->AddChild(filler(), nullptr);
  QVControl* column = group(1);
  advanced->AddChild(column, nullptr);
  advanced->AddChild(filler(), nullptr);
  QVControl* timeoutRow = group(0);
  timeout = spin(1, 400);
  timeoutRow->AddChild(new ParlecLabel(S(8021, "Server timeout"), 1), nullptr);
  timeoutRow->AddChild(timeout, nullptr);
  timeoutRow->AddChild(new ParlecLabel(S(4152, "Seconds"), 1), nullptr);
  column->AddChild(timeoutRow, nullptr);
  auto* headerGroup = new ParlecTitleGroup(S(8023, "Optional Headers"), 1);
  headers = new AccountHeaderEditor();
  headerGroup->AddChild(headers, nullptr);
  column->AddChild(headerGroup, nullptr);

  const SignaturePage sign =
      add_signature_page(page(8024, "Signature"), this, S(8024, "Signature"),
                         S(8025, "Add Signature to New Messages"), S(8026, "Add Signature to Replies"));
  signature = sign.signature;
  sign_new = sign.on_new;
  sign_replies = sign.on_replies;
  for (ParlecLabeledString* field : {name, email, reply_to, login, password})
    field->SetDelimiterScanDepth(2);

  const BottomRow bottom = add_bottom_row(root, this, S(8027, "Account Name"));
  account_name = bottom.account_name;
  cancel = bottom.cancel;
  ok = bottom.ok;
  install_content(this, root);
  show_editor(this, account_name);
}

ParlecSaisieNewsAccountWindow::~ParlecSaisieNewsAccountWindow() = default;

bool ParlecSaisieNewsAccountWindow::QuitRequested() { return true; }

// Only the enabled state changes. The texts stay, so a user who switches to no authentication and
// back finds the login and password still there.
void ParlecSaisieNewsAccountWindow::LoginRule(bool own) {
  login->SetEnabled(own);
  password->SetEnabled(own);
}

void ParlecSaisieNewsAccountWindow::MessageReceived(BMessage* message) {
  parlec_hand_cursor();
  switch (message->what) {
    case 'naun':
    case 'nauu': LoginRule(message->what == 'nauu'); return;
    case 'ASKL': limit_number->SetEnabled(limit_box->Value(), true); return;
    case 'upsi': fill_signatures(signature); return;
    case 'adan':
      SetTitle(S(8000, "New Account"));
      valeurs(true);
      return;
    // The message carries a bare pointer to a record that the list holds. It is kept here without
    // being read; valeurs(true) looks it up in the list first. edit has to be 1 before that call,
    // since it decides whether the record or fresh values are shown.
    case 'moan': {
      void* pointer = nullptr;
      int32 index = -1;
      message->FindPointer("pointeur", &pointer);
      message->FindInt32("pointeur_int32", &index);
      record = static_cast<ParlecNewsAccountData*>(pointer);
      position = index;
      edit = 1;
      SetTitle(S(8001, "Edit Account"));
      valeurs(true);
      return;
    }
    case 'okad': Accept(); return;
    // Cancel takes the same way out as the close box, and the record stays as it was.
    case 'caad': PostMessage(B_QUIT_REQUESTED); return;
    default: QVWindow::MessageReceived(message); return;
  }
}

// The two directions must stay in step: a field added to one half needs its line in the other, or
// an edit would show it without storing it, or store what was never loaded.
void ParlecSaisieNewsAccountWindow::valeurs(bool toGadgets) {
  if (toGadgets) {
    // A new account starts with a fresh record's values and empty texts:
    // nothing the user did not type is ever stored as a name or a server.
    ParlecNewsAccountData fresh;
    fresh.signature = "None";
    // The copy keeps the lock short: it is held for the lookup and the copying, and the gadgets
    // are filled after it is released.
    ParlecNewsAccountData copy;
    const ParlecNewsAccountData* r = &fresh;
    if (edit == 1) {
      liste_news_accounts->Lock();
      // The record may have left the list since the message was posted, so membership is tested
      // before the pointer is followed. If it is gone, the gadgets stay as they are.
      const bool present = record != nullptr && liste_news_accounts->HasItem(record);
      if (present) copy = *record;
      liste_news_accounts->Unlock();
      if (!present) return;
      r = &copy;
    }
    account_name->SetText(r->account_name.Text());
    name->SetText(r->name.Text());
    organization->SetText(r->organization.Text());
    email->SetText(r->email.Text());
    reply_to->SetText(r->reply_to.Text());
    server->SetText(r->NNTP_server.Text(), true);
    port->SetValue(r->NNTP_port);
    // LoginRule is called directly, so the fields match the radio without waiting for a click. A
    // value other than 0 or 1 leaves radios and fields unchanged.
    switch (r->NNTP_authentification) {
      case 0: auth_none->SetValue(true); LoginRule(false); break;
      case 1: auth_own->SetValue(true); LoginRule(true); break;
      default: break;
    }
    login->SetText(r->NNTP_authentification_login.Text());
    password->SetText(r->NNTP_authentification_password.Text());
    sign_new->SetValue(r->signature_creating != 0);
    sign_replies->SetValue(r->signature_replying != 0);
    limit_box->SetValue(r->message_limit != 0);
    limit_number->SetValue(float(r->message_limit_number));
    limit_number->SetEnabled(r->message_limit != 0, true);
    timeout->SetValue(float(r->timeout));
    headers->Insert_bloc(r->optional_header.Text());
    // A signature that is no longer among the choices falls back to the first entry. Pressing OK
    // then stores that entry's label in place of the missing name.
    if (!signature->SetCurrentSelection(r->signature.Text()))
      signature->SetCurrentSelection(int32(0));
    return;
  }
  // For a new account record is null until Accept creates it, so there is nothing to write into
  // before that.
  if (record == nullptr) return;
  liste_news_accounts->Lock();
  ParlecNewsAccountData* r = record;
  r->account_name = account_name->Text();
  r->name = name->Text();
  r->organization = organization->Text();
  r->email = email->Text();
  r->reply_to = reply_to->Text();
  r->NNTP_server = server->Text();
  r->NNTP_port = uint16(Whole(port));
  r->NNTP_authentification = auth_none->Value() ? 0 : 1;
  // Login and password are stored whichever radio is on, so they reappear if the account is edited
  // later.
  r->NNTP_authentification_login = login->Text();
  r->NNTP_authentification_password = password->Text();
  r->message_limit = limit_box->Value() ? 1 : 0;
  r->message_limit_number = Whole(limit_number);
  r->timeout = Whole(timeout);
  r->optional_header = headers->Text()->Text();
  String label;
  // Without a current label the record keeps the signature it had.
  if (current_label(signature, &label)) r->signature = label;
  r->signature_creating = sign_new->Value() ? 1 : 0;
  r->signature_replying = sign_replies->Value() ? 1 : 0;
  liste_news_accounts->Unlock();
}

// The kept lines replace the editor's text even when the answer is false, so the user sees the
// reduced text after a refusal. valeurs(false) stores what the editor holds, which is why Accept
// calls this first.
bool ParlecSaisieNewsAccountWindow::verifie_optional_headers() {
  String kept;
  const bool valid = check_headers(headers->Text()->Text(), &kept);
  headers->Text()->SetText(kept.Text());
  return valid;
}

// Of the three verdicts, only store goes on to change anything. A refusal leaves the window open
// with its input, and a record that is gone closes it without storing.
void ParlecSaisieNewsAccountWindow::Accept() {
  const bool headersValid = verifie_optional_headers();
  const String typed(account_name->Text());
  switch (check_ok(liste_news_accounts, record, edit == 1, headersValid, typed.Text(),
                   {S(8030, "Optional Headers not valid"), S(8028, "The account has no name"),
                    S(8029, "The account already exists")})) {
    case OkVerdict::store: break;
    case OkVerdict::refused: return;
    case OkVerdict::gone: PostMessage(B_QUIT_REQUESTED); return;
  }
  if (edit == 0) {
    // The record is made only after the checks, so a refused OK leaves none behind. It is filled
    // before AddItem, so nobody reading the list meets a half-filled account.
    record = new ParlecNewsAccountData;
    valeurs(false);
    // As with mail, a new account is the default only when none is.
    String def;
    // This is asked before AddItem, so the new record cannot itself be found as the existing
    // default.
    if (get_default_news_account(&def) && def.Length() > 0) record->par_default = 0;
    liste_news_accounts->Lock();
    liste_news_accounts->AddItem(record);
    liste_news_accounts->Unlock();
    if (liste_news_cache != nullptr) liste_news_cache->ajouter(record->account_name.Text());
  } else {
    liste_news_accounts->Lock();
    // The old name has to be copied before valeurs(false) overwrites it, because the news list
    // entry is still filed under it.
    const String former = record->account_name;
    liste_news_accounts->Unlock();
    valeurs(false);
    // For an account renamed from "News" to "Lists", the entry is looked up as "News" and its nom
    // becomes "Lists". An unchanged name skips the lookup.
    if (liste_news_cache != nullptr && !(former == record->account_name.Text())) {
      if (ParlecNewsListItem* entry = liste_news_cache->recherche(former.Text()))
        entry->nom = record->account_name;
    }
  }
  // The account is on disk as soon as it is made: a program killed with
  // the accounts window still open keeps it (its server entry is made
  // again at the next start).
  liste_news_accounts->sauve_liste();
  // The cast gives null when no accounts window is open, and the refresh is then skipped.
  if (auto* accounts = dynamic_cast<ParlecAccountWindow*>(fenetre_account)) {
    accounts->mise_a_jour();
    // One news account left in the list: its row's Default radio, which
    // the rebuild turned on, goes into the record.
    int32 rows = 0;
    // The rows belong to another window, so they are counted under its lock. If the lock fails,
    // rows stays 0 and no 'sedn' is sent.
    if (accounts->Lock()) {
      rows = accounts->news_liste->CountItems();
      accounts->Unlock();
    }
    if (rows == 1) {
      BMessage m('sedn');
      m.AddInt32("index", 0);
      accounts->PostMessage(&m);
    }
  }
  PostMessage(B_QUIT_REQUESTED);
}
