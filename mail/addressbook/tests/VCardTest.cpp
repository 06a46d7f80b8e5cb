// vCards: hand-made 2.1, 3.0 and 4.0 cards read into records, damaged
// files, and cards written and read back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AdressesImportExportList.h"

// The card parser drops a token of its own on some syntax errors; that
// memory is the library's, not this program's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libicalvcal.so\n"; }

namespace {

std::string Fixture(const std::string& name)
{
  std::ifstream in(std::string(ADDRESSBOOK_TEST_DATA) + "/import-export/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class VCardTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    AdressesImportExportList::alerte = [this](const char* text) { fAlerts.push_back(text); };
  }
  void TearDown() override { AdressesImportExportList::alerte = nullptr; }

  void Read(AdressesImportExportList* list, const std::string& text)
  {
    list->import_data(10, text.data(), text.size(), "cards.vcf");
  }

  std::vector<std::string> fAlerts;
};

TEST_F(VCardTest, Version21)
{
  AdressesImportExportList list;
  Read(&list, Fixture("card21.vcf"));
  ASSERT_EQ(1, list.CountItems());
  const ImportExportAdresse* r = list.Item(0);
  EXPECT_STREQ("Ann Lee", r->name.String());
  // Three internet slots out of four internet addresses; X.400 is not one.
  EXPECT_STREQ("ann@x.org", r->email[0].String());
  EXPECT_STREQ("ann@home.org", r->email[1].String());
  EXPECT_STREQ("third@x.org", r->email[2].String());
  EXPECT_EQ(3, r->email_count);
  // A work fax is a fax number only.
  EXPECT_STREQ("", r->wphone.String());
  EXPECT_STREQ("555-1000", r->fax.String());
  EXPECT_STREQ("555-2000", r->hphone.String());
  EXPECT_STREQ("555-3000", r->cphone.String());
  EXPECT_STREQ("555-4000", r->pager.String());
  // Each part of the address to its own field; the extended address
  // follows the street.
  EXPECT_STREQ("Box 7", r->address.String());
  EXPECT_STREQ("12345", r->zip_code.String());
  EXPECT_STREQ("1 Main St, Suite 1", r->street.String());
  EXPECT_STREQ("Town", r->city.String());
  EXPECT_STREQ("ST", r->state.String());
  EXPECT_STREQ("Land", r->country.String());
  EXPECT_STREQ("Acme", r->company.String());
  EXPECT_STREQ("Boss", r->company_title.String());
  EXPECT_STREQ("http://x.org/", r->url.String());
  // The picture (with its absurd size) is not copied.
  EXPECT_EQ(0u, r->photo.BufferLength());
  EXPECT_TRUE(fAlerts.empty()) << fAlerts[0];
}

TEST_F(VCardTest, Versions30And40)
{
  AdressesImportExportList list;
  Read(&list, Fixture("cards30.vcf"));
  Read(&list, Fixture("card40.vcf"));
  ASSERT_EQ(3, list.CountItems());
  const ImportExportAdresse* john = list.Item(0);
  EXPECT_STREQ("John Doe", john->name.String());
  EXPECT_STREQ("john@x.org", john->email[0].String());
  EXPECT_STREQ("john@work.org", john->email[1].String());
  EXPECT_STREQ("", john->wphone.String());
  EXPECT_STREQ("123", john->fax.String());
  EXPECT_STREQ("456", john->cphone.String());
  EXPECT_STREQ("Acme, Inc.", john->company.String());
  EXPECT_STREQ("Head; Chief", john->company_title.String());
  EXPECT_STREQ("1 Main St, Floor 2", john->street.String());
  EXPECT_STREQ("http://example.org/a,b", john->url.String());
  EXPECT_STREQ("Jane Roe", list.Item(1)->name.String());
  EXPECT_STREQ("jane@x.org", list.Item(1)->email[0].String());
  const ImportExportAdresse* zoe = list.Item(2);
  EXPECT_STREQ("Zoë Smith", zoe->name.String());
  EXPECT_STREQ("zoe@x.org", zoe->email[0].String());
  EXPECT_STREQ("zoe@home.org", zoe->email[1].String());
  EXPECT_STREQ("+1-555-555-5555", zoe->hphone.String());
  EXPECT_STREQ("+1-555-1", zoe->wphone.String());
  EXPECT_STREQ("Example", zoe->company.String());
}

TEST_F(VCardTest, CardsWithoutNamesAndFilesWithoutCards)
{
  AdressesImportExportList list;
  // Without a formatted name, the structured one names the contact; a card
  // with neither name nor address gives none.
  Read(&list, "BEGIN:VCARD\nN:Lee;Ann;B.\nEMAIL:ann@x.org\nEND:VCARD\nBEGIN:VCARD\nN:Bo\nEND:VCARD\n"
              "BEGIN:VCARD\nNOTE:nobody\nEND:VCARD\n");
  ASSERT_EQ(2, list.CountItems());
  EXPECT_STREQ("Ann B. Lee", list.Item(0)->name.String());
  EXPECT_STREQ("ann@x.org", list.Item(0)->email[0].String());
  EXPECT_STREQ("Bo", list.Item(1)->name.String());
  EXPECT_TRUE(fAlerts.empty());
  for (const char* text : {"", "not a card at all\n", "BEGIN:VCALENDAR\nEND:VCALENDAR\n"}) {
    fAlerts.clear();
    AdressesImportExportList none;
    Read(&none, text);
    EXPECT_EQ(0, none.CountItems());
    ASSERT_EQ(1u, fAlerts.size());
    EXPECT_EQ("The file \"cards.vcf\" is not a vCard file: nothing was imported.", fAlerts[0]);
  }
}

TEST_F(VCardTest, EveryTruncationKeepsTheWholeCardsBeforeIt)
{
  const std::string text = Fixture("cards30.vcf");
  const size_t second = text.find("BEGIN:VCARD", 1);
  const size_t first_end = text.find("END:VCARD") + 9;
  const size_t second_end = text.rfind("END:VCARD") + 9;
  for (size_t cut = 0; cut <= text.size(); cut++) {
    fAlerts.clear();
    AdressesImportExportList list;
    Read(&list, text.substr(0, cut));
    int32 whole = cut >= second_end ? 2 : cut >= first_end ? 1 : 0;
    ASSERT_EQ(whole, list.CountItems()) << cut;
    if (whole > 0) {
      EXPECT_STREQ("John Doe", list.Item(0)->name.String()) << cut;
    }
    // A card begun and not ended is told; a cut before any card, or
    // between cards, is a shorter file.
    bool inside = (cut >= 11 && cut < first_end) || (cut >= second + 11 && cut < second_end);
    EXPECT_EQ(inside || cut < 11 ? 1u : 0u, fAlerts.size()) << cut;
  }
}

TEST_F(VCardTest, DamagedFilesSayWhereTheyStopped)
{
  AdressesImportExportList list;
  std::string two = Fixture("cards30.vcf");
  std::string text = two;
  text.insert(text.find("FN:Jane"), std::string("\0", 1));
  Read(&list, text);
  EXPECT_EQ(1, list.CountItems());
  ASSERT_EQ(1u, fAlerts.size());
  EXPECT_NE(std::string::npos, fAlerts[0].find("NUL byte")) << fAlerts[0];
  EXPECT_NE(std::string::npos, fAlerts[0].find("line 17")) << fAlerts[0];
  // A damaged card between two good ones costs only itself.
  fAlerts.clear();
  AdressesImportExportList three;
  Read(&three, "BEGIN:VCARD\nFN:A\nEND:VCARD\nBEGIN:VCARD\nFN;;;=:\n:::\nEND:VCARD\n"
               "BEGIN:VCARD\nFN:C\nEND:VCARD\n");
  EXPECT_EQ(2, three.CountItems());
  ASSERT_EQ(1u, fAlerts.size());
  EXPECT_NE(std::string::npos, fAlerts[0].find("line 4")) << fAlerts[0];
  // Pictures never reach the parser: neither an absurd size nor a damaged
  // block of base64 (on which the parser's decoder loops) costs anything.
  fAlerts.clear();
  AdressesImportExportList sized;
  Read(&sized, "BEGIN:VCARD\nFN:A\nEND:VCARD\nBEGIN:VCARD\nFN:B\n"
               "PHOTO;ENCODING=BASE64;TYPE=GIF;DATASIZE=4000000000:\n R0lGODlhAQABAIAAAP///w==\n\n"
               "TITLE:Boss\nEND:VCARD\n");
  ASSERT_EQ(2, sized.CountItems());
  EXPECT_STREQ("Boss", sized.Item(1)->company_title.String());
  AdressesImportExportList damaged;
  Read(&damaged, Fixture("damaged-photo.vcf"));
  ASSERT_EQ(1, damaged.CountItems());
  EXPECT_STREQ("Ann Lee", damaged.Item(0)->name.String());
  EXPECT_TRUE(fAlerts.empty());
  // A line of 10 MB and bad UTF-8 in a value.
  fAlerts.clear();
  AdressesImportExportList big;
  Read(&big, "BEGIN:VCARD\nFN:Caf\xE9\nTITLE:" + std::string(10 * 1024 * 1024, 't') + "\nEND:VCARD\n");
  ASSERT_EQ(1, big.CountItems());
  EXPECT_STREQ("Café", big.Item(0)->name.String());
  EXPECT_EQ(10 * 1024 * 1024, big.Item(0)->company_title.Length());
}

// The fields a card carries beside the name and addresses, each into its
// own field of the record: nothing of one lands in another.
TEST_F(VCardTest, EachPropertyToItsOwnField)
{
  AdressesImportExportList list;
  Read(&list,
       "BEGIN:VCARD\nVERSION:3.0\nN:Sch\xC3\xA4" "fer;D\xC3\xB6rte\nFN:D\xC3\xB6rte Sch\xC3\xA4" "fer\nNICKNAME:dodo\n"
       "EMAIL;TYPE=work:d@work.de\nEMAIL;TYPE=home:d@home.de\nTEL;TYPE=home:1\nTEL;TYPE=home:2\n"
       "TEL;TYPE=voice:3\nTEL:4\nNOTE:met at the fair\\nin May\nBDAY:1980-02-29\n"
       "ADR;TYPE=home:;;Hauptstr. 1;Berlin;BE;10115;Germany\nADR;TYPE=work:;;Other 2;Bonn;NW;53111;Germany\n"
       "END:VCARD\n");
  ASSERT_EQ(1, list.CountItems());
  const ImportExportAdresse* r = list.Item(0);
  EXPECT_STREQ("D\xC3\xB6rte Sch\xC3\xA4" "fer", r->name.String());
  EXPECT_STREQ("dodo", r->nickname.String());
  EXPECT_STREQ("d@work.de", r->email[0].String());
  EXPECT_STREQ("d@home.de", r->email[1].String());
  EXPECT_STREQ("d@work.de,d@home.de", r->email_list().String());
  // The first home number stays; an untyped one fills the work number.
  EXPECT_STREQ("1", r->hphone.String());
  EXPECT_STREQ("3", r->wphone.String());
  EXPECT_STREQ("", r->cphone.String());
  EXPECT_STREQ("met at the fair\nin May", r->comments.String());
  EXPECT_STREQ("1980-02-29", r->birthday.String());
  // The first address, whole; the second is not mixed into it.
  EXPECT_STREQ("Hauptstr. 1", r->street.String());
  EXPECT_STREQ("Berlin", r->city.String());
  EXPECT_STREQ("BE", r->state.String());
  EXPECT_STREQ("10115", r->zip_code.String());
  EXPECT_STREQ("Germany", r->country.String());
  EXPECT_STREQ("", r->address.String());
  EXPECT_STREQ("Hauptstr. 1", r->postal_address().String());
}

TEST_F(VCardTest, WrittenCardsReadBack)
{
  AdressesImportExportList list;
  const char* names[] = {"Ann Lee", "Bo, the second", "Zoë"};
  for (int i = 0; i < 3; i++) {
    auto* r = new ImportExportAdresse;
    r->name = names[i];
    r->email[0] = (std::string("p") + std::to_string(i) + "@x.org").c_str();
    r->company = i == 1 ? "" : "Acme";
    r->company_title = "Boss";
    list.AddItem(r);
  }
  // One card with every field the record holds.
  auto* full = list.Item(0);
  full->nickname = "annie";
  full->email[1] = "ann@home.org";
  full->email[2] = "ann@third.org";
  full->comments = "one; two,\nthree";
  full->street = "1 Main St";
  full->address = "Box 7";
  full->city = "Town";
  full->state = "ST";
  full->zip_code = "12345";
  full->country = "Land";
  full->hphone = "1";
  full->wphone = "2";
  full->fax = "3";
  full->cphone = "4";
  full->pager = "5";
  full->birthday = "1970-01-01";
  full->url = "http://x.org/";
  std::string text;
  ASSERT_TRUE(list.export_text(10, 0, &text));
  AdressesImportExportList back;
  Read(&back, text);
  ASSERT_EQ(3, back.CountItems());
  BString ImportExportAdresse::*fields[] = {
      &ImportExportAdresse::name,     &ImportExportAdresse::nickname, &ImportExportAdresse::company,
      &ImportExportAdresse::company_title, &ImportExportAdresse::comments, &ImportExportAdresse::address,
      &ImportExportAdresse::street,   &ImportExportAdresse::city,     &ImportExportAdresse::state,
      &ImportExportAdresse::zip_code, &ImportExportAdresse::country,  &ImportExportAdresse::hphone,
      &ImportExportAdresse::wphone,   &ImportExportAdresse::fax,      &ImportExportAdresse::cphone,
      &ImportExportAdresse::pager,    &ImportExportAdresse::birthday, &ImportExportAdresse::url};
  for (int i = 0; i < 3; i++) {
    for (auto field : fields)
      EXPECT_STREQ((list.Item(i)->*field).String(), (back.Item(i)->*field).String()) << i;
    for (int e = 0; e < 3; e++)
      EXPECT_STREQ(list.Item(i)->email[e].String(), back.Item(i)->email[e].String()) << i << " " << e;
  }
  // A contact's one postal address goes out as its street.
  AdressesImportExportList street;
  auto* only = new ImportExportAdresse;
  only->name = "Cy";
  only->address = "9 Elm St";
  street.AddItem(only);
  ASSERT_TRUE(street.export_text(10, 0, &text));
  EXPECT_NE(std::string::npos, text.find("ADR:;;9 Elm St;;;;")) << text;
}

}  // namespace
