// The fixture of the news tests: the transport's, with an empty news
// account list, the news folder "/boot/home/mail/news", the settings'
// ParlecBox and an empty news server list; and a scripted NNTP server that
// answers commands from a table.
#ifndef MAIL_TRANSPORT_NEWS_TEST_H
#define MAIL_TRANSPORT_NEWS_TEST_H

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ParlecAccounts.h"
#include "ParlecNewsList.h"
#include "ScriptedServer.h"
#include "TransportTest.h"

class NewsTest : public TransportTest {
protected:
  static constexpr const char* kNews = "/boot/home/mail/news";
  static constexpr const char* kEtc = "/boot/home/config/settings/Vandoral/Parlec/";

  void SetUp() override
  {
    TransportTest::SetUp();
    std::filesystem::create_directories(Real(kNews));
    std::filesystem::create_directories(Real(std::string(kEtc) + "ParlecBox"));
    dossier_news.SetTo(kNews);
    chemin_mail_etc = kEtc;
    liste_news_accounts = new ParlecNewsAccountsList;
    liste_news_cache = new ParlecNewsList;
  }

  void TearDown() override
  {
    delete liste_news_cache;
    liste_news_cache = nullptr;
    delete liste_news_accounts;
    liste_news_accounts = nullptr;
    dossier_news = BDirectory();
    TransportTest::TearDown();
  }

  ParlecNewsAccountData* AddNewsAccount(const std::string& name, int port, const std::string& login = "",
                                        const std::string& password = "")
  {
    auto* account = new ParlecNewsAccountData;
    account->account_name = name.c_str();
    account->NNTP_server = "127.0.0.1";
    account->NNTP_port = static_cast<int16>(port);
    account->NNTP_authentification = login.empty() ? 0 : 1;
    account->NNTP_authentification_login = login.c_str();
    account->NNTP_authentification_password = password.c_str();
    account->message_limit = 0;
    account->timeout = 10;
    liste_news_accounts->Lock();
    liste_news_accounts->AddItem(account);
    liste_news_accounts->Unlock();
    return account;
  }
};

// Plays an NNTP server: the greeting, then for each command line the reply
// of the table found by the whole line, else by its first word ("" hangs
// up; a reply ending in kHangUpAfter is sent and then the server hangs up;
// no entry gives "500 what?"). After a 340 reply to POST the article is
// read up to its terminating line into *posted and the table's "POST-END"
// reply follows.
const char kHangUpAfter = '\x04';

inline void PlayNntp(ScriptedConnection& connection, const std::string& greeting,
                     const std::map<std::string, std::string>& answers, std::string* posted = nullptr)
{
  connection.Send(greeting);
  std::string line;
  while (connection.ReadLine(&line)) {
    auto answer = answers.find(line);
    if (answer == answers.end())
      answer = answers.find(line.substr(0, line.find(' ')));
    if (answer != answers.end() && answer->second.empty())
      return;
    std::string text = answer != answers.end() ? answer->second : "500 what?\r\n";
    if (text.back() == kHangUpAfter) {
      text.pop_back();
      connection.Send(text);
      return;
    }
    connection.Send(text);
    if (line == "POST" && text.compare(0, 3, "340") == 0) {
      std::string article;
      std::string body_line;
      while (connection.ReadLine(&body_line) && body_line != ".")
        article += body_line + "\r\n";
      if (posted != nullptr)
        *posted = article;
      auto end = answers.find("POST-END");
      connection.Send(end != answers.end() ? end->second : "240 article posted\r\n");
    }
    if (line == "QUIT")
      return;
  }
}

// A group's folder whose articles have no file yet.
const std::vector<std::string> kSummaryOnly = {"Parlec.cache"};

const char kNntpHelp[] = "100 help text follows\r\n  xover [range]\r\n  authinfo user|pass\r\n.\r\n";

#endif
