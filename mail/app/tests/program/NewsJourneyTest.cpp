// The news side of the whole program, as a person uses it against an INN
// server the test starts: a news account made on the accounts window's news
// page, a group subscribed, read and posted to, and the program started
// again. The program is linked as it ships, so the composer, the filters
// and the folder menus are the real ones.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "MailJourney.h"
#include "NewsServers.h"
#include "ParlecAccountWindow.h"
#include "ParlecMail.h"
#include "ParlecNewsDestWindow.h"
#include "ParlecNewsGroupList.h"
#include "ParlecNewsList.h"
#include "ParlecNewsWindows.h"
#include "ParlecProgramServices.h"
#include "ParlecSaisieNewsAccountWindow.h"
#include "ParlecWidgets.h"
#include "ParlecWrappers.h"
#include "ParlecWriterGadgets.h"
#include "ParlecWriter_Window.h"
#include "QVLabeledString.h"
#include "QVSpinBox.h"
#include "QVString.h"

namespace {

namespace fs = std::filesystem;

class NewsJourneyTest : public MailJourney {
protected:
  // As main does, with no stand-in of the test's own.
  void InstallServices() override { install_parlec_services(); }

  // The subjects of a group's articles as the server lists them (its
  // overview, read with Python's NNTP client).
  static std::multiset<std::string> ServerSubjects(int port, const std::string& group)
  {
    const std::string command = "python3 -c '\n"
                                "import nntplib, sys\n"
                                "with nntplib.NNTP(\"127.0.0.1\", int(sys.argv[1])) as server:\n"
                                "    response, count, first, last, name = server.group(sys.argv[2])\n"
                                "    for number, fields in server.over((first, last))[1]:\n"
                                "        print(fields[\"subject\"])\n' " +
                                std::to_string(port) + " " + group + " 2>/dev/null";
    std::multiset<std::string> subjects;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
      return subjects;
    char line[1024];
    while (fgets(line, sizeof line, pipe) != nullptr) {
      std::string subject(line);
      if (!subject.empty() && subject.back() == '\n')
        subject.pop_back();
      subjects.insert(subject);
    }
    pclose(pipe);
    return subjects;
  }

  // The subjects of the message files of a local folder.
  static std::multiset<std::string> FolderSubjects(const std::string& folder)
  {
    std::multiset<std::string> subjects;
    if (!fs::is_directory(folder))
      return subjects;
    for (const auto& file : fs::directory_iterator(folder)) {
      if (!file.is_regular_file())
        continue;
      std::ifstream in(file.path());
      std::string subject = "?";
      for (std::string line; std::getline(in, line) && line != "\r" && !line.empty();) {
        if (line.rfind("Subject: ", 0) == 0)
          subject = line.substr(9, line.find_last_not_of("\r") - 8);
      }
      subjects.insert(subject);
    }
    return subjects;
  }
};

}  // namespace

// A news account made on the accounts window's news page: the Connections
// menu's news submenus name it, a group subscribed from its row's menu
// lists the server's articles, an article posted from the group's composer
// reaches the server once and leaves Out, and an article read stays read
// after the program quits and starts again.
TEST_F(NewsJourneyTest, ANewsAccountMadeInTheWindowsReadsPostsAndKeepsTheReadState)
{
  if (!mail_servers::InnServer::Available())
    GTEST_SKIP() << "INN is not installed (tools/setup installs it)";
  mail_servers::InnServer inn;
  ASSERT_TRUE(inn.Ready()) << inn.Log();
  ASSERT_TRUE(inn.Feed("alt.test", 3)) << inn.Log();

  Journey& user = *fJourney;
  ParlecMailsWindow* mails = MainWindow();
  ASSERT_NE(nullptr, mails);
  ASSERT_TRUE(user.ChooseMenu(mails, {"Window", "Accounts\xE2\x80\xA6"}));
  auto* accounts = dynamic_cast<ParlecAccountWindow*>(user.Window("Accounts"));
  ASSERT_NE(nullptr, accounts);
  ASSERT_TRUE(ClickTab(accounts->tabs, ParlecAccountWindow::kNewsPage));
  ASSERT_TRUE(ClickGadget(accounts->news_add));
  auto* editor = dynamic_cast<ParlecSaisieNewsAccountWindow*>(user.Window("New Account"));
  ASSERT_NE(nullptr, editor);
  ASSERT_TRUE(TypeOver(editor->account_name->TextObject(), "Usenet"));
  ASSERT_TRUE(TypeOver(editor->email->TextObject(), "alice@example.org"));
  ASSERT_TRUE(ClickTab(editor->tabs, 1));
  ASSERT_TRUE(TypeOver(editor->server, "127.0.0.1"));
  ASSERT_TRUE(TypeOver(editor->port->String(), std::to_string(inn.Port())));
  ASSERT_TRUE(ClickGadget(editor->ok));
  ASSERT_TRUE(user.WindowGone("New Account"));
  const BRect frame = user.ScreenFrame(mails);
  ASSERT_TRUE(user.ClickAt(BPoint(frame.right - 20, frame.top + 150)));

  // The news submenus of Connections name the account.
  for (const char* submenu : {"Send and Receive News", "Receive News", "Send News"}) {
    ASSERT_TRUE(user.OpenMenu(mails, {"Connections", submenu}));
    BMenuItem* opener = user.MenuItem(mails, {"Connections", submenu});
    ASSERT_NE(nullptr, opener);
    EXPECT_TRUE(user.Read(mails, [&] {
      BMenu* menu = opener->Submenu();
      return menu != nullptr && menu->CountItems() == 1 && std::string(menu->ItemAt(0)->Label()) == "Usenet";
    })) << submenu;
    ASSERT_TRUE(user.CloseMenus());
  }

  // The group subscribed from the server row's menu.
  ParlecFolderList* folders = mails->view->liste_dossiers;
  ParlecMultiList* messages = mails->view->liste_archives;
  auto row = [&](const std::string& name) {
    return RowWhere(mails, folders, [&](QVListItem* item) {
      if (auto* server = dynamic_cast<ParlecStringItemNewsServer*>(item))
        return name == server->server->nom.Text();
      if (auto* group = dynamic_cast<ParlecStringItemNewsGroup*>(item))
        return name == group->group->nom.Text();
      return false;
    });
  };
  ASSERT_TRUE(user.WaitFor([&] { return row("Usenet") >= 0; }, "the news server's row"));
  ASSERT_TRUE(ClickRow(mails, folders, row("Usenet")));
  ASSERT_TRUE(ClickRow(mails, folders, row("Usenet"), B_SECONDARY_MOUSE_BUTTON));
  ASSERT_TRUE(ChoosePopUp(folders->menu_news_server(), "Subscribe Newsgroup\xE2\x80\xA6"));
  // "Would you like to retrieve the newsgroups list from the server?": Yes.
  ASSERT_NE(nullptr, user.ModalWindow());
  ASSERT_TRUE(user.Press(B_ENTER));
  auto* subscribe = dynamic_cast<ParlecNewsSubscribeWindow*>(user.Window("News"));
  ASSERT_NE(nullptr, subscribe);
  auto groupRow = [&] {
    return RowWhere(subscribe, subscribe->liste_full, [](QVListItem* item) {
      auto* group = dynamic_cast<ParlecNewsSubscribeListItem*>(item);
      return group != nullptr && std::string(group->group->nom.Text()) == "alt.test";
    });
  };
  ASSERT_TRUE(user.WaitFor([&] { return groupRow() >= 0; }, "alt.test in the server's list"));
  ASSERT_TRUE(ClickRow(subscribe, subscribe->liste_full, groupRow()));
  ASSERT_TRUE(ClickGadget(subscribe->bouton_subscribe));
  QVControl* ok = Sending(subscribe, 'okad');
  ASSERT_NE(nullptr, ok);
  ASSERT_TRUE(ClickGadget(ok));
  ASSERT_TRUE(user.WindowGone("News"));

  // The group's articles, one read.
  ASSERT_TRUE(user.WaitFor([&] { return row("alt.test") >= 0; }, "the group's row"));
  ASSERT_TRUE(ClickRow(mails, folders, row("alt.test")));
  ASSERT_TRUE(user.WaitFor([&] { return user.Read(mails, [&] { return messages->CountItems(); }) == 3; },
                           "the group's three articles"));
  auto unread = [&](ParlecMailsWindow* window, ParlecMultiList* list) {
    return fJourney->Read(window, [&] {
      std::multiset<std::string> subjects;
      for (int32 i = 0; i < list->CountItems(); i++) {
        auto* article = dynamic_cast<ParlecMultiListItem*>(list->ItemAt(i));
        if (article != nullptr && article->cache != nullptr && article->cache->status == 1)
          subjects.insert(article->cache->sujet.Text());
      }
      return subjects;
    });
  };
  const std::multiset<std::string> before = unread(mails, messages);
  ASSERT_EQ(3u, before.size());
  const std::string first = user.Read(mails, [&] { return Subject(messages->ItemAt(0)); });
  ASSERT_TRUE(ClickRow(mails, messages, 0));
  ASSERT_TRUE(PreviewShows(mails, first));
  // Marked read as a user marks it: Mail ▸ Mail Status ▸ Read.
  ASSERT_TRUE(user.ChooseMenu(mails, {"Mail", "Mail Status", ch_status(2)}));
  ASSERT_TRUE(user.WaitFor([&] { return unread(mails, messages).count(first) == 0; },
                           "the article read"));

  // An article posted from the group: Mail ▸ Compose Message… opens a
  // composer addressed to it; the subject and the text typed, File ▸ Send.
  ASSERT_TRUE(user.ChooseMenu(mails, {"Mail", "Compose Message\xE2\x80\xA6"}));
  ParlecWriter_Window* writer = nullptr;
  ASSERT_TRUE(user.WaitFor(
      [&] {
        for (BWindow* shown : user.ShownWindows())
          if ((writer = dynamic_cast<ParlecWriter_Window*>(shown)) != nullptr)
            return true;
        return false;
      },
      "the composer"));
  EXPECT_EQ("alt.test", user.Read(writer, [&] { return std::string(writer->newsgroups_field->Text()); }));
  // And the field shows it: the group's name drawn, not a field that looks
  // empty but for its cursor.
  const int32 ink = InkInGadget(writer, writer->newsgroups_field);
  EXPECT_LT(40, ink) << "the Newsgroup field shows no text (" << ink << " dark pixels)";
  ASSERT_TRUE(TypeOver(writer->subject_field, "Posted from the group"));
  ASSERT_TRUE(user.Click(writer->text_view, BPoint(20, 10)));
  ASSERT_TRUE(user.Type("A line of news."));
  ASSERT_TRUE(user.ChooseMenu(writer, {"File", "Send"}));
  ASSERT_TRUE(user.WaitFor(
      [&] {
        const std::vector<BWindow*> shown = user.ShownWindows();
        return std::find(shown.begin(), shown.end(), static_cast<BWindow*>(writer)) == shown.end();
      },
      "the composer closed"));
  ASSERT_TRUE(user.WaitFor([&] { return ServerSubjects(inn.Port(), "alt.test").count("Posted from the group") == 1; },
                           "the article on the server"));
  // Out keeps nothing once the article is on the server.
  ASSERT_TRUE(user.WaitFor([&] { return FolderSubjects(Real("/boot/home/mail/out")).empty(); },
                           "Out emptied"));

  // Quit and start again: the article is still read.
  Restart();
  Journey& again = *fJourney;
  mails = MainWindow();
  ASSERT_NE(nullptr, mails);
  folders = mails->view->liste_dossiers;
  messages = mails->view->liste_archives;
  ASSERT_TRUE(again.WaitFor([&] { return row("alt.test") >= 0; }, "the group's row after the restart"));
  ASSERT_TRUE(ClickRow(mails, folders, row("alt.test")));
  // The group lists its three articles and the one posted, each once; the
  // article read is still read.
  std::multiset<std::string> listed = {"Posted from the group"};
  for (const std::string& subject : before)
    listed.insert(subject);
  ASSERT_TRUE(again.WaitFor([&] { return ShownSubjects(mails, messages) == listed; },
                            "the group's articles after the restart"))
      << testing::PrintToString(ShownSubjects(mails, messages));
  std::multiset<std::string> after = unread(mails, messages);
  after.erase("Posted from the group");
  std::multiset<std::string> expected = before;
  expected.erase(expected.find(first));
  EXPECT_EQ(expected, after);
  // Nothing waits in Out to be posted again, and the server has the
  // article once.
  EXPECT_TRUE(FolderSubjects(Real("/boot/home/mail/out")).empty());
  ASSERT_TRUE(again.ChooseMenu(mails, {"Connections", "Send News", "Usenet"}));
  ASSERT_TRUE(again.Settle());
  EXPECT_EQ(1u, ServerSubjects(inn.Port(), "alt.test").count("Posted from the group"));
}
