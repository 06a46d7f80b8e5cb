// The mail account editor: its panes, its enabling rules, the signature
// choice, retrieving all mail again, the values it loads and stores, the
// header check and the refusals of OK.
#include <gtest/gtest.h>

#include <string.h>

#include "AccountsTest.h"
#include "Cursor.h"
#include "EventInjector.h"
#include "ParlecAccountEditing.h"
#include "MailList.h"
#include "ParlecWidgets.h"
#include "ParlecWrappers.h"
#include "QVSpinBox.h"
#include "QVString.h"
#include "QVTabGroup.h"

namespace {

using MailEditor = ParlecSaisieMailAccountWindow;

// Compares the cursor's bytes, not its address, so a copy of the hand cursor held by the platform
// still counts as the hand.
bool HandCursor() { return memcmp(platform_current_cursor(), B_HAND_CURSOR, B_CURSOR_DATA_SIZE) == 0; }

}  // namespace

// Adds two shortcuts to the accounts fixture. EditRecord opens an editor without going through the
// accounts window, so a test picks the record and the position itself; Ok posts the code of the OK
// button.
class MailEditorTest : public AccountsTest {
protected:
  // An editor on an existing record, as "Modify" opens it.
  MailEditor* EditRecord(ParlecMailAccountData* record, int32 position) {
    // Any type other than 0 opens the editor as IMAP.
    auto* editor = new MailEditor(record->type == 0 ? 0 : 1);
    BMessage m('moam');
    // The record travels as a bare pointer, so the editor works on the very record in the list.
    // Tests rely on this when they change the record behind the editor's back or read the stored
    // result through their own pointer.
    m.AddPointer("pointeur", record);
    m.AddInt32("pointeur_int32", position);
    editor->PostMessage(&m);
    // Waits until 'moam' has been handled, so the fields are loaded before the caller reads or
    // changes them.
    SyncLooper(editor);
    return editor;
  }

  // Only posts and does not wait, because an accepted OK closes the editor and there may be no
  // looper left to synchronise with. Follow it with EditorsGone or another wait. Where a refusal
  // is expected the editor stays open, and the tests use Send with 'okad' instead.
  void Ok(MailEditor* editor) { editor->PostMessage('okad'); }
};

// Calls gestion_type directly under the window's lock, so the rows, pages and tab can be checked
// right after each switch with no message in between.
TEST_F(MailEditorTest, TypeShowsItsRowsAndPageAndMovesTheTab) {
  auto* editor = new MailEditor(0);
  ASSERT_TRUE(SyncLooper(editor));
  Locked(editor, [&] {
    EXPECT_FALSE(editor->pop3_server_row->IsHidden());
    EXPECT_FALSE(editor->pages[MailEditor::kPop3]->IsHidden());
    EXPECT_TRUE(editor->imap_server_row->IsHidden());
    EXPECT_TRUE(editor->imap_port_row->IsHidden());
    EXPECT_TRUE(editor->pages[MailEditor::kImap]->IsHidden());
    EXPECT_FALSE(editor->pages[MailEditor::kSmtp]->IsHidden());
    // The tab must stand on the page about to be hidden: the switch is then seen to carry the
    // selection from the POP3 page to the IMAP page, and back again on type 0.
    editor->tabs->Select(MailEditor::kPop3);
    editor->gestion_type(1);
    EXPECT_EQ(MailEditor::kImap, editor->tabs->CurrentSelection());
    EXPECT_TRUE(editor->pop3_port_row->IsHidden());
    EXPECT_FALSE(editor->imap_server_row->IsHidden());
    EXPECT_FALSE(editor->pages[MailEditor::kImap]->IsHidden());
    editor->gestion_type(0);
    EXPECT_EQ(MailEditor::kPop3, editor->tabs->CurrentSelection());
    // The SMTP page serves both types, so a switch made while it is selected must leave the
    // selection alone.
    editor->tabs->Select(MailEditor::kSmtp);
    editor->gestion_type(1);
    EXPECT_EQ(MailEditor::kSmtp, editor->tabs->CurrentSelection());
    // A type that is neither 0 nor 1 must leave the state of the preceding gestion_type(1) as it
    // was: IMAP row shown, POP3 row hidden.
    editor->gestion_type(7);  // nothing shown or hidden
    EXPECT_FALSE(editor->imap_server_row->IsHidden());
    EXPECT_TRUE(editor->pop3_server_row->IsHidden());
    // The type choice is hidden and cannot offer IMAP.
    EXPECT_TRUE(editor->type_choice->IsHidden());
  });
  editor->PostMessage(B_QUIT_REQUESTED);
  EXPECT_TRUE(EditorsGone());
}

// Follows an IMAP account from its creation through the window to its reopening with Modify. Here
// the kind can be chosen, unlike in an editor that was not opened by 'adam'.
TEST_F(MailEditorTest, ANewAccountMayBeAnIMAPAccount) {
  MailEditor* editor = NewMailEditor();
  ASSERT_NE(nullptr, editor);
  Locked(editor, [&] {
    EXPECT_FALSE(editor->type_choice->IsHidden());
    EXPECT_FALSE(editor->type_choice->LabelDisabled(1));
    EXPECT_FALSE(editor->pop3_server_row->IsHidden());
    // Puts the tab on the POP3 page so that the change of kind has a selection to move.
    editor->tabs->Select(MailEditor::kPop3);
    static_cast<QVCycle*>(editor->type_choice)->SetCurrentSelection(int32(1));
  });
  // The code is posted explicitly, so the test does not depend on whether setting the selection
  // from code sends a notice. Send returns once the editor has applied the new kind.
  Send(editor, 'chst');
  Locked(editor, [&] {
    EXPECT_TRUE(editor->pop3_server_row->IsHidden());
    EXPECT_FALSE(editor->imap_server_row->IsHidden());
    EXPECT_FALSE(editor->imap_port_row->IsHidden());
    EXPECT_EQ(MailEditor::kImap, editor->tabs->CurrentSelection());
    editor->account_name->SetText("Office");
    editor->imap_server->SetText("127.0.0.1", true);
    // Differs from the 143 a new account starts with, so storing the starting value by mistake
    // would show.
    editor->imap_port->SetValue(10143);
    editor->login->SetText("ann");
    editor->password->SetText("secret");
  });
  Ok(editor);
  ASSERT_TRUE(EditorsGone());
  ASSERT_EQ(1u, Names().size());
  ParlecMailAccountData* record = liste_mail_accounts->Record(0);
  EXPECT_EQ(1, record->type);
  EXPECT_STREQ("127.0.0.1", record->IMAP_server.Text());
  EXPECT_EQ(10143, record->IMAP_port);
  // Nothing was typed in the POP3 server before it was hidden, so its empty text is what gets
  // stored.
  EXPECT_STREQ("", record->POP3_server.Text());
  // Modify opens it on its IMAP panes, its kind no longer offered.
  ShowWindow();
  // The window's 'moam' acts on the selected row, so the row is selected first.
  Locked(window, [&] { window->liste->Select(0, true); });
  Send(window, 'moam');
  MailEditor* edit = FindEditor<MailEditor>();
  ASSERT_NE(nullptr, edit);
  Locked(edit, [&] {
    EXPECT_TRUE(edit->type_choice->IsHidden());
    EXPECT_EQ(1, edit->type_choice->CurrentSelection());
    EXPECT_TRUE(edit->pop3_server_row->IsHidden());
    EXPECT_FALSE(edit->imap_server_row->IsHidden());
  });
}

TEST_F(MailEditorTest, ClicksEnableWhatTheyGovernAndResetTheCursor) {
  MailEditor* editor = NewMailEditor();
  ASSERT_NE(nullptr, editor);
  // A new account: Remove boxes on, days off, count on, size off, SMTP
  // login off.
  auto state = [&] {
    // One digit per control, in the order of the list below: remove after, remove permanently,
    // days, message count, size, SMTP login, SMTP password. "1101000" therefore means both remove
    // boxes and the count are enabled and the other four are not.
    std::string s;
    Locked(editor, [&] {
      for (QVControl* g : {static_cast<QVControl*>(editor->remove_after),
                           static_cast<QVControl*>(editor->remove_perm),
                           static_cast<QVControl*>(editor->days),
                           static_cast<QVControl*>(editor->limit_number),
                           static_cast<QVControl*>(editor->size_number),
                           static_cast<QVControl*>(editor->smtp_login),
                           static_cast<QVControl*>(editor->smtp_password)})
        s += g->IsEnabled() ? '1' : '0';
    });
    return s;
  };
  EXPECT_EQ("1101000", state());
  // A step sets a control's value, posts the code that its click would send, and names the state
  // expected afterwards.
  struct Step {
    std::function<void()> click;
    uint32 code;
    // The steps build on one another, so their order matters. For example 'sema' turns the first
    // three digits off, and 'seml' brings back "111", days included, because the remove-after box
    // is still ticked from the first step.
    const char* expected;
  } const steps[] = {
      {[&] { editor->remove_after->SetValue(true); }, 'rfsa', "1111000"},
      {[&] { editor->delete_each->SetValue(true); }, 'sema', "0001000"},
      {[&] { editor->delete_all->SetValue(true); }, 'seme', "0001000"},
      {[&] { editor->leave->SetValue(true); }, 'seml', "1111000"},
      {[&] { editor->remove_after->SetValue(false); }, 'rfsa', "1101000"},
      {[&] { editor->limit_box->SetValue(false); }, 'ASKL', "1100000"},
      {[&] { editor->size_box->SetValue(true); }, 'ASKM', "1100100"},
      {[&] { editor->smtp_own->SetValue(true); }, 'sauu', "1100111"},
      {[&] { editor->smtp_pop3->SetValue(true); }, 'saup', "1100100"},
      {[&] { editor->smtp_own->SetValue(true); }, 'sauu', "1100111"},
      {[&] { editor->smtp_none->SetValue(true); }, 'saun', "1100100"},
  };
  for (const Step& step : steps) {
    Locked(editor, step.click);
    // Sets another cursor first, so that the hand can only be there because handling the code put
    // it back.
    be_app->SetCursor(B_I_BEAM_CURSOR);
    Send(editor, step.code);
    EXPECT_EQ(step.expected, state());
    EXPECT_TRUE(HandCursor());
  }
  // Codes of no rule reset the cursor too.
  be_app->SetCursor(B_I_BEAM_CURSOR);
  // This code is not in the table above, which shows that the reset does not hang on one of the
  // enabling rules.
  Send(editor, 'MESI');
  EXPECT_TRUE(HandCursor());
}

TEST_F(MailEditorTest, SignatureChoiceIsRebuiltOnUpsi) {
  // Reads the labels in order under the editor's lock, as the editor's own thread may be
  // rebuilding them.
  auto labels = [&](MailEditor* editor) {
    std::vector<std::string> out;
    Locked(editor, [&] {
      char buffer[256];
      for (int32 i = 0; i < editor->signature->CountLabels(); i++)
        if (editor->signature->GetLabel(i, buffer)) out.push_back(buffer);
    });
    return out;
  };
  MailEditor* editor = NewMailEditor();
  // With no signature defined, "Random" is not offered either.
  EXPECT_EQ((std::vector<std::string>{"None"}), labels(editor));
  liste_signatures->AddItem(new SignatureData("Work", "--\nW", 0, 1));
  liste_signatures->AddItem(new SignatureData("Home", "--\nH", 0, 1));
  // "Random" is not yet among the labels here. After the rebuild it is, and the selection must
  // still be the first label, "None".
  Locked(editor, [&] { editor->signature->SetCurrentSelection("Random"); });
  Send(editor, 'upsi');
  EXPECT_EQ((std::vector<std::string>{"None", "Random", "Work", "Home"}), labels(editor));
  Locked(editor, [&] { EXPECT_EQ(0, editor->signature->CurrentSelection()); });
  // An unknown signature shows "None"; OK then stores "None".
  ParlecMailAccountData* record = Mail("A", 1);
  // No signature of this name is in the list, as when one has been deleted after an account chose
  // it.
  record->signature = "Gone";
  MailEditor* edit = EditRecord(record, 0);
  Locked(edit, [&] { EXPECT_EQ(0, edit->signature->CurrentSelection()); });
  Ok(edit);
  // The first editor is still open, so the wait is for one editor to remain; EditorsGone would
  // wait in vain for none.
  ASSERT_TRUE(WaitForCondition([&] { return CountEditors<MailEditor>() == 1; }));
  EXPECT_STREQ("None", record->signature.Text());
}

TEST_F(MailEditorTest, RetrieveAllClearsTheStoredNameOnly) {
  // Two of the three entries belong to "Work" and one to "Home", so the count left tells which
  // account was cleared: 1 for "Work", 2 for "Home".
  liste_mails->ajouter("id-a", "u-a", "Work", 0);
  liste_mails->ajouter("id-b", "u-b", "Home", 0);
  liste_mails->ajouter("id-c", "u-c", "Work", 0);
  ParlecMailAccountData* work = Mail("Work", 1);
  Mail("Home");
  AlertScript alerts;
  MailEditor* editor = EditRecord(work, 0);
  // The name typed but not yet stored is not the one cleared.
  Locked(editor, [&] { editor->account_name->SetText("Home"); });
  // Button 0 declines and all three entries stay; button 1, scripted below, goes ahead. The two
  // "Work" entries then go although the field reads "Home", because the name comes from the
  // record.
  alerts.Expect("retrieve all", 0);
  Send(editor, 'tral');
  EXPECT_EQ(3, liste_mails->CountItems());
  alerts.Expect("retrieve all", 1);
  Send(editor, 'tral');
  ASSERT_EQ(1, liste_mails->CountItems());
  EXPECT_STREQ("Home", liste_mails->retourne(0)->account.Text());
  editor->PostMessage(B_QUIT_REQUESTED);
  // A new account may clear only a name that no account bears.
  MailEditor* fresh = NewMailEditor();
  // An account named "Home" exists, so even a confirmed request from this new account must leave
  // its entry in place.
  Locked(fresh, [&] { fresh->account_name->SetText("Home"); });
  alerts.Expect("retrieve all", 1);
  Send(fresh, 'tral');
  EXPECT_EQ(1, liste_mails->CountItems());
  // No account is named "Later", so this entry may go: the count rises from 1 to 2 and the
  // confirmed request brings it back to 1.
  liste_mails->ajouter("id-d", "u-d", "Later", 0);
  Locked(fresh, [&] { fresh->account_name->SetText("Later"); });
  alerts.Expect("retrieve all", 1);
  Send(fresh, 'tral');
  EXPECT_EQ(1, liste_mails->CountItems());
}

TEST_F(MailEditorTest, CancelAndTheCloseBoxStoreNothing) {
  ParlecMailAccountData* record = Mail("Work", 1);
  record->POP3_server = "pop.example.org";
  // Both ways out run against the same record, so anything the first one wrote would also show in
  // the second round.
  for (bool closeBox : {false, true}) {
    MailEditor* editor = EditRecord(record, 0);
    Locked(editor, [&] {
      editor->account_name->SetText("Other");
      editor->pop3_server->SetText("elsewhere", false);
      // The record was made with a timeout of 180, so a 9 in it after closing would mean the
      // editor had stored its values.
      editor->timeout->SetValue(9);
    });
    if (closeBox)
      editor->PostMessage(B_QUIT_REQUESTED);
    else
      editor->PostMessage('caad');
    ASSERT_TRUE(EditorsGone());
    EXPECT_STREQ("Work", record->account_name.Text());
    EXPECT_STREQ("pop.example.org", record->POP3_server.Text());
    EXPECT_EQ(180, record->timeout);
  }
  // Leaving a new account's editor must not add a record: the list still holds only "Work".
  MailEditor* editor = NewMailEditor();
  editor->PostMessage('caad');
  ASSERT_TRUE(EditorsGone());
  EXPECT_EQ(1u, Names().size());
}

// --- Values ---------------------------------------------------------------------

namespace {

// One field of the record, the text a new account shows, a value to load
// and read back, and how to set and read it in the record and the editor.
struct FieldCase {
  // Names the case in failure messages and singles out the account name in one test. Nothing is
  // looked up by it.
  const char* key;
  // What a new account stores when the field is left untouched.
  std::string fresh;
  // Differs from the fresh value in every row but the type, so a field that is not carried across
  // cannot pass by keeping its starting value.
  std::string loaded;
  // Values go in and out as text, which lets numbers of different widths and strings share one
  // table and one comparison.
  std::function<void(ParlecMailAccountData*, const std::string&)> put;
  std::function<std::string(const ParlecMailAccountData*)> take;
};

// T is taken from the record's member, so the value is cut to the width the record really has. In
// a signed 16-bit port 40000 would read back as -25536 and fail the comparison.
template <class T>
FieldCase Number(const char* key, T ParlecMailAccountData::*member, long fresh, long loaded) {
  return {key, std::to_string(fresh), std::to_string(loaded),
          [member](ParlecMailAccountData* r, const std::string& v) { r->*member = T(std::stol(v)); },
          [member](const ParlecMailAccountData* r) { return std::to_string(long(r->*member)); }};
}

// The counterpart of Number for string members; the text is put and taken unchanged, line breaks
// included.
FieldCase Text(const char* key, String ParlecMailAccountData::*member, const char* fresh,
               const char* loaded) {
  return {key, fresh, loaded,
          [member](ParlecMailAccountData* r, const std::string& v) { r->*member = v.c_str(); },
          [member](const ParlecMailAccountData* r) { return std::string((r->*member).Text()); }};
}

// The table shared by the test of a new account and the test of loading and storing. A field added
// to the editor needs a row here to be covered by both. The default, get, put and active flags are
// not in it and are checked separately.
std::vector<FieldCase> Fields() {
  using M = ParlecMailAccountData;
  // The loaded values must be ones the editor accepts: "Random" needs at least one signature to be
  // offered, and the header lines must pass the check made by OK. The type stays 0 because a 1
  // would open the editor as IMAP.
  return {
      Text("ACCO:account_name", &M::account_name, "", "Work"),
      Text("ACCO:name", &M::name, "", "Ann Example"),
      Text("ACCO:organization", &M::organization, "", "Example Ltd"),
      Text("ACCO:email", &M::email, "", "ann@example.org"),
      Text("ACCO:replyto", &M::reply_to, "", "reply@example.org"),
      Text("ACCO:account", &M::account, "", "ann"),
      Text("ACCO:password", &M::password, "", "s3cret"),
      Text("ACCO:pop3_s", &M::POP3_server, "", "pop.example.org"),
      Number("ACCO:pop3_p", &M::POP3_port, 110, 40000),
      Text("ACCO:imap_s", &M::IMAP_server, "", "imap.example.org"),
      Number("ACCO:imap_p", &M::IMAP_port, 143, 65535),
      Text("ACCO:smtp_s", &M::SMTP_server, "", "smtp.example.org"),
      Number("ACCO:smtp_p", &M::SMTP_port, 25, 110),
      Number("ACCO:apop", &M::POP3_authentication, 0, 1),
      Number("ACCO:dontmark", &M::POP3_dont_mark_previously_downloaded_mail_as_read, 0, 1),
      Text("ACCO:imap_root", &M::IMAP_root, "", "INBOX"),
      Number("ACCO:smtp_esmtp", &M::SMTP_esmtp, 0, 1),
      Text("ACCO:smtp_domain", &M::SMTP_domain, "", "example.org"),
      Number("ACCO:delete", &M::POP3_server_mode, 0, 2),
      Number("ACCO:delete_after", &M::POP3_delete_after, 0, 1),
      Number("ACCO:leave_d", &M::POP3_leave_on_server_days, 30, 60),
      Number("ACCO:remove_perm", &M::POP3_remove_permanently_on_server, 0, 1),
      Number("ACCO:smtp_authentification", &M::SMTP_authentification, 0, 2),
      Text("ACCO:smtp_authentification_login", &M::SMTP_authentification_login, "", "sender"),
      Text("ACCO:smtp_authentification_password", &M::SMTP_authentification_password, "", "p4ss"),
      Text("ACCO:signature", &M::signature, "None", "Random"),
      Number("ACCO:signature_creating", &M::signature_creating, 1, 0),
      Number("ACCO:signature_replying", &M::signature_replying, 1, 0),
      Number("ACCO:message_limit", &M::message_limit, 1, 0),
      Number("ACCO:message_limit_number", &M::message_limit_number, 500, 1000),
      Number("ACCO:message_size_limit", &M::message_size_limit, 0, 1),
      Number("ACCO:message_size_limit_number", &M::message_size_limit_number, 100, 100000),
      Number("ACCO:timeout", &M::timeout, 180, 400),
      Text("ACCO:default_domain", &M::default_domain, "", "example.net"),
      Text("ACCO:optional_header", &M::optional_header, "", "X-One: 1\nX-Two: a:b\n"),
      Number("ACCO:type", &M::type, 0, 0),
  };
}

}  // namespace

// Takes one new account from refusal to storage, then compares the record with the fresh column of
// the table.
TEST_F(MailEditorTest, ANewAccountStartsEmptyAndStoresOnlyWhatWasTyped) {
  MailEditor* editor = NewMailEditor();
  // No field starts with a word that OK would store as a real value.
  Locked(editor, [&] {
    for (ParlecLabeledString* field :
         {editor->account_name, editor->name, editor->email, editor->reply_to, editor->login,
          editor->password, editor->imap_root, editor->smtp_login, editor->smtp_password})
      EXPECT_STREQ("", field->Text());
    for (QVString* field : {editor->pop3_server, editor->imap_server, editor->smtp_server})
      EXPECT_STREQ("", field->Text());
  });
  // Untouched, it has no name to be stored under.
  {
    AlertScript alerts;
    alerts.Expect("The account has no name", 0);
    // The refused editor stays open, so Send can wait on it; the same editor is then given a name
    // and accepted.
    Send(editor, 'okad');
  }
  EXPECT_EQ(0u, Names().size());
  Locked(editor, [&] { editor->account_name->SetText("Work"); });
  Ok(editor);
  ASSERT_TRUE(EditorsGone());
  ASSERT_EQ(1u, Names().size());
  ParlecMailAccountData* record = liste_mail_accounts->Record(0);
  // The name is the one field typed, so it alone is expected to differ from its fresh value.
  for (const FieldCase& f : Fields())
    EXPECT_EQ(f.key == std::string("ACCO:account_name") ? "Work" : f.fresh, f.take(record)) << f.key;
  // The list was empty, so this account becomes the default; the second account below must not
  // take that over.
  EXPECT_EQ(1, record->par_default);
  EXPECT_EQ(1, record->get);
  EXPECT_EQ(1, record->put);
  EXPECT_EQ(1, record->active);
  // A second account is not the default.
  editor = NewMailEditor();
  Locked(editor, [&] { editor->account_name->SetText("Second"); });
  Ok(editor);
  ASSERT_TRUE(EditorsGone());
  ASSERT_EQ(2u, Names().size());
  EXPECT_EQ(0, liste_mail_accounts->Record(1)->par_default);
}

// Loads the table's values into the editor, resets the record behind it, and lets OK write them
// back, so the result can only come from the editor's own fields.
TEST_F(MailEditorTest, EveryFieldLoadsAndStoresAtItsWidth) {
  // Without a signature in the list "Random" would not be a label, and the editor would fall back
  // to "None".
  liste_signatures->AddItem(new SignatureData("Work", "--", 0, 1));
  ParlecMailAccountData* record = Mail("placeholder", 1);
  const std::vector<FieldCase> fields = Fields();
  for (const FieldCase& f : fields) f.put(record, f.loaded);
  MailEditor* editor = EditRecord(record, 0);
  Locked(editor, [&] {
    // Both ports are above 32767, so a signed 16-bit step on the way to the control would show
    // here as a negative number.
    EXPECT_EQ(40000, int(editor->pop3_port->Value()));
    EXPECT_EQ(65535, int(editor->imap_port->Value()));
    EXPECT_EQ(60, int(editor->days->Value()));
    // The record's modes are numbers and the editor's are buttons: server mode 2 is "delete all",
    // and SMTP authentication 2 is the account's own login.
    EXPECT_TRUE(editor->delete_all->Value());
    EXPECT_TRUE(editor->smtp_own->Value());
    EXPECT_TRUE(editor->smtp_password->TextObject()->PasswordMode());
    EXPECT_TRUE(editor->password->TextObject()->PasswordMode());
  });
  // Cleared in the record, so that storing must bring every value back.
  ParlecMailAccountData blank;
  // Puts the values of a newly made record in place of the loaded ones. The timeout, for example,
  // drops from 400 to 180 and must be 400 again after OK.
  for (const FieldCase& f : fields) f.put(record, f.take(&blank));
  record->account_name = "Work";
  Ok(editor);
  ASSERT_TRUE(EditorsGone());
  for (const FieldCase& f : fields) EXPECT_EQ(f.loaded, f.take(record)) << f.key;
  // Ports come back unsigned through the file.
  ASSERT_TRUE(liste_mail_accounts->sauve_liste());
  // A second list, filled from the saved file, shows what was written and not what is still in
  // memory.
  ParlecMailAccountsList stored;
  EXPECT_EQ(40000, stored.Record(0)->POP3_port);
  EXPECT_EQ(65535, stored.Record(0)->IMAP_port);
  stored.MakeEmpty(true);
}

// Checks both the verdict and the text left in the field, since the check may rewrite what it
// accepts.
TEST_F(MailEditorTest, HeaderLinesAreCheckedAndRewritten) {
  struct Case {
    const char* text;
    bool valid;
    // The text after the check. Accepted text loses its very short lines, as "ab" and "X" do in
    // the second case. Refused text stays as typed, so the user can correct it; one bad line
    // refuses the whole text. Characters of two, three and four bytes in UTF-8 are refused alike,
    // and so is a carriage return inside a line.
    const char* kept;
  } const cases[] = {
      {"X-A: plain text\n", true, "X-A: plain text\n"},
      {"X-A: a: b: c\nab\nX\n", true, "X-A: a: b: c\n"},
      {"No colon here\n", false, "No colon here\n"},
      {"X-A: caf\xc3\xa9\n", false, "X-A: caf\xc3\xa9\n"},
      {"X-A: \xe2\x82\xac\n", false, "X-A: \xe2\x82\xac\n"},
      {"X-A: \xf0\x9f\x98\x80\n", false, "X-A: \xf0\x9f\x98\x80\n"},
      {"X-A: one\rBcc: x@example.org\n", false, "X-A: one\rBcc: x@example.org\n"},
      {"X-A: ok\nbad line\nX-B: fine\n", false, "X-A: ok\nbad line\nX-B: fine\n"},
      {"", true, ""},
  };
  // One editor serves all the cases; each sets the whole text anew, so nothing carries over from
  // the one before.
  MailEditor* editor = NewMailEditor();
  for (const Case& c : cases) {
    Locked(editor, [&] {
      editor->headers->Text()->SetText(c.text);
      EXPECT_EQ(c.valid, editor->verifie_optional_headers()) << c.text;
      EXPECT_STREQ(c.kept, editor->headers->Text()->Text()) << c.text;
    });
  }
}

// The editor starts with two faults at once, and only the alert due first is scripted. Correcting
// one fault at a time then brings up the next refusal, which proves the order of the checks.
TEST_F(MailEditorTest, RefusalsComeInOrderAndStoreNothing) {
  ParlecMailAccountData* work = Mail("Work", 1);
  Mail("Home");
  AlertScript alerts;
  MailEditor* editor = NewMailEditor();
  // Headers first, then the empty name, then the duplicate.
  Locked(editor, [&] {
    editor->headers->Text()->SetText("broken\n");
    editor->account_name->SetText("");
  });
  alerts.Expect("Optional Headers not valid", 0);
  Send(editor, 'okad');
  Locked(editor, [&] { editor->headers->Text()->SetText(""); });
  alerts.Expect("The account has no name", 0);
  Send(editor, 'okad');
  Locked(editor, [&] { editor->account_name->SetText("Work"); });
  alerts.Expect("The account already exists", 0);
  Send(editor, 'okad');
  // The three refusals added nothing: the list still holds just the two accounts made at the
  // start.
  EXPECT_EQ(2u, Names().size());
  // Case counts.
  Locked(editor, [&] { editor->account_name->SetText("work"); });
  Ok(editor);
  ASSERT_TRUE(EditorsGone());
  EXPECT_EQ((std::vector<std::string>{"Work", "Home", "work"}), Names());
  // Editing keeps its own name, refuses another's.
  MailEditor* edit = EditRecord(work, 0);
  // The name belongs to another record, so it is refused; going back to "Work", the record's own
  // name, is accepted and the list keeps its order.
  Locked(edit, [&] { edit->account_name->SetText("Home"); });
  alerts.Expect("The account already exists", 0);
  Send(edit, 'okad');
  Locked(edit, [&] { edit->account_name->SetText("Work"); });
  Ok(edit);
  ASSERT_TRUE(EditorsGone());
  EXPECT_EQ((std::vector<std::string>{"Work", "Home", "work"}), Names());
}

TEST_F(MailEditorTest, TheDuplicateCheckFindsTheEditedRecordByIdentity) {
  Mail("A", 1);
  ParlecMailAccountData* b = Mail("B");
  ShowWindow();
  // The editor is told position 1, which is true only until the row is moved.
  MailEditor* edit = EditRecord(b, 1);
  // Moved to the top while its editor is open: its position is stale.
  Locked(window, [&] { window->liste->Select(1, true); });
  // Moves B to position 0, leaving A at 1. A check that skipped position 1 as "itself" would meet
  // B at 0, take it for another account of the same name and refuse. No alert is scripted, and the
  // editor is expected to close.
  Send(window, 'upam');
  Locked(edit, [&] { edit->name->SetText("Bea"); });
  Ok(edit);
  ASSERT_TRUE(EditorsGone());
  EXPECT_EQ((std::vector<std::string>{"B", "A"}), Names());
  // The change reached B's own record, not A, which now stands at the position the editor was
  // given.
  EXPECT_STREQ("Bea", b->name.Text());
}

// The editor still holds a pointer to a record that has left the list. OK must find this out from
// the list before it writes through the pointer.
TEST_F(MailEditorTest, AnAccountDeletedWhileEditedIsNotWritten) {
  Mail("A", 1);
  ParlecMailAccountData* b = Mail("B");
  ShowWindow();
  MailEditor* edit = EditRecord(b, 1);
  AlertScript alerts;
  Locked(window, [&] { window->liste->Select(1, true); });
  // Lets the window handle the selection before the deletion is asked for.
  ASSERT_TRUE(SyncLooper(window));
  alerts.Expect("B ?", 1);
  // Button 1 confirms the deletion. From here on the test does not use b, as the record may no
  // longer exist.
  Send(window, 'deam');
  ASSERT_EQ(1u, Names().size());
  Locked(edit, [&] { edit->account_name->SetText("B2"); });
  alerts.Expect("deleted", 0);
  // The editor tells the user and closes, without writing "B2" anywhere or adding it as a new
  // account.
  Ok(edit);
  ASSERT_TRUE(EditorsGone());
  EXPECT_EQ((std::vector<std::string>{"A"}), Names());
}

TEST_F(MailEditorTest, TheFirstAccountBecomesTheDefaultThroughSedm) {
  ShowWindow();
  MailEditor* editor = NewMailEditor();
  Locked(editor, [&] { editor->account_name->SetText("First"); });
  Ok(editor);
  ASSERT_TRUE(EditorsGone());
  // The editor being gone does not mean that the accounts window has handled what OK sent it, so
  // the window is waited for before its rows are read.
  ASSERT_TRUE(SyncLooper(window));
  Locked(window, [&] {
    // A failed ASSERT leaves only this lambda, so Locked still unlocks the window.
    ASSERT_EQ(1, window->liste->CountItems());
    EXPECT_TRUE(window->liste->Row(0)->radio->Value());
  });
  EXPECT_EQ(1, liste_mail_accounts->Record(0)->par_default);
  // A second one leaves the default where it is.
  editor = NewMailEditor();
  Locked(editor, [&] { editor->account_name->SetText("Second"); });
  Ok(editor);
  ASSERT_TRUE(EditorsGone());
  ASSERT_TRUE(SyncLooper(window));
  // Both the records and the rows' radios are checked, because the two hold the default separately
  // and must agree.
  EXPECT_EQ(1, liste_mail_accounts->Record(0)->par_default);
  EXPECT_EQ(0, liste_mail_accounts->Record(1)->par_default);
  Locked(window, [&] {
    EXPECT_TRUE(window->liste->Row(0)->radio->Value());
    EXPECT_FALSE(window->liste->Row(1)->radio->Value());
  });
}

// What a program killed with the accounts window still open leaves on disk:
// every account made, modified, moved, switched or deleted in the window
// so far, without the window having been closed. The window and its
// editors are driven by clicks and typed keys.
TEST_F(MailEditorTest, EveryChangeIsOnDiskWhileTheWindowStaysOpen) {
  // Builds a new list from the file on every call and never looks at the list in memory. A row is
  // the name plus its marks, such as "Work default inactive".
  auto stored = [] {
    ParlecMailAccountsList file;
    std::vector<std::string> rows;
    for (int32 i = 0; i < file.CountItems(); i++) {
      ParlecMailAccountData* r = file.Record(i);
      rows.push_back(std::string(r->account_name.Text()) + (r->par_default ? " default" : "") +
                     (r->active ? "" : " inactive"));
    }
    file.MakeEmpty(true);
    return rows;
  };
  // A click at the point `at` answers in the window's coordinates.
  auto clickAt = [&](BWindow* w, const std::function<BPoint()>& at) {
    BPoint where;
    // The point is worked out under the lock and after a pending update, so the frames are
    // current. The lock is released before the click, since the window's thread needs it to handle
    // the event.
    Locked(w, [&] {
      w->UpdateIfNeeded();
      where = at();
    });
    EventInjector input(w);
    input.Click(where);
    // Two waits: first for the injected events to be delivered, then for the window to finish the
    // messages they caused.
    ASSERT_TRUE(input.Sync());
    ASSERT_TRUE(SyncLooper(w));
  };
  // A click in the middle of a gadget, or at `dx` from its right edge.
  auto click = [&](BWindow* w, const std::function<QVRect<int32>()>& frameOf, int32 dx = -1) {
    clickAt(w, [&] {
      QVRect<int32> frame = frameOf();
      // With a frame from 100 to 300, the default dx of -1 gives x = 200, and a dx of 10 gives
      // 290.
      return BPoint(dx < 0 ? (frame.left + frame.right) / 2 : frame.right - dx,
                    (frame.top + frame.bottom) / 2);
    });
  };
  // A click on a row, right of its Default radio.
  auto clickRow = [&](int32 row) {
    clickAt(window, [&] {
      // Aims 80 to the right of the radio, so the click selects the row without changing the
      // default account.
      QVRect<int32> radio = window->liste->Row(row)->radio->Frame();
      return BPoint(radio.right + 80, (radio.top + radio.bottom) / 2);
    });
  };
  // OK of an editor, and the editor gone.
  auto pressOk = [&](MailEditor* editor) {
    click(editor, [&] { return editor->ok->Frame(); });
    // The file is read after this, so both the editor's closing and the window's handling of the
    // result are waited for.
    ASSERT_TRUE(EditorsGone());
    ASSERT_TRUE(SyncLooper(window));
  };
  ShowWindow();
  for (const char* name : {"First", "Second"}) {
    click(window, [&] { return window->add->Frame(); });
    MailEditor* editor = FindEditor<MailEditor>();
    ASSERT_NE(nullptr, editor);
    // Clicks near the right edge, where the text is entered, so that the keys typed next go to
    // this field.
    click(editor, [&] { return editor->account_name->Frame(); }, 10);
    EventInjector keys(editor);
    keys.Type(name);
    ASSERT_TRUE(keys.Sync());
    pressOk(editor);
  }
  EXPECT_EQ((std::vector<std::string>{"First default", "Second"}), stored());

  clickRow(1);
  click(window, [&] { return window->modify->Frame(); });
  MailEditor* editor = FindEditor<MailEditor>();
  ASSERT_NE(nullptr, editor);
  Locked(editor, [&] { editor->account_name->SetText("Work"); });
  pressOk(editor);
  EXPECT_EQ((std::vector<std::string>{"First default", "Work"}), stored());

  // Selects the row again, so the test does not depend on the selection outliving the edit.
  clickRow(1);
  click(window, [&] { return window->up->Frame(); });
  // The default belongs to the account and not to the position: "First" keeps it after moving
  // down.
  EXPECT_EQ((std::vector<std::string>{"Work", "First default"}), stored());

  click(window, [&] { return window->liste->Row(0)->active->Frame(); });
  EXPECT_EQ((std::vector<std::string>{"Work inactive", "First default"}), stored());

  click(window, [&] { return window->liste->Row(0)->radio->Frame(); });
  // An inactive account can still be made the default, and "First" loses the mark in the same
  // save.
  EXPECT_EQ((std::vector<std::string>{"Work default inactive", "First"}), stored());

  AlertScript alerts;
  // "First" is now the second row; the scripted alert names it, which confirms that the intended
  // account is deleted.
  clickRow(1);
  alerts.Expect("First ?", 1);
  click(window, [&] { return window->remove->Frame(); });
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_EQ((std::vector<std::string>{"Work default inactive"}), stored());
}
