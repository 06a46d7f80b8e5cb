// The search windows on the headless display: the find window's request, the
// search window's rows, folders and search, the result list's insertion
// rules, and the result window's commands.
#include <gtest/gtest.h>

#include "AppDefs.h"
#include "Application.h"
#include "ParlecFiltersList.h"
#include "ParlecFinderWindow.h"
#include "ParlecListSearchResult.h"
#include "ParlecSearchResultWindow.h"
#include "ParlecSearcherWindow.h"
#include "MenuItem.h"
#include "Menu.h"
#include "ParlecWrappers.h"
#include "Preferences.h"
#include "QVListColumn.h"
#include "SearchTest.h"

namespace {

template <typename Kind>
std::vector<Kind*> Open()
{
  std::vector<Kind*> found;
  for (int32 i = 0; i < be_app->CountWindows(); i++)
    if (auto* window = dynamic_cast<Kind*>(be_app->WindowAt(i)))
      found.push_back(window);
  return found;
}

void Close(BWindow* window)
{
  if (window->Lock())
    window->Quit();
}

std::string Mail(const std::string& subject, const std::string& date, const std::string& id,
                 const std::string& reply = "")
{
  return "From: Joe <joe@example.com>\nTo: a@example.com\nSubject: " + subject + "\nDate: " + date +
         "\nMessage-ID: <" + id + ">\n" + (reply.empty() ? "" : "In-Reply-To: <" + reply + ">\n") +
         "\nbody\n";
}

}  // namespace

class Windows : public SearchTest {
protected:
  void SetUp() override
  {
    SearchTest::SetUp();
    std::filesystem::create_directories(Real(std::string(kMail) + "/in/Work"));
    liste_hierarchique->ajouter("Work", "in", 0);
  }
  void TearDown() override
  {
    for (BWindow* window : Open<BWindow>())
      Close(window);
    SearchTest::TearDown();
  }
};

TEST_F(Windows, FindWindowSendsOneRequest)
{
  auto* target = new SearchRecorder;
  // Empty text: the window closes, nothing is sent.
  auto* empty = new ParlecFinderWindow(reinterpret_cast<BWindow*>(0));
  empty->target = BMessenger(target);
  BMessenger(empty).SendMessage('dbre');
  ASSERT_TRUE(WaitForCondition([] { return Open<ParlecFinderWindow>().empty(); }));

  auto* find = new ParlecFinderWindow(nullptr);
  find->target = BMessenger(target);
  ASSERT_TRUE(find->Lock());
  find->texte->SetText("plans", false);
  find->case_sensitive->SetValue(true);
  find->Unlock();
  BMessenger(find).SendMessage('dbre');
  ASSERT_TRUE(target->WaitFor('finw'));
  ASSERT_TRUE(WaitForCondition([] { return Open<ParlecFinderWindow>().empty(); }));
  EXPECT_EQ(1u, target->Codes().size());

  // A target gone meanwhile gets nothing, and nothing breaks.
  auto* late = new ParlecFinderWindow(nullptr);
  late->target = BMessenger(target);
  target->Lock();
  target->Quit();
  ASSERT_TRUE(late->Lock());
  late->texte->SetText("x", false);
  late->Unlock();
  BMessenger(late).SendMessage('dbre');
  EXPECT_TRUE(WaitForCondition([] { return Open<ParlecFinderWindow>().empty(); }));
}

TEST_F(Windows, FindRequestFields)
{
  auto* target = new SearchRecorder;
  BMessage got;
  struct Keeper : SearchRecorder {
    BMessage last;
    void MessageReceived(BMessage* m) override
    {
      last = *m;
      SearchRecorder::MessageReceived(m);
    }
  };
  auto* keeper = new Keeper;
  auto* find = new ParlecFinderWindow(nullptr);
  find->target = BMessenger(keeper);
  ASSERT_TRUE(find->Lock());
  find->texte->SetText("Hello", false);
  find->entire_word->SetValue(true);
  find->Unlock();
  BMessenger(find).SendMessage('dbre');
  ASSERT_TRUE(keeper->WaitFor('finw'));
  keeper->Lock();
  got = keeper->last;
  keeper->Quit();
  const char* text = "";
  got.FindString("texte", &text);
  EXPECT_STREQ("Hello", text);
  int8 value = -1;
  got.FindInt8("case_sensitive", &value);
  EXPECT_EQ(0, value);
  got.FindInt8("entire_word", &value);
  EXPECT_EQ(1, value);
  const char* folder = nullptr;
  EXPECT_EQ(B_OK, got.FindString("folder", &folder));
  EXPECT_STREQ("", folder);
  target->Lock();
  target->Quit();
}

TEST_F(Windows, SearchWindowRowsFoldersAndSearch)
{
  auto* window = new ParlecSearcherWindow(false);
  SyncLooper(window);
  SyncLooper(window);
  ASSERT_TRUE(window->Lock());
  EXPECT_EQ(1, window->criteria->CountItems());
  EXPECT_EQ(0, window->criteria->CurrentSelection());
  ASSERT_EQ(6, window->folders->FullCountItems());
  for (int32 i = 0; i < 6; i++)
    EXPECT_EQ(1, window->folders->Row(i)->checked);
  // "Work" inside "in" is folded; Deselect All then Select All reach it.
  window->Unlock();
  BMessenger(window).SendMessage('dsaf');
  BMessenger(window).SendMessage('ssaf');
  SyncLooper(window);
  ASSERT_TRUE(window->Lock());
  for (int32 i = 0; i < 6; i++)
    EXPECT_EQ(1, window->folders->Row(i)->checked);
  window->Unlock();
  // Selecting a row reverses its mark.
  BMessage toggle('clfo');
  toggle.AddInt32("Value", 0);
  BMessenger(window).SendMessage(&toggle);
  SyncLooper(window);
  ASSERT_TRUE(window->Lock());
  EXPECT_EQ(0, window->folders->Row(0)->checked);
  window->Unlock();
  // Ten rows at most.
  for (int i = 0; i < 12; i++)
    BMessenger(window).SendMessage('sadc');
  SyncLooper(window);
  ASSERT_TRUE(window->Lock());
  EXPECT_EQ(10, window->criteria->CountItems());
  EXPECT_FALSE(window->add_button->IsEnabled());
  window->Unlock();
  BMessenger(window).SendMessage('sdec');
  SyncLooper(window);
  ASSERT_TRUE(window->Lock());
  EXPECT_EQ(9, window->criteria->CountItems());
  window->Unlock();

  // "Search" starts an engine, which makes its window, and closes.
  auto* results = new SearchRecorder;
  BMessage started;
  ParlecSearchLooper::make_window = [&](ParlecSearchLooper*, BMessage* search) {
    started = *search;
    return BMessenger(results);
  };
  BMessenger(window).SendMessage('seme');
  ASSERT_TRUE(results->WaitFor('fini'));
  EXPECT_TRUE(WaitForCondition([] { return Open<ParlecSearcherWindow>().empty(); }));
  int32 count = 0;
  started.FindInt32("SEAR:nb", &count);
  EXPECT_EQ(9, count);
  std::vector<std::string> chosen;
  const char* folder;
  for (int32 i = 0; started.FindString("SEARCH:folders", i, &folder) == B_OK; i++)
    chosen.push_back(folder);
  EXPECT_EQ((std::vector<std::string>{"in/Work", "Work", "Sent Mail", "Deleted Mail", "out"}), chosen);
  results->Lock();
  results->Quit();
}

TEST_F(Windows, ReopenedSearchWindowShowsTheSearch)
{
  auto* window = new ParlecSearcherWindow(true);
  auto* results = new SearchRecorder;
  BMessage search = SearchMessage({{4, 2, 1, "offer"}, {9, 0, 0, "3"}}, {"Work"});
  search.what = 'edsp';
  search.AddMessenger("fenetre", BMessenger(results));
  BMessenger(window).SendMessage(&search);
  SyncLooper(window);
  ASSERT_TRUE(window->Lock());
  ASSERT_EQ(2, window->criteria->CountItems());
  std::unique_ptr<ParlecSearcher> second(window->criteria->Editor(1)->generate_searcher());
  EXPECT_EQ(9, second->champ);
  EXPECT_STREQ("3", second->comparaison.Text());
  std::unique_ptr<ParlecSearcher> first(window->criteria->Editor(0)->generate_searcher());
  EXPECT_EQ(1, first->operateur);
  EXPECT_STREQ("offer", first->comparaison.Text());
  for (int32 i = 0; i < window->folders->FullCountItems(); i++)
    EXPECT_EQ(i == window->folders->recherche("Work") ? 1 : 0, window->folders->Row(i)->checked);
  window->Unlock();
  // Its search refills that window: 'effa' first.
  BMessenger(window).SendMessage('seme');
  ASSERT_TRUE(results->WaitFor('fini'));
  EXPECT_EQ((uint32)'effa', results->Codes().front());
  results->Lock();
  results->Quit();
}

TEST_F(Windows, ResultListRules)
{
  entry_ref a = Message("in", "a", Mail("Beta", "Sun, 14 Jun 2026 08:00:00 +0000", "a@x"));
  entry_ref b = Message("in/Work", "b", Mail("Alpha", "Mon, 15 Jun 2026 08:00:00 +0000", "b@x", "a@x"));
  entry_ref c = Message("Work", "c", Mail("Gamma", "Sat, 13 Jun 2026 08:00:00 +0000", "c@x"));
  auto token = std::make_shared<ParlecSearchToken>();
  preferences->search_tri = 6;  // When, by position (default order)
  preferences->search_reverse = false;
  auto* window = new ParlecSearchResultWindow(QVRect<int32>(0, 0, 600, 400), token, nullptr);
  auto names = [&] {
    std::vector<std::string> out;
    for (int32 i = 0; i < window->liste->FullCountItems(); i++)
      out.push_back(window->liste->FullItemAt(i)->ref->name);
    return out;
  };
  for (entry_ref* ref : {&a, &b, &c, &a}) {
    BMessage hit('ajou');
    hit.AddRef("refs", ref);
    BMessenger(window).SendMessage(&hit);
  }
  SyncLooper(window);
  ASSERT_TRUE(window->Lock());
  EXPECT_EQ((std::vector<std::string>{"c", "a", "b"}), names());
  auto* row = dynamic_cast<ParlecStringItemSearchResult*>(window->liste->ItemAt(2));
  ASSERT_NE(nullptr, row);
  EXPECT_STREQ("Work", row->dossier.Text());
  // Removing a row selects the one that takes its place.
  window->liste->mise_a_jour(&a, -1);
  EXPECT_EQ((std::vector<std::string>{"c", "b"}), names());
  EXPECT_EQ(1, window->liste->CurrentSelection());
  // Threaded: the reply goes under the message it answers.
  window->liste->Clear();
  window->liste->DeselectAllColumns();
  int32 threading = -1;
  for (int32 i = 0; i < window->liste->CountColumns(); i++)
    if (window->liste->ColumnAt(i)->ID() == 10) {
      window->liste->ColumnAt(i)->SetSelected(true);
      threading = i;
    }
  ASSERT_TRUE(window->liste->threaded());
  const int8 first_id = (int8)window->liste->ColumnAt(0)->ID();
  window->liste->mise_a_jour(&a, 1);
  window->liste->mise_a_jour(&c, 1);
  window->liste->mise_a_jour(&b, 1);
  ParlecStringItemSearchResult* parent = window->liste->Find(a);
  ASSERT_NE(nullptr, parent);
  ASSERT_NE(nullptr, parent->ChildItem());
  EXPECT_EQ(window->liste->Find(b), parent->ChildItem());
  window->Unlock();

  // The busy picture: 'stse' stops the engine; 'fini' forgets it.
  BMessenger(window).SendMessage('stse');
  SyncLooper(window);
  EXPECT_FALSE(token->running);
  token->running = true;
  BMessenger(window).SendMessage('fini');
  BMessenger(window).SendMessage('stse');
  SyncLooper(window);
  EXPECT_TRUE(token->running);

  // Closing writes the layout.
  preferences->search_tri = 3;
  window->PostMessage(B_QUIT_REQUESTED);
  ASSERT_TRUE(WaitForCondition([] { return Open<ParlecSearchResultWindow>().empty(); }));
  EXPECT_EQ(threading, preferences->search_tri);
  EXPECT_EQ(first_id, preferences->search_id[0]);
}

TEST_F(Windows, FilterMailSendsTheSelection)
{
  entry_ref a = Message("in", "a", Mail("Beta", "Sun, 14 Jun 2026 08:00:00 +0000", "a@x"));
  auto* engine = new SearchRecorder;
  struct Keeper : SearchRecorder {
    BMessage last;
    void MessageReceived(BMessage* m) override
    {
      last = *m;
      SearchRecorder::MessageReceived(m);
    }
  };
  auto* keeper = new Keeper;
  looper_filtres = keeper;
  auto* window = new ParlecSearchResultWindow(QVRect<int32>(0, 0, 600, 400), nullptr, nullptr);
  ASSERT_TRUE(window->Lock());
  window->liste->mise_a_jour(&a, 1);
  window->liste->Select(0, false);
  window->Unlock();
  BMessenger(window).SendMessage('exfi');
  ASSERT_TRUE(keeper->WaitFor('mare'));
  keeper->Lock();
  BMessage request = keeper->last;
  keeper->Quit();
  looper_filtres = nullptr;
  entry_ref sent;
  EXPECT_EQ(B_OK, request.FindRef("ref", &sent));
  (void)sent;
  EXPECT_STREQ("a", sent.name);
  int32 affiche = -1, manual = -1;
  request.FindInt32("affiche", &affiche);
  request.FindInt32("manual", &manual);
  EXPECT_EQ(0, affiche);
  EXPECT_EQ(1, manual);
  ASSERT_TRUE(window->Lock());
  EXPECT_EQ(0, window->liste->CountSelectedItems());
  window->Unlock();
  engine->Lock();
  engine->Quit();
}

TEST_F(Windows, MenusFollowTheSelection)
{
  entry_ref a = Message("in", "a", Mail("Beta", "Sun, 14 Jun 2026 08:00:00 +0000", "a@x"));
  auto* window = new ParlecSearchResultWindow(QVRect<int32>(0, 0, 600, 400), nullptr, nullptr);
  auto state = [&](uint32 code) {
    BMenuItem* item = window->menu_mail->FindItem(code);
    return item != nullptr && item->IsEnabled();
  };
  ASSERT_TRUE(window->Lock());
  window->liste->mise_a_jour(&a, 1);
  window->MenusBeginning();
  EXPECT_FALSE(state('rmai'));
  EXPECT_FALSE(state('exfi'));
  window->liste->Select(0, false);
  window->MenusBeginning();
  EXPECT_TRUE(state('rmai'));
  EXPECT_TRUE(state('dmai'));
  EXPECT_FALSE(state('smaa'));  // no sent message selected
  EXPECT_FALSE(state('exfi'));  // no active filter
  FilterDescription rule("r");
  liste_filtres->AddItem(rule);
  window->MenusBeginning();
  EXPECT_TRUE(state('exfi'));
  // Edit Search Parameters waits for a search.
  EXPECT_FALSE(window->edit_search_item->IsEnabled());
  window->Unlock();
}
