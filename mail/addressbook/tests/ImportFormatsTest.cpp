// The readers of the address-book formats, from texts in memory: tables of
// lines per format, line ends, encodings and what is refused or kept.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AdressesImportExportList.h"

namespace {

struct Read {
  std::vector<std::string> alerts;
  AdressesImportExportList list;
};

class ImportFormatsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    AdressesImportExportList::alerte = [this](const char* text) { fAlerts.push_back(text); };
  }
  void TearDown() override { AdressesImportExportList::alerte = nullptr; }

  // The records of `text` read as `format`, one string per record:
  // name|nickname|email0|email1|comments.
  std::vector<std::string> Records(int32 format, const std::string& text)
  {
    AdressesImportExportList list;
    list.import_data(format, text.data(), text.size(), "book.txt");
    return Summary(list);
  }

  static std::vector<std::string> Summary(const AdressesImportExportList& list)
  {
    std::vector<std::string> out;
    for (int32 i = 0; i < list.CountItems(); i++) {
      const ImportExportAdresse* r = list.Item(i);
      out.push_back(std::string(r->name.String()) + "|" + r->nickname.String() + "|" + r->email[0].String() +
                    "|" + r->email[1].String() + "|" + r->comments.String());
    }
    return out;
  }

  // The first record of `text` read as `format`.
  ImportExportAdresse* First(AdressesImportExportList* list, int32 format, const std::string& text)
  {
    list->import_data(format, text.data(), text.size(), "book.txt");
    return list->CountItems() > 0 ? list->Item(0) : nullptr;
  }

  std::vector<std::string> fAlerts;
};

using Rows = std::vector<std::string>;

// A literal with the NUL bytes it holds.
template <size_t N>
std::string Bytes(const char (&text)[N])
{
  return std::string(text, N - 1);
}

TEST_F(ImportFormatsTest, AsciiLines)
{
  struct Case {
    const char* line;
    Rows expected;
  } cases[] = {
      {"Ann Lee\t\tann@x.org\tmet at the fair", {"Ann Lee|Ann Lee|ann@x.org||met at the fair"}},
      {"Ann\tann@x.org", {"Ann|Ann|ann@x.org||"}},
      // Comments of one byte are dropped; two bytes are kept.
      {"Ann\t\tann@x.org\tX", {"Ann|Ann|ann@x.org||"}},
      {"Ann\t\tann@x.org\t&", {"Ann|Ann|ann@x.org||"}},
      {"Ann\t\tann@x.org\tok", {"Ann|Ann|ann@x.org||ok"}},
      {"Ann\t\t\tword", {"Ann|Ann|||word"}},
      {"Ann\t\tann@x.org\ta\tb", {"Ann|Ann|ann@x.org||a\tb"}},
      {"\tann@x.org", {"||ann@x.org||"}},
      // No separator, a blank line, a name-less and address-less line.
      {"no separators here", {}},
      {"", {}},
      {"\t\t\t", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, Records(9, std::string(c.line) + "\n")) << c.line;
}

TEST_F(ImportFormatsTest, LineEndsAndTheLastLine)
{
  EXPECT_EQ((Rows{"A|A|a@x||", "B|B|b@x||", "C|C|c@x||", "D|D|d@x||"}),
            Records(9, "A\t\ta@x\r\nB\t\tb@x\rC\t\tc@x\nD\t\td@x"));
  // A NUL after a CR belongs to the line end.
  EXPECT_EQ((Rows{"A|A|a@x||", "B|B|b@x||"}), Records(9, Bytes("A\t\ta@x\r\0B\t\tb@x\n")));
  EXPECT_TRUE(fAlerts.empty());
  // Elsewhere a NUL stops the reading, keeps what came before and says where.
  EXPECT_EQ((Rows{"A|A|a@x||"}), Records(9, Bytes("A\t\ta@x\nB\t\tb\0@x\nC\t\tc@x\n")));
  ASSERT_EQ(1u, fAlerts.size());
  EXPECT_NE(std::string::npos, fAlerts[0].find("line 2 (byte 12)")) << fAlerts[0];
  EXPECT_NE(std::string::npos, fAlerts[0].find("book.txt"));
}

TEST_F(ImportFormatsTest, Encodings)
{
  // A UTF-8 mark is skipped; a field that is not UTF-8 is Windows-1252.
  EXPECT_EQ((Rows{"Zoë|Zoë|z@x||"}), Records(9, "\xEF\xBB\xBFZo\xC3\xAB\t\tz@x\n"));
  EXPECT_EQ((Rows{"Zoë|Zoë|z@x||café €5"}), Records(9, "Zo\xEB\t\tz@x\tcaf\xE9 \x80" "5\n"));
  // UTF-16 is refused by name.
  EXPECT_EQ(Rows{}, Records(9, Bytes("\xFF\xFE" "A\0\t\0")));
  EXPECT_EQ(Rows{}, Records(10, Bytes("\xFE\xFF\0B")));
  ASSERT_EQ(2u, fAlerts.size());
  EXPECT_NE(std::string::npos, fAlerts[0].find("UTF-16LE"));
  EXPECT_NE(std::string::npos, fAlerts[1].find("UTF-16BE"));
  // Long lines are read whole.
  std::string comment(100000, 'c');
  Rows rows = Records(9, "Ann\t\ta@x\t" + comment + "\n");
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ("Ann|Ann|a@x||" + comment, rows[0]);
}

TEST_F(ImportFormatsTest, EmailerAndMailAndNews)
{
  const std::string emailer = "First name:\tLast name:\tDescription:\tInternet\tInternet\n";
  EXPECT_EQ((Rows{"Ann Lee|Ann Lee|a@x|b@x|desc"}), Records(0, emailer + "Ann\tLee\tdesc\ta@x\tb@x\textra\n"));
  // The writer's own lines: five columns, the last ended by the line end;
  // the joining blank is there also when the last name is empty.
  EXPECT_EQ((Rows{"Ann |Ann |a@x|a@x|desc"}), Records(0, emailer + "Ann\t\tdesc\ta@x\ta@x\n"));
  EXPECT_EQ(Rows{}, Records(0, emailer + "Ann\tLee\tdesc\n\n"));
  EXPECT_TRUE(fAlerts.empty());
  // The header check is a byte search, case included.
  EXPECT_EQ(Rows{}, Records(0, "first name:\tlast name:\nAnn\tLee\tdesc\ta@x\tb@x\t\n"));
  EXPECT_EQ(Rows{}, Records(0, ""));
  ASSERT_EQ(2u, fAlerts.size());
  EXPECT_EQ("It's not an Emailer Address Book !!!", fAlerts[0]);

  const std::string mn = "First name:\tLast name:\tEmail address:\tDescription:\r\n";
  EXPECT_EQ((Rows{"Ann Lee|Ann Lee|a@x||desc", "Bo |Bo |b@x||", "Cy |Cy |c@x||note"}),
            Records(4, mn + "Ann\tLee\ta@x\tdesc\tmore\r\nBo\t\tb@x\t\r\nCy\t\tc@x\tnote"));
  EXPECT_EQ(Rows{}, Records(4, "First name\tLast name\n"));
  EXPECT_EQ("It's not a Mail & News Address Book !!!", fAlerts.back());
}

TEST_F(ImportFormatsTest, EudoraNicknames)
{
  EXPECT_EQ((Rows{"Lee Ann||b@x||"}),
            Records(1, "alias bob b@x\n"
                       "note bob <name:Lee Ann><phone:555-1234><address:1 Main St><fax:556>\n"));
  AdressesImportExportList list;
  ImportExportAdresse* r = First(&list, 1, "alias bob b@x\nnote bob x <fax:9><phone:8>\n");
  ASSERT_NE(nullptr, r);
  EXPECT_STREQ("8", r->wphone.String());
  EXPECT_STREQ("9", r->fax.String());
  struct Case {
    const char* text;
    Rows expected;
  } cases[] = {
      // Several addresses, no address, a note before its alias.
      {"alias team a@x,b@x\n", {}},
      {"alias bob\n", {}},
      {"note bob <name:Bob Smith>\nalias bob b@x\n", {"bob||b@x||"}},
      // A name tag without its end leaves the name.
      {"alias bob b@x\nnote bob <name:Bob\n", {"bob||b@x||"}},
      // A second note no longer finds the renamed record.
      {"alias bob b@x\nnote bob <name:Bob>\nnote bob <name:Robert>\n", {"Bob||b@x||"}},
      {"alias \"Bob Smith\" b@x\n", {"\"Bob||Smith\" b@x||"}},
      {"# a comment\nalias ann a@x\n", {"ann||a@x||"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, Records(1, c.text)) << c.text;
}

TEST_F(ImportFormatsTest, LdifEntries)
{
  AdressesImportExportList list;
  const std::string text =
      "\n\ndn: cn=Ann Lee,mail=ann@x.org\nobjectclass: person\ncn: Ann Lee\nmail: ann@x.org\n"
      "description: meet at 10:30\no: Acme\ntitle: Boss\nlocality: Town\nst: ST\npostalcode: 12345\n"
      "countryname: Land\npostOfficeBox: Box 7\nstreetaddress: 1 Main St\nhomephone: 1\n"
      "telephonenumber: 2\nfacsimiletelephonenumber: 3\nxmozillanickname: annie\n\n\n"
      "dn: cn=Team\ncn: Team\nmember: cn=Ann Lee\nmail: team@x.org\n\n"
      "dn:: Y249Wm/Dqw==\ncn:: Wm/Dqw==\nmail: zoe@exa\n mple.org\nCN: Not Read\n";
  list.import_data(3, text.data(), text.size(), "book.ldif");
  EXPECT_EQ((Rows{"Ann Lee|annie|ann@x.org||meet at 10:30", "Team|Team|||", "Zoë|Zoë|zoe@example.org||"}),
            Summary(list));
  const ImportExportAdresse* ann = list.Item(0);
  EXPECT_STREQ("Acme", ann->company.String());
  EXPECT_STREQ("Boss", ann->company_title.String());
  EXPECT_STREQ("Town", ann->city.String());
  EXPECT_STREQ("ST", ann->state.String());
  EXPECT_STREQ("12345", ann->zip_code.String());
  EXPECT_STREQ("Land", ann->country.String());
  EXPECT_STREQ("Box 7", ann->address.String());
  EXPECT_STREQ("1 Main St", ann->street.String());
  EXPECT_STREQ("1", ann->hphone.String());
  EXPECT_STREQ("2", ann->wphone.String());
  EXPECT_STREQ("3", ann->fax.String());
  // Navigator's format reads nothing.
  EXPECT_EQ(Rows{}, Records(2, text));
}

TEST_F(ImportFormatsTest, OutlookExpress)
{
  const std::string header = "First name:\tLast name:\tEmail address:\n";
  // The address is the whole rest of the line, the writer's final tab and
  // further columns included; the name keeps its joining blank.
  EXPECT_EQ((Rows{"Ann |Ann |a@x\t||", "Ann Lee|Ann Lee|b@x\tmore\tcolumns||"}),
            Records(5, header + "Ann\t\ta@x\t\nAnn\tLee\tb@x\tmore\tcolumns\nshort\n"));
  EXPECT_EQ(Rows{}, Records(5, "Name\tEmail\nAnn\t\ta@x\t\n"));
  EXPECT_EQ("It's not an Outlook Express Address Book !!!", fAlerts.back());

  struct Case {
    const char* line;
    Rows expected;
  } cases[] = {
      {"Ann,a@x,1 Main St,Town,123,ST,Land,", {"Ann|Ann|a@x||"}},
      {"Ann,a@x,1 Main St,Town,123,ST,Land,extra,more", {"Ann|Ann|a@x||"}},
      {"Ann,a@x,1 Main St,Town,123,ST,Land", {}},
      {"\"Lee, Ann\",a@x,s,c,z,st,co,", {"Lee, Ann|Lee, Ann|a@x||"}},
      {"First name:\tLast name:\tEmail address:\t\n", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, Records(6, std::string(c.line) + "\n")) << c.line;
  AdressesImportExportList list;
  ImportExportAdresse* r = First(&list, 6, " Ann ,a@x,1 Main St,Town,123,ST,Land,\n");
  ASSERT_NE(nullptr, r);
  EXPECT_STREQ(" Ann ", r->name.String());
  EXPECT_STREQ("1 Main St", r->street.String());
  EXPECT_STREQ("Town", r->city.String());
  EXPECT_STREQ("123", r->zip_code.String());
  EXPECT_STREQ("ST", r->state.String());
  EXPECT_STREQ("Land", r->country.String());
}

// A row of 90 columns whose column n holds "c<n>", with `changes`.
std::string Row(char separator, const std::vector<std::pair<int, std::string>>& changes)
{
  std::vector<std::string> columns;
  for (int n = 1; n <= 90; n++)
    columns.push_back("c" + std::to_string(n));
  for (const auto& change : changes)
    columns[(size_t)change.first - 1] = change.second;
  std::string row;
  for (size_t i = 0; i < columns.size(); i++)
    row += (i > 0 ? std::string(1, separator) : "") + columns[i];
  return row;
}

TEST_F(ImportFormatsTest, OutlookColumnsByPosition)
{
  for (char separator : {',', '\t'}) {
    const int32 format = separator == ',' ? 7 : 8;
    AdressesImportExportList list;
    std::string text = "header line, skipped\n" + Row(separator, {}) + "\r\n";
    list.import_data(format, text.data(), text.size(), "contacts.csv");
    ASSERT_EQ(1, list.CountItems());
    const ImportExportAdresse* r = list.Item(0);
    EXPECT_STREQ("c2 c4", r->name.String());
    EXPECT_STREQ("", r->nickname.String());
    EXPECT_STREQ("c5", r->company.String());
    EXPECT_STREQ("c7", r->company_title.String());
    EXPECT_STREQ("c8 c9 c10", r->street.String());
    EXPECT_STREQ("c11", r->city.String());
    EXPECT_STREQ("c12", r->state.String());
    EXPECT_STREQ("c13", r->zip_code.String());
    EXPECT_STREQ("c14", r->country.String());
    EXPECT_STREQ("c30", r->fax.String());
    EXPECT_STREQ("c31", r->wphone.String());
    EXPECT_STREQ("c37", r->hphone.String());
    EXPECT_STREQ("c44", r->pager.String());
    EXPECT_STREQ("c53", r->birthday.String());
    EXPECT_STREQ("c57", r->email[0].String());
    EXPECT_STREQ("c59", r->email[1].String());
    EXPECT_STREQ("c87", r->url.String());
  }
  AdressesImportExportList list;
  // Quoted separators, quotes and line ends; blanks; brackets kept; an
  // empty first name; the last column read without a separator after it.
  std::string text = "h\n" +
                     Row(',', {{2, ""},
                               {4, "\"Lee, \"\"Ann\"\"\""},
                               {5, "  Acme  "},
                               {8, "\"1 Main St\nFloor 2\""},
                               {9, ""},
                               {31, "(555) 123"},
                               {87, ""}}) +
                     "\n" + "x,Bo,y,,z," + std::string(51, ',') + "bo@x";
  list.import_data(7, text.data(), text.size(), "contacts.csv");
  ASSERT_EQ(2, list.CountItems());
  EXPECT_STREQ("Lee, \"Ann\"", list.Item(0)->name.String());
  EXPECT_STREQ("  Acme", list.Item(0)->company.String());
  EXPECT_STREQ("1 Main St\nFloor 2 c10", list.Item(0)->street.String());
  EXPECT_STREQ("(555) 123", list.Item(0)->wphone.String());
  EXPECT_STREQ("", list.Item(0)->url.String());
  EXPECT_STREQ("Bo", list.Item(1)->name.String());
  EXPECT_STREQ("bo@x", list.Item(1)->email[0].String());
  // The writer's own header: two columns.
  EXPECT_EQ((Rows{"Ann||a@x||", "Lee, Bo||b@x||"}), Records(7, "Name,Email address\nAnn,a@x\n\"Lee, Bo\",b@x\n"));
  EXPECT_EQ((Rows{"Ann||a@x||"}), Records(8, "name\temail address\r\nAnn\ta@x\r\n\t\r\n"));
  // The header is skipped even when it holds a contact.
  EXPECT_EQ(Rows{}, Records(7, Row(',', {})));
}

TEST_F(ImportFormatsTest, EveryTruncationKeepsTheRecordsBeforeIt)
{
  const char* files[] = {"export-emailer.txt",   "export-eudora.txt",  "export-navigator.txt",
                         "export-communicator.txt", "export-mail-news.txt", "export-outlook-express.txt",
                         "export-outlook-express.txt", "export-outlook-csv.txt", "export-outlook-tsv.txt",
                         "export-ascii.txt"};
  for (int32 format = 0; format < 10; format++) {
    std::ifstream in(std::string(ADDRESSBOOK_TEST_DATA) + "/import-export/" + files[format], std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    const Rows whole = Records(format, text);
    for (size_t cut = 0; cut < text.size(); cut++) {
      Rows part = Records(format, text.substr(0, cut));
      ASSERT_LE(part.size(), whole.size()) << format << " " << cut;
      // Only the record the cut falls in may differ.
      for (size_t i = 0; i + 1 < part.size(); i++)
        ASSERT_EQ(whole[i], part[i]) << format << " " << cut;
    }
  }
}

}  // namespace
