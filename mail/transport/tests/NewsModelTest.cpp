// The news model: newsgroup records from LIST lines, their flattened form,
// the newsgroup summary file and when it is trusted, safe folder names, the
// news servers with their news cache file (round trip, golden file,
// refusals), completion and start-up and quit.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "DataIO.h"
#include "File.h"
#include "Message.h"
#include "OS.h"
#include "NewsTest.h"
#include "ParlecDataCache.h"
#include "ParlecNewsGroupList.h"
#include "ParlecNewsList.h"

namespace {

class NewsModelTest : public NewsTest {
protected:
  std::string CacheReal() { return Real(ParlecNewsList::CachePath()); }

  static std::string ReadReal(const std::string& path)
  {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static void WriteReal(const std::string& path, const std::string& data)
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
  }

  // A server entry with the groups alt.one (subscribed, synchronised with
  // bodies, column 3 holding identifier 9) and alt.two (not subscribed).
  ParlecNewsListItem* Server(const char* name)
  {
    liste_news_cache->ajouter(name);
    ParlecNewsListItem* server = liste_news_cache->recherche(name);
    ParlecNewsGroupListItem one("alt.one 0000000020 0000000001 y");
    one.subscribed = 1;
    one.options_synchro = 2;
    one.article_max = 17;
    one.selection = 4;
    one.ID[3] = 9;
    one.largeur[3] = 120;
    server->groups->ajouter(&one, -1);
    ParlecNewsGroupListItem two("alt.two 0000000005 0000000001 y");
    server->groups->ajouter(&two, -1);
    return server;
  }

  // A message file in the group's folder with its summary record.
  void AddArticle(ParlecNewsListItem* server, ParlecNewsGroupListItem* group, const char* name, int32 number)
  {
    BDirectory folder;
    ASSERT_TRUE(parlec_news_group_folder(server->nom.Text(), group->nom.Text(), &folder, true));
    BFile file;
    folder.CreateFile(name, &file);
    file.WriteAt(0, "Subject: s\r\n\r\n", 14);
    auto* record = new ParlecDataCache;
    record->fichier = name;
    record->number = number;
    record->ref = new entry_ref;
    BEntry(&folder, name).GetRef(record->ref);
    group->ajouter(record);
  }
};

}  // namespace

TEST_F(NewsModelTest, ListLinesGiveNameAndLastArticle)
{
  struct Case {
    const char* line;
    const char* name;
    int32 last;
  } cases[] = {
      {"alt.test 0000012345 0000012300 y", "alt.test", 12345},
      {"alt.empty 0000000004 0000000005 y", "alt.empty", 0},
      {"alt.short 17", "alt.short", 0},
  };
  for (const Case& c : cases) {
    ParlecNewsGroupListItem group(c.line);
    EXPECT_STREQ(c.name, group.nom.Text()) << c.line;
    EXPECT_EQ(c.last, group.index_last) << c.line;
    EXPECT_EQ(0, group.index_first) << c.line;
    EXPECT_EQ(0, group.subscribed);
    EXPECT_EQ(1, group.options_synchro);
  }
}

TEST_F(NewsModelTest, FlattenedRecordsRoundTrip)
{
  ParlecNewsGroupList list;
  ParlecNewsGroupListItem subscribed("alt.sub 0000000200 0000000001 y");
  subscribed.subscribed = 1;
  subscribed.options_synchro = 2;
  subscribed.article_max = 150;
  subscribed.tri = 3;
  subscribed.reverse = 1;
  subscribed.selection = 7;
  subscribed.ID[9] = 9;
  subscribed.largeur[9] = 44;
  subscribed.cacher[2] = 1;
  list.ajouter(&subscribed, -1);
  ParlecNewsGroupListItem plain("alt.plain 0000000050 0000000001 y");
  plain.options_synchro = 0;
  plain.article_max = 9;
  list.ajouter(&plain, -1);

  BMessage record;
  list.Group(1)->sauve(&record);
  EXPECT_EQ(4, record.CountNames(B_ANY_TYPE));

  BMallocIO flat;
  list.sauve(&flat);
  ParlecNewsGroupList back;
  back.charge(&flat, 2);
  ASSERT_EQ(2, back.CountItems());
  ParlecNewsGroupListItem* a = back.Group(0);
  EXPECT_STREQ("alt.sub", a->nom.Text());
  EXPECT_EQ(200, a->index_last);
  EXPECT_EQ(2, a->options_synchro);
  EXPECT_EQ(150, a->article_max);
  EXPECT_EQ(3, a->tri);
  EXPECT_EQ(1, a->reverse);
  EXPECT_EQ(7, a->selection);
  EXPECT_EQ(10, a->ID[9]);
  EXPECT_EQ(44, a->largeur[9]);
  EXPECT_EQ(1, a->cacher[2]);
  // The record that was not subscribed comes back with the defaults.
  ParlecNewsGroupListItem* b = back.Group(1);
  EXPECT_STREQ("alt.plain", b->nom.Text());
  EXPECT_EQ(50, b->index_last);
  EXPECT_EQ(1, b->options_synchro);
  EXPECT_EQ(0, b->article_max);
  EXPECT_EQ(-1, b->selection);
}

TEST_F(NewsModelTest, FiltersCopyOrShareTheRecords)
{
  ParlecNewsGroupList list;
  for (const char* name : {"comp.lang.c", "alt.comp", "COMP.LANG"}) {
    ParlecNewsGroupListItem group((std::string(name) + " 10 1 y").c_str());
    group.subscribed = name[0] == 'c' ? 1 : 0;
    list.ajouter(&group, -1);
  }
  ParlecNewsGroupList shared;
  list.copier_pointer_liste_demarre(&shared, "comp", false);
  ASSERT_EQ(1, shared.CountItems());
  EXPECT_EQ(list.Group(0), shared.Group(0));
  list.copier_pointer_liste_contient(&shared, "comp", false);
  EXPECT_EQ(2, shared.CountItems());
  list.copier_pointer_liste_contient(&shared, nullptr, false);
  EXPECT_EQ(3, shared.CountItems());
  shared.MakeEmpty(false);
  ParlecNewsGroupList copies;
  list.copier_liste_contient(&copies, nullptr, true);
  ASSERT_EQ(1, copies.CountItems());
  EXPECT_NE(list.Group(0), copies.Group(0));
  EXPECT_STREQ("comp.lang.c", copies.Group(0)->nom.Text());
}

TEST_F(NewsModelTest, SummaryFileIsRewrittenOnlyWhenOutOfDateAndTrustedOnlyWhenUntouched)
{
  ParlecNewsListItem* server = Server("srv");
  server->creer_hierarchie();
  ParlecNewsGroupListItem* group = server->groups->Group(0);
  std::string cache = Real(std::string(kNews) + "/srv/alt.one/Parlec.cache");

  // No summaries, no file: nothing is written.
  group->sauve_cache("srv", false);
  EXPECT_FALSE(std::filesystem::exists(cache));

  AddArticle(server, group, "a1", 1);
  AddArticle(server, group, "a2", 2);
  // The stamp lies in the past, so that a file added within the same
  // second is still seen as a change.
  group->modification_date = 1000000000;
  group->sauve_cache("srv", false);
  ASSERT_TRUE(std::filesystem::exists(cache));
  struct stat first;
  stat(cache.c_str(), &first);
  // Saved again without a change: the same file stays (same inode).
  group->sauve_cache("srv", false);
  struct stat second;
  stat(cache.c_str(), &second);
  EXPECT_EQ(first.st_ino, second.st_ino);
  // A new file in the folder makes the next save rewrite it.
  AddArticle(server, group, "a3", 3);
  group->sauve_cache("srv", false);
  struct stat third;
  stat(cache.c_str(), &third);
  EXPECT_NE(first.st_ino, third.st_ino);

  ParlecNewsGroupListItem loaded("alt.one 20 1 y");
  loaded.charge_cache("srv");
  ASSERT_EQ(3, loaded.CountItems());
  EXPECT_STREQ("a1", loaded.Record(0)->fichier.Text());
  EXPECT_EQ(3, loaded.Record(2)->number);

  // Something touched the folder: its summaries are not trusted. (The
  // times go back first, so that the touch falls in a later second.)
  std::string folder = Real(std::string(kNews) + "/srv/alt.one");
  struct timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, cache.c_str(), old_times, 0);
  utimensat(AT_FDCWD, folder.c_str(), old_times, 0);
  std::ofstream(Real(std::string(kNews) + "/srv/alt.one/stray")) << "x";
  ParlecNewsGroupListItem stale("alt.one 20 1 y");
  stale.charge_cache("srv");
  // Its records are held all the same, for a save before the next load,
  // which scans the folder.
  EXPECT_TRUE(stale.summary_stale);
  EXPECT_EQ(3, stale.CountItems());
  EXPECT_TRUE(std::filesystem::exists(cache));
}

// A change in the folder within the second its summary file was stamped is
// seen: by the nanoseconds of the folder's time where the file system keeps
// them, and by the count of its entries where it keeps whole seconds (the
// folder's time set back to the stamp stands for such a file system).
TEST_F(NewsModelTest, AChangeWithinTheSecondOfTheSaveMakesTheSummaryStale)
{
  ParlecNewsListItem* server = Server("srv");
  server->creer_hierarchie();
  ParlecNewsGroupListItem* group = server->groups->Group(0);
  const std::string folder = Real(std::string(kNews) + "/srv/alt.one");
  const time_t stamp = 1000000000;
  struct Case {
    const char* change;
    bool add;            // a file comes into the folder
    long nanoseconds;    // the folder's time after the change: the stamp's second and these
    bool stale;
  };
  const Case kCases[] = {
      {"untouched", false, 0, false},
      {"a file added, the time kept to the second", true, 0, true},
      {"the time moved within the second", false, 1000, true},
      {"a file added within the second", true, 250000000, true},
  };
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.change);
    AddArticle(server, group, ("b" + std::to_string(n)).c_str(), 100 + n);
    n++;
    group->modification_date = static_cast<int32>(stamp);
    group->sauve_cache("srv", true);
    if (c.add)
      std::ofstream(folder + "/stray" + std::to_string(n)) << "x";
    struct timespec times[2] = {{stamp, 0}, {stamp, c.nanoseconds}};
    utimensat(AT_FDCWD, folder.c_str(), times, 0);
    ParlecNewsGroupListItem loaded("alt.one 20 1 y");
    loaded.charge_cache("srv");
    EXPECT_EQ(c.stale, loaded.summary_stale);
    EXPECT_EQ(group->CountItems(), loaded.CountItems());
    // A save of a group read stale writes the file again, and it is
    // current after.
    loaded.sauve_cache("srv", false);
    ParlecNewsGroupListItem again("alt.one 20 1 y");
    again.charge_cache("srv");
    EXPECT_FALSE(again.summary_stale);
  }
}

TEST_F(NewsModelTest, SummaryRecordsNamingOtherFoldersAreSkipped)
{
  ParlecNewsListItem* server = Server("srv");
  server->creer_hierarchie();
  ParlecNewsGroupListItem* group = server->groups->Group(0);
  AddArticle(server, group, "good", 1);
  auto* bad = new ParlecDataCache;
  bad->fichier = "../x";
  bad->number = 2;
  group->AddItem(bad);
  group->sauve_cache("srv", true);
  ParlecNewsGroupListItem loaded("alt.one 20 1 y");
  loaded.charge_cache("srv");
  ASSERT_EQ(1, loaded.CountItems());
  EXPECT_STREQ("good", loaded.Record(0)->fichier.Text());
}

TEST_F(NewsModelTest, NamesFromTheServerStayInsideTheNewsFolder)
{
  struct Case {
    const char* group;
    const char* folder;
  } cases[] = {
      {"alt.a/b:c", "alt.a_b_c"}, {"..", "_.."}, {"../x", ".._x"}, {"", "_"}, {".", "_."}, {"a\nb", "a_b"},
  };
  ParlecNewsListItem* server = Server("srv");
  for (const Case& c : cases) {
    ParlecNewsGroupListItem group;
    group.nom = c.group;
    String path;
    server->chemin_newsgroup(&group, &path);
    EXPECT_EQ(std::string("srv/") + c.folder, path.Text()) << c.group;
    BDirectory folder;
    ASSERT_TRUE(parlec_news_group_folder("srv", c.group, &folder, true)) << c.group;
    EXPECT_TRUE(std::filesystem::is_directory(Real(std::string(kNews) + "/srv/" + c.folder))) << c.group;
  }
  // Nothing was made beside the news folder.
  EXPECT_FALSE(std::filesystem::exists(Real("/boot/home/mail/x")));
  EXPECT_FALSE(std::filesystem::exists(Real("/boot/home/mail/_")));

  // Removing a group folder that is a link removes the link only.
  std::filesystem::create_directories(Real("/boot/home/keep"));
  std::ofstream(Real("/boot/home/keep/file")) << "x";
  std::filesystem::create_directory_symlink(Real("/boot/home/keep"), Real(std::string(kNews) + "/srv/alt.one"));
  server->nettoyer_hierarchie(server->groups->Group(0));
  EXPECT_TRUE(std::filesystem::exists(Real("/boot/home/keep/file")));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Real(std::string(kNews) + "/srv/alt.one"))));
  // The whole server folder goes, the link inside it without its target.
  std::filesystem::create_directory_symlink(Real("/boot/home/keep"), Real(std::string(kNews) + "/srv/link"));
  EXPECT_TRUE(liste_news_cache->supprimer("srv"));
  EXPECT_FALSE(std::filesystem::exists(Real(std::string(kNews) + "/srv")));
  EXPECT_TRUE(std::filesystem::exists(Real("/boot/home/keep/file")));
  EXPECT_FALSE(liste_news_cache->supprimer("srv"));
}

TEST_F(NewsModelTest, NewsCacheFileRoundTripsAndFillsOnlyExistingEntries)
{
  Server("first");
  ParlecNewsListItem* other = Server("second");
  other->date = 1234;
  ASSERT_TRUE(liste_news_cache->sauve_liste());

  delete liste_news_cache;
  liste_news_cache = new ParlecNewsList;
  liste_news_cache->ajouter("second");
  testing::internal::CaptureStdout();
  liste_news_cache->charge_liste();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ("", out);
  ASSERT_EQ(1, liste_news_cache->CountItems());
  ParlecNewsListItem* back = liste_news_cache->recherche("second");
  EXPECT_EQ(1234, back->date);
  ASSERT_EQ(2, back->groups->CountItems());
  ParlecNewsGroupListItem* one = back->groups->Group(0);
  EXPECT_STREQ("alt.one", one->nom.Text());
  EXPECT_EQ(1, one->subscribed);
  EXPECT_EQ(2, one->options_synchro);
  EXPECT_EQ(17, one->article_max);
  EXPECT_EQ(10, one->ID[3]);
  EXPECT_EQ(120, one->largeur[3]);
  EXPECT_EQ(0, back->groups->Group(1)->subscribed);
  // The subscribed group got its folder.
  EXPECT_TRUE(std::filesystem::is_directory(Real(std::string(kNews) + "/second/alt.one")));
  EXPECT_FALSE(std::filesystem::exists(Real(std::string(kNews) + "/second/alt.two")));
}

TEST_F(NewsModelTest, NewsCacheFileMatchesTheGoldenFile)
{
  liste_news_cache->ajouter("golden");
  ParlecNewsListItem* server = liste_news_cache->recherche("golden");
  server->date = 1000000000;
  ParlecNewsGroupListItem one("alt.golden 0000000042 0000000001 y");
  one.subscribed = 1;
  server->groups->ajouter(&one, -1);
  ParlecNewsGroupListItem two("comp.golden 0000000007 0000000001 y");
  server->groups->ajouter(&two, -1);
  ASSERT_TRUE(liste_news_cache->sauve_liste());
  std::string golden = ReadReal(std::string(TRANSPORT_TEST_DATA) + "/ParlecNewsCache.golden");
  EXPECT_EQ(golden, ReadReal(CacheReal()));

  // The golden file loads into the entry of its account.
  delete liste_news_cache;
  liste_news_cache = new ParlecNewsList;
  liste_news_cache->ajouter("golden");
  WriteReal(CacheReal(), golden);
  liste_news_cache->charge_liste();
  ParlecNewsListItem* back = liste_news_cache->recherche("golden");
  ASSERT_EQ(2, back->groups->CountItems());
  EXPECT_EQ(42, back->groups->Group(0)->index_last);
  EXPECT_EQ(1000000000, back->date);
}

TEST_F(NewsModelTest, DamagedNewsCacheFilesAreRefused)
{
  Server("srv");
  ASSERT_TRUE(liste_news_cache->sauve_liste());
  std::string good = ReadReal(CacheReal());

  auto fresh = [&]() {
    delete liste_news_cache;
    liste_news_cache = new ParlecNewsList;
    liste_news_cache->ajouter("srv");
    return liste_news_cache->recherche("srv");
  };

  // Another signature: nothing read, the file stays as it was.
  {
    BMessage header(kParlecNewsCacheWhat);
    header.AddString("NECA:signature", "PARLEC9.9");
    header.AddInt32("NECA:nb", 1);
    std::string data;
    parlec_append_flattened(&data, header);
    data += good.substr(data.size() + 11);
    WriteReal(CacheReal(), data);
    ParlecNewsListItem* server = fresh();
    liste_news_cache->charge_liste();
    EXPECT_EQ(0, server->groups->CountItems());
    EXPECT_EQ(data, ReadReal(CacheReal()));
  }
  // Cut anywhere: whatever is read is whole, nothing reads past the end.
  for (size_t cut : {size_t(5), good.size() / 3, good.size() / 2, good.size() - 3}) {
    WriteReal(CacheReal(), good.substr(0, cut));
    ParlecNewsListItem* server = fresh();
    liste_news_cache->charge_liste();
    EXPECT_EQ(0, server->groups->CountItems()) << cut;
  }
  // A packed list that claims more than the limit, or more than it holds.
  for (int32 claimed : {kParlecNewsGroupListLimit + 1, 64, -5}) {
    BMessage header(kParlecNewsCacheWhat);
    header.AddString("NECA:signature", kParlecNewsCacheSignature);
    header.AddInt32("NECA:nb", 1);
    BMessage record(kParlecNewsServerWhat);
    record.AddString("NCAC:account_name", "srv");
    record.AddInt32("NCAC:nb_news_group", 1000000);
    record.AddInt32("NCAC:account_date", 1);
    std::string flat(100, 'x');
    uLongf packed_length = compressBound(flat.size());
    std::string packed(packed_length, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &packed_length, reinterpret_cast<const Bytef*>(flat.data()),
             flat.size());
    record.AddData("NCAC:group_list", 'data', packed.data(), static_cast<ssize_t>(packed_length), true, 1);
    record.AddInt32("NCAC:size_group_list", claimed);
    std::string data;
    parlec_append_flattened(&data, header);
    parlec_append_flattened(&data, record);
    WriteReal(CacheReal(), data);
    ParlecNewsListItem* server = fresh();
    liste_news_cache->charge_liste();
    EXPECT_EQ(0, server->groups->CountItems()) << claimed;
  }
}

TEST_F(NewsModelTest, AFailedSaveKeepsTheOldFile)
{
  Server("srv");
  ASSERT_TRUE(liste_news_cache->sauve_liste());
  std::string good = ReadReal(CacheReal());
  // The folder cannot take a new file: the save fails, the old file stays.
  std::string box = Real(std::string(kEtc) + "ParlecBox");
  chmod(box.c_str(), 0500);
  liste_news_cache->recherche("srv")->date = 99;
  bool saved = liste_news_cache->sauve_liste();
  chmod(box.c_str(), 0700);
  if (geteuid() != 0) {
    EXPECT_FALSE(saved);
  }
  if (!saved) {
    EXPECT_EQ(good, ReadReal(CacheReal()));
  }
}

TEST_F(NewsModelTest, CompletionFindsSubscribedGroupsExactThenByPrefix)
{
  liste_news_cache->ajouter("srv");
  ParlecNewsListItem* server = liste_news_cache->recherche("srv");
  for (const char* name : {"comp.lang", "comp.lang.c", "comp.lang.misc"}) {
    ParlecNewsGroupListItem group((std::string(name) + " 10 1 y").c_str());
    group.subscribed = std::string(name) != "comp.lang.misc";
    server->groups->ajouter(&group, -1);
  }
  ParlecNewsDestList exact;
  EXPECT_EQ(1, liste_news_cache->recherche("COMP.LANG", &exact, true));
  EXPECT_STREQ("comp.lang", exact.Entry(0)->nom.Text());
  ParlecNewsDestList prefix;
  EXPECT_EQ(1, liste_news_cache->recherche("comp.lang", &prefix, false));
  EXPECT_STREQ("comp.lang.c", prefix.Entry(0)->nom.Text());
  EXPECT_STREQ("srv", prefix.Entry(0)->server.Text());
  // Both passes into one list: no entry twice.
  EXPECT_EQ(2, liste_news_cache->recherche("comp.lang", &exact, false));
  EXPECT_EQ(2, liste_news_cache->recherche("comp.lang", &exact, false));
}

TEST_F(NewsModelTest, SubscriptionsAndSyncModesSurviveARestart)
{
  AddNewsAccount("restart", 119);
  parlec_news_start();
  ParlecNewsListItem* server = liste_news_cache->recherche("restart");
  ASSERT_NE(nullptr, server);
  ParlecNewsGroupListItem group("alt.kept 0000000030 0000000001 y");
  group.subscribed = 1;
  group.options_synchro = 0;
  server->groups->ajouter(&group, -1);
  server->creer_hierarchie();
  AddArticle(server, server->groups->Group(0), "art", 30);
  parlec_news_quit();
  EXPECT_EQ(nullptr, liste_news_cache);

  parlec_news_start();
  server = liste_news_cache->recherche("restart");
  ASSERT_NE(nullptr, server);
  ASSERT_EQ(1, server->groups->CountItems());
  EXPECT_EQ(1, server->groups->Group(0)->subscribed);
  EXPECT_EQ(0, server->groups->Group(0)->options_synchro);
  // The summaries written at quit came back with the group.
  EXPECT_EQ(1, server->groups->Group(0)->CountItems());
}
