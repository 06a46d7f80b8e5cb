// The contact manager's commands, posted to the window on the headless
// display over a scratch people folder: deleting with its question and
// notices, mail to the selection, editing the current row, the search,
// the tool bar, printing, and the import and export panels with the looper.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "AddressBookFilePanel.h"
#include "AddressBookLock.h"
#include "Adresse.h"
#include "AlertScript.h"
#include "FilePanel.h"
#include "FilePanelScript.h"
#include "Menu.h"
#include "MenuItem.h"
#include "ParlecAdressesRows.h"
#include "ParlecImportExportAddressLooper.h"
#include "ParlecSaisieAdresseWindow.h"
#include "ParlecSaisieGroupeWindow.h"
#include "PopUpMenu.h"
#include "QVOpenGroup.h"
#include "QVString.h"
#include "ContactWindows.h"
#include "ParlecWrappers.h"

namespace {

class ContactCommandsTest : public ContactWindows {
protected:
  // Five contacts a..e in the Main Address Book, in that row order.
  void FiveContacts()
  {
    for (const char* name : {"a", "b", "c", "d", "e"})
      Person(name, {{"nickname", name}, {"email", std::string(name) + "@example.org"}});
    Load();
  }

  // The nicknames (group names) of the rows, joined by commas.
  static std::string Rows(AdressBookWindow* window)
  {
    std::string text;
    window->Lock();
    for (int32 i = 0; i < window->vue_contacts->CountItems(); i++)
      text += (text.empty() ? "" : ",") + std::string(window->vue_contacts->Row(i)->nom.Text());
    window->Unlock();
    return text;
  }

  // Selects the rows whose names are given, the last one current.
  static void Select(AdressBookWindow* window, const std::vector<std::string>& names)
  {
    window->Lock();
    ParlecAdressesList* list = window->vue_contacts;
    list->DeselectAll(false);
    int32 last = -1;
    for (const std::string& name : names)
      for (int32 i = 0; i < list->CountItems(); i++)
        if (name == list->Row(i)->nom.Text()) {
          list->Row(i)->SetSelect(true);
          last = i;
        }
    list->Select(last, false);
    window->Unlock();
  }

  static int32 Current(AdressBookWindow* window)
  {
    window->Lock();
    int32 current = window->vue_contacts->CurrentSelection();
    window->Unlock();
    return current;
  }
};

// Opened, the contact manager shows the default book, sorted by nickname
// without regard to case; contacts imported or added later take their
// place in that order.
TEST_F(ContactCommandsTest, TheManagerOpensOnTheDefaultBookAndNewContactsTakeTheirPlace)
{
  for (const char* name : {"Technical Sup", "carol", "Bob"})
    Person(std::string("Work/") + name, {{"nickname", name}, {"email", "x@example.org"}});
  Person("main", {{"nickname", "main"}, {"email", "main@example.org"}});
  {
    BNode book((std::string(kPeople) + "/Work").c_str());
    bool flag = true;
    book.WriteAttr("default", B_BOOL_TYPE, 0, &flag, 1);
  }
  Load();
  auto* window = new AdressBookWindow(QVRect<int32>(50, 50, 650, 450));
  fenetre_addressbook = window;
  fManager = window;
  ASSERT_TRUE(SyncLooper(window));
  ASSERT_TRUE(SyncLooper(window));
  window->Lock();
  String shown;
  EXPECT_TRUE(window->vue_carnets->chemin(window->vue_carnets->CurrentSelection(), &shown));
  window->Unlock();
  EXPECT_STREQ("Work", shown.Text());
  EXPECT_EQ("Bob,carol,Technical Sup", Rows(window));

  // Two contacts imported into the shown book: one notice for both.
  BMessage notice('maad');
  for (const char* name : {"alice", "Dora"}) {
    entry_ref ref = Person(std::string("Work/") + name, {{"nickname", name}, {"email", "y@example.org"}});
    {
      ParlecAddressBookLocker hold(parlec_addressbook_lock());
      liste_adresse->ajouter(&ref, "Work");
    }
    notice.AddRef("ref", &ref);
    notice.AddInt32("etat", 1);
    notice.AddInt32("type", 0);
  }
  Post(window, &notice);
  EXPECT_EQ("alice,Bob,carol,Dora,Technical Sup", Rows(window));
}

TEST_F(ContactCommandsTest, DeletingAskedContactsPostsOneNoticeAndSelectsTheNextRow)
{
  FiveContacts();
  AdressBookWindow* window = Manager();
  ASSERT_EQ("a,b,c,d,e", Rows(window));

  {
    // "No" changes nothing.
    AlertScript alerts;
    alerts.Expect("Are you sure", 0);
    Select(window, {"b", "c", "d"});
    Post(window, 'duse');
  }
  EXPECT_EQ("a,b,c,d,e", Rows(window));
  EXPECT_EQ(5u, Files().size());
  EXPECT_TRUE(fNotices->Messages().empty());

  {
    AlertScript alerts;
    alerts.Expect("Are you sure", 1);
    Post(window, 'duse');
  }
  EXPECT_EQ((std::vector<std::string>{"a", "e"}), Files());
  EXPECT_EQ("a,e", Rows(window));
  std::vector<BMessage> notices = fNotices->Messages();
  ASSERT_EQ(1u, notices.size());
  EXPECT_EQ(3, Count(notices[0], "ref"));
  // The row after the last removed one.
  EXPECT_EQ(1, Current(window));
  EXPECT_EQ(2, liste_adresse->CountItems());

  // The last row removed: the new last row is selected.
  {
    AlertScript alerts;
    alerts.Expect("Are you sure", 1);
    Select(window, {"e"});
    Post(window, 'duse');
  }
  EXPECT_EQ("a", Rows(window));
  EXPECT_EQ(0, Current(window));

  // Nothing selected: no question.
  Select(window, {});
  {
    AlertScript alerts;
    Post(window, 'duse');
    EXPECT_TRUE(alerts.Shown().empty());
  }
}

TEST_F(ContactCommandsTest, DeletingAContactAndAGroupTogether)
{
  Person("x", {{"nickname", "x"}, {"email", "x@example.org"}, {"group", "team,board"}});
  Person("y", {{"nickname", "y"}, {"email", "y@example.org"}, {"group", "team"}});
  Person("z", {{"nickname", "z"}});
  Load();
  AdressBookWindow* window = Manager();
  ASSERT_EQ("board,team,x,y,z", Rows(window));
  Select(window, {"z", "team"});
  {
    AlertScript alerts;
    alerts.Expect("Are you sure", 1);
    Post(window, 'duse');
  }
  EXPECT_FALSE(Exists("z"));
  EXPECT_EQ("board", Attr("x", "META:group"));
  EXPECT_EQ("<missing>", Attr("y", "META:group"));
  EXPECT_EQ("board,x,y", Rows(window));
  // The group went by a notice of its own.
  std::vector<BMessage> notices = fNotices->Messages();
  ASSERT_EQ(2u, notices.size());
  EXPECT_EQ("team", Field(notices[0], "ancien_nom"));
  EXPECT_EQ("", Field(notices[0], "nouveau_nom"));
  EXPECT_EQ(-1, Number(notices[0], "etat"));
}

TEST_F(ContactCommandsTest, MailToGathersAddressesAndGroupsInRowOrder)
{
  Person("a", {{"nickname", "a"}, {"email", "first@example.org,second@example.org"}, {"group", "g"}});
  Person("b", {{"nickname", "b"}});
  Load();
  AdressBookWindow* window = Manager();
  ASSERT_EQ("a,b,g", Rows(window));

  // A contact without an address alone asks for nothing.
  Select(window, {"b"});
  Post(window, 'muse');
  SyncLooper(be_app);
  EXPECT_TRUE(Recorder()->Scripts().empty());

  Select(window, {"a", "b", "g"});
  Post(window, 'muse');
  SyncLooper(be_app);
  std::vector<BMessage> scripts = Recorder()->Scripts();
  ASSERT_EQ(1u, scripts.size());
  EXPECT_EQ(1, Count(scripts[0], "Parlec:to"));
  EXPECT_EQ("first@example.org", Field(scripts[0], "Parlec:to"));
  EXPECT_EQ("g", Field(scripts[0], "Parlec:gto"));
}

TEST_F(ContactCommandsTest, EditOpensTheEditorOfTheCurrentRowOnly)
{
  FiveContacts();
  AdressBookWindow* window = Manager();
  Select(window, {"b", "d"});
  // More than one row: "Edit" goes off, "Delete" and "Mail To…" on.
  Post(window, 'clad');
  window->Lock();
  EXPECT_FALSE(window->boutons[6]->IsEnabled());
  EXPECT_TRUE(window->boutons[7]->IsEnabled());
  EXPECT_TRUE(window->boutons[8]->IsEnabled());
  window->Unlock();

  Post(window, 'euse');
  auto* editor = WaitForWindow<ParlecSaisieAdresseWindow>();
  ASSERT_NE(nullptr, editor);
  editor->Lock();
  EXPECT_STREQ("d", editor->champs[ParlecSaisieAdresseWindow::kNickname]->Text());
  EXPECT_EQ(1, editor->edition);
  EXPECT_STREQ("Edit Contact", editor->Title());
  editor->Unlock();
  EXPECT_EQ(1u, Windows<ParlecSaisieAdresseWindow>().size());

  // A group row opens the group editor on it.
  entry_ref g1 = Person("g1", {{"nickname", "g1"}, {"group", "crew"}});
  window->Lock();
  liste_adresse->ajouter(&g1, "Main Address Book");
  window->Unlock();
  Post(window, 'read');
  Select(window, {"crew"});
  Post(window, 'sead');
  auto* groups = WaitForWindow<ParlecSaisieGroupeWindow>();
  ASSERT_NE(nullptr, groups);
  groups->Lock();
  EXPECT_STREQ("crew", groups->champ_nom->Text());
  EXPECT_STREQ("Edit Group", groups->Title());
  groups->Unlock();

  // No current row: the buttons go off and nothing opens.
  Select(window, {});
  Post(window, 'euse');
  EXPECT_EQ(1u, Windows<ParlecSaisieAdresseWindow>().size());
}

TEST_F(ContactCommandsTest, NewContactAndGroupCommandsOpenTheirEditors)
{
  FiveContacts();
  AdressBookWindow* window = Manager();
  // 'nufm' without an address opens nothing; with one, the editor holds it
  // whole, however long.
  Post(window, 'nufm');
  EXPECT_TRUE(Windows<ParlecSaisieAdresseWindow>().empty());
  std::string long_address(600, 'x');
  long_address += "@example.org";
  BMessage from('nufm');
  from.AddString("adresse", long_address.c_str());
  Post(window, &from);
  auto* editor = WaitForWindow<ParlecSaisieAdresseWindow>();
  ASSERT_NE(nullptr, editor);
  editor->Lock();
  ASSERT_EQ(1, editor->liste_email->CountItems());
  EXPECT_EQ(long_address, editor->liste_email->Row(0)->adresse.Text());
  editor->Unlock();

  // "Make Group…" hands the selected contacts, not the groups.
  Select(window, {"a", "c"});
  Post(window, 'mkgr');
  auto* group = WaitForWindow<ParlecSaisieGroupeWindow>();
  ASSERT_NE(nullptr, group);
  SyncLooper(group);
  group->Lock();
  EXPECT_EQ(2, group->liste_membres->CountItems());
  EXPECT_STREQ("New Group", group->Title());
  group->liste_membres->modifie = false;
  group->Unlock();
}

TEST_F(ContactCommandsTest, SearchRefillsOnlyOnChangeAndToolbarTogglesTwice)
{
  FiveContacts();
  AdressBookWindow* window = Manager();
  window->Lock();
  QVListItem* first = window->vue_contacts->ItemAt(0);
  window->Unlock();
  // The same (empty) text: no refill, the rows stay.
  Post(window, 'admj');
  window->Lock();
  EXPECT_EQ(first, window->vue_contacts->ItemAt(0));
  window->saisie_recherche->SetText("c");
  window->Unlock();
  Post(window, 'admj');
  EXPECT_EQ("c", Rows(window));

  window->Lock();
  bool hidden = window->toolbar->IsHidden();
  window->Unlock();
  Post(window, 'shtb');
  window->Lock();
  EXPECT_NE(hidden, window->toolbar->IsHidden());
  EXPECT_EQ(hidden ? 0 : 1, preferences->toolbar_hide_contact_manager);
  window->Unlock();
  Post(window, 'shtb');
  window->Lock();
  EXPECT_EQ(hidden, window->toolbar->IsHidden());
  EXPECT_EQ(hidden ? 1 : 0, preferences->toolbar_hide_contact_manager);
  window->Unlock();
}

TEST_F(ContactCommandsTest, PrintingPassesTheWholePathOfANestedBook)
{
  Person("Work/Team/t", {{"nickname", "t"}});
  Load();
  std::vector<std::string> asked;
  AdressBookWindow::mise_en_page = [&](const char* name) { asked.push_back(std::string("setup ") + name); };
  AdressBookWindow::impression = [&](const char* book) { asked.push_back(book != nullptr ? book : "(all)"); };
  AdressBookWindow* window = Manager(2);
  Post(window, 'prse');
  Post(window, 'prin');
  window->Lock();
  window->vue_carnets->DeselectAll(false);
  window->Unlock();
  Post(window, 'prin');
  AdressBookWindow::mise_en_page.reset();
  AdressBookWindow::impression.reset();
  EXPECT_EQ((std::vector<std::string>{"setup address book", "Work/Team", "(all)"}), asked);
}

TEST_F(ContactCommandsTest, ImportAndExportPanelsStartTheLooperWithTheMarkedPositions)
{
  Person("Work/w", {{"nickname", "w"}});
  Load();
  std::filesystem::create_directories(Real("/boot/home/import"));
  { std::ofstream(Real("/boot/home/import/cards.vcf")) << ""; }
  AdressBookWindow* window = Manager(1);
  // The looper only records its jobs.
  auto* looper = new ParlecImportExportAddressLooper();
  auto* jobs = new RecordingFilter({'imad', 'exad'}, true);
  looper->Lock();
  looper->AddCommonFilter(jobs);
  looper->Unlock();
  window->Lock();
  window->looper_import_export = looper;
  window->Unlock();

  std::vector<std::string> shown;
  // The panel answers like a user: a format (and a platform) picked, then
  // the file or name confirmed.
  BFilePanel::SetAnswerer([&](BFilePanel& panel) {
    auto* ours = dynamic_cast<AddressBookFilePanel*>(&panel);
    ASSERT_NE(nullptr, ours);
    shown.push_back((panel.PanelMode() == B_SAVE_PANEL ? "save " : "open ") + panel._Directory());
    ASSERT_NE(nullptr, ours->menu_format);
    EXPECT_EQ(11, ours->menu_format->CountItems());
    EXPECT_FALSE(ours->menu_format->ItemAt(2)->IsEnabled());
    EXPECT_EQ(0, ours->menu_format->FindMarkedIndex());
    if (panel.PanelMode() == B_SAVE_PANEL) {
      ASSERT_NE(nullptr, ours->menu_plateforme);
      EXPECT_EQ(0, ours->menu_plateforme->FindMarkedIndex());
      EXPECT_EQ("parlec_addressbook", panel._SaveText());
      ours->menu_format->ItemAt(7)->SetMarked(true);
      ours->menu_plateforme->ItemAt(2)->SetMarked(true);
      panel.SetPanelDirectory("/boot/home/import");
      panel.SetSaveText("out.csv");
    } else {
      EXPECT_EQ(nullptr, ours->menu_plateforme);
      ours->menu_format->ItemAt(10)->SetMarked(true);
      panel.SetPanelDirectory("/boot/home/import");
      panel._SelectNames({"cards.vcf"});
    }
    panel._Confirm();
  });
  Post(window, 'imad');
  Post(window, 'imad');
  Post(window, 'eadm');
  BFilePanel::SetAnswerer(nullptr);

  // The second import panel starts in the first file's folder.
  ASSERT_EQ(3u, shown.size());
  EXPECT_EQ("open /boot/home/import", shown[1]);
  SyncLooper(looper);
  std::vector<BMessage> posted = jobs->Messages();
  ASSERT_EQ(3u, posted.size());
  EXPECT_EQ(uint32('imad'), posted[0].what);
  EXPECT_EQ(10, Number(posted[0], "type"));
  EXPECT_EQ("Work", Field(posted[0], "addressbook"));
  entry_ref ref;
  ASSERT_EQ(B_OK, posted[0].FindRef("ref", &ref));
  EXPECT_STREQ("cards.vcf", ref.name);
  EXPECT_EQ(uint32('exad'), posted[2].what);
  EXPECT_EQ(7, Number(posted[2], "type"));
  EXPECT_EQ(2, Number(posted[2], "plateforme"));
  EXPECT_EQ("out.csv", Field(posted[2], "name"));
  window->Lock();
  EXPECT_EQ(looper, window->looper_import_export);
  EXPECT_EQ(nullptr, window->panneau_fichier);
  window->Unlock();

  // A reply without its file starts nothing and still frees the panel.
  FilePanelScript script;
  script.Cancel();
  Post(window, 'imad');
  Post(window, 'iadr');
  window->Lock();
  EXPECT_EQ(nullptr, window->panneau_fichier);
  window->Unlock();
  SyncLooper(looper);
  EXPECT_EQ(3u, jobs->Messages().size());
}

TEST_F(ContactCommandsTest, ImportWithoutAFileMakesNoLooper)
{
  Load();
  AdressBookWindow* window = Manager();
  Post(window, 'iadr');
  Post(window, 'eadr');
  window->Lock();
  EXPECT_EQ(nullptr, window->looper_import_export);
  window->Unlock();
}

}  // namespace

// The people folder of an earlier home copied to a new one with rsync -aX
// (a backup restored, a new disk): the contact manager of the new home,
// which has no attribute index yet, shows every contact in its book with
// every field it had, its groups included.
TEST_F(ContactCommandsTest, ContactsCopiedToANewHomeShowEveryField)
{
  const std::map<std::string, std::string> ann = {
      {"nickname", "Ann"},          {"name", "Ann Example"},
      {"email", "ann@example.org"}, {"comments", "met at the fair"},
      {"company", "Example SA"},    {"ctitle", "Buyer"},
      {"address", "12 Long Street"}, {"city", "Lyon"},
      {"state", "Rh\xC3\xB4ne"},     {"zip", "69001"},
      {"country", "France"},        {"hphone", "+33 4 00 00 00 01"},
      {"wphone", "+33 4 00 00 00 02"}, {"fax", "+33 4 00 00 00 03"},
      {"url", "https://example.org/ann"}, {"cphone", "+33 6 00 00 00 04"},
      {"pager", "1234"},            {"birthday", "1980-02-29"},
      {"PGP_key", "-----BEGIN PGP PUBLIC KEY BLOCK-----\n" + std::string(600, 'k') +
                      "\n-----END PGP PUBLIC KEY BLOCK-----"},
      {"icquin", "123456789"},      {"group", "Team,Friends"},
  };
  const std::map<std::string, std::string> bob = {
      {"nickname", "Bob"}, {"name", "Bob Sample"}, {"email", "bob@example.org"}, {"group", "Team"}};
  const std::string home = fFolder;
  const std::string earlier = fFolder + "-earlier";
  std::filesystem::create_directories(earlier + "/boot/home/people/Work");
  PathMapping::SetRootForTesting(earlier.c_str());
  Person("Work/Ann Example", ann);
  Person("Work/Bob Sample", bob);
  PathMapping::SetRootForTesting(home.c_str());
  ASSERT_EQ(0, system(("rsync -aX '" + earlier + "/boot/home/people' '" + home + "/boot/home/'").c_str()));
  std::filesystem::remove_all(earlier);

  Load();
  AdressBookWindow* window = Manager();
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(SyncLooper(window));
  // The book, as the user picks it in the tree.
  window->Lock();
  int32 work = -1;
  for (int32 i = 0; i < window->vue_carnets->CountItems(); i++) {
    String path;
    if (window->vue_carnets->chemin(i, &path) && std::string(path.Text()) == "Work")
      work = i;
  }
  ASSERT_GE(work, 0);
  window->vue_carnets->Select(work, false);
  BMessage shown('clab');
  window->vue_carnets->MessageReceived(&shown);
  window->Unlock();
  ASSERT_TRUE(SyncLooper(window));
  // The contacts, then their groups.
  EXPECT_EQ("Ann,Bob,Friends,Team", Rows(window));

  // Each column's text, as the list draws it, and the groups.
  const char* const kColumns[] = {"nickname", "name",    "email",  "comments", "company", "address", "city",
                                  "state",    "zip",     "country", "hphone",  "wphone",  "fax",     "url",
                                  "cphone",   "ctitle",  "pager",  "birthday", "PGP_key", "icquin"};
  window->Lock();
  for (int32 row = 0; row < 2 && row < window->vue_contacts->CountItems(); row++) {
    const Adresse* contact = window->vue_contacts->Row(row)->adresse;
    EXPECT_NE(nullptr, contact) << "row " << row;
    if (contact == nullptr)
      continue;
    const auto& fields = row == 0 ? ann : bob;
    for (uint32 column = 0; column < 20; column++) {
      auto field = fields.find(kColumns[column]);
      EXPECT_EQ(field != fields.end() ? field->second : "", parlec_contact_field(contact, column))
          << "row " << row << ", " << kColumns[column];
    }
    EXPECT_EQ(fields.at("group"), contact->groupes.Text()) << "row " << row;
  }
  window->Unlock();
}
