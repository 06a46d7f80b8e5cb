// Charset codes, the encoding menu, and charset detection on received and
// outgoing text.
#include <gtest/gtest.h>

#include <string>

#include "CString.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "ParlecCharsets.h"

namespace {

// Checks how charsets are named, chosen and used for mail text. Four-character codes are turned
// into the numbers that be_charset and parlec_charset share, into MIME names and into positions in
// the encoding menu. For received text, find_charset turns a label into a code, and
// convertMIME_UTF uses that code to rewrite the body as UTF-8. For outgoing text, best_Be_charset
// picks a number from the characters present.
TEST(CharsetCodesTest, Lookups)
{
  EXPECT_STREQ("Western (ISO-8859-1)", text_charset('iso1'));
  EXPECT_STREQ("", text_charset('deft'));
  EXPECT_STREQ("", text_charset('none'));
  EXPECT_STREQ("iso-2022-jp", ch_mime_charset('sjis'));
  EXPECT_STREQ("iso-2022-jp", ch_mime_charset('jis '));
  EXPECT_STREQ("iso-8859-1", ch_mime_charset('none'));
  EXPECT_EQ(0, be_charset('utf8'));
  EXPECT_EQ(0, be_charset('deft'));
  // 255 passes through here unchanged, yet parlec_charset(255) is 'iso1', so a trip there and back
  // need not return the same value.
  EXPECT_EQ(255, be_charset(255));
  EXPECT_EQ(23, be_charset('is15'));
  EXPECT_EQ(104, be_charset('BIG5'));
  EXPECT_EQ('sjis', parlec_charset(13));
  EXPECT_EQ('is13', parlec_charset(21));
  EXPECT_EQ('is14', parlec_charset(22));
  EXPECT_EQ('w250', parlec_charset(103));
  EXPECT_EQ('iso1', parlec_charset(255));
  EXPECT_EQ('utf7', parlec_charset(106));
  EXPECT_EQ(CODING_BASE64, best_encoding_for_charset('euck'));
  EXPECT_EQ(CODING_QUOTED_PRINTABLE, best_encoding_for_charset('iso2'));
  EXPECT_EQ(CODING_7_BITS, charset2encoding('jis '));
  EXPECT_EQ(CODING_8_BITS, charset2encoding('BIG5'));
  EXPECT_EQ(CODING_7_BITS, charset2encoding('none'));
}

// Two codes may share an item: 'jis ' and 'sjis' both sit at 8. Separators and positions outside
// the menu answer 'iso1', while 255 is handed back as it is.
TEST(CharsetCodesTest, MenuPositions)
{
  EXPECT_EQ('iso6', text_charset_v2(26));
  EXPECT_EQ(26, text_charset_v('iso6'));
  EXPECT_EQ('sjis', text_charset_v2(8));
  EXPECT_EQ(8, text_charset_v('sjis'));
  EXPECT_EQ(8, text_charset_v('jis '));
  EXPECT_EQ(255u, text_charset_v2(255));
  for (int32 separator : {5, 7, 10, 13, 15, 19, 21, 23, 25, 27, 30, 35, 100, -1})
    EXPECT_EQ('iso1', text_charset_v2(separator)) << separator;
  // Every code with a menu item comes back from its position.
  for (int32 position = 0; position < kEncodingMenuCount; position++) {
    uint32 code = text_charset_v2(position);
    // 'iso1' is also the answer for a separator, so it is compared only at position 1, its real
    // item: position 5 gives 'iso1', which maps back to 1.
    if (code != 'iso1' || position == 1) {
      EXPECT_EQ(position, text_charset_v(code)) << position;
    }
  }
}

TEST(CharsetCodesTest, EncodingMenu)
{
  BMenu menu("Encoding");
  // 'chst' becomes the what of an item's message and "index" carries its position, the value
  // text_charset_v2 takes.
  init_encoding_menu(&menu, 'chst');
  ASSERT_EQ(kEncodingMenuCount, menu.CountItems());
  EXPECT_STREQ("Japanese (JIS)", menu.ItemAt(8)->Label());
  EXPECT_EQ(nullptr, menu.ItemAt(5)->Message());
  EXPECT_FALSE(menu.ItemAt(5)->IsEnabled());
  BMessage* message = menu.ItemAt(26)->Message();
  ASSERT_NE(nullptr, message);
  EXPECT_EQ((uint32)'chst', message->what);
  int32 index = -1;
  EXPECT_EQ(B_OK, message->FindInt32("index", &index));
  EXPECT_EQ(26, index);

  mark_menu(&menu, 'jis ');
  EXPECT_EQ(menu.ItemAt(8), menu.FindMarked());
  mark_menu(&menu, 'utf8');
  EXPECT_TRUE(menu.ItemAt(8)->IsMarked());  // nothing is unmarked
  EXPECT_TRUE(menu.ItemAt(29)->IsMarked());

  // The item for 'd866' lies beyond this one-item menu, so mark_menu has to leave the menu
  // unmarked.
  BMenu shortMenu("short");
  shortMenu.AddItem(new BMenuItem("one", nullptr));
  mark_menu(&shortMenu, 'd866');
  EXPECT_EQ(nullptr, shortMenu.FindMarked());
}

TEST(CharsetDetectTest, FindCharset)
{
  // Case is ignored, and a hyphen, an underscore or nothing may join the parts. A longer number
  // must win over its prefix: "iso-8859-15" begins with "iso-8859-1" yet is 'is15'. A missing
  // number gives 'iso1', and the name that comes first in the text does not always decide.
  struct { const char* text; uint32 code; } cases[] = {
    {"text/plain; charset=\"ISO-8859-2\"", 'iso2'},
    {"charset=iso-8859-15", 'is15'},
    {"charset=iso-8859-14", 'is14'},
    {"charset=iso-8859-13", 'is13'},
    {"charset=\"ISO-8859-16\"; format=flowed", 'is16'},
    {"charset=iso-8859-10", 'is10'},
    {"charset=UTF-8", 'utf8'},
    {"x-none", 'usas'},
    {"utf-8 and iso-8859-1", 'iso1'},
    {"Shift_JIS", 'shjs'},
    {"x-sjis", 'shjs'},
    {"text/plain; charset=cp1252", 'w252'},
    {"latin1", 'iso1'},
    {"ISO_8859-2", 'iso2'},
    {"iso8859_15", 'is15'},
    {"Windows-1250", 'w250'},
    {"WINDOWS_1253", 'w253'},
    {"cp1258", 'w258'},
    {"KOI8-U", 'koiu'},
    {"gb18030", 'gb18'},
    {"Big5", 'BIG5'},
    {"utf-16", 'u16 '},
    {"utf-8*en", 'utf8'},
    {"us-ascii", 'usas'},
    {"ISO-2022-JP", 'jis '},
    {"charset=iso-8859-", 'iso1'},
    {"koi8-r", 'koi8'},
    {"windows-1251", 'w251'},
    {"GB2312", 'GB23'},
    {"x-mac-roman", 'macr'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.code, String(c.text).find_charset()) << c.text;
}

TEST(CharsetDetectTest, FindEncoding)
{
  EXPECT_EQ(CODING_7_BITS, String("base64").find_encoding());
  EXPECT_EQ(CODING_8_BITS, String("8BIT").find_encoding());
  EXPECT_EQ(CODING_QUOTED_PRINTABLE, String("Quoted-Printable").find_encoding());
}

TEST(CharsetDetectTest, BestCharset)
{
  EXPECT_EQ(0u, String("plain ascii").best_Be_charset());
  EXPECT_EQ(4u, String("\xD0\x9F\xD1\x80\xD0\xB8").best_Be_charset());  // Cyrillic
  EXPECT_EQ(13u, String("\xE6\x97\xA5\xE6\x9C\xAC").best_Be_charset());
  EXPECT_EQ(1u, String("\xC4\x85").best_Be_charset());  // a with ogonek: Latin-2
  // A character that Latin-1 lacks, far into the text, still rules Latin-1
  // out: the whole text is checked.
  std::string text = std::string(40, 'a') + "\xC4\x85";
  EXPECT_EQ(1u, String(text.c_str()).best_Be_charset());
  // The result is the offset of the first character the charset lacks, here 40 after forty
  // one-byte letters, or -1 when the whole text fits.
  EXPECT_EQ(40, String(text.c_str()).test_best_Be_charset(0));
  EXPECT_EQ(-1, String(text.c_str()).test_best_Be_charset(1));
}

// Bodies labelled with charsets that have no table of ours are read through
// the charset they name, not as Latin-1.
TEST(CharsetDetectTest, NamedCharsetsDecodeAsThemselves)
{
  struct { const char* label; std::string bytes; const char* utf8; } cases[] = {
    {"Shift_JIS", "\x93\xfa\x96\x7b", "\xE6\x97\xA5\xE6\x9C\xAC"},
    {"windows-1250", "\x8a\x9a", "\xC5\xA0\xC5\xA1"},
    {"windows-1253", "\xc1\xe1", "\xCE\x91\xCE\xB1"},
    {"windows-1255", "\xf9", "\xD7\xA9"},
    {"windows-1257", "\xc0", "\xC4\x84"},
    {"ISO-8859-13", "\xa1", "\xE2\x80\x9D"},
    {"ISO-8859-14", "\xa1", "\xE1\xB8\x82"},
    {"ISO-8859-16", "\xa4", "\xE2\x82\xAC"},
    {"KOI8-U", "\xa4", "\xD1\x94"},
    {"GB18030", "\x81\x30\x81\x30", "\xC2\x80"},
    {"UTF-16", std::string("\xff\xfe\x41\x00\xe9\x00", 6), "A\xC3\xA9"},
  };
  for (const auto& c : cases) {
    uint32 code = String(c.label).find_charset();
    // The length is passed because the UTF-16 bytes contain NULs: measured as a C string, those
    // six bytes would end after three.
    String body(c.bytes.data(), (uint32)c.bytes.size());
    // Getting the same code back shows that no other charset was put in the label's place.
    EXPECT_EQ(code, body.convertMIME_UTF(code, CODING_8_BITS)) << c.label;
    EXPECT_STREQ(c.utf8, body.Text()) << c.label;
  }
}

}  // namespace
