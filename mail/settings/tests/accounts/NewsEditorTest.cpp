// The news account editor: a new account with its server entry, renaming
// an account and its entry, the values it loads and stores, its rules and
// its refusals.
#include <gtest/gtest.h>

#include "AccountsTest.h"
#include "ParlecAccountEditing.h"
#include "ParlecWidgets.h"
#include "ParlecWrappers.h"
#include "QVSpinBox.h"
#include "QVString.h"

namespace {

using NewsEditor = ParlecSaisieNewsAccountWindow;

}  // namespace

// The editor is a window with its own thread, so the tests read and set its fields inside Locked
// and drive it by message codes. An accepted 'okad' closes the editor: it is posted, and
// EditorsGone is awaited before the records are read. A refused 'okad' goes through Send, and the
// same editor can be used again.
class NewsEditorTest : public AccountsTest {
protected:
  // SyncLooper waits until the accounts window has handled 'adan'; searching earlier could miss
  // the editor it opens.
  NewsEditor* NewEditor() {
    window->PostMessage('adan');
    SyncLooper(window);
    return FindEditor<NewsEditor>();
  }

  // As the news server list opens it.
  NewsEditor* EditRecord(ParlecNewsAccountData* record, int32 position) {
    // The record's own address goes into 'moan', so an accepted edit changes the caller's object,
    // and the tests can check `a` and `b` directly. The position is the record's index in the
    // account list: 0 for the first one added, 1 for the second.
    auto* editor = new NewsEditor();
    BMessage m('moan');
    m.AddPointer("pointeur", record);
    m.AddInt32("pointeur_int32", position);
    editor->PostMessage(&m);
    SyncLooper(editor);
    return editor;
  }

  // Copies the names in list order, so one comparison with a vector checks number, order and
  // spelling together.
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (int32 i = 0; i < liste_news_cache->CountItems(); i++)
      names.push_back(liste_news_cache->Entry(i)->nom.Text());
    return names;
  }
};

TEST_F(NewsEditorTest, ANewAccountGetsItsServerEntryAndTheDefaults) {
  NewsEditor* editor = NewEditor();
  ASSERT_NE(nullptr, editor);
  Locked(editor, [&] {
    EXPECT_FALSE(editor->login->IsEnabled());
    EXPECT_TRUE(editor->limit_number->IsEnabled());
    EXPECT_TRUE(editor->password->TextObject()->PasswordMode());
  });
  // Only the name is typed: nothing else is stored but the defaults.
  Locked(editor, [&] {
    for (ParlecLabeledString* field : {editor->account_name, editor->name, editor->email,
                                       editor->reply_to, editor->login, editor->password})
      EXPECT_STREQ("", field->Text());
    EXPECT_STREQ("", editor->server->Text());
    editor->account_name->SetText("Usenet");
  });
  editor->PostMessage('okad');
  ASSERT_TRUE(EditorsGone());
  ASSERT_EQ(1, liste_news_accounts->CountItems());
  ParlecNewsAccountData* r = liste_news_accounts->Record(0);
  EXPECT_STREQ("Usenet", r->account_name.Text());
  for (const String* text : {&r->name, &r->email, &r->reply_to, &r->NNTP_server,
                             &r->NNTP_authentification_login, &r->NNTP_authentification_password})
    EXPECT_STREQ("", text->Text());
  EXPECT_EQ(119, r->NNTP_port);
  EXPECT_EQ(0, r->NNTP_authentification);
  EXPECT_STREQ("None", r->signature.Text());
  EXPECT_EQ(1, r->message_limit);
  EXPECT_EQ(500, r->message_limit_number);
  EXPECT_EQ(180, r->timeout);
  for (int8 flag : {r->get, r->put, r->active, r->par_default}) EXPECT_EQ(1, flag);
  EXPECT_EQ((std::vector<std::string>{"Usenet"}), Entries());
  // The account is on disk already, with the accounts window still open.
  {
    // A second list, filled from the file on construction, shows what was stored and not merely
    // what the global list holds in memory.
    ParlecNewsAccountsList stored;
    ASSERT_EQ(1, stored.CountItems());
    EXPECT_STREQ("Usenet", stored.Record(0)->account_name.Text());
    stored.MakeEmpty(true);
  }
  // The same again is refused.
  AlertScript alerts;
  editor = NewEditor();
  Locked(editor, [&] { editor->account_name->SetText("Usenet"); });
  // The alert is announced before 'okad' is sent, because the refusal raises it while that message
  // is being handled.
  alerts.Expect("already exists", 0);
  Send(editor, 'okad');
  EXPECT_EQ(1, liste_news_accounts->CountItems());
}

TEST_F(NewsEditorTest, ARenameRenamesTheServerEntryWhenThereIsOne) {
  // Port 40000 lies above 32767: held in a signed 16-bit field it would come back as 40000 - 65536
  // = -25536. The login given here is what makes the login field start enabled, unlike in a new
  // account.
  ParlecNewsAccountData* a = AddNewsAccount("Alpha", 40000, "reader", "pw");
  ParlecNewsAccountData* b = AddNewsAccount("Beta", 119);
  // Only Alpha gets a server entry; Beta stays without one for the second half of the test.
  liste_news_cache->ajouter("Alpha");
  NewsEditor* editor = EditRecord(a, 0);
  Locked(editor, [&] {
    EXPECT_EQ(40000, int(editor->port->Value()));
    EXPECT_TRUE(editor->login->IsEnabled());
    // 10 comes from the record, while a new account starts with 180, so this shows that the editor
    // loaded the value.
    EXPECT_EQ(10, int(editor->timeout->Value()));
    editor->account_name->SetText("Gamma");
  });
  editor->PostMessage('okad');
  ASSERT_TRUE(EditorsGone());
  EXPECT_STREQ("Gamma", a->account_name.Text());
  EXPECT_EQ(40000, a->NNTP_port);
  EXPECT_EQ((std::vector<std::string>{"Gamma"}), Entries());
  // Without an entry only the account changes.
  editor = EditRecord(b, 1);
  Locked(editor, [&] { editor->account_name->SetText("Delta"); });
  editor->PostMessage('okad');
  ASSERT_TRUE(EditorsGone());
  EXPECT_STREQ("Delta", b->account_name.Text());
  // Still one entry: renaming Beta to Delta neither created an entry nor touched the one of the
  // other account.
  EXPECT_EQ((std::vector<std::string>{"Gamma"}), Entries());
  // Case counts; another's name is refused.
  AlertScript alerts;
  editor = EditRecord(b, 1);
  Locked(editor, [&] { editor->account_name->SetText("Gamma"); });
  alerts.Expect("already exists", 0);
  Send(editor, 'okad');
  // The refusal left the editor open, so the same window takes the second try. "gamma" differs
  // from "Gamma" in case alone and is accepted.
  Locked(editor, [&] { editor->account_name->SetText("gamma"); });
  editor->PostMessage('okad');
  ASSERT_TRUE(EditorsGone());
  EXPECT_STREQ("gamma", b->account_name.Text());
}

TEST_F(NewsEditorTest, TheTimeoutStaysUnderItsMailKey) {
  ParlecNewsAccountData* a = AddNewsAccount("Alpha", 119);
  NewsEditor* editor = EditRecord(a, 0);
  // 77 is neither the record's 10 nor the default 180, so finding it later proves that it came
  // from this field.
  Locked(editor, [&] { editor->timeout->SetValue(77); });
  editor->PostMessage('okad');
  ASSERT_TRUE(EditorsGone());
  BMessage record;
  a->sauve(&record);
  int32 timeout = 0;
  // Reads the saved message by its literal key, so a changed key fails here even if saving and
  // loading still agree with each other.
  EXPECT_EQ(B_OK, record.FindInt32("ACCO:timeout", &timeout));
  EXPECT_EQ(77, timeout);
}

TEST_F(NewsEditorTest, RulesSignaturesHeadersAndRefusals) {
  liste_signatures->AddItem(new SignatureData("Work", "--", 0, 1));
  NewsEditor* editor = NewEditor();
  // The test sets the button and then sends its code itself. 'nauu' goes with the own login and
  // enables the password; 'naun' goes with no login and disables it again.
  Locked(editor, [&] { editor->auth_own->SetValue(true); });
  Send(editor, 'nauu');
  Locked(editor, [&] { EXPECT_TRUE(editor->password->IsEnabled()); });
  Locked(editor, [&] { editor->auth_none->SetValue(true); });
  Send(editor, 'naun');
  Locked(editor, [&] {
    EXPECT_FALSE(editor->password->IsEnabled());
    editor->limit_box->SetValue(false);
  });
  Send(editor, 'ASKL');
  Locked(editor, [&] {
    EXPECT_FALSE(editor->limit_number->IsEnabled());
    // One signature gives three labels, with "None" at 0 and "Work" at 2. With no signatures only
    // "None" is left, as the end of the test shows.
    EXPECT_EQ(3, editor->signature->CountLabels());
    editor->signature->SetCurrentSelection("Work");
  });
  AlertScript alerts;
  Locked(editor, [&] {
    editor->headers->Text()->SetText("X-Ok: yes\nX-Bad: caf\xc3\xa9\nxy\n");
    // The name is emptied along with the bad headers, yet the headers alert comes first: this
    // fixes the order of the checks.
    editor->account_name->SetText("");
  });
  alerts.Expect("Optional Headers not valid", 0);
  Send(editor, 'okad');
  // Of the three lines, only "xy", which has no colon, was taken out by the refusal. The line with
  // the two UTF-8 bytes of an accented letter stays.
  Locked(editor, [&] { EXPECT_STREQ("X-Ok: yes\nX-Bad: caf\xc3\xa9\n", editor->headers->Text()->Text()); });
  Locked(editor, [&] { editor->headers->Text()->SetText("X-Ok: yes\n"); });
  alerts.Expect("The account has no name", 0);
  Send(editor, 'okad');
  Locked(editor, [&] { editor->account_name->SetText("News"); });
  editor->PostMessage('okad');
  ASSERT_TRUE(EditorsGone());
  ASSERT_EQ(1, liste_news_accounts->CountItems());
  EXPECT_STREQ("Work", liste_news_accounts->Record(0)->signature.Text());
  EXPECT_STREQ("X-Ok: yes\n", liste_news_accounts->Record(0)->optional_header.Text());
  EXPECT_EQ(0, liste_news_accounts->Record(0)->message_limit);
  // 'upsi' rebuilds the choice, back to "None".
  editor = EditRecord(liste_news_accounts->Record(0), 0);
  Locked(editor, [&] { EXPECT_EQ(2, editor->signature->CurrentSelection()); });
  liste_signatures->MakeEmpty(true);
  // The list is emptied before 'upsi', since the rebuilt choice is drawn from what the list holds
  // at that moment.
  Send(editor, 'upsi');
  Locked(editor, [&] {
    EXPECT_EQ(1, editor->signature->CountLabels());
    EXPECT_EQ(0, editor->signature->CurrentSelection());
  });
  // 'caad' closes without storing: the choice already stood at "None", but the record keeps
  // "Work".
  editor->PostMessage('caad');
  ASSERT_TRUE(EditorsGone());
  EXPECT_STREQ("Work", liste_news_accounts->Record(0)->signature.Text());
}
