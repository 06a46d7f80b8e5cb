// The import and export looper over a scratch people folder: person files
// made from records with their fallbacks, the duplicate question, the one
// notice, progress, exports of one book, and the failures it tells.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "AdressesImportExportList.h"
#include "AlertScript.h"
#include "FileSizeLimit.h"
#include "Message.h"
#include "ParlecFolderViews.h"
#include "ParlecImportExportAddressLooper.h"
#include "PeopleFolder.h"
#include "PlatformTest.h"

namespace {

class ImportLooperTest : public PeopleFolder {
protected:
  void SetUp() override
  {
    PeopleFolder::SetUp();
    Load();
    reset_progress();
    ParlecImportExportAddressLooper::envoi_notice = [this](BMessage* notice) {
      std::lock_guard<std::mutex> hold(fLock);
      fNotices.push_back(*notice);
    };
    AdressesImportExportList::alerte = [this](const char* text) {
      std::lock_guard<std::mutex> hold(fLock);
      fAlerts.push_back(text);
    };
    fLooper = new ParlecImportExportAddressLooper;
  }

  void TearDown() override
  {
    if (fLooper != nullptr)
      fLooper->safe_quit();
    ParlecImportExportAddressLooper::envoi_notice = nullptr;
    AdressesImportExportList::alerte = nullptr;
    PeopleFolder::TearDown();
  }

  // A record with a name, nickname and first address.
  static ImportExportAdresse* Record(const char* name, const char* nickname, const char* email)
  {
    auto* record = new ImportExportAdresse;
    record->name = name;
    record->nickname = nickname;
    record->email[0] = email;
    return record;
  }

  std::string Attr(const std::string& relative, const char* name)
  {
    std::string raw = RawAttr(PeoplePath(relative), name);
    if (!raw.empty() && raw.back() == 0)
      raw.pop_back();
    return raw;
  }

  // Posts a job and waits for it.
  void Post(BMessage* message)
  {
    fLooper->PostMessage(message);
    ASSERT_TRUE(SyncLooper(fLooper));
  }

  std::mutex fLock;
  std::vector<BMessage> fNotices;
  std::vector<std::string> fAlerts;
  ParlecImportExportAddressLooper* fLooper = nullptr;
};

TEST_F(ImportLooperTest, RecordsBecomePersonFilesWithTheirFallbacks)
{
  Folder("Work");
  AdressesImportExportList list;
  auto* full = Record("Ann Lee", "annie", "ann@x.org");
  full->email[1] = "second@x.org";
  full->street = "1 Main St";
  full->city = "Town";
  full->cphone = "555";
  full->company = "Acme";
  list.AddItem(full);
  list.AddItem(Record("Bo", "", "bo@x.org"));
  list.AddItem(Record("", "", "cy@x.org"));
  auto* with_address = Record("Dee", "", "dee@x.org");
  with_address->address = "Box 7";
  with_address->street = "2 Side St";
  list.AddItem(with_address);
  EXPECT_EQ(4, fLooper->import_liste(&list, "Work"));

  EXPECT_EQ("annie", Attr("Work/Ann Lee", "META:nickname"));
  // Every address of the record, the first being the default one.
  EXPECT_EQ("ann@x.org,second@x.org", Attr("Work/Ann Lee", "META:email"));
  EXPECT_EQ("1 Main St", Attr("Work/Ann Lee", "META:address"));
  EXPECT_EQ("Town", Attr("Work/Ann Lee", "META:city"));
  EXPECT_EQ("555", Attr("Work/Ann Lee", "META:cphone"));
  EXPECT_EQ("Acme", Attr("Work/Ann Lee", "META:company"));
  EXPECT_EQ("<missing>", RawAttr(PeoplePath("Work/Ann Lee"), "META:hphone"));
  EXPECT_EQ("application/x-person", TypeOf(PeoplePath("Work/Ann Lee")));
  EXPECT_EQ("Bo", Attr("Work/Bo", "META:nickname"));
  // Without name and nickname, the address names the file and fills both.
  EXPECT_EQ("cy@x.org", Attr("Work/cy@x.org", "META:name"));
  EXPECT_EQ("cy@x.org", Attr("Work/cy@x.org", "META:nickname"));
  // The street and the post office box share the postal address.
  EXPECT_EQ("2 Side St, Box 7", Attr("Work/Dee", "META:address"));

  ASSERT_EQ(4, liste_adresse->CountItems());
  EXPECT_STREQ("Work", liste_adresse->Item(0)->addressbook.Text());
  // One notice for them all, in the order of creation.
  ASSERT_EQ(1u, fNotices.size());
  entry_ref ref;
  for (int32 i = 0; i < 4; i++) {
    ASSERT_EQ(B_OK, fNotices[0].FindRef("ref", i, &ref));
    EXPECT_EQ(*liste_adresse->Item(i)->ref, ref);
    int32 etat = 0, type = -1;
    fNotices[0].FindInt32("etat", i, &etat);
    fNotices[0].FindInt32("type", i, &type);
    EXPECT_EQ(1, etat);
    EXPECT_EQ(0, type);
  }
  EXPECT_EQ('maad', fNotices[0].what);
  // Two files of one name get the free-name suffix.
  AdressesImportExportList again;
  again.AddItem(Record("Bo", "bobby", "other@x.org"));
  EXPECT_EQ(1, fLooper->import_liste(&again, "Work"));
  EXPECT_EQ("bobby", Attr("Work/Bo_2", "META:nickname"));
  EXPECT_TRUE(fAlerts.empty());
}

TEST_F(ImportLooperTest, DuplicatesAreAskedAbout)
{
  auto make = []() {
    auto* list = new AdressesImportExportList;
    list->AddItem(Record("Ann", "", "ann@x.org"));
    list->AddItem(Record("bo", "", "BO@x.org"));
    list->AddItem(Record("Cy", "", "cy@x.org"));
    // No name: known by its address, as the contact an import makes of
    // it is (asked about once that contact is there).
    list->AddItem(Record("", "", "ann@x.org"));
    return list;
  };
  std::unique_ptr<AdressesImportExportList> first(make());
  EXPECT_EQ(4, fLooper->import_liste(first.get(), kMainAddressBook));
  {
    // "No" to each of the four: the same cards again make nothing.
    AlertScript script;
    script.Expect("The address ann@x.org is already in the addressbook. Do you want to add it anyway?", 0);
    script.Expect("BO@x.org", 0);
    script.Expect("cy@x.org", 0);
    script.Expect("ann@x.org", 0);
    std::unique_ptr<AdressesImportExportList> list(make());
    EXPECT_EQ(0, fLooper->import_liste(list.get(), kMainAddressBook));
  }
  {
    // "Yes" adds one; "All" adds the rest without asking.
    AlertScript script;
    script.Expect("ann@x.org", 2);
    script.Expect("BO@x.org", 1);
    std::unique_ptr<AdressesImportExportList> list(make());
    EXPECT_EQ(4, fLooper->import_liste(list.get(), kMainAddressBook));
  }
  EXPECT_EQ(8, liste_adresse->CountItems());
  // Records added by this import are duplicates for its later records.
  AlertScript script;
  script.Expect("dup@x.org", 0);
  AdressesImportExportList twice;
  twice.AddItem(Record("Dup", "", "dup@x.org"));
  twice.AddItem(Record("Dup", "", "dup@x.org"));
  EXPECT_EQ(1, fLooper->import_liste(&twice, kMainAddressBook));
  // A card without any address is the same as a contact of its name that
  // has none either; one with another address is not.
  AlertScript again;
  again.Expect("The contact Eve is already in the addressbook.", 0);
  AdressesImportExportList without;
  without.AddItem(Record("Eve", "", ""));
  without.AddItem(Record("Eve", "", ""));
  without.AddItem(Record("Eve", "", "eve@x.org"));
  EXPECT_EQ(2, fLooper->import_liste(&without, kMainAddressBook));
}

TEST_F(ImportLooperTest, ImportAndExportMessages)
{
  Folder("Work");
  Folder("Work/Team");
  Person("Work/Team/deep", {{"name", "Deep"}, {"email", "deep@x.org"}});
  Person("Work/ann", {{"name", "Ann"}, {"email", "ann@x.org,a2@x.org"}, {"company", "Acme"}});
  Person("top", {{"name", "Top"}, {"email", "top@x.org"}});
  liste_adresse->MakeEmpty();
  liste_adresse->initialisation();
  std::filesystem::create_directories(Real("/boot/home/io"));
  entry_ref folder = RefOf("/boot/home/io");

  // The book alone, never its sub-books; the default address.
  BMessage out('exad');
  out.AddInt32("type", 7);
  out.AddInt32("plateforme", 2);
  out.AddRef("ref", &folder);
  out.AddString("name", "work.csv");
  out.AddString("addressbook", "Work");
  Post(&out);
  std::ifstream in(Real("/boot/home/io/work.csv"), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ("Name,Email address\r\nAnn,ann@x.org\r\n", bytes.str());

  // Read back as an import into another book, with progress.
  Folder("Copy");
  entry_ref file = RefOf("/boot/home/io/work.csv");
  BMessage job('imad');
  job.AddInt32("type", 7);
  job.AddRef("ref", &file);
  job.AddString("addressbook", "Copy");
  {
    AlertScript script;
    script.Expect("ann@x.org", 2);
    Post(&job);
  }
  EXPECT_EQ("ann@x.org", Attr("Copy/Ann", "META:email"));
  ParlecProgressState progress = progress_state();
  EXPECT_EQ("Importing Microsoft Outlook AddressBook…", progress.title);
  EXPECT_EQ(1, progress.maximum);
  EXPECT_EQ(1, progress.opened);
  EXPECT_EQ(1, progress.closed);
  ASSERT_EQ(1u, fNotices.size());

  // A format outside the list imports nothing and still closes the display.
  BMessage bad('imad');
  bad.AddInt32("type", 11);
  bad.AddRef("ref", &file);
  bad.AddString("addressbook", "Copy");
  Post(&bad);
  EXPECT_EQ(2, progress_state().closed);
  EXPECT_EQ(1u, fNotices.size());
  // A platform outside 0 to 2 writes nothing.
  BMessage platform('exad');
  platform.AddInt32("type", 9);
  platform.AddInt32("plateforme", 3);
  platform.AddRef("ref", &folder);
  platform.AddString("name", "never.txt");
  platform.AddString("addressbook", "Work");
  Post(&platform);
  EXPECT_FALSE(std::filesystem::exists(Real("/boot/home/io/never.txt")));
  // The ASCII file is typed as text.
  BMessage ascii(platform);
  ascii.ReplaceInt32("plateforme", 0);
  ascii.ReplaceString("name", "work.txt");
  Post(&ascii);
  EXPECT_EQ("text/plain", TypeOf("/boot/home/io/work.txt"));
  EXPECT_TRUE(fAlerts.empty());
}

TEST_F(ImportLooperTest, FailuresAreToldAndLeaveFilesWhole)
{
  std::filesystem::create_directories(Real("/boot/home/io/taken"));
  entry_ref folder = RefOf("/boot/home/io");
  AdressesImportExportList list;
  list.AddItem(Record("Ann", "", "ann@x.org"));
  // A target that is a folder, and a missing folder.
  EXPECT_FALSE(list.export_format(9, &folder, "taken", 0));
  EXPECT_FALSE(list.export_format(9, &folder, "../escape", 0));
  ASSERT_EQ(2u, fAlerts.size());
  EXPECT_EQ("The address book could not be written to \"taken\".", fAlerts[0]);
  // A write that fails halfway leaves the old file as it was.
  std::string old_text(1000, 'o');
  std::ofstream(Real("/boot/home/io/book.txt")) << old_text;
  for (int i = 0; i < 200; i++)
    list.AddItem(Record("Somebody with a long name", "", "somebody@example.org"));
  {
    FileSizeLimit limit(2048);
    EXPECT_FALSE(list.export_format(9, &folder, "book.txt", 0));
  }
  std::ifstream in(Real("/boot/home/io/book.txt"));
  std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(old_text, now);
  EXPECT_EQ(3u, fAlerts.size());

  // An import into a book that does not exist makes nothing and says how
  // many contacts were lost.
  fAlerts.clear();
  AdressesImportExportList records;
  records.AddItem(Record("Ann", "", "ann@x.org"));
  records.AddItem(Record("Bo", "", "bo@x.org"));
  EXPECT_EQ(0, fLooper->import_liste(&records, "Missing"));
  ASSERT_EQ(1u, fAlerts.size());
  EXPECT_EQ("2 contacts could not be written to the address book \"Missing\".", fAlerts[0]);
  EXPECT_TRUE(fNotices.empty());
  EXPECT_EQ(0, liste_adresse->CountItems());
}

}  // namespace
