// The writers of the address-book formats: golden files, line ends by
// platform, random contacts through every writable format and back, and
// Python's csv and vobject modules reading our files and writing theirs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "AdressesImportExportList.h"

namespace {

// Checks the address-book writers by passing contacts through export_text and judging the text in
// three ways: against stored files, by reading it back with import_data, and by handing it to
// Python scripts whose printed rows are compared. The Python tests also go the other way, with a
// script writing a file that import_data must read. Formats and platforms are plain numbers, and
// the tables of names and flags must stay matched to them. The fixture gives each test a scratch
// folder and collects the alerts raised, so a test can demand that there were none.
std::string DataPath(const std::string& name) { return std::string(ADDRESSBOOK_TEST_DATA) + "/import-export/" + name; }

// Reads in binary, so carriage returns reach the comparisons untouched. A file that can't be
// opened gives an empty string, not an error.
std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
  std::ofstream(path, std::ios::binary) << bytes;
}

// Steps past each replacement before searching on, so a replacement that holds the searched text
// isn't found again: turning "\n" into "\r\n" in "a\nb" matches at 1 and goes on from 3. The
// searched text must not be empty, since that matches at every place.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// The system's Python, which has the Debian packages' modules.
std::string PythonProgram() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

// Runs a Python script with the arguments; its standard output.
bool Python(const std::string& script, const std::vector<std::string>& arguments, std::string* output)
{
  char folder[] = "/tmp/io-python-XXXXXX";
  if (mkdtemp(folder) == nullptr)
    return false;
  // A script file spares the script from shell quoting. The arguments are only wrapped in single
  // quotes, so none of them may contain one; a tab passes as it is.
  std::string path = std::string(folder) + "/script.py";
  WriteFile(path, script);
  std::string command = PythonProgram() + " " + path;
  for (const std::string& argument : arguments)
    command += " '" + argument + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return false;
  char buffer[4096];
  output->clear();
  for (size_t got; (got = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
    output->append(buffer, got);
  // pclose waits for the script and gives its exit status. An uncaught Python exception makes that
  // non-zero, so the call fails even when some output came first.
  int status = pclose(pipe);
  std::remove(path.c_str());
  // remove deletes a folder only when it is empty, so the script has to go first.
  std::remove(folder);
  return status == 0;
}

// Asks the same interpreter that Python() runs, since another one could have other modules. The
// import error is kept out of the test's output.
bool HasVobject() { return std::system((PythonProgram() + " -c 'import vobject' 2>/dev/null").c_str()) == 0; }

class ExportFormatsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The hook is static and captures this fixture, so TearDown has to clear it before the fixture
    // is destroyed.
    AdressesImportExportList::alerte = [this](const char* text) { fAlerts.push_back(text); };
    char folder[] = "/tmp/io-export-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    fFolder = folder;
  }
  void TearDown() override
  {
    AdressesImportExportList::alerte = nullptr;
    std::system(("rm -rf '" + fFolder + "'").c_str());
  }

  // Two contacts: one with every field, one with a name and an address.
  static void Sample(AdressesImportExportList* list)
  {
    auto* full = new ImportExportAdresse;
    full->name = "Ann Lee";
    full->nickname = "annie";
    full->email[0] = "ann@x.org";
    full->company = "Acme";
    full->company_title = "Boss";
    full->comments = "met at the fair";
    full->address = "Box 7";
    full->city = "Town";
    full->state = "ST";
    full->zip_code = "12345";
    full->country = "Land";
    full->hphone = "1";
    full->wphone = "2";
    full->fax = "3";
    full->pager = "4";
    full->birthday = "1970-01-01";
    full->url = "http://x.org/";
    list->AddItem(full);
    // The other fields stay unset, so the writers also have to cope with missing values.
    auto* small = new ImportExportAdresse;
    small->name = "Bo";
    small->email[0] = "bo@x.org";
    list->AddItem(small);
  }

  std::vector<std::string> fAlerts;
  std::string fFolder;
};

TEST_F(ExportFormatsTest, GoldenFilesAndLineEnds)
{
  AdressesImportExportList list;
  Sample(&list);
  // Indexed by format number. Formats 5 and 6 share one stored file, so both must write the same
  // bytes.
  const char* names[] = {"emailer", "eudora", "navigator", "communicator", "mail-news", "outlook-express",
                         "outlook-express", "outlook-csv", "outlook-tsv", "ascii", "vcard"};
  // With the variable set, the stored files are rewritten from the present output and the
  // comparison below then reads them back, so a run in this mode proves nothing about the writers.
  const bool update = getenv("PARLEC_WRITE_GOLDEN") != nullptr;
  for (int32 format = 0; format < kImportExportFormats; format++) {
    std::string lf;
    ASSERT_TRUE(list.export_text(format, 0, &lf));
    std::string golden = DataPath(std::string("export-") + names[format] + ".txt");
    if (update)
      WriteFile(golden, lf);
    EXPECT_EQ(ReadFile(golden), lf) << names[format];
    // The other platforms differ only in their line ends (vCards keep
    // theirs).
    for (int32 platform : {1, 2}) {
      std::string text;
      ASSERT_TRUE(list.export_text(format, platform, &text));
      std::string expected = format == 10 ? lf : Replaced(lf, "\n", terminateur_plateformes[platform]);
      EXPECT_EQ(expected, text) << names[format] << " platform " << platform;
    }
  }
  std::string text;
  // Formats run from 0 to 10 and platforms from 0 to 2; the numbers just outside are refused.
  EXPECT_FALSE(list.export_text(11, 0, &text));
  EXPECT_FALSE(list.export_text(0, 3, &text));
  EXPECT_FALSE(list.export_text(0, -1, &text));
}

// A random text of the alphabet, without blanks at its ends.
std::string RandomText(std::mt19937& random, const std::vector<std::string>& alphabet, size_t most)
{
  // The length counts picks from the alphabet, not bytes: 20 picks of "日" make 60 bytes. Trimming
  // takes blanks only, so a rich text may still begin or end with a line break, and a text of
  // nothing but blanks becomes "x" so that no field is empty.
  std::string text;
  size_t length = 1 + random() % most;
  for (size_t i = 0; i < length; i++)
    text += alphabet[random() % alphabet.size()];
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  while (!text.empty() && text.front() == ' ')
    text.erase(0, 1);
  return text.empty() ? "x" : text;
}

TEST_F(ExportFormatsTest, RandomContactsSurviveEachWritableFormat)
{
  std::vector<std::string> plain = {"a", "b", "Z", "q", "0", "7", " ", ".", "-", "'", "&", "é", "日", "ß"};
  std::vector<std::string> rich = plain;
  for (const char* more : {",", "\"", "\n", "\r\n", ";", ":", "<", ">"})
    rich.push_back(more);
  // The flags say which fields are compared after the round trip; the name and first address are
  // compared for each format listed. A field the format doesn't bring back unchanged has its flag
  // off.
  struct Carried {
    int32 format;
    bool rich;  // quoted formats carry separators, quotes and line ends
    bool comments, company, more;
  } formats[] = {{0, false, true, false, false}, {3, false, false, true, true}, {4, false, true, false, false},
                 {5, false, false, false, false}, {7, true, false, false, false}, {8, true, false, false, false},
                 {9, false, true, false, false}, {10, false, false, true, false}};
  for (const Carried& carried : formats) {
    // A fixed seed for each format makes a failure repeatable and keeps one format's contacts
    // independent of the others in the table.
    std::mt19937 random(1234 + (unsigned)carried.format);
    AdressesImportExportList list;
    for (int i = 0; i < 1000; i++) {
      auto* r = new ImportExportAdresse;
      // Only the name draws on the rich alphabet; the other random fields stay plain in each
      // format.
      const auto& alphabet = carried.rich ? rich : plain;
      r->name = RandomText(random, alphabet, 20).c_str();
      r->nickname = RandomText(random, plain, 10).c_str();
      // The running number makes each address different, so a lost or swapped contact shows at its
      // index.
      r->email[0] = ("user" + std::to_string(i) + "@example.org").c_str();
      r->comments = RandomText(random, plain, 40).c_str();
      r->company = RandomText(random, plain, 15).c_str();
      r->company_title = RandomText(random, plain, 15).c_str();
      r->city = RandomText(random, plain, 15).c_str();
      r->wphone = RandomText(random, plain, 15).c_str();
      list.AddItem(r);
    }
    std::string text;
    ASSERT_TRUE(list.export_text(carried.format, 2, &text));
    AdressesImportExportList back;
    back.import_data(carried.format, text.data(), text.size(), "random");
    // Equal counts come first, because the loop below takes the same index from both lists.
    ASSERT_EQ(list.CountItems(), back.CountItems()) << carried.format;
    for (int32 i = 0; i < list.CountItems(); i++) {
      const ImportExportAdresse* a = list.Item(i);
      const ImportExportAdresse* b = back.Item(i);
      // The tab-separated books of other mailers split the name into two
      // columns and join them with a blank, the empty last one included;
      // Outlook Express's address is the rest of its line, the writer's
      // final tab included; ASCII lines drop comments of one byte.
      const bool two_columns = carried.format == 0 || carried.format == 4 || carried.format == 5;
      // For the two-column formats "Bo" is expected back as "Bo ", with the joining blank still
      // there.
      std::string name = std::string(a->name.String()) + (two_columns ? " " : "");
      std::string email = std::string(a->email[0].String()) + (carried.format == 5 ? "\t" : "");
      ASSERT_EQ(name, b->name.String()) << carried.format << " " << i;
      ASSERT_EQ(email, b->email[0].String()) << carried.format << " " << i;
      if (carried.comments) {
        std::string comments = a->comments.String();
        // The limit is in bytes: a comment "a" is expected back empty, while "é", two bytes in
        // UTF-8, is kept.
        if (carried.format == 9 && comments.size() < 2)
          comments.clear();
        ASSERT_EQ(comments, b->comments.String()) << carried.format << " " << i;
      }
      if (carried.company) {
        ASSERT_STREQ(a->company.String(), b->company.String()) << carried.format << " " << i;
        ASSERT_STREQ(a->company_title.String(), b->company_title.String()) << carried.format << " " << i;
      }
      if (carried.more) {
        ASSERT_STREQ(a->nickname.String(), b->nickname.String()) << i;
        ASSERT_STREQ(a->city.String(), b->city.String()) << i;
        ASSERT_STREQ(a->wphone.String(), b->wphone.String()) << i;
      }
    }
  }
  // Eudora's nicknames file keeps the address under the name with "_" for
  // its blanks.
  AdressesImportExportList list;
  Sample(&list);
  std::string text;
  ASSERT_TRUE(list.export_text(1, 0, &text));
  AdressesImportExportList back;
  back.import_data(1, text.data(), text.size(), "nicknames");
  ASSERT_EQ(2, back.CountItems());
  EXPECT_STREQ("Ann_Lee", back.Item(0)->name.String());
  EXPECT_STREQ("ann@x.org", back.Item(0)->email[0].String());
  // Covers the reads of the random contacts above as well as the nicknames file.
  EXPECT_TRUE(fAlerts.empty());
}

TEST_F(ExportFormatsTest, PythonCsvReadsOursAndWritesWhatWeRead)
{
  AdressesImportExportList list;
  // Each name holds something a careless writer would break: the separator, quotes, a line break,
  // outer blanks or a tab.
  const char* names[] = {"Lee, Ann", "Bo \"the second\"", "Cy\nand Dee", " spaced ", "tab\there"};
  for (const char* name : names) {
    auto* r = new ImportExportAdresse;
    r->name = name;
    r->email[0] = "x@example.org";
    list.AddItem(r);
  }
  const char* script =
      "import csv, sys\n"
      "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
      "    for row in csv.reader(f, delimiter=sys.argv[2]):\n"
      "        print(repr(row))\n";
  for (int32 format : {7, 8}) {
    for (int32 platform = 0; platform < 3; platform++) {
      std::string text, output;
      ASSERT_TRUE(list.export_text(format, platform, &text));
      std::string path = fFolder + "/export.csv";
      WriteFile(path, text);
      ASSERT_TRUE(Python(script, {path, format == 7 ? "," : "\t"}, &output));
      std::string expected = format == 7 ? "['Name', 'Email address']\n" : "['Name\\tEmail address']\n";
      expected = "['Name', 'Email address']\n";
      for (const char* name : names) {
        std::string repr = name;
        // Imitates how Python's repr prints a line break and a tab, so the name "Cy\nand Dee" is
        // expected as 'Cy\nand Dee' with a visible backslash. The break inside the name stays a
        // plain "\n" for each platform; only the ends of rows may differ. A name with a single
        // quote or backslash would need more than this.
        repr = Replaced(Replaced(repr, "\n", "\\n"), "\t", "\\t");
        expected += "['" + repr + "', 'x@example.org']\n";
      }
      EXPECT_EQ(expected, output) << format << " " << platform;
    }
  }
  // Python writes 90 columns with quoting where needed; we read them by
  // position.
  const char* writer =
      "import csv, sys\n"
      "rows = [['h%d' % n for n in range(1, 91)]]\n"
      "row = ['c%d' % n for n in range(1, 91)]\n"
      "row[1] = 'Lee, \"Ann\"'; row[3] = ''; row[7] = 'line one\\nline two'; row[56] = 'ann@x.org'\n"
      "rows.append(row)\n"
      "with open(sys.argv[1], 'w', newline='', encoding='utf-8') as f:\n"
      "    csv.writer(f, delimiter=sys.argv[2]).writerows(rows)\n";
  for (int32 format : {7, 8}) {
    std::string path = fFolder + "/python.csv", output;
    ASSERT_TRUE(Python(writer, {path, format == 7 ? "," : "\t"}, &output));
    std::string text = ReadFile(path);
    AdressesImportExportList read;
    read.import_data(format, text.data(), text.size(), "python.csv");
    // Two rows were written, but the first holds the headings and must not become a contact.
    ASSERT_EQ(1, read.CountItems());
    EXPECT_STREQ("Lee, \"Ann\"", read.Item(0)->name.String());
    // The script's indexes count from 0 and its cell texts from 1, so row[7] is the eighth column.
    // The street joins columns 8, 9 and 10 with blanks and keeps the line break inside the first.
    EXPECT_STREQ("line one\nline two c9 c10", read.Item(0)->street.String());
    EXPECT_STREQ("ann@x.org", read.Item(0)->email[0].String());
    EXPECT_STREQ("c87", read.Item(0)->url.String());
  }
}

TEST_F(ExportFormatsTest, PythonVobjectReadsOurCardsAndWritesWhatWeRead)
{
  if (!HasVobject())
    GTEST_SKIP() << "python3-vobject is not installed";
  AdressesImportExportList list;
  // The comma in the second name has to survive as text, and the third name checks that letters
  // outside ASCII pass as UTF-8.
  const char* names[] = {"Ann Lee", "Lee, Bo", "Zoë Ünal"};
  for (int i = 0; i < 3; i++) {
    auto* r = new ImportExportAdresse;
    r->name = names[i];
    r->email[0] = (std::string("p") + std::to_string(i) + "@x.org").c_str();
    r->company = i == 2 ? "Café Ltd" : "Acme";
    r->company_title = "Boss";
    list.AddItem(r);
  }
  std::string text, output;
  ASSERT_TRUE(list.export_text(10, 0, &text));
  std::string path = fFolder + "/cards.vcf";
  WriteFile(path, text);
  // The fields are joined with "|", which none of the values contain, so each printed line splits
  // in only one way.
  const char* reader =
      "import sys, vobject\n"
      "for card in vobject.readComponents(open(sys.argv[1], encoding='utf-8').read()):\n"
      "    print('|'.join([card.fn.value, card.email.value, ';'.join(card.org.value), card.title.value]))\n";
  ASSERT_TRUE(Python(reader, {path}, &output));
  EXPECT_EQ("Ann Lee|p0@x.org|Acme|Boss\nLee, Bo|p1@x.org|Acme|Boss\nZoë Ünal|p2@x.org|Café Ltd|Boss\n", output);

  // The full name goes into the family part with an empty given part, and the organisation has two
  // parts. The semicolon in the last name also separates the parts of a vCard value, so reading
  // depends on its escape being undone.
  const char* writer =
      "import sys, vobject\n"
      "out = open(sys.argv[1], 'w', encoding='utf-8', newline='')\n"
      "for n, name in enumerate(['Ann Lee', 'Lee, Bo', 'Zoë; Ünal']):\n"
      "    c = vobject.vCard()\n"
      "    c.add('n').value = vobject.vcard.Name(family=name, given='')\n"
      "    c.add('fn').value = name\n"
      "    e = c.add('email'); e.value = 'p%d@x.org' % n; e.type_param = 'INTERNET'\n"
      "    c.add('org').value = ['Acme, Inc.', 'Sales']\n"
      "    c.add('title').value = 'Boss'\n"
      "    t = c.add('tel'); t.value = '555'; t.type_param = 'WORK'\n"
      "    out.write(c.serialize())\n";
  ASSERT_TRUE(Python(writer, {path}, &output));
  text = ReadFile(path);
  AdressesImportExportList read;
  read.import_data(10, text.data(), text.size(), "cards.vcf");
  ASSERT_EQ(3, read.CountItems());
  const char* back[] = {"Ann Lee", "Lee, Bo", "Zoë; Ünal"};
  for (int i = 0; i < 3; i++) {
    EXPECT_STREQ(back[i], read.Item(i)->name.String());
    EXPECT_EQ("p" + std::to_string(i) + "@x.org", std::string(read.Item(i)->email[0].String()));
    // Only the first part of the organisation becomes the company; its comma is text and doesn't
    // cut it short.
    EXPECT_STREQ("Acme, Inc.", read.Item(i)->company.String());
    EXPECT_STREQ("Boss", read.Item(i)->company_title.String());
    // The number was written with the type WORK, which is what brings it to this field.
    EXPECT_STREQ("555", read.Item(i)->wphone.String());
  }
  // The streamed text is evaluated only when the check fails, so the first alert is read only when
  // there is one.
  EXPECT_TRUE(fAlerts.empty()) << fAlerts[0];
}

}  // namespace
