// Person files: names, book folders, typed attributes, duplicate and the
// group list operations.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "PeopleFolder.h"

namespace {

// Drives ParlecAddress over files in a scratch people folder: a name and a book create a person
// file, a ref opens an existing one, and setters, getters, duplicate and the group operations then
// work on its attributes. Most results are judged around the class, by reading the raw attribute
// bytes and the file type back from disk, so the stored form is checked along with the returned
// values. Nothing here calls Load(), so the address book lists are never built and only the files
// count.
class PersonFileTest : public PeopleFolder {};

// A ref that was never set has a null name, and a std::string cannot be built from null, so it
// becomes the empty string.
std::string NameOf(const ParlecAddress& person)
{
  entry_ref ref = person.GetRef();
  return ref.name != nullptr ? ref.name : "";
}

TEST_F(PersonFileTest, NewFilesTakeFreeCleanedNames)
{
  // With "Anna" and "Anna_2" taken, the next free name is "Anna_3": the bare name counts as the
  // first and the suffixes start at 2.
  Person("Anna", {});
  Person("Anna_2", {});
  ParlecAddress anna("Anna", kMainAddressBook);
  EXPECT_EQ("Anna_3", NameOf(anna));
  EXPECT_TRUE(anna.Exists());
  EXPECT_EQ("application/x-person", TypeOf(PeoplePath("Anna_3")));

  ParlecAddress slashed("a/b:c", kMainAddressBook);
  EXPECT_EQ("a_b_c", NameOf(slashed));

  // A long name keeps its number within 255 bytes, cut on a character.
  std::string accents;
  // Each turn adds one two-byte character, so the loop ends at 150 characters and 300 bytes, more
  // than a file name can hold.
  while (accents.size() < 300)
    accents += "\xC3\xA9";
  ParlecAddress first(accents.c_str(), kMainAddressBook);
  // Both names are cut from the same text and collide, so the second needs a suffix and must give
  // up bytes of the text for it.
  ParlecAddress second(accents.c_str(), kMainAddressBook);
  std::string name = NameOf(second);
  ASSERT_TRUE(second.Exists());
  EXPECT_LE(name.size(), 255u);
  EXPECT_EQ("_2", name.substr(name.size() - 2));
  // The suffix leaves at most 253 bytes for two-byte characters. A plain cut at 253 would split
  // one, so the rest must have an even length and end in the second byte of a pair.
  EXPECT_EQ(0u, (name.size() - 2) % 2) << "a cut UTF-8 character";
  EXPECT_EQ('\xA9', name[name.size() - 3]);
  EXPECT_NE(NameOf(first), name);

  // Null and empty are different requests: null gets a generated name of 16 bytes, the empty
  // string becomes "_".
  ParlecAddress clock(nullptr, kMainAddressBook);
  EXPECT_EQ(16u, NameOf(clock).size());
  EXPECT_TRUE(clock.Exists());

  ParlecAddress empty("", kMainAddressBook);
  EXPECT_EQ("_", NameOf(empty));
}

TEST_F(PersonFileTest, BooksArePathsBelowThePeopleFolder)
{
  Folder("Work/Team");
  ParlecAddress person("Bob", "Work/Team");
  EXPECT_TRUE(Exists(PeoplePath("Work/Team/Bob")));

  BDirectory folder;
  // "Work/" and "Work//Team" would reach existing folders through the file system, yet they are
  // refused too: a book is accepted in one spelling only.
  for (const char* bad : {"", "..", ".", "A/../..", "/x", "Work/", "Work//Team", "Missing"})
    EXPECT_NE(B_OK, parlec_book_folder(bad, &folder)) << bad;
  std::filesystem::create_directory_symlink(Real(PeoplePath("Work")), Real(PeoplePath("Link")));
  // A link is refused as the book itself and also as a step on the way to a real folder behind it.
  EXPECT_EQ(B_NOT_A_DIRECTORY, parlec_book_folder("Link", &folder));
  EXPECT_EQ(B_NOT_A_DIRECTORY, parlec_book_folder("Link/Team", &folder));
  EXPECT_EQ(B_OK, parlec_book_folder("Work/Team", &folder));

  // A refused, missing or read-only book ends at once without a file.
  for (const char* book : {"..", "Missing", "Link"}) {
    ParlecAddress nowhere("Carl", book);
    EXPECT_FALSE(nowhere.Exists()) << book;
    String value;
    EXPECT_FALSE(nowhere.get_name(&value));
    // No expectation follows; the setter only has to return when there is no file to write to.
    nowhere.set_name("x");
  }
  // Root ignores permission bits, so mode 0555 would not stop the creation and the check would
  // fail.
  if (geteuid() != 0) {
    Folder("Locked");
    chmod(Real(PeoplePath("Locked")).c_str(), 0555);
    ParlecAddress locked("Dora", "Locked");
    EXPECT_FALSE(locked.Exists());
    chmod(Real(PeoplePath("Locked")).c_str(), 0755);
  }
}

TEST_F(PersonFileTest, TypedAttributesRoundTrip)
{
  ParlecAddress person("Eve", kMainAddressBook);
  std::string path = PeoplePath("Eve");
  String value;
  EXPECT_FALSE(person.get_city(&value));
  person.set_city("Paris");
  // Length 6 takes in the terminating zero, which is stored with the text.
  EXPECT_EQ(std::string("Paris", 6), RawAttr(path, "META:city"));
  // Setting an empty string leaves the old value in place; clearing a field takes
  // supprime_attributs.
  person.set_city("");
  EXPECT_TRUE(person.get_city(&value));
  EXPECT_STREQ("Paris", value.Text());
  person.set_city("Lyon");
  person.get_city(&value);
  EXPECT_STREQ("Lyon", value.Text());

  // Only the terminating zero: empty and false.
  BNode node(path.c_str());
  node.WriteAttr("META:zip", B_STRING_TYPE, 0, "", 1);
  // The old text shows that a failed read empties the result instead of leaving it alone. The 9 in
  // flag below serves the same purpose.
  value = "stale";
  EXPECT_FALSE(person.get_zip_code(&value));
  EXPECT_STREQ("", value.Text());

  signed char flag = 9;
  EXPECT_FALSE(person.get_favorite_list(&flag));
  EXPECT_EQ(0, flag);
  // A stored zero is a value: the getter's result tells whether the attribute could be read, not
  // whether the flag is on.
  person.set_favorite_list(0);
  EXPECT_EQ(std::string(1, '\0'), RawAttr(path, "META:favorite"));
  EXPECT_TRUE(person.get_favorite_list(&flag));
  person.set_encoding(int32(0x75746638));
  int32 encoding = 0;
  EXPECT_TRUE(person.get_encoding(&encoding));
  EXPECT_EQ(0x75746638, encoding);
  EXPECT_EQ(4u, RawAttr(path, "META:encoding").size());

  // Wrong sizes read false.
  int32 wide = 1;
  node.WriteAttr("META:allow_HTML", B_INT32_TYPE, 0, &wide, 4);
  EXPECT_FALSE(person.get_allow_HTML(&flag));
  // Removed first so that nothing of the four-byte value remains; the getter must then refuse a
  // single byte.
  node.RemoveAttr("META:encoding");
  node.WriteAttr("META:encoding", B_INT8_TYPE, 0, "\1", 1);
  EXPECT_FALSE(person.get_encoding(&encoding));

  EXPECT_NE(B_OK, person.supprime_attributs("META:nothing"));
  EXPECT_EQ(B_OK, person.supprime_attributs("META:city"));
  EXPECT_EQ("<missing>", RawAttr(path, "META:city"));
}

TEST_F(PersonFileTest, OpeningRetypes)
{
  // Neither object calls a setter: opening a file by its ref is enough to give it the person type,
  // whether it had another type or none.
  entry_ref other = Person("Other", {{"name", "O"}}, "text/plain");
  entry_ref none = Person("None", {{"name", "N"}}, "");
  { ParlecAddress a(&other); }
  { ParlecAddress b(&none); }
  EXPECT_EQ("application/x-person", TypeOf(PeoplePath("Other")));
  EXPECT_EQ("application/x-person", TypeOf(PeoplePath("None")));
}

TEST_F(PersonFileTest, DuplicateCopiesAllButIcq)
{
  entry_ref source_ref = Person("Source", {{"name", "Nina"},     {"nickname", "nin"}, {"email", "n@x.org"},
                                           {"company", "Co"},    {"city", "Oslo"},    {"icquin", "12345"},
                                           {"group", "A,B"},     {"PGP_key", "key"},  {"ctitle", "Boss"},
                                           {"birthday", "May"}});
  ParlecAddress source(&source_ref);
  ParlecAddress copy("Copy", kMainAddressBook);
  // Gives the copy a group of its own, to show that duplicate appends the source's groups ("Z" and
  // "A,B" make "Z,A,B") instead of replacing the list.
  copy.set_group("Z", nullptr);
  copy.duplicate(&source);
  std::string path = PeoplePath("Copy");
  EXPECT_EQ(std::string("Nina", 5), RawAttr(path, "META:name"));
  EXPECT_EQ(std::string("Boss", 5), RawAttr(path, "META:ctitle"));
  EXPECT_EQ(std::string("key", 4), RawAttr(path, "META:PGP_key"));
  EXPECT_EQ("<missing>", RawAttr(path, "META:icquin"));
  EXPECT_EQ(std::string("Z,A,B", 6), RawAttr(path, "META:group"));
  // The source has none of these three attributes, yet the copy holds them as zeros of one, one
  // and four bytes.
  EXPECT_EQ(std::string(1, '\0'), RawAttr(path, "META:favorite"));
  EXPECT_EQ(std::string(1, '\0'), RawAttr(path, "META:allow_HTML"));
  EXPECT_EQ(std::string(4, '\0'), RawAttr(path, "META:encoding"));
  copy.duplicate(nullptr);
}

// The attribute layout of a person file, against a golden listing.
TEST_F(PersonFileTest, LayoutMatchesGoldenFile)
{
  ParlecAddress person("Golden", kMainAddressBook);
  person.set_name("Anna Smith");
  person.set_nickname("anna");
  person.set_email("anna@example.org,a.smith@example.com");
  person.set_group("Friends", nullptr);
  person.set_favorite_list(1);
  person.set_allow_HTML(0);
  person.set_encoding(int32(0x64656674));
  BNode node(PeoplePath("Golden").c_str());
  node.RewindAttrs();
  char name[B_ATTR_NAME_LENGTH + 1];
  std::string listing;
  // The lines follow the order in which the node hands out its attributes, so the golden file
  // fixes that order as well as names, types, sizes and bytes.
  while (node.GetNextAttrName(name) == B_OK) {
    attr_info info;
    node.GetAttrInfo(name, &info);
    std::string bytes = RawAttr(PeoplePath("Golden"), name);
    char head[320];
    snprintf(head, sizeof(head), "%s %08x %d:", name, (unsigned)info.type, (int)info.size);
    listing += head;
    // Unsigned, because a negative char would be widened to eight hex digits and cut off by the
    // four-byte buffer.
    for (unsigned char c : bytes) {
      char hexa[4];
      snprintf(hexa, sizeof(hexa), " %02x", c);
      listing += hexa;
    }
    listing += "\n";
  }
  std::ifstream in(std::string(ADDRESSBOOK_TEST_DATA) + "/person-file.txt");
  std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(golden, listing);
}

TEST_F(PersonFileTest, GroupListOperations)
{
  struct Case {
    const char* before;
    const char* group;
    const char* old;
    const char* after;
  };
  // Without an old group the new one is appended, even if already present. With both, the old one
  // goes and the new one joins at the end; if the old one is not found, nothing changes. An empty
  // new group only removes, and removing the last group drops the attribute. Names are compared
  // with case.
  const Case cases[] = {
      {nullptr, "Work", nullptr, "Work"},
      {"Work", "Home", nullptr, "Work,Home"},
      {"Work,Home", "Work", nullptr, "Work,Home,Work"},
      {"Friends,Work,Home", "", "Work", "Friends,Home"},
      {"Friends,Work", "", "Work", "Friends"},
      {"Work,Home", "", "Work", "Home"},
      {"Work", "", "Work", nullptr},
      {"Work,Home", "Office", "Work", "Home,Office"},
      {"Work,Home", "Office", "Play", "Work,Home"},
      {"Work", "", "work", "Work"},
      {"Work", "", nullptr, "Work,"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A file for each case, so no group list carries over to the next.
    std::string file = "g" + std::to_string(n++);
    std::map<std::string, std::string> fields;
    if (c.before != nullptr)
      fields["group"] = c.before;
    entry_ref ref = Person(file, fields);
    ParlecAddress person(&ref);
    person.set_group(c.group, c.old);
    std::string expected = c.after != nullptr ? std::string(c.after, strlen(c.after) + 1) : "<missing>";
    EXPECT_EQ(expected, RawAttr(PeoplePath(file), "META:group")) << file;
  }

  // Split at the commas this gives seven pieces. The empty ones and the lone blank do not count,
  // which leaves three, and these keep their own spaces.
  entry_ref ref = Person("counts", {{"group", ",A,, ,B , C,"}});
  ParlecAddress person(&ref);
  ASSERT_EQ(3, person.compte_groupes());
  String group;
  int32 offset = -1;
  const char* expected[] = {"A", "B ", " C"};
  for (int32 i = 0; i < 3; i++) {
    EXPECT_TRUE(person.get_group(&group, i, &offset));
    EXPECT_STREQ(expected[i], group.Text());
  }
  EXPECT_FALSE(person.get_group(&group, 3, &offset));
  EXPECT_EQ(0, offset);
  entry_ref bare = Person("bare", {});
  ParlecAddress none(&bare);
  EXPECT_EQ(0, none.compte_groupes());
  EXPECT_FALSE(none.get_group(&group, 0));
}

}  // namespace
