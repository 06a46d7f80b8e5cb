// Message summaries and the folder summary file; folder records, their
// directory attributes and their folder-tree cache record.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Bitmap.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "FileSizeLimit.h"
#include "FolderData.h"
#include "Message.h"
#include "MessageTestFolder.h"
#include "Node.h"
#include "TypeConstants.h"

namespace {

class FolderSummaryTest : public MessageTestFolder {
protected:
  static constexpr const char* kWork = "/boot/home/mail/Work";
  static constexpr const char* kTrash = "/boot/home/mail/Deleted Mail";

  void SetUp() override
  {
    MessageTestFolder::SetUp();
    std::filesystem::create_directories(Real(kWork));
    std::filesystem::create_directories(Real(kTrash));
  }

  // A record of the file name in the folder, with a ref when the file exists.
  static ParlecDataCache* Record(const std::string& folder, const char* name, const char* id = "")
  {
    auto* record = new ParlecDataCache;
    record->fichier = name;
    record->message_id = id;
    record->sujet = name;
    std::string path = folder + "/" + name;
    if (std::filesystem::exists(Real(path))) {
      record->ref = new entry_ref;
      BEntry(path.c_str()).GetRef(record->ref);
    }
    return record;
  }

  static void Touch(const std::string& path, time_t when)
  {
    BEntry(path.c_str()).SetModificationTime(when);
  }

  static time_t Time(const std::string& path)
  {
    time_t when = 0;
    BEntry(path.c_str()).GetModificationTime(&when);
    return when;
  }

  static std::string SummaryPath(const std::string& folder) { return folder + "/Parlec.cache"; }

  // The header of the folder's summary file: its record count, or -1.
  static int32 StoredCount(const std::string& folder)
  {
    std::string data = ReadReal(Real(SummaryPath(folder)));
    size_t offset = 0;
    int32 count = -1;
    if (parlec_read_summary_header(data, &offset, &count) != 1)
      return -1;
    return count;
  }

  // A folder record for a folder directly in the mail folder (no tree).
  static std::unique_ptr<FolderData> Folder(const char* name)
  {
    return std::make_unique<FolderData>(name, 0);
  }
};

TEST_F(FolderSummaryTest, RecordMatchesGoldenBytesAndRoundTrips)
{
  ParlecDataCache record;
  record.fichier = "Hello";
  record.adresse_from = "Ann <ann@example.org>";
  record.account = "home";
  record.comptage_dest = 2;
  record.sens = 1;
  record.status = 1;
  record.priority = 3;
  record.label = 4;
  record.enclosures = 1;
  record.size = 5000000000LL;
  record.date = 3000000000u;  // beyond int32: kept as the same 32 bits
  record.timezoneoffset = 3600;
  record.in_reply_to = "parent@example.org";
  record.message_id = "child@example.org";
  record.content_loaded = 0;
  record.number = 42;
  BMessage message;
  record.setup_message(&message);
  EXPECT_EQ(kParlecRecordWhat, message.what);
  // The empty subject, recipients and References are left out.
  const char* const kOrder[] = {"DACA:fichier", "DACA:from", "DACA:account", "DACA:comptage_dest",
                                "DACA:sens", "DACA:status", "DACA:priority", "DACA:label",
                                "DACA:enclosures", "DACA:size", "DACA:date",
                                "DACA:timezoneroffset", "DACA:inreplyto", "DACA:messageID",
                                "DACA:content_loaded", "DACA:number"};
  ASSERT_EQ((int32)(sizeof(kOrder) / sizeof(kOrder[0])), message.CountNames(B_ANY_TYPE));
  for (int32 i = 0; i < message.CountNames(B_ANY_TYPE); i++) {
    char* name;
    type_code type;
    ASSERT_EQ(B_OK, message.GetInfo(B_ANY_TYPE, i, &name, &type));
    EXPECT_STREQ(kOrder[i], name);
  }
  std::string flat((size_t)message.FlattenedSize(), '\0');
  message.Flatten(&flat[0], (ssize_t)flat.size());
  std::string golden_path = std::string(MAIL_TEST_DATA) + "/summary-record.daca";
  // UPDATE_GOLDEN=1 writes the golden file anew after a deliberate change.
  if (getenv("UPDATE_GOLDEN") != nullptr)
    std::ofstream(golden_path, std::ios::binary) << flat;
  std::string golden = ReadReal(golden_path);
  EXPECT_EQ(golden, flat) << "the stored summary record changed its bytes";

  ParlecDataCache back;
  back.setup_data(&message);
  EXPECT_STREQ("", back.sujet.Text());
  EXPECT_STREQ("Ann <ann@example.org>", back.adresse_from.Text());
  EXPECT_EQ(5000000000LL, back.size);
  EXPECT_EQ(3000000000u, back.date);
  EXPECT_EQ(3600, back.timezoneoffset);
  EXPECT_EQ(3, back.priority);
  EXPECT_EQ(0, back.content_loaded);
  EXPECT_EQ(42, back.number);
  // References taken from In-Reply-To.
  EXPECT_STREQ("parent@example.org", back.references.Text());
}

TEST_F(FolderSummaryTest, IdentifiersLoseTheirAngleBrackets)
{
  struct Case {
    const char* stored;
    const char* read;
  } const kCases[] = {
      {"<a@b>", "a@b"},
      {"x <a@b> y", "a@b"},
      {">a@b<", ">a@b<"},
      {"a@b", "a@b"},
      {"<>", ""},
  };
  for (const Case& c : kCases) {
    BMessage message(kParlecRecordWhat);
    message.AddString("DACA:inreplyto", c.stored);
    message.AddString("DACA:messageID", c.stored);
    message.AddString("DACA:references", "<r1> <r2>");
    ParlecDataCache record;
    record.setup_data(&message);
    EXPECT_STREQ(c.read, record.in_reply_to.Text()) << c.stored;
    EXPECT_STREQ(c.read, record.message_id.Text()) << c.stored;
    // References are kept as they are.
    EXPECT_STREQ("<r1> <r2>", record.references.Text());
  }
  // A field of the wrong type leaves the default.
  BMessage wrong(kParlecRecordWhat);
  wrong.AddInt32("DACA:priority", 4);
  wrong.AddString("DACA:status", "1");
  ParlecDataCache record;
  record.setup_data(&wrong);
  EXPECT_EQ(2, record.priority);
  EXPECT_EQ(2, record.status);
}

TEST_F(FolderSummaryTest, SecondRecordForTheSameFileIsRefused)
{
  Put("one", "Subject: one\n\nx\n");
  ParlecCacheList list;
  ParlecDataCache* first = Record(kIn, "one");
  first->fichier = "old name";
  ASSERT_TRUE(list.ajouter(first));
  list.modification_date = 17;
  ParlecDataCache* again = Record(kIn, "one");
  again->sujet = "another";
  EXPECT_FALSE(list.ajouter(again));
  delete again;
  EXPECT_EQ(1, list.CountItems());
  EXPECT_EQ(1, list.total);
  EXPECT_EQ(17, list.modification_date);
  EXPECT_EQ(first, list.Record(0));
  // The record kept takes the file's name, nothing else.
  EXPECT_STREQ("one", first->fichier.Text());
  EXPECT_STREQ("one", first->sujet.Text());
}

TEST_F(FolderSummaryTest, FindHoleTable)
{
  struct Case {
    std::vector<int32> numbers;
    int32 wanted;
    bool found;
    int32 start;
    int32 count;
  } const kCases[] = {
      {{1, 2, 3, 7}, 3, true, 4, 3},
      {{5, 9}, 10, true, 6, 2},
      {{1, 2, 3}, 4, false, 2, 0},      // no hole in a run
      {{1, 2, 3, 4, 8, 9}, 2, true, 5, 2},
      {{10, 20, 21}, 20, true, 11, 5},  // halved 20, 10, 5: 9 missing
      {{5}, 3, false, 0, 0},
      {{}, 3, false, -1, 0},
  };
  for (const Case& c : kCases) {
    ParlecCacheList list;
    // Added out of order: trier_nb sorts them.
    for (size_t i = c.numbers.size(); i-- > 0;) {
      auto* record = new ParlecDataCache;
      record->number = c.numbers[i];
      list.AddItem(record);
    }
    list.trier_nb();
    int32 start = 99;
    int32 count = 99;
    EXPECT_EQ(c.found, list.find_hole(c.wanted, &start, &count)) << c.wanted;
    EXPECT_EQ(c.start, start) << c.wanted;
    EXPECT_EQ(c.count, count) << c.wanted;
  }
}

TEST_F(FolderSummaryTest, SummaryFileTrustRules)
{
  Put("a", "Subject: a\n\nx\n");
  std::filesystem::copy_file(Real(InPath("a")), Real(InPath("b")));
  auto folder = Folder("in");
  folder->ajouter(Record(kIn, "a", "id-a"));
  folder->ajouter(Record(kIn, "b", "id-b"));
  folder->modification_date = 1000000;
  folder->sauve_cache(false);
  EXPECT_EQ(2, StoredCount(kIn));
  EXPECT_EQ(1000000, Time(SummaryPath(kIn)));
  EXPECT_EQ(1000000, Time(kIn));

  struct Case {
    time_t folder_time;
    bool loaded;
    bool stale;
  } const kCases[] = {
      {1000000, true, false},   // equal with records: trusted
      {1000100, false, true},   // directory newer: stale
      {999900, false, false},   // directory older: nothing, not stale
  };
  for (const Case& c : kCases) {
    Touch(kIn, c.folder_time);
    auto loaded = Folder("in");
    BEntry entry(kIn);
    loaded->charge_cache(&entry);
    EXPECT_EQ(c.loaded ? 2 : 0, loaded->CountItems()) << c.folder_time;
    EXPECT_EQ(c.stale, loaded->cache_perime) << c.folder_time;
    if (c.loaded) {
      EXPECT_STREQ("id-b", loaded->Record(1)->message_id.Text());
      ASSERT_NE(nullptr, loaded->Record(1)->ref);
      EXPECT_STREQ("b", loaded->Record(1)->ref->name);
      // Loading appends directly: the list's own time stamp and total stay.
      EXPECT_EQ(0, loaded->total);
    }
  }

  // Equal times but no record: stale.
  auto empty = Folder("in");
  empty->modification_date = 2000000;
  empty->sauve_cache(true);
  EXPECT_EQ(0, StoredCount(kIn));
  auto loaded = Folder("in");
  BEntry entry(kIn);
  loaded->charge_cache(&entry);
  EXPECT_TRUE(loaded->cache_perime);
}

TEST_F(FolderSummaryTest, DamagedOrForeignSummaryFiles)
{
  // Not a flattened message: deleted.
  std::ofstream(Real(SummaryPath(kWork)), std::ios::binary) << "garbage, not a message";
  auto folder = Folder("Work");
  BEntry entry(kWork);
  folder->charge_cache(&entry);
  EXPECT_FALSE(Exists(SummaryPath(kWork).substr(0)));
  EXPECT_FALSE(std::filesystem::exists(Real(SummaryPath(kWork))));

  // A message of another kind: left alone, nothing loaded.
  BMessage other('DOSE');
  other.AddString("DOSE:signature", "SOMETHING ELSE");
  std::string flat((size_t)other.FlattenedSize(), '\0');
  other.Flatten(&flat[0], (ssize_t)flat.size());
  std::ofstream(Real(SummaryPath(kWork)), std::ios::binary) << flat;
  folder->charge_cache(&entry);
  EXPECT_TRUE(std::filesystem::exists(Real(SummaryPath(kWork))));
  EXPECT_EQ(0, folder->CountItems());
  EXPECT_FALSE(folder->cache_perime);

  // No file at all: nothing happens.
  std::filesystem::remove(Real(SummaryPath(kWork)));
  folder->charge_cache(&entry);
  EXPECT_FALSE(folder->cache_perime);

  // Records cut short: the whole ones load, the others are reported.
  auto full = Folder("Work");
  for (const char* name : {"x", "y", "z"})
    full->ajouter(Record(kWork, name));
  full->modification_date = 1500000;
  full->sauve_cache(true);
  std::string data = ReadReal(Real(SummaryPath(kWork)));
  for (size_t cut = 0; cut < data.size(); cut += 7) {
    std::ofstream(Real(SummaryPath(kWork)), std::ios::binary | std::ios::trunc) << data.substr(0, cut);
    Touch(SummaryPath(kWork), 1500000);
    Touch(kWork, 1500000);
    auto partial = Folder("Work");
    partial->charge_cache(&entry);
    EXPECT_LE(partial->CountItems(), 3);
  }
}

TEST_F(FolderSummaryTest, DeletedMailDropsRecordsOfMissingFiles)
{
  for (const char* folder_path : {kTrash, kWork}) {
    std::string folder_name = std::string(folder_path).substr(strlen("/boot/home/mail/"));
    std::ofstream(Real(std::string(folder_path) + "/kept"), std::ios::binary) << "x";
    auto folder = Folder(folder_name.c_str());
    folder->ajouter(Record(folder_path, "kept"));
    folder->ajouter(Record(folder_path, "gone"));
    folder->modification_date = 1200000;
    folder->sauve_cache(true);
    auto loaded = Folder(folder_name.c_str());
    BEntry entry(folder_path);
    loaded->charge_cache(&entry);
    bool trash = folder_name == "Deleted Mail";
    ASSERT_EQ(trash ? 1 : 2, loaded->CountItems()) << folder_name;
    EXPECT_STREQ("kept", loaded->Record(0)->fichier.Text());
  }
}

TEST_F(FolderSummaryTest, WritingRules)
{
  auto folder = Folder("Work");
  // An empty folder without a summary file gets none.
  folder->sauve_cache(false);
  EXPECT_FALSE(std::filesystem::exists(Real(SummaryPath(kWork))));

  // A trusted file is not rewritten, only given the time stamp again.
  folder->ajouter(Record(kWork, "m1"));
  folder->modification_date = 1300000;
  folder->sauve_cache(false);
  ASSERT_EQ(1, StoredCount(kWork));
  folder->ajouter(Record(kWork, "m2"));
  folder->modification_date = 1300000;
  folder->sauve_cache(false);
  EXPECT_EQ(1, StoredCount(kWork));
  // A new time stamp rewrites it.
  folder->modification_date = 1300050;
  folder->sauve_cache(false);
  EXPECT_EQ(2, StoredCount(kWork));
  EXPECT_EQ(1300050, Time(kWork));
  // Force rewrites the empty list as a header with no record.
  folder->MakeEmpty(true);
  folder->sauve_cache(true);
  EXPECT_EQ(0, StoredCount(kWork));
  // No temporary file is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(Real(kWork))) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == kParlecSummaryFile || !parlec_is_summary_file(name.c_str())) << name;
  }
}

// The summary file and its temporary forms are never taken for messages.
TEST_F(FolderSummaryTest, SummaryFileNames)
{
  const struct {
    const char* name;
    bool summary;
  } cases[] = {{"Parlec.cache", true},      {"Parlec.cache.a1B2c3", true},
               {".Parlec.cache.new", true}, {"Parlec.cache.x", false},
               {"Parlec.cachex", false},    {"Parlec.cache.a1B2c3d", false},
               {"m1", false}};
  for (const auto& c : cases)
    EXPECT_EQ(c.summary, parlec_is_summary_file(c.name)) << c.name;
}

TEST_F(FolderSummaryTest, FailedWriteLeavesTheFolderToBeRescanned)
{
  auto folder = Folder("Work");
  folder->ajouter(Record(kWork, "m1"));
  folder->modification_date = 1400000;
  folder->sauve_cache(true);
  ASSERT_EQ(1, StoredCount(kWork));
  // The disk fills up while the new file is written.
  folder->ajouter(Record(kWork, "m2"));
  {
    FileSizeLimit full(8);
    folder->sauve_cache(true);
  }
  // The old file, which lacks m2, is not trusted any more.
  EXPECT_FALSE(std::filesystem::exists(Real(SummaryPath(kWork))));
  EXPECT_TRUE(folder->cache_perime);
}

TEST_F(FolderSummaryTest, SummaryListTakesAdditionsFromManyThreads)
{
  ParlecCacheList list;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++) {
    threads.emplace_back([&list, t] {
      for (int i = 0; i < 200; i++) {
        auto* record = new ParlecDataCache;
        record->ref = new entry_ref(1, 2, ("t" + std::to_string(t) + "-" + std::to_string(i)).c_str());
        if (!list.ajouter(record))
          delete record;
        if (i % 10 == 0)
          list.recherche_cache(record->ref);
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(800, list.CountItems());
  EXPECT_EQ(800, list.total);
}

// The lock is made on first use: threads asking for it together all get
// the same one, and it excludes the others while one holds it.
TEST_F(FolderSummaryTest, SummaryListLockMadeOnceForRacingThreads)
{
  for (int round = 0; round < 20; round++) {
    ParlecCacheList list;
    std::atomic<int> ready{0};
    std::vector<BLocker*> seen(6, nullptr);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); t++) {
      threads.emplace_back([&, t] {
        ready++;
        while (ready.load() < static_cast<int>(seen.size())) {
        }
        seen[t] = list.Locker();
      });
    }
    for (std::thread& thread : threads)
      thread.join();
    for (BLocker* lock : seen)
      ASSERT_EQ(seen[0], lock);
    ASSERT_EQ(seen[0], list.Locker());
    ASSERT_TRUE(list.Locker()->Lock());
    status_t other = B_OK;
    std::thread([&] { other = list.Locker()->LockWithTimeout(0); }).join();
    EXPECT_EQ(B_WOULD_BLOCK, other);
    list.Locker()->Unlock();
  }
}

TEST_F(FolderSummaryTest, LongListsFindRecordsThroughTheirIndex)
{
  ParlecCacheList list;
  std::vector<ParlecDataCache*> records;
  for (int i = 0; i < 1000; i++) {
    auto* record = new ParlecDataCache;
    record->ref = new entry_ref(1, 2, ("m" + std::to_string(i)).c_str());
    ASSERT_TRUE(list.ajouter(record));
    records.push_back(record);
  }
  entry_ref same(1, 2, "m500");
  EXPECT_EQ(records[500], list.recherche_cache(&same));
  auto* twin = new ParlecDataCache;
  twin->ref = new entry_ref(same);
  EXPECT_FALSE(list.ajouter(twin));
  delete twin;
  // Taken out: not found any more; added directly: found.
  list.supprimer(records[500]);
  EXPECT_EQ(nullptr, list.recherche_cache(&same));
  list.AddItem(records[500]);
  EXPECT_EQ(records[500], list.recherche_cache(&same));
  // A ref changed in place is found under its new name once told.
  delete records[7]->ref;
  records[7]->ref = new entry_ref(1, 2, "renamed");
  list.RefChanged();
  entry_ref renamed(1, 2, "renamed");
  EXPECT_EQ(records[7], list.recherche_cache(&renamed));
  list.MakeEmpty(true);
  EXPECT_EQ(nullptr, list.recherche_cache(&renamed));
}

// Folder records

TEST_F(FolderSummaryTest, FolderWithoutAttributesReadsDefaults)
{
  auto folder = Folder("Work");
  BEntry entry(kWork);
  folder->init(&entry);
  EXPECT_EQ(0, folder->ouvert);
  EXPECT_EQ(0, folder->total);
  EXPECT_EQ(0, folder->non_lu);
  EXPECT_EQ(0, folder->tri);
  EXPECT_FALSE(folder->tri_reverse);
  EXPECT_EQ(-1, folder->selection);
  EXPECT_EQ(nullptr, folder->bitmap);
  EXPECT_EQ(nullptr, folder->bitmap32);
}

TEST_F(FolderSummaryTest, FolderStateSavedAsAttributesAndRecord)
{
  auto folder = Folder("Work");
  folder->ouvert = 1;
  folder->total = 12;
  folder->non_lu = 3;
  folder->tri = 4;
  folder->tri_reverse = true;
  folder->selection = 7;
  std::vector<uint8> icon(256);
  for (size_t i = 0; i < icon.size(); i++)
    icon[i] = (uint8)i;
  folder->SetIcon(icon.data(), icon.size());
  ASSERT_NE(nullptr, folder->bitmap32);
  BEntry entry(kWork);
  folder->sauve_etat(&entry);
  EXPECT_EQ("<missing>", RawAttr(kWork, "Selection"));
  std::string stored = RawAttr(kWork, "BEOS:M:STD_ICON");
  EXPECT_EQ(std::string(icon.begin(), icon.end()), stored);

  auto read = Folder("Work");
  read->init(&entry);
  EXPECT_EQ(1, read->ouvert);
  EXPECT_EQ(12, read->total);
  EXPECT_EQ(3, read->non_lu);
  EXPECT_EQ(4, read->tri);
  EXPECT_TRUE(read->tri_reverse);
  EXPECT_EQ(-1, read->selection);
  ASSERT_NE(nullptr, read->bitmap32_sombre);

  // Without an icon both platform icon attributes go.
  BNode(kWork).WriteAttr("BEOS:L:STD_ICON", 'ICON', 0, "large", 5);
  auto plain = Folder("Work");
  plain->sauve_etat(&entry);
  EXPECT_EQ("<missing>", RawAttr(kWork, "BEOS:M:STD_ICON"));
  EXPECT_EQ("<missing>", RawAttr(kWork, "BEOS:L:STD_ICON"));

  // The 'DIRC' record keeps the selection and the icon.
  BMessage record;
  folder->sauve(&record);
  EXPECT_EQ(kParlecFolderWhat, record.what);
  FolderData back;
  back.charge(&record);
  EXPECT_STREQ("Work", back.nom.Text());
  EXPECT_EQ(7, back.selection);
  EXPECT_EQ(12, back.total);
  ASSERT_NE(nullptr, back.bitmap32);
}

TEST_F(FolderSummaryTest, FolderRecordEdgeCases)
{
  BMessage unnamed(kParlecFolderWhat);
  unnamed.AddInt32("CDIR:level", 2);
  std::string short_icon(255, '\x10');
  unnamed.AddData("CDIR:bitmap", kParlecMiniIconType, short_icon.data(), (ssize_t)short_icon.size());
  FolderData folder;
  folder.charge(&unnamed);
  EXPECT_STREQ("", folder.nom.Text());
  EXPECT_EQ(2, folder.level);
  // A blank icon: the bitmap is there, its 32-bit forms are not.
  ASSERT_NE(nullptr, folder.bitmap);
  EXPECT_EQ(nullptr, folder.bitmap32);
  EXPECT_EQ(nullptr, folder.bitmap32_sombre);
  // Written back without a name.
  BMessage again;
  folder.sauve(&again);
  EXPECT_FALSE(again.HasString("CDIR:nom"));
}

}  // namespace
