// Conversation threading: the cases of a small folder, the prediction for one
// new message, and the indexed threading against the passes written out
// literally, on random folders with duplicate, missing and shared
// identifiers and equal dates.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ParlecThreadList.h"
#include "ThreadingOracle.h"

namespace {

// Checks the threading of message lists, from hand-written folders with known results to random
// ones. Threaded turns a table of Message rows into records, runs thread_liste and renders the
// result as strings that can be compared with the expected order, level and step. The random test
// fills two lists from the same records with the same seed, then threads one with thread_liste and
// the other with the oracle. The large test needs no oracle: it checks the result against the
// parent indexes that the generator noted. Other tests cover the prediction and sorted insertion
// on their own.
struct Message {
  const char* id;
  const char* in_reply_to;
  const char* references;
  uint32 date;
};

// GoogleTest builds a new fixture for each test, so records do not carry over from one test to
// another.
class ThreadingTest : public ::testing::Test {
protected:
  // Records of the messages, threaded: "id/level/etape" in display order.
  std::vector<std::string> Threaded(const std::vector<Message>& messages)
  {
    ParlecThreadList list;
    for (const Message& message : messages) {
      auto record = std::make_unique<ParlecDataCache>();
      record->message_id = message.id;
      record->in_reply_to = message.in_reply_to;
      record->references = message.references;
      record->date = message.date;
      // The third argument is the step and the fourth the level, both 0 before threading.
      list.ajouter(nullptr, record.get(), 0, 0, -1);
      // Moving the unique_ptr does not move the record, so the pointer given to the list stays
      // valid.
      fRecords.push_back(std::move(record));
    }
    ParlecThreadList result;
    list.thread_liste(&result);
    // Threading has to empty the source: an item left there would be a message missing from the
    // result.
    EXPECT_EQ(0, list.CountItems());
    std::vector<std::string> shape;
    for (int32 i = 0; i < result.CountItems(); i++) {
      ParlecThreadListItem* item = result.Thread(i);
      shape.push_back(std::string(item->cache->message_id.Text()) + "/" + std::to_string(item->level) + "/" +
                      std::to_string(item->etape));
    }
    return shape;
  }

  // Holds the records for as long as the test runs, since list items refer to them by plain
  // pointer. In SmallFolderCases they pile up over the cases, which does no harm because each call
  // threads its own list.
  std::vector<std::unique_ptr<ParlecDataCache>> fRecords;
};

// The expected strings show the steps: 1 thread start, 3 single unknown reference, 4 In-Reply-To,
// 5 References, 6 orphan. So "C/2/4" is message C at level 2, placed by In-Reply-To. T, with two
// unknown references, is passed over by step 3 and ends as an orphan, yet stands before S because
// its date is 1 against 2.
TEST_F(ThreadingTest, SmallFolderCases)
{
  struct Case {
    const char* what;
    std::vector<Message> messages;
    std::vector<std::string> expected;
  };
  const std::vector<Case> kCases = {
      {"a chain dated A < C < B",
       {{"A", "", "", 1}, {"B", "A", "", 3}, {"C", "B", "", 2}},
       {"A/0/1", "B/1/4", "C/2/4"}},
      {"two replies in date order",
       {{"A", "", "", 1}, {"R10", "A", "", 10}, {"R5", "A", "", 5}},
       {"A/0/1", "R5/1/4", "R10/1/4"}},
      {"single unknown reference, several unknown references",
       {{"S", "", "<gone@x>", 2}, {"T", "", "<gone1@x> <gone2@x>", 1}},
       {"T/0/6", "S/0/3"}},
      {"References reach the first listed identifier",
       {{"F", "", "", 1}, {"X", "third", "<F> <second> <third>", 2}},
       {"F/0/1", "X/1/5"}},
      {"References without In-Reply-To are not taken by In-Reply-To, even below no Message-ID",
       {{"", "", "", 1}, {"Y", "", "<> <P>", 2}, {"P", "", "", 3}},
       {"/0/1", "P/0/1", "Y/1/5"}},
      {"threads follow one another by date, replies below their own thread",
       {{"T1", "", "", 1}, {"T2", "", "", 2}, {"R1", "T1", "", 5}, {"R2", "T2", "", 3},
        {"RR1", "R1", "<T1> <R1>", 4}},
       {"T1/0/1", "R1/1/4", "RR1/2/4", "T2/0/1", "R2/1/4"}},
      {"equal dates keep every message once",
       {{"A", "", "", 7}, {"B", "A", "", 7}, {"C", "A", "", 7}, {"D", "B", "<A> <B>", 7},
        {"E", "", "", 7}},
       {"A/0/1", "B/1/4", "D/2/4", "C/1/4", "E/0/1"}},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(c.expected, Threaded(c.messages)) << c.what;
}

TEST_F(ThreadingTest, PredictionForOneNewMessage)
{
  ParlecThreadList list;
  std::vector<std::unique_ptr<ParlecDataCache>> records;
  // The records live on the heap, so their addresses stay the same while the vector grows.
  auto add = [&](const char* id, const char* in_reply_to, const char* references) {
    records.push_back(std::make_unique<ParlecDataCache>());
    records.back()->message_id = id;
    records.back()->in_reply_to = in_reply_to;
    records.back()->references = references;
    return list.ajouter(nullptr, records.back().get(), 0, 0, -1);
  };
  ParlecThreadListItem* a = add("A", "", "");
  // Starts out non-null so that the check for nullptr below proves the prediction wrote to it.
  ParlecThreadListItem* parent = a;
  EXPECT_EQ(0, list.thread_liste_prediction(&list, add("N", "", ""), &parent));
  EXPECT_EQ(nullptr, parent);
  EXPECT_EQ(0, list.thread_liste_prediction(&list, add("U", "gone", "<gone>"), &parent));
  // A reply whose parent is in the list gives 1 and hands back the parent's item.
  EXPECT_EQ(1, list.thread_liste_prediction(&list, add("R", "A", "<A>"), &parent));
  EXPECT_EQ(a, parent);
  // In-Reply-To names a missing message while References also lists the known A. The expected
  // answer is -1 with no parent, not a guess at A.
  EXPECT_EQ(-1, list.thread_liste_prediction(&list, add("Q", "gone", "<A> <gone>"), &parent));
  EXPECT_EQ(nullptr, parent);
}

TEST_F(ThreadingTest, SortedInsertionStaysInTheParentsBranch)
{
  std::vector<std::unique_ptr<ParlecDataCache>> records;
  auto record = [&](uint32 date) {
    records.push_back(std::make_unique<ParlecDataCache>());
    records.back()->date = date;
    return records.back().get();
  };
  ParlecThreadList list;
  list.ajouter(nullptr, record(1), 1, 0, -1);   // 0: thread one
  list.ajouter(nullptr, record(5), 4, 1, -1);   // 1: its reply
  list.ajouter(nullptr, record(2), 1, 0, -1);   // 2: thread two
  // The dates now read 1, 5, 2, 9, with the threads at indexes 0 and 2.
  list.ajouter(nullptr, record(9), 4, 1, -1);   // 3: its reply
  // A reply to thread one dated 7: after its sibling dated 5, not before
  // thread two's reply dated 9.
  EXPECT_EQ(2, list.ajouter_trier(nullptr, record(7), 5, 1, 0, true));
  // Dated 3: before the sibling dated 5.
  EXPECT_EQ(1, list.ajouter_trier(nullptr, record(3), 5, 1, 0, true));
  // A later one without force: nothing.
  EXPECT_EQ(-1, list.ajouter_trier(nullptr, record(8), 5, 1, 0, false));
  // The same record twice: nothing.
  EXPECT_EQ(-1, list.ajouter_trier(nullptr, list.Thread(0)->cache, 5, 1, 0, true));
  // A thread start between the two threads by date.
  EXPECT_EQ(4, list.ajouter_trier(nullptr, record(1), 1, 0, -1, true));
  // The three accepted insertions bring four items to seven, with dates 1, 3, 5, 7, 1, 2, 9. The
  // new thread start, equal in date to thread one, went behind that thread's whole branch.
  EXPECT_EQ(7, list.CountItems());
}

TEST_F(ThreadingTest, IndexedThreadingEqualsThePasses)
{
  for (uint32 seed = 1; seed <= 300; seed++) {
    // Gives folders of 2 to 60 messages, and of a single one when the seed is a multiple of 60.
    size_t count = 1 + seed % 60;
    threading_oracle::Conversations folder = threading_oracle::MakeConversations(count, seed);
    // Some shared and empty identifiers and duplicate dates.
    if (count > 4) {
      // The replies were generated before this change. Those to message 2 now name an identifier
      // that no record carries, while those to message 1 find two records with it.
      folder.records[2]->message_id = folder.records[1]->message_id;
      folder.records[3]->message_id = "";
      folder.records[4]->date = folder.records[1]->date;
    }
    ParlecThreadList fast_source;
    ParlecThreadList slow_source;
    threading_oracle::Fill(&fast_source, folder, seed);
    // The same seed as above, so both lists start in the same order and ties between equal dates
    // can be compared.
    threading_oracle::Fill(&slow_source, folder, seed);
    ParlecThreadList fast;
    ParlecThreadList slow;
    fast_source.thread_liste(&fast);
    threading_oracle::Thread(&slow_source, &slow);
    // Checked before the loop, so that no message is lost and the indexes below exist in both
    // lists.
    ASSERT_EQ((int32)count, fast.CountItems()) << seed;
    ASSERT_EQ(slow.CountItems(), fast.CountItems()) << seed;
    for (int32 i = 0; i < fast.CountItems(); i++) {
      // Compares record pointers, not identifiers, because some records share a Message-ID.
      ASSERT_EQ(slow.Thread(i)->cache, fast.Thread(i)->cache) << "seed " << seed << " at " << i;
      ASSERT_EQ(slow.Thread(i)->level, fast.Thread(i)->level) << "seed " << seed << " at " << i;
      ASSERT_EQ(slow.Thread(i)->etape, fast.Thread(i)->etape) << "seed " << seed << " at " << i;
    }
  }
}

TEST_F(ThreadingTest, EveryReplyBelowTheMessageItAnswers)
{
  // With 5000 messages the generator's window of 3000 possible parents also comes into play.
  // Identifiers are unique here, so the noted parent is the one place a reply belongs.
  threading_oracle::Conversations folder = threading_oracle::MakeConversations(5000, 7);
  ParlecThreadList source;
  threading_oracle::Fill(&source, folder, 3);
  ParlecThreadList result;
  source.thread_liste(&result);
  ASSERT_EQ(5000, result.CountItems());
  std::map<const ParlecDataCache*, int32> index_of;
  // A second insertion of the same record fails. Together with the count of 5000 this shows that
  // each record was placed once.
  for (int32 i = 0; i < result.CountItems(); i++)
    ASSERT_TRUE(index_of.emplace(result.Thread(i)->cache, i).second) << "placed twice";
  for (size_t i = 0; i < folder.records.size(); i++) {
    int32 parent = folder.parent[i];
    int32 at = index_of[folder.records[i].get()];
    // Covers thread starts and also replies to messages outside the folder, which have no parent
    // index.
    if (parent < 0)
      continue;
    // The nearest item above with a lower level is the parent.
    int32 above = at - 1;
    // With levels 0, 1, 2, 1 the item at index 3 passes over indexes 2 and 1 and stops at 0.
    while (above >= 0 && result.Thread(above)->level >= result.Thread(at)->level)
      above--;
    // Ends the test when nothing lower was found, before index -1 is used.
    ASSERT_GE(above, 0) << i;
    EXPECT_EQ(folder.records[(size_t)parent].get(), result.Thread(above)->cache) << i;
    EXPECT_EQ(result.Thread(above)->level + 1, result.Thread(at)->level) << i;
  }
}

}  // namespace
