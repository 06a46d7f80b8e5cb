// The command line's scripted composer message: mailto: style arguments
// with their queries, "-subject" and "-body" taking the next argument,
// "enclosure:" paths, and "--workspace N" left to the start-up.
#include <gtest/gtest.h>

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

class ParlecCommandLineFiles : public PlatformTest {};

TEST_F(ParlecCommandLineFiles, EnclosuresThatExistAreAttached)
{
  char pattern[] = "/tmp/parlec-argv-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  std::string root = pattern;
  PathMapping::SetRootForTesting(root.c_str());
  std::filesystem::create_directories(PathMapping::ToReal("/boot/home"));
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
  PathMapping::SetRootForTesting(nullptr);
  std::filesystem::remove_all(root);
}
