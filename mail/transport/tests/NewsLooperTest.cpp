// The article loader looper against scripted servers: one connection for
// several articles, a reconnection after the connection dropped, the
// replies, an empty Message-ID, and a failed fetch that keeps the message.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "MailServers.h"
#include "NewsTest.h"
#include "ParlecMail.h"
#include "ParlecNNTP.h"
#include "ParlecNewsLooper.h"
#include "SocketIPS.h"

namespace {

// Keeps the codes of the replies it gets.
class ReplyRecorder : public BLooper {
public:
  ReplyRecorder() : BLooper("ReplyRecorder") { Run(); }

  // Runs in this looper's own thread while the test thread sits in Wait, so both take fLock. Just
  // the what code is kept, in order of arrival.
  void MessageReceived(BMessage* message) override
  {
    std::lock_guard<std::mutex> hold(fLock);
    fCodes.push_back(message->what);
    fChanged.notify_all();
  }

  // The codes once count replies came (or after 10 s).
  std::vector<uint32> Wait(size_t count)
  {
    std::unique_lock<std::mutex> hold(fLock);
    // The condition is tested before sleeping, so replies that came earlier count and a
    // notification cannot be missed. On a timeout the list comes back shorter than count, which is
    // why the tests assert its size before indexing it.
    fChanged.wait_for(hold, std::chrono::seconds(10), [&] { return fCodes.size() >= count; });
    return fCodes;
  }

private:
  std::mutex fLock;
  std::condition_variable fChanged;
  std::vector<uint32> fCodes;
};

class NewsLooperTest : public NewsTest {
protected:
  void SetUp() override
  {
    NewsTest::SetUp();
    fRecorder = new ReplyRecorder;
    // The recorder has to exist first: the loader gets it as the target of its replies.
    fLooper = new ParlecNewsLooper(fRecorder);
  }

  void TearDown() override
  {
    // The loader is told to quit before the recorder that it answers to goes away.
    fLooper->safe_quit();
    // Quit must be called with the looper locked. It also deletes the object, so no delete
    // follows.
    fRecorder->Lock();
    fRecorder->Quit();
    NewsTest::TearDown();
  }

  // An overview-only message of the group with that Message-ID.
  entry_ref Message(const char* name, const char* id)
  {
    ParlecMail mail(BDirectory(kIn), name);
    mail.set_content("Subject: overview only\r\n\r\n", 0, 0);
    // A null id leaves the message without a Message-ID, the case that ends in "ARTICLE <>".
    if (id != nullptr)
      mail.set_message_id(id, false);
    // Starts the flag at 0, so a later 1 can only come from a completed load.
    mail.set_content_loaded(0);
    return mail.GetRef();
  }

  // Posts the request and returns at once; the outcome arrives at fRecorder. The server entry
  // travels as a bare pointer, so it must outlive the handling of the request.
  void Ask(ParlecNewsListItem* server, const entry_ref& ref)
  {
    BMessage request(kParlecNewsLoadArticle);
    request.AddPointer("pointer_folder", server);
    request.AddRef("refs", &ref);
    fLooper->PostMessage(&request);
  }

  std::string Content(const entry_ref& ref) { return ReadVirtual(std::string(kIn) + "/" + ref.name); }

  ReplyRecorder* fRecorder = nullptr;
  ParlecNewsLooper* fLooper = nullptr;
};

}  // namespace

TEST_F(NewsLooperTest, ArticlesComeThroughOneConnectionAndFailuresKeepTheMessage)
{
  ScriptedServer server([](ScriptedConnection& connection) {
    // The body line "..b" carries the doubled leading dot of NNTP; the stored article must show
    // ".b". A lone dot ends each article.
    PlayNntp(connection, "200 ok\r\n",
             {{"HELP", kNntpHelp},
              {"ARTICLE <a@x>", "220 0 <a@x>\r\nSubject: whole a\r\n\r\nbody a\r\n.\r\n"},
              {"ARTICLE <b@x>", "220 0 <b@x>\r\nSubject: whole b\r\n\r\n..b\r\n.\r\n"},
              {"ARTICLE <>", "430 no such article\r\n"}});
  });
  AddNewsAccount("news", server.Port());
  liste_news_cache->ajouter("news");
  ParlecNewsListItem* entry = liste_news_cache->recherche("news");

  entry_ref a = Message("a", "<a@x>");
  // This id has no angle brackets, yet the script only knows "ARTICLE <b@x>", so the load succeeds
  // only if they are added on the way.
  entry_ref b = Message("b", "b@x");
  entry_ref none = Message("none", nullptr);
  Ask(entry, a);
  Ask(entry, b);
  Ask(entry, none);
  std::vector<uint32> codes = fRecorder->Wait(3);
  ASSERT_EQ(3u, codes.size());
  // Replies are expected in the order of the requests: a, b, then the one without an id.
  EXPECT_EQ(kParlecNewsArticleLoaded, codes[0]);
  EXPECT_EQ(kParlecNewsArticleLoaded, codes[1]);
  EXPECT_EQ(kParlecNewsArticleFailed, codes[2]);
  EXPECT_EQ("Subject: whole a\r\n\r\nbody a\r\n", Content(a));
  EXPECT_EQ("Subject: whole b\r\n\r\n.b\r\n", Content(b));
  EXPECT_EQ("Subject: overview only\r\n\r\n", Content(none));
  {
    // Opens the message anew from its ref, so the subject and flag checked are the stored ones.
    ParlecMail mail(&a);
    String subject;
    mail.get_subject(&subject);
    EXPECT_STREQ("whole a", subject.Text());
    int8 loaded = 0;
    mail.get_content_loaded(&loaded);
    EXPECT_EQ(1, loaded);
  }
  EXPECT_EQ(0, server.Served());  // the first connection is still open
  std::vector<std::string> received = server.Received();
  // The empty id really went to the server, so the failure is its 430 reply and not a local
  // refusal.
  EXPECT_NE(received.end(), std::find(received.begin(), received.end(), "ARTICLE <>"));
  // HELP marks a new connection here: one for three requests, against two in the reconnection
  // test.
  EXPECT_EQ(1, std::count(received.begin(), received.end(), "HELP"));
}

TEST_F(NewsLooperTest, ALostConnectionIsMadeAgainAndACutArticleKeepsTheMessage)
{
  ScriptedServer server(
      [](ScriptedConnection& connection) {
        // The cut article stops after "part of" without the closing dot line, then the server
        // hangs up.
        PlayNntp(connection, "200 ok\r\n",
                 {{"HELP", kNntpHelp},
                  {"ARTICLE <a@x>", "220 0 <a@x>\r\nSubject: whole a\r\n\r\nbody a\r\n.\r\n"},
                  {"ARTICLE <cut@x>", std::string("220 0 <cut@x>\r\nSubject: cut\r\n\npart of") + kHangUpAfter}});
      },
      2);
  AddNewsAccount("news", server.Port());
  liste_news_cache->ajouter("news");
  ParlecNewsListItem* entry = liste_news_cache->recherche("news");

  entry_ref cut = Message("cut", "<cut@x>");
  Ask(entry, cut);
  std::vector<uint32> codes = fRecorder->Wait(1);
  ASSERT_EQ(1u, codes.size());
  EXPECT_EQ(kParlecNewsArticleFailed, codes[0]);
  EXPECT_EQ("Subject: overview only\r\n\r\n", Content(cut));
  // After the failure the entry still holds its connection object, with the socket reporting the
  // loss. The next request starts from that state.
  ASSERT_NE(nullptr, entry->connection);
  EXPECT_TRUE(entry->connection->Socket()->deconnecte());

  entry_ref a = Message("a", "<a@x>");
  Ask(entry, a);
  // The recorder never clears its codes, so this waits for two in all: index 0 is the cut article,
  // index 1 the new reply.
  codes = fRecorder->Wait(2);
  ASSERT_EQ(2u, codes.size());
  EXPECT_EQ(kParlecNewsArticleLoaded, codes[1]);
  EXPECT_EQ("Subject: whole a\r\n\r\nbody a\r\n", Content(a));
  std::vector<std::string> received = server.Received();
  EXPECT_EQ(2, std::count(received.begin(), received.end(), "HELP"));
}

TEST_F(NewsLooperTest, RequestsWithoutTheirFieldsGetNoReply)
{
  BMessage empty(kParlecNewsLoadArticle);
  fLooper->PostMessage(&empty);
  BMessage null_row(kParlecNewsLoadArticle);
  // The field is present but null, and the ref beside it is valid, so the pointer alone makes this
  // request unusable.
  null_row.AddPointer("pointer_folder", nullptr);
  entry_ref ref = Message("x", "<x@x>");
  null_row.AddRef("refs", &ref);
  fLooper->PostMessage(&null_row);
  // A request that answers follows them; it is the only reply.
  AddNewsAccount("news", mail_servers::FreePort());
  liste_news_cache->ajouter("news");
  // No server was started on that port, so this complete request is answered with the failed code.
  Ask(liste_news_cache->recherche("news"), ref);
  std::vector<uint32> codes = fRecorder->Wait(1);
  ASSERT_EQ(1u, codes.size());
  EXPECT_EQ(kParlecNewsArticleFailed, codes[0]);
}
