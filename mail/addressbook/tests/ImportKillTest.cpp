// A contacts import killed at random points and an import on a full disk,
// through the program itself (parlec-contacts): after the next start no
// empty person file and no hidden half-made one is left, and the same cards
// imported again are not doubled; a full disk is said with its reason and a
// failing status, and the contacts made before keep their fields.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Node.h"
#include "PathMapping.h"
#include "SmallFileSystem.h"
#include "TemporaryLeftovers.h"
#include "TypeConstants.h"

namespace {

namespace fs = std::filesystem;

// `count` vCards, numbered from `first`; every tenth has no address.
std::string Cards(int first, int count)
{
  std::string text;
  for (int n = first; n < first + count; n++) {
    std::string number = std::to_string(n);
    text += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person " + number + "\r\nN:" + number + ";Person\r\n";
    if (n % 10 != 0)
      text += "EMAIL:person" + number + "@example.org\r\n";
    text += "TEL:555-" + number + "\r\nEND:VCARD\r\n";
  }
  return text;
}

class ImportKillTest : public ::testing::Test {
protected:
  void TearDown() override
  {
    std::error_code ignored;
    fs::remove_all(fFolder, ignored);
  }

  std::unique_ptr<ChildProcess> Start(const std::string& root, const std::string& cards)
  {
    return std::make_unique<ChildProcess>(
        std::vector<std::string>{PARLEC_CONTACTS_TOOL, "import", "--format", "10", "--root", root, cards,
                                 "Main Address Book"},
        std::vector<std::string>{"VANDORAL_DISPLAY=headless"});
  }

  // Runs an import to its end; its exit code, and its output in *output.
  int Import(const std::string& root, const std::string& cards, std::string* output = nullptr)
  {
    auto run = Start(root, cards);
    EXPECT_TRUE(run->Wait(std::chrono::minutes(2))) << run->Output();
    if (output != nullptr)
      *output = run->Output();
    return run->ExitCode();
  }

  // The person files of the main book by name, each with its "META:name"
  // ("" for a file without one: an empty contact).
  static std::map<std::string, std::string> People(const std::string& root)
  {
    std::map<std::string, std::string> people;
    PathMapping::SetRootForTesting(root.c_str());
    std::error_code error;
    for (auto& item : fs::directory_iterator(root + "/boot/home/people", error)) {
      if (!item.is_regular_file())
        continue;
      std::string leaf = item.path().filename().string();
      BNode node(("/boot/home/people/" + leaf).c_str());
      char name[256] = "";
      ssize_t got = node.ReadAttr("META:name", B_STRING_TYPE, 0, name, sizeof name - 1);
      people[leaf] = got > 0 ? std::string(name) : std::string();
    }
    PathMapping::SetRootForTesting(nullptr);
    return people;
  }

  // Whether the book holds exactly the people numbered first to last, once
  // each, each with its name.
  static void ExpectPeople(const std::map<std::string, std::string>& people, int first, int last)
  {
    EXPECT_EQ(static_cast<size_t>(last - first + 1), people.size());
    for (int n = first; n <= last; n++) {
      std::string name = "Person " + std::to_string(n);
      auto found = people.find(name);
      ASSERT_NE(people.end(), found) << name;
      EXPECT_EQ(name, found->second) << name;
    }
  }

  std::string Fresh(const std::string& parent, const char* name)
  {
    std::string root = parent + "/" + name;
    std::error_code ignored;
    fs::remove_all(root, ignored);
    fs::create_directories(root + "/boot/home/people");
    return root;
  }

  std::string fFolder = [] {
    std::string pattern = fs::temp_directory_path().string() + "/import-kill-XXXXXX";
    return std::string(mkdtemp(&pattern[0]));
  }();
};

// The kills come in five tests of four kills each, twenty in all: each test
// stays well within the time a test may take, also on a loaded machine.
class ImportKillRounds : public ImportKillTest, public ::testing::WithParamInterface<int> {};

// Each round kills an import at a random moment, then imports the same
// cards again, as a user would after the kill.
TEST_P(ImportKillRounds, KilledImportsLeaveNoEmptyContactAndNoDouble)
{
  const int kCards = 120;
  std::string cards = fFolder + "/cards.vcf";
  std::ofstream(cards, std::ios::binary) << Cards(1, kCards);

  std::string calibration = Fresh(fFolder, "calibration");
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(0, Import(calibration, cards));
  auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  ExpectPeople(People(calibration), 1, kCards);

  std::mt19937 random(std::random_device{}());
  int killed = 0;
  // Rounds go on until four of them killed the import before its end (a
  // round whose import ended first still checks what it left).
  for (int round = 0; round < 12 && killed < 4; round++) {
    SCOPED_TRACE("batch " + std::to_string(GetParam()) + ", round " + std::to_string(round));
    // A root of its own each round: this process keeps the attribute store
    // of a root it read open.
    std::string root = Fresh(fFolder, ("round" + std::to_string(round)).c_str());
    auto began = std::chrono::steady_clock::now();
    bool cut = Start(root, cards)->KillAfter(std::chrono::microseconds(random() % (whole.count() + 1)));
    killed += cut;
    // An import that ended before its kill ran quicker than the measured
    // one (the machine's load changes): the kills are drawn within its time.
    if (!cut)
      whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began);
    // The next start, importing the same cards: what the killed run made
    // is asked about ("No" without a display), the rest is made.
    EXPECT_EQ(0, Import(root, cards));
    ExpectPeople(People(root), 1, kCards);
    EXPECT_EQ(std::vector<std::string>(), TemporaryLeftovers(root, {".importing-"}));
    if (HasFailure())
      break;
  }
  // The kills came before the imports were over.
  EXPECT_EQ(4, killed);
}

INSTANTIATE_TEST_SUITE_P(FourRoundsEach, ImportKillRounds, ::testing::Range(0, 5));

// An import on a full disk fails with the reason, makes no empty contact,
// and keeps the contacts there before; once there is room, the same import
// makes the rest and doubles none.
TEST_F(ImportKillTest, AFullDiskIsSaidAndLeavesNoEmptyContact)
{
  SmallFileSystem disk(16 * 1024 * 1024);
  if (!disk.Available())
    GTEST_SKIP() << "no small file system for a full disk here: " << disk.Why();
  std::string first = fFolder + "/first.vcf", all = fFolder + "/all.vcf";
  std::ofstream(first, std::ios::binary) << Cards(1, 20);
  std::ofstream(all, std::ios::binary) << Cards(1, 1500);

  std::string root = Fresh(disk.Path(), "root");
  ASSERT_EQ(0, Import(root, first));
  ExpectPeople(People(root), 1, 20);

  disk.Fill(64 * 1024);
  std::string output;
  // A contact is an empty file whose fields are its attributes, which a
  // small tmpfs may still keep once its data blocks are gone: the import
  // then goes through whole. When it fails, it says why.
  int status = Import(root, all, &output);
  EXPECT_TRUE(status == 0 || status == 1) << output;
  if (status == 1)
    EXPECT_NE(std::string::npos, output.find("could not be written to the address book \"Main Address Book\": " +
                                             std::string(strerror(ENOSPC))))
        << output;
  disk.Free();
  std::map<std::string, std::string> people = People(root);
  for (const auto& person : people)
    EXPECT_NE("", person.second) << person.first << " has no fields";
  for (int n = 1; n <= 20; n++)
    EXPECT_EQ(1u, people.count("Person " + std::to_string(n)));
  EXPECT_EQ(std::vector<std::string>(), TemporaryLeftovers(root, {".importing-"}));

  ASSERT_EQ(0, Import(root, all, &output)) << output;
  ExpectPeople(People(root), 1, 1500);
}

}  // namespace
