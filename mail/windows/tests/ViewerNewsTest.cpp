// The viewer on news articles whose body was never loaded: the loader
// downloads it from the news server of the transport's tests (by overview
// and progress, or by ARTICLE from a server without overview; again with
// Control held), shows its progress, leaves the old body when the server
// refuses the article or the connection drops, and never connects off-line.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "AppDefs.h"
#include "File.h"
#include "Messenger.h"
#include "NewsServers.h"
#include "NewsTest.h"
#include "ParlecGroupeStatus.h"
#include "ParlecMail.h"
#include "ParlecStartThreads.h"
#include "ParlecTextView.h"
#include "ParlecWrappers.h"
#include "ParlecViewer_Window.h"
#include "Preferences.h"
#include "QVProgressBarSmall.h"

namespace {

using mail_servers::InnServer;

bool WaitForNews(const std::function<bool()>& done)
{
  for (int i = 0; i < 2000; i++) {
    if (done())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

class ViewerNewsTest : public NewsTest {
protected:
  void SetUp() override
  {
    NewsTest::SetUp();
    install_viewer_window();
  }

  void TearDown() override
  {
    preferences->news_offline = 0;
    platform_set_modifiers(0);
    NewsTest::TearDown();
  }

  // An article of alt.test of the account "inn" as the overview left it.
  static entry_ref Overview(const char* name, const char* id, int32 number)
  {
    ParlecMail mail(BDirectory(kNews), name);
    mail.set_content("Subject: overview only\r\n\r\nold text\r\n", 0, 0);
    mail.re_parse(true);
    mail.set_message_id(id, false);
    mail.set_newsgroup("alt.test", false);
    mail.set_account("inn");
    mail.set_number(number);
    mail.set_location(2);
    mail.set_status(2);
    mail.set_content_loaded(0);
    return mail.GetRef();
  }

  static std::string Body(ParlecViewer_Window* viewer)
  {
    std::string text;
    if (viewer->Lock()) {
      text = viewer->body_view->Text();
      viewer->Unlock();
    }
    return text;
  }

  static int8 Loaded(const entry_ref& ref)
  {
    int8 loaded = -1;
    ParlecMail(&ref).get_content_loaded(&loaded);
    return loaded;
  }

  static std::string Contents(const entry_ref& ref)
  {
    BFile file(&ref, B_READ_ONLY);
    off_t size = 0;
    file.GetSize(&size);
    std::string bytes(size_t(size), '\0');
    file.Read(bytes.data(), size_t(size));
    return bytes;
  }

  static void Close(ParlecViewer_Window* viewer)
  {
    if (viewer->Lock())
      viewer->Quit();
  }
};

}  // namespace

TEST_F(ViewerNewsTest, AnArticleIsDownloadedByOverviewWithProgressOrLeftAsItWas)
{
  if (!InnServer::Available())
    GTEST_SKIP() << "INN is not installed";
  InnServer server;
  ASSERT_TRUE(server.Ready()) << server.Log();
  ASSERT_TRUE(server.Feed("alt.test", 3));
  AddNewsAccount("inn", server.Port());

  entry_ref second = Overview("second", "<alt.test.2@feed.localdomain>", 2);
  auto* viewer = new ParlecViewer_Window(second, nullptr);
  ASSERT_TRUE(WaitForNews([&] { return Body(viewer).find("Body of article 2.") != std::string::npos; }))
      << Body(viewer);
  EXPECT_NE(std::string::npos, Body(viewer).find(".a line that began with a dot"));
  EXPECT_EQ(1, Loaded(second));
  // The bar went through the article and is back to idle.
  ASSERT_TRUE(WaitForNews([&] {
    std::string text;
    if (viewer->Lock()) {
      text = viewer->nntp_status->text->Label() != nullptr ? viewer->nntp_status->text->Label() : "";
      viewer->Unlock();
    }
    return text == "idle";
  }));
  ASSERT_TRUE(viewer->Lock());
  EXPECT_FALSE(viewer->nntp_status->IsHidden());
  EXPECT_GT(viewer->nntp_status->progress->MaxValue(), 0.0f);
  EXPECT_FALSE(viewer->icon_delete->IsEnabled());
  viewer->Unlock();

  // With Control held an article already loaded is downloaded again over
  // what its file holds; a local message is shown from its file, untouched.
  {
    BFile file(&second, B_READ_WRITE | B_ERASE_FILE);
    const char stale[] = "Subject: article 2 of alt.test\r\n\r\nstale copy\r\n";
    file.Write(stale, sizeof stale - 1);
  }
  std::filesystem::create_directories(Real(kIn));
  entry_ref local;
  {
    ParlecMail mail(BDirectory(kIn), "local");
    mail.set_content("Subject: local\r\n\r\nlocal text\r\n", 0, 0);
    mail.re_parse(true);
    mail.set_status(2);
    local = mail.GetRef();
  }
  const std::string local_bytes = Contents(local);
  platform_set_modifiers(B_CONTROL_KEY);
  ASSERT_TRUE(viewer->Lock());
  viewer->reload(second, -1, true);
  viewer->Unlock();
  ASSERT_TRUE(WaitForNews([&] { return Body(viewer).find("Body of article 2.") != std::string::npos; }))
      << Body(viewer);
  ASSERT_TRUE(viewer->Lock());
  viewer->reload(local, -1, false);
  viewer->Unlock();
  ASSERT_TRUE(WaitForNews([&] { return Body(viewer).find("local text") != std::string::npos; })) << Body(viewer);
  platform_set_modifiers(0);
  EXPECT_EQ(local_bytes, Contents(local));

  // The server refuses an article: the message keeps its old body and
  // stays to be loaded. The connection of the first load is reused.
  entry_ref missing = Overview("missing", "<nowhere@feed.localdomain>", 2);
  ASSERT_TRUE(viewer->Lock());
  viewer->reload(missing, -1, false);
  viewer->Unlock();
  ASSERT_TRUE(WaitForNews([&] { return Body(viewer).find("old text") != std::string::npos; })) << Body(viewer);
  EXPECT_EQ(0, Loaded(missing));
  Close(viewer);

  // Off-line, nothing is asked of the server.
  preferences->news_offline = 1;
  entry_ref third = Overview("third", "<alt.test.3@feed.localdomain>", 3);
  viewer = new ParlecViewer_Window(third, nullptr);
  ASSERT_TRUE(WaitForNews([&] { return Body(viewer).find("old text") != std::string::npos; })) << Body(viewer);
  EXPECT_EQ(0, Loaded(third));
  Close(viewer);
}

TEST_F(ViewerNewsTest, ACutDownloadKeepsTheOldBodyAndTheNextLoadConnectsAgain)
{
  // A server without overview: articles come by ARTICLE and their id. The
  // first connection hangs up in the middle of an article.
  const std::map<std::string, std::string> answers = {
      {"HELP", "100 help\r\n  article\r\n.\r\n"},
      {"GROUP", "211 2 1 2 alt.test\r\n"},
      {"ARTICLE <cut@x>", std::string("220 0 <cut@x> article\r\nSubject: cut\r\n\r\nhalf of") + kHangUpAfter},
      {"ARTICLE <plain@x>",
       "220 0 <plain@x> article\r\nFrom: a@example.com\r\nNewsgroups: alt.test\r\n"
       "Subject: plain\r\nMessage-ID: <plain@x>\r\n\r\nthe plain body\r\n.\r\n"},
      {"QUIT", "205 bye\r\n"}};
  ScriptedServer server([&](ScriptedConnection& connection) { PlayNntp(connection, "200 ok\r\n", answers); }, 2);
  AddNewsAccount("inn", server.Port());
  entry_ref cut = Overview("cut", "<cut@x>", 1);
  entry_ref plain = Overview("plain", "<plain@x>", 2);
  auto* viewer = new ParlecViewer_Window(cut, nullptr);
  ASSERT_TRUE(WaitForNews([&] { return Body(viewer).find("old text") != std::string::npos; })) << Body(viewer);
  EXPECT_EQ(0, Loaded(cut));
  std::string kept = Contents(cut);
  EXPECT_NE(std::string::npos, kept.find("old text"));
  EXPECT_EQ(std::string::npos, kept.find("half of"));

  ASSERT_TRUE(viewer->Lock());
  viewer->reload(plain, -1, false);
  viewer->Unlock();
  ASSERT_TRUE(WaitForNews([&] { return Body(viewer).find("the plain body") != std::string::npos; })) << Body(viewer);
  EXPECT_EQ(1, Loaded(plain));
  Close(viewer);
}
