// The newsgroup field on the subscribed groups of two servers: completion,
// its chooser answered from another thread, paste and the key flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Clipboard.h"
#include "InterfaceDefs.h"
#include "ParlecNewsDestWindow.h"
#include "ParlecNewsGroupList.h"
#include "ParlecNewsList.h"
#include "PlatformTest.h"
#include "QVContainer.h"
#include "QVWindow.h"
#include "ShellTest.h"
#include "TypeConstants.h"
#include "WaitingChooser.h"

namespace {

// Runs a newsgroup field in a real window through completion, keys, paste and a refused drop.
// SetUp builds a news cache of two servers, and the tests reach the field under the window's lock,
// mostly through Locked. Complete runs auto_complete on the test's thread while a second thread
// polls for the chooser, records its rows in fRows and answers it, since the completion does not
// return before the choice is made.
class NewsgroupFieldTest : public ShellTest {
protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    liste_news_cache = new ParlecNewsList;
    // The flag is the subscription. comp.lang is subscribed on both servers, so that one name can
    // give two candidates.
    Server("alpha", {{"comp.lang", true}, {"comp.lang.c", true}, {"comp.lang.misc", false}, {"rec.art", true}});
    Server("beta", {{"comp.lang", true}, {"sci.misc", false}});
    fWindow = new QVWindow(QVRect<int32>(100, 100, 500, 140), "field", B_TITLED_WINDOW_LOOK,
                           B_NORMAL_WINDOW_FEEL, 0, B_CURRENT_WORKSPACE);
    fField = new ParlecNewsString;
    auto* container = new QVContainer(QVRect<int32>(0, 0, 400, 40), "view");
    container->SetContent(fField);
    fWindow->AddChild(container);
    fWindow->Show();
  }

  void TearDown() override
  {
    // Quit needs the lock held and ends the window along with the field in it, hence no Unlock and
    // no delete. The cache goes after the field that completes from it.
    if (fWindow->Lock())
      fWindow->Quit();
    delete liste_news_cache;
    liste_news_cache = nullptr;
    ShellTest::TearDown();
  }

  static void Server(const char* name, const std::vector<std::pair<const char*, bool>>& groups)
  {
    liste_news_cache->ajouter(name);
    ParlecNewsListItem* server = liste_news_cache->recherche(name);
    for (const auto& g : groups) {
      ParlecNewsGroupListItem group((std::string(g.first) + " 10 1 y").c_str());
      group.subscribed = g.second;
      server->groups->ajouter(&group, -1);
    }
  }

  void Locked(const std::function<void()>& step)
  {
    ASSERT_TRUE(fWindow->Lock());
    step();
    fWindow->Unlock();
  }

  std::string FieldText()
  {
    std::string text;
    Locked([&] { text = fField->Text(); });
    return text;
  }

  // Completes `text`; a chooser that opens is answered with row `row`
  // (-1: Escape) and its rows ("group|server|complete") recorded.
  bool Complete(const std::string& text, int32 row = -1)
  {
    Locked([&] {
      fField->SetText(text.c_str(), false);
      // Cleared so that a completion earlier in the same test does not count for the new text.
      fField->completed = false;
    });
    // Ends the polling early when no chooser opens; otherwise join would wait for 600 turns of 5
    // ms, 3 seconds.
    std::atomic<bool> finished{false};
    std::thread user([this, row, &finished] {
      for (int i = 0; i < 600 && !finished; i++) {
        if (ParlecNewsDestWindow* chooser = LockWaitingChooser<ParlecNewsDestWindow>(fWindow)) {
          for (int32 r = 0; r < chooser->list_view->CountItems(); r++) {
            auto* item = static_cast<ParlecNewsDestListViewItem*>(chooser->list_view->ItemAt(r));
            fRows.push_back(std::string(item->ColumnText(0)) + "|" + item->ColumnText(1) + "|" +
                            (item->complete ? "1" : "0"));
          }
          if (row >= 0) {
            chooser->list_view->Select(row, false);
            // Posted, so the chooser's own thread handles it after the Unlock below, with the row
            // already selected.
            chooser->PostMessage('okad');
          } else {
            chooser->list_view->KeyDown("\x1b", 0, 0);
          }
          chooser->Unlock();
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    bool ok = false;
    Locked([&] { ok = fField->auto_complete(false); });
    finished = true;
    // Joined before returning, so the caller can read fRows without a race.
    user.join();
    return ok;
  }

  QVWindow* fWindow = nullptr;
  ParlecNewsString* fField = nullptr;
  std::vector<std::string> fRows;
};

TEST_F(NewsgroupFieldTest, CompletesAgainstSubscribedGroups)
{
  struct Case {
    const char* typed;
    const char* completed;
  };
  // Only subscribed groups count; one candidate replaces the entry.
  const Case cases[] = {{"rec", "rec.art"}, {"REC.ART", "rec.art"}, {"sci", "sci"},
                        {"comp.lang.m", "comp.lang.m"}, {"rec , nothing.here", "rec.art,nothing.here"}};
  for (const Case& c : cases) {
    // A text without a candidate also succeeds and stays as typed: "sci" and "comp.lang.m" begin
    // just the unsubscribed sci.misc and comp.lang.misc.
    EXPECT_TRUE(Complete(c.typed)) << c.typed;
    EXPECT_EQ(c.completed, FieldText()) << c.typed;
  }
}

TEST_F(NewsgroupFieldTest, OneGroupOnTwoServersGivesTwoRows)
{
  EXPECT_TRUE(Complete("comp.lang", 1));
  // Sorted as text to be independent of the chooser's order; '.' sorts before '|', which puts
  // comp.lang.c first.
  std::sort(fRows.begin(), fRows.end());
  EXPECT_EQ((std::vector<std::string>{"comp.lang.c|alpha|0", "comp.lang|alpha|1", "comp.lang|beta|1"}), fRows);
  EXPECT_EQ("comp.lang", FieldText());
  fRows.clear();
  // Giving up drops the entry and fails the completion.
  EXPECT_FALSE(Complete("rec,comp.lang,sci", -1));
  // The entries around the dropped one are still handled: rec is completed, and both commas stay.
  EXPECT_EQ("rec.art,,sci", FieldText());
}

TEST_F(NewsgroupFieldTest, BackspaceAfterACompletionKeepsItCompleted)
{
  EXPECT_TRUE(Complete("rec"));
  bool completed = false;
  Locked([&] {
    // 7 is the end of "rec.art", so the backspace takes the final t.
    fField->SetCursor(7);
    fField->SetSelection(1, 7, 7);
    fField->KeyDown("\b", 0, 0);
    completed = fField->completed;
  });
  EXPECT_EQ("rec.ar", FieldText());
  EXPECT_TRUE(completed);
  // The text reads "rec.art" again, but typing a character clears the flag whatever the result.
  Locked([&] {
    fField->KeyDown("t", 0, 0);
    completed = fField->completed;
  });
  EXPECT_FALSE(completed);
}

TEST_F(NewsgroupFieldTest, PasteStripsNewsAndDropsAreRefused)
{
  ASSERT_TRUE(be_clipboard->Lock());
  be_clipboard->Clear();
  // 12 is the length of the text without a terminating null.
  be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, "news:rec.art", 12);
  be_clipboard->Commit();
  be_clipboard->Unlock();
  Locked([&] {
    fField->SetText("", false);
    fField->SetSelection(1, 0, 0);
    fField->KeyDown("v", B_COMMAND_KEY, 0);
  });
  EXPECT_EQ("rec.art", FieldText());
  BMessage drop('MIME');
  drop.AddData("text/plain", B_MIME_TYPE, "x.y", 3);
  // Starts as true, so that the refusal has to come from the field.
  bool taken = true;
  Locked([&] { taken = fField->MessageDropped(&drop, QVPoint<int32>(2, 2)); });
  EXPECT_FALSE(taken);
  EXPECT_EQ("rec.art", FieldText());
}

}  // namespace
