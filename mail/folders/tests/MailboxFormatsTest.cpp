// Mailboxes of other mailers: separator lines per format, line ends made
// CR LF, no text lost (separator-like lines, a last line without its end,
// the last Pegasus message), Outlook records and their refusal, malformed
// mailboxes, the Mac Roman re-marking, and the mbox export with its quoting.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "AlertScript.h"
#include "MailImportExportList.h"
#include "MessageTestFolder.h"
#include "ParlecMailLooper.h"
#include "Path.h"
#include "PathMapping.h"
#include "PlatformTest.h"

namespace {

class MailboxFormatsTest : public MessageTestFolder {
protected:
  void SetUp() override
  {
    MessageTestFolder::SetUp();
    MailImportExportList::show_alerts = false;
  }
  void TearDown() override
  {
    MailImportExportList::show_alerts = true;
    MessageTestFolder::TearDown();
  }

  // Imports the bytes with the format into "in"; answers the texts of the
  // message files made, in order.
  std::vector<std::string> Import(int32 format, const std::string& bytes, bool* result = nullptr)
  {
    Write("mailbox", bytes);
    entry_ref mailbox = RefOf(Path("mailbox"));
    MailImportExportList list;
    bool done = list.import_format(format, &mailbox, "in");
    if (result != nullptr)
      *result = done;
    std::vector<std::string> texts;
    for (int32 i = 0; i < list.CountItems(); i++) {
      BPath path;
      BEntry(list.Ref(i)).GetPath(&path);
      texts.push_back(Read(path.Path()));
    }
    return texts;
  }

  size_t FilesInFolder()
  {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Real(kIn))) {
      (void)entry;
      count++;
    }
    return count;
  }

  static std::string Word(uint32 value)
  {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; i++)
      bytes[(size_t)i] = (char)((value >> (8 * i)) & 0xFF);
    return bytes;
  }
};

TEST_F(MailboxFormatsTest, SeparatorLinesPerFormat)
{
  const std::string kBox =
      "preamble dropped\n"
      "From ann@example.org Mon Jan  1 00:00:00 2024\n"
      "Subject: one\n\nFrom here on\nFrom - not a separator for Eudora\n>From quoted\n"
      "From - Mon Jan  1 2024\n"
      "Subject: two\n\nlast line without end";
  struct Case {
    int32 format;
    std::vector<std::string> messages;
  } const kCases[] = {
      // Eudora: "@" makes a separator; other "From " lines stay text.
      {0, {"Subject: one\r\n\r\nFrom here on\r\nFrom - not a separator for Eudora\r\n>From quoted\r\n"
           "From - Mon Jan  1 2024\r\nSubject: two\r\n\r\nlast line without end\r\n"}},
      // Netscape: "-" makes a separator; what comes before the first is
      // dropped.
      {2, {">From quoted\r\n", "Subject: two\r\n\r\nlast line without end\r\n"}},
      // mbox: every "From " line.
      {6, {"Subject: one\r\n\r\n", "", ">From quoted\r\n", "Subject: two\r\n\r\nlast line without end\r\n"}},
  };
  for (const Case& c : kCases) {
    std::filesystem::remove_all(Real(kIn));
    std::filesystem::create_directories(Real(kIn));
    EXPECT_EQ(c.messages, Import(c.format, kBox)) << c.format;
  }
}

TEST_F(MailboxFormatsTest, LineEndsBecomeCrLf)
{
  for (const char* end : {"\n", "\r", "\r\n"}) {
    std::string box = std::string("From a@b x") + end + "Subject: s" + end + end + "body" + end +
                      ">From x" + end;
    std::vector<std::string> texts = Import(6, box);
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ("Subject: s\r\n\r\nbody\r\n>From x\r\n", texts[0]);
  }
}

TEST_F(MailboxFormatsTest, OutlookRecords)
{
  auto record = [&](const std::string& text) {
    return Word(0) + Word(0) + Word((uint32)(text.size() + 16)) + Word(0) + text;
  };
  std::string box = "JMF6" + Word(0) + Word(4) + Word(0) + Word(0) + std::string(1, '\0') +
                    std::string(3, '\0');
  // The first record starts one byte before the first non-zero byte after
  // the header: that byte is the second of the record's first word.
  std::string first = record("Subject: a\r\n\r\nkeep\nown\rends\r\n");
  first[1] = 1;
  box += first;
  box += Word(0) + Word(0) + Word(16) + Word(0);  // an empty record
  box += Word(0) + Word(0) + Word(0) + Word(0);   // length 0
  box += record("Subject: d\r\n\r\nx\r\n");
  bool done = false;
  std::vector<std::string> texts = Import(5, box, &done);
  EXPECT_TRUE(done);
  std::vector<std::string> expected = {"Subject: a\r\n\r\nkeep\nown\rends\r\n", "Subject: d\r\n\r\nx\r\n"};
  EXPECT_EQ(expected, texts);
  // The files of the empty records are gone.
  EXPECT_EQ(2u, FilesInFolder());

  // Counts past the end and records cut short import what is there.
  std::string cut = "JMF6" + Word(0) + Word(50) + Word(0) + Word(0) + std::string(1, '\0') +
                    std::string(3, '\0') + first.substr(0, first.size() - 6);
  texts = Import(5, cut);
  ASSERT_EQ(1u, texts.size());
  EXPECT_EQ(0u, texts[0].rfind("Subject: a", 0));
}

// The Outlook alert needs the toolkit's application: a fixture of its own.
class OutlookAlertTest : public PlatformTest {
protected:
  void SetUp() override
  {
    PlatformTest::SetUp();
    char pattern[] = "/tmp/mailbox-alert-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    fRoot = pattern;
    PathMapping::SetRootForTesting(fRoot.c_str());
    std::filesystem::create_directories(fRoot + "/boot/home/mail/in");
  }
  void TearDown() override
  {
    PathMapping::SetRootForTesting(nullptr);
    std::filesystem::remove_all(fRoot);
    PlatformTest::TearDown();
  }
  std::string fRoot;
};

TEST_F(OutlookAlertTest, NotAnOutlookMailboxIsRefusedWithItsAlert)
{
  std::ofstream(fRoot + "/boot/mailbox") << "From a@b\nSubject: x\n\n";
  entry_ref mailbox;
  BEntry("/boot/mailbox").GetRef(&mailbox);
  AlertScript alerts;
  alerts.Expect("It's not an Outlook mailbox !!!", 0);
  MailImportExportList list;
  EXPECT_FALSE(list.import_outlook(&mailbox, "in"));
  EXPECT_EQ(0, list.CountItems());
  EXPECT_EQ(1u, alerts.Shown().size());
  EXPECT_TRUE(std::filesystem::is_empty(fRoot + "/boot/home/mail/in"));
}

TEST_F(MailboxFormatsTest, PegasusMessagesAndTheLastOne)
{
  std::string header = std::string("PMAIL") + '\0' + "x" + '\0' + '\0' + "name" + '\0' + "Z";
  std::string box = header.substr(0, header.size() - 1) + "Subject: one\r\n\r\nbody\r\n" + '\x1A' +
                    "Subject: two\n\nmore\n" + '\x1A' + "Subject: three\n\nlast";
  std::vector<std::string> texts = Import(7, box);
  ASSERT_EQ(3u, texts.size());
  EXPECT_EQ("Subject: one\r\n\r\nbody\r\n", texts[0]);
  EXPECT_EQ("Subject: two\r\n\r\nmore\r\n", texts[1]);
  EXPECT_EQ("Subject: three\r\n\r\nlast\r\n", texts[2]);
  // Ending with 0x1A: the empty message after it leaves no file.
  std::filesystem::remove_all(Real(kIn));
  std::filesystem::create_directories(Real(kIn));
  texts = Import(7, header.substr(0, header.size() - 1) + "Subject: one\n\nx\n" + '\x1A');
  EXPECT_EQ(1u, texts.size());
  EXPECT_EQ(1u, FilesInFolder());
}

TEST_F(MailboxFormatsTest, MalformedMailboxesEnd)
{
  std::mt19937 random(17);
  const std::string kSamples[] = {
      std::string("From a@b x\nSubject: s\n\n") + std::string(3, '\0') + "body\n",
      "no separator at all\njust text\n",
      "JMF6" + Word(0) + Word(0xFFFFFFFF) + Word(0) + Word(0) + '\0' + "\x01\x02",
      std::string("P\0\0\0\0", 5),
  };
  for (int32 format = 0; format < 8; format++) {
    for (const std::string& sample : kSamples) {
      for (size_t cut = 0; cut <= sample.size(); cut += 3)
        Import(format, sample.substr(0, cut));
      std::string noisy = sample;
      for (int round = 0; round < 20; round++) {
        noisy[random() % noisy.size()] = (char)(random() % 256);
        Import(format, noisy);
      }
    }
  }
  // A file that cannot be opened: nothing imported.
  entry_ref missing;
  BEntry(Path("nowhere").c_str()).GetRef(&missing);
  MailImportExportList list;
  for (int32 format = 0; format < 8; format++)
    list.import_format(format, &missing, "in");
  EXPECT_EQ(0, list.CountItems());
}

TEST_F(MailboxFormatsTest, EudoraForMacOsMarksLatin1TextAsMacRoman)
{
  const std::string kBox =
      "From a@b x\nSubject: s\nMime-Version: 1.0\nContent-Type: text/plain; charset=iso-8859-1\n\nt\n";
  for (int32 format : {0, 1}) {
    std::filesystem::remove_all(Real(kIn));
    std::filesystem::create_directories(Real(kIn));
    Write("mailbox", kBox);
    entry_ref mailbox = RefOf(Path("mailbox"));
    MailImportExportList list;
    list.import_format(format, &mailbox, "in");
    ASSERT_EQ(1, list.CountItems());
    entry_ref location = parlec_finish_message(list.Ref(0), -1, nullptr);
    {
      ParlecMail message(&location);
      message.preload_cache(nullptr);
      if (format == 0)
        parlec_mark_mac_roman(&message);
    }
    ParlecMail message(&location);
    ParlecMailBloc bloc;
    ASSERT_TRUE(message.get_bloc(0, &bloc));
    EXPECT_EQ(format == 0 ? (uint32)'macr' : (uint32)'iso1', bloc.charset) << format;
  }
}

TEST_F(MailboxFormatsTest, ExportWritesMboxAndRefusesWhatItCannotWrite)
{
  entry_ref one = Put("one", "Subject: one\r\nFrom: ann@example.org\r\n\r\nFrom the start\r\n>From quoted\r\nend\r\n");
  {
    ParlecMail message(&one);
    message.re_parse(true);
  }
  BList messages;
  messages.AddItem(&one);
  entry_ref folder = RefOf("/boot");
  MailImportExportList list;
  ASSERT_TRUE(list.export_mbox(&folder, "out.mbox", 0, &messages));
  std::string written = Read(Path("out.mbox"));
  EXPECT_EQ(0u, written.rfind("From ann@example.org ", 0));
  EXPECT_NE(std::string::npos, written.find("\n>From the start\n>>From quoted\nend\n"));
  EXPECT_EQ(std::string::npos, written.find('\r'));
  // Read back: one message, the quoted lines as they were written.
  std::vector<std::string> texts = Import(6, written);
  ASSERT_EQ(1u, texts.size());
  EXPECT_NE(std::string::npos, texts[0].find(">From the start\r\n>>From quoted\r\n"));

  EXPECT_FALSE(list.export_outlook(&folder, "x.dbx", 0, &messages));
  EXPECT_FALSE(list.export_pegasus(&folder, "x.pmm", 0, &messages));
  EXPECT_FALSE(list.export_mn(&folder, "x.mn", 0, &messages));
  EXPECT_FALSE(Exists(Path("x.dbx")));
  EXPECT_FALSE(Exists(Path("x.pmm")));
}

}  // namespace
