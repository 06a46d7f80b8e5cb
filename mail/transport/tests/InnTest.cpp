// The NNTP session against a real INN server started by the test: LIST,
// GROUP, XOVER, ARTICLE, a posting read back byte for byte, AUTHINFO.
#include <gtest/gtest.h>

#include <string>

#include "File.h"
#include "NewsServers.h"
#include "NewsTest.h"
#include "ParlecMail.h"
#include "ParlecMailHeader.h"
#include "ParlecNNTP.h"
#include "ParlecNewsGroupList.h"

using mail_servers::InnServer;

namespace {

class InnTest : public NewsTest {
protected:
  void SetUp() override
  {
    NewsTest::SetUp();
    // Skipping in SetUp keeps the test body from running, so no test tries to start a server that
    // is not installed.
    if (!InnServer::Available())
      GTEST_SKIP() << "INN is not installed";
  }

  // Each test adds the account "inn" before calling this, because the session is made under that
  // name and loads its parameters here. With `expect` false the session is returned even when the
  // connection failed, so that its error can be read.
  std::unique_ptr<ParlecNNTP> Session(const InnServer& server, bool expect = true)
  {
    auto session = std::make_unique<ParlecNNTP>("inn");
    session->charge_parametres();
    bool connected = session->start_connection();
    if (expect) {
      EXPECT_TRUE(connected) << session->error_text << server.Log();
    }
    return session;
  }
};

// Gives what follows the first blank line, skipping its 4 bytes. Later blank lines stay in the
// body, and an article without any gives "".
std::string Body(const std::string& article)
{
  size_t end = article.find("\r\n\r\n");
  return end == std::string::npos ? "" : article.substr(end + 4);
}

}  // namespace

TEST_F(InnTest, ListsGroupsAndReadsOverviewsAndArticles)
{
  InnServer server;
  ASSERT_TRUE(server.Ready()) << server.Log();
  ASSERT_TRUE(server.Feed("alt.test", 25));
  AddNewsAccount("inn", server.Port());
  auto session = Session(server);
  EXPECT_TRUE(session->is_xover_supported());

  ParlecNewsGroupList groups;
  bool done = false;
  ASSERT_TRUE(session->list(&groups, 2, &done));
  // `done` tells whether the listing is finished. Until then list_continue goes on adding to the
  // same list.
  while (!done)
    ASSERT_TRUE(session->list_continue(&groups, 2, &done));
  bool found = false;
  // The server may list other groups too, so alt.test is searched by name.
  for (int32 i = 0; i < groups.CountItems(); i++) {
    if (groups.Group(i)->nom == "alt.test") {
      found = true;
      EXPECT_EQ(25, groups.Group(i)->index_last);
    }
  }
  EXPECT_TRUE(found);

  int32 count = 0, first = 0, last = 0;
  ASSERT_TRUE(session->group("alt.test", &count, &first, &last));
  EXPECT_EQ(25, count);
  EXPECT_EQ(1, first);
  EXPECT_EQ(25, last);
  int32 number = 0;
  String id;
  // GROUP makes the first article the current one, and -1 asks for that one, so the answer is 1.
  // next then moves on to 2, which makes the order of these calls matter.
  ASSERT_TRUE(session->stat(&number, &id, -1));
  EXPECT_EQ(1, number);
  EXPECT_STREQ("<alt.test.1@feed.localdomain>", id.Text());
  ASSERT_TRUE(session->next(&number, &id));
  EXPECT_EQ(2, number);

  ParlecNNTPXoverResultList records;
  ASSERT_TRUE(session->xover(10, 25, &records, 10, &done));
  while (!done)
    ASSERT_TRUE(session->xover_continue(&records, 10, &done));
  // Both ends of the range count: 10 to 25 is 16 records.
  ASSERT_EQ(16, records.CountItems());
  EXPECT_EQ(10, records.Record(0)->nb);
  EXPECT_STREQ("article 10 of alt.test", records.Record(0)->subject.Text());
  EXPECT_GT(records.Record(0)->lines_count, 0);

  entry_ref ref;
  {
    ParlecMail mail(BDirectory(kIn), "fetched");
    // The id is given without angle brackets here and with them in the posting test; both forms
    // must find the article.
    ASSERT_TRUE(session->article(&mail, "alt.test.3@feed.localdomain"));
    ref = mail.GetRef();
  }
  // A line that begins with a dot travels with a second dot before it, which must be gone from the
  // stored file.
  EXPECT_EQ("Body of article 3.\r\n.a line that began with a dot\r\n",
            Body(ReadVirtual(std::string(kIn) + "/" + ref.name)));
  EXPECT_TRUE(session->logout());
}

TEST_F(InnTest, APostedArticleReadsBackByteForByte)
{
  InnServer server;
  ASSERT_TRUE(server.Ready()) << server.Log();
  AddNewsAccount("inn", server.Port());
  auto session = Session(server);
  // A line holding only a dot would end the posting early if it were sent unchanged, and the line
  // with two dots shows whether exactly one is added and removed.
  const std::string body = ".starts with a dot\r\n..two dots\r\n.\r\nplain line\r\n. space after dot\r\n";
  const std::string article =
      "From: poster@example.org\r\nNewsgroups: local.post\r\nSubject: dots\r\n"
      "Message-ID: <dots.1@parlec.example.org>\r\n\r\n" +
      body;
  BFile file((std::string(kIn) + "/to-post").c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
  file.WriteAt(0, article.data(), article.size());
  ASSERT_TRUE(session->post(&file)) << server.Log();

  // The article is there once innd has filed it.
  BFile fetched((std::string(kIn) + "/read-back").c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
  bool read = false;
  // Up to 50 tries with 100 ms between them allow about 5 seconds for the filing.
  for (int attempt = 0; attempt < 50 && !read; attempt++) {
    read = session->article(&fetched, "<dots.1@parlec.example.org>");
    if (!read)
      usleep(100000);
  }
  ASSERT_TRUE(read) << server.Log();
  EXPECT_EQ(body, Body(ReadVirtual(std::string(kIn) + "/read-back")));
}

TEST_F(InnTest, AuthinfoIsRequiredByTheSecondConfiguration)
{
  InnServer server(true);
  ASSERT_TRUE(server.Ready()) << server.Log();
  ASSERT_TRUE(server.Feed("alt.test", 3));
  ParlecNewsAccountData* account = AddNewsAccount("inn", server.Port(), "alice", "wrong");
  auto refused = Session(server, false);
  EXPECT_EQ(3, refused->error_code);

  // The account is changed in place, so the new password must be set before the second session
  // loads its parameters.
  account->NNTP_authentification_password = "wonderland";
  auto session = Session(server);
  int32 count = 0, first = 0, last = 0;
  ASSERT_TRUE(session->group("alt.test", &count, &first, &last));
  EXPECT_EQ(3, last);
}
