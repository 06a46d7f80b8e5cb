// Contact groups: the members found by the query, the group names of the
// index, and the writer's expansion of group recipients.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ParlecGroupe.h"
#include "ParlecGroupeList.h"
#include "PeopleFolder.h"
#include "WriterTestFolder.h"

namespace {

// Follows group names from the person files to their users: the query that finds a group's
// members, the list of names gathered from the index, and the To line of a written mail. The list
// test needs Load, because it reads the index; the other two write people through ParlecAddress
// and find them by their attributes.
class ContactGroupsTest : public PeopleFolder {
protected:
  static std::vector<std::string> Members(const char* group)
  {
    ParlecGroupe members(group);
    std::vector<std::string> names;
    for (int32 i = 0; i < members.CountItems(); i++)
      names.push_back(static_cast<entry_ref*>(members.ItemAt(i))->name);
    // A query promises no order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    // An empty group reports -1, a group with members 0.
    EXPECT_EQ(names.empty() ? -1 : 0, members.erreur()) << group;
    return names;
  }
};

TEST_F(ContactGroupsTest, MembersAreFoundByWholeNameExactly)
{
  struct Person_ {
    const char* file;
    const char* groups;
  };
  // The quote, star, backslash and bracket have a meaning in query patterns, so each appears in a
  // group name. Others are near misses: "*" must find only star, and Work must not find Coworkers.
  const Person_ people[] = {
      {"obrien", "O'Brien"},      {"obriens", "O'Briens"}, {"star", "*"},       {"any", "Friends,Work"},
      {"slash", "x,a\\b"},        {"ab", "ab"},            {"bracket", "[x"},   {"x", "x"},
      {"middle", "A,Work,B"},     {"coworker", "Coworkers"}, {"twoq", "it''s"},
  };
  for (const Person_& p : people) {
    ParlecAddress person(p.file, kMainAddressBook);
    person.set_group(p.groups, nullptr);
  }
  // A person file outside the people folder is no member.
  std::filesystem::create_directories(Real("/boot/home/elsewhere"));
  {
    std::ofstream(Real("/boot/home/elsewhere/stray")) << "";
    BNode node("/boot/home/elsewhere/stray");
    // Five bytes, as the terminating zero is stored too. The group matches, so only the file's
    // place keeps it out.
    node.WriteAttr("META:group", B_STRING_TYPE, 0, "Work", 5);
  }
  struct Case {
    const char* group;
    std::vector<std::string> members;
  };
  const Case cases[] = {
      {"O'Brien", {"obrien"}}, {"*", {"star"}},   {"a\\b", {"slash"}},  {"[x", {"bracket"}},
      {"Work", {"any", "middle"}}, {"it''s", {"twoq"}}, {"Nobody", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.members, Members(c.group)) << c.group;
}

TEST_F(ContactGroupsTest, GroupListCollectsTheIndexGroups)
{
  Person("Work/a", {{"group", "Work,Home"}});
  Person("Work/b", {{"group", "Home,Team"}});
  Person("c", {{"group", "Club"}});
  Person("d", {});
  Load();
  ParlecGroupeList all(nullptr);
  // Work, Home, Team and Club: Home is in two files but is listed once.
  ASSERT_EQ(4, all.CountItems());
  std::vector<std::string> names;
  for (int32 i = 0; i < all.CountItems(); i++)
    names.push_back(all.retourne(i));
  // Walk order: Work's files first, their groups in stored order.
  EXPECT_EQ("Club", names.back());
  EXPECT_EQ(nullptr, all.retourne(4));
  ParlecGroupeList work("Work");
  EXPECT_EQ(3, work.CountItems());
  EXPECT_EQ(-1, work.recherche("Club", true));

  ParlecGroupeList list(nullptr);
  list.MakeEmpty();
  list.ajouter("Home");
  list.ajouter("Work");
  list.ajouter("Home");
  list.ajouter("");
  // The second Home is dropped, while the empty name is kept as an item.
  EXPECT_EQ(3, list.CountItems());
  // With false, the text matches the start of a name in any case; with true, only the whole name
  // as written.
  EXPECT_EQ(1, list.recherche("wo", false));
  EXPECT_EQ(1, list.recherche("WORK", false));
  EXPECT_EQ(-1, list.recherche("wo", true));
  EXPECT_EQ(-1, list.recherche("work", true));
  EXPECT_EQ(1, list.recherche("Work", true));
  BList found;
  found.AddItem(nullptr);
  EXPECT_EQ(2, list.recherche_liste("h", &found, false)) << "earlier items count";
  EXPECT_STREQ("Home", static_cast<char*>(found.ItemAt(1)));
  EXPECT_EQ(0, list.recherche("", false));
  // The names found are copies that the caller must free. Item 0 is the null put in above, so the
  // loop starts at 1.
  for (int32 i = 1; i < found.CountItems(); i++)
    delete[] static_cast<char*>(found.ItemAt(i));
}

class GroupRecipientsTest : public WriterTestFolder {};

TEST_F(GroupRecipientsTest, WriterExpandsRealGroups)
{
  std::filesystem::create_directories(Real("/boot/home/people"));
  // The group lookup needs this shared folder to be set, and it is unset again at the end.
  dossier_adresses.SetTo("/boot/home/people");
  {
    ParlecAddress ann("Ann", kMainAddressBook);
    ann.set_email("ann@x.org");
    ann.set_group("Friends", nullptr);
    ann.set_group("Club", nullptr);
    ParlecAddress bob("Bob", kMainAddressBook);
    bob.set_email("bob@x.org");
    bob.set_group("Club", nullptr);
    ParlecAddress carl("Carl", kMainAddressBook);
    carl.set_email("carl@x.org");
    // Clubbers begins with Club, so a match on the start of the name would wrongly bring Carl in.
    carl.set_group("Clubbers", nullptr);
  }
  auto mail = NewMessage("m");
  mail->set_subject("Hello");
  mail->set_from("Dan <dan@example.org>");
  mail->set_group_to("Club", false);
  mail->add_content_bloc("x\n", 2, kParlecTextBloc, "text/plain", (int32)'iso1');
  mail->creer_MIME(mail->get_bfile(), false);
  std::string bytes = Bytes(mail.get());
  // The extra 2 keeps the last header line's own line end, so the search for the end of To works
  // even if To comes last.
  std::string header = bytes.substr(0, bytes.find("\r\n\r\n") + 2);
  size_t to = header.find("To: ");
  ASSERT_NE(std::string::npos, to);
  std::string line = header.substr(to, header.find("\r\n", to) - to);
  EXPECT_NE(std::string::npos, line.find("ann@x.org"));
  EXPECT_NE(std::string::npos, line.find("bob@x.org"));
  EXPECT_EQ(std::string::npos, line.find("carl@x.org"));
  dossier_adresses.Unset();
}

}  // namespace
