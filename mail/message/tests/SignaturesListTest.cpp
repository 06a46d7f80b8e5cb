// The signatures list and its settings file, the random choice, the list's
// lock under concurrent readers and writers, and the stationery list built
// from the stationery folder with its menus.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "File.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "MessageTestFolder.h"
#include "ParlecGlobals.h"
#include "ParlecSignatures.h"

namespace {

// An absent field comes back as "<missing>", so a failed lookup shows up in the test output as a
// readable mismatch and no string is built from a null pointer.
std::string Str(const BMessage& message, const char* name)
{
  const char* text = nullptr;
  return message.FindString(name, &text) == B_OK ? text : "<missing>";
}

int32 Int32(const BMessage& message, const char* name)
{
  // The preset -99 is a number no test here expects, so a lookup that leaves it alone fails the
  // comparison and cannot pass for a stored 0.
  int32 value = -99;
  message.FindInt32(name, &value);
  return value;
}

int8 Int8(const BMessage& message, const char* name)
{
  int8 value = -99;
  message.FindInt8(name, &value);
  return value;
}

constexpr const char* kSettings = "/boot/home/config/settings/Vandoral/Parlec";
constexpr const char* kStationery = "/boot/home/config/settings/Vandoral/Parlec/ParlecBox/Stationery";

class SignaturesListTest : public MessageTestFolder {
protected:
  void SetUp() override
  {
    MessageTestFolder::SetUp();
    // Creating the stationery folder creates the settings folder above it as well. Both have to
    // exist before the two BDirectory globals are set to them.
    std::filesystem::create_directories(Real(kStationery));
    dossier_settings.SetTo(kSettings);
    dossier_stationery.SetTo(kStationery);
  }

  void TearDown() override
  {
    // Deleting the signatures list saves it, as the round trip test relies on, so it goes while
    // dossier_settings still points at the folder and before the base class tears down. A test
    // that never made a list leaves null here, and deleting null does nothing.
    delete liste_signatures;
    liste_signatures = nullptr;
    delete liste_stationery;
    liste_stationery = nullptr;
    dossier_settings = BDirectory();
    dossier_stationery = BDirectory();
    MessageTestFolder::TearDown();
  }

  static std::string FilePath() { return std::string(kSettings) + "/ParlecSignatures"; }

  // Writes the header message and the records, one after another.
  static void WriteFile(const BMessage& header, const std::vector<BMessage>& records)
  {
    // B_ERASE_FILE drops whatever an earlier save left. The messages are then flattened back to
    // back with no separator, the layout ReadFile walks through.
    BFile file(FilePath().c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
    header.Flatten(&file);
    for (const BMessage& record : records)
      record.Flatten(&file);
  }

  // The count is written as given and never compared with the records, which lets a test announce
  // more records than the file holds.
  static BMessage Header(const char* version, int32 count)
  {
    BMessage header('SIGE');
    header.AddString("SIGE:signature", version);
    header.AddInt32("SIGE:nb", count);
    return header;
  }

  static BMessage Record(const char* name, const char* text, int8 fortune, int8 random)
  {
    // The record is produced by SignatureData::sauve itself, so a handmade file has the same
    // fields as one saved by the list.
    SignatureData data(name, text, fortune, random);
    BMessage record;
    data.sauve(&record);
    return record;
  }

  // The messages of the file, the header first.
  static std::vector<BMessage> ReadFile()
  {
    std::ifstream in(Real(FilePath()), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<BMessage> messages;
    size_t offset = 0;
    // Each round unflattens one message at the offset and steps over its flattened size: if the
    // header took 80 bytes, the first record would be read at 80. Bytes that do not form a message
    // end the walk, and the messages read so far are returned.
    while (offset < bytes.size()) {
      BMessage message;
      if (message.Unflatten(bytes.data() + offset) != B_OK)
        break;
      messages.push_back(message);
      offset += size_t(message.FlattenedSize());
    }
    return messages;
  }

  // Goes through count_signatures and get_signature, so it gives the names in list order and uses
  // the global list, which must exist when get_signature is reached.
  static std::vector<std::string> Names()
  {
    std::vector<std::string> names;
    for (int32 i = 0; i < count_signatures(); i++)
      names.push_back(get_signature(i)->nom.Text());
    return names;
  }

  // A message file in the stationery folder, with a display name unless
  // `name` is null.
  static entry_ref Stationery(const std::string& file, const char* name)
  {
    std::string path = std::string(kStationery) + "/" + file;
    std::ofstream(Real(path), std::ios::binary) << "Subject: s\r\n\r\nbody\r\n";
    entry_ref ref = RefOf(path);
    if (name != nullptr) {
      // The display name is set through a mail object opened on the file, which is gone again
      // before the ref is returned. With a null name the step is skipped, and the list then finds
      // the file under the empty name.
      ParlecMail mail(&ref);
      mail.set_name(name);
    }
    return ref;
  }

  static std::vector<std::string> MenuLabels(BMenu* menu, uint32 code)
  {
    std::vector<std::string> labels;
    for (int32 i = 0; i < menu->CountItems(); i++) {
      BMenuItem* item = menu->ItemAt(i);
      // Checks while it collects: an item must carry the requested code and a message without any
      // field, so the receiver has to identify the entry by the item and not by message data.
      EXPECT_EQ(code, item->Message()->what);
      EXPECT_EQ(0, item->Message()->CountNames(B_ANY_TYPE));
      labels.push_back(item->Label());
    }
    return labels;
  }
};

TEST_F(SignaturesListTest, WithoutAFileTheListIsEmptyAndAnEmptySaveWritesTheHeaderOnly)
{
  liste_signatures = new SignaturesList;
  EXPECT_EQ(0, count_signatures());
  EXPECT_FALSE(std::filesystem::exists(Real(FilePath())));
  // An explicit save of an empty list still creates the file, with a count of 0 and no record
  // after the header. No ".backup" file may be left beside it.
  liste_signatures->sauve_liste();
  std::vector<BMessage> messages = ReadFile();
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ(uint32('SIGE'), messages[0].what);
  EXPECT_EQ("PARLEC1.0F1-S", Str(messages[0], "SIGE:signature"));
  EXPECT_EQ(0, Int32(messages[0], "SIGE:nb"));
  EXPECT_FALSE(std::filesystem::exists(Real(FilePath() + ".backup")));
}

TEST_F(SignaturesListTest, RecordsRoundTripWithEmptyFieldsLeftOutAndFlagsKept)
{
  liste_signatures = new SignaturesList;
  liste_signatures->ajouter(new SignatureData("work", "Ann\nExample Ltd", 0, 1));
  // 7 and -2 show that both flags are kept as signed bytes and not reduced to 0 or 1. The empty
  // name and text must come back as empty strings although their fields are not written.
  liste_signatures->ajouter(new SignatureData("", "", 7, -2));
  liste_signatures->ajouter(new SignatureData("caf\xc3\xa9", "line", 1, 0));
  delete liste_signatures;  // saves
  liste_signatures = nullptr;

  std::vector<BMessage> messages = ReadFile();
  ASSERT_EQ(4u, messages.size());
  EXPECT_EQ(3, Int32(messages[0], "SIGE:nb"));
  // Index 0 is the header, so messages[2] is the second signature, the one with the empty fields.
  EXPECT_EQ(uint32('SIGN'), messages[2].what);
  EXPECT_FALSE(messages[2].HasString("SIGN:nom"));
  EXPECT_FALSE(messages[2].HasString("SIGN:signature"));
  EXPECT_EQ(7, Int8(messages[2], "SIGN:fortune"));

  liste_signatures = new SignaturesList;
  ASSERT_EQ(3, count_signatures());
  EXPECT_EQ((std::vector<std::string>{"work", "", "caf\xc3\xa9"}), Names());
  EXPECT_STREQ("Ann\nExample Ltd", get_signature(0)->signature.Text());
  EXPECT_STREQ("", get_signature(1)->signature.Text());
  EXPECT_EQ(7, get_signature(1)->fortune);
  EXPECT_EQ(-2, get_signature(1)->include_random);
  EXPECT_EQ(1, get_signature(2)->fortune);
  EXPECT_EQ(0, get_signature(2)->include_random);
}

TEST_F(SignaturesListTest, ACountLargerThanTheRecordsLoadsThoseThereAndSaysSoOnce)
{
  // The header announces three records and two follow. Loading has to keep those two and stop
  // there, with nothing printed to standard output.
  WriteFile(Header("PARLEC1.0F1-S", 3), {Record("a", "A", 0, 1), Record("b", "B", 0, 1)});
  testing::internal::CaptureStdout();
  liste_signatures = new SignaturesList;
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), Names());
  EXPECT_EQ("", out);
}

TEST_F(SignaturesListTest, AnotherVersionLoadsNothingKeepsTheFileAndIsReplacedOnSave)
{
  // The variants differ from the accepted version by letter case, by a missing last character and
  // by a trailing space, so the comparison must be exact over the whole string.
  for (const char* version : {"PARLEC1.0F1-s", "PARLEC1.0F1-", "PARLEC1.0F1-S "}) {
    SCOPED_TRACE(version);
    // The file is written anew in each round, because the save at the end of the round before left
    // one with the accepted version.
    WriteFile(Header(version, 1), {Record("a", "A", 0, 1)});
    liste_signatures = new SignaturesList;
    EXPECT_EQ(0, count_signatures());
    EXPECT_TRUE(std::filesystem::exists(Real(FilePath())));
    liste_signatures->ajouter(new SignatureData("new", "N", 0, 1));
    // Loading left the foreign file alone; it is this delete, which saves the list, that replaces
    // it. The result holds the header and the new record, and nothing of the old "a".
    delete liste_signatures;
    liste_signatures = nullptr;
    std::vector<BMessage> messages = ReadFile();
    ASSERT_EQ(2u, messages.size());
    EXPECT_EQ("PARLEC1.0F1-S", Str(messages[0], "SIGE:signature"));
    EXPECT_EQ("new", Str(messages[1], "SIGN:nom"));
  }
}

TEST_F(SignaturesListTest, AnUnreadableHeaderRemovesTheFile)
{
  // Unlike a header with another version, which leaves the file in place, bytes that cannot be
  // read as a message make the constructor delete the file.
  std::ofstream(Real(FilePath()), std::ios::binary) << "not a message at all";
  liste_signatures = new SignaturesList;
  EXPECT_EQ(0, count_signatures());
  EXPECT_FALSE(std::filesystem::exists(Real(FilePath())));
}

TEST_F(SignaturesListTest, LookupsFindTheFirstOfEqualNamesExactly)
{
  liste_signatures = new SignaturesList;
  auto* first = new SignatureData("Home", "1", 0, 1);
  liste_signatures->ajouter(new SignatureData("work", "0", 0, 1));
  liste_signatures->ajouter(first);
  liste_signatures->ajouter(new SignatureData("Home", "2", 0, 1));
  // The list is work, Home, Home, so the search must give index 1 and the object added first, not
  // the later one. Names differing in case do not match, and an index past either end gives null.
  EXPECT_EQ(first, retourne_signature("Home"));
  EXPECT_EQ(1, recherche_signature("Home"));
  EXPECT_EQ(-1, recherche_signature("home"));
  EXPECT_EQ(nullptr, retourne_signature("HOME"));
  EXPECT_EQ(nullptr, get_signature(count_signatures()));
  EXPECT_EQ(nullptr, get_signature(-1));
}

TEST_F(SignaturesListTest, ARemovedSignatureStaysValidButIsNeitherFoundNorSaved)
{
  liste_signatures = new SignaturesList;
  auto* kept = new SignatureData("gone", "text", 0, 1);
  liste_signatures->ajouter(kept);
  liste_signatures->ajouter(new SignatureData("stays", "", 0, 1));
  // retirer takes the signature out of the lookups and out of later saves but does not free it, so
  // the pointer can still be used below.
  liste_signatures->retirer(kept);
  EXPECT_EQ(-1, recherche_signature("gone"));
  // An editor holding it still reads and writes a live object.
  kept->signature = "changed";
  EXPECT_STREQ("gone", kept->nom.Text());
  liste_signatures->sauve_liste();
  std::vector<BMessage> messages = ReadFile();
  ASSERT_EQ(2u, messages.size());
  EXPECT_EQ("stays", Str(messages[1], "SIGN:nom"));
}

TEST_F(SignaturesListTest, RandomDrawsUniformlyAmongTheMarkedOrAll)
{
  // Without any list, and with an empty one, the draw gives null and does not fail.
  EXPECT_EQ(nullptr, random_signature());
  liste_signatures = new SignaturesList;
  EXPECT_EQ(nullptr, random_signature());
  // Its random flag is 0, yet it is drawn while nothing in the list is marked. Once marked
  // signatures are added, it must no longer come up.
  liste_signatures->ajouter(new SignatureData("only", "", 0, 0));
  for (int i = 0; i < 50; i++)
    EXPECT_STREQ("only", random_signature()->nom.Text());

  // Four marked, one not: each marked one comes about a quarter of the
  // time (the bounds are more than ten standard deviations wide).
  for (const char* name : {"a", "b", "c", "d"})
    liste_signatures->ajouter(new SignatureData(name, "", 0, 1));
  std::map<std::string, int> drawn;
  for (int i = 0; i < 10000; i++)
    drawn[random_signature()->nom.Text()]++;
  EXPECT_EQ(0, drawn.count("only"));
  for (const char* name : {"a", "b", "c", "d"}) {
    // With 10000 draws and a chance of 1/4, the expected count is 2500 and the standard deviation
    // is the root of 1875, about 43. The bounds lie 500 away, so a sound generator practically
    // never fails here.
    EXPECT_GT(drawn[name], 2000) << name;
    EXPECT_LT(drawn[name], 3000) << name;
  }
}

TEST_F(SignaturesListTest, ReadersAndWritersShareTheListSafely)
{
  liste_signatures = new SignaturesList;
  for (int i = 0; i < 8; i++)
    liste_signatures->ajouter(new SignatureData(("s" + std::to_string(i)).c_str(), "text", 0, 1));
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      // The lock is held over the count and the reads that follow, otherwise a signature could be
      // removed between them and get_signature(i) would give null.
      std::lock_guard<SignaturesList> hold(*liste_signatures);
      for (int32 i = 0; i < count_signatures(); i++)
        EXPECT_NE(nullptr, get_signature(i)->nom.Text());
      // Both calls run while this thread already holds the list's lock, so any locking they do
      // themselves has to nest.
      random_signature();
      retourne_signature("s3");
    }
  });
  for (int round = 0; round < 300; round++) {
    auto* added = new SignatureData("x", "y", 0, 1);
    liste_signatures->ajouter(added);
    {
      // Changing a text in place needs the same lock as changing the list, because the reader may
      // be looking at this signature's strings at that moment.
      std::lock_guard<SignaturesList> hold(*liste_signatures);
      added->signature = "changed in place";
    }
    liste_signatures->retirer(added);
  }
  // The reader must be stopped and joined before the test ends, since TearDown deletes the list it
  // uses. Each round removes what it added, so the first eight remain.
  stop = true;
  reader.join();
  EXPECT_EQ(8, count_signatures());
}

TEST_F(SignaturesListTest, StationeryListsEveryFileByItsDisplayName)
{
  liste_stationery = new StationeryList;
  liste_stationery->charge_liste();
  EXPECT_EQ(0, count_stationery());
  BMenu menu("stationery");
  // An item from before has to disappear even when the list is empty and there is nothing to put
  // in its place.
  menu.AddItem(new BMenuItem("stale", new BMessage('xxxx')));
  liste_stationery->update_menu(&menu, 'nmwi');
  EXPECT_EQ(0, menu.CountItems());

  entry_ref first = Stationery("one", "Thanks");
  Stationery("two", "Thanks");
  Stationery("bare", nullptr);
  liste_stationery->charge_liste();
  liste_stationery->charge_liste();  // reloading does not add twice
  ASSERT_EQ(3, count_stationery());
  EXPECT_EQ(nullptr, get_stationery(count_stationery()));
  // Folder order decides which of two equal names comes first.
  int32 index = recherche_stationery("Thanks");
  ASSERT_GE(index, 0);
  EXPECT_EQ(retourne_stationery("Thanks"), get_stationery(index));
  for (int32 i = 0; i < index; i++)
    EXPECT_STRNE("Thanks", get_stationery(i)->name);
  // A file without a display name is listed under the empty name, not under its file name; its
  // reference still leads to the file.
  StationeryData* bare = retourne_stationery("");
  ASSERT_NE(nullptr, bare);
  EXPECT_STREQ("bare", bare->reference->name);
  EXPECT_EQ(-1, recherche_stationery("thanks"));

  // A rebuilt menu has one item per entry in list order and nothing of the
  // earlier build.
  liste_stationery->update_menu(&menu, 'rdmw');
  std::vector<std::string> labels = MenuLabels(&menu, 'rdmw');
  ASSERT_EQ(3u, labels.size());
  for (int32 i = 0; i < 3; i++)
    EXPECT_EQ(get_stationery(i)->name, labels[size_t(i)]);
  Stationery("three", "Later");
  // The menu is built from the loaded list, not from the folder, so a new file needs charge_liste
  // before update_menu can show it.
  liste_stationery->charge_liste();
  liste_stationery->update_menu(&menu, 'rdmw');
  EXPECT_EQ(4, menu.CountItems());

  testing::internal::CaptureStdout();
  // A null menu is accepted and ignored, without any output.
  liste_stationery->update_menu(nullptr, 'rdmw');
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  (void)first;
}

TEST_F(SignaturesListTest, LongStationeryNamesAreCutOnACharacterBoundary)
{
  // The limit is 255 bytes, not characters. After 254 bytes a two-byte character would end at 256,
  // so 254 are kept; after 251 a four-byte one ends exactly at 255 and stays; after 253 a
  // three-byte one would end at 256 and goes.
  struct Case {
    std::string name;
    std::string kept;
  } cases[] = {
      {std::string(300, 'a'), std::string(255, 'a')},
      {std::string(255, 'b'), std::string(255, 'b')},
      // A two-byte character straddling the limit goes whole.
      {std::string(254, 'c') + "\xc3\xa9" + "tail", std::string(254, 'c')},
      // A four-byte character ending right at the limit stays.
      {std::string(251, 'd') + "\xf0\x9f\x98\x80" + "x", std::string(251, 'd') + "\xf0\x9f\x98\x80"},
      {std::string(253, 'e') + "\xe2\x82\xac", std::string(253, 'e')},
      {"", ""},
  };
  for (const Case& one : cases) {
    entry_ref ref;
    StationeryData data(one.name.c_str(), &ref);
    EXPECT_EQ(one.kept, data.name) << one.name.size();
    // Four bytes leave room for three and the terminator. The first two-byte character fits, the
    // second would end at four, so just one is copied.
    char small[4];
    parlec_copy_utf8(small, sizeof(small), "\xc3\xa9\xc3\xa9");
    EXPECT_STREQ("\xc3\xa9", small);
  }
  // A null name is stored as an empty string, and a null ref is accepted along with it.
  StationeryData none(nullptr, nullptr);
  EXPECT_STREQ("", none.name);
}

}  // namespace
