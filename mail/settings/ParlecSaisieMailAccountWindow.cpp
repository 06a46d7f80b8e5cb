/*
 * Lets the user fill in a new mail account or edit an existing record of liste_mail_accounts, on a
 * set of tabs. The constructor builds the gadgets; an 'adam' or 'moam' message then has
 * valeurs(true) load them, and from there they are the edit buffer. 'okad' runs Accept, which
 * validates, has valeurs(false) copy the gadgets into the record and saves the list, while 'caad'
 * closes the window and stores nothing. The account list is shared with the accounts window, so
 * valeurs takes the list's lock around its access to a record.
 */
#include "ParlecSaisieMailAccountWindow.h"

#include "AppDefs.h"
#include "MailList.h"
#include "ParlecAccountEditing.h"
#include "ParlecAccountWindow.h"
#include "ParlecAccounts.h"
#include "ParlecBroadcasts.h"
#include "ParlecGlobals.h"
#include "ParlecShellServices.h"
#include "ParlecWidgets.h"
#include "ParlecWindow.h"
#include "ParlecWrappers.h"
#include "QVAlert.h"
#include "QVLocale.h"
#include "QVSpinBox.h"
#include "QVString.h"
#include "QVTabGroup.h"

using namespace account_editing;

namespace {

const char* S(uint32 id, const char* text) { return qv_locale_string(id, text); }

// A label and the gadget beside it, in a row.
QVControl* LabelRow(const char* label, QVControl* gadget) {
  // The row is returned without a parent, and the caller must add it to one. Keeping the label and
  // the gadget in one group lets gestion_type hide both with a single call on the row.
  QVControl* row = group(0);
  row->AddChild(new ParlecLabel(label, 1), nullptr);
  row->AddChild(gadget, nullptr);
  return row;
}

// A row starting with a 25-pixel indent.
QVControl* Indented(QVControl* gadget, bool fill) {
  // With `fill` a filler follows the gadget in the row. The lone check box asks for it; the login
  // fields and the row with the days field do without.
  QVControl* row = group(0);
  row->AddChild(new ParlecSpacer(QVPoint<int32>(25, 0), true), nullptr);
  row->AddChild(gadget, nullptr);
  if (fill) row->AddChild(filler(), nullptr);
  return row;
}

// Ports take 1 to 65535, what the record holds.
QVSpinBox* PortField(float value) {
  // The same range makes the cast to uint16 in valeurs lossless: 65535 is the largest value that
  // type holds, and 65536 would wrap to 0. Raising the limit here would need a wider field in the
  // record.
  QVSpinBox* field = spin(1, 65535);
  field->SetValue(value);
  return field;
}

// The conversion drops any fraction. The largest limit in this window, 100000 for the message
// size, is far below 16777216, up to which a float holds every whole number exactly, so no typed
// number is changed on the way.
int32 Whole(QVSpinBox* field) { return int32(field->Value()); }

}  // namespace

ParlecSaisieMailAccountWindow::ParlecSaisieMailAccountWindow(int8 type)
    // The window starts at the size of its container; the layout then fits
    // it to its content.
    : QVWindow(QVRect<int32>(100, 100, 500, 450), S(4100, "New Account"), B_TITLED_WINDOW_LOOK,
               B_NORMAL_WINDOW_FEEL, B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE) {
  // The lambda captures nothing and judges only the window it is handed, so it stays valid after
  // this window has been deleted.
  set_receiver_test(kReceiverSaisieMailAccount, [](BWindow* window) {
    return dynamic_cast<ParlecSaisieMailAccountWindow*>(window) != nullptr;
  });
  root = group(1);
  root->SetBorder(QVRect<int32>(4, 4, 4, 4));
  tabs = new QVTabGroup(nullptr, 0);
  // Every page takes the size of the largest, so the window keeps its size
  // from tab to tab.
  tabs->ForceSameMinSize(true);
  root->AddChild(tabs, nullptr);

  // Makes a page, records it in `pages` and adds it as the next tab. gestion_type uses the same
  // constants as indexes into `pages` and as tab numbers, so the pages must be made in the order
  // of their constants: a page inserted between two others needs its constant at the same place.
  auto page = [this](int32 index, uint32 id, const char* title) {
    auto* p = new ParlecGroup(S(id, title), 1);
    pages[index] = p;
    tabs->AddChild(p, nullptr);
    return p;
  };

  // Identity.
  ParlecGroup* identity = page(kIdentity, 4102, "Identity");
  auto* general = new ParlecTitleGroup(S(4103, "General"), 1);
  identity->AddChild(general, nullptr);
  name = new ParlecLabeledString(S(4104, "Name"), "");
  organization = new ParlecLabeledString(S(4105, "Organization"), "");
  email = new ParlecLabeledString(S(4106, "E-mail address"), "");
  reply_to = new ParlecLabeledString(S(4107, "Reply to address"), "");
  for (QVControl* field : {static_cast<QVControl*>(name), static_cast<QVControl*>(organization),
                           static_cast<QVControl*>(email), static_cast<QVControl*>(reply_to)})
    general->AddChild(field, nullptr);
  auto* logins = new ParlecTitleGroup(S(4108, "Login"), 1);
  identity->AddChild(logins, nullptr);
  login = new ParlecLabeledString(S(4109, "Account name"), "");
  password = new ParlecLabeledString(S(4110, "Password"), "");
  password->TextObject()->SetPasswordMode(true);
  logins->AddChild(login, nullptr);
  logins->AddChild(password, nullptr);
  for (ParlecLabeledString* field : {name, email, reply_to, login, password})
    field->SetDelimiterScanDepth(2);

  // Servers.
  ParlecGroup* servers = page(kServers, 4111, "Servers");
  QVControl* typeRow = group(0);
  servers->AddChild(typeRow, nullptr);
  typeRow->AddChild(new ParlecLabel("", 1), nullptr);
  // The entry index is the account type itself: 0 is POP3, 1 is IMAP. valeurs stores that index in
  // the record and gestion_type takes it as its argument, so the entries can't be reordered. The
  // choice starts hidden with IMAP disabled, and OfferTypes opens it for a new account.
  type_choice = new ParlecCycle('chst', this);
  type_choice->AddLabel("POP3");
  type_choice->AddLabel("IMAP");
  type_choice->DisableLabel(1, true);
  type_choice->SetWeight(QVPoint<int32>(1, 100));
  typeRow->AddChild(type_choice, nullptr);
  typeRow->AddChild(group(0), nullptr);
  type_choice->Hide(true);
  auto* serverGroup = new ParlecTitleGroup(S(4111, "Servers"), 1);
  servers->AddChild(serverGroup, nullptr);
  pop3_server = new QVString(nullptr, 0);
  pop3_port = PortField(110);
  imap_server = new QVString(nullptr, 0);
  imap_port = PortField(143);
  // The POP3 and IMAP rows are all built here whatever the type, and gestion_type hides the pair
  // that doesn't apply. The SMTP fields below serve both types and stay visible.
  pop3_server_row = LabelRow(S(4113, "POP3 server"), pop3_server);
  pop3_port_row = LabelRow(S(4114, "POP3 port"), pop3_port);
  imap_server_row = LabelRow(S(4115, "IMAP server"), imap_server);
  imap_port_row = LabelRow(S(4116, "IMAP port"), imap_port);
  for (QVControl* row : {pop3_server_row, pop3_port_row, imap_server_row, imap_port_row})
    serverGroup->AddChild(row, nullptr);
  QVControl* smtpRows = group(1);
  smtpRows->SetColumns(2);
  serverGroup->AddChild(smtpRows, nullptr);
  smtp_server = new QVString(nullptr, 0);
  smtp_port = PortField(25);
  // Server names get room for a whole host name.
  for (QVString* field : {pop3_server, imap_server, smtp_server})
    field->SetUserMinSize(QVPoint<int32>(220, 0));
  smtpRows->AddChild(new ParlecLabel(S(4117, "SMTP server"), 1), nullptr);
  smtpRows->AddChild(smtp_server, nullptr);
  smtpRows->AddChild(new ParlecLabel(S(4118, "SMTP port"), 1), nullptr);
  smtpRows->AddChild(smtp_port, nullptr);

  // POP3 options.
  ParlecGroup* pop3 = page(kPop3, 4119, "POP3 Options");
  auto* retrieving = new ParlecTitleGroup(S(4120, "Retrieving Options"), 1);
  pop3->AddChild(retrieving, nullptr);
  QVControl* retrieveColumn = group(1);
  retrieving->AddChild(retrieveColumn, nullptr);
  leave = new ParlecRadioItem(S(4121, "Leave mail on the server"), 'seml', this);
  retrieveColumn->AddChild(leave, nullptr);
  QVControl* removeRows = group(1);
  retrieveColumn->AddChild(removeRows, nullptr);
  QVControl* afterRow = group(0);
  remove_after = new ParlecCheckBox(S(4122, "Remove messages from server after"), 'rfsa', this);
  // The upper limit also keeps the value within the int8 that valeurs casts it to, which ends at
  // 127. The 30 days given to a new account lie inside the range.
  days = spin(1, 60);
  afterRow->AddChild(remove_after, nullptr);
  afterRow->AddChild(days, nullptr);
  afterRow->AddChild(new ParlecLabel(S(4123, "Days"), 1), nullptr);
  removeRows->AddChild(Indented(afterRow, false), nullptr);
  // No message code and no target are given because no other gadget depends on this box; valeurs
  // simply reads its value when storing.
  remove_perm = new ParlecCheckBox(S(4124, "Remove messages from server upon \"Delete\""), 0, nullptr);
  removeRows->AddChild(Indented(remove_perm, true), nullptr);
  delete_each = new ParlecRadioItem(S(4125, "Delete after retrieving each message"), 'sema', this);
  delete_all = new ParlecRadioItem(S(4126, "Delete after retrieving all messages"), 'seme', this);
  retrieveColumn->AddChild(delete_each, nullptr);
  retrieveColumn->AddChild(delete_all, nullptr);
  retrieve_all = new ParlecButton(S(4127, "Retrieve all messages on the server"), 'tral', this,
                                  true, true);
  retrieveColumn->AddChild(retrieve_all, nullptr);

  auto* other = new ParlecTitleGroup(S(4128, "Other Options"), 1);
  pop3->AddChild(other, nullptr);
  QVControl* otherColumn = group(1);
  other->AddChild(otherColumn, nullptr);
  QVControl* authRow = group(0);
  authRow->AddChild(new ParlecLabel(S(4129, "Authentication Mechanism"), 1), nullptr);
  // The order of the entries is the stored format: valeurs writes the index as
  // POP3_authentication, 0 for passwords and 1 for APOP. A new mechanism has to go at the end, or
  // accounts already saved would change theirs.
  authentication = new ParlecCycle(0, nullptr);
  authentication->AddLabel(S(4130, "Passwords"));
  authentication->AddLabel(S(4131, "APOP"));
  authentication->SetWeight(QVPoint<int32>(1, 100));
  authRow->AddChild(authentication, nullptr);
  authRow->AddChild(filler(), nullptr);
  otherColumn->AddChild(authRow, nullptr);
  // Puts a check box, its number field and the unit in one row of the options column. The enabling
  // of the field isn't set up here: it comes from the box's message in MessageReceived and from
  // valeurs when a record is loaded.
  auto numbered = [otherColumn](ParlecCheckBox* box, QVSpinBox* field, const char* unit) {
    QVControl* row = group(0);
    row->AddChild(box, nullptr);
    row->AddChild(field, nullptr);
    row->AddChild(new ParlecLabel(unit, 1), nullptr);
    otherColumn->AddChild(row, nullptr);
  };
  limit_box = new ParlecCheckBox(S(4133, "Request confirmation before downloading more than"),
                                 'ASKL', this);
  limit_number = spin(1, 1000);
  numbered(limit_box, limit_number, S(4134, "Messages"));
  size_box = new ParlecCheckBox(S(4135, "Skip messages over"), 'ASKM', this);
  size_number = spin(1, 100000);
  numbered(size_box, size_number, S(4136, "KB"));
  dont_mark = new ParlecCheckBox(S(4137, "Don't mark previously downloaded mail as read"), 0,
                                 nullptr);
  otherColumn->AddChild(dont_mark, nullptr);

  // IMAP options.
  ParlecGroup* imap = page(kImap, 4138, "IMAP Options");
  imap_root = new ParlecLabeledString(S(4139, "Root"), "");
  imap->AddChild(imap_root, nullptr);

  // SMTP options.
  ParlecGroup* smtp = page(kSmtp, 4140, "SMTP Options");
  auto* smtpAuth = new ParlecTitleGroup(S(4141, "Authentication Options"), 1);
  smtp->AddChild(smtpAuth, nullptr);
  QVControl* authColumn = group(1);
  smtpAuth->AddChild(authColumn, nullptr);
  // The three radios stand for the values 0, 1 and 2 of SMTP_authentification. Each has its own
  // code, so MessageReceived can tell from the message alone whether the login fields below are
  // needed.
  smtp_none = new ParlecRadioItem(S(4142, "No authentication needed"), 'saun', this);
  smtp_pop3 = new ParlecRadioItem(S(4143, "Use POP3 account settings"), 'saup', this);
  smtp_own = new ParlecRadioItem(S(4144, "Use : "), 'sauu', this);
  for (ParlecRadioItem* radio : {smtp_none, smtp_pop3, smtp_own}) authColumn->AddChild(radio, nullptr);
  QVControl* loginRows = group(1);
  authColumn->AddChild(loginRows, nullptr);
  smtp_login = new ParlecLabeledString(S(4145, "Login"), "");
  smtp_password = new ParlecLabeledString(S(4146, "Password"), "");
  smtp_password->TextObject()->SetPasswordMode(true);
  for (ParlecLabeledString* field : {smtp_login, smtp_password}) {
    field->SetDelimiterScanDepth(2);
    loginRows->AddChild(Indented(field, false), nullptr);
  }
  auto* smtpOther = new ParlecTitleGroup(S(4147, "Other Options"), 1);
  smtp->AddChild(smtpOther, nullptr);
  esmtp = new ParlecCheckBox(S(4148, "Use ESMTP commands"), 0, nullptr);
  smtp_domain = new ParlecLabeledString(S(4149, "Domain to Add"), "");
  smtpOther->AddChild(esmtp, nullptr);
  smtpOther->AddChild(smtp_domain, nullptr);

  // Advanced.
  ParlecGroup* advanced = page(kAdvanced, 4150, "Advanced");
  // This page is turned into a row so that the two fillers stand to the left and right of the
  // column that holds the gadgets.
  advanced->SetOrientation(0);
  advanced->AddChild(filler(), nullptr);
  QVControl* advancedColumn = group(1);
  advanced->AddChild(advancedColumn, nullptr);
  advanced->AddChild(filler(), nullptr);
  QVControl* timeoutRow = group(0);
  timeout = spin(1, 400);
  timeoutRow->AddChild(new ParlecLabel(S(4151, "Server timeout"), 1), nullptr);
  timeoutRow->AddChild(timeout, nullptr);
  timeoutRow->AddChild(new ParlecLabel(S(4152, "Seconds"), 1), nullptr);
  advancedColumn->AddChild(timeoutRow, nullptr);
  default_domain = new ParlecLabeledString(S(4153, "Default Domain Name"), "");
  advancedColumn->AddChild(default_domain, nullptr);
  auto* headerGroup = new ParlecTitleGroup(S(4154, "Optional Headers"), 1);
  headers = new AccountHeaderEditor();
  headerGroup->AddChild(headers, nullptr);
  advancedColumn->AddChild(headerGroup, nullptr);

  // Signature.
  const SignaturePage sign =
      add_signature_page(page(kSignature, 4155, "Signature"), this, S(4155, "Signature"),
                         S(4156, "Add Signature to New Messages"), S(4157, "Add Signature to Replies"));
  signature = sign.signature;
  sign_new = sign.on_new;
  sign_replies = sign.on_replies;

  const BottomRow bottom = add_bottom_row(root, this, S(4158, "Account Name"));
  account_name = bottom.account_name;
  cancel = bottom.cancel;
  ok = bottom.ok;
  install_content(this, root);
  // Needs the rows, the pages, `tabs` and `root` to exist, so it comes after the building. It sets
  // the panes from the constructor's argument; for a new account OfferTypes sets them again from
  // the type choice.
  gestion_type(type);
  show_editor(this, account_name);
}

ParlecSaisieMailAccountWindow::~ParlecSaisieMailAccountWindow() = default;

// Closing never asks about or stores unsaved changes. Accept therefore does all its storing before
// it posts B_QUIT_REQUESTED, and Cancel only has to post the same message.
bool ParlecSaisieMailAccountWindow::QuitRequested() { return true; }

// A new account may be of either kind: the choice shows, with IMAP, and
// switches the panes; an account's kind stays what it was made with.
void ParlecSaisieMailAccountWindow::OfferTypes() {
  type_choice->DisableLabel(1, false);
  type_choice->Hide(false);
  // Reads the choice that valeurs(true) has just set, which is why 'adam' loads the gadgets first
  // and calls this method afterwards.
  gestion_type(int8(type_choice->CurrentSelection()));
}

void ParlecSaisieMailAccountWindow::gestion_type(int8 type) {
  // Any other type leaves the rows, pages and selected tab as they are and only lays the window
  // out again.
  if (type == 0 || type == 1) {
    const bool imap = type == 1;
    pop3_server_row->Hide(imap);
    pop3_port_row->Hide(imap);
    pages[kPop3]->Hide(imap);
    imap_server_row->Hide(!imap);
    imap_port_row->Hide(!imap);
    pages[kImap]->Hide(!imap);
    // The selected tab must not be one that was just hidden, so the selection moves to its
    // counterpart. Switching to IMAP while the POP3 options are open selects the IMAP options; on
    // any other tab, such as Servers, the user stays where he is.
    if (!imap && tabs->CurrentSelection() == kImap) tabs->Select(kPop3);
    if (imap && tabs->CurrentSelection() == kPop3) tabs->Select(kImap);
  }
  root->ResetLayout(true, true);
}

// The Remove boxes follow "Leave mail on the server"; the days field also
// its own box.
void ParlecSaisieMailAccountWindow::RetrieveRule() {
  const bool leaving = leave->Value();
  remove_after->SetEnabled(leaving);
  remove_perm->SetEnabled(leaving);
  // Both conditions count: with "Delete after retrieving each message" chosen, the days field is
  // disabled even if the box before it is still ticked. The tick is kept, so going back to "Leave
  // mail on the server" enables the field again.
  days->SetEnabled(leaving && remove_after->Value(), true);
}

void ParlecSaisieMailAccountWindow::SmtpRule(bool own) {
  smtp_login->SetEnabled(own);
  smtp_password->SetEnabled(own);
}

void ParlecSaisieMailAccountWindow::MessageReceived(BMessage* message) {
  parlec_hand_cursor();
  switch (message->what) {
    // The switch is done from the choice's current entry, not from anything in the message, so
    // several queued messages all end in the same state.
    case 'chst': gestion_type(int8(type_choice->CurrentSelection())); return;
    case 'seml':
    case 'sema':
    case 'seme': RetrieveRule(); return;
    // Looking at the box alone is enough here: RetrieveRule disables the box unless mail is left
    // on the server, so it can only be clicked while that radio is on.
    case 'rfsa': days->SetEnabled(remove_after->Value(), true); return;
    case 'ASKL': limit_number->SetEnabled(limit_box->Value(), true); return;
    case 'ASKM': size_number->SetEnabled(size_box->Value(), true); return;
    case 'saun':
    case 'saup':
    case 'sauu': SmtpRule(message->what == 'sauu'); return;
    case 'tral': RetrieveAll(); return;
    case 'upsi': fill_signatures(signature); return;
    case 'adam':
      SetTitle(S(4100, "New Account"));
      valeurs(true);
      OfferTypes();
      return;
    case 'moam': {
      // Both values start with a fallback, because a field absent from the message leaves them
      // unset. A null pointer makes valeurs(true) return without touching the gadgets.
      void* pointer = nullptr;
      int32 index = -1;
      message->FindPointer("pointeur", &pointer);
      message->FindInt32("pointeur_int32", &index);
      record = static_cast<ParlecMailAccountData*>(pointer);
      position = index;
      // Must be set, along with `record`, before valeurs(true) runs: valeurs uses it to choose
      // between the record and a fresh one, and Accept later uses it to choose between updating
      // and adding.
      edit = 1;
      SetTitle(S(4101, "Edit Account"));
      valeurs(true);
      return;
    }
    case 'okad': Accept(); return;
    case 'caad': PostMessage(B_QUIT_REQUESTED); return;
    default: QVWindow::MessageReceived(message); return;
  }
}

void ParlecSaisieMailAccountWindow::valeurs(bool toGadgets) {
  if (toGadgets) {
    // A new account starts with a fresh record's values and empty texts:
    // nothing the user did not type is ever stored as a name or a server.
    ParlecMailAccountData fresh;
    fresh.signature = "None";
    fresh.POP3_leave_on_server_days = 30;
    ParlecMailAccountData copy;
    const ParlecMailAccountData* r = &fresh;
    // The pointer came in a message, and the account may have been removed since. It is followed
    // only once the list, under its lock, confirms that it still holds the record. The gadgets are
    // then filled from a copy, so the list isn't kept locked meanwhile. If the record is gone, the
    // gadgets stay as they were.
    if (edit == 1) {
      liste_mail_accounts->Lock();
      const bool present = record != nullptr && liste_mail_accounts->HasItem(record);
      if (present) copy = *record;
      liste_mail_accounts->Unlock();
      if (!present) return;
      r = &copy;
    }
    account_name->SetText(r->account_name.Text());
    name->SetText(r->name.Text());
    organization->SetText(r->organization.Text());
    email->SetText(r->email.Text());
    reply_to->SetText(r->reply_to.Text());
    login->SetText(r->account.Text());
    password->SetText(r->password.Text());
    pop3_server->SetText(r->POP3_server.Text(), true);
    pop3_port->SetValue(r->POP3_port);
    imap_server->SetText(r->IMAP_server.Text(), true);
    imap_port->SetValue(r->IMAP_port);
    smtp_server->SetText(r->SMTP_server.Text(), true);
    smtp_port->SetValue(r->SMTP_port);
    // Storing reads the type back from this choice even while it is hidden, so the record's type
    // has to be put into it here. A value with no entry, such as 2 when there are two entries,
    // leaves the selection alone.
    if (r->type >= 0 && r->type < type_choice->CountLabels())
      static_cast<QVCycle*>(type_choice)->SetCurrentSelection(int32(r->type));
    if (r->POP3_authentication >= 0 && r->POP3_authentication < authentication->CountLabels())
      authentication->SetCurrentSelection(int32(r->POP3_authentication));
    dont_mark->SetValue(r->POP3_dont_mark_previously_downloaded_mail_as_read != 0);
    imap_root->SetText(r->IMAP_root.Text());
    esmtp->SetValue(r->SMTP_esmtp != 0);
    smtp_domain->SetText(r->SMTP_domain.Text());
    remove_after->SetValue(r->POP3_delete_after != 0);
    days->SetValue(r->POP3_leave_on_server_days);
    remove_perm->SetValue(r->POP3_remove_permanently_on_server != 0);
    // RetrieveRule reads the radio and remove_after, so it runs after both are set. For mode 0
    // with POP3_delete_after at 1 the days field ends up enabled; for mode 1 it is disabled along
    // with both boxes.
    switch (r->POP3_server_mode) {
      case 0: leave->SetValue(true); RetrieveRule(); break;
      case 1: delete_each->SetValue(true); RetrieveRule(); break;
      case 2: delete_all->SetValue(true); RetrieveRule(); break;
      default: break;
    }
    switch (r->SMTP_authentification) {
      case 0: smtp_none->SetValue(true); SmtpRule(false); break;
      case 1: smtp_pop3->SetValue(true); SmtpRule(false); break;
      case 2: smtp_own->SetValue(true); SmtpRule(true); break;
      default: break;
    }
    smtp_login->SetText(r->SMTP_authentification_login.Text());
    smtp_password->SetText(r->SMTP_authentification_password.Text());
    sign_new->SetValue(r->signature_creating != 0);
    sign_replies->SetValue(r->signature_replying != 0);
    limit_box->SetValue(r->message_limit != 0);
    limit_number->SetValue(float(r->message_limit_number));
    limit_number->SetEnabled(r->message_limit != 0, true);
    size_box->SetValue(r->message_size_limit != 0);
    size_number->SetValue(float(r->message_size_limit_number));
    size_number->SetEnabled(r->message_size_limit != 0, true);
    timeout->SetValue(float(r->timeout));
    default_domain->SetText(r->default_domain.Text());
    headers->Insert_bloc(r->optional_header.Text());
    // A signature name that the choice doesn't offer falls back to its first entry.
    if (!signature->SetCurrentSelection(r->signature.Text()))
      static_cast<QVCycle*>(signature)->SetCurrentSelection(int32(0));
    return;
  }

  // Accept sets `record` before storing: a new one it has just made, or the one 'moam' brought and
  // check_ok let through. The list stays locked for the whole copy, so other code that takes the
  // lock never sees a record half old and half new.
  if (record == nullptr) return;
  liste_mail_accounts->Lock();
  ParlecMailAccountData* r = record;
  r->type = int8(type_choice->CurrentSelection());
  r->account_name = account_name->Text();
  r->name = name->Text();
  r->organization = organization->Text();
  r->email = email->Text();
  r->reply_to = reply_to->Text();
  r->account = login->Text();
  r->password = password->Text();
  r->POP3_server = pop3_server->Text();
  r->POP3_port = uint16(Whole(pop3_port));
  r->IMAP_server = imap_server->Text();
  r->IMAP_port = uint16(Whole(imap_port));
  r->SMTP_server = smtp_server->Text();
  r->SMTP_port = uint16(Whole(smtp_port));
  r->POP3_authentication = int8(authentication->CurrentSelection());
  r->POP3_dont_mark_previously_downloaded_mail_as_read = dont_mark->Value() ? 1 : 0;
  r->IMAP_root = imap_root->Text();
  r->SMTP_esmtp = esmtp->Value() ? 1 : 0;
  r->SMTP_domain = smtp_domain->Text();
  // Mirrors the switch used for loading: 0 for leaving the mail, 1 for deleting after each
  // message, and 2 when neither of those radios is on.
  r->POP3_server_mode = leave->Value() ? 0 : delete_each->Value() ? 1 : 2;
  r->POP3_delete_after = remove_after->Value() ? 1 : 0;
  r->POP3_leave_on_server_days = int8(Whole(days));
  r->POP3_remove_permanently_on_server = remove_perm->Value() ? 1 : 0;
  r->SMTP_authentification = smtp_none->Value() ? 0 : smtp_pop3->Value() ? 1 : 2;
  r->SMTP_authentification_login = smtp_login->Text();
  r->SMTP_authentification_password = smtp_password->Text();
  String label;
  // When current_label yields no label, the record keeps the signature name it had.
  if (current_label(signature, &label)) r->signature = label;
  r->signature_creating = sign_new->Value() ? 1 : 0;
  r->signature_replying = sign_replies->Value() ? 1 : 0;
  r->message_limit = limit_box->Value() ? 1 : 0;
  r->message_limit_number = Whole(limit_number);
  r->message_size_limit = size_box->Value() ? 1 : 0;
  r->message_size_limit_number = Whole(size_number);
  r->timeout = Whole(timeout);
  r->default_domain = default_domain->Text();
  r->optional_header = headers->Text()->Text();
  liste_mail_accounts->Unlock();
}

bool ParlecSaisieMailAccountWindow::verifie_optional_headers() {
  String kept;
  const bool valid = check_headers(headers->Text()->Text(), &kept);
  // The field is rewritten whatever the result, so the user sees the text that check_headers kept.
  // Accept calls this before valeurs(false), which reads the same field, so what gets stored is
  // the checked text.
  headers->Text()->SetText(kept.Text());
  return valid;
}

void ParlecSaisieMailAccountWindow::RetrieveAll() {
  auto* alert = new QVAlert(S(4159, "Are you sure you want to retrieve all mail ?"), S(4, "No"),
                            S(3, "Yes"), nullptr, nullptr, this);
  // 0 is the first button, "No".
  if (alert->Go() == 0) return;
  // The records of the fetched-message database are filed under the name
  // the account is stored with; a name typed for a new account is used only
  // when no other account bears it.
  String target;
  bool found = false;
  // The name is copied while the accounts are locked, and that lock is released before the message
  // database is locked, so the two are never held together here. For example, typing "Home" for a
  // new account while another "Home" exists leaves `found` false, and nothing is emptied.
  liste_mail_accounts->Lock();
  if (edit == 1) {
    if (record != nullptr && liste_mail_accounts->HasItem(record)) {
      target = record->account_name;
      found = true;
    }
  } else {
    target = account_name->Text();
    found = target.Length() > 0 && liste_mail_accounts->Find(target.Text()) == nullptr;
  }
  liste_mail_accounts->Unlock();
  if (!found || liste_mails == nullptr) return;
  liste_mails->Lock();
  liste_mails->MakeEmpty(target.Text());
  liste_mails->Unlock();
  liste_mails->sauve_liste(true);
}

void ParlecSaisieMailAccountWindow::Accept() {
  // Has to come first, as its result feeds check_ok and its rewritten text is what valeurs(false)
  // stores. A refusal leaves the window open with the typed values; a record that is gone closes
  // it without storing.
  const bool headersValid = verifie_optional_headers();
  const String typed(account_name->Text());
  switch (check_ok(liste_mail_accounts, record, edit == 1, headersValid, typed.Text(),
                   {S(4162, "Optional Headers not valid"), S(4160, "The account has no name"),
                    S(4161, "The account already exists")})) {
    case OkVerdict::store: break;
    case OkVerdict::refused: return;
    case OkVerdict::gone: PostMessage(B_QUIT_REQUESTED); return;
  }
  auto* accounts = dynamic_cast<ParlecAccountWindow*>(fenetre_account);
  if (edit == 0) {
    // The record is created only after the check has passed and is filled before it joins the
    // list, so the list never contains an empty account and a refused OK leaves nothing to free.
    record = new ParlecMailAccountData;
    valeurs(false);
    String def;
    // Asked before the new record is added, so the answer concerns the other accounts alone. If
    // one of them is already the default, this one must not be a second; otherwise the flag keeps
    // the value a new record starts with.
    if (get_default_mail_account(&def) && def.Length() > 0) record->par_default = 0;
    liste_mail_accounts->Lock();
    liste_mail_accounts->AddItem(record);
    liste_mail_accounts->Unlock();
    // The account is on disk as soon as it is made: a program killed with
    // the accounts window still open keeps it.
    liste_mail_accounts->sauve_liste();
    if (accounts != nullptr) {
      accounts->mise_a_jour();
      int32 rows = 0;
      // The accounts window runs in its own thread, so its list is read under its lock. If the
      // lock fails, `rows` stays 0 and no message is sent. With exactly one row, the account just
      // added is the only one, and 'sedm' is posted for index 0.
      if (accounts->Lock()) {
        rows = accounts->liste->CountItems();
        accounts->Unlock();
      }
      if (rows == 1) {
        BMessage m('sedm');
        m.AddInt32("index", 0);
        accounts->PostMessage(&m);
      }
    }
  } else {
    // The record is updated in place, so it keeps its position in the list and its default flag.
    valeurs(false);
    liste_mail_accounts->sauve_liste();
    if (accounts != nullptr) accounts->mise_a_jour();
  }
  PostMessage(B_QUIT_REQUESTED);
}
