// Accounts typed into the mail account editor, used against real servers:
// a POP3 account on the transport's dovecot fetches its messages through
// the accounts window's relay, an SMTP account sends a waiting message to
// aiosmtpd, and the account file keeps the order the user gave, for its
// owner only, with no password in any output.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "AccountsTest.h"
#include "EventInjector.h"
#include "MailServers.h"
#include "ParlecStatusLooper.h"
#include "ParlecWrappers.h"
#include "QVSpinBox.h"
#include "QVString.h"

namespace {

const char kPassword[] = "Acct-pw-84";
const char kSmtpPassword[] = "Smtp-pw-84";

class StatusRecorder : public ParlecStatusLooper {
public:
  void MessageReceived(BMessage*) override {}
};

std::string Message(int i) {
  return "From: sender@example.org\r\nTo: alice@example.org\r\nSubject: Message " +
         std::to_string(i) + "\r\nMessage-ID: <m" + std::to_string(i) +
         "@example.org>\r\n\r\nBody " + std::to_string(i) + "\r\n";
}

}  // namespace

class RealServersTest : public AccountsTest {
protected:
  void SetUp() override {
    AccountsTest::SetUp();
    fStatus = new StatusRecorder;
    fStatus->Run();
    looper_status = fStatus;
    ParlecAccountWindow::relay_target = [] { return static_cast<BLooper*>(looper_connection); };
    looper_connection = new ParlecConnectionsLooper;
  }

  void TearDown() override {
    CloseEditors();
    if (looper_connection != nullptr) {
      WaitIdle();
      looper_connection->safe_quit();
    }
    parlec_clear_looper_status(fStatus);
    if (fStatus->Lock()) fStatus->Quit();
    AccountsTest::TearDown();
  }

  static bool Running() {
    std::lock_guard<std::mutex> hold(transfer_lock());
    return check_mail_en_cours || send_mail_en_cours;
  }

  void WaitIdle() {
    EXPECT_TRUE(SyncLooper(looper_connection));
    EXPECT_TRUE(WaitForCondition([] { return !Running(); }, 30000000));
    EXPECT_TRUE(WaitForCondition(
        [] {
          return find_thread("pop3_get") < 0 && find_thread("send_later") < 0 &&
                 find_thread("send_now") < 0;
        },
        30000000));
    EXPECT_TRUE(SyncLooper(looper_connection));
    if (looper_mail != nullptr) EXPECT_TRUE(SyncLooper(looper_mail));
  }

  // Types `text` into a text field of the editor, replacing what it holds.
  void Type(ParlecSaisieMailAccountWindow* editor, QVString* field, const std::string& text) {
    Locked(editor, [&] {
      field->SetText("", true);
      field->MakeFocus(true);
    });
    EventInjector input(editor);
    input.Type(text);
    ASSERT_TRUE(input.Sync());
    Locked(editor, [&] { EXPECT_STREQ(text.c_str(), field->Text()); });
  }

  // Types a number into a port field and leaves it with Tab.
  void TypePort(ParlecSaisieMailAccountWindow* editor, QVSpinBox* field, int port) {
    QVString* text = nullptr;
    Locked(editor, [&] {
      for (int32 i = 0; i < field->CountChilds() && text == nullptr; i++)
        text = dynamic_cast<QVString*>(field->ChildAt(i));
    });
    ASSERT_NE(nullptr, text);
    Type(editor, text, std::to_string(port));
    EventInjector input(editor);
    input.PressKey(std::string(1, char(B_TAB)));
    ASSERT_TRUE(input.Sync());
    Locked(editor, [&] { EXPECT_EQ(port, int(field->Value())); });
  }

  StatusRecorder* fStatus = nullptr;
};

TEST_F(RealServersTest, AnAccountTypedInTheEditorChecksDovecotAndSendsToAiosmtpd) {
  if (!DovecotServer::Available()) GTEST_SKIP() << "dovecot is not installed (tools/setup)";
  if (!SmtpServer::Available()) GTEST_SKIP() << "aiosmtpd is not installed (tools/setup)";
  DovecotServer dovecot;
  dovecot.AddUser("alice", kPassword);
  for (int i = 1; i <= 3; i++) dovecot.AddMessage("alice", Message(i));
  // The ports the servers take are those the system hands out; the test
  // wants them above 32767, where a signed port would turn negative.
  ASSERT_TRUE(dovecot.Start()) << dovecot.Log();
  SmtpServer smtp;
  ASSERT_TRUE(smtp.Start("sender", kSmtpPassword));
  if (dovecot.Port() <= 32767 || smtp.Port() <= 32767)
    GTEST_SKIP() << "the system gave a port below 32768";

  testing::internal::CaptureStdout();
  ShowWindow();
  ParlecSaisieMailAccountWindow* editor = NewMailEditor();
  ASSERT_NE(nullptr, editor);
  Type(editor, editor->account_name->TextObject(), "Work");
  Type(editor, editor->email->TextObject(), "alice@example.org");
  Type(editor, editor->login->TextObject(), "alice");
  Type(editor, editor->password->TextObject(), kPassword);
  Type(editor, editor->pop3_server, "127.0.0.1");
  TypePort(editor, editor->pop3_port, dovecot.Port());
  Type(editor, editor->smtp_server, "127.0.0.1");
  TypePort(editor, editor->smtp_port, smtp.Port());
  Locked(editor, [&] {
    editor->limit_box->SetValue(false);
    editor->smtp_own->SetValue(true);
    editor->timeout->SetValue(20);
  });
  Send(editor, 'sauu');
  Type(editor, editor->smtp_login->TextObject(), "sender");
  Type(editor, editor->smtp_password->TextObject(), kSmtpPassword);
  editor->PostMessage('okad');
  ASSERT_TRUE(EditorsGone());
  ASSERT_EQ((std::vector<std::string>{"Work"}), Names());
  EXPECT_EQ(dovecot.Port(), liste_mail_accounts->Record(0)->POP3_port);

  // Check through the window, as the main window asks.
  window->PostMessage('rmgm');
  ASSERT_TRUE(SyncLooper(window));
  ASSERT_TRUE(WaitForCondition([&] { return Files(kIn).size() == 3; }, 30000000)) << LogText();
  WaitIdle();

  // Send a waiting message.
  Outgoing("Waiting", "Work", "bob@example.org", "Hello Bob");
  window->PostMessage('rmsm');
  ASSERT_TRUE(SyncLooper(window));
  ASSERT_TRUE(WaitForCondition([&] { return smtp.Messages().size() == 1; }, 30000000)) << LogText();
  WaitIdle();
  EXPECT_NE(std::string::npos, smtp.Messages()[0].text.find("Hello Bob"));

  // Two more accounts, the last one moved to the top; closing writes the
  // order.
  Mail("Home");
  Mail("Club");
  window->mise_a_jour();
  Locked(window, [&] { window->liste->Select(2, true); });
  Send(window, 'upam');
  Send(window, 'upam');
  EXPECT_EQ((std::vector<std::string>{"Club", "Work", "Home"}), Names());
  on_quitte = true;
  ASSERT_TRUE(window->Lock());
  EXPECT_TRUE(window->QuitRequested());
  window->Unlock();
  on_quitte = false;
  std::string output = testing::internal::GetCapturedStdout();

  const std::string file = Real("/boot/home/config/settings/Vandoral/Parlec/ParlecMultiAccounts");
  struct stat info;
  ASSERT_EQ(0, stat(file.c_str(), &info));
  EXPECT_EQ(0600u, info.st_mode & 0777);
  ParlecMailAccountsList stored;
  ASSERT_EQ(3, stored.CountItems());
  EXPECT_STREQ("Club", stored.Record(0)->account_name.Text());
  EXPECT_STREQ("Work", stored.Record(1)->account_name.Text());
  EXPECT_EQ(smtp.Port(), stored.Record(1)->SMTP_port);
  stored.MakeEmpty(true);
  for (const char* secret : {kPassword, kSmtpPassword}) ExpectNoSecret(secret, output);
}
