// The mailbox import and export looper: finishing the imported messages
// into their folder, Stop part-way, an empty mailbox, the account, and the
// export of the list's selected rows.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "Application.h"
#include "FolderData.h"
#include "MailImportExportList.h"
#include "MessageFilter.h"
#include "ParlecAccounts.h"
#include "ParlecImportExportMailLooper.h"
#include "ViewsTest.h"

namespace {

namespace fs = std::filesystem;

// Raised in the application's thread and read in the test's, hence atomic.
std::atomic<int32> sReloads{0};

// Skipping the message after counting it keeps the application from acting on the reload.
filter_result CountReload(BMessage*, BHandler**, BMessageFilter*)
{
  sReloads++;
  return B_SKIP_MESSAGE;
}

// Runs the import and export looper against a mail folder, with one account, "Home", at index 0,
// and a filter on the application that counts the reload messages.
class ImportExportMailTest : public ViewsTest {
protected:
  void SetUp() override
  {
    ViewsTest::SetUp();
    liste_mail_accounts = new ParlecMailAccountsList;
    auto* account = new ParlecMailAccountData;
    account->account_name = "Home";
    liste_mail_accounts->AddItem(account);
    MailImportExportList::show_alerts = false;
    // The counter is static and would otherwise carry over from the test before.
    sReloads = 0;
    ASSERT_TRUE(be_app->Lock());
    fFilter = new BMessageFilter('relo', CountReload);
    be_app->AddCommonFilter(fFilter);
    be_app->Unlock();
    looper = new ParlecImportExportMailLooper;
  }

  void TearDown() override
  {
    // The looper ends first, while the filter and the account list it may still need are in place.
    looper->safe_quit();
    ASSERT_TRUE(be_app->Lock());
    be_app->RemoveCommonFilter(fFilter);
    be_app->Unlock();
    // Removing a filter hands it back to the caller, so it is deleted here, once the application
    // no longer uses it.
    delete fFilter;
    delete liste_mail_accounts;
    liste_mail_accounts = nullptr;
    ViewsTest::TearDown();
  }

  // Each message begins with its "From " separator line and is numbered from 1, with the number in
  // subject, ID and body. A count of 0 gives an empty file.
  static std::string Mbox(int count)
  {
    std::ostringstream out;
    for (int i = 1; i <= count; i++)
      out << "From someone@example.org Mon Jan  1 00:00:00 2001\nFrom: someone@example.org\nSubject: note "
          << i << "\nMessage-ID: <" << i << "@example.org>\n\nbody " << i << "\n\n";
    return out.str();
  }

  // Returns once the looper has handled the request, so files and folder can be checked at once;
  // the reload goes to the application and still has to be waited for. An account of -1 means
  // none.
  void Import(int count, int32 account)
  {
    WriteFile("/boot/home/box.mbox", Mbox(count));
    BMessage request(kParlecImportMail);
    request.AddInt32("type", 6);
    request.AddInt32("account", account);
    entry_ref ref = RefOf("/boot/home/box.mbox");
    request.AddRef("ref", &ref);
    request.AddString("path_dir", "Work");
    looper->PostMessage(&request);
    ASSERT_TRUE(SyncLooper(looper));
  }

  // A set, because a directory is read in no particular order.
  static std::set<std::string> Files(const char* folder)
  {
    std::set<std::string> names;
    for (auto& entry : fs::directory_iterator(Real(std::string(kMail) + "/" + folder)))
      names.insert(entry.path().filename().string());
    return names;
  }

  FolderData* Work() { return liste_hierarchique->Folder(1); }

  ParlecImportExportMailLooper* looper = nullptr;
  BMessageFilter* fFilter = nullptr;
};

}  // namespace

TEST_F(ImportExportMailTest, ImportFinishesEveryMessageIntoItsFolder)
{
  Import(3, 0);
  // Each file is named after its message's subject.
  EXPECT_EQ((std::set<std::string>{"note 1", "note 2", "note 3"}), Files("Work"));
  EXPECT_EQ(3, Work()->CountItems());
  for (const char* name : {"note 1", "note 2", "note 3"}) {
    entry_ref ref = RefOf(std::string(kMail) + "/Work/" + name);
    ParlecMail mail(&ref);
    int32 status = 0;
    String account;
    EXPECT_TRUE(mail.get_status(&status));
    EXPECT_EQ(1, status);
    mail.get_account(&account);
    // The account index 0 of the request has become the account's name in the message.
    EXPECT_STREQ("Home", account.Text());
  }
  // One reload is expected for the whole import, not one for each of the three messages.
  EXPECT_TRUE(WaitForCondition([] { return sReloads.load() == 1; }));
  ParlecProgressState progress = progress_state();
  EXPECT_FALSE(progress.open);
  // The maximum is the number of messages in the mailbox, and remains readable after the progress
  // window has closed.
  EXPECT_EQ(3, progress.maximum);
}

TEST_F(ImportExportMailTest, EmptyMailboxStillReloadsAndNoAccountLeavesNone)
{
  Import(0, 0);
  EXPECT_TRUE(Files("Work").empty());
  EXPECT_TRUE(WaitForCondition([] { return sReloads.load() == 1; }));
  EXPECT_FALSE(progress_state().open);

  // The empty import left nothing in Work, so this message can take the name "note 1".
  Import(1, -1);
  entry_ref ref = RefOf(std::string(kMail) + "/Work/note 1");
  ParlecMail mail(&ref);
  String account;
  mail.get_account(&account);
  EXPECT_EQ(0, account.Length());
}

TEST_F(ImportExportMailTest, StopAtTheThirdOfTenRemovesTheSevenOthers)
{
  // Set before the import starts, so that the progress reports Stop at the third message.
  reset_progress(3);
  Import(10, 0);
  EXPECT_EQ((std::set<std::string>{"note 1", "note 2", "note 3"}), Files("Work"));
  // The folder's own count must agree with the files on disk: of 10 messages 7 are gone from both.
  EXPECT_EQ(3, Work()->CountItems());
  EXPECT_TRUE(WaitForCondition([] { return sReloads.load() == 1; }));
}

TEST_F(ImportExportMailTest, ExportWritesTheSelectedRows)
{
  Message("Work", "one", "From: a@example.org\r\nSubject: one", 2);
  Message("Work", "two", "From: a@example.org\r\nSubject: two", 2);
  Message("Work", "three", "From: a@example.org\r\nSubject: three", 2);
  for (ParlecMultiListItem* row : fRows)
    fList->AddItem(row, -1, false);
  fList->Select(0, 1, false);
  // The chosen subjects are read back from the list, so the test does not depend on the order in
  // which it keeps its rows.
  std::set<std::string> chosen;
  for (int32 i = 0; i < fList->CountItems(); i++)
    if (fList->IsItemSelected(i))
      chosen.insert(fList->ItemAt(i)->cache->sujet.Text());
  ASSERT_EQ(2u, chosen.size());

  BMessage request(kParlecExportMail);
  request.AddInt32("type", 6);
  request.AddInt32("plateforme", 0);
  entry_ref home = RefOf("/boot/home");
  request.AddRef("ref", &home);
  request.AddString("name", "out.mbox");
  // The list travels as a bare pointer, so it must stay alive until the looper is done, which
  // SyncLooper waits for.
  request.AddPointer("liste_archives", fList);
  looper->PostMessage(&request);
  ASSERT_TRUE(SyncLooper(looper));
  std::ifstream in(Real("/boot/home/out.mbox"));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Checks both ways: the two selected subjects must be in the file and the third must not. The
  // search ends in a plain newline, so an exported line still ending in a carriage return and
  // newline would not match.
  for (const std::string& subject : {std::string("one"), std::string("two"), std::string("three")})
    EXPECT_EQ(chosen.count(subject) == 1, text.find("Subject: " + subject + "\n") != std::string::npos) << subject;
}
