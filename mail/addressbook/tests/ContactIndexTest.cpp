// The contact index: the start-up walk, keeping records in step, every
// search, and the favourites it keeps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "Menu.h"
#include "MenuItem.h"
#include "PeopleFolder.h"

namespace {

// Fixture for the index tests. Its helpers turn the loaded book and contact lists into plain
// strings, so that one vector comparison checks content and order together. They read the lists as
// they stand at the call, so a test fills the people folder and calls Load() before using Books()
// or Contacts().
class ContactIndexTest : public PeopleFolder {
protected:
  // Gives each book as its name, "@" and its level. The name is the last part of the path alone,
  // so Friends/Close comes out as "Close@1" while Friends and the main book have level 0.
  std::vector<std::string> Books()
  {
    std::vector<std::string> out;
    for (int32 i = 0; i < count_addressbook(); i++)
      out.push_back(std::string(get_addressbook(i)->nom.Text()) + "@" +
                    std::to_string(get_addressbook(i)->level));
    return out;
  }
  // Gives each contact as its nickname, "@" and its book's whole path, in index order, such as
  // "cleo@Friends/Close".
  std::vector<std::string> Contacts()
  {
    std::vector<std::string> out;
    for (int32 i = 0; i < liste_adresse->CountItems(); i++)
      out.push_back(std::string(liste_adresse->Item(i)->nickname.Text()) + "@" +
                    liste_adresse->Item(i)->addressbook.Text());
    return out;
  }
  // The path is relative to the people folder, and the file must exist, since st is filled only
  // when stat succeeds.
  static ino_t Inode(const std::string& relative)
  {
    struct stat st;
    stat(Real(PeoplePath(relative)).c_str(), &st);
    return st.st_ino;
  }
};

TEST_F(ContactIndexTest, StartUpWalksSubFoldersFirstInNodeOrder)
{
  // Inodes are handed out in creation order here, and names sort the other
  // way, so node order shows against name order.
  Person("zed", {{"nickname", "zed"}});
  Person("amy", {{"nickname", "amy"}});
  Person("Friends/fred", {{"nickname", "fred"}});
  Person("Friends/Close/cleo", {{"nickname", "cleo"}});
  Person("other", {{"nickname", "other"}}, "text/plain");
  Person("untyped", {{"nickname", "untyped"}}, "");
  // The link points back at the people folder. A walk that went through it would meet the same
  // files again below Friends/Loop, and the count of five contacts would not hold.
  std::filesystem::create_directory_symlink(Real(kPeople), Real(PeoplePath("Friends/Loop")));
  Load();

  std::vector<std::string> top = Inode("zed") < Inode("amy") ? std::vector<std::string>{"zed", "amy"}
                                                              : std::vector<std::string>{"amy", "zed"};
  std::vector<std::string> expected = {"cleo@Friends/Close", "fred@Friends"};
  std::vector<std::string> last = {top[0] + "@Main Address Book", top[1] + "@Main Address Book"};
  std::vector<std::string> contacts = Contacts();
  // Six files were made, and "other" is left out for its type. This is an ASSERT because the lines
  // below read the first two entries and step past them.
  ASSERT_EQ(5u, contacts.size());
  EXPECT_EQ(expected[0], contacts[0]);
  EXPECT_EQ(expected[1], contacts[1]);
  // The people folder's files in node order, the untyped file among them.
  std::vector<std::string> rest(contacts.begin() + 2, contacts.end());
  EXPECT_EQ(3u, rest.size());
  EXPECT_EQ(rest.end(), std::find(rest.begin(), rest.end(), "other@Main Address Book"));
  EXPECT_EQ("text/plain", TypeOf(PeoplePath("other"))) << "a file of another type keeps it";
  // The walk takes a file without a type as a contact and writes the person type onto it.
  EXPECT_EQ("application/x-person", TypeOf(PeoplePath("untyped")));
  // Checks each neighbouring pair, so the whole run is in rising node order. The text before '@'
  // is the nickname, which equals the file name for these contacts and can therefore go to
  // Inode().
  for (size_t i = 1; i < rest.size(); i++) {
    std::string a = rest[i - 1].substr(0, rest[i - 1].find('@'));
    std::string b = rest[i].substr(0, rest[i].find('@'));
    EXPECT_LT(Inode(a), Inode(b));
  }
  // The link adds no book of its own: neither a "Loop" nor a second "Friends" is listed.
  EXPECT_EQ((std::vector<std::string>{"Main Address Book@0", "Friends@0", "Close@1"}), Books());
  EXPECT_TRUE(std::filesystem::is_symlink(Real(PeoplePath("Friends/Loop"))));
}

// A walk of hundreds of files reads them on several threads: the records
// still come in walk order, and the files that need writing (untyped, or
// a nickname to mend) are written as with a few files.
TEST_F(ContactIndexTest, AWalkOfManyFilesKeepsItsOrderAndItsWrites)
{
  // One sort of file in the mix. The loop below writes fields and type to disk, and nickname is
  // what the record and the file must both hold after the walk.
  struct Kind {
    const char* label;
    std::map<std::string, std::string> fields;
    const char* type;
    const char* nickname;  // in the record and then in the file; null: not a contact
  };
  const Kind kinds[] = {
      {"plain", {{"nickname", "n"}, {"email", "a@x.org"}}, "application/x-person", "n"},
      {"untyped", {{"nickname", "u"}}, "", "u"},
      {"other type", {{"nickname", "o"}}, "text/plain", nullptr},
      {"no nickname", {{"name", "Nina Name"}}, "application/x-person", "Nina Name"},
      {"comma", {{"nickname", "c,d"}}, "application/x-person", "c_d"},
  };
  const int kKinds = sizeof(kinds) / sizeof(kinds[0]);
  // Every kind in every folder, and more files than one reading thread
  // takes at a time in each.
  std::vector<std::string> folders = {"", "Work", "Work/Sub"};
  // Maps each relative path to its position in kinds. Both the expected order and the checks on
  // each file are worked out from it.
  std::map<std::string, int> kindOf;
  for (const std::string& folder : folders)
    for (int i = 0; i < 180; i++) {
      // The file names repeat in each folder, so p0, Work/p0 and Work/Sub/p0 differ by folder
      // alone. With 180 files and five kinds, a folder gets 36 of each kind, 540 files in all, of
      // which 432 are contacts.
      std::string relative = (folder.empty() ? "" : folder + "/") + "p" + std::to_string(i);
      kindOf[relative] = i % kKinds;
      Person(relative, kinds[i % kKinds].fields, kinds[i % kKinds].type);
    }
  // Books without files between those with files: the readers pass over
  // them while the walk goes on.
  std::filesystem::create_directory(Real(PeoplePath("Work/Empty")));
  std::filesystem::create_directory(Real(PeoplePath("Empty")));
  Load();

  // Cuts a relative path at its last slash: "Work/Sub/p7" gives "Work/Sub", and "p7" gives the
  // empty string, which stands for the people folder.
  auto folderOf = [](const std::string& relative) {
    size_t slash = relative.rfind('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash);
  };
  // The walk's order: sub-folders first, each folder's files by node.
  std::vector<std::string> expected;
  for (const char* folder : {"Work/Sub", "Work", ""}) {
    std::vector<std::pair<ino_t, std::string>> files;
    for (const auto& file : kindOf)
      if (folderOf(file.first) == folder && kinds[file.second].nickname != nullptr)
        files.emplace_back(Inode(file.first), file.first);
    // Pairs compare by their first member, so this sorts by node number, not by name.
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
      expected.push_back(file.second);
  }
  // The loop below asks the index for a record at each expected position, so the two counts must
  // agree first.
  ASSERT_EQ(expected.size(), (size_t)liste_adresse->CountItems());
  for (size_t i = 0; i < expected.size(); i++) {
    const Kind& kind = kinds[kindOf[expected[i]]];
    Adresse* record = liste_adresse->Item((int32)i);
    std::string folder = folderOf(expected[i]).empty() ? "Main Address Book" : folderOf(expected[i]);
    // Ties the record to its very file. The nickname could not do that, as 36 files of a folder
    // share it. ASSERT stops at the first record out of place, because the ones after it would
    // most likely be shifted too.
    ASSERT_EQ(PeoplePath(expected[i]), std::string(record->ref->folder) + "/" + record->ref->name) << i;
    EXPECT_STREQ(kind.nickname, record->nickname.Text()) << expected[i];
    EXPECT_EQ(folder, record->addressbook.Text()) << expected[i];
    // RawAttr gives the stored bytes with the closing zero, hence the added '\0'. For the "comma"
    // kind the file held "c,d" and must now hold "c_d"; for "no nickname" the name was written as
    // nickname.
    EXPECT_EQ(std::string(kind.nickname) + '\0', RawAttr(PeoplePath(expected[i]), "META:nickname"))
        << kind.label << " " << expected[i];
    EXPECT_EQ("application/x-person", TypeOf(PeoplePath(expected[i]))) << kind.label << " " << expected[i];
  }
  for (const auto& file : kindOf)
    if (kinds[file.second].nickname == nullptr)
      EXPECT_EQ("text/plain", TypeOf(PeoplePath(file.first))) << file.first;
}

// Runs two set-ups in one test: the people folder alone, then sub-folders of which two carry the
// default flag.
TEST_F(ContactIndexTest, DefaultBookRules)
{
  // One book: the default whatever its attribute says.
  BDirectory root(kPeople);
  bool no = false, yes = true;
  root.WriteAttr("default", B_BOOL_TYPE, 0, &no, 1);
  Load();
  String path;
  default_addressbook_name(&path);
  EXPECT_STREQ("Main Address Book", path.Text());
  // Gives the second half a fresh folder, without the flag written above. The pair keeps the calls
  // balanced, as gtest runs TearDown once more at the end.
  TearDown();
  SetUp();

  // Two flagged folders: the first in walk order wins; the other's flag is
  // written back as 0 at the end.
  for (const char* f : {"b", "A", "c", "A/Sub"})
    Folder(f);
  BDirectory(PeoplePath("A/Sub").c_str()).WriteAttr("default", B_BOOL_TYPE, 0, &yes, 1);
  BDirectory(PeoplePath("c").c_str()).WriteAttr("default", B_BOOL_TYPE, 0, &yes, 1);
  Load();
  // The folders were made in the order b, A, c, so this also shows that books are listed by name,
  // each sub-book right after its parent.
  EXPECT_EQ((std::vector<std::string>{"Main Address Book@0", "A@0", "Sub@1", "b@0", "c@0"}), Books());
  default_addressbook_name(&path);
  EXPECT_STREQ("A/Sub", path.Text());
  liste_addressbook->trier_arbre();
  default_addressbook_name(&path);
  EXPECT_STREQ("A/Sub", path.Text()) << "the default survives a sort";
  // The flags reach the folders when the list is deleted, so this has to come before the
  // attributes are read back.
  delete liste_addressbook;
  // The list is a global, so it is cleared to leave no pointer to freed memory for later code.
  liste_addressbook = nullptr;
  EXPECT_EQ(std::string(1, '\0'), RawAttr(PeoplePath("c"), "default"));
  EXPECT_EQ(std::string(1, '\1'), RawAttr(PeoplePath("A/Sub"), "default"));
  EXPECT_EQ(std::string(1, '\0'), RawAttr(kPeople, "default"));
}

// A fixed index for the search tests. The numbers in their tables are positions in it: 0 is anna
// in Work/Sub, 1 is Ann in Work, 2 is Bob in Zed and 3 is ANN in the main book.
class IndexSearchTest : public ContactIndexTest {
protected:
  void SetUp() override
  {
    ContactIndexTest::SetUp();
    // One contact per folder, so that the order is the walk's alone.
    Person("Work/a", {{"nickname", "Ann"}, {"email", "ann@work.org, Ann.B@Home.net"}, {"group", "Coworkers,Team"}});
    Person("Work/Sub/b", {{"nickname", "anna"}, {"email", "anna@x.org"}, {"group", "Work"}});
    Person("Zed/d", {{"nickname", "Bob"}, {"email", "bob@x.org,annex@x.org"}});
    Person("c", {{"nickname", "ANN"}, {"email", "ann@work.org"}});
    Load();
    // The tests rely on these positions. A fatal failure in SetUp makes gtest skip the test body,
    // so a changed walk order shows up here and not as a row of wrong search results.
    ASSERT_EQ((std::vector<std::string>{"anna@Work/Sub", "Ann@Work", "Bob@Zed", "ANN@Main Address Book"}),
              Contacts());
  }
};

TEST_F(IndexSearchTest, MatchTable)
{
  // Starts at a value the table does not expect, so the first search has to write it.
  int32 index = -5;
  struct People {
    const char* text;
    bool exact;
    int32 first;
    std::vector<int32> list;
  };
  // Case is ignored throughout. In "ANN" without exact, positions 1 and 3 equal the whole text and
  // are passed over, leaving anna at 0: a prefix match needs more characters after the text. An
  // empty text finds nothing.
  const People people[] = {
      {"ann", true, 1, {1, 3}},       {"ANN", false, 0, {0}},   {"annA", true, 0, {0}},
      {"b", false, 2, {2}},           {"", false, -1, {}},      {"zz", false, -1, {}},
  };
  for (const People& p : people) {
    EXPECT_EQ(p.first, liste_adresse->recherche_people(p.text, p.exact)) << p.text;
    BList out;
    liste_adresse->recherche_people_liste(p.text, &out, p.exact);
    std::vector<int32> got;
    // The list holds pointers to the index's own records, so IndexOf can turn each one back into a
    // position.
    for (int32 i = 0; i < out.CountItems(); i++)
      got.push_back(liste_adresse->IndexOf(out.ItemAt(i)));
    EXPECT_EQ(p.list, got) << p.text << (p.exact ? " exact" : " prefix");
  }

  // Here index is the place of the matching address within the contact's comma-separated field,
  // and list pairs it with the contact's position. "ann" gives (1,0) and (1,1), since both of
  // Ann's addresses begin with it.
  struct Mail {
    const char* text;
    bool exact;
    int32 first, index;
    std::vector<std::pair<int32, int32>> list;
  };
  const Mail mails[] = {
      {"ANN@WORK.ORG", true, 1, 0, {{1, 0}, {3, 0}}},
      {"ann", false, 0, 0, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 0}}},
      {"annex", false, 2, 1, {{2, 1}}},
      {"work.org", false, -1, 0, {}},
      {"", true, -1, 0, {}},
  };
  for (const Mail& m : mails) {
    // A miss sets index back to 0. The "work.org" row shows it, as "annex" before it leaves 1.
    // That row also shows that a match has to begin at the start of an address.
    EXPECT_EQ(m.first, liste_adresse->recherche_email(m.text, &index, m.exact)) << m.text;
    EXPECT_EQ(m.index, index) << m.text;
    ParlecAdressesSearchList out;
    liste_adresse->recherche_email_liste(m.text, &out, m.exact);
    std::vector<std::pair<int32, int32>> got;
    for (int32 i = 0; i < out.CountItems(); i++)
      got.emplace_back(liste_adresse->IndexOf(out.Item(i)->contact), out.Item(i)->position);
    EXPECT_EQ(m.list, got) << m.text;
  }

  // This form also asks for a book, ignoring case. Contacts 1 and 3 share the address, and the
  // book picks 3. The exact flag covers the book too: without it "wo" is enough for Work.
  EXPECT_EQ(3, liste_adresse->recherche_email("ann@work.org", "main address book", &index, true));
  EXPECT_EQ(1, liste_adresse->recherche_email("ann@", "wo", &index, false));
  // An empty book name matches no book; it does not stand for all of them.
  EXPECT_EQ(-1, liste_adresse->recherche_email("ann@work.org", "", &index, true));
  EXPECT_EQ(-1, liste_adresse->recherche_email("anna@x.org", "Main", &index, true));
  // Nickname and address must both match, ignoring case, and an empty nickname matches nothing.
  EXPECT_EQ(0, liste_adresse->recherche("ANNA", "ANNA@X.ORG"));
  EXPECT_EQ(1, liste_adresse->recherche("ann", "ann@work.org"));
  EXPECT_EQ(-1, liste_adresse->recherche("", "ann@work.org"));

  // The address is compared without regard to case, but the group must equal a whole entry of the
  // list with the same case, so "work" does not find "Work".
  EXPECT_TRUE(liste_adresse->appartient_group("ANNA@x.org", "Work"));
  EXPECT_FALSE(liste_adresse->appartient_group("ann@work.org", "Work")) << "Coworkers is not Work";
  EXPECT_TRUE(liste_adresse->appartient_group("ann.b@home.net", "Team"));
  EXPECT_FALSE(liste_adresse->appartient_group("anna@x.org", "work"));
  // Contact 1 in Work has this address too and comes first, so the search has to go on past it to
  // reach contact 3.
  EXPECT_TRUE(liste_adresse->appartient_addressbook("ann@work.org", "Main Address Book"));
  EXPECT_FALSE(liste_adresse->appartient_addressbook("anna@x.org", "work"));
  EXPECT_EQ(0, liste_adresse->recherche_email("anna@x.org", "work/sub", &index, true));
}

TEST_F(IndexSearchTest, ChangesKeepTheIndexAndFavouritesInStep)
{
  entry_ref bob = RefOf(PeoplePath("Zed/d"));
  EXPECT_EQ(0, count_favorites());
  // Writes the flag to the file alone. The favourites change once modifier() reads that file
  // again, hence the count of 1 after the first call and 2 after the second.
  BNode(PeoplePath("Zed/d").c_str()).WriteAttr("META:favorite", B_INT8_TYPE, 0, "\1", 1);
  BNode(PeoplePath("c").c_str()).WriteAttr("META:favorite", B_INT8_TYPE, 0, "\1", 1);
  entry_ref c = RefOf(PeoplePath("c"));
  EXPECT_EQ(2, liste_adresse->modifier(&bob));
  EXPECT_EQ(1, count_favorites());
  liste_adresse->modifier(&c);
  ASSERT_EQ(2, count_favorites());
  EXPECT_EQ("Bob", liste_favorite->NicknameAt(0)) << "favourites follow index order";
  EXPECT_EQ("ANN", liste_favorite->NicknameAt(1));

  BMenu menu("favourites");
  // A leftover item, to show that update_menu clears the menu before filling it.
  menu.AddItem(new BMenuItem("old", nullptr));
  liste_favorite->update_menu(&menu, 'nmto');
  ASSERT_EQ(2, menu.CountItems());
  EXPECT_STREQ("Bob", menu.ItemAt(0)->Label());
  EXPECT_EQ((uint32)'nmto', menu.ItemAt(1)->Message()->what);
  EXPECT_TRUE(menu.ItemAt(1)->Message()->IsEmpty());
  testing::internal::CaptureStdout();
  liste_favorite->update_menu(nullptr, 'nmto');
  EXPECT_EQ("", testing::internal::GetCapturedStdout());

  // The same file twice: enlever takes the first record only.
  liste_adresse->ajouter(&bob, "Work");
  EXPECT_EQ(5, liste_adresse->CountItems());
  EXPECT_EQ(3, count_favorites()) << "an added favourite is appended";
  liste_adresse->enlever(&bob);
  EXPECT_EQ(4, liste_adresse->CountItems());
  EXPECT_STREQ("Work", liste_adresse->Item(3)->addressbook.Text());
  // With the record at 2 gone, ANN moves down to 2 and the added record to 3.
  EXPECT_EQ(3, liste_adresse->recherche_people("bob", true));

  testing::internal::CaptureStdout();
  // A reference with a good folder but no such file: modifier() answers with a negative number and
  // prints nothing.
  entry_ref nowhere(bob.device, bob.directory, "nowhere");
  EXPECT_LT(liste_adresse->modifier(&nowhere), 0);
  EXPECT_EQ("", testing::internal::GetCapturedStdout());

  liste_adresse->MakeEmpty();
  EXPECT_EQ(0, count_favorites());
  EXPECT_EQ(-1, liste_adresse->recherche_people("bob", true));
}

// Fields with 3-byte UTF-8 characters take the string class's wider search;
// they are found in position order among the others.
TEST_F(ContactIndexTest, WideCharacterFieldsAreSearchedInOrder)
{
  // The nickname with the 3-byte character sits at position 1, between two plain ones. A search
  // that took plain and wide records in separate passes would give 0, 2, 1.
  Person("A/1", {{"nickname", "yamada"}, {"email", "ya@x.jp"}});
  Person("B/2", {{"nickname", "ya\xE5\xB1\xB1"}, {"email", "ya\xE5\xB1\xB1@x.jp"}});
  Person("C/3", {{"nickname", "Yann"}, {"email", "YANN@x.fr"}});
  Load();
  BList out;
  liste_adresse->recherche_people_liste("YA", &out, false);
  ASSERT_EQ(3, out.CountItems());
  for (int32 i = 0; i < 3; i++)
    EXPECT_EQ(liste_adresse->Item(i), out.ItemAt(i));
  ParlecAdressesSearchList mails;
  liste_adresse->recherche_email_liste("ya", &mails, false);
  ASSERT_EQ(3, mails.CountItems());
  EXPECT_EQ(liste_adresse->Item(1), mails.Item(1)->contact);
  EXPECT_EQ(1, liste_adresse->recherche_people("ya\xE5\xB1\xB1", true));
  int32 index = 0;
  // The plain letters around the wide character are still compared without regard to case.
  EXPECT_EQ(1, liste_adresse->recherche_email("ya\xE5\xB1\xB1@X.JP", &index, true));
}

TEST_F(ContactIndexTest, RenameMovesABookAndItsSubBooksOnly)
{
  Person("A/a", {{"nickname", "a"}});
  Person("A/C/c", {{"nickname", "c"}});
  Person("AB/ab", {{"nickname", "ab"}});
  Person("m", {{"nickname", "m"}});
  Load();
  // Book AB begins with the letter A but is no sub-book of it, so the match has to be the whole
  // name or the name followed by a slash. The records keep their places in the index.
  liste_adresse->renommer_addressbook("A", "X");
  EXPECT_EQ((std::vector<std::string>{"c@X/C", "a@X", "ab@AB", "m@Main Address Book"}), Contacts());
}

}  // namespace
