// Batch changes on real message files: the files changed and the notice
// sent, the current-row rule, Stop, the server status by account, filing
// and deletion, the queue, and a list destroyed while its batch runs.
#include <gtest/gtest.h>

#include "AlertScript.h"
#include "ParlecMultiListThread.h"
#include "ViewsTest.h"

// Runs the message list's batch commands on real message files, then checks the files, the notices
// sent and the mail database. A command enters through MessageReceived, which gathers the messages
// concerned and hands them to the list's batch object; that works on its own thread, so a test
// must call wait_idle before it reads any result. Reports() returns the notices gathered so far in
// the test, so later counts include earlier batches. The tests address messages by row, which
// holds because the fixture sorts them by date.
class MultiListBatch : public ViewsTest {
protected:
  // n messages in "in", statuses given, sorted by When.
  void Messages(const std::vector<int32>& statuses, const std::string& extra = "")
  {
    for (size_t i = 0; i < statuses.size(); i++) {
      // The index becomes the minute of the date, so the sort by date below makes row i message
      // "m" + i. Two digits keep this valid for up to 60 messages.
      std::string headers = "From: ann@example.org\r\nSubject: m" + std::to_string(i) +
                            "\r\nMessage-ID: <m" + std::to_string(i) + "@x>\r\nDate: Mon, 15 Jun 2026 12:" +
                            (i < 10 ? "0" : "") + std::to_string(i) + ":00 +0000\r\n" + extra;
      fList->AddItem(Message("in", "m" + std::to_string(i), headers, statuses[i]), false);
    }
    SortBy(6);
  }

  void Run(uint32 code, const char* text = nullptr)
  {
    BMessage command(code);
    // The 'chac' command reads its argument from "account"; the others used here read "texte".
    // Without text the field is left out altogether, which is a case of its own for filing.
    if (text != nullptr)
      command.AddString(code == 'chac' ? "account" : "texte", text);
    fList->MessageReceived(&command);
    // Without this wait the caller would race with the batch thread and could read files not yet
    // changed.
    fList->batch->wait_idle();
  }

  int32 Status(int32 i)
  {
    // Reads the status through the message file, not from the list's row, so it shows what the
    // batch really stored.
    ParlecMail mail(fList->ItemAt(i)->cache->ref);
    int32 status = 0;
    mail.get_status(&status);
    return status;
  }

  static int32 Int(const BMessage& message, const char* name, int32 index = 0)
  {
    int32 value = -99;
    message.FindInt32(name, index, &value);
    return value;
  }

  static int32 Count(const BMessage& message, const char* name)
  {
    type_code type;
    // A field that is absent counts as 0, which the tests use to recognise a notice without
    // messages.
    int32 count = 0;
    message.GetInfo(name, &type, &count);
    return count;
  }
};

TEST_F(MultiListBatch, MarksTheSelectionRead)
{
  Messages({1, 2, 1, 2, 1});
  fList->Select(0, 4, false);
  Run('sta1');
  std::vector<BMessage> reports = Reports();
  // One notice covers the whole batch. It names only the messages that changed: of 1, 2, 1, 2, 1
  // the three with status 1, although five were selected.
  ASSERT_EQ(1u, reports.size());
  EXPECT_EQ(uint32('marc'), reports[0].what);
  EXPECT_EQ(1, Int(reports[0], "index_maj"));
  EXPECT_EQ(3, Count(reports[0], "refs"));
  for (int32 i = 0; i < 3; i++)
    EXPECT_EQ(0, Int(reports[0], "etat", i));
  for (int32 i = 0; i < 5; i++)
    EXPECT_EQ(2, Status(i));
  // The progress display was titled with the batch's function.
  EXPECT_EQ("thread_execute_change_status", progress_state().title);
}

TEST_F(MultiListBatch, PrioritiesStopAtTheirBounds)
{
  Messages({2, 2});
  // The two messages are put at the ends of the range, 0 and 4, so that each first command pushes
  // against a bound.
  ParlecMail(fList->ItemAt(0)->cache->ref).set_priority(0);
  ParlecMail(fList->ItemAt(1)->cache->ref).set_priority(4);
  fList->Select(0, false);
  Run('prip');
  fList->Select(1, false);
  Run('prim');
  std::vector<BMessage> reports = Reports();
  ASSERT_EQ(2u, reports.size());
  // A batch that changes nothing at a bound still sends its notice, only with no refs in it.
  EXPECT_EQ(0, Count(reports[0], "refs"));
  EXPECT_EQ(0, Count(reports[1], "refs"));
  // Row 1 is still selected, so its priority goes from 4 down to 3; this shows that the command
  // works once there is room.
  Run('prip');
  int8 priority = 0;
  ParlecMail(fList->ItemAt(1)->cache->ref).get_priority(&priority);
  EXPECT_EQ(3, priority);
}

TEST_F(MultiListBatch, CurrentRowAloneWithoutSelection)
{
  Messages({1, 1, 1});
  std::vector<entry_ref> refs;
  fList->Select(1, false);
  refs = fList->batch_refs();
  ASSERT_EQ(1u, refs.size());
  EXPECT_EQ(*fList->ItemAt(1)->cache->ref, refs[0]);
  // The last character of the command code is the label itself, so 'lab3' stores 3.
  Run('lab3');
  int8 label = 0;
  ParlecMail(fList->ItemAt(1)->cache->ref).get_label(&label);
  EXPECT_EQ(3, label);
  ParlecMail(fList->ItemAt(0)->cache->ref).get_label(&label);
  EXPECT_EQ(0, label);
}

TEST_F(MultiListBatch, StopAfterTwoOfTen)
{
  Messages(std::vector<int32>(10, 1));
  fList->Select(0, 9, false);
  // Stop answers yes from the third question on: two messages changed.
  reset_progress(3);
  Run('sta1');
  std::vector<BMessage> reports = Reports();
  ASSERT_EQ(1u, reports.size());
  // Stop is asked before each message: the first two questions get no, the third yes. What was
  // done until then is kept and reported, not undone.
  EXPECT_EQ(2, Count(reports[0], "refs"));
  int32 changed = 0;
  for (int32 i = 0; i < 10; i++)
    changed += Status(i) == 2;
  EXPECT_EQ(2, changed);
}

TEST_F(MultiListBatch, DeletingMovesIntoDeletedMailOnce)
{
  Messages({2, 2, 2});
  fList->Select(0, 1, false);
  Run('dmai');
  std::vector<BMessage> reports = Reports();
  ASSERT_EQ(1u, reports.size());
  EXPECT_EQ(2, Count(reports[0], "refs"));
  // For a deletion "etat" is -1, which sets the notice apart from a change of status.
  EXPECT_EQ(-1, Int(reports[0], "etat", 0));
  EXPECT_TRUE(std::filesystem::exists(Real(std::string(kMail) + "/Deleted Mail/m0")));
  EXPECT_FALSE(std::filesystem::exists(Real(std::string(kMail) + "/in/m0")));
  // Already in Deleted Mail: nothing moves and no notice goes out.
  entry_ref moved = RefOf(std::string(kMail) + "/Deleted Mail/m0");
  // Calls the batch directly with a ref of its own, since the message has moved and the selection
  // is not what is being tested.
  fList->batch->execute('dmai', nullptr, {moved});
  fList->batch->wait_idle();
  // Still 1 because the earlier notice is counted again; a notice for the second batch would make
  // it 2.
  EXPECT_EQ(1u, Reports().size());
  // In a newsgroup list the command does nothing.
  fList->set_type_liste(3);
  fList->Select(2, false);
  Run('dmai');
  EXPECT_TRUE(std::filesystem::exists(Real(std::string(kMail) + "/in/m2")));
}

TEST_F(MultiListBatch, FilingTakesOnlyFoldersOfTheTree)
{
  Messages({2, 2});
  fList->Select(0, false);
  testing::internal::CaptureStdout();
  // Neither an absolute path nor one climbing out with ".." names a folder of the tree, so the
  // message must stay in place and no notice may go out.
  Run('fiai', "/etc");
  Run('coai', "../../tmp");
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(std::filesystem::exists(Real(std::string(kMail) + "/in/m0")));
  EXPECT_TRUE(Reports().empty());
  Run('fiai', "Work");
  EXPECT_TRUE(std::filesystem::exists(Real(std::string(kMail) + "/Work/m0")));
  // Without "texte" the folders pop-up chooses; dismissed, nothing happens.
  auto saved = ParlecMultiList::choose_folder;
  // The chooser is a static member shared by all lists; it must be put back at the end, or later
  // tests would get this empty answer too.
  ParlecMultiList::choose_folder = [](ParlecMultiList*) { return std::string(); };
  fList->Select(0, false);
  Run('fiai');
  EXPECT_TRUE(std::filesystem::exists(Real(std::string(kMail) + "/in/m1")));
  ParlecMultiList::choose_folder = saved;
}

TEST_F(MultiListBatch, ServerStatusUnderTheMessagesOwnAccount)
{
  // Message 0 has no UIDL but a known Message-ID; message 1 has a UIDL that
  // two accounts share, and belongs to "home".
  Messages({2, 2});
  {
    // The inner scope ends this object's hold on the message before the batch opens the same file.
    ParlecMail second(fList->ItemAt(1)->cache->ref);
    second.set_UIDL("U1");
    second.set_account("home");
  }
  String id;
  ParlecMail(fList->ItemAt(0)->cache->ref).get_message_id(&id);
  // An empty id would make the entry and the lookups below prove nothing about finding a message
  // by its Message-ID.
  ASSERT_GT(id.Length(), 0u);
  liste_mails->ajouter(id.Text(), "", "home", 0);
  // The "work" entry comes before "home", so a search by UIDL alone would stop at the wrong
  // account.
  liste_mails->ajouter("", "U1", "work", 0);
  liste_mails->ajouter("", "U1", "home", 0);
  fList->Select(0, 1, false);
  Run('css1');
  // No notice for the server status.
  EXPECT_TRUE(Reports().empty());
  long index = -1;
  ASSERT_TRUE(liste_mails->recherche_id(id.Text(), "rien", &index, true));
  EXPECT_EQ(1, liste_mails->retourne(index)->dele);
  ASSERT_TRUE(liste_mails->recherche_uidl("U1", "work", &index, false));
  // The other account's entry must stay untouched although its UIDL is the same.
  EXPECT_EQ(0, liste_mails->retourne(index)->dele);
  ASSERT_TRUE(liste_mails->recherche_uidl("U1", "home", &index, false));
  EXPECT_EQ(1, liste_mails->retourne(index)->dele);
  // The database was saved: a fresh copy reads the flags back.
  MailList reread;
  reread.charge_liste();
  ASSERT_TRUE(reread.recherche_id(id.Text(), "rien", &index, true));
  EXPECT_EQ(1, reread.retourne(index)->dele);
}

TEST_F(MultiListBatch, QueuedBatchesRunInOrder)
{
  Messages({1, 1, 1});
  fList->Select(0, 2, false);
  BMessage read('sta1');
  BMessage label('lab7');
  fList->MessageReceived(&read);
  // Sent without waiting for the first, so this batch may arrive while the other is still running
  // and has to queue behind it. The single wait_idle must cover both.
  fList->MessageReceived(&label);
  fList->batch->wait_idle();
  std::vector<BMessage> reports = Reports();
  ASSERT_EQ(2u, reports.size());
  EXPECT_EQ(1, Int(reports[0], "index_maj"));
  EXPECT_EQ(2, Int(reports[1], "index_maj"));
  for (int32 i = 0; i < 3; i++) {
    // Both changes must survive on each message: the label batch may not write back an old status.
    EXPECT_EQ(2, Status(i));
    int8 value = 0;
    ParlecMail(fList->ItemAt(i)->cache->ref).get_label(&value);
    EXPECT_EQ(7, value);
  }
}

TEST_F(MultiListBatch, ListDestroyedWhileItsBatchRuns)
{
  Messages(std::vector<int32>(20, 1));
  // The refs are copied beforehand because each list made in the loop is new and has no rows to
  // select.
  std::vector<entry_ref> refs;
  for (int32 i = 0; i < 20; i++)
    refs.push_back(*fList->ItemAt(i)->cache->ref);
  for (int round = 0; round < 100; round++) {
    auto* list = new ParlecMultiList();
    // Switching between the two statuses gives successive rounds something to change; with one
    // command alone, the messages would soon all have that status. The many rounds let the
    // destructor meet the batch at different moments.
    list->batch->execute(round % 2 == 0 ? 'sta1' : 'sta0', nullptr, refs);
    delete list;  // cancels, then joins: no hang, no use after free
  }
  SUCCEED();
}
