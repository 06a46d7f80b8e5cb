// The message list: counts, thread-aware indexing, the selection messages,
// keys, navigation, confirmation, the command table and 'sta='.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "AlertScript.h"
#include "BTimer.h"
#include "Looper.h"
#include "ParlecMultiListThread.h"
#include "Preferences.h"
#include "QVGroupExpander.h"
#include "QVStatusText.h"
#include "ViewsTest.h"

namespace {

// A looper that keeps the codes (and "index" fields) it receives.
class Recorder : public BLooper {
public:
  Recorder() : BLooper("recorder") {}
  void MessageReceived(BMessage* message) override
  {
    // Messages arrive on the recorder's own thread while the test reads the list from another, so
    // both sides take the lock.
    std::lock_guard<std::mutex> hold(fLock);
    // Starts at -2 to keep a message without an index apart from one with -1, which the list sends
    // for a cleared selection.
    int32 index = -2;
    message->FindInt32("index", &index);
    fSeen.emplace_back(message->what, index);
  }
  // Returns a copy made under the lock, so a caller can go through it while more messages come in.
  std::vector<std::pair<uint32, int32>> Seen()
  {
    std::lock_guard<std::mutex> hold(fLock);
    return fSeen;
  }
  std::mutex fLock;
  std::vector<std::pair<uint32, int32>> fSeen;
};

}  // namespace

class MultiList : public ViewsTest {
protected:
  // The first rows are the unread ones: Fill(3, 2) makes rows 0 and 1 new (status 1) and row 2
  // read (status 2). The dates rise with the index, and each row gets a file reference with its
  // own name.
  void Fill(int32 count, int32 unread = 0)
  {
    for (int32 i = 0; i < count; i++) {
      ParlecMultiListItem* row = Row(("subject " + std::to_string(i)).c_str(), i < unread ? 1 : 2);
      row->cache->ref = new entry_ref(1, 1, ("row" + std::to_string(i)).c_str());
      row->cache->date = uint32(1000 + i);
      row->date_tri = 1000 + i;
      fList->AddItem(row, false);
    }
  }
};

// Each number picks its own singular or plural: one message with one unread, two with one, three
// with two. AddItem and effacer_tout bring the line up to date themselves, while the test asks for
// it after RemoveItem.
TEST_F(MultiList, CountsLine)
{
  QVStatusText counts("counts", 0);
  fList->compteur = &counts;
  fList->affiche_nb_items();
  EXPECT_STREQ("0 messages - 0 unread messages", counts.Label());
  fList->AddItem(Row("one", 1), false);
  EXPECT_STREQ("1 message - 1 unread message", counts.Label());
  fList->AddItem(Row("two", 2), false);
  EXPECT_STREQ("2 messages - 1 unread message", counts.Label());
  fList->AddItem(Row("three", 1), false);
  EXPECT_STREQ("3 messages - 2 unread messages", counts.Label());
  ParlecMultiListItem* first = fList->ItemAt(0);
  // RemoveItem only takes the row out of the list; the test still holds it and deletes it.
  fList->RemoveItem(first);
  delete first;
  fList->affiche_nb_items();
  EXPECT_STREQ("2 messages - 1 unread message", counts.Label());
  fList->effacer_tout(false);
  EXPECT_STREQ("0 messages - 0 unread messages", counts.Label());
  // The label lives on this function's stack and the list outlives it, so the list must let go of
  // it first.
  fList->compteur = nullptr;
}

TEST_F(MultiList, AChangedRowIsCountedAgain)
{
  QVStatusText counts("counts", 0);
  fList->compteur = &counts;
  Fill(3, 2);
  fList->affiche_nb_items();
  EXPECT_STREQ("3 messages - 2 unread messages", counts.Label());
  ParlecMultiListItem* first = fList->ItemAt(0);
  // The status is changed in the record directly, behind the list's back. RowChanged is what tells
  // the list that its kept unread count no longer fits.
  first->cache->status = 2;
  fList->RowChanged(first);
  fList->affiche_nb_items();
  EXPECT_STREQ("3 messages - 1 unread message", counts.Label());
  // A row not in the list only drops the kept count.
  fList->RowChanged(nullptr);
  fList->affiche_nb_items();
  EXPECT_STREQ("3 messages - 1 unread message", counts.Label());
  fList->compteur = nullptr;
}

TEST_F(MultiList, NoSortColumnGivesNothing)
{
  Fill(3);
  // The message list finds its rows by way of the sort column. With none chosen, indexes and
  // counts give nothing although three rows were added.
  fList->DeselectAllColumns();
  EXPECT_EQ(nullptr, fList->ItemAt(0));
  EXPECT_EQ(nullptr, fList->FullItemAt(0));
  EXPECT_EQ(0, fList->CountItems());
  EXPECT_EQ(0, fList->FullCountItems());
  EXPECT_EQ(std::string("0 messages - 0 unread messages"), ParlecMultiList::counts_text(0, 0));
}

TEST_F(MultiList, CollapsedThreadsStillCount)
{
  // The reply is unread and ends up hidden in a collapsed thread. Both counts must still include
  // it, otherwise new mail would vanish from the counts line.
  ParlecMultiListItem* top = Row("Lunch");
  top->cache->message_id = "a@x";
  top->cache->date = 1;
  ParlecMultiListItem* reply = Row("Re: Lunch", 1);
  reply->cache->message_id = "b@x";
  reply->cache->in_reply_to = "a@x";
  reply->cache->references = "<a@x>";
  reply->cache->date = 2;
  fList->AddItem(top, false);
  fList->AddItem(reply, false);
  SortBy(10);
  ASSERT_EQ(2, fList->CountItems());
  EXPECT_EQ(top, fList->ItemAt(0));
  EXPECT_EQ(reply, fList->ItemAt(1));
  EXPECT_EQ(1, reply->Level());
  fList->Collapse(top, true, false);
  // The toolkit counts the one visible line, while the message list counts the whole tree. An
  // index of one kind must not be used with a function of the other kind.
  EXPECT_EQ(1, fList->QVListView::CountItems());
  EXPECT_EQ(2, fList->CountItems());
  EXPECT_EQ(reply, fList->ItemAt(1));
  EXPECT_EQ(1, fList->compte_non_lu());
  // 'lame' selects the hidden reply's thread-aware index.
  BMessage last('lame');
  fList->MessageReceived(&last);
  // Index 1 exists only in the whole tree, as there is just one visible line.
  EXPECT_EQ(1, fList->FullCurrentSelection());
  EXPECT_TRUE(fList->is_selection_threaded());
}

TEST_F(MultiList, SelectionMessagesAreDelayedAndMerged)
{
  // Allocated on the heap because a looper deletes itself in Quit.
  Recorder* recorder = new Recorder;
  recorder->Run();
  fList->SetTarget(recorder, recorder);
  Fill(4);
  // Three changes within the delay send one message, for the last one.
  fList->Select(0, true);
  fList->Select(1, true);
  fList->Select(2, true);
  // Waits up to two seconds for the delayed message and goes on as soon as it is there.
  for (int i = 0; i < 200 && recorder->Seen().empty(); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Stops the timer before the count, so no further message can arrive from it while the test
  // checks that exactly one was sent.
  fList->timer_selection->Stop(true);
  ASSERT_EQ(1u, recorder->Seen().size());
  EXPECT_EQ(uint32('carc'), recorder->Seen()[0].first);
  EXPECT_EQ(2, recorder->Seen()[0].second);

  // Clearing the selection of an IMAP list sends 'carc' with -1 at once.
  fList->set_type_liste(2);
  // This path does not go through the delay timer, which is checked below: a delayed message still
  // running would send a second 'carc' for the same change.
  fList->DeselectAll(true);
  // The looper holds its lock while it handles a message, so taking the lock waits for the message
  // in progress. The loop below covers one that has not arrived yet.
  recorder->Lock();
  recorder->Unlock();
  for (int i = 0; i < 100 && recorder->Seen().size() < 2; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(2u, recorder->Seen().size());
  EXPECT_EQ(uint32('carc'), recorder->Seen()[1].first);
  EXPECT_EQ(-1, recorder->Seen()[1].second);
  EXPECT_FALSE(fList->timer_selection->IsRunning());

  // 'mard' is armed only with the preview open.
  preferences->mark_mail_as_read = 1;
  preferences->mark_mail_as_read_v = 60;
  fList->Select(1, true);
  // The list has no preview at this point, so the timer that would mark the message read must stay
  // off even though the preference asks for it.
  EXPECT_FALSE(fList->timer_mark->IsRunning());
  ParlecViewLog log;
  ParlecPreviewPane pane(&log);
  QVGroupExpander expander("preview", 0);
  fList->preview = &pane;
  fList->expander = &expander;
  // Checked first with the preview there but closed, then open. Another row is selected each time,
  // because it is the change of selection that arms the timer.
  expander.SetValue(false);
  fList->Select(2, true);
  EXPECT_FALSE(fList->timer_mark->IsRunning());
  expander.SetValue(true);
  fList->Select(3, true);
  EXPECT_TRUE(fList->timer_mark->IsRunning());
  // Both timers are stopped while the pane and the expander still exist. They are local to this
  // test, and the list's pointers to them are cleared next.
  fList->timer_mark->Stop(true);
  fList->timer_selection->Stop(true);
  fList->preview = nullptr;
  fList->expander = nullptr;
  // The list must forget the recorder before it quits, or a later message would go to a deleted
  // looper.
  fList->SetTarget(nullptr, nullptr);
  // A looper may be asked to quit only by a thread that holds its lock.
  recorder->Lock();
  recorder->Quit();
}

TEST_F(MultiList, DeleteKeys)
{
  Recorder* recorder = new Recorder;
  recorder->Run();
  fList->SetTarget(recorder, recorder);
  Fill(2);
  // KeyDown takes the key as text that ends in a zero byte: 127 is Delete and 8 is Backspace.
  const char del[] = {127, 0};
  const char back[] = {8, 0};
  // No selection: the toolkit's keys.
  EXPECT_FALSE(fList->KeyDown(del, 0, 0) && !recorder->Seen().empty());
  fList->Select(0, false);
  EXPECT_TRUE(fList->KeyDown(back, 0, 0));
  // In a list of kind 3 the Delete key sends no 'dmai', so the total checked below stays at the
  // one from Backspace.
  fList->set_type_liste(3);
  fList->KeyDown(del, 0, 0);
  // Command keys go to the window's shortcuts.
  EXPECT_FALSE(fList->KeyDown("a", 0x2, 0));
  recorder->Lock();
  recorder->Unlock();
  for (int i = 0; i < 100 && recorder->Seen().empty(); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Gives an unwanted second 'dmai' time to arrive before the messages are copied; otherwise the
  // count of one could pass too early.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::vector<std::pair<uint32, int32>> seen = recorder->Seen();
  int dmai = 0;
  // Changing the selection sends messages as well, so only the delete code is counted.
  for (auto& s : seen)
    dmai += s.first == 'dmai';
  EXPECT_EQ(1, dmai);
  fList->timer_selection->Stop(true);
  fList->SetTarget(nullptr, nullptr);
  recorder->Lock();
  recorder->Quit();
}

TEST_F(MultiList, NavigationWithAndWithoutWrap)
{
  // Rows: 0 read received, 1 new received, 2 new sent, 3 read received.
  const int32 status[] = {2, 1, 1, 2};
  for (int32 i = 0; i < 4; i++) {
    ParlecMultiListItem* row = Row(("m" + std::to_string(i)).c_str(), status[i]);
    row->cache->ref = new entry_ref(1, 1, ("m" + std::to_string(i)).c_str());
    row->date_tri = i;
    // Row 2 is new but sent. It separates "unread" from "unread and received" in the checks below.
    if (i == 2)
      row->cache->sens = 0;
    fList->AddItem(row, false);
  }
  // After the current message, next_mail takes three flags: wrap round at the end, unread only,
  // and count sent mail too. previous_mail and previous_thread take just the last two.
  auto ref = [&](int32 i) { return fList->ItemAt(i)->cache->ref; };
  auto name = [](entry_ref* r) { return r != nullptr ? std::string(r->name) : std::string("-"); };

  // No current message: the first row, whatever matches.
  EXPECT_EQ("m0", name(fList->next_mail(nullptr, false, true, false)));
  EXPECT_EQ(0, fList->CurrentSelection());
  // Any row after the current one.
  EXPECT_EQ("m1", name(fList->next_mail(ref(0), true, false, true)));
  // Unread only, any direction: the sent new message counts.
  EXPECT_EQ("m2", name(fList->next_mail(ref(1), true, true, true)));
  // Unread and received only, with wrap, from row 2: back to row 1.
  EXPECT_EQ("m1", name(fList->next_mail(ref(2), true, true, false)));
  // Wrap from the last row to the first.
  EXPECT_EQ("m0", name(fList->next_mail(ref(3), true, false, true)));
  // Only the current message matches: nothing.
  EXPECT_EQ("-", name(fList->next_mail(ref(1), true, true, false)));
  // Without wrap at the end: the row above is selected and the current
  // message answered.
  EXPECT_EQ("m3", name(fList->next_mail(ref(3), false, false, true)));
  // The current message was row 3, so the row above it is 2.
  EXPECT_EQ(2, fList->CurrentSelection());
  // ... unless only received mail is asked for and the current is sent.
  EXPECT_EQ("-", name(fList->next_mail(ref(2), false, true, false)));
  // Backwards, wrapping to the last matching row.
  EXPECT_EQ("m3", name(fList->previous_mail(ref(0), false, true)));
  // Going back from row 3, row 2 is passed over because it is sent, though it is new.
  EXPECT_EQ("m1", name(fList->previous_mail(ref(3), true, false)));
  // Row 1 is the only match, and previous_mail comes round to it again. next_mail gives nothing in
  // the same position.
  EXPECT_EQ("m1", name(fList->previous_mail(ref(1), true, false)));
  // A message not listed.
  entry_ref stranger(1, 1, "zz");
  EXPECT_EQ(nullptr, fList->next_mail(&stranger, true, false, true));
  EXPECT_EQ(nullptr, fList->previous_thread(&stranger, false, true));
}

TEST_F(MultiList, CommandsWalkTheListWithoutCurrentRow)
{
  Fill(3);
  BMessage next('nxme');
  fList->MessageReceived(&next);
  EXPECT_EQ(0, fList->CurrentSelection());
  // The same command sent again moves on from the row that the first one selected.
  fList->MessageReceived(&next);
  EXPECT_EQ(1, fList->CurrentSelection());
  BMessage first('fime');
  fList->MessageReceived(&first);
  EXPECT_EQ(0, fList->CurrentSelection());
  BMessage all('sela');
  fList->MessageReceived(&all);
  EXPECT_EQ(3, fList->CountSelectedItems());
  BMessage none('dela');
  fList->MessageReceived(&none);
  EXPECT_EQ(0, fList->CountSelectedItems());
  fList->effacer_tout(false);
  BMessage last('lame');
  fList->MessageReceived(&last);
  // With an empty list there is no last row, so 'lame' must leave the selection empty.
  EXPECT_EQ(-1, fList->CurrentSelection());
}

TEST_F(MultiList, AdjustsThePreviewSelection)
{
  // Fixes the header length at 10, so the cases below need no preview.
  struct Header : ParlecMultiList {
    int32 PreviewHeaderLength() override { return 10; }
  };
  Header list;
  // Positions in the preview text become positions in the body by taking away the header's 10. A
  // selection of 2 to 8 lies in the header and gives -1, -1. For 4 to 25 the start is held at 0
  // and the end becomes 15; 12 to 20 becomes 2 to 10. An end before the start, as in 12 to 5, is
  // held at 0 as well.
  const struct {
    int32 start, end, want_start, want_end;
  } cases[] = {{2, 8, -1, -1}, {4, 25, 0, 15}, {12, 20, 2, 10}, {12, 5, 2, 0}};
  for (const auto& c : cases) {
    int32 start = c.start, end = c.end;
    list.ajuste_selection(&start, &end);
    EXPECT_EQ(c.want_start, start) << c.start << "," << c.end;
    EXPECT_EQ(c.want_end, end) << c.start << "," << c.end;
  }
}

TEST_F(MultiList, AsksAboveTheThreshold)
{
  Fill(6);
  preferences->ask_confirmation_processing = 1;
  preferences->ask_confirmation_processing_v = 5;
  // Rows 0 to 4 are five messages, exactly the threshold, and no question is asked. Rows 0 to 5
  // are six, one above it.
  fList->Select(0, 4, false);
  EXPECT_TRUE(fList->ask_confirmation());
  fList->Select(0, 5, false);
  {
    AlertScript script;
    script.Expect("You have selected 6 mail, do you want", 1);
    EXPECT_TRUE(fList->ask_confirmation());
  }
  {
    AlertScript script;
    // Button 0 refuses, which the function returns as false; button 1 in the script above goes
    // ahead.
    script.Expect("You have selected 6", 0);
    EXPECT_FALSE(fList->ask_confirmation());
  }
  preferences->ask_confirmation_processing = 0;
  EXPECT_TRUE(fList->ask_confirmation());
}

TEST(MultiListRouting, EveryCodeReachesItsFamily)
{
  using F = ParlecListFamily;
  // The last line holds codes that lie next to valid ones, such as 'pri5' after 'pri4', and
  // 'lab:', whose colon follows 9 in ASCII. They show that each range ends where it should.
  const struct {
    const char* codes;
    F family;
  } table[] = {
      {"fime lame nxme nxum nxth nxut prme prum prth prut sela dela rema netr prtr", F::kNavigation},
      {"carc iclk nclk mard sfar isel nsel vmai nler nlcr expp chen chhf COPY", F::kPreview},
      {"amai nmwi nmto rmai rmaa rmaw rmwa fmai fmat fmaw rdma rdmt rdmw smaa", F::kCompose},
      {"sta0 sta1 sta2 sta3 sta6 sta: sta; sta< sta= lab0 lab5 lab9 pri0 pri4 prim prip css0 css3 "
       "chac coai fiai dmai",
       F::kBatch},
      {"savm ravm prse prin mkfi adte sead", F::kSave},
      {"sta4 sta5 sta7 sta8 sta9 pri5 css4 lab: zzzz", F::kBase},
  };
  for (const auto& row : table) {
    std::string codes = row.codes;
    // Each code has four letters and one blank, hence steps of five. The last code has no blank
    // after it, so the loop tests for four letters only.
    for (size_t at = 0; at + 4 <= codes.size(); at += 5) {
      // Puts the first letter in the highest byte, the way the compiler builds 'fime'. The uint8
      // casts keep a negative char from spreading its sign into the other letters.
      uint32 code = uint32(uint8(codes[at])) << 24 | uint32(uint8(codes[at + 1])) << 16 |
                    uint32(uint8(codes[at + 2])) << 8 | uint32(uint8(codes[at + 3]));
      EXPECT_EQ(int(row.family), int(parlec_list_family(code))) << codes.substr(at, 4);
    }
  }
}

TEST_F(MultiList, UnknownBatchCodeStartsNothingAndPrintsNothing)
{
  testing::internal::CaptureStdout();
  fList->batch->execute('sta4', nullptr);
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  EXPECT_FALSE(fList->batch->is_running());
}

TEST_F(MultiList, MarksWholeThreadsRead)
{
  // A thread of five (a, its replies b and c, c's reply d, and e replying
  // to a) and a thread of its own (f); all new.
  const char* ids[] = {"a", "b", "c", "d", "e", "f"};
  const char* parents[] = {"", "a", "a", "c", "a", ""};
  for (int32 i = 0; i < 6; i++) {
    std::string headers = std::string("From: x@example.org\r\nSubject: s\r\nMessage-ID: <") + ids[i] +
                          "@x>\r\nDate: Mon, 15 Jun 2026 12:0" + std::to_string(i) + ":00 +0000\r\n";
    // Threads start at messages without this header, so a and f each begin one.
    if (parents[i][0] != '\0')
      headers += std::string("In-Reply-To: <") + parents[i] + "@x>\r\n";
    fList->AddItem(Message("in", std::string("m") + ids[i], headers, 1), false);
  }
  SortBy(10);
  ASSERT_EQ(6, fList->CountItems());
  // Select one reply deep inside the first thread.
  int32 d = -1;
  // The place of d depends on how the threads are sorted, so it is looked up by its Message-ID.
  for (int32 i = 0; i < 6; i++)
    if (fList->ItemAt(i)->cache->message_id == "d@x")
      d = i;
  ASSERT_GE(d, 0);
  fList->FullSelect(d, false);
  BMessage mark('sta=');
  fList->MessageReceived(&mark);
  std::vector<BMessage> reports = Reports();
  ASSERT_EQ(1u, reports.size());
  type_code type;
  int32 count = 0;
  reports[0].GetInfo("refs", &type, &count);
  // One selected reply stands for its whole thread: a, b, c, d and e are reported in a single
  // notice.
  EXPECT_EQ(5, count);
  for (int32 i = 0; i < 6; i++) {
    // Reads the status back from the message file, so a change made only to the row's record would
    // not pass.
    ParlecMail mail(fList->ItemAt(i)->cache->ref);
    int32 status = 0;
    mail.get_status(&status);
    EXPECT_EQ(fList->ItemAt(i)->cache->message_id == "f@x" ? 1 : 2, status) << i;
  }
  // Nothing new left in the selection: no notice.
  fList->MessageReceived(&mark);
  EXPECT_EQ(1u, Reports().size());
}

TEST_F(MultiList, FindsARowByItsOwnFileAfterItsRecordMoved)
{
  entry_ref old_ref(1, 1, "old");
  auto* row = new ParlecMultiListItem(&old_ref);
  // Hands the row's record over to the fixture's collection of records.
  fRecords.emplace_back(row->cache);
  row->mise_a_jour_cache();
  fList->AddItem(row, false);
  // Moving the message hands its record to the new folder with a new
  // reference; the row keeps its own copy of the old one.
  delete row->cache->ref;
  row->cache->ref = new entry_ref(1, 2, "old");
  // The row is found by the old reference it copied and also by the new one in its record. Folder
  // 3 matches neither, which shows that the name alone is not enough.
  EXPECT_EQ(0, fList->recherche_ref(old_ref));
  EXPECT_EQ(0, fList->recherche_ref(entry_ref(1, 2, "old")));
  EXPECT_EQ(-1, fList->recherche_ref(entry_ref(1, 3, "old")));
}
