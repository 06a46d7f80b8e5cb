// The viewer's header pane: labelled lines with aligned recipients, the
// newsgroup label, missing fields, the date's zone, and the raw header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ParlecMail.h"
#include "ParlecViewerHeaderTextView.h"
#include "Preferences.h"
#include "ShellTest.h"

// Each test stores a message with Put, passes the returned ref to a pane's reload and compares the
// text the pane then holds. The mode and the time zone preference are set before reload, so the
// text checked was built under them. One pane is reloaded within a test to show that new content
// replaces the old.
class HeaderPaneTest : public ShellTest {
protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    setenv("TZ", "UTC", 1);
    // The C library takes up the changed TZ here, so the machine's own zone has no part in the
    // expected dates.
    tzset();
    std::filesystem::create_directories(Real("/boot/home/mail/in"));
  }

  static entry_ref Put(const std::string& bytes, const char* name = "m")
  {
    std::string path = std::string("/boot/home/mail/in/") + name;
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the message is parsed. Binary mode keeps each \r\n as given.
    std::ofstream(Real(path), std::ios::binary) << bytes;
    entry_ref ref;
    BEntry(path.c_str()).GetRef(&ref);
    ParlecMail mail(&ref);
    mail.re_parse(true);
    return ref;
  }
};

TEST_F(HeaderPaneTest, LabelledLinesAlignTheRecipientsAndLeaveOutMissingFields)
{
  const char kArticle[] =
      "From: Ann <ann@example.com>\r\n"
      "To: bob@example.com, carl@example.com, dora@example.com\r\n"
      "Newsgroups: comp.test\r\n"
      "Date: Tue, 15 Dec 2026 10:00:00 +0200\r\n"
      "\r\nbody\r\n";
  entry_ref ref = Put(kArticle);
  ParlecViewerHeaderTextView pane(BRect(0, 0, 400, 100));
  preferences->time_zone = 1;
  pane.reload(&ref);
  std::string text = pane.Text();
  EXPECT_EQ(std::string::npos, text.find("Subject")) << text;
  EXPECT_EQ(std::string::npos, text.find("Reply-To")) << text;
  EXPECT_NE(std::string::npos, text.find("Newsgroup   : comp.test\n")) << text;
  EXPECT_NE(std::string::npos,
            text.find("To          : bob@example.com\n              carl@example.com\n"
                      "              dora@example.com\n"))
      << text;
  size_t date = text.find("Date        : ");
  ASSERT_NE(std::string::npos, date) << text;
  // The tail " +0200\n" is 7 characters. The assertion above guarantees at least the 14 of the
  // date label, so the subtraction cannot wrap below zero.
  EXPECT_EQ(" +0200\n", text.substr(text.size() - 7)) << text;

  // Without a header nothing is shown.
  entry_ref empty = Put("", "empty");
  // The pane still holds the article's text, so this also proves that reload clears it.
  pane.reload(&empty);
  EXPECT_STREQ("", pane.Text());
}

TEST_F(HeaderPaneTest, RawModeShowsTheStoredHeaderWithoutCarriageReturns)
{
  const char kMessage[] = "Subject: raw\r\nX-Odd:  spaced  \r\nTo: a@example.com\r\n\r\nbody\r\n";
  entry_ref ref = Put(kMessage);
  ParlecViewerHeaderTextView pane(BRect(0, 0, 400, 100));
  pane.change_mode(false);
  EXPECT_FALSE(pane.mode());
  pane.reload(&ref);
  std::string text = pane.Text();
  // Offset 0 means the raw text starts with the first field, and the doubled and trailing spaces
  // of X-Odd must survive.
  EXPECT_EQ(0u, text.find("Subject: raw\nX-Odd:  spaced  \nTo: a@example.com\n")) << text;
  EXPECT_EQ(std::string::npos, text.find('\r'));
  // The header font is a setting, the plain font until chosen.
  BFont font;
  pane.GetFontAndColor(0, &font, nullptr);
  font_family family, plain_family;
  font_style style, plain_style;
  font.GetFamilyAndStyle(&family, &style);
  be_plain_font->GetFamilyAndStyle(&plain_family, &plain_style);
  EXPECT_STREQ(plain_family, family);
  pane.change_mode(true);
  pane.reload(&ref);
  EXPECT_EQ(0u, std::string(pane.Text()).find("Subject     : raw\n"));
}
