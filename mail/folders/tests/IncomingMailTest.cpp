// The incoming-mail looper: a message written by the POP3 client is parsed,
// named after its subject (numbered when the name is taken), marked new,
// summarised in "in" and handed to the filters; a 'mart' without its header
// length leaves the file as it was. And the old-message query.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Directory.h"
#include "Entry.h"
#include "Looper.h"
#include "MessageTestFolder.h"
#include "ParlecHierarchieList.h"
#include "ParlecMailLooper.h"
#include "ParlecMailQuery.h"
#include "Path.h"
#include "PlatformTest.h"
#include "Autolock.h"
#include "Node.h"

namespace {

// Stands in for the filters looper: keeps every 'mare'.
class FiltersCatcher : public BLooper {
public:
  FiltersCatcher() : BLooper("filters catcher") {}
  void MessageReceived(BMessage* message) override
  {
    // The handler runs in the looper's own thread while the test polls Messages() from another, so
    // both take the lock; Messages() answers a copy that can be read after the lock is released.
    std::lock_guard<std::mutex> hold(fLock);
    fMessages.push_back(*message);
  }
  std::vector<BMessage> Messages()
  {
    std::lock_guard<std::mutex> hold(fLock);
    return fMessages;
  }

private:
  std::mutex fLock;
  std::vector<BMessage> fMessages;
};

class IncomingMailTest : public MessageTestFolder {
protected:
  void SetUp() override
  {
    MessageTestFolder::SetUp();
    liste_hierarchique = new ParlecHierarchieList;
    fIn = liste_hierarchique->ajouter("in", 0);
    fFilters = new FiltersCatcher;
    fFilters->Run();
    looper_filtres = fFilters;
    looper_mail = new ParlecMailLooper;
  }

  void TearDown() override
  {
    // The mail looper stops first, since it works on the tree and posts to looper_filtres. Quit()
    // has to be called with the looper locked and frees the object itself, so fFilters is not
    // deleted here.
    looper_mail->safe_quit();
    looper_mail = nullptr;
    fFilters->Lock();
    fFilters->Quit();
    looper_filtres = nullptr;
    delete liste_hierarchique;
    liste_hierarchique = nullptr;
    MessageTestFolder::TearDown();
  }

  // Writes a fetched message at status 10 and posts 'mart' for it.
  entry_ref Arrive(const std::string& name, const std::string& text, bool with_header = true)
  {
    entry_ref ref = Put(name, text);
    {
      ParlecMail mail(&ref);
      mail.set_status(10);
    }
    BMessage message(kParlecMailArrived);
    message.AddRef("ref", &ref);
    // index_header is the offset of the blank line that ends the header: for a text starting with
    // the line "Subject: last" and a blank line it is 13. Without the field the request is
    // incomplete.
    if (with_header)
      message.AddInt32("index_header", (int32)text.find("\n\n"));
    // Nothing is awaited here; the looper may rename the file at any time afterwards, so the
    // returned ref holds the arrival name.
    looper_mail->PostMessage(&message);
    return ref;
  }

  std::set<std::string> Files()
  {
    // A set, because directory iteration has no defined order.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Real(kIn)))
      names.insert(entry.path().filename().string());
    return names;
  }

  FolderData* fIn = nullptr;
  FiltersCatcher* fFilters = nullptr;
};

TEST_F(IncomingMailTest, MessagesAreFinishedAndHandedToTheFilters)
{
  // The subject holds a colon and a slash, which become underscores in the file name: "Plans: A/B"
  // turns into "Plans_ A_B". The same text arrives twice to make the second name collide and get
  // _2.
  const std::string kText = "Subject: Plans: A/B\nFrom: ann@example.org\nMessage-ID: <m1@x>\n\nhello\n";
  Arrive("pop3-1", kText);
  Arrive("pop3-2", kText);
  ASSERT_TRUE(WaitForCondition([&] { return fFilters->Messages().size() == 2; }));
  std::set<std::string> expected = {"Plans_ A_B", "Plans_ A_B_2"};
  EXPECT_EQ(expected, Files());

  std::vector<BMessage> reports = fFilters->Messages();
  const char* const kNames[] = {"Plans_ A_B", "Plans_ A_B_2"};
  // The mail looper handles one message at a time in the order posted, so report i belongs to
  // arrival i.
  for (size_t i = 0; i < reports.size(); i++) {
    entry_ref ref;
    ASSERT_EQ(B_OK, reports[i].FindRef("ref", &ref));
    EXPECT_STREQ(kNames[i], ref.name);
    int32 shown = -1;
    int32 manual = -1;
    bool reception = false;
    EXPECT_EQ(B_OK, reports[i].FindInt32("affiche", &shown));
    EXPECT_EQ(B_OK, reports[i].FindBool("reception", &reception));
    EXPECT_EQ(B_OK, reports[i].FindInt32("manual", &manual));
    EXPECT_EQ(1, shown);
    EXPECT_TRUE(reception);
    EXPECT_EQ(0, manual);
    ParlecMail mail(&ref);
    int32 status = 0;
    ASSERT_TRUE(mail.get_status(&status));
    EXPECT_EQ(1, status);
    int32 header = 0;
    ASSERT_TRUE(mail.get_header(&header));
    EXPECT_EQ((int32)kText.find("\n\n"), header);
  }
  // The folder's records are shared with the mail looper's thread, so they are read under the
  // folder's lock.
  BAutolock lock(fIn->Locker());
  ASSERT_EQ(2, fIn->CountItems());
  EXPECT_STREQ("Plans_ A_B_2", fIn->Record(1)->fichier.Text());
  EXPECT_STREQ("m1@x", fIn->Record(1)->message_id.Text());
  EXPECT_EQ(1, fIn->Record(1)->comptage_dest);
  EXPECT_EQ(1, fIn->Record(1)->status);
  EXPECT_EQ(1, fIn->Record(1)->sens);
}

TEST_F(IncomingMailTest, OtherStatusesStayAndIncompleteRequestsAreDropped)
{
  entry_ref draft = Put("draft", "Subject: kept\n\nx\n");
  {
    ParlecMail mail(&draft);
    mail.set_status(2);
  }
  BMessage message(kParlecMailArrived);
  message.AddRef("ref", &draft);
  message.AddInt32("index_header", 13);
  looper_mail->PostMessage(&message);
  Arrive("unfinished", "Subject: later\n\nbody\n", false);
  // A last complete one marks when the looper is through.
  Arrive("last", "Subject: last\n\nbody\n");
  // Two reports are due, for the draft and for "last". As requests are handled in order, the one
  // for "last" also shows that the request for "unfinished" has been dealt with.
  ASSERT_TRUE(WaitForCondition([&] { return fFilters->Messages().size() == 2; }));
  std::set<std::string> expected = {"kept", "unfinished", "last"};
  EXPECT_EQ(expected, Files());
  entry_ref kept = RefOf(InPath("kept"));
  ParlecMail mail(&kept);
  int32 status = 0;
  mail.get_status(&status);
  EXPECT_EQ(2, status);
  entry_ref unfinished = RefOf(InPath("unfinished"));
  ParlecMail left(&unfinished);
  left.get_status(&status);
  EXPECT_EQ(10, status);
  EXPECT_EQ("<missing>", RawAttr(InPath("unfinished"), "MAIL:subject"));
}

TEST_F(IncomingMailTest, WithoutAnInFolderTheMessageGetsNoSummary)
{
  // Row 0 is "in". The missing folder costs just the summary: the file is still renamed and the
  // report still sent.
  liste_hierarchique->supprimer(0);
  fIn = nullptr;
  Arrive("pop3", "Subject: orphan\n\nx\n");
  ASSERT_TRUE(WaitForCondition([&] { return fFilters->Messages().size() == 1; }));
  EXPECT_EQ(std::set<std::string>{"orphan"}, Files());
}

// The old-message query

class MailQueryTest : public MessageTestFolder {};

TEST_F(MailQueryTest, OldMessagesBelowTheFolderOnly)
{
  // Work2 begins with the text "Work" without lying below it, so a plain prefix comparison would
  // wrongly bring in its message.
  for (const char* folder : {"/boot/home/mail/Work", "/boot/home/mail/Work2", "/boot/home/mail/Work/sub"})
    std::filesystem::create_directories(Real(folder));
  // The 13 bytes of the type attribute are the 12 characters of the text and its closing zero.
  auto message = [&](const std::string& path, uint32 when) {
    std::ofstream(Real(path)) << "Subject: x\n\nx\n";
    BDirectory folder(path.substr(0, path.rfind('/')).c_str());
    entry_ref ref = RefOf(path);
    ParlecMail mail(&ref);
    mail.set_when(when);
    // The message type comes with a new message file; set it here.
    BNode(path.c_str()).WriteAttr("BEOS:TYPE", 'MIMS', 0, "text/x-email", 13);
  };
  uint32 now = real_time_clock();
  message("/boot/home/mail/Work/old", now - 10 * 86400);
  // An hour ahead, so the message stays newer than the cut-off at 0 days even if the clock moves
  // on during the test.
  message("/boot/home/mail/Work/new", now + 3600);
  message("/boot/home/mail/Work/sub/old", now - 20 * 86400);
  message("/boot/home/mail/Work2/old", now - 30 * 86400);

  ParlecMailQuery query;
  EXPECT_EQ(0, query.erreur());
  query.calcul("/boot/home/mail/Work", 0);
  EXPECT_EQ(0, query.erreur());
  std::set<std::string> found;
  for (int32 i = 0; i < query.CountItems(); i++) {
    BPath path;
    BEntry(static_cast<entry_ref*>(query.ItemAt(i))).GetPath(&path);
    found.insert(path.Path());
  }
  std::set<std::string> expected = {"/boot/home/mail/Work/old", "/boot/home/mail/Work/sub/old"};
  EXPECT_EQ(expected, found);

  // Fifteen days: only the older one, added to the earlier results.
  query.calcul("/boot/home/mail/Work", 15);
  EXPECT_EQ(0, query.erreur());
  // The 2 earlier results plus Work/sub/old, found again: at 20 days it is past the limit, while
  // Work/old at 10 is not. Results already in the list are not checked for duplicates.
  EXPECT_EQ(3, query.CountItems());
  // Nothing that old: -1, earlier results kept.
  query.calcul("/boot/home/mail/Work", 365);
  EXPECT_EQ(-1, query.erreur());
  EXPECT_EQ(3, query.CountItems());
}

}  // namespace
