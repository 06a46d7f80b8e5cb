// The message list's news article looper against the news server of the
// transport's tests: the list makes it, whole articles replace the
// overview-only messages of a newsgroup and the answers reach the looper's
// target; a missing article keeps the message; the list's end ends it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "Messenger.h"
#include "NewsServers.h"
#include "NewsTest.h"
#include "ParlecFolderViews.h"
#include "ParlecMail.h"
#include "ParlecMultiList.h"
#include "ParlecNewsLooper.h"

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

  AnswerRecorder* fRecorder = nullptr;
};

}  // namespace

TEST_F(MultiListNewsTest, TheListsLooperFetchesWholeArticlesAndEndsWithTheList)
{
  InnServer server;
  ASSERT_TRUE(server.Ready()) << server.Log();
  ASSERT_TRUE(server.Feed("alt.test", 3));
  AddNewsAccount("inn", server.Port());
  liste_news_cache->ajouter("inn");
  ParlecNewsListItem* group_server = liste_news_cache->recherche("inn");
  ASSERT_NE(nullptr, group_server);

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
