// Cleaning of contact files: which person attributes go, which stay, the
// walk into sub-folders and a second run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddressConverter.h"
#include "ConverterTestRoot.h"
#include "Directory.h"

namespace {

// Each test writes contact files below the people folder, runs addresses_converter on that folder
// and then checks which attributes remain. SetRaw is used where the exact bytes matter, SetText
// where an ordinary text with its closing zero is wanted.
class AddressConverterTest : public ConverterTestRoot {};

TEST_F(AddressConverterTest, OnlyListedAttributesHoldingAnEmptyTextGo)
{
  std::string person = Put("/boot/home/people/Ann");
  SetRaw(person, "META:email", std::string(1, '\0'));
  // The explicit length 5 keeps the bytes after the leading zero. Read as C text the value is
  // empty, so it is expected to go despite its size.
  SetRaw(person, "META:name", std::string("\0rest", 5));
  // No bytes at all, not even a terminator: this one is expected to stay, unlike the single zero
  // byte.
  SetRaw(person, "META:company", "");
  SetText(person, "META:city", "Lyon");
  SetRaw(person, "META:nickname", std::string(1, '\0'));
  SetRaw(person, "META:PGP_key", std::string(1, '\0'));
  SetRaw(person, "META:other", std::string(1, '\0'));
  SetRaw(person, "Parlec_account", std::string(1, '\0'));
  addresses_converter(BDirectory(kPeople));

  for (const char* gone : {"META:email", "META:name", "META:nickname", "META:PGP_key"})
    EXPECT_FALSE(Has(person, gone)) << gone;
  for (const char* kept : {"META:company", "META:city", "META:other", "Parlec_account"})
    EXPECT_TRUE(Has(person, kept)) << kept;
  EXPECT_EQ(std::string("Lyon", 5), Raw(person, "META:city"));
}

TEST_F(AddressConverterTest, SubFoldersAreCleanedAndASecondRunChangesNothing)
{
  const std::vector<std::string> people = {"/boot/home/people/a", "/boot/home/people/g/b",
                                           "/boot/home/people/g/h/c"};
  for (const std::string& person : people) {
    SetRaw(Put(person), "META:email", std::string(1, '\0'));
    SetText(person, "META:wphone", "123");
  }
  addresses_converter(BDirectory(kPeople));
  for (const std::string& person : people)
    EXPECT_EQ(std::vector<std::string>{"META:wphone"}, Names(person)) << person;

  // No listed empty text is left by now, so this run must keep the remaining one as it is.
  addresses_converter(BDirectory(kPeople));
  for (const std::string& person : people) {
    EXPECT_EQ(std::vector<std::string>{"META:wphone"}, Names(person)) << person;
    EXPECT_EQ(std::string("123", 4), Raw(person, "META:wphone"));
  }
}

}  // namespace
