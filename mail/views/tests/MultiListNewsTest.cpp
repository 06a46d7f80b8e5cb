// The message list's news article looper against the news server of the
// transport's tests: the list makes it, whole articles replace the
// overview-only messages of a newsgroup and the answers reach the looper's
// target; a missing article keeps the message; the list's end ends it.
// The preview of articles: offline, fetched when missing or with Control
// held, and a late answer for another message ignored.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "Bitmap.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVListColumn.h"
#include "Messenger.h"
#include "NewsServers.h"
#include "NewsTest.h"
#include "ParlecDataCache.h"
#include "ParlecFolderViews.h"
#include "ParlecListOpeners.h"
#include "ParlecMail.h"
#include "ParlecMultiList.h"
#include "ParlecMultiListItem.h"
#include "ParlecNewsLooper.h"
#include "ParlecPreviewTextView.h"
#include "Preferences.h"
#include "QVGroupExpander.h"
#include "QVWindow.h"

using mail_servers::InnServer;

namespace {

// Keeps the answers it gets, code and file.
class AnswerRecorder : public BLooper {
public:
  AnswerRecorder() : BLooper("AnswerRecorder") { Run(); }

  void MessageReceived(BMessage* message) override
  {
    std::lock_guard<std::mutex> hold(fLock);
    entry_ref ref;
    message->FindRef("refs", &ref);
    fAnswers.push_back({message->what, ref.name != nullptr ? ref.name : ""});
    fChanged.notify_all();
  }

  std::vector<std::pair<uint32, std::string>> Wait(size_t count)
  {
    std::unique_lock<std::mutex> hold(fLock);
    fChanged.wait_for(hold, std::chrono::seconds(20), [&] { return fAnswers.size() >= count; });
    return fAnswers;
  }

private:
  std::mutex fLock;
  std::condition_variable fChanged;
  std::vector<std::pair<uint32, std::string>> fAnswers;
};

class MultiListNewsTest : public NewsTest {
protected:
  void SetUp() override
  {
    NewsTest::SetUp();
    if (!InnServer::Available())
      GTEST_SKIP() << "INN is not installed";
    fRecorder = new AnswerRecorder;
  }

  void TearDown() override
  {
    if (fRecorder != nullptr) {
      fRecorder->Lock();
      fRecorder->Quit();
    }
    NewsTest::TearDown();
  }

  // A message of the group as the overview left it, with that Message-ID.
  entry_ref Overview(const char* name, const char* id)
  {
    ParlecMail mail(BDirectory(kIn), name);
    mail.set_content("Subject: overview only\r\n\r\n", 0, 0);
    mail.set_message_id(id, false);
    mail.set_content_loaded(0);
    return mail.GetRef();
  }

  // Three articles of "alt.test" on the server and its account "inn", whose
  // row of the news list the article requests name.
  void StartGroupServer(InnServer* server, ParlecNewsListItem** group_server)
  {
    ASSERT_TRUE(server->Ready()) << server->Log();
    ASSERT_TRUE(server->Feed("alt.test", 3));
    AddNewsAccount("inn", server->Port());
    liste_news_cache->ajouter("inn");
    *group_server = liste_news_cache->recherche("inn");
    ASSERT_NE(nullptr, *group_server);
  }

  AnswerRecorder* fRecorder = nullptr;
};

}  // namespace

TEST_F(MultiListNewsTest, TheListsLooperFetchesWholeArticlesAndEndsWithTheList)
{
  InnServer server;
  ParlecNewsListItem* group_server = nullptr;
  StartGroupServer(&server, &group_server);
  if (HasFatalFailure())
    return;

  entry_ref second = Overview("second", "<alt.test.2@feed.localdomain>");
  entry_ref missing = Overview("missing", "<nowhere@feed.localdomain>");

  auto* list = new ParlecMultiList;
  ASSERT_NE(nullptr, list->news_looper);
  // Without a main window the looper answers nobody until the list names
  // its target, as it does before each request.
  EXPECT_EQ(static_cast<BLooper*>(fenetre_Parlec), list->news_looper->target);
  list->news_looper->target = fRecorder;
  for (const entry_ref& ref : {second, missing}) {
    BMessage request(kParlecNewsLoadArticle);
    request.AddPointer("pointer_folder", group_server);
    request.AddRef("refs", &ref);
    list->news_looper->PostMessage(&request);
  }
  auto answers = fRecorder->Wait(2);
  ASSERT_EQ(2u, answers.size()) << server.Log();
  EXPECT_EQ(kParlecNewsArticleLoaded, answers[0].first);
  EXPECT_EQ("second", answers[0].second);
  EXPECT_EQ(kParlecNewsArticleFailed, answers[1].first);
  EXPECT_EQ("missing", answers[1].second);

  {
    ParlecMail mail(&second);
    String subject;
    mail.get_subject(&subject);
    EXPECT_STREQ("article 2 of alt.test", subject.Text());
    int8 loaded = 0;
    mail.get_content_loaded(&loaded);
    EXPECT_EQ(1, loaded);
  }
  EXPECT_EQ("Subject: overview only\r\n\r\n", ReadVirtual(std::string(kIn) + "/missing"));

  BMessenger looper(static_cast<const BHandler*>(nullptr), list->news_looper);
  EXPECT_TRUE(looper.IsValid());
  delete list;
  // The looper was asked to quit and ended itself.
  for (int i = 0; i < 100 && looper.IsValid(); i++)
    snooze(20000);
  EXPECT_FALSE(looper.IsValid());
}

namespace {

// The main window's part in a news preview: it gets the looper's answers
// and hands them to the list, as the main window passes 'nlcr' and 'nler'
// on; the list's pane shows in it.
class NewsMainWindow : public QVWindow {
public:
  NewsMainWindow()
      : QVWindow(QVRect<int32>(0, 0, 399, 299), "main", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
                 0, 0)
  {
  }

  void MessageReceived(BMessage* message) override
  {
    if ((message->what == kParlecNewsArticleLoaded || message->what == kParlecNewsArticleFailed) &&
        list != nullptr) {
      list->MessageReceived(message);
      answers++;
      return;
    }
    QVWindow::MessageReceived(message);
  }

  ParlecMultiList* list = nullptr;
  std::atomic<int32> answers{0};
};

}  // namespace

TEST_F(MultiListNewsTest, PreviewOfArticlesOfflineOnlineWithControlAndAStaleAnswer)
{
  InnServer server;
  ParlecNewsListItem* group_server = nullptr;
  StartGroupServer(&server, &group_server);
  if (HasFatalFailure())
    return;

  auto* window = new NewsMainWindow;
  auto* text = new ParlecPreviewTextView('nxum');
  window->AddChild(text);
  window->Run();
  fenetre_Parlec = window;
  ParlecViewLog log;
  ParlecPreviewPane pane(&log, text);
  QVGroupExpander expander("preview", 0);
  expander.SetValue(true);
  // The list in an off-screen container, as in the main window.
  BBitmap canvas(BRect(0, 0, 699, 299), B_RGB32, true);
  auto* container = new QVContainer(QVRect<int32>(0, 0, 699, 299), "container");
  canvas.AddChild(container);
  auto* root = new QVControl("root", 0);
  root->SetFrame(QVRect<int32>(0, 0, 699, 299));
  container->SetContent(root);
  auto* list = new ParlecMultiList;
  root->AddChild(list, nullptr);
  list->SetFrame(QVRect<int32>(0, 0, 699, 299));
  list->FrameModified(list->Frame(), true);
  list->RenderSetup(false);
  for (int32 i = 0; i < list->CountColumns(); i++)
    if (list->ColumnAt(i)->ID() == 6)
      list->ColumnAt(i)->ColumnClicked(true);  // sorted by date
  list->preview = &pane;
  list->expander = &expander;
  window->list = list;
  parlec_list_openers = ParlecListOpeners();
  parlec_list_openers.news_folder = [group_server](ParlecMultiList*) {
    return static_cast<void*>(group_server);
  };
  entry_ref refs[2] = {Overview("second", "<alt.test.2@feed.localdomain>"),
                       Overview("third", "<alt.test.3@feed.localdomain>")};
  // The records are the folder's in the program; the test keeps them.
  std::vector<std::unique_ptr<ParlecDataCache>> records;
  for (const entry_ref& ref : refs) {
    auto* row = new ParlecMultiListItem(const_cast<entry_ref*>(&ref));
    row->mise_a_jour(nullptr, -1);
    records.emplace_back(row->cache);
    list->AddItem(row, false);
  }
  auto shown = [&] {
    window->Lock();
    std::string now = text->Text();
    window->Unlock();
    return now;
  };
  auto click = [&](int32 index) {
    window->Lock();
    list->Select(index, false);
    BMessage message('nclk');
    list->MessageReceived(&message);
    window->Unlock();
  };
  const int32 second = list->recherche_ref(refs[0]);
  const int32 third = list->recherche_ref(refs[1]);

  // Offline: the stored overview shows, nothing is asked.
  preferences->news_offline = 1;
  click(second);
  EXPECT_NE(std::string::npos, shown().find("overview only"));
  EXPECT_EQ(0, window->answers.load());

  // Online, a message without its article: the article is fetched, and
  // its answer shows it.
  preferences->news_offline = 0;
  click(third);
  ASSERT_TRUE(WaitForCondition([&] { return window->answers.load() == 1; })) << server.Log();
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_NE(std::string::npos, shown().find("article 3 of alt.test"));
  const size_t reloads = log.Operations().size();

  // A late answer for a message no longer selected changes nothing.
  window->Lock();
  list->Select(second, false);
  BMessage stale(kParlecNewsArticleLoaded);
  stale.AddRef("refs", &refs[1]);
  list->MessageReceived(&stale);
  window->Unlock();
  EXPECT_EQ(reloads, log.Operations().size());
  EXPECT_NE(std::string::npos, shown().find("article 3 of alt.test"));

  // The second, still without its article, is fetched now.
  click(second);
  ASSERT_TRUE(WaitForCondition([&] { return window->answers.load() == 2; })) << server.Log();
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_NE(std::string::npos, shown().find("article 2 of alt.test"));
  // The third is stored whole: shown without asking the server.
  click(third);
  ASSERT_TRUE(SyncLooper(list->news_looper));
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_NE(std::string::npos, shown().find("article 3 of alt.test"));
  EXPECT_EQ(2, window->answers.load());
  // With Control held a stored article is fetched again.
  platform_set_modifiers(B_CONTROL_KEY);
  click(second);
  platform_set_modifiers(0);
  ASSERT_TRUE(WaitForCondition([&] { return window->answers.load() == 3; })) << server.Log();
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_NE(std::string::npos, shown().find("article 2 of alt.test"));

  // A double click on an article not fetched yet, with the preview open:
  // the preview's timer and the double click ask for it once between them,
  // and the viewer opens once it is here.
  std::vector<std::string> viewers;
  parlec_list_openers.start_viewer = [&](const entry_ref& ref, ParlecMultiList*) {
    ParlecMail opened(&ref);
    int8 loaded = 1;
    opened.get_content_loaded(&loaded);
    viewers.push_back(std::string(ref.name) + (loaded != 0 ? " whole" : " header"));
  };
  entry_ref first = Overview("first", "<alt.test.1@feed.localdomain>");
  {
    auto* row = new ParlecMultiListItem(&first);
    row->mise_a_jour(nullptr, -1);
    records.emplace_back(row->cache);
    window->Lock();
    list->AddItem(row, false);
    window->Unlock();
  }
  window->Lock();
  list->Select(list->recherche_ref(first), false);
  BMessage open('nsel');
  list->MessageReceived(&open);
  BMessage timer('nclk');
  list->MessageReceived(&timer);
  window->Unlock();
  ASSERT_TRUE(WaitForCondition([&] { return window->answers.load() == 4; })) << server.Log();
  ASSERT_TRUE(SyncLooper(list->news_looper));
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_EQ(4, window->answers.load());
  EXPECT_EQ((std::vector<std::string>{"first whole"}), viewers);
  EXPECT_NE(std::string::npos, shown().find("article 1 of alt.test"));

  window->list = nullptr;
  parlec_list_openers = ParlecListOpeners();
  fenetre_Parlec = nullptr;
  window->Lock();
  window->Quit();
}
