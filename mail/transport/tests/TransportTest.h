// The fixture of the transport's tests: the shell's (a running application
// on the headless display, a fresh virtual root, factory preferences), the
// mail folders "in" and "out" in the folder tree, an empty fetched-message
// database and account list, the incoming-mail looper and the recording
// filters looper, the log redirected to a file and the system log captured,
// so that a test can read every line the transport wrote.
#ifndef MAIL_TRANSPORT_TEST_H
#define MAIL_TRANSPORT_TEST_H

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Directory.h"
#include "Entry.h"
#include "MailList.h"
#include "MessageTestFolder.h"
#include "ParlecAccounts.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecFiltersRecorder.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecMail.h"
#include "ParlecMailLooper.h"
#include "ParlecTransportServices.h"
#include "TransportServicesRecorder.h"
#include "ShellTest.h"
#include "SysLog.h"

class TransportTest : public ShellTest {
protected:
  static constexpr const char* kIn = "/boot/home/mail/in";
  static constexpr const char* kOut = "/boot/home/mail/out";
  static constexpr const char* kLog = "/boot/home/parlec.log";

  void SetUp() override
  {
    ShellTest::SetUp();
    for (const char* folder : {kIn, kOut})
      std::filesystem::create_directories(Real(folder));
    dossier_inbox.SetTo(kIn);
    dossier_outbox.SetTo(kOut);
    liste_hierarchique = new ParlecHierarchieList;
    liste_hierarchique->ajouter("in", 0);
    liste_hierarchique->ajouter("out", 0);
    liste_mails = new MailList;
    liste_mail_accounts = new ParlecMailAccountsList;
    preferences->attention_log_redirect = 1;
    preferences->attention_log_redirect_file = kLog;
    fSyslog = std::make_unique<syslog_private::Capture>();
    check_mail_en_cours = send_mail_en_cours = false;
    forced_stop_pop3 = forced_stop_smtp = forced_stop_nntp = false;
    thread_mail_notification_en_cours = false;
    on_quitte = false;
    dont_call_timer = false;
    // No accounts window and no composer: their recording stand-ins.
    install_recording_transport_services();
    // The password prompt answers from the test's script: no password
    // unless the test gave some.
    transport_services().ask_password = [this](const char* account, String* answer) {
      std::lock_guard<std::mutex> hold(fPasswordLock);
      fPasswordAsks.push_back(account != nullptr ? account : "");
      *answer = "";
      if (!fPasswordAnswers.empty()) {
        *answer = fPasswordAnswers.front().c_str();
        fPasswordAnswers.erase(fPasswordAnswers.begin());
      }
      return answer->Length() > 0;
    };
    if (WantsLoopers()) {
      fFilters = new ParlecFiltersRecorder;
      looper_filtres = fFilters;
      looper_mail = new ParlecMailLooper;
    }
  }

  // The status bar's tests let the bar make the loopers.
  virtual bool WantsLoopers() const { return true; }

  void TearDown() override
  {
    if (looper_mail != nullptr)
      looper_mail->safe_quit();
    looper_mail = nullptr;
    if (looper_filtres == fFilters && fFilters != nullptr)
      fFilters->safe_quit();
    looper_filtres = nullptr;
    fFilters = nullptr;
    delete liste_mail_accounts;
    liste_mail_accounts = nullptr;
    delete liste_mails;
    liste_mails = nullptr;
    delete liste_hierarchique;
    liste_hierarchique = nullptr;
    dossier_inbox = BDirectory();
    dossier_outbox = BDirectory();
    fSyslog.reset();
    reset_transport_services();
    ShellTest::TearDown();
  }

  // A mail account (POP3 and SMTP on 127.0.0.1), in the account list.
  ParlecMailAccountData* AddAccount(const std::string& name, int pop3_port, int smtp_port,
                                    const std::string& login = "alice",
                                    const std::string& password = "")
  {
    auto* account = new ParlecMailAccountData;
    account->account_name = name.c_str();
    account->email = (name + "@example.org").c_str();
    account->account = login.c_str();
    account->password = password.c_str();
    account->POP3_server = "127.0.0.1";
    account->POP3_port = static_cast<int16>(pop3_port);
    account->SMTP_server = "127.0.0.1";
    account->SMTP_port = static_cast<int16>(smtp_port);
    account->message_limit = 0;
    account->timeout = 20;
    liste_mail_accounts->Lock();
    liste_mail_accounts->AddItem(account);
    liste_mail_accounts->Unlock();
    return account;
  }

  // The message files of a folder, by name.
  static std::vector<std::string> Files(const char* folder)
  {
    std::vector<std::string> names;
    for (auto& item : std::filesystem::directory_iterator(Real(folder)))
      names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::string ReadVirtual(const std::string& path)
  {
    std::ifstream in(Real(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Every line the log got.
  static std::string LogText() { return ReadVirtual(kLog); }

  // The answers the password prompt gives in turn, and the accounts it was
  // asked for.
  void AnswerPasswords(std::vector<std::string> answers)
  {
    std::lock_guard<std::mutex> hold(fPasswordLock);
    fPasswordAnswers = std::move(answers);
  }
  std::vector<std::string> PasswordAsks()
  {
    std::lock_guard<std::mutex> hold(fPasswordLock);
    return fPasswordAsks;
  }
  std::mutex fPasswordLock;
  std::vector<std::string> fPasswordAnswers;
  std::vector<std::string> fPasswordAsks;

  std::string SyslogText() const
  {
    std::string text;
    for (const auto& line : fSyslog->Lines())
      text += line.text + "\n";
    return text;
  }

  // The secret appears in none of the log, the system log and the text
  // given (the captured standard output of the test).
  void ExpectNoSecret(const std::string& secret, const std::string& output)
  {
    EXPECT_EQ(std::string::npos, LogText().find(secret)) << LogText();
    EXPECT_EQ(std::string::npos, SyslogText().find(secret)) << SyslogText();
    EXPECT_EQ(std::string::npos, output.find(secret)) << output;
  }

  // A message waiting in "out" (status 3) from the account.
  entry_ref Outgoing(const std::string& name, const std::string& account, const std::string& to,
                     const std::string& body, const std::string& cc = "",
                     const std::string& bcc = "")
  {
    ParlecMail mail(BDirectory(kOut), name.c_str());
    mail.set_account(account.c_str());
    mail.set_from((account + "@example.org").c_str());
    mail.set_to(to.c_str(), false, false);
    if (!cc.empty())
      mail.set_cc(cc.c_str(), false, false);
    mail.set_subject(name.c_str());
    mail.set_when(1000000000);
    mail.set_message_id(("<" + name + "@example.org>").c_str());
    mail.set_encoding('iso1');
    mail.add_content_bloc(body.data(), static_cast<uint32>(body.size()), kParlecTextBloc,
                          "text/plain", 'iso1');
    // The local copy, read back as the composer does before sending.
    mail.creer_MIME(mail.get_bfile(), false);
    mail.re_parse(true);
    // The local copy holds no Bcc line: the composer keeps it beside.
    if (!bcc.empty())
      mail.set_bcc(bcc.c_str(), false);
    mail.set_status(3);
    return mail.GetRef();
  }

  ParlecFiltersRecorder* fFilters = nullptr;
  std::unique_ptr<syslog_private::Capture> fSyslog;
};

#endif
