// The contact record and its e-mail list.
#include <gtest/gtest.h>

#include <cstring>

#include "PeopleFolder.h"

namespace {

// Pins down how contact records and their e-mail lists parse, search, load and print. The plain
// tests work purely in memory, on a list filled by set or a record built on a null ref. The
// fixture tests first write a person file, then build a record on its ref and call reload, which
// fills the fields and can also write the nickname back to the file. Most tests run a table of
// cases through one loop and print the failing input.
class ContactRecordTest : public PeopleFolder {};

std::vector<std::string> Addresses(const ParlecEmailList& list)
{
  std::vector<std::string> out;
  for (int32 i = 0; i < list.CountItems(); i++)
    out.push_back(list.Item(i)->email.Text());
  return out;
}

TEST(EmailListTest, SplitsStoredLists)
{
  struct Case {
    const char* stored;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a@x.org, b@y.org", {"a@x.org", "b@y.org"}},
      {",a@x.org,, b@y.org,", {"a@x.org", "b@y.org"}},
      {"a@x.org,  b@y.org", {"a@x.org", " b@y.org"}},
      {"", {}},
      {"a@x.org, ,b", {"a@x.org", "", "b"}},
  };
  for (const Case& c : cases) {
    ParlecEmailList list;
    list.set(c.stored);
    EXPECT_EQ(c.expected, Addresses(list)) << c.stored;
  }
}

TEST(EmailListTest, SearchesExactAndPrefix)
{
  ParlecEmailList list;
  list.set("Anna.Smith@Example.org,bob@example.com");
  struct Case {
    const char* text;
    bool exact;
    const char* found;
    int32 index;
  };
  const Case cases[] = {
      {"ANNA.SMITH@EXAMPLE.ORG", true, "Anna.Smith@Example.org", 0},
      {"anna.smith", true, nullptr, 0},
      {"BO", false, "bob@example.com", 1},
      {"example", false, nullptr, 0},
      {"", false, "Anna.Smith@Example.org", 0},
  };
  for (const Case& c : cases) {
    // Starts at 7, which no row expects, so a miss must itself set the index to 0.
    int32 index = 7;
    ParlecEmailListItem* item = list.recherche(c.text, &index, c.exact);
    EXPECT_STREQ(c.found, item != nullptr ? item->email.Text() : nullptr) << c.text;
    EXPECT_EQ(c.index, index) << c.text;
  }
  // This overload tests a single position: bob is at 1, and 5 lies past the two entries, which
  // must give false.
  EXPECT_TRUE(list.recherche("bob", 1, false));
  EXPECT_FALSE(list.recherche("bob", 0, false));
  EXPECT_FALSE(list.recherche("bob", 5, false));
  EXPECT_STREQ("Anna.Smith@Example.org", list.DefaultEmail());
  ParlecEmailList empty;
  EXPECT_EQ(nullptr, empty.DefaultEmail());
  // Empty text matched Anna as a prefix above, yet an entry that is itself empty must be passed
  // over.
  empty.ajouter("");
  int32 index = 0;
  EXPECT_EQ(nullptr, empty.recherche("", &index, false)) << "an empty address matches nothing";
}

TEST_F(ContactRecordTest, ReloadFillsNicknameAndWritesItBack)
{
  struct Case {
    std::map<std::string, std::string> fields;
    const char* nickname;
    const char* stored;  // the file's nickname after the load
  };
  // The nickname falls back to the name, then to the first address. Commas become underscores, and
  // with no source nothing is written.
  const Case cases[] = {
      {{{"name", "Anna Smith"}, {"email", "a@x.org"}}, "Anna Smith", "Anna Smith"},
      {{{"email", "a@x.org, b@y.org"}}, "a@x.org", "a@x.org"},
      {{{"city", "Oslo"}}, "", nullptr},
      {{{"nickname", "a,b,c"}}, "a_b_c", "a_b_c"},
      {{{"nickname", "ann"}, {"name", "Anna"}}, "ann", "ann"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each row gets its own file, so no attribute carries over from the row before.
    std::string file = "p" + std::to_string(n++);
    entry_ref ref = Person(file, c.fields);
    Adresse record(&ref);
    EXPECT_EQ((int32)'deft', record.encoding);
    record.reload();
    EXPECT_STREQ(c.nickname, record.nickname.Text()) << file;
    // The stored attribute includes its terminating NUL, so "ann" is expected as 4 bytes.
    std::string expected = c.stored != nullptr ? std::string(c.stored, strlen(c.stored) + 1) : "<missing>";
    EXPECT_EQ(expected, RawAttr(PeoplePath(file), "META:nickname")) << file;
    EXPECT_EQ(0, record.encoding) << "a missing encoding reads 0";
  }
  entry_ref ref = Person("full", {{"email", "x@y"}, {"group", "G"}, {"comments", "c"}, {"pager", "p"}});
  Adresse record(&ref);
  record.reload();
  // Index -1 asks for the default address, here the same as entry 0.
  EXPECT_STREQ("x@y", record.email(-1));
  EXPECT_STREQ("x@y", record.email(0));
  EXPECT_EQ(nullptr, record.email(1));
  EXPECT_STREQ("G", record.groupes.Text());
  EXPECT_STREQ("p", record.pager.Text());

  entry_ref missing(ref.device, ref.directory, "gone");
  Adresse ghost(&missing);
  ghost.reload();
  EXPECT_STREQ("", ghost.nickname.Text());
  EXPECT_EQ(nullptr, ghost.email(-1));
}

TEST_F(ContactRecordTest, CardHasOneLinePerField)
{
  entry_ref ref = Person("card", {{"name", "Anna"}, {"email", "a@x.org,b@y.org"}});
  BNode node(PeoplePath("card").c_str());
  // Must be written before reload, which is what brings it into the record.
  node.WriteAttr("META:favorite", B_INT8_TYPE, 0, "\1", 1);
  Adresse record(&ref);
  record.reload();
  String card;
  record.Compose(&card);
  // The nickname was filled from the name, so it has its line too.
  EXPECT_STREQ(
      "Anna\n\tNickname : Anna\n\tEmail : a@x.org\n\tAdd the entry in the \"Favorites List\" : 1\n",
      card.Text());
  // Changes only the record in memory; an empty field loses its whole line.
  record.nickname = "";
  card = "";
  record.Compose(&card);
  EXPECT_STREQ("Anna\n\tEmail : a@x.org\n\tAdd the entry in the \"Favorites List\" : 1\n", card.Text());
}

TEST(GroupMembershipTest, WholeNamesOnly)
{
  struct Case {
    const char* list;
    const char* group;
    bool in;
  };
  // Names are compared whole and with case. "Workers,Work" checks that the search goes on after a
  // partial hit.
  const Case cases[] = {
      {"Work,Home", "Work", true},        {"Work,Home", "Home", true},
      {"Work,Home", "Wo", false},         {"Coworkers", "Work", false},
      {"Extended Family", "Family", false}, {"Workers,Work", "Work", true},
      {"work", "Work", false},            {"", "Work", false},
  };
  for (const Case& c : cases) {
    Adresse record(nullptr);
    record.groupes = c.list;
    EXPECT_EQ(c.in, record.contient_groupe(c.group)) << c.list << " / " << c.group;
  }
}

TEST(BookPathTest, RenamesTheBookAndItsSubBooksOnly)
{
  struct Case {
    const char* path;
    const char* after;
  };
  // Only a full first path component is renamed: "A/C" becomes "X/C", while "AB" merely shares a
  // letter.
  const Case cases[] = {
      {"A", "X"}, {"A/C", "X/C"}, {"AB", "AB"}, {"AB/C", "AB/C"}, {"Main Address Book", "Main Address Book"},
  };
  for (const Case& c : cases) {
    Adresse record(nullptr);
    record.addressbook = c.path;
    record.renommer_addressbook("A", "X");
    EXPECT_STREQ(c.after, record.addressbook.Text()) << c.path;
  }
}

}  // namespace
