// Line files, length-prefixed strings, mail paths, the type filter and the
// node-number sort.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MailTestFiles.h"
#include "ParlecEntry.h"
#include "ParlecEntryList.h"
#include "ParlecFile.h"
#include "ParlecPosixFile.h"
#include "ParlecRefFilter.h"

namespace {

// Puts known bytes into a file, reads them back through a platform-file class and a stream class,
// and compares what each returns. ReadAll drives either reader through a callback and records
// every line with the flag that came with it, so one expected table can serve both. Each reader
// gets a newly opened file, because reading moves its position. The remaining tests cover writing,
// counted strings, a stream that failed to open, mail paths, a type filter and a sort on 64-bit
// node numbers.
const std::string kMixed("a\r\nb\rc\nd", 8);

struct Line {
  std::string text;
  bool result;
  bool operator==(const Line& other) const { return text == other.text && result == other.result; }
};

// gtest finds this operator when a comparison fails and prints the lines as text instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << "{" << line.text << "," << line.result << "}";
}

// Reads lines until a false result.
template <class Read>
std::vector<Line> ReadAll(Read read) {
  std::vector<Line> lines;
  // Ten rounds exceed the lines in these inputs; the cap ends the test if a reader never returns
  // false.
  for (int i = 0; i < 10; i++) {
    String line;
    bool result = read(&line);
    // Stored before the flag is tested, because the readers can hand over text together with
    // false.
    lines.push_back({line.Text(), result});
    if (!result) break;
  }
  return lines;
}

class ParlecFileTest : public MailTestFolder {};

}  // namespace

TEST_F(ParlecFileTest, BothReadersSplitLinesOnEveryLineEnd) {
  std::string path = Write("mixed", kMixed);
  // The last flag is false because "d" has no line end, not because the text is empty. A caller
  // that drops the text on false would lose the last line.
  std::vector<Line> expected = {{"a", true}, {"b", true}, {"c", true}, {"d", false}};

  ParlecFile file(path.c_str(), B_READ_ONLY);
  ASSERT_EQ(B_OK, file.InitCheck());
  EXPECT_EQ(expected, ReadAll([&](String* l) { return file.charge_ligne_multi(l); }));

  ParlecPosixFile posix(path.c_str(), "r");
  ASSERT_NE(nullptr, posix.fichier);
  EXPECT_EQ(expected, ReadAll([&](String* l) { return posix.charge_ligne_multi(l, false, false); }));
}

TEST_F(ParlecFileTest, ReadersDifferOnAFinalCarriageReturn) {
  std::string path = Write("final", "x\r");
  ParlecFile file(path.c_str(), B_READ_ONLY);
  String line;
  EXPECT_TRUE(file.charge_ligne_multi(&line));
  EXPECT_STREQ("x", line.Text());

  ParlecPosixFile posix(path.c_str(), "r");
  // For the same bytes the other reader returned true. Both strip the carriage return, so only the
  // flag differs.
  EXPECT_FALSE(posix.charge_ligne_multi(&line, false, false));
  EXPECT_STREQ("x", line.Text());
}

TEST_F(ParlecFileTest, PosixReaderKeepsLineEndsAndHandlesNul) {
  // The length of 9 is needed because a string built from a plain literal would end at the first
  // NUL.
  std::string path = Write("nul", std::string("a\r\nb\0c\nd\0", 9));
  {
    ParlecPosixFile posix(path.c_str(), "r");
    String line;
    // With the second argument true the line end stays in the text. The NUL between "b" and "c" is
    // dropped, so the next line reads "bc\n".
    EXPECT_TRUE(posix.charge_ligne_multi(&line, true, false));
    EXPECT_STREQ("a\r\n", line.Text());
    EXPECT_TRUE(posix.charge_ligne_multi(&line, true, false));
    EXPECT_STREQ("bc\n", line.Text());
  }
  {
    ParlecPosixFile posix(path.c_str(), "r");
    // With the third argument true a NUL ends a line as "\n" does. The final NUL therefore
    // completes "d" with true, and one more call returns empty text and false.
    EXPECT_EQ((std::vector<Line>{{"a", true}, {"b", true}, {"c", true}, {"d", true}, {"", false}}),
              ReadAll([&](String* l) { return posix.charge_ligne_multi(l, false, true); }));
  }
  // The platform-file reader stops at a NUL.
  ParlecFile file(path.c_str(), B_READ_ONLY);
  EXPECT_EQ((std::vector<Line>{{"a", true}, {"b", false}}),
            ReadAll([&](String* l) { return file.charge_ligne_multi(l); }));
}

TEST_F(ParlecFileTest, WritesLinesAndCountedStringsThatReadBack) {
  std::string path = Path("out");
  {
    ParlecFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
    // A null line end writes "\r", as the bytes checked below show.
    file.sauve_ligne("one", nullptr);
    file.sauve_ligne("two", "\n");
    file.ecrit_chaine("hello");
  }
  // Two lines of 4 bytes, a 4-byte count with its low byte first, and 5 letters make 17. No NUL is
  // stored after the letters.
  EXPECT_EQ(std::string("one\rtwo\n\x05\0\0\0hello", 17), Read(path));

  ParlecFile file(path.c_str(), B_READ_ONLY);
  String text;
  EXPECT_TRUE(file.charge_ligne(&text, '\r'));
  EXPECT_STREQ("one", text.Text());
  EXPECT_TRUE(file.charge_ligne(&text, '\n'));
  char small[4];
  EXPECT_EQ(-1, file.charge_chaine(small, sizeof small));  // does not fit, nothing written past

  ParlecPosixFile posix(path.c_str(), "r");
  // Skips "one\r" and "two\n", 4 bytes each, to land on the count.
  posix.bouge_de(8);
  char buffer[16];
  EXPECT_EQ(5, posix.charge_chaine(buffer, sizeof buffer));
  EXPECT_STREQ("hello", buffer);
}

TEST_F(ParlecFileTest, CountedStringsRefuseHugeOrNegativeCounts) {
  // The counts are 0x7fffffff with three bytes behind it, -1, and one cut off after two of its
  // four bytes. The first literal is split so that "abc" is not read as part of the hex escape.
  for (const std::string& bytes :
       {std::string("\xff\xff\xff\x7f" "abc", 7), std::string("\xff\xff\xff\xff", 4),
        std::string("\x02\0", 2)}) {
    std::string path = Write("bad", bytes);
    ParlecFile file(path.c_str(), B_READ_ONLY);
    char buffer[8] = "x";
    EXPECT_EQ(-1, file.charge_chaine(buffer, sizeof buffer));
    String text("keep");
    EXPECT_FALSE(file.charge_chaine(&text));
  }
}

TEST_F(ParlecFileTest, BuffersAreNeverWrittenPastTheirSize) {
  std::string path = Write("long", "abcdefghij\n");
  ParlecFile file(path.c_str(), B_READ_ONLY);
  char buffer[5];
  // Four characters and the closing NUL fill the 5 bytes. The call still returns true although the
  // line was cut.
  EXPECT_TRUE(file.charge_ligne_multi(buffer, sizeof buffer));
  EXPECT_STREQ("abcd", buffer);
}

TEST_F(ParlecFileTest, StreamlessPosixFileRefusesEveryOperation) {
  ParlecPosixFile none("/missing/file", "r");
  EXPECT_EQ(nullptr, none.fichier);
  String line;
  EXPECT_FALSE(none.charge_ligne_multi(&line, false, false));
  EXPECT_FALSE(none.charge_ligne(&line, '\n'));
  int32 value;
  EXPECT_FALSE(none.lire(&value, 4));
  // These two calls return nothing to check; the test passes if they come back without touching
  // the null stream.
  none.sauve_ligne("x");
  none.bouge_de(3);
}

TEST_F(ParlecFileTest, MailPathsAreRelativeToTheMailFolder) {
  ASSERT_EQ(B_OK, create_directory("/boot/home/mail/Work/Projects", 0755));
  // Write takes the path without its leading slash, unlike the calls around it.
  Write("boot/home/mail/Work/Projects/file", "x");
  entry_ref ref;
  ASSERT_EQ(B_OK, get_ref_for_path("/boot/home/mail/Work/Projects/file", &ref));
  ParlecEntry entry(&ref);
  String path;
  EXPECT_TRUE(entry.GetMailPath(&path, false));
  EXPECT_STREQ("Work/Projects", path.Text());
  EXPECT_TRUE(entry.GetMailPath(&path, true));
  EXPECT_STREQ("Work/Projects/file", path.Text());

  ASSERT_EQ(B_OK, get_ref_for_path("/boot/home/mail/top", &ref));
  ParlecEntry top(&ref);
  // True with an empty path means directly in the mail folder; only false means outside it.
  EXPECT_TRUE(top.GetMailPath(&path, false));
  EXPECT_STREQ("", path.Text());

  ASSERT_EQ(B_OK, create_directory("/boot/home/other", 0755));
  ASSERT_EQ(B_OK, get_ref_for_path("/boot/home/other", &ref));
  ParlecEntry outside(&ref);
  EXPECT_FALSE(outside.GetMailPath(&path, true));
  // A null path is accepted for an entry outside the mail folder.
  EXPECT_FALSE(outside.GetMailPath(nullptr, true));
}

TEST(ParlecRefFilterTest, AcceptsFoldersVolumesAndTheType) {
  ParlecRefFilter filter("image/");
  // The first three arguments are null, so the answer has to come from the type string alone.
  EXPECT_TRUE(filter.Filter(nullptr, nullptr, nullptr, "application/x-vnd.Be-directory"));
  EXPECT_TRUE(filter.Filter(nullptr, nullptr, nullptr, "application/x-vnd.Be-volume"));
  EXPECT_TRUE(filter.Filter(nullptr, nullptr, nullptr, "image/png"));
  EXPECT_FALSE(filter.Filter(nullptr, nullptr, nullptr, "text/plain"));
}

TEST(ParlecEntryListTest, SortsByTheWholeNodeNumber) {
  ParlecEntryList list;
  // The low 32 bits alone would order these the other way round.
  list.add(nullptr, (int64(1) << 32) + 1);
  list.add(nullptr, 5);
  // Its low half is 0, so a sort on 32 bits would put this largest number first.
  list.add(nullptr, 0x7fffffff00000000LL);
  list.add(nullptr, 2);
  list.trier();
  std::vector<int64> nodes;
  for (int32 i = 0; i < list.CountItems(); i++) nodes.push_back(list.Item(i)->node);
  EXPECT_EQ((std::vector<int64>{2, 5, (int64(1) << 32) + 1, 0x7fffffff00000000LL}), nodes);
}
