// The news windows against a scripted NNTP server: the server's
// information, a newsgroup's information with its folder operations, and
// the subscription window (filter, search, subscribing, refreshing).
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "Messenger.h"
#include "NewsTest.h"
#include "ParlecMail.h"
#include "ParlecNNTP.h"
#include "ParlecNewsGroupList.h"
#include "ParlecNewsWindows.h"
#include "ParlecWrappers.h"
#include "QVProgressBarSmall.h"
#include "QVRadioArea.h"
#include "QVTabGroup.h"

namespace {

namespace fs = std::filesystem;

const char kList[] =
    "215 list follows\r\ncomp.lang.c 20 10 y\r\nalt.comp 5 1 y\r\nalt.lang 3 1 y\r\n.\r\n";

class NewsWindowsTest : public NewsTest {
protected:
  void SetUp() override
  {
    NewsTest::SetUp();
    fAsk = ParlecNewsSubscribeWindow::ask_retrieve;
    fConfirm = ParlecNewsGroupInfoWindow::confirm;
  }

  void TearDown() override
  {
    ParlecNewsSubscribeWindow::ask_retrieve = fAsk;
    ParlecNewsGroupInfoWindow::confirm = fConfirm;
    preferences->news_offline = 0;
    NewsTest::TearDown();
  }

  ParlecNewsListItem* Server(int port)
  {
    AddNewsAccount("srv", port);
    liste_news_cache->ajouter("srv");
    return liste_news_cache->recherche("srv");
  }

  // Runs Go of a window in a thread of its own; `act` runs once the window
  // shows, then the test waits for Go to return.
  template <class Window, class Go>
  void Run(Window* window, Go go, const std::function<void()>& act)
  {
    std::atomic<bool> done{false};
    std::thread waiting([&] {
      go();
      done = true;
    });
    ASSERT_TRUE(WaitForCondition([&] { return !window->IsHidden(); }));
    act();
    EXPECT_TRUE(WaitForCondition([&] { return done.load(); }));
    waiting.join();
  }

  template <class Test>
  static bool Locked(BWindow* window, Test test)
  {
    return WaitForCondition([&] {
      if (!window->Lock())
        return false;
      bool ok = test();
      window->Unlock();
      return ok;
    });
  }

  bool (*fAsk)(BWindow*) = nullptr;
  bool (*fConfirm)(BWindow*, const char*) = nullptr;
};

}  // namespace

TEST_F(NewsWindowsTest, ServerInformationShowsGreetingAndHelp)
{
  const struct {
    const char* help;
    const char* shown;
  } cases[] = {
      {kNntpHelp, "200 news here\n  xover [range]\n  authinfo user|pass\n"},
      {"100 help\r\n.\r\n", "200 news here\n"},
  };
  for (const auto& c : cases) {
    ScriptedServer server(
        [&](ScriptedConnection& connection) {
          PlayNntp(connection, "200 news here\r\n", {{"HELP", c.help}, {"QUIT", "205 bye\r\n"}});
        },
        1);
    liste_news_accounts->Lock();
    liste_news_accounts->MakeEmpty(true);
    liste_news_accounts->Unlock();
    delete liste_news_cache;
    liste_news_cache = new ParlecNewsList;
    ParlecNewsListItem* entry = Server(server.Port());
    auto* window = new ParlecNewsServerInfoWindow(entry);
    Run(window, [&] { window->Go(); }, [&] {
      EXPECT_TRUE(Locked(window, [&] { return window->ok->IsEnabled(); }));
      ASSERT_TRUE(window->Lock());
      EXPECT_STREQ(c.shown, window->texte->Text());
      window->Unlock();
      window->PostMessage('okad');
    });
  }
}

TEST_F(NewsWindowsTest, ServerInformationOfAnUnreachableOrSilentServer)
{
  // Nothing listens: OK comes back once the attempt failed.
  int port = 0;
  {
    ScriptedServer gone([](ScriptedConnection&) {}, 0);
    port = gone.Port();
  }
  ParlecNewsListItem* entry = Server(port);
  auto* window = new ParlecNewsServerInfoWindow(entry);
  Run(window, [&] { window->Go(); }, [&] {
    EXPECT_TRUE(Locked(window, [&] { return window->ok->IsEnabled(); }));
    ASSERT_TRUE(window->Lock());
    EXPECT_STREQ("", window->texte->Text());
    window->Unlock();
    window->PostMessage('okad');
  });

  // A server that never greets: the window still closes when made to quit.
  std::atomic<bool> release{false};
  ScriptedServer silent([&](ScriptedConnection&) {
    while (!release.load())
      snooze(10000);
  });
  liste_news_accounts->Lock();
  liste_news_accounts->MakeEmpty(true);
  liste_news_accounts->Unlock();
  AddNewsAccount("quiet", silent.Port());
  liste_news_cache->ajouter("quiet");
  auto* waiting = new ParlecNewsServerInfoWindow(liste_news_cache->recherche("quiet"));
  Run(waiting, [&] { waiting->Go(); }, [&] {
    snooze(100000);
    waiting->PostMessage(B_QUIT_REQUESTED);
  });
  release = true;
}

TEST_F(NewsWindowsTest, NewsgroupInformationCountsAndOperations)
{
  ParlecNewsListItem* entry = Server(119);
  auto* group = new ParlecNewsGroupListItem("alt.test 30 10 y");
  group->subscribed = 1;
  group->article_max = 25;
  entry->groups->AddItem(group);
  BDirectory folder;
  ASSERT_TRUE(parlec_news_group_folder("srv", "alt.test", &folder, true));
  std::string path = Real(std::string(kNews) + "/srv/alt.test") + "/";
  // Two articles with a header length, a file without one and the summary
  // file, 372 bytes each.
  for (const char* name : {"1", "2", "plain", "Parlec.cache"}) {
    std::ofstream out(path + name);
    out << "Subject: s\n\n" << std::string(360, 'x');
  }
  for (const char* name : {"1", "2"}) {
    entry_ref ref;
    BEntry((std::string(kNews) + "/srv/alt.test/" + name).c_str()).GetRef(&ref);
    ParlecMail mail(&ref);
    mail.set_header(12);
  }
  // The folder's entries, the summary file among them.
  EXPECT_EQ(4, ParlecNewsQuery(entry, group).CountItems());
  std::string count, size;
  ParlecNewsGroupInfoWindow::Texts(3, 1500, &count, &size);
  EXPECT_EQ("3 items", count);
  EXPECT_EQ("1500 bytes", size);
  ParlecNewsGroupInfoWindow::Texts(1, 4500, &count, &size);
  EXPECT_EQ("4 KB", size);
  ParlecNewsGroupInfoWindow::Texts(1, 2000000, &count, &size);
  EXPECT_EQ("1 MB", size);

  std::vector<std::string> asked;
  bool answer = false;
  ParlecNewsGroupInfoWindow::confirm = [](BWindow*, const char*) { return false; };
  static bool* sAnswer;
  static std::vector<std::string>* sAsked;
  sAnswer = &answer;
  sAsked = &asked;
  ParlecNewsGroupInfoWindow::confirm = [](BWindow*, const char* question) {
    sAsked->push_back(question);
    return *sAnswer;
  };

  auto* window = new ParlecNewsGroupInfoWindow(entry, group);
  bool changed = true;
  Run(window, [&] { window->Go(&changed); }, [&] {
    EXPECT_TRUE(Locked(window, [&] {
      return std::string(window->label_nb->Label()) == "4 items" &&
             std::string(window->label_size->Label()) == "1488 bytes";
    }));
    // "No": nothing happens.
    window->PostMessage('mrmb');
    ASSERT_TRUE(SyncLooper(window));
    ASSERT_TRUE(SyncLooper(window->looper));
    EXPECT_EQ(372u, fs::file_size(path + "1"));
    // Remove the bodies: the articles keep their header, the summary file
    // and the file without a header length stay whole.
    answer = true;
    window->PostMessage('mrmb');
    // The sync choice is kept on OK only.
    ASSERT_TRUE(window->Lock());
    window->synchro->SetValue(2);
    window->Unlock();
    EXPECT_EQ(1, group->options_synchro);
    window->PostMessage('okad');
  });
  EXPECT_FALSE(changed);
  EXPECT_EQ(2, group->options_synchro);
  EXPECT_EQ(12u, fs::file_size(path + "1"));
  EXPECT_EQ(372u, fs::file_size(path + "plain"));
  EXPECT_EQ(372u, fs::file_size(path + "Parlec.cache"));
  EXPECT_EQ(2u, asked.size());

  // Initialise: every file goes, the numbers start again.
  window = new ParlecNewsGroupInfoWindow(entry, group);
  Run(window, [&] { window->Go(&changed); }, [&] {
    window->PostMessage('minn');
    window->PostMessage('okad');
  });
  EXPECT_FALSE(changed);
  EXPECT_TRUE(fs::is_empty(path));
  EXPECT_EQ(0, group->index_first);
  EXPECT_EQ(0, group->index_last);
  EXPECT_EQ(0, group->article_max);

  // Remove all: Go says so, after the looper's work. The removal asks for
  // a count after it; when Go returns, the looper that reads the server
  // and the group has ended, as the caller may free them at once.
  std::ofstream(path + "3") << "x";
  window = new ParlecNewsGroupInfoWindow(entry, group);
  BMessenger looper(nullptr, window->looper);
  EXPECT_TRUE(looper.IsValid());
  Run(window, [&] { window->Go(&changed); }, [&] {
    window->PostMessage('mraa');
    window->PostMessage('okad');
  });
  EXPECT_FALSE(looper.LockTarget());
  EXPECT_TRUE(changed);
  EXPECT_FALSE(fs::exists(path + "3"));
}

// The window shows from its constructor on: an OK clicked before Go is
// called is Go's answer, not lost while Go waits for another.
TEST_F(NewsWindowsTest, NewsgroupInformationKeepsAnOKGivenBeforeGo)
{
  ParlecNewsListItem* entry = Server(119);
  auto* group = new ParlecNewsGroupListItem("alt.test 30 10 y");
  entry->groups->AddItem(group);
  BDirectory folder;
  ASSERT_TRUE(parlec_news_group_folder("srv", "alt.test", &folder, true));
  auto* window = new ParlecNewsGroupInfoWindow(entry, group);
  const BMessenger messenger(window);
  window->PostMessage('okad');
  ASSERT_TRUE(SyncLooper(window));
  bool changed = true;
  std::atomic<bool> done{false};
  std::thread waiting([&] {
    window->Go(&changed);
    done = true;
  });
  const bool returned = WaitForCondition([&] { return done.load(); });
  EXPECT_TRUE(returned) << "Go waited for an answer already given";
  if (!returned)
    messenger.SendMessage('okad');
  waiting.join();
  EXPECT_FALSE(changed);
  EXPECT_TRUE(WaitForCondition([&] { return !messenger.IsValid(); }));
}

TEST_F(NewsWindowsTest, SubscriptionWindowLoadsFiltersSearchesAndSubscribes)
{
  std::atomic<int> lists{0};
  ScriptedServer server(
      [&](ScriptedConnection& connection) {
        PlayNntp(connection, "200 ok\r\n",
                 {{"HELP", kNntpHelp}, {"LIST", kList}, {"GROUP", "211 5 100 104 g\r\n"}, {"QUIT", "205 bye\r\n"}});
        lists++;
      },
      8);
  ParlecNewsListItem* entry = Server(server.Port());
  preferences->news_offline = 1;

  // An empty list asks; "No" leaves the window idle and empty.
  static int sAsks;
  sAsks = 0;
  ParlecNewsSubscribeWindow::ask_retrieve = [](BWindow*) {
    sAsks++;
    return false;
  };
  auto* window = new ParlecNewsSubscribeWindow(entry);
  int32 answer = 0;
  Run(window, [&] { answer = window->Go(); }, [&] {
    EXPECT_TRUE(Locked(window, [&] { return sAsks == 1; }));
    ASSERT_TRUE(window->Lock());
    EXPECT_STREQ("Idle", window->status->Label());
    EXPECT_EQ(0, window->liste_full->CountItems());
    window->Unlock();
    window->PostMessage('caad');
  });
  EXPECT_EQ(1, answer);

  // "Yes": the list comes from the server.
  ParlecNewsSubscribeWindow::ask_retrieve = [](BWindow*) { return true; };
  window = new ParlecNewsSubscribeWindow(entry);
  Run(window, [&] { window->Go(); }, [&] {
    EXPECT_TRUE(Locked(window, [&] { return window->liste_full->CountItems() == 3; }));
    ASSERT_TRUE(window->Lock());
    EXPECT_STREQ("idle", window->status->Label());
    EXPECT_TRUE(window->bouton_refresh->IsEnabled());
    window->champ_filter->SetText("co");
    window->Unlock();
    window->PostMessage('nsfu');
    EXPECT_TRUE(Locked(window, [&] { return window->liste_full->CountItems() == 1; }));
    ASSERT_TRUE(window->Lock());
    auto* row = dynamic_cast<ParlecNewsSubscribeListItem*>(window->liste_full->ItemAt(0));
    EXPECT_STREQ("comp.lang.c", row->group->nom.Text());
    // The rows are kept and given the groups of the new filter: all three
    // in the list's order, then the one again.
    for (const char* text : {"", "co"}) {
      window->champ_filter->SetText(text);
      window->Unlock();
      window->PostMessage('nsfu');
      const int32 wanted = text[0] == 0 ? 3 : 1;
      EXPECT_TRUE(Locked(window, [&] { return window->liste_full->CountItems() == wanted; })) << text;
      ASSERT_TRUE(window->Lock());
      ASSERT_EQ(wanted, window->liste_full->groups.CountItems());
      for (int32 i = 0; i < wanted; i++) {
        row = dynamic_cast<ParlecNewsSubscribeListItem*>(window->liste_full->ItemAt(i));
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(window->liste_full->groups.Group(i), row->group) << text << " " << i;
        EXPECT_FALSE(row->IsSelected());
      }
    }
    row = dynamic_cast<ParlecNewsSubscribeListItem*>(window->liste_full->ItemAt(0));
    EXPECT_STREQ("comp.lang.c", row->group->nom.Text());
    window->liste_full->Select(0, true);
    window->Unlock();
    ASSERT_TRUE(SyncLooper(window));
    ASSERT_TRUE(window->Lock());
    EXPECT_TRUE(window->bouton_subscribe->IsEnabled());
    EXPECT_FALSE(window->bouton_unsubscribe->IsEnabled());
    window->Unlock();
    window->PostMessage('nsuf');
    ASSERT_TRUE(SyncLooper(window));

    const struct {
      const char* text;
      const char* count;
    } searches[] = {{"lang", "2 newsgroups"}, {"comp.lang", "1 newsgroup"}, {"", "0 newsgroup"}};
    for (const auto& s : searches) {
      ASSERT_TRUE(window->Lock());
      window->champ_search->SetText(s.text);
      window->Unlock();
      window->PostMessage('nsea');
      EXPECT_TRUE(Locked(window, [&] { return std::string(window->search_count->Label()) == s.count; })) << s.text;
    }
    window->PostMessage('caad');
  });
  // Cancel keeps the subscription but makes no folder.
  ParlecNewsGroupListItem* c = entry->groups->Group(entry->groups->recherche_full("comp.lang.c"));
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(1, c->subscribed);
  EXPECT_FALSE(fs::exists(Real(std::string(kNews) + "/srv/comp.lang.c")));

  // A refresh keeps the subscribed record itself, with its numbers and
  // settings; the others take the server's numbers.
  c->index_first = 1;
  c->index_last = 2;
  c->article_max = 2;
  c->options_synchro = 2;
  ParlecNewsGroupListItem* other = entry->groups->Group(entry->groups->recherche_full("alt.comp"));
  other->index_last = 99;
  window = new ParlecNewsSubscribeWindow(entry);
  Run(window, [&] { window->Go(); }, [&] {
    EXPECT_TRUE(Locked(window, [&] { return window->liste_full->CountItems() == 3; }));
    // Offline: no count thread.
    EXPECT_EQ(-1, looper_subscribe->count_thread);
    window->PostMessage('nref');
    EXPECT_TRUE(Locked(window, [&] {
      return other->index_last == 5 && window->bouton_refresh->IsEnabled() &&
             std::string(window->status->Label()) == "idle" && window->liste_full->CountItems() == 3;
    }));
    window->PostMessage('okad');
  });
  EXPECT_EQ(3, entry->groups->CountItems());
  EXPECT_EQ(c, entry->groups->Group(entry->groups->recherche_full("comp.lang.c")));
  EXPECT_EQ(2, c->index_last);
  EXPECT_EQ(2, c->article_max);
  EXPECT_EQ(2, c->options_synchro);
  EXPECT_EQ(5, other->index_last);
  // OK makes the folders of the subscribed groups.
  EXPECT_TRUE(fs::is_directory(Real(std::string(kNews) + "/srv/comp.lang.c")));
}

TEST_F(NewsWindowsTest, AFailedListStopsIdleWithRefreshEnabledAndCountsComeOnline)
{
  ScriptedServer server(
      [&](ScriptedConnection& connection) {
        PlayNntp(connection, "200 ok\r\n",
                 {{"HELP", kNntpHelp}, {"LIST", "503 no list\r\n"}, {"GROUP", "211 5 100 104 g\r\n"},
                  {"QUIT", "205 bye\r\n"}});
      },
      4);
  ParlecNewsListItem* entry = Server(server.Port());
  ParlecNewsSubscribeWindow::ask_retrieve = [](BWindow*) { return true; };
  auto* window = new ParlecNewsSubscribeWindow(entry);
  Run(window, [&] { window->Go(); }, [&] {
    EXPECT_TRUE(Locked(window, [&] {
      return window->bouton_refresh->IsEnabled() && std::string(window->status->Label()) == "idle";
    }));
    window->PostMessage('caad');
  });
  EXPECT_EQ(0, entry->groups->CountItems());

  // Online, the count thread asks GROUP for every record.
  entry->groups->AddItem(new ParlecNewsGroupListItem("a.b 0 0 y"));
  window = new ParlecNewsSubscribeWindow(entry);
  Run(window, [&] { window->Go(); }, [&] {
    EXPECT_TRUE(WaitForCondition([&] { return entry->groups->Group(0)->index_last == 104; }));
    window->PostMessage('okad');
  });
  EXPECT_EQ(100, entry->groups->Group(0)->index_first);
}

TEST_F(NewsWindowsTest, ARefreshMergesTheServersAnswerByExactName)
{
  // A name twice in the answer, a known name, one differing from it only
  // in case, a new one; a subscribed group the server no longer lists.
  static const char kAnswer[] =
      "215 list follows\r\nzz.new 9 1 y\r\nalt.dup 4 1 y\r\ncomp.known 30 20 y\r\nalt.dup 8 2 y\r\n"
      "Comp.known 7 1 y\r\n.\r\n";
  ScriptedServer server(
      [&](ScriptedConnection& connection) {
        PlayNntp(connection, "200 ok\r\n", {{"LIST", kAnswer}, {"QUIT", "205 bye\r\n"}});
      },
      4);
  ParlecNewsListItem* entry = Server(server.Port());
  preferences->news_offline = 1;
  auto* known = new ParlecNewsGroupListItem("comp.known 2 1 y");
  auto* kept = new ParlecNewsGroupListItem("sub.kept 4 3 y");
  kept->subscribed = 1;
  entry->groups->AddItem(known);
  entry->groups->AddItem(kept);

  auto* window = new ParlecNewsSubscribeWindow(entry);
  Run(window, [&] { window->Go(); }, [&] {
    EXPECT_TRUE(Locked(window, [&] { return window->liste_full->CountItems() == 2; }));
    window->PostMessage('nref');
    EXPECT_TRUE(Locked(window, [&] {
      return window->liste_full->CountItems() == 5 && window->bouton_refresh->IsEnabled() &&
             std::string(window->status->Label()) == "idle";
    }));
    ASSERT_TRUE(window->Lock());
    // The rows in name order (case aside), the known record before the
    // new one that differs in case only.
    const char* order[] = {"alt.dup", "comp.known", "Comp.known", "sub.kept", "zz.new"};
    for (int32 i = 0; i < 5; i++) {
      auto* row = dynamic_cast<ParlecNewsSubscribeListItem*>(window->liste_full->ItemAt(i));
      ASSERT_NE(nullptr, row);
      EXPECT_STREQ(order[i], row->group->nom.Text()) << i;
    }
    window->Unlock();
    window->PostMessage('caad');
  });
  // A LIST line gives the last number; the first stays 0.
  ASSERT_EQ(5, entry->groups->CountItems());
  EXPECT_EQ(known, entry->groups->Group(1));
  EXPECT_EQ(30, known->index_last);
  EXPECT_EQ(kept, entry->groups->Group(3));
  EXPECT_EQ(4, kept->index_last);
  // One record for the name given twice, with the later line's number.
  ParlecNewsGroupListItem* dup = entry->groups->Group(0);
  EXPECT_STREQ("alt.dup", dup->nom.Text());
  EXPECT_EQ(8, dup->index_last);
  EXPECT_EQ(7, entry->groups->Group(2)->index_last);
  EXPECT_EQ(9, entry->groups->Group(4)->index_last);
}
