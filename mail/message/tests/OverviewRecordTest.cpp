// The overview record filled from XOVER lines, and the lines it refuses.
#include <gtest/gtest.h>

#include <string>

#include "ParlecMailHeader.h"

namespace {

// A record whose every field holds a value the line must replace or keep.
ParlecMailHeader Filled()
{
  ParlecMailHeader header;
  // The three counts are negative and all different. No accepted line in the table yields a
  // negative count, so one of these values in a result means the field was left alone, and a
  // mix-up between two counts would show.
  header.nb = -1;
  header.bytes_count = -2;
  header.lines_count = -3;
  header.subject = "old subject";
  header.from = "old from";
  header.date = "old date";
  header.message_id = "<old@x>";
  header.references = "<older@x>";
  header.optional = "old optional";
  return header;
}

}  // namespace

// Each row runs on a freshly filled record, so a field the parser leaves alone still shows its
// "old" value. Refused rows therefore expect exactly what Filled() sets. A short line is not
// refused: "16\tonly subject" sets the number and the subject, returns true and keeps the rest.
TEST(OverviewRecordTest, LinesFillTheFieldsTheyHold)
{
  // Rows are filled by position, so members and initializers must stay in the same order. An empty
  // last field differs from a missing one: row 14 ends in a tab after its line count and clears
  // optional, while row 13 stops at the count and keeps "old optional". Empty counts read as 0,
  // but an empty article number refuses the line.
  struct Case {
    const char* name;
    std::string line;
    bool accepted;
    int32 nb, bytes, lines;
    const char *subject, *from, *message_id, *references, *optional;
  } cases[] = {
      {"full with Xref", "12\tHello\ta@x (A)\tMon, 1 Jan 2024\t<12@x>\t<11@x> <10@x>\t1234\t56\tXref: h alt.test:12",
       true, 12, 1234, 56, "Hello", "a@x (A)", "<12@x>", "<11@x> <10@x>", "Xref: h alt.test:12"},
      // The line count ends the line: it is read, the rest is kept.
      {"eight fields", "13\tS\tb@x\td\t<13@x>\t\t99\t4", true, 13, 99, 4, "S", "b@x", "<13@x>", "",
       "old optional"},
      {"empty subject", "14\t\tc@x\td\t<14@x>\t\t10\t1\t", true, 14, 10, 1, "", "c@x", "<14@x>", "", ""},
      {"empty counts", "19\ts\tf\td\t<19@x>\t\t\t", true, 19, 0, 0, "s", "f", "<19@x>", "", "old optional"},
      {"no tab", "15 no tabs at all", false, -1, -2, -3, "old subject", "old from", "<old@x>", "<older@x>",
       "old optional"},
      {"cut short", "16\tonly subject", true, 16, -2, -3, "only subject", "old from", "<old@x>", "<older@x>",
       "old optional"},
      {"tabs in the rest", "17\ts\tf\td\t<17@x>\tr\t1\t2\tXref: a\textra", true, 17, 1, 2, "s", "f", "<17@x>",
       "r", "Xref: a\textra"},
      // Numbers that are no counts refuse the line whole: nothing of it is
      // taken (a number past 2^31 once read as -1).
      {"number past 2^31", "99999999999999999999\ts\tf\td\t<20@x>\t\t1\t2", false, -1, -2, -3, "old subject",
       "old from", "<old@x>", "<older@x>", "old optional"},
      {"number just past", "2147483648\ts\tf\td\t<21@x>\t\t1\t2", false, -1, -2, -3, "old subject",
       "old from", "<old@x>", "<older@x>", "old optional"},
      {"largest number", "2147483647\ts\tf\td\t<22@x>\t\t1\t2", true, 2147483647, 1, 2, "s", "f", "<22@x>",
       "", "old optional"},
      {"negative byte count", "23\ts\tf\td\t<23@x>\t\t-5\t2", false, -1, -2, -3, "old subject", "old from",
       "<old@x>", "<older@x>", "old optional"},
      {"line count not a number", "24\ts\tf\td\t<24@x>\t\t5\t2x", false, -1, -2, -3, "old subject",
       "old from", "<old@x>", "<older@x>", "old optional"},
      {"empty number", "\ts\tf\td\t<25@x>\t\t5\t2", false, -1, -2, -3, "old subject", "old from", "<old@x>",
       "<older@x>", "old optional"},
  };
  for (const Case& c : cases) {
    ParlecMailHeader header = Filled();
    EXPECT_EQ(c.accepted, header.ProcessNNTPXoverHeader(c.line.c_str())) << c.name;
    EXPECT_EQ(c.nb, header.nb) << c.name;
    EXPECT_EQ(c.bytes, header.bytes_count) << c.name;
    EXPECT_EQ(c.lines, header.lines_count) << c.name;
    // EXPECT_STREQ compares the characters; EXPECT_EQ on these pointers would compare addresses.
    EXPECT_STREQ(c.subject, header.subject.Text()) << c.name;
    EXPECT_STREQ(c.from, header.from.Text()) << c.name;
    EXPECT_STREQ(c.message_id, header.message_id.Text()) << c.name;
    EXPECT_STREQ(c.references, header.references.Text()) << c.name;
    EXPECT_STREQ(c.optional, header.optional.Text()) << c.name;
  }
}

TEST(OverviewRecordTest, PrintsEveryFieldOnItsOwnLine)
{
  ParlecMailHeader header;
  // The line holds all nine fields, with an empty sixth one for the references, so the printed
  // text does not depend on a new record's initial values.
  header.ProcessNNTPXoverHeader("3\tsubj\tfrom\tdate\t<3@x>\t\t30\t2\tXref: x");
  // Capture starts after the parsing, so only what PrintToStream writes is compared.
  testing::internal::CaptureStdout();
  header.PrintToStream();
  std::string out = testing::internal::GetCapturedStdout();
  // The whole text must match, including the order, with the counts ahead of the subject, and the
  // space left after "references =" when the value is empty.
  EXPECT_EQ(
      "nb = 3\nbytes_count = 30\nlines_count = 2\nsubject = subj\nfrom = from\ndate = date\n"
      "message_id = <3@x>\nreferences = \noptional = Xref: x\n",
      out);
}
