// The contact manager's panes on person files in a scratch people folder:
// the row comparators and heights, the contact list's filter, rebuild,
// updates, count words, drags and drops, the tree of books with the layout
// stored on each book's folder, and the window's menu rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "AdressBookWindow.h"
#include "AppDefs.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "ParlecAdressBookList.h"
#include "ParlecAdressesList.h"
#include "ParlecGroupeList.h"
#include "ParlecNode.h"
#include "PeopleFolder.h"
#include "QVStatusText.h"
#include "MenuItem.h"
#include "PopUpMenu.h"

namespace {

// Fixture for the panes. The lists and trees are made by each test itself, while the loose rows
// that Rows() makes for the comparator tests belong to the fixture, which deletes them in
// TearDown.
class ContactManagerTest : public PeopleFolder {
protected:
  // Rows for every contact of the index, in index order, and the named
  // groups after them.
  std::vector<ParlecListItemAddress*> Rows(const std::vector<const char*>& groups = {})
  {
    std::vector<ParlecListItemAddress*> rows;
    for (int32 i = 0; i < liste_adresse->CountItems(); i++)
      rows.push_back(new ParlecListItemAddress(liste_adresse->retourne(i)));
    for (const char* group : groups)
      rows.push_back(new ParlecListItemAddress(group));
    // The fixture owns the rows; the caller gets a vector of the same pointers, which it may sort
    // but must not delete.
    fRows.insert(fRows.end(), rows.begin(), rows.end());
    return rows;
  }

  // The nicknames (group names) of a list's rows, in row order.
  static std::string Shown(ParlecAdressesList& list)
  {
    std::string text;
    for (int32 i = 0; i < list.CountItems(); i++) {
      if (!text.empty())
        text += ",";
      text += list.Row(i)->nom.Text();
    }
    return text;
  }

  // Sorted by a comparator, as names joined by commas.
  static std::string Sorted(std::vector<ParlecListItemAddress*> rows, parlec_contact_compare compare,
                            bool ordre)
  {
    // The comparators answer with a negative, zero or positive number, and testing for below zero
    // turns that into the order the sort needs. Rows that compare equal keep their index order.
    std::stable_sort(rows.begin(), rows.end(), [&](const ParlecListItemAddress* a,
                                                   const ParlecListItemAddress* b) {
      return compare(a, b, ordre) < 0;
    });
    std::string text;
    for (auto* row : rows)
      text += (text.empty() ? "" : ",") + std::string(row->nom.Text());
    return text;
  }

  // The rows point at records of the index, so they are deleted before the base class takes its
  // set-up down.
  void TearDown() override
  {
    for (auto* row : fRows)
      delete row;
    PeopleFolder::TearDown();
  }

  std::vector<ParlecListItemAddress*> fRows;
};

TEST_F(ContactManagerTest, ComparatorsOrderByTheirFieldsWithGroupsByName)
{
  Person("a", {{"nickname", "anna"}, {"name", "Zed"}, {"email", "anna@mail.example.org"},
               {"company", "beta"}, {"city", "Oslo"}, {"zip", "200"}});
  Person("b", {{"nickname", "Bob"}, {"name", "young"}, {"email", "bob@b.example.com"},
               {"company", "Alpha"}, {"zip", "1000"}});
  Person("c", {{"nickname", "carl"}, {"name", "Xavier"}, {"company", "gamma"}, {"city", "bergen"}});
  Load();
  auto rows = Rows({"friends"});

  // The id is the column number, domaine asks for the order by mail domain, and ordre is true for
  // ascending. The order string lists what each row shows in that column.
  struct Case {
    uint32 id;
    bool domaine;
    bool ordre;
    const char* order;
  } cases[] = {
      {0, false, true, "anna,Bob,carl,friends"},
      {0, false, false, "friends,carl,Bob,anna"},
      {1, false, true, "friends,Xavier,young,Zed"},
      // Without an address a contact sorts by its nickname in both orders.
      {2, false, true, "anna@mail.example.org,bob@b.example.com,carl,friends"},
      {2, true, true, "carl,bob@b.example.com,friends,anna@mail.example.org"},
      {4, false, true, "Alpha,beta,friends,gamma"},
      // An empty field sorts first, last with the flag false.
      {6, false, true, "Bob,bergen,friends,Oslo"},
      {6, false, false, "Oslo,friends,bergen,Bob"},
      // Numbers compare as text.
      {8, false, true, "carl,1000,200,friends"},
  };
  for (const Case& c : cases) {
    std::vector<ParlecListItemAddress*> copy = rows;
    // By domain, an address is compared from its last part on. The second case for column 2
    // therefore runs carl (by nickname), com, friends (by group name), org.
    parlec_contact_compare compare = parlec_contact_comparator(c.id, c.domaine);
    ASSERT_NE(nullptr, compare);
    std::stable_sort(copy.begin(), copy.end(), [&](auto* a, auto* b) { return compare(a, b, c.ordre) < 0; });
    std::string text;
    for (auto* row : copy) {
      // A row of type 1 is a group and has no contact behind it, so its own name is shown. A
      // contact with an empty field is shown by nickname: carl has no zip and appears as "carl"
      // before 1000.
      std::string shown = row->type == 1 ? row->nom.Text() : parlec_contact_field(row->adresse, c.id);
      if (shown.empty())
        shown = row->nom.Text();
      text += (text.empty() ? "" : ",") + shown;
    }
    EXPECT_EQ(c.order, text) << "column " << c.id << (c.domaine ? " by domain" : "") << " ordre " << c.ordre;
  }
  // The table: 20 columns, the domain one for column 2, none beyond.
  EXPECT_EQ(compare_adresse_email_domaine, parlec_contact_comparator(2, true));
  EXPECT_EQ(compare_adresse_email, parlec_contact_comparator(2, false));
  EXPECT_EQ(compare_adresse_icq, parlec_contact_comparator(19, false));
  EXPECT_EQ(nullptr, parlec_contact_comparator(20, false));
}

// Contacts a and c share a domain and their names, zed and bob, lie apart. The check accepts them
// in either order, since just the domain grouping is being tested.
TEST_F(ContactManagerTest, DomainOrderKeepsOneDomainTogether)
{
  Person("a", {{"nickname", "a"}, {"email", "zed@x.example.org"}});
  Person("b", {{"nickname", "b"}, {"email", "amy@y.example.com"}});
  Person("c", {{"nickname", "c"}, {"email", "bob@x.example.org"}});
  Person("d", {{"nickname", "d"}, {"email", "al@z.example.net"}});
  Load();
  std::string order = Sorted(Rows(), compare_adresse_email_domaine, true);
  // com before net before org; the two of x.example.org side by side.
  EXPECT_TRUE(order == "b,d,a,c" || order == "b,d,c,a") << order;
  // By the whole address the rows run al, amy, bob, zed, so d and b change places compared with
  // the domain order.
  EXPECT_EQ("d,b,c,a", Sorted(Rows(), compare_adresse_email, true));
}

TEST(ContactRows, HeightNeverBelowSeventeen)
{
  // Heights 0 and 9 both end at the floor of 17, while 12 gives 20, so the floor stops mattering
  // somewhere between 9 and 12.
  EXPECT_EQ(17, parlec_contact_row_height(0));
  EXPECT_EQ(17, parlec_contact_row_height(9));
  EXPECT_EQ(20, parlec_contact_row_height(12));
  ParlecAdressesListColumn column;
  EXPECT_EQ(100, column.Width());
  EXPECT_EQ(50, column.MinWidth());
  EXPECT_EQ(500, column.MaxWidth());
  EXPECT_FALSE(column.alternatif);
}

// The filter looks for the text anywhere in the nickname, the address or the comments, ignoring
// case: "HOME" is found inside an address, and "viol" in both violin and VIOLA. An empty text
// passes each contact.
TEST_F(ContactManagerTest, SearchFilter)
{
  Person("a", {{"nickname", "Anna"}, {"email", "anna@home.org"}, {"comments", "violin"}});
  Person("b", {{"nickname", "Ben"}, {"comments", "plays VIOLA"}});
  Person("c", {{"nickname", "Cy"}});
  Load();
  // Looked up by nickname because the index order depends on node numbers. The pointers hold as
  // long as the index is not changed, and this test does not change it after loading.
  Adresse* anna = liste_adresse->retourne(liste_adresse->recherche_people("Anna", true));
  Adresse* ben = liste_adresse->retourne(liste_adresse->recherche_people("Ben", true));
  Adresse* cy = liste_adresse->retourne(liste_adresse->recherche_people("Cy", true));
  struct Case {
    const char* text;
    bool anna, ben, cy;
  } cases[] = {
      {"", true, true, true},       {"ann", true, false, false}, {"HOME", true, false, false},
      {"viol", true, true, false},  {"zzz", false, false, false}, {"cy", false, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.anna, parlec_contact_passes(anna, c.text)) << c.text;
    // A contact without an address passes only through nickname or comments.
    EXPECT_EQ(c.ben, parlec_contact_passes(ben, c.text)) << c.text;
    EXPECT_EQ(c.cy, parlec_contact_passes(cy, c.text)) << c.text;
  }
}

TEST_F(ContactManagerTest, RebuildShowsTheBookContactsThenGroupsWithTheCount)
{
  Folder("Work");
  // Needs a file system that tells upper from lower case; otherwise both calls would name one
  // folder and Zoe would land among the others.
  Folder("work");
  Person("Work/x", {{"nickname", "Xena"}, {"email", "x@a.org"}, {"group", "team"}});
  Person("Work/y", {{"nickname", "Yann"}, {"email", "y@a.org"}, {"group", "team,board"}});
  Person("work/z", {{"nickname", "Zoe"}, {"email", "z@a.org"}});
  Person("m", {{"nickname", "Main"}});
  Load();
  // Declared before the list and so destroyed after it, as the list keeps a pointer to it.
  QVStatusText label(nullptr, 0);
  ParlecAdressesList list;
  list.label_nb_items = &label;

  list.nom_carnet = "Work";
  list.mise_a_jour();
  // The book differing by case is not shown; groups follow the contacts.
  std::string shown = Shown(list);
  EXPECT_TRUE(shown == "Xena,Yann,team,board" || shown == "Yann,Xena,team,board") << shown;
  // Groups count as well: two contacts and two groups make four.
  EXPECT_STREQ("4 Contacts", label.Label());

  // The search text filters the groups too. No contact holds "bo", so the group "board" is left
  // alone, and a count of one takes the singular.
  list.texte_recherche = "bo";
  list.mise_a_jour();
  EXPECT_EQ("board", Shown(list));
  EXPECT_STREQ("1 Contact", label.Label());

  list.texte_recherche = "";
  // No folder of this name exists here. It gives an empty list with a count of 0, which takes the
  // plural.
  list.nom_carnet = "Empty";
  list.mise_a_jour();
  EXPECT_STREQ("0 Contacts", label.Label());

  // Sorted by the selected column in reverse, groups among the contacts.
  list.nom_carnet = "Work";
  // The rebuild sorts by the column that is selected at that moment, so the selection and
  // direction have to be set before mise_a_jour().
  list.ColumnAt(0)->SetSelected(true);
  list.ColumnAt(0)->SetSortOrder(false);
  list.mise_a_jour();
  EXPECT_EQ("Yann,Xena,team,board", Shown(list));
}

TEST_F(ContactManagerTest, EmailColumnKeepsItsOrderOnRebuildWhateverShiftSays)
{
  Person("a", {{"nickname", "a"}, {"email", "a@x.example.org"}});
  Person("b", {{"nickname", "b"}, {"email", "b@y.example.com"}});
  Load();
  ParlecAdressesList list;
  list.nom_carnet = "Main Address Book";
  ParlecAdressesListColumn* email = list.Column(2);
  email->SetSelected(true);
  email->SetSortOrder(true);
  // Sort() reads the modifier keys: with shift held it switches the email column to domain order,
  // kept in alternatif. By domain y.example.com comes before x.example.org, hence "b,a".
  platform_set_modifiers(B_SHIFT_KEY);
  email->Sort();
  EXPECT_TRUE(email->alternatif);
  list.mise_a_jour();
  EXPECT_EQ("b,a", Shown(list));
  // Released before the second rebuild, to show that a rebuild goes by the stored alternatif and
  // not by the keys. The key state lies outside the fixture, so it should not be left set for
  // other tests either.
  platform_set_modifiers(0);
  list.mise_a_jour();
  EXPECT_TRUE(email->alternatif);
  EXPECT_EQ("b,a", Shown(list));
  // Sorting again without shift goes back to whole addresses, still ascending, so a@ comes before
  // b@.
  email->Sort();
  EXPECT_FALSE(email->alternatif);
  EXPECT_EQ("a,b", Shown(list));
  EXPECT_EQ(nullptr, email->Bitmap());
}

// The last argument says what happened: 0 for a change, -1 for a removal, 1 for an addition. A
// removal returns the row that was taken out; the other calls, and removals that find no row,
// return -1.
TEST_F(ContactManagerTest, UpdatesOfOneContactOrGroup)
{
  entry_ref anna = Person("a", {{"nickname", "Anna"}, {"email", "a@x.org"}});
  Person("b", {{"nickname", "Ben"}, {"email", "b@x.org"}, {"group", "g1"}});
  Folder("Other");
  entry_ref other = Person("Other/c", {{"nickname", "Cy"}});
  Load();
  QVStatusText label(nullptr, 0);
  ParlecAdressesList list;
  list.label_nb_items = &label;
  list.nom_carnet = "Main Address Book";
  list.ColumnAt(0)->SetSelected(true);
  list.ColumnAt(0)->SetSortOrder(true);
  list.mise_a_jour();
  ASSERT_EQ("Anna,Ben,g1", Shown(list));

  // A changed contact is read again; an unshown one changes nothing.
  BNode(PeoplePath("a").c_str()).WriteAttr("META:nickname", B_STRING_TYPE, 0, "Annie", 6);
  EXPECT_EQ(-1, list.mise_a_jour(&anna, 0));
  EXPECT_STREQ("Annie", list.Row(0)->adresse->nickname.Text());
  int32 before = liste_adresse->CountItems();
  // Cy is in another book and has no row here, so the removal leaves its record in the index as
  // well.
  EXPECT_EQ(-1, list.mise_a_jour(&other, -1));
  EXPECT_EQ(before, liste_adresse->CountItems());

  // For a contact that is shown, removal takes away the row and also the index record, so a caller
  // should not remove the record itself.
  EXPECT_EQ(0, list.mise_a_jour(&anna, -1));
  EXPECT_EQ(before - 1, liste_adresse->CountItems());
  EXPECT_EQ("Ben,g1", Shown(list));

  entry_ref dee = Person("d", {{"nickname", "Dee"}});
  // An addition works the other way round: the caller puts the contact into the index first, and
  // the list then makes a row for the record it finds.
  liste_adresse->ajouter(&dee, "Main Address Book");
  // A new contact or group takes its place in the order of the list.
  EXPECT_EQ(-1, list.mise_a_jour(&dee, 1));
  EXPECT_EQ("Ben,Dee,g1", Shown(list));
  EXPECT_STREQ("3 Contacts", label.Label());

  // For groups the arguments are the old name, the new name and the change. An addition leaves the
  // old name empty, and a removal the new one.
  EXPECT_EQ(-1, list.mise_a_jour("g1", "g2", 0));
  EXPECT_EQ(-1, list.mise_a_jour("", "Cat", 1));
  EXPECT_EQ(-1, list.mise_a_jour("", "g3", 1));
  EXPECT_EQ("Ben,Cat,Dee,g2,g3", Shown(list));
  // The numbers are rows at the time of the call. Cat is at 1; once it is gone the rows are Ben,
  // Dee, g2, g3, which puts g2 at 2.
  EXPECT_EQ(1, list.mise_a_jour("Cat", "", -1));
  EXPECT_EQ(2, list.mise_a_jour("g2", "", -1));
  EXPECT_EQ(-1, list.mise_a_jour("nope", "", -1));
  EXPECT_EQ("Ben,Dee,g3", Shown(list));
  // A change code that is none of the three does nothing, even for a contact that has a row.
  EXPECT_EQ(-1, list.mise_a_jour(&dee, 7));
}

TEST_F(ContactManagerTest, DragCarriesTypesRefsAndGroupsInRowOrder)
{
  entry_ref anna = Person("a", {{"nickname", "Anna"}, {"group", "g"}});
  entry_ref ben = Person("b", {{"nickname", "Ben"}});
  Load();
  ParlecAdressesList list;
  list.nom_carnet = "Main Address Book";
  list.ColumnAt(0)->SetSelected(true);
  list.ColumnAt(0)->SetSortOrder(true);
  list.mise_a_jour();
  ASSERT_EQ("Anna,Ben,g", Shown(list));
  list.SelectAll(false);
  BMessage drag;
  EXPECT_EQ(4, list.remplir_drag(&drag));
  EXPECT_EQ(uint32('daus'), drag.what);
  const char* book = nullptr;
  ASSERT_EQ(B_OK, drag.FindString("addressbook", &book));
  EXPECT_STREQ("Main Address Book", book);
  // Starts at -1, which is no row type, so an entry missing from the message would show. There is
  // one type for each row, 0 for a contact and 1 for a group.
  int32 types[3] = {-1, -1, -1};
  for (int32 i = 0; i < 3; i++)
    drag.FindInt32("type", i, &types[i]);
  EXPECT_EQ(0, types[0]);
  EXPECT_EQ(0, types[1]);
  EXPECT_EQ(1, types[2]);
  entry_ref ref;
  // The refs are numbered among the contacts alone, and the groups among the groups. A reader goes
  // through the types and takes the next entry of the matching kind: types 0, 0, 1 go with refs a,
  // b and group g.
  ASSERT_EQ(B_OK, drag.FindRef("refs", 0, &ref));
  EXPECT_EQ(anna, ref);
  ASSERT_EQ(B_OK, drag.FindRef("refs", 1, &ref));
  EXPECT_EQ(ben, ref);
  const char* group = nullptr;
  ASSERT_EQ(B_OK, drag.FindString("group", &group));
  EXPECT_STREQ("g", group);
}

TEST_F(ContactManagerTest, DroppedContactsMoveIntoTheShownBook)
{
  Folder("Work");
  Person("a", {{"nickname", "Anna"}});
  Load();
  // One list fills the message and others receive it, so the drop has to work from the message and
  // the index alone, with no help from the list it came from.
  ParlecAdressesList source;
  source.nom_carnet = "Main Address Book";
  source.mise_a_jour();
  source.SelectAll(false);
  BMessage drag;
  source.remplir_drag(&drag);
  // Rows point at index records, and the move below can replace the record, so the source gives up
  // its rows first.
  source.effacer_tout();

  ParlecAdressesList same;
  same.nom_carnet = "Main Address Book";
  // The message names the book it came from, and a drop on that same book is refused. The next
  // check refuses a message with another code.
  EXPECT_FALSE(same.deposer(&drag));
  BMessage other('abcd');
  EXPECT_FALSE(same.deposer(&other));

  ParlecAdressesList work;
  work.nom_carnet = "Work";
  EXPECT_TRUE(work.deposer(&drag));
  EXPECT_EQ("Anna", Shown(work));
  EXPECT_TRUE(std::filesystem::exists(Real(PeoplePath("Work/a"))));
  EXPECT_FALSE(std::filesystem::exists(Real(PeoplePath("a"))));
  // Looked up afresh after the move, since a pointer taken earlier might belong to the old record.
  Adresse* moved = liste_adresse->retourne(liste_adresse->recherche_people("Anna", true));
  ASSERT_NE(nullptr, moved);
  EXPECT_STREQ("Work", moved->addressbook.Text());
}

TEST_F(ContactManagerTest, DropOnABookMovesOrCopiesOnlyPersonFilesBelowThePeopleFolder)
{
  Folder("Work");
  entry_ref anna = Person("a", {{"nickname", "Anna"}, {"email", "a@x.org"}});
  Load();
  std::filesystem::create_directories(Real("/boot/home/elsewhere"));
  { std::ofstream(Real("/boot/home/elsewhere/p")) << ""; }
  // A real file outside the people folder. It is put first in the message, so the person file
  // after it also shows that a refused entry does not end the loop.
  entry_ref outside = RefOf("/boot/home/elsewhere/p");

  BMessage drag('daus');
  drag.AddString("addressbook", "Main Address Book");
  drag.AddInt32("type", 0);
  drag.AddRef("refs", &outside);
  drag.AddInt32("type", 0);
  drag.AddRef("refs", &anna);
  // With true the contacts are copied. The result counts the contacts taken, so it is 1 of 2, and
  // the index grows from one record to two.
  EXPECT_EQ(1, parlec_deposer_contacts(&drag, "Work", true));
  EXPECT_TRUE(std::filesystem::exists(Real(PeoplePath("a"))));
  EXPECT_TRUE(std::filesystem::exists(Real("/boot/home/elsewhere/p")));
  EXPECT_EQ(2, liste_adresse->CountItems());

  // With false the same file is moved. Work already holds the copy from above, yet both records
  // remain, now both in Work.
  EXPECT_EQ(1, parlec_deposer_contacts(&drag, "Work", false));
  EXPECT_FALSE(std::filesystem::exists(Real(PeoplePath("a"))));
  EXPECT_TRUE(std::filesystem::exists(Real("/boot/home/elsewhere/p")));
  EXPECT_EQ(2, liste_adresse->CountItems());
  for (int32 i = 0; i < liste_adresse->CountItems(); i++)
    EXPECT_STREQ("Work", liste_adresse->retourne(i)->addressbook.Text());
  // Book paths go through the resolver.
  EXPECT_EQ(0, parlec_deposer_contacts(&drag, "../x", false));
}

TEST_F(ContactManagerTest, TreeRowsFollowTheModelAndLayoutsRoundTripPerFolder)
{
  Folder("Work/Team");
  Folder("Family");
  Person("Work/w", {{"nickname", "Walt"}});
  Person("Work/Team/t", {{"nickname", "Tess"}});
  Load();
  ParlecAdressBookList tree;
  ParlecAdressesList list;
  // The tree and the list point at each other: the tree fills the list and stores its layout. The
  // links are set before init(), so they are there from the first row on.
  tree.liste_contacts = &list;
  list.liste_carnets = &tree;
  tree.init();
  ASSERT_EQ(4, tree.CountItems());
  std::vector<std::string> paths;
  for (int32 i = 0; i < 4; i++) {
    // chemin() turns a row number into the book's whole path, which is how the test ties rows to
    // folders.
    String path;
    ASSERT_TRUE(tree.chemin(i, &path));
    paths.push_back(path.Text());
  }
  EXPECT_EQ((std::vector<std::string>{"Main Address Book", "Family", "Work", "Work/Team"}), paths);

  // No attributes: natural order, width 100, shown, sorted by position 0.
  tree.Select(2, false);
  // Selecting a row does not refill the list here; this message does. The test hands it straight
  // to MessageReceived after each Select, upon which the tree stores the layout of the book shown
  // before and loads that of the new one.
  BMessage clab('clab');
  tree.MessageReceived(&clab);
  EXPECT_EQ("Walt", Shown(list));
  // ColumnAt() goes by position on screen and Column() by ID. The two agree until a column is
  // moved.
  for (int32 n = 0; n < list.CountColumns(); n++) {
    EXPECT_EQ(uint32(n), list.ColumnAt(n)->ID());
    EXPECT_EQ(100, list.ColumnAt(n)->Width());
    EXPECT_FALSE(list.ColumnAt(n)->IsHidden());
  }
  EXPECT_EQ(0, list.SelectedColumn());

  // A layout set on Work is stored when another book is selected.
  list.MoveColumnByID(0, 2);
  list.ResizeColumnByID(230, 2);
  // The column selected on loading has to be deselected first, so that the one at position 0,
  // which now has ID 2, is the single sort column.
  list.DeselectAllColumns();
  list.ColumnAt(0)->SetSelected(true);
  list.ColumnAt(0)->SetSortOrder(true);
  list.Column(2)->alternatif = true;
  list.Column(5)->Hide(true);
  tree.Select(3, false);
  tree.MessageReceived(&clab);
  EXPECT_EQ("Tess", Shown(list));
  {
    // Reads the folder's attributes directly. The starting values of the variables differ from
    // those expected, so a read that fails cannot pass unnoticed.
    BEntry entry(PeoplePath("Work").c_str());
    ParlecNode node(&entry);
    int8 id = -1;
    int16 width = 0;
    int32 sort = -9;
    bool alternatif = false;
    EXPECT_TRUE(node.lire_attr("id_colonne_0", &id));
    EXPECT_EQ(2, id);
    EXPECT_TRUE(node.lire_attr("largeur_colonne_0", &width));
    EXPECT_EQ(230, width);
    // This holds the position of the sort column, not its ID: 0, although the column there has ID
    // 2. The number in the column attribute names is a position as well.
    EXPECT_TRUE(node.lire_attr("sort", &sort));
    EXPECT_EQ(0, sort);
    EXPECT_TRUE(node.lire_attr("alternatif", &alternatif));
    EXPECT_TRUE(alternatif);
    // Clamps on load.
    node.ecrire_attr("largeur_colonne_1", int16(20));
    node.ecrire_attr("largeur_colonne_2", int16(900));
  }
  // A fold above the shown book between two selections.
  tree.Collapse(tree.ItemAt(2), true, false);
  tree.Select(0, false);
  tree.MessageReceived(&clab);
  tree.Select(2, false);
  tree.MessageReceived(&clab);
  EXPECT_EQ("Walt", Shown(list));
  EXPECT_EQ(2u, list.ColumnAt(0)->ID());
  EXPECT_EQ(230, list.ColumnAt(0)->Width());
  // The stored 20 comes back as 100 and the stored 900 as 500, while the 230 at position 0 is in
  // range and stays.
  EXPECT_EQ(100, list.ColumnAt(1)->Width());
  EXPECT_EQ(500, list.ColumnAt(2)->Width());
  EXPECT_TRUE(list.Column(5)->IsHidden());
  EXPECT_TRUE(list.Column(2)->alternatif);
  // The sort column is selected again through the stored position, after the columns have been put
  // back in their stored order.
  EXPECT_TRUE(list.ColumnAt(0)->Selected());

  // Main Address Book keeps its layout on the people folder itself.
  EXPECT_TRUE(tree.sauve_parametres("Main Address Book"));
  BNode root(kPeople);
  attr_info info;
  EXPECT_EQ(B_OK, root.GetAttrInfo("sort", &info));

  // Deselecting stores, empties the list and clears the search text.
  list.texte_recherche = "x";
  tree.DeselectAll(false);
  tree.MessageReceived(&clab);
  EXPECT_EQ(0, list.CountItems());
  EXPECT_STREQ("", list.texte_recherche.Text());
  // Too narrow a width goes to 100, the default width, and not to 50, which is the least a column
  // reports as its minimum.
  EXPECT_EQ(100, parlec_clamp_column_width(20));
  EXPECT_EQ(500, parlec_clamp_column_width(900));
  EXPECT_EQ(250, parlec_clamp_column_width(250));
}

TEST(ContactManagerWindow, MenuEnablingAndWeights)
{
  struct Case {
    // The book is a tree row: -1 for none, 0 for the main book, above 0 for another. With it
    // edit_rows expects the items for selected contacts, sub those for a book other than the main
    // one, and default_copy those for any selected book.
    int32 contacts, book;
    bool edit_rows, sub, default_copy;
  } cases[] = {{0, -1, false, false, false}, {0, 0, false, false, true}, {2, 1, true, true, true}};
  for (const Case& c : cases) {
    ParlecAddressBookMenuState s = parlec_addressbook_menu_state(c.contacts, c.book);
    for (int32 p : {1, 2, 5, 6, 7})
      EXPECT_EQ(c.edit_rows, s.edit[p]) << p;
    EXPECT_TRUE(s.edit[0]);
    EXPECT_TRUE(s.edit[4]);
    EXPECT_TRUE(s.books[0]);
    for (int32 p : {1, 2, 3})
      EXPECT_EQ(c.sub, s.books[p]) << p;
    for (int32 p : {5, 6})
      EXPECT_EQ(c.default_copy, s.books[p]) << p;
  }
  QVPoint<int32> tree, column;
  // A point of (-1, -1) in either place makes the call answer false.
  EXPECT_FALSE(parlec_addressbook_weights(BPoint(-1, -1), BPoint(3, 4), &tree, &column));
  EXPECT_FALSE(parlec_addressbook_weights(BPoint(3, 4), BPoint(-1, -1), &tree, &column));
  ASSERT_TRUE(parlec_addressbook_weights(BPoint(150.7f, 1.0f), BPoint(20.2f, 9.9f), &tree, &column));
  // The fractions are cut off and not rounded: 150.7 gives 150 and 9.9 gives 9.
  EXPECT_EQ(150, tree.x);
  EXPECT_EQ(1, tree.y);
  EXPECT_EQ(20, column.x);
  EXPECT_EQ(9, column.y);
}

}  // namespace

namespace {

TEST_F(ContactManagerTest, DropOnABookRowRefillsTheShownBookWithoutItsMovedRecords)
{
  Folder("Work");
  Person("a", {{"nickname", "Anna"}});
  Person("b", {{"nickname", "Ben"}});
  Load();
  ParlecAdressesList list;
  ParlecAdressBookList tree;
  tree.liste_contacts = &list;
  list.liste_carnets = &tree;
  tree.init();
  tree.Select(0, false);
  BMessage clab('clab');
  tree.MessageReceived(&clab);
  ASSERT_EQ(2, list.CountItems());
  // The list is not sorted, so row 0 may be either contact. The name is kept before the drop,
  // because the row is gone afterwards.
  list.Select(0, false);
  BMessage drag;
  ASSERT_EQ(1, list.remplir_drag(&drag));
  std::string moved = list.Row(0)->nom.Text();

  // The row of Work, found as the list finds a point.
  QVRect<int32> row = tree.ItemRect(1);
  ASSERT_TRUE(tree.MessageDropped(&drag, QVPoint<int32>(row.left + 20, (row.top + row.bottom) / 2)));
  // The shown book lost the moved contact, drawn and deselected with no
  // row left on a freed record.
  ASSERT_EQ(1, list.CountItems());
  EXPECT_NE(moved, list.Row(0)->nom.Text());
  // Anna's file is called a and Ben's b, so the nickname kept above tells which file should now
  // lie in Work.
  EXPECT_TRUE(std::filesystem::exists(Real(PeoplePath("Work/" + std::string(moved == "Anna" ? "a" : "b")))));
  // A second drop of the same message finds no file left to move.
  EXPECT_FALSE(tree.MessageDropped(&drag, QVPoint<int32>(row.left + 20, (row.top + row.bottom) / 2)));
  // Onto the book the contacts come from: nothing, not handled.
  QVRect<int32> main = tree.ItemRect(0);
  // The message still names the main book as its source, so a drop on row 0 is refused and the
  // remaining contact stays.
  EXPECT_FALSE(tree.MessageDropped(&drag, QVPoint<int32>(main.left + 20, (main.top + main.bottom) / 2)));
  EXPECT_EQ(1, list.CountItems());
}

}  // namespace

namespace {

TEST_F(ContactManagerTest, MakeDefaultWritesTheFlagsAtOnceAndCopySettingsSkipsDomainOrder)
{
  Folder("Work/Team");
  Folder("Family");
  Load();
  ParlecAdressesList list;
  ParlecAdressBookList tree;
  tree.liste_contacts = &list;
  tree.init();
  ASSERT_EQ(4, tree.CountItems());

  // Work/Team becomes the default.
  tree.Select(3, false);
  // Sent without a 'clab' before it: the command works on the selected row and does not need the
  // list to show that book.
  BMessage mdab('mdab');
  tree.MessageReceived(&mdab);
  // Reads the flag from the folder while the book list is still alive, so it must have been
  // written by the command itself. A folder without the attribute reads as false.
  auto flag = [](const std::string& path) {
    bool value = false;
    BNode(path.c_str()).ReadAttr("default", B_BOOL_TYPE, 0, &value, 1);
    return value;
  };
  EXPECT_TRUE(flag(PeoplePath("Work/Team")));
  EXPECT_FALSE(flag(kPeople));
  EXPECT_STREQ("Work/Team", liste_addressbook->DefaultPath().Text());

  // Family's layout goes to the three other folders, "alternatif" aside.
  {
    BEntry entry(PeoplePath("Work").c_str());
    ParlecNode work(&entry);
    // Set beforehand to the opposite of what Family has, so that copying it along with the rest
    // would show.
    work.ecrire_attr("alternatif", true);
  }
  tree.Select(1, false);
  BMessage clab('clab');
  tree.MessageReceived(&clab);
  // The columns have not been moved, so ID 4 is also position 4, and the width is looked for under
  // largeur_colonne_4.
  list.ResizeColumnByID(321, 4);
  list.DeselectAllColumns();
  list.ColumnAt(3)->SetSelected(true);
  list.ColumnAt(3)->SetSortOrder(false);
  BMessage casa('casa');
  // The layout is taken from the columns as they stand on screen, as Family's own folder has
  // nothing stored yet.
  tree.MessageReceived(&casa);
  // The empty string gives the people folder itself. Family is left out here, being the source,
  // and is checked on its own below.
  for (const char* book : {"", "Work", "Work/Team"}) {
    BEntry entry(PeoplePath(book).c_str());
    ParlecNode node(&entry);
    int16 width = 0;
    int32 sort = -9;
    // The attribute holds the same value that SetSortOrder was given, here false. It starts at
    // true so that a failed read would show.
    bool reverse = true;
    EXPECT_TRUE(node.lire_attr("largeur_colonne_4", &width)) << book;
    EXPECT_EQ(321, width) << book;
    EXPECT_TRUE(node.lire_attr("sort", &sort)) << book;
    EXPECT_EQ(3, sort) << book;
    EXPECT_TRUE(node.lire_attr("reverse", &reverse)) << book;
    EXPECT_FALSE(reverse) << book;
  }
  BEntry work_entry(PeoplePath("Work").c_str());
  ParlecNode work(&work_entry);
  bool alternatif = false;
  EXPECT_TRUE(work.lire_attr("alternatif", &alternatif));
  EXPECT_TRUE(alternatif);
  // The selected book's folder waits for the selection to change.
  BEntry family_entry(PeoplePath("Family").c_str());
  ParlecNode family(&family_entry);
  int16 width = 0;
  EXPECT_FALSE(family.lire_attr("largeur_colonne_4", &width));
}

}  // namespace

namespace {

// The tree's book commands with scripted prompt answers and alerts, and the
// filter stand-in's calls recorded.
class BookCommandsTest : public ContactManagerTest {
protected:
  // The hooks are static members of the tree and outlast the test, so the earlier values are kept
  // for TearDown. They are replaced after the base set-up and before a test makes its tree.
  void SetUp() override
  {
    ContactManagerTest::SetUp();
    fPrompt = ParlecAdressBookList::demander_nom;
    fAlert = ParlecAdressBookList::alerte;
    // The buffer serves both ways: it comes in with the name to show and goes out with the answer.
    // Each prompt uses up one answer, and with none left it returns false, as a cancelled prompt
    // does.
    ParlecAdressBookList::demander_nom = [this](char* nom, size_t taille, bool renommer) {
      // Recorded before the answer is looked at, so a cancelled prompt is listed too and an empty
      // fAsked means that no prompt was opened.
      fAsked.push_back(std::string(renommer ? "rename:" : "new:") + nom);
      if (fAnswers.empty())
        return false;
      std::snprintf(nom, taille, "%s", fAnswers.front().c_str());
      fAnswers.erase(fAnswers.begin());
      return true;
    };
    ParlecAdressBookList::alerte = [this](const char* text, const char*) { fAlerts.push_back(text); };
    fQuestion = ParlecAdressBookList::question_suppression;
    // Puts the question among the alerts and answers with fChoice: 0 cancels, 1 moves the contacts
    // to the main book, 2 deletes them.
    ParlecAdressBookList::question_suppression = [this](const char* text) {
      fAlerts.push_back(text);
      return fChoice;
    };
    // Written as "old>new" with whole book paths. A deletion has an empty new path and the mark at
    // the end, as in "Work> (deleted)".
    ParlecAdressBookList::check_filters_addressbook = [this](const char* old_book, const char* new_book,
                                                             bool renaming) {
      fFilters.push_back(std::string(old_book) + ">" + new_book + (renaming ? "" : " (deleted)"));
    };
  }

  // The replacements hold a pointer to this fixture, so they are taken out before it goes away.
  // The filter hook was not saved in SetUp and is cleared to null.
  void TearDown() override
  {
    ParlecAdressBookList::demander_nom = fPrompt;
    ParlecAdressBookList::alerte = fAlert;
    ParlecAdressBookList::check_filters_addressbook = nullptr;
    ParlecAdressBookList::question_suppression = fQuestion;
    ContactManagerTest::TearDown();
  }

  // Goes through the full list of rows, folded ones included, so the result shows the whole tree
  // whatever is open on screen.
  static std::string Books(ParlecAdressBookList& tree)
  {
    std::string text;
    for (int32 i = 0; i < tree.FullCountItems(); i++) {
      String path;
      auto* row = static_cast<ParlecAdressBookListItem*>(tree.FullItemAt(i));
      liste_addressbook->chemin_inverse(row->carnet, &path);
      text += (text.empty() ? "" : ",") + std::string(path.Text());
    }
    return text;
  }

  // Hands the command straight to the tree, so the test can look at the result as soon as the call
  // returns.
  void Command(ParlecAdressBookList& tree, uint32 what)
  {
    BMessage message(what);
    tree.MessageReceived(&message);
  }

  std::vector<std::string> fAnswers, fAsked, fAlerts, fFilters;
  std::function<bool(char*, size_t, bool)> fPrompt;
  std::function<void(const char*, const char*)> fAlert;
  std::function<int32(const char*)> fQuestion;
  // Starts at cancel, so a test that does not choose an answer deletes nothing.
  int32 fChoice = 0;
};

TEST_F(BookCommandsTest, CreateBooksAndSubBooksRefusingBadNamesAndClashes)
{
  Folder("Work/Team");
  Load();
  ParlecAdressesList list;
  ParlecAdressBookList tree;
  tree.liste_contacts = &list;
  tree.init();

  fAnswers = {"Clients"};
  Command(tree, 'adst');
  // The new book takes its place by name between the main book and Work, so the rows after it move
  // down by one.
  EXPECT_EQ("Main Address Book,Clients,Work,Work/Team", Books(tree));
  EXPECT_TRUE(std::filesystem::is_directory(Real(PeoplePath("Clients"))));

  // Empty, dot names and pasted separators are refused with the alert.
  for (const char* bad : {"", ".", "..", "a/b", "Clients"}) {
    fAnswers = {bad};
    fAlerts.clear();
    Command(tree, 'adst');
    ASSERT_EQ(1u, fAlerts.size()) << bad;
    EXPECT_EQ("Error when creating this addressbook", fAlerts[0]) << bad;
  }
  EXPECT_EQ("Main Address Book,Clients,Work,Work/Team", Books(tree));
  // The name "a/b" must not leave its first part behind as a folder.
  EXPECT_FALSE(std::filesystem::exists(Real(PeoplePath("a"))));

  // A sub-book needs a selected book other than Main; a clash alerts.
  fAsked.clear();
  tree.Select(0, false);
  Command(tree, 'adss');
  // The command stops before the prompt when the main book is selected, so no answer has to be
  // supplied.
  EXPECT_TRUE(fAsked.empty());
  // Work is row 2 now that Clients stands before it.
  tree.Select(2, false);
  fAnswers = {"Team"};
  fAlerts.clear();
  Command(tree, 'adss');
  ASSERT_EQ(1u, fAlerts.size());
  EXPECT_EQ("The sub-address book Team already exists!!!", fAlerts[0]);
  fAnswers = {"Alpha"};
  // Work is still selected after the refused name, so the new sub-book goes into it, before Team
  // by name.
  Command(tree, 'adss');
  EXPECT_EQ("Main Address Book,Clients,Work,Work/Alpha,Work/Team", Books(tree));
  EXPECT_TRUE(std::filesystem::is_directory(Real(PeoplePath("Work/Alpha"))));
  // A cancelled prompt changes nothing.
  Command(tree, 'adst');
  EXPECT_EQ("Main Address Book,Clients,Work,Work/Alpha,Work/Team", Books(tree));
}

TEST_F(BookCommandsTest, RenameMovesContactsAndRepointsFiltersOfTheBookAndItsSubBooks)
{
  Folder("Work/Team");
  Folder("Family");
  Person("Work/w", {{"nickname", "Walt"}, {"group", "crew"}});
  Person("Work/Team/t", {{"nickname", "Tess"}});
  Load();
  ParlecAdressesList list;
  ParlecAdressBookList tree;
  tree.liste_contacts = &list;
  list.liste_carnets = &tree;
  tree.init();
  ASSERT_EQ("Main Address Book,Family,Work,Work/Team", Books(tree));

  // A clash with an existing folder: the rename alert, nothing changes.
  tree.Select(1, false);
  fAnswers = {"Work"};
  Command(tree, 'rest');
  ASSERT_EQ(1u, fAlerts.size());
  EXPECT_EQ("Error renaming this addressbook", fAlerts[0]);
  // The rename prompt opens with the book's present name, whereas the alert shows that the answer
  // was refused afterwards.
  EXPECT_EQ("rename:Family", fAsked.back());
  EXPECT_TRUE(fFilters.empty());
  EXPECT_EQ("Main Address Book,Family,Work,Work/Team", Books(tree));

  tree.Select(2, false);
  fAnswers = {"Job"};
  Command(tree, 'rest');
  EXPECT_EQ("Main Address Book,Family,Job,Job/Team", Books(tree));
  EXPECT_TRUE(std::filesystem::exists(Real(PeoplePath("Job/Team/t"))));
  // The hook is called once for each book whose path changed, the parent first, so filters that
  // name a sub-book can follow as well.
  EXPECT_EQ((std::vector<std::string>{"Work>Job", "Work/Team>Job/Team"}), fFilters);
  Adresse* tess = liste_adresse->retourne(liste_adresse->recherche_people("Tess", true));
  Adresse* walt = liste_adresse->retourne(liste_adresse->recherche_people("Walt", true));
  EXPECT_STREQ("Job/Team", tess->addressbook.Text());
  EXPECT_STREQ("Job", walt->addressbook.Text());
  // The moved files are still read through the index's references.
  ParlecGroupeList groups("Job");
  EXPECT_EQ(1, groups.CountItems());
  // The renamed book stays selected, wherever the sorted tree puts it.
  tree.Select(1, false);
  fAnswers = {"Zoo"};
  Command(tree, 'rest');
  String shown;
  // Family was row 1 and as Zoo sorts to the end, so the selection has to follow the book and not
  // the row number.
  ASSERT_TRUE(tree.chemin(tree.CurrentSelection(), &shown));
  EXPECT_STREQ("Zoo", shown.Text());
  // Main Address Book is never renamed.
  fAsked.clear();
  tree.Select(0, false);
  Command(tree, 'rest');
  EXPECT_TRUE(fAsked.empty());
}

}  // namespace

namespace {

TEST_F(BookCommandsTest, DeleteAsksAboutEntriesThenMovesOrDeletesThem)
{
  Folder("Work/Team");
  Folder("Family");
  Folder("Empty");
  Person("Work/w", {{"nickname", "Walt"}});
  Person("Work/Team/t", {{"nickname", "Tess"}});
  Person("Family/f", {{"nickname", "Fay"}});
  Load();
  ParlecAdressesList list;
  ParlecAdressBookList tree;
  tree.liste_contacts = &list;
  list.liste_carnets = &tree;
  tree.init();
  ASSERT_EQ("Main Address Book,Empty,Family,Work,Work/Team", Books(tree));

  // Cancel: nothing changes. The count holds the sub-book.
  tree.Select(3, false);
  fChoice = 0;
  Command(tree, 'dsta');
  ASSERT_EQ(1u, fAlerts.size());
  // One contact lies in Work and one in Work/Team, which makes two.
  EXPECT_EQ("This addressbook contains 2 entries. What do you want to do with them?", fAlerts[0]);
  EXPECT_EQ("Main Address Book,Empty,Family,Work,Work/Team", Books(tree));
  EXPECT_TRUE(fFilters.empty());

  // Move: the contacts of Work and Work/Team go to the people folder.
  fChoice = 1;
  // Work is still selected, as the cancelled command left the tree alone.
  Command(tree, 'dsta');
  EXPECT_EQ("Main Address Book,Empty,Family", Books(tree));
  EXPECT_FALSE(std::filesystem::exists(Real(PeoplePath("Work"))));
  EXPECT_TRUE(std::filesystem::exists(Real(PeoplePath("w"))));
  EXPECT_TRUE(std::filesystem::exists(Real(PeoplePath("t"))));
  // The contact from the sub-book goes straight to the main book too; its old sub-folder is not
  // rebuilt there.
  EXPECT_STREQ("Main Address Book",
               liste_adresse->retourne(liste_adresse->recherche_people("Tess", true))->addressbook.Text());
  EXPECT_EQ((std::vector<std::string>{"Work> (deleted)", "Work/Team> (deleted)"}), fFilters);

  // Delete, of the default book: its contacts go, Main becomes the default.
  tree.Select(2, false);
  // Family is made the default first, so that deleting it also has to find a new default.
  BMessage mdab('mdab');
  tree.MessageReceived(&mdab);
  fChoice = 2;
  Command(tree, 'dsta');
  EXPECT_EQ("Main Address Book,Empty", Books(tree));
  EXPECT_EQ(-1, liste_adresse->recherche_people("Fay", true));
  EXPECT_FALSE(std::filesystem::exists(Real(PeoplePath("Family"))));
  EXPECT_STREQ("Main Address Book", liste_addressbook->DefaultPath().Text());
  // Starts at false, so the check passes only when the flag has been written to the people folder,
  // not just changed in the book list.
  bool flag = false;
  BNode(kPeople).ReadAttr("default", B_BOOL_TYPE, 0, &flag, 1);
  EXPECT_TRUE(flag);

  // An empty book goes without a question; Main is never deleted.
  fAlerts.clear();
  tree.Select(1, false);
  Command(tree, 'dsta');
  EXPECT_TRUE(fAlerts.empty());
  EXPECT_EQ("Main Address Book", Books(tree));
  tree.Select(0, false);
  // The command on the main book does nothing, and the folder that holds the other books must
  // still be there.
  Command(tree, 'dsta');
  EXPECT_EQ("Main Address Book", Books(tree));
  EXPECT_TRUE(std::filesystem::is_directory(Real(kPeople)));
}

}  // namespace

namespace {

TEST_F(ContactManagerTest, PopUpMenuItemsFollowTheSelectedRow)
{
  Folder("Work");
  Load();
  ParlecAdressBookList tree;
  tree.init();
  // Each character stands for the item at that position, 1 for enabled. Row -1 means no selection
  // and leaves just the first item; the main book adds items 5 and 6; another book adds items 1 to
  // 3 as well.
  struct Case {
    int32 row;
    const char* enabled;  // items 0..6, "-" for the separator
  } cases[] = {{-1, "1000-00"}, {0, "1000-11"}, {1, "1111-11"}};
  for (const Case& c : cases) {
    BPopUpMenu* menu = tree.menu(c.row);
    ASSERT_EQ(7, menu->CountItems());
    std::string enabled;
    for (int32 i = 0; i < 7; i++)
      enabled += i == 4 ? '-' : (menu->ItemAt(i)->IsEnabled() ? '1' : '0');
    EXPECT_EQ(c.enabled, enabled) << c.row;
  }
  // This item carries the same command that copies the selected book's layout to the other
  // folders.
  EXPECT_EQ(uint32('casa'), tree.menu(0)->ItemAt(6)->Message()->what);
}

}  // namespace

namespace {

TEST_F(ContactManagerTest, DroppedPersonFilesAreCopiedIntoTheBookAndOthersRefused)
{
  Folder("Work");
  Load();
  std::filesystem::create_directories(Real("/boot/home/in"));
  // A person file from elsewhere, a file of another type, and a link.
  std::string outside = "/boot/home/in/anna";
  { std::ofstream(Real(outside)) << ""; }
  {
    BNode node(outside.c_str());
    // The lengths count the closing zero: 5 for "Anna" and 11 for the ten characters of the
    // address.
    node.WriteAttr("META:nickname", B_STRING_TYPE, 0, "Anna", 5);
    node.WriteAttr("META:email", B_STRING_TYPE, 0, "anna@x.org", 11);
    BNodeInfo(&node).SetType("application/x-person");
  }
  std::string other = "/boot/home/in/note";
  { std::ofstream(Real(other)) << "text"; }
  // The temporary node lives until the end of the statement, which is long enough for SetType to
  // write through it.
  BNodeInfo(&*std::make_unique<BNode>(other.c_str())).SetType("text/plain");
  // The link leads to the good person file. It is refused for being a link, so the copy count is 1
  // and not 2.
  std::filesystem::create_symlink(Real(outside), Real("/boot/home/in/link"));

  BMessage drop(B_REFS_RECEIVED);
  // The refused entries come first, so the good one is reached only if the loop goes on after
  // them.
  for (const char* path : {"/boot/home/in/note", "/boot/home/in/link", "/boot/home/in/anna"}) {
    entry_ref ref = RefOf(path);
    drop.AddRef("refs", &ref);
  }
  EXPECT_EQ(1, parlec_copier_fiches(&drop, "Work"));
  // The copy is named after the nickname, "Anna", and not after the source file, "anna". The
  // source stays where it is.
  EXPECT_TRUE(std::filesystem::exists(Real(PeoplePath("Work/Anna"))));
  EXPECT_EQ("text/plain", TypeOf(other));
  EXPECT_TRUE(std::filesystem::exists(Real(outside)));
  int32 at = liste_adresse->recherche_people("Anna", true);
  ASSERT_GE(at, 0);
  EXPECT_STREQ("Work", liste_adresse->retourne(at)->addressbook.Text());
  EXPECT_STREQ("anna@x.org", liste_adresse->retourne(at)->email(-1));
  // A book path that leads out of the people folder copies nothing, although the message is the
  // same one that worked above.
  EXPECT_EQ(0, parlec_copier_fiches(&drop, "../in"));
}

}  // namespace

namespace {

TEST_F(BookCommandsTest, BooksDroppedOnARowOrBelowTheLastRowMoveWithTheirContacts)
{
  Folder("Work/Team");
  Folder("Family");
  Folder("Family/Team");
  Person("Work/Team/t", {{"nickname", "Tess"}});
  Load();
  ParlecAdressesList list;
  ParlecAdressBookList tree;
  tree.liste_contacts = &list;
  tree.init();
  ASSERT_EQ("Main Address Book,Family,Family/Team,Work,Work/Team", Books(tree));

  // Main Address Book is never dragged.
  BMessage drag;
  tree.Select(0, false);
  EXPECT_FALSE(tree.remplir_drag(&drag));

  // Work/Team onto Family: a Team is there already.
  tree.Select(4, false);
  ASSERT_TRUE(tree.remplir_drag(&drag));
  // The second argument is the row dropped on, or -1 for none; the third is the place below the
  // rows, or -1. Row 1 is Family.
  tree.deposer_carnet(&drag, 1, -1);
  ASSERT_EQ(1u, fAlerts.size());
  EXPECT_EQ("Impossible to move this addressbook, an item with the same name already exists", fAlerts[0]);
  EXPECT_EQ("Main Address Book,Family,Family/Team,Work,Work/Team", Books(tree));

  // Work into its own sub-book: the move alert, nothing changes.
  fAlerts.clear();
  tree.Select(3, false);
  BMessage work;
  ASSERT_TRUE(tree.remplir_drag(&work));
  // Row 4 is Work/Team, which lies inside the dragged book, so the folder would have to move into
  // itself.
  tree.deposer_carnet(&work, 4, -1);
  ASSERT_EQ(1u, fAlerts.size());
  EXPECT_EQ("Impossible to move this address-book", fAlerts[0]);
  EXPECT_TRUE(std::filesystem::is_directory(Real(PeoplePath("Work/Team"))));

  // Work/Team below the last row: a top-level book, its contact follows.
  tree.Select(4, false);
  BMessage team;
  ASSERT_TRUE(tree.remplir_drag(&team));
  fAlerts.clear();
  // Family/Team first goes into Work, then Work/Team clashes no more.
  tree.Select(2, false);
  BMessage family_team;
  ASSERT_TRUE(tree.remplir_drag(&family_team));
  // Row 3 is Work, which still holds its own Team, so this drop is refused and the rows stay as
  // they were. Work/Team is therefore still row 4 for the next step.
  tree.deposer_carnet(&family_team, 3, -1);
  EXPECT_TRUE(fAlerts.size() == 1u) << "Work holds a Team already";
  tree.Select(4, false);
  // CountItems() is one past the last row, which stands for the empty space below the tree. The
  // book then moves to the top level and is sorted in by name, before Work.
  tree.deposer_carnet(&team, -1, tree.CountItems());
  EXPECT_TRUE(std::filesystem::exists(Real(PeoplePath("Team/t"))));
  EXPECT_EQ("Main Address Book,Family,Family/Team,Team,Work", Books(tree));
  Adresse* tess = liste_adresse->retourne(liste_adresse->recherche_people("Tess", true));
  EXPECT_STREQ("Team", tess->addressbook.Text());
  EXPECT_TRUE(ParlecAddress(tess->ref).Exists()) << "the index's reference follows the folder";
  // A single entry: the drops refused before this one did not reach the filter hook.
  EXPECT_EQ((std::vector<std::string>{"Work/Team>Team"}), fFilters);

  // Family/Team onto Work now: Work/Team, sub-books and all.
  tree.Select(2, false);
  BMessage again;
  ASSERT_TRUE(tree.remplir_drag(&again));
  // Work has moved from row 3 to row 4, because Team now stands before it. Its own Team has left,
  // so the name is free.
  tree.deposer_carnet(&again, 4, -1);
  EXPECT_EQ("Main Address Book,Family,Team,Work,Work/Team", Books(tree));
  EXPECT_TRUE(std::filesystem::is_directory(Real(PeoplePath("Work/Team"))));
  EXPECT_EQ("Family/Team>Work/Team", fFilters.back());
}

}  // namespace
