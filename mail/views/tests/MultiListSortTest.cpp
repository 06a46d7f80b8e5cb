// Column sorting: the ten comparisons in both orders, the smart sort of
// subjects, flattening only into and out of the threaded view, and the
// trees of a generated folder against the generator's own thread map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <vector>

#include "ParlecMultiListColumn.h"
#include "Preferences.h"
#include "ViewsTest.h"

class MultiListSort : public ViewsTest {};

// Row a is the smaller one in all ten columns, so a single loop can check each comparison the same
// way. The text pairs differ in case on purpose: in plain byte order "Banana" comes before
// "apple", so the check passes only when case is ignored.
TEST_F(MultiListSort, ComparisonsInBothOrders)
{
  ParlecMultiListItem* a = Row("apple", 1, 1000);
  // The low 32 bits of this size are all zero. A comparison that cut it to 32 bits would see 0 and
  // put b before a's 1000.
  ParlecMultiListItem* b = Row("Banana", 2, int64(5) << 32);
  a->cache->enclosures = 0;
  b->cache->enclosures = 2;
  a->cache->priority = 0;
  b->cache->priority = 4;
  a->cache->sens = 0;
  b->cache->sens = 1;
  a->adresse = "ann";
  b->adresse = "Bob";
  // A negative date against a positive one shows that the sort date is compared as signed: read as
  // unsigned, -5 would be 4294967291 and come last.
  a->date_tri = -5;
  b->date_tri = 7;
  a->cache->account = "home";
  b->cache->account = "Work";
  a->dossier = "in";
  b->dossier = "Work";
  // Equal rows must give 0 in descending order too. A descending comparison made by negating "less
  // than" would answer non-zero there and upset the order of ties.
  for (int32 id = 0; id <= 9; id++) {
    qv_list_compare compare = parlec_multi_list_compare(id);
    ASSERT_NE(nullptr, compare) << id;
    EXPECT_LT(compare(a, b, true), 0) << id;
    EXPECT_GT(compare(a, b, false), 0) << id;
    EXPECT_GT(compare(b, a, true), 0) << id;
    EXPECT_EQ(0, compare(a, a, true)) << id;
    EXPECT_EQ(0, compare(a, a, false)) << id;
  }
  // Column 10 is the threaded view, which is ordered by building trees, so it has no row
  // comparison.
  EXPECT_EQ(nullptr, parlec_multi_list_compare(10));
  // Sizes compare as 64-bit numbers.
  ParlecMultiListItem* big = Row("x", 2, (int64(1) << 32) + 1);
  // Cut to 32 bits, the big size would be 1. Subtracting 1000 and storing the result in an int32
  // would give -999. Either mistake turns the expected positive answer around.
  ParlecMultiListItem* small = Row("x", 2, 1000);
  EXPECT_GT(compare_mail_size(big, small, true), 0);
  for (ParlecMultiListItem* row : {a, b, big, small})
    delete row;
}

TEST_F(MultiListSort, SmartSortSkipsOneReplyPrefix)
{
  // The sign is that of the ascending comparison. Smart sort skips "Re: " or "RE: " once, with its
  // blank. "RE: RE: Lunch" becomes "RE: Lunch", which equals "re: lunch" because the lower-case
  // prefix stays. "Re:Lunch" keeps its prefix and sorts under r, after l, while "Fwd: Lunch" sorts
  // under f, before it.
  const struct {
    const char* a;
    const char* b;
    bool smart;
    int sign;
  } cases[] = {
      {"Re: Lunch", "lunch", true, 0},   {"re: Lunch", "lunch", true, 1},
      {"RE: RE: Lunch", "re: lunch", true, 0}, {"Re:Lunch", "Lunch", true, 1},
      {"Fwd: Lunch", "Lunch", true, -1},  {"Re: Lunch", "lunch", false, 1},
  };
  for (const auto& c : cases) {
    preferences->smart_sort = c.smart ? 1 : 0;
    ParlecMultiListItem* a = Row(c.a);
    ParlecMultiListItem* b = Row(c.b);
    int32 got = compare_mail_sujet(a, b, true);
    // Only the sign of a comparison has a meaning, so the result is reduced to -1, 0 or 1 before
    // it is checked.
    EXPECT_EQ(c.sign, got < 0 ? -1 : got > 0 ? 1 : 0) << c.a << " / " << c.b;
    delete a;
    delete b;
  }
  preferences->smart_sort = 0;
}

// Sorting a column by its keys gives the order its comparison gives, equal
// keys, rows without a record and both orders included.
TEST_F(MultiListSort, KeysOrderRowsAsTheComparisonsDo)
{
  // With smart sort on, "Lunch", "Re: Lunch", "RE: lunch" and "lunch" all give the same key, while
  // "re: lunch" does not. The empty and the non-ASCII subject are there for the ends of the order.
  const char* subjects[] = {"Lunch", "re: lunch", "Re: Lunch", "RE: lunch", "apple", "Apple pie",
                            "", "\xc3\xa9t\xc3\xa9", "Zebra", "lunch"};
  const char* accounts[] = {"Home", "home", "work", ""};
  std::vector<ParlecMultiListItem*> rows;
  // The different moduli give each column its own order and many ties. Even rows have sizes
  // shifted by 33 bits, odd rows by 4, so row 2 has 17179869184 bytes and row 1 has 16.
  for (int32 i = 0; i < 40; i++) {
    ParlecMultiListItem* row = Row(subjects[i % 10], 1 + i % 3, int64(i % 7) << (i % 2 == 0 ? 33 : 4));
    row->cache->enclosures = i % 4;
    row->cache->priority = int8(i % 5);
    row->cache->sens = i % 2;
    row->cache->account = accounts[i % 4];
    row->adresse = subjects[(i * 3) % 10];
    row->dossier = accounts[(i * 7) % 4];
    // Gives dates from -5 to 5, so the 40 rows share 11 values. Row 1 gets 37 % 11 - 5 = -1.
    row->date_tri = (i * 37) % 11 - 5;
    rows.push_back(row);
  }
  // Rows without a record: the record's columns put them first.
  for (int32 i = 0; i < 2; i++) {
    auto* bare = new ParlecMultiListItem;
    bare->adresse = "bare";
    rows.push_back(bare);
  }
  // Names each listed row by its place in the vector. It asks the toolkit's base class directly
  // because the message list's own CountItems and ItemAt answer by the sort column and give
  // nothing without one.
  auto names = [&]() {
    std::vector<int32> order;
    for (int32 i = 0; i < fList->QVListView::CountItems(); i++)
      order.push_back(int32(std::find(rows.begin(), rows.end(), fList->QVListView::ItemAt(i)) - rows.begin()));
    return order;
  };
  for (bool smart : {true, false}) {
    preferences->smart_sort = smart ? 1 : 0;
    for (int32 id = 0; id <= 9; id++) {
      for (bool up : {true, false}) {
        std::vector<int32> by_compare, by_key;
        // Pass 0 sorts by the comparison and pass 1 by the key. Both start from the same order,
        // otherwise rows with equal keys could end up in different places for no fault of the key.
        for (int32 pass = 0; pass < 2; pass++) {
          // The same starting order for both.
          fList->SetListDeleteMode(0);
          // The same rows go through all 80 sorts (2 smart settings, 10 columns, 2 directions, 2
          // passes), so emptying the list must not delete them.
          fList->MakeEmpty(false);
          for (ParlecMultiListItem* row : rows)
            fList->QVListView::AddItem(row, -1, false);
          if (pass == 0)
            fList->SortItems(parlec_multi_list_compare(id), up, false, false);
          else
            fList->SortItemsByKey(fList->sort_key(uint32(id)), up, false, false);
          (pass == 0 ? by_compare : by_key) = names();
        }
        // The positions must match exactly, ties included. A key sort that placed equal rows in
        // another order would fail here.
        EXPECT_EQ(by_compare, by_key) << "column " << id << (up ? " up" : " down") << (smart ? " smart" : "");
      }
    }
  }
  preferences->smart_sort = 0;
  EXPECT_EQ(nullptr, fList->sort_key(10));
  // The chain goes with its first row.
  delete fList->MakeEmpty(false);
  fList->SetListDeleteMode(1);
  fRows.clear();
}

TEST_F(MultiListSort, FlattensOnlyIntoAndOutOfThreading)
{
  // By size the rows go reply (100), other (200), top (300), and by date top, reply, other. The
  // two orders differ, so a sort that did nothing would show.
  ParlecMultiListItem* top = Row("Lunch", 2, 300);
  top->cache->message_id = "a@x";
  top->date_tri = 1;
  ParlecMultiListItem* reply = Row("Re: Lunch", 2, 100);
  reply->cache->message_id = "b@x";
  // The record keeps the references with their angle brackets, but its own ID and in_reply_to
  // without them, the same forms a row read from a message file has.
  reply->cache->references = "<a@x>";
  reply->cache->in_reply_to = "a@x";
  reply->date_tri = 2;
  ParlecMultiListItem* other = Row("Other", 2, 200);
  other->cache->message_id = "c@x";
  other->date_tri = 3;
  for (ParlecMultiListItem* row : {top, reply, other})
    fList->AddItem(row, false);
  // Going from one flat column to another must not build any tree, so the reply stays on level 0.
  SortBy(4);
  SortBy(8);
  EXPECT_EQ(0, reply->Level());
  EXPECT_EQ(reply, fList->ItemAt(0));
  // The selected message stays selected into and out of the threaded view.
  fList->Select(fList->IndexOfItem(other), true);
  ASSERT_EQ(other, fList->ItemAt(fList->CurrentSelection()));

  SortBy(10);
  EXPECT_EQ(other, fList->ItemAt(fList->CurrentSelection()));
  EXPECT_EQ(1, reply->Level());
  EXPECT_EQ(top, reply->SuperItem());
  EXPECT_TRUE(top->Collapsable());
  EXPECT_EQ(3, fList->CountItems());
  // Threading twice builds the same trees.
  SortBy(10);
  // Threading rows that are already threaded must neither nest the reply deeper under another row
  // nor lose a row.
  EXPECT_EQ(top, reply->SuperItem());
  EXPECT_EQ(3, fList->CountItems());

  // Out of the threaded view the rows lose their links and sort flat.
  SortBy(8);
  EXPECT_EQ(0, reply->Level());
  EXPECT_EQ(nullptr, reply->SuperItem());
  EXPECT_FALSE(top->Collapsable());
  EXPECT_EQ(reply, fList->ItemAt(0));
  EXPECT_EQ(other, fList->ItemAt(1));
  EXPECT_EQ(top, fList->ItemAt(2));
  // The toolkit's own count leaves out rows hidden in a collapsed thread. Three here means that
  // every row is back on the flat list.
  EXPECT_EQ(3, fList->QVListView::CountItems());
  // The selection follows the row and not its position, which changes with each sort.
  EXPECT_EQ(other, fList->ItemAt(fList->CurrentSelection()));
}

TEST_F(MultiListSort, GeneratedFolderThreadsAsTheGeneratorSays)
{
  // The generator's thread map: one line per message, its Message-ID, a tab
  // and the Message-ID of the message it answers (empty for a first one).
  std::string mbox = fFolder + "/gen.mbox";
  std::string map = fFolder + "/gen.threads";
  // The fixed seed gives the same mailbox on each run. The script's output is thrown away, so its
  // exit status is the only sign of a failure.
  std::string command = std::string("python3 ") + MAIL_TOOLS_DIR + "/gen_mbox.py --count 80 --seed 7 --thread-map " +
                        map + " " + mbox + " > /dev/null 2>&1";
  ASSERT_EQ(0, std::system(command.c_str()));
  // Takes the ID out of its angle brackets: "<a@x>" gives "a@x". A text without "<" comes back
  // unchanged, so both spellings end up as the same map key.
  auto inside = [](const std::string& text) {
    size_t open = text.find('<'), close = text.find('>');
    return open != std::string::npos && close > open ? text.substr(open + 1, close - open - 1) : text;
  };
  std::map<std::string, std::string> parent_of;
  {
    std::ifstream in(map);
    std::string line;
    while (std::getline(in, line)) {
      size_t tab = line.find('\t');
      ASSERT_NE(std::string::npos, tab);
      std::string parent = line.substr(tab + 1);
      parent_of[inside(line.substr(0, tab))] = parent.empty() ? "" : inside(parent);
    }
  }
  // A Message-ID used twice would fill one entry of the map, so this also checks that all 80 are
  // distinct.
  ASSERT_EQ(80u, parent_of.size());
  // One row per message, its record from the mbox headers.
  std::ifstream in(mbox);
  std::string line, id, reply, refs, subject, last;
  // A message is complete only when the next one starts or the file ends, so its row is made here
  // from the collected headers. An empty ID means that nothing is pending, as at the first "From "
  // line.
  auto flush = [&]() {
    if (id.empty())
      return;
    ParlecMultiListItem* row = Row(subject.c_str());
    row->cache->message_id = id.c_str();
    row->cache->in_reply_to = reply.c_str();
    row->cache->references = refs.c_str();
    row->cache->date = uint32(fRows.size());
    row->date_tri = int32(fRows.size());
    fList->AddItem(row, false);
    id.clear();
    reply.clear();
    refs.clear();
  };
  // Body lines are skipped, so a "Subject: " or "References: " quoted in a body cannot change the
  // record. A "From " line starts a new message wherever it stands.
  bool in_header = false;
  while (std::getline(in, line)) {
    // getline leaves the carriage return in place. Without this step the blank line that ends a
    // header would not look empty.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.rfind("From ", 0) == 0) {
      flush();
      in_header = true;
      continue;
    }
    if (!in_header)
      continue;
    if (line.empty()) {
      in_header = false;
    } else if ((line[0] == ' ' || line[0] == '\t') && last == "References") {
      // A long References header is folded over several lines. The leading blank or tab is kept,
      // as it separates the IDs on both sides of the fold.
      refs += line;
    } else if (line.rfind("Message-ID: ", 0) == 0) {
      // 12 is the length of "Message-ID: " with its blank. The other offsets are the lengths of
      // their own prefixes.
      id = inside(line.substr(12));
      last = "Message-ID";
    } else if (line.rfind("In-Reply-To: ", 0) == 0) {
      reply = inside(line.substr(13));
      last = "In-Reply-To";
    } else if (line.rfind("References: ", 0) == 0) {
      refs = line.substr(12);
      last = "References";
    } else {
      if (line.rfind("Subject: ", 0) == 0)
        subject = line.substr(9);
      // Forgets the last header, so the folded lines of a Subject or another field are not added
      // to the references.
      last.clear();
    }
  }
  // No "From " line follows the last message, so it needs its own flush.
  flush();
  SortBy(10);
  ASSERT_EQ(80, fList->CountItems());
  int32 replies = 0;
  for (int32 i = 0; i < fList->CountItems(); i++) {
    ParlecMultiListItem* row = fList->ItemAt(i);
    auto* parent = static_cast<ParlecMultiListItem*>(row->SuperItem());
    std::string mine = row->cache->message_id.Text();
    // A parent counts only for a row above level 0. A top row therefore gives the empty text, just
    // as the generator's map does for a first message.
    std::string shown = parent != nullptr && row->Level() > 0 ? parent->cache->message_id.Text() : "";
    EXPECT_EQ(parent_of[mine], shown) << mine;
    replies += !shown.empty();
  }
  // Guards against a folder without threads, where the checks above would compare little but empty
  // texts.
  EXPECT_GT(replies, 20);

  // Threaded indexing reaches every row of the trees, collapsed replies
  // included, in any order of look-ups, before and after a tree collapses.
  auto walk = [&]() {
    // Follows the tree links from the root, collapsed rows included. This gives an order that does
    // not depend on the index look-ups under test.
    std::vector<QVListItem*> all;
    for (QVListItem* at = fList->RootItem()->ChildItem(); at != nullptr; at = at->CollapsedTraverse(true))
      all.push_back(at);
    return all;
  };
  // The first round ends by collapsing a thread and the second repeats the look-ups with rows
  // hidden. Both must give the same kind of answer.
  for (int32 round = 0; round < 2; round++) {
    std::vector<QVListItem*> all = walk();
    ASSERT_EQ(int32(all.size()), fList->CountItems());
    for (int32 i = int32(all.size()) - 1; i >= 0; i--)
      ASSERT_EQ(all[i], fList->ItemAt(i)) << i;
    // Jumps between the two ends, for example rows 0 and 79, then 7 and 72. Look-ups that carried
    // on wrongly from the last position would show up here, though not in the steady walk above.
    for (int32 i = 0; i < int32(all.size()); i += 7) {
      ASSERT_EQ(all[i], fList->FullItemAt(i)) << i;
      ASSERT_EQ(all[all.size() - 1 - i], fList->ItemAt(int32(all.size()) - 1 - i)) << i;
    }
    EXPECT_EQ(nullptr, fList->ItemAt(int32(all.size())));
    QVListItem* parent = nullptr;
    // Keeps the last row that has replies; its thread is the one collapsed for the next round.
    for (QVListItem* row : all)
      if (row->ChildItemPresent())
        parent = row;
    ASSERT_NE(nullptr, parent);
    fList->Collapse(parent, true, false);
  }
}
