// The contact editor on the headless display over a scratch people folder:
// the four ways it is opened, the e-mail list with its inline editor, OK
// with its checks, the person file, the index and the notice it leaves,
// a save that fails, the book pop-up and the Open button.
#include <gtest/gtest.h>

#include "AlertScript.h"
#include "ContactWindows.h"
#include "ParlecSaisieAdresseWindow.h"
#include "ParlecWrappers.h"
#include "QVString.h"
#include "Roster.h"

namespace {

using Editor = ParlecSaisieAdresseWindow;

// Drives the contact editor by messages and direct edits of its widgets, then reads back the form,
// the person file's attributes, the index and the notices. Open posts the first message and waits
// for it, Set and AddAddress fill the form, Rows turns the address list into one string, and
// Confirm posts OK and waits for the window to go. The window runs in its own thread, so widgets
// are touched under Lock, and a Post or SyncLooper stands between an action and its check. Load
// comes before an editor is opened, and Manager must be running where notices are checked.
class ContactEditorTest : public ContactWindows {
protected:
  // A new editor on `book` handed `message`, once it has handled it.
  Editor* Open(BMessage* message, const char* book = "Main Address Book")
  {
    // Never deleted here: a window deletes itself when it quits, so the pointer must not be used
    // once Confirm has returned true.
    auto* editor = new Editor(book);
    editor->PostMessage(message);
    SyncLooper(editor);
    return editor;
  }
  Editor* Open(uint32 what, const char* book = "Main Address Book")
  {
    // A local message is enough, because PostMessage sends a copy.
    BMessage message(what);
    return Open(&message, book);
  }

  static void Set(Editor* editor, Editor::Champ field, const char* text)
  {
    editor->Lock();
    editor->champs[field]->SetText(text);
    editor->Unlock();
  }

  // Adds an address row through Add, types `text` and enters it.
  static void AddAddress(Editor* editor, const char* text)
  {
    // 'SLAD' adds a row and opens the inline editor on it, and 'SVAT' takes its text into the row.
    // The helper returns void because ASSERT_NE leaves by a bare return.
    Post(editor, 'SLAD');
    editor->Lock();
    ASSERT_NE(nullptr, editor->editeur);
    editor->editeur->SetText(text, false);
    editor->Unlock();
    Post(editor, 'SVAT');
  }

  static std::string Rows(Editor* editor)
  {
    std::string text;
    editor->Lock();
    for (int32 i = 0; i < editor->liste_email->CountItems(); i++) {
      auto* row = editor->liste_email->Row(i);
      text += (text.empty() ? "" : "|") + std::string(row->defaut != 0 ? "*" : "") + row->adresse.Text();
    }
    editor->Unlock();
    return text;
  }

  // OK: true when the editor closed.
  static bool Confirm(Editor* editor)
  {
    // The messenger is made while the window is alive, since it can still be asked after the
    // window is gone, when the editor pointer no longer can.
    BMessenger messenger(editor);
    editor->PostMessage('okad');
    return WaitForCondition([&] { return !messenger.IsValid(); }, 3000000);
  }
};

TEST_F(ContactEditorTest, OpeningMessagesFillTheFormAndShowIt)
{
  Folder("Work");
  Load();
  Editor* plain = Open('nuse', "Work");
  plain->Lock();
  EXPECT_FALSE(plain->IsHidden());
  EXPECT_STREQ("New Contact", plain->Title());
  String book;
  plain->menu_carnets->current_addressbook(&book);
  EXPECT_STREQ("Work", book.Text());
  EXPECT_TRUE(plain->menu_carnets->IsEnabled());
  plain->Unlock();

  BMessage person('nusa');
  person.AddString("nom", "Ann Smith");
  person.AddString("email", "ann@example.org");
  // 'nusa' puts "nom" in both the nickname and the name, and makes the address the default row. It
  // also turns the pop-up to the Main Address Book, although the editor was built for Work.
  Editor* from_person = Open(&person, "Work");
  from_person->Lock();
  EXPECT_STREQ("Ann Smith", from_person->champs[Editor::kNickname]->Text());
  EXPECT_STREQ("Ann Smith", from_person->champs[Editor::kName]->Text());
  from_person->menu_carnets->current_addressbook(&book);
  EXPECT_STREQ("Main Address Book", book.Text());
  from_person->Unlock();
  EXPECT_EQ("*ann@example.org", Rows(from_person));

  // Without an address 'nufm' leaves the editor hidden.
  Editor* hidden = Open('nufm');
  hidden->Lock();
  EXPECT_TRUE(hidden->IsHidden());
  hidden->Unlock();

  // The three addresses sit in one attribute, split at the commas when loaded; the first becomes
  // the default row.
  entry_ref bob = Person("Work/bob", {{"nickname", "bob"}, {"name", "Bob"}, {"email", "b1@x.org,b2@x.org,b3@x.org"},
                      {"city", "Oslo"}});
  // The fields given to Person are strings, while this flag is a one-byte integer, so it is
  // written on the node directly. No HTML flag is written, and its box must then show off.
  BNode node(PeoplePath("Work/bob").c_str());
  int8 one = 1;
  node.WriteAttr("META:favorite", B_INT8_TYPE, 0, &one, 1);
  BMessage load('maad');
  load.AddRef("ref", &bob);
  Editor* existing = Open(&load, "Work");
  existing->Lock();
  EXPECT_STREQ("Edit Contact", existing->Title());
  EXPECT_EQ(1, existing->edition);
  EXPECT_STREQ("Oslo", existing->champs[Editor::kCity]->Text());
  EXPECT_TRUE(existing->case_favori->Value());
  EXPECT_FALSE(existing->case_html->Value());
  // An existing contact never moves: the pop-up is off.
  EXPECT_FALSE(existing->menu_carnets->IsEnabled());
  existing->Unlock();
  EXPECT_EQ("*b1@x.org|b2@x.org|b3@x.org", Rows(existing));
}

TEST_F(ContactEditorTest, AddressListAddDeleteAndDefault)
{
  Load();
  Editor* editor = Open('nuse');
  // The first row added becomes the default by itself; the later ones leave it alone.
  AddAddress(editor, "a@x.org");
  AddAddress(editor, "b@x.org");
  AddAddress(editor, "c@x.org");
  AddAddress(editor, "d@x.org");
  EXPECT_EQ("*a@x.org|b@x.org|c@x.org|d@x.org", Rows(editor));

  // Make Default on the selected row.
  editor->Lock();
  editor->liste_email->Select(2, true);
  editor->Unlock();
  Post(editor, 'SLDF');
  EXPECT_EQ("a@x.org|b@x.org|*c@x.org|d@x.org", Rows(editor));
  // Delete the last row: the new last row is selected.
  editor->Lock();
  editor->liste_email->Select(3, true);
  editor->Unlock();
  // Lets the window work through whatever the selection posted before the delete arrives.
  SyncLooper(editor);
  Post(editor, 'SLDE');
  EXPECT_EQ("a@x.org|b@x.org|*c@x.org", Rows(editor));
  editor->Lock();
  EXPECT_EQ(2, editor->liste_email->CurrentSelection());
  editor->Unlock();
  SyncLooper(editor);
  // Deleting the default row leaves none; every row then goes.
  Post(editor, 'SLDE');
  EXPECT_EQ("a@x.org|b@x.org", Rows(editor));
  Post(editor, 'SLDE');
  Post(editor, 'SLDE');
  EXPECT_EQ("", Rows(editor));
  editor->Lock();
  EXPECT_FALSE(editor->bouton_supprimer->IsEnabled());
  EXPECT_FALSE(editor->bouton_defaut->IsEnabled());
  // With no rows left, no row may still count as being edited.
  EXPECT_EQ(-1, editor->ligne_editee);
  editor->Unlock();
  // Make Default without a row does nothing.
  Post(editor, 'SLDF');
  EXPECT_EQ("", Rows(editor));
}

TEST_F(ContactEditorTest, OkBuildsNicknameAndAddressesAndTellsTheManager)
{
  Load();
  Manager();
  // Nickname from the name.
  Editor* named = Open('nuse');
  Set(named, Editor::kName, "Ann Smith");
  ASSERT_TRUE(Confirm(named));
  // The person file is named after the nickname, so finding it under "Ann Smith" also shows that
  // the name was copied.
  EXPECT_EQ("Ann Smith", Attr("Ann Smith", "META:nickname"));
  EXPECT_EQ("<missing>", Attr("Ann Smith", "META:email"));
  // The flags are always written.
  EXPECT_EQ(std::string(1, '\0'), Attr("Ann Smith", "META:allow_HTML"));
  // One zero byte, built by length because a "\0" literal would make an empty string.
  EXPECT_EQ(std::string(1, '\0'), Attr("Ann Smith", "META:favorite"));

  // Nickname from the top row; the default address goes first.
  Editor* rows = Open('nuse');
  AddAddress(rows, "top@x.org");
  AddAddress(rows, "second@x.org");
  rows->Lock();
  rows->liste_email->Select(1, true);
  rows->Unlock();
  SyncLooper(rows);
  Post(rows, 'SLDF');
  ASSERT_TRUE(Confirm(rows));
  EXPECT_EQ("second@x.org,top@x.org", Attr("top@x.org", "META:email"));

  ASSERT_TRUE(SyncLooper(fManager));
  std::vector<BMessage> notices = fNotices->Messages();
  ASSERT_EQ(2u, notices.size());
  // An "etat" of 1 announces a new contact; saving an edited one gives 0.
  EXPECT_EQ(1, Number(notices[1], "etat"));
  EXPECT_EQ(0, Number(notices[1], "type"));
  entry_ref ref;
  ASSERT_EQ(B_OK, notices[1].FindRef("ref", &ref));
  EXPECT_STREQ("top@x.org", ref.name);
  EXPECT_GE(liste_adresse->recherche(&ref), 0);
  // The manager shows the new rows.
  fManager->Lock();
  // Neither contact has a group, so there are no group rows to count.
  EXPECT_EQ(2, fManager->vue_contacts->CountItems());
  fManager->Unlock();
}

TEST_F(ContactEditorTest, InvalidAddressesAreRefusedWithTheAlert)
{
  Load();
  // The comma separates addresses in the stored attribute, so one inside an address would split it
  // on the next load. The last entry begins with a letter outside ASCII.
  for (const char* bad : {"a,b@x.org", "a;b@x.org", "a:b@x.org", "\xc3\xa9@x.org"}) {
    Editor* editor = Open('nuse');
    Set(editor, Editor::kNickname, "bad");
    AddAddress(editor, bad);
    {
      AlertScript alerts;
      alerts.Expect("Invalid email address", 0);
      // Post rather than Confirm: a refused OK leaves the window open, and Confirm would wait out
      // its whole limit.
      Post(editor, 'okad');
    }
    editor->Lock();
    EXPECT_FALSE(editor->IsHidden()) << bad;
    editor->Unlock();
    EXPECT_FALSE(Exists("bad")) << bad;
    editor->PostMessage('caad');
  }
  // A space and an empty row pass; the empty row leaves a trailing comma.
  Editor* editor = Open('nuse');
  Set(editor, Editor::kNickname, "ok");
  AddAddress(editor, "a b@x.org");
  AddAddress(editor, "");
  ASSERT_TRUE(Confirm(editor));
  EXPECT_EQ("a b@x.org,", Attr("ok", "META:email"));
}

TEST_F(ContactEditorTest, EditingRemovesEmptiedFieldsAndKeepsItsFile)
{
  Folder("Work");
  entry_ref ref = Person("Work/c", {{"nickname", "c"}, {"name", "Cy"}, {"email", "c@x.org,d@x.org"},
                                    {"company", "Acme"}, {"group", "team"}});
  Load();
  Manager(1);
  BMessage load('maad');
  load.AddRef("ref", &ref);
  Editor* editor = Open(&load, "Work");
  // Unchanged, the addresses are written back as they were.
  ASSERT_TRUE(Confirm(editor));
  EXPECT_EQ("c@x.org,d@x.org", Attr("Work/c", "META:email"));

  editor = Open(&load, "Work");
  Set(editor, Editor::kCompany, "");
  // The new row is deleted while its inline editor is still open, with no 'SVAT' between, which
  // leaves c and d. The two deletes after the Select then empty the list.
  Post(editor, 'SLAD');
  Post(editor, 'SLDE');
  editor->Lock();
  editor->liste_email->Select(0, true);
  editor->Unlock();
  SyncLooper(editor);
  Post(editor, 'SLDE');
  Post(editor, 'SLDE');
  EXPECT_EQ("", Rows(editor));
  ASSERT_TRUE(Confirm(editor));
  // An emptied field loses its attribute; it is not stored as an empty string.
  EXPECT_EQ("<missing>", Attr("Work/c", "META:company"));
  EXPECT_EQ("<missing>", Attr("Work/c", "META:email"));
  EXPECT_EQ("Cy", Attr("Work/c", "META:name"));
  // Groups are the group editor's: kept.
  EXPECT_EQ("team", Attr("Work/c", "META:group"));
  // Saving an edit writes to the same file and adds no second one.
  EXPECT_EQ((std::vector<std::string>{"c"}), Files("Work"));
  int32 at = liste_adresse->recherche(&ref);
  ASSERT_GE(at, 0);
  EXPECT_EQ(0, liste_adresse->retourne(at)->company.Length());
  ASSERT_TRUE(SyncLooper(fManager));
  std::vector<BMessage> notices = fNotices->Messages();
  ASSERT_FALSE(notices.empty());
  // Only the last notice is checked, since the first, unchanged save may have left one too.
  EXPECT_EQ(0, Number(notices.back(), "etat"));
}

TEST_F(ContactEditorTest, ASaveThatFailsAlertsAndKeepsTheEditorOpen)
{
  Folder("Gone");
  entry_ref ref = Person("lost", {{"nickname", "lost"}});
  Load();
  Manager();
  int32 before = liste_adresse->CountItems();

  // The book's folder went away meanwhile.
  Editor* created = Open('nuse', "Gone");
  Set(created, Editor::kNickname, "new");
  // Removed once the editor is open, so the failure comes only when OK tries to write.
  std::filesystem::remove_all(Real(PeoplePath("Gone")));
  {
    AlertScript alerts;
    alerts.Expect("could not be saved", 0);
    Post(created, 'okad');
  }
  created->Lock();
  EXPECT_FALSE(created->IsHidden());
  created->Unlock();

  // The edited contact's file went away meanwhile.
  BMessage load('maad');
  load.AddRef("ref", &ref);
  Editor* edited = Open(&load);
  std::filesystem::remove(Real(PeoplePath("lost")));
  {
    AlertScript alerts;
    alerts.Expect("could not be saved", 0);
    Post(edited, 'okad');
  }
  edited->Lock();
  EXPECT_FALSE(edited->IsHidden());
  edited->Unlock();
  // The failed save must not create the file again under its old name.
  EXPECT_FALSE(Exists("lost"));
  EXPECT_EQ(before, liste_adresse->CountItems());
  ASSERT_TRUE(SyncLooper(fManager));
  // The manager is synced first; otherwise a notice still on its way would be missed and the list
  // would look empty.
  EXPECT_TRUE(fNotices->Messages().empty());
}

TEST_F(ContactEditorTest, BookPopUpRefillsOnNotice)
{
  Load();
  Editor* editor = Open('nuse');
  editor->Lock();
  EXPECT_EQ(1, editor->menu_carnets->CountLabels());
  editor->Unlock();
  Folder("Later");
  // The pop-up is refilled from this shared list, so the book has to be in it before 'upab' is
  // posted.
  liste_addressbook->ajouter("Later", -1, 1, -1, false);
  BMessage update('upab');
  update.AddInt8("status", 0);
  Post(editor, &update);
  editor->Lock();
  EXPECT_EQ(2, editor->menu_carnets->CountLabels());
  editor->Unlock();
}

TEST(ContactEditorRules, AddressCheckAndUrlsForTheBrowser)
{
  // The check looks at characters, not at the shape of an address: "plain" has no @ and passes.
  // Separators, quoting marks, brackets, DEL and bytes outside ASCII are refused.
  struct {
    const char* address;
    bool ok;
  } addresses[] = {{"", true},        {"a b@x.org", true}, {"plain", true},   {"a,b", false},
                   {"a;b", false},    {"a:b", false},      {"<a@b>", false},  {"a\"b", false},
                   {"a\\b", false},   {"(a)", false},      {"\x7f", false},   {"\xc3\xa9", false}};
  for (const auto& c : addresses)
    EXPECT_EQ(c.ok, parlec_test_email(c.address)) << c.address;

  struct {
    const char* text;
    const char* url;
  } urls[] = {{"example.org", "http://example.org"},
              {"www.example.org/a?b=c", "http://www.example.org/a?b=c"},
              {"localhost:8080/x", "http://localhost:8080/x"},
              {"https://example.org", "https://example.org"},
              {"HTTP://example.org", "HTTP://example.org"},
              {"file:///etc/passwd", ""},
              {"mailto:ann@example.org", ""},
              {"javascript:alert(1)", ""},
              {"-oProxyCommand=x", ""},
              {"http://a\nb", ""},
              {"http://", ""}};
  for (const auto& c : urls)
    EXPECT_EQ(c.url, parlec_url_a_ouvrir(c.text)) << c.text;
}

TEST_F(ContactEditorTest, OpenLaunchesTheBrowserOnTheUrl)
{
  Load();
  Editor* editor = Open('nuse');
  roster_start_recording();
  Set(editor, Editor::kURL, "example.org/page");
  Post(editor, 'suop');
  Set(editor, Editor::kURL, "-x");
  Post(editor, 'suop');
  Set(editor, Editor::kURL, "");
  Post(editor, 'suop');
  std::vector<roster_request> requests = roster_recorded_requests();
  // Three clicks, one launch: "-x" and the empty text give no URL, so they must not reach the
  // roster.
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ("text/html", requests[0].type);
  ASSERT_EQ(1u, requests[0].args.size());
  EXPECT_EQ("http://example.org/page", requests[0].args[0]);

  roster_stop_recording();
}

}  // namespace
