// The search engine over a scratch mail root: the query path and the folder
// walk give the same hits for a table of searches, sub-folders included; the
// summary file is never a hit; a lost folder; stopping; a second search; and
// the criterion tests where they differ from the filters' own.
#include <gtest/gtest.h>

#include <thread>

#include "AppDefs.h"
#include "SearchTest.h"

namespace {

std::string Mail(const std::string& from, const std::string& subject, const std::string& date,
                 const std::string& body = "Hello.\n", const std::string& extra = "")
{
  return "From: " + from + "\nTo: team@example.com\nSubject: " + subject + "\nDate: " + date +
         "\n" + extra + "\n" + body;
}

}  // namespace

class Engine : public SearchTest {
protected:
  // A message as the intake leaves it: with its attributes and the mail type.
  static entry_ref Message(const std::string& folder, const std::string& name,
                           const std::string& bytes, int32 status = 1)
  {
    entry_ref ref = SearchTest::Message(folder, name, bytes, status);
    BNode node(&ref);
    BNodeInfo(&node).SetType("text/x-email");
    return ref;
  }

  void SetUp() override
  {
    SearchTest::SetUp();
    std::filesystem::create_directories(Real(std::string(kMail) + "/in/Work"));
    liste_hierarchique->ajouter("Work", "in", 1);
    Message("in", "m1", Mail("Joe <joe@example.com>", "Offer inside", "Mon, 15 Jun 2026 08:00:00 +0000"), 1);
    Message("in", "m2", Mail("Ann <ann@example.com>", "plans", "Sun, 14 Jun 2026 08:00:00 +0000"), 2);
    Message("in/Work", "m3", Mail("Joe <joe@example.com>", "Re: plans", "Sat, 13 Jun 2026 08:00:00 +0000"), 2);
    Message("Work", "m4", Mail("Bob <bob@example.com>", "a*b?[c]\\d \"q\" 'r'", "Mon, 15 Jun 2026 09:00:00 +0000"), 7);
    Message("Sent Mail", "m5", Mail("Me <me@example.com>", "OFFER", "Mon, 01 Jun 2026 08:00:00 +0000"), 4);
    WriteFile(std::string(kMail) + "/in/Parlec.cache", "Subject: Offer\n");
  }

  // The hits of the query path, then of the walk (Control held).
  std::pair<std::multiset<std::string>, std::multiset<std::string>> Both(
      const std::vector<Criterion>& criteria, const std::vector<std::string>& folders,
      bool* indexed)
  {
    auto query = Run(SearchMessage(criteria, folders), indexed);
    platform_set_modifiers(B_CONTROL_KEY);
    bool walked_by_query = true;
    auto walk = Run(SearchMessage(criteria, folders), &walked_by_query);
    platform_set_modifiers(0);
    EXPECT_FALSE(walked_by_query);
    return {query, walk};
  }
};

TEST_F(Engine, QueryAndWalkAgree)
{
  using Set = std::multiset<std::string>;
  const std::vector<std::string> all = {"in", "Work", "Sent Mail", "Deleted Mail", "out"};
  struct {
    std::vector<Criterion> criteria;
    std::vector<std::string> folders;
    Set hits;
  } cases[] = {
      {{{4, 2, 0, "offer"}}, all, {"m1", "m5"}},
      // Sub-folders of a chosen folder are searched on both paths.
      {{{0, 2, 0, "joe"}}, {"in"}, {"m1", "m3"}},
      {{{4, 0, 0, "plans"}}, all, {"m2"}},
      {{{4, 1, 0, "plans"}}, {"in"}, {"m1", "m3"}},
      {{{4, 4, 0, "re:"}}, all, {"m3"}},
      {{{4, 6, 0, "PLANS"}}, all, {"m2", "m3"}},
      {{{4, 3, 0, "plans"}}, {"in"}, {"m1"}},
      // Every query character in the value finds what the walk finds.
      {{{4, 0, 0, "a*b?[c]\\d \"q\" 'r'"}}, all, {"m4"}},
      {{{4, 2, 0, "*"}}, all, {"m4"}},
      {{{4, 2, 0, "[c]"}}, all, {"m4"}},
      // "and" before "or": A or B and C.
      {{{4, 2, 1, "offer"}, {0, 2, 0, "joe"}, {4, 2, 0, "plans"}}, all, {"m1", "m5", "m3"}},
      {{{9, 0, 0, "0"}}, all, {"m1"}},
      {{{9, 0, 0, "4"}}, all, {"m4"}},
      {{{9, 1, 0, "1"}}, {"in"}, {"m1"}},
      {{{7, 0, 0, "6/15/2026"}}, all, {"m1", "m4"}},
      {{{7, 10, 0, "6/14/2026"}}, all, {"m3", "m5"}},
      {{{7, 11, 0, "6/14/2026"}}, all, {"m1", "m4"}},
      {{{7, 10, 0, "yesterday"}}, all, {"m2", "m3", "m5"}},
  };
  for (auto& c : cases) {
    bool indexed = false;
    auto [query, walk] = Both(c.criteria, c.folders, &indexed);
    EXPECT_TRUE(indexed) << c.criteria[0].text;
    EXPECT_EQ(c.hits, query) << c.criteria[0].text;
    EXPECT_EQ(c.hits, walk) << c.criteria[0].text;
  }
}

TEST_F(Engine, WalkOnlySearches)
{
  using Set = std::multiset<std::string>;
  bool indexed = true;
  // A body search walks; a folder and its sub-folder both chosen post the
  // sub-folder's hits twice (the result list shows them once).
  EXPECT_EQ((Set{"m1", "m2", "m3", "m3", "m4", "m5"}),
            Run(SearchMessage({{5, 2, 0, "hello"}}, {"in", "in/Work", "Work", "Sent Mail"}), &indexed));
  EXPECT_FALSE(indexed);
  // A body test settled from the file's bytes agrees with the message's own
  // reading: "does not contain" of a word only in the header holds.
  EXPECT_EQ((Set{"m1", "m2", "m3", "m4", "m5"}),
            Run(SearchMessage({{5, 3, 0, "Offer"}}, {"in", "Work", "Sent Mail"}), &indexed));
  EXPECT_EQ((Set{}), Run(SearchMessage({{5, 2, 0, "zzz"}}, {"in", "Work", "Sent Mail"}), &indexed));
  // Size goes by the walk: the index holds no sizes.
  EXPECT_EQ((Set{"m1", "m2", "m3"}), Run(SearchMessage({{12, 0, 0, "0"}}, {"in"}), &indexed));
  EXPECT_FALSE(indexed);
  // The summary file is never a hit.
  EXPECT_EQ((Set{"m1"}), Run(SearchMessage({{11, 2, 0, "offer"}}, {"in"}), &indexed));
  // A link to a message is judged as that message; a link to a folder is no
  // folder of the walk.
  std::filesystem::create_symlink("m2", Real(std::string(kMail) + "/in/link"));
  std::filesystem::create_directory_symlink(Real(std::string(kMail) + "/Work"),
                                            Real(std::string(kMail) + "/in/folder link"));
  EXPECT_EQ((Set{"m1", "m2", "link", "m3"}),
            Run(SearchMessage({{5, 2, 0, "HELLO"}}, {"in"}), &indexed));
}

// A lost folder is passed over; neither it nor the search's own timing
// prints anything on the user's terminal, by the walk or by the index.
TEST_F(Engine, LostFolderStillEndsAndSearchesPrintNothing)
{
  bool indexed = true;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  auto walked = Run(SearchMessage({{5, 2, 0, "hello"}}, {"gone", "Work"}), &indexed);
  bool walk_indexed = indexed;
  auto queried = Run(SearchMessage({{4, 2, 0, "offer"}}, {"in"}), &indexed);
  std::string err = testing::internal::GetCapturedStderr();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::multiset<std::string>{"m4"}, walked);
  EXPECT_FALSE(walk_indexed);
  EXPECT_EQ(std::multiset<std::string>{"m1"}, queried);
  EXPECT_TRUE(indexed);
  EXPECT_EQ("", out);
  EXPECT_EQ("", err);
}

TEST_F(Engine, StopAndSecondSearch)
{
  for (int i = 0; i < 200; i++)
    Message("out", "x" + std::to_string(i), Mail("Z <z@example.com>", "bulk", "Mon, 15 Jun 2026 08:00:00 +0000"));
  // Stopped in its walk: no further hit, no 'fini'.
  auto* recorder = new SearchRecorder;
  auto* engine = new ParlecSearchLooper(BMessenger(recorder));
  std::shared_ptr<ParlecSearchToken> token = engine->token();
  BMessage search = SearchMessage({{5, 2, 0, "hello"}}, {"out"});
  BMessenger(engine).SendMessage(&search);
  ASSERT_TRUE(recorder->WaitFor('ajou'));
  token->running = false;
  // Hits already posted arrive; none comes after them.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  size_t seen = recorder->Hits().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(seen, recorder->Hits().size());
  EXPECT_LT(seen, 200u);
  EXPECT_FALSE(recorder->WaitFor('fini', 200));

  // A second search into the same window: 'effa' with the new engine's token
  // and the search comes before its first hit.
  auto* second = new ParlecSearchLooper(BMessenger(recorder));
  int64 number = second->token_number();
  BMessage again = SearchMessage({{4, 2, 0, "offer"}}, {"in"});
  BMessenger(second).SendMessage(&again);
  ASSERT_TRUE(recorder->WaitFor('fini'));
  std::vector<uint32> codes = recorder->Codes();
  auto clear = std::find(codes.begin(), codes.end(), (uint32)'effa');
  ASSERT_NE(clear, codes.end());
  EXPECT_EQ((uint32)'ajou', *(clear + 1));
  int64 got = 0;
  recorder->fClear.FindInt64("token", &got);
  EXPECT_EQ(number, got);
  BMessage kept;
  EXPECT_EQ(B_OK, recorder->fClear.FindMessage("search", &kept));
  int32 count = 0;
  kept.FindInt32("SEAR:nb", &count);
  EXPECT_EQ(1, count);
  recorder->Lock();
  recorder->Quit();
}

TEST_F(Engine, CriterionTests)
{
  entry_ref plain = Message("Work", "t1",
      Mail("Joe <joe@example.com>", "abc abc", "Sun, 14 Jun 2026 12:00:00 +0000", "body\n",
           "X-One: first\nX-Two: second\n"));
  entry_ref future = Message("Work", "t2",
      Mail("Ann <ann@example.com>", "Re: plans", "Sun, 14 Jun 2027 12:00:00 +0000"));
  struct {
    entry_ref* ref;
    Criterion c;
    bool holds;
  } cases[] = {
      {&plain, {4, 0, 0, "ABC abc"}, false},
      {&plain, {4, 2, 0, "ABC"}, true},
      {&plain, {4, 6, 0, "abc"}, true},
      {&future, {4, 8, 0, "^Re:"}, true},
      {&future, {4, 8, 0, "a|b"}, false},
      {&plain, {4, 8, 0, "[unclosed"}, false},
      {&plain, {4, 9, 0, "[unclosed"}, false},
      // Any header is one text: an expression over two lines holds.
      {&plain, {11, 8, 0, "first.X-Two"}, false},
      {&plain, {11, 2, 0, "first\nX-Two"}, true},
      {&plain, {11, 8, 0, "^X-Two: second$"}, true},
      // "yesterday" is now less a day: before it holds for a message older.
      {&plain, {7, 10, 0, "yesterday"}, false},
      {&plain, {7, 0, 0, "yesterday"}, true},
      {&plain, {7, 10, 0, "no date"}, false},
      {&plain, {7, 11, 0, "no date"}, false},
      {&plain, {7, 11, 0, "6/13/2026"}, true},
      {&plain, {7, 11, 0, "6/14/2026"}, false},
      // Signed ages: a message from the future is not 49,710 days old.
      {&future, {13, 18, 0, "30"}, false},
      {&plain, {9, 99, 0, "0"}, false},
      {&plain, {42, 2, 0, "x"}, false},
  };
  auto* engine = new ParlecSearchLooper(BMessenger());
  for (auto& c : cases) {
    ParlecSearcher criterion(c.c.field, c.c.test, c.c.op, c.c.text);
    EXPECT_EQ(c.holds, engine->execute_test(&criterion, c.ref)) << c.c.text;
  }
  // A field or test outside the numbering holds for no message, and prints
  // nothing on the user's terminal.
  const Criterion wrong[] = {{42, 2, 0, "x"}, {4, 99, 0, "x"}};
  for (const Criterion& w : wrong) {
    ParlecSearcher criterion(w.field, w.test, w.op, w.text);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(engine->execute_test(&criterion, &plain));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
  }
  engine->PostMessage(B_QUIT_REQUESTED);

  // To is read cleaned, and a list that needed repair is written back: the
  // searched message ends as one read cleaned directly.
  const std::string messy =
      "From: a@example.com\nTo: \"B\" <b@example.com>,,  c@example.com ,\nSubject: s\n\nx\n";
  entry_ref searched = Message("Work", "t3", messy);
  entry_ref control = Message("Deleted Mail", "t3", messy);
  {
    ParlecMail mail(&control);
    String to;
    mail.get_to(&to, true);
  }
  platform_set_modifiers(B_CONTROL_KEY);
  EXPECT_EQ(std::multiset<std::string>{"t3"}, Run(SearchMessage({{1, 2, 0, "c@example"}}, {"Work"})));
  platform_set_modifiers(0);
  String searched_to, control_to;
  ParlecMail(&searched).get_to(&searched_to, false);
  ParlecMail(&control).get_to(&control_to, false);
  EXPECT_STREQ(control_to.Text(), searched_to.Text());
}
