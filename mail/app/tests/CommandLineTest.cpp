// The command line's scripted composer message: mailto: style arguments
// with their queries, "-subject" and "-body" taking the next argument,
// "enclosure:" paths, and "--workspace N" left to the start-up; the files
// named as arguments, and which untyped files read as mail messages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Entry.h"
#include "Message.h"
#include "ParlecCommandLine.h"
#include "PathMapping.h"
#include "PlatformTest.h"

namespace {

// "field=value" for every string field of the message, fields in the
// order below, values in order.
std::vector<std::string> Fields(const BMessage& script)
{
  std::vector<std::string> fields;
  for (const char* name : {"Parlec:to", "Parlec:cc", "Parlec:bcc", "Parlec:subject", "Parlec:text"}) {
    const char* value = nullptr;
    for (int32 i = 0; script.FindString(name, i, &value) == B_OK; i++)
      fields.push_back(std::string(name + 7) + "=" + value);
  }
  return fields;
}

std::vector<std::string> Script(std::vector<const char*> arguments)
{
  arguments.insert(arguments.begin(), "Parlec");
  BMessage script;
  EXPECT_TRUE(parlec_script_message(int32(arguments.size()), arguments.data(), &script));
  EXPECT_EQ(uint32('scrp'), script.what);
  return Fields(script);
}

using Want = std::vector<std::string>;

}  // namespace

TEST(ParlecCommandLine, MailtoArgumentsFillTheComposerFields)
{
  const struct {
    std::vector<const char*> arguments;
    Want fields;
  } cases[] = {
      {{"mailto:ann@example.org?subject=Hello%20you&body=Hi"},
       {"to=ann@example.org", "subject=Hello you", "text=Hi"}},
      {{"MAILTO:ann@example.org"}, {"to=ann@example.org"}},
      // No address: no empty recipient.
      {{"mailto:?subject=x"}, {"subject=x"}},
      // A trailing or leading "&" loses nothing.
      {{"mailto:ann?subject=x&"}, {"to=ann", "subject=x"}},
      {{"mailto:ann?&subject=x"}, {"to=ann", "subject=x"}},
      // Keys in any letter case; to, cc and bcc add recipients; unknown
      // keys and items without "=" are ignored.
      {{"mailto:ann%40example.org?Subject=a%26b&CC=bob&bcc=carl&to=dan&x-mailer=y&junk&BODY=l1%0D%0Al2"},
       {"to=ann@example.org", "to=dan", "cc=bob", "bcc=carl", "subject=a&b", "text=l1\r\nl2"}},
      // A "%" that is no escape stays.
      {{"mailto:ann?subject=100%&body=%zz%4"}, {"to=ann", "subject=100%", "text=%zz%4"}},
      // "bccto:" is looked at before "ccto:".
      {{"bccto:ann"}, {"bcc=ann"}},
      {{"ccto:bob?subject=s"}, {"cc=bob", "subject=s"}},
      // The next argument as it stands; none when it is the last.
      {{"-subject", "Report%20x", "-body", "Text"}, {"subject=Report%20x", "text=Text"}},
      {{"mailto:ann", "-body"}, {"to=ann"}},
      {{"plain", "mailto:ann"}, {"to=ann"}},
      // Taken by the start-up: the workspace and its number.
      {{"--workspace", "3", "mailto:ann"}, {"to=ann"}},
      // Not a workspace number: every argument is looked at.
      {{"--workspace", "mailto:ann"}, {"to=ann"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.fields, Script(c.arguments)) << c.arguments[0];
}

TEST(ParlecCommandLine, NothingToLookAtMakesNoMessage)
{
  const char* alone[] = {"Parlec"};
  const char* workspace[] = {"Parlec", "--workspace", "2"};
  BMessage script;
  EXPECT_FALSE(parlec_script_message(1, alone, &script));
  EXPECT_FALSE(parlec_script_message(3, workspace, &script));
}

// Each test in a virtual root of its own with a home folder.
class ParlecCommandLineFiles : public PlatformTest {
protected:
  void SetUp() override
  {
    PlatformTest::SetUp();
    char pattern[] = "/tmp/parlec-argv-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    fRoot = pattern;
    PathMapping::SetRootForTesting(fRoot.c_str());
    std::filesystem::create_directories(PathMapping::ToReal("/boot/home"));
  }

  void TearDown() override
  {
    PathMapping::SetRootForTesting(nullptr);
    std::filesystem::remove_all(fRoot);
    PlatformTest::TearDown();
  }

  std::string fRoot;
};

TEST_F(ParlecCommandLineFiles, EnclosuresThatExistAreAttached)
{
  std::ofstream(PathMapping::ToReal("/boot/home/notes.txt")) << "notes";
  const char* arguments[] = {"Parlec", "enclosure:/boot/home/notes.txt", "ENCLOSURE:/boot/home/missing",
                             "mailto:ann"};
  BMessage script;
  ASSERT_TRUE(parlec_script_message(4, arguments, &script));
  entry_ref ref, wanted;
  ASSERT_EQ(B_OK, script.FindRef("Parlec:enclosure", 0, &ref));
  ASSERT_EQ(B_OK, BEntry("/boot/home/notes.txt").GetRef(&wanted));
  EXPECT_EQ(wanted, ref);
  EXPECT_NE(B_OK, script.FindRef("Parlec:enclosure", 1, &ref));
  EXPECT_EQ(Want{"to=ann"}, Fields(script));
}

TEST_F(ParlecCommandLineFiles, FilesNamedByPathOrAddressAreOpenedNotScripted)
{
  std::filesystem::create_directories(PathMapping::ToReal("/boot/home/sub folder"));
  std::ofstream(PathMapping::ToReal("/boot/home/a.eml")) << "Subject: a\n";
  std::ofstream(PathMapping::ToReal("/boot/home/sub folder/b c.eml")) << "Subject: b\n";
  char* saved = getcwd(nullptr, 0);
  ASSERT_EQ(0, chdir(PathMapping::ToReal("/boot/home").c_str()));

  const struct {
    std::vector<const char*> arguments;
    Want files;
    bool script;
  } cases[] = {
      {{"/boot/home/a.eml"}, {"/boot/home/a.eml"}, false},
      {{"a.eml"}, {"/boot/home/a.eml"}, false},
      {{"file:///boot/home/sub%20folder/b%20c.eml"}, {"/boot/home/sub folder/b c.eml"}, false},
      {{"FILE://localhost/boot/home/a.eml"}, {"/boot/home/a.eml"}, false},
      // Another host, a relative address, a folder and a missing file are
      // no files to open.
      {{"file://elsewhere/boot/home/a.eml"}, {}, true},
      {{"file:a.eml"}, {}, true},
      {{"/boot/home/sub folder"}, {}, true},
      {{"/boot/home/missing.eml"}, {}, true},
      // The texts of "-subject" and "-body" stay texts.
      {{"-subject", "a.eml", "-body", "/boot/home/a.eml"}, {}, true},
      {{"--workspace", "2", "a.eml", "mailto:ann"}, {"/boot/home/a.eml"}, true},
  };
  for (const auto& c : cases) {
    std::vector<const char*> arguments = c.arguments;
    arguments.insert(arguments.begin(), "Parlec");
    int32 count = int32(arguments.size());
    EXPECT_EQ(c.files, parlec_argument_files(count, arguments.data())) << c.arguments[0];
    BMessage script;
    EXPECT_EQ(c.script, parlec_script_message(count, arguments.data(), &script)) << c.arguments[0];
  }
  EXPECT_EQ(0, chdir(saved));
  free(saved);
}

TEST_F(ParlecCommandLineFiles, UntypedFilesReadAsMessagesByTheirFirstLine)
{
  const struct {
    const char* text;
    bool message;
  } cases[] = {
      {"Return-Path: <ann@example.org>\nSubject: x\n\nbody\n", true},
      {"From ann@example.org Mon Jan  1 00:00:00 2024\nSubject: x\n", true},
      {"X-Mailer:\n", true},
      {"Dear Ann: hello\n", false},
      {": no name\n", false},
      {"no colon at all\n", false},
      {"\xff\xd8\xff\xe0:\n", false},
      {"", false},
  };
  for (const auto& c : cases) {
    std::ofstream(PathMapping::ToReal("/boot/home/file"), std::ios::trunc) << c.text;
    entry_ref ref;
    ASSERT_EQ(B_OK, get_ref_for_path("/boot/home/file", &ref));
    EXPECT_EQ(c.message, parlec_looks_like_message(ref)) << c.text;
  }
}
