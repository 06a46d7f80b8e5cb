// Mail accounts made through the windows and used against real servers
// started by the tests, as a person does it: Window ▸ Accounts…, "Add mail
// account…", the editor's fields typed, OK; then the new account's mail
// fetched, read, moved and deleted, and the server's own folders looked at.
// (The news account's journey runs in the whole program, beside the
// composer that posts: program/NewsJourneyTest.cpp.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Directory.h"
#include "MailJourney.h"
#include "MailServers.h"
#include "ParlecAccountWindow.h"
#include "ParlecAccounts.h"
#include "FolderData.h"
#include "ParlecDataCache.h"
#include "ParlecMail.h"
#include "ParlecIMAPFoldersList.h"
#include "ParlecIMAPList.h"
#include "ParlecMultiListItem.h"
#include "ParlecSaisieMailAccountWindow.h"
#include "ParlecWidgets.h"
#include "ParlecWrappers.h"
#include "QVLabeledString.h"
#include "QVSpinBox.h"
#include "QVString.h"
#include "TextView.h"

namespace {

namespace fs = std::filesystem;

const char kJourneyPassword[] = "Journey-pw5";

std::string Message(const std::string& subject)
{
  return "From: Ada <ada@example.org>\r\nTo: alice@example.org\r\nSubject: " + subject +
         "\r\nMessage-ID: <" + subject + "@example.org>\r\n\r\nThe text of " + subject + ".\r\n";
}

// The subjects of the messages of a maildir folder (its new and cur).
std::multiset<std::string> MaildirSubjects(const std::string& folder)
{
  std::multiset<std::string> subjects;
  for (const char* sub : {"/new", "/cur"}) {
    if (!fs::is_directory(folder + sub))
      continue;
    for (const auto& file : fs::directory_iterator(folder + sub)) {
      std::ifstream in(file.path());
      std::string line;
      while (std::getline(in, line)) {
        if (line.rfind("Subject: ", 0) == 0) {
          subjects.insert(line.substr(9, line.find_last_not_of("\r") - 8));
          break;
        }
      }
    }
  }
  return subjects;
}

class AccountJourneyTest : public MailJourney {
protected:
  // Makes a mail account through Window ▸ Accounts… and the editor: the
  // name, the login and password, the type (the cycle stepped to IMAP when
  // asked), the server and its port.
  void AddMailAccount(ParlecMailsWindow* mails, const std::string& name, bool imap, int port)
  {
    Journey& user = *fJourney;
    ASSERT_TRUE(user.ChooseMenu(mails, {"Window", "Accounts\xE2\x80\xA6"}));
    auto* accounts = dynamic_cast<ParlecAccountWindow*>(user.Window("Accounts"));
    ASSERT_NE(nullptr, accounts);
    ASSERT_TRUE(ClickGadget(accounts->add));
    auto* editor = dynamic_cast<ParlecSaisieMailAccountWindow*>(user.Window("New Account"));
    ASSERT_NE(nullptr, editor);
    ASSERT_TRUE(TypeOver(editor->account_name->TextObject(), name));
    ASSERT_TRUE(TypeOver(editor->email->TextObject(), "alice@example.org"));
    ASSERT_TRUE(TypeOver(editor->login->TextObject(), "alice"));
    ASSERT_TRUE(TypeOver(editor->password->TextObject(), kJourneyPassword));
    ASSERT_TRUE(ClickTab(editor->tabs, ParlecSaisieMailAccountWindow::kServers));
    if (imap) {
      // The cycle's button steps it from POP3 to IMAP.
      ASSERT_TRUE(ClickGadget(editor->type_choice, 3));
      ASSERT_EQ(1, user.Read(editor, [&] { return editor->type_choice->CurrentSelection(); }));
    }
    ASSERT_TRUE(TypeOver(imap ? editor->imap_server : editor->pop3_server, "127.0.0.1"));
    ASSERT_TRUE(TypeOver((imap ? editor->imap_port : editor->pop3_port)->String(),
                         std::to_string(port)));
    ASSERT_TRUE(ClickGadget(editor->ok));
    ASSERT_TRUE(user.WindowGone("New Account"));
    // A click on the main window's message list, where the accounts
    // window leaves it uncovered, brings it to the front.
    const BRect frame = user.ScreenFrame(mails);
    ASSERT_TRUE(user.ClickAt(BPoint(frame.right - 20, frame.top + 150)));
    ASSERT_EQ(mails, user.Focused());
    ASSERT_EQ(mails, user.Stacking().back());
  }

  ParlecMailAccountData* Account(const std::string& name)
  {
    for (int32 i = 0; liste_mail_accounts != nullptr && i < liste_mail_accounts->CountItems(); i++) {
      ParlecMailAccountData* record = liste_mail_accounts->Record(i);
      if (name == record->account_name.Text())
        return record;
    }
    return nullptr;
  }

  // Starts dovecot's IMAP service for the user alice, whose INBOX holds
  // `texts` and who has an empty Archive besides, with the folders named in
  // `subscribed` subscribed.
  ::testing::AssertionResult StartImap(DovecotServer& dovecot, const std::vector<std::string>& texts,
                                       const std::vector<std::string>& subscribed)
  {
    dovecot.EnableImap();
    dovecot.AddUser("alice", kJourneyPassword);
    for (const std::string& text : texts)
      dovecot.AddFlaggedMessage("alice", "", text, "");
    dovecot.AddFolder("alice", "Archive");
    if (!dovecot.Start())
      return ::testing::AssertionFailure() << dovecot.Log();
    std::vector<std::string> commands;
    for (const std::string& folder : subscribed)
      commands.push_back("s" + std::to_string(commands.size()) + " SUBSCRIBE " + folder);
    if (!dovecot.Imap("alice", kJourneyPassword, commands))
      return ::testing::AssertionFailure() << "the folders could not be subscribed";
    return ::testing::AssertionSuccess();
  }

  // An IMAP account "Work" on the dovecot made through the windows and
  // connected from its row's menu, until the tree shows the server's
  // INBOX and Archive.
  void ConnectIMAPAccount(ParlecMailsWindow* mails, const DovecotServer& dovecot)
  {
    Journey& user = *fJourney;
    AddMailAccount(mails, "Work", true, dovecot.ImapPort());
    if (HasFatalFailure())
      return;
    ParlecMailAccountData* record = Account("Work");
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(1, record->type);
    EXPECT_STREQ("127.0.0.1", record->IMAP_server.Text());
    EXPECT_EQ(dovecot.ImapPort(), record->IMAP_port);
    EXPECT_STREQ("alice", record->account.Text());
    EXPECT_STREQ(kJourneyPassword, record->password.Text());

    // The tree shows the account's row; its menu connects.
    ParlecFolderList* folders = mails->view->liste_dossiers;
    ASSERT_TRUE(user.WaitFor([&] { return FolderRow(mails, "Work") >= 0; }, "the account's row in the tree"));
    ASSERT_TRUE(ClickRow(mails, folders, FolderRow(mails, "Work")));
    ASSERT_TRUE(ClickRow(mails, folders, FolderRow(mails, "Work"), B_SECONDARY_MOUSE_BUTTON));
    ASSERT_TRUE(ChoosePopUp(folders->menu_imap_server(), "Connect"));
    ASSERT_TRUE(user.WaitFor([&] { return FolderRow(mails, "INBOX") >= 0 && FolderRow(mails, "Archive") >= 0; },
                             "the server's folders in the tree"));
  }

  // A message row clicked, then dragged onto a row of the folder tree.
  ::testing::AssertionResult DragOnto(ParlecMailsWindow* mails, int32 message, int32 folder)
  {
    ParlecFolderList* folders = mails->view->liste_dossiers;
    ParlecMultiList* messages = mails->view->liste_archives;
    ::testing::AssertionResult clicked = ClickRow(mails, messages, message);
    if (!clicked)
      return clicked;
    ::testing::AssertionResult shown = ShowRow(mails, folders, folder);
    if (!shown)
      return shown;
    const BPoint from = ScreenPoint(messages->Container(), RowPoint(mails, messages, message));
    const BPoint to = ScreenPoint(folders->Container(), RowPoint(mails, folders, folder));
    return fJourney->DragAt(from, to);
  }

  // Dovecot's IMAP service started for alice (`texts` in INBOX, an empty
  // Archive, `subscribed` subscribed), then the account made through the
  // windows and connected; the main window, or null with the failure told.
  ParlecMailsWindow* ConnectedMainWindow(DovecotServer& dovecot, const std::vector<std::string>& texts,
                                         const std::vector<std::string>& subscribed)
  {
    ::testing::AssertionResult started = StartImap(dovecot, texts, subscribed);
    EXPECT_TRUE(started);
    ParlecMailsWindow* mails = started ? MainWindow() : nullptr;
    EXPECT_NE(nullptr, mails);
    if (mails == nullptr)
      return nullptr;
    ConnectIMAPAccount(mails, dovecot);
    return HasFailure() ? nullptr : mails;
  }

  int32 FolderRow(ParlecMailsWindow* mails, const std::string& name)
  {
    return RowWhere(mails, mails->view->liste_dossiers, [&](QVListItem* item) { return RowName(item) == name; });
  }

  // The rows of a message list picked with the mouse: a click on the
  // first, a Shift-click on the third (the range), a Ctrl-click on the
  // fifth (one row more). The list's selection is then those four rows,
  // on every kind of folder.
  void PickRowsWithShiftAndCtrl(ParlecMailsWindow* mails, ParlecMultiList* messages)
  {
    Journey& user = *fJourney;
    auto selected = [&] {
      return user.Read(mails, [&] {
        std::set<int32> rows;
        for (int32 i = 0; i < messages->CountItems(); i++)
          if (messages->IsItemSelected(i))
            rows.insert(i);
        return rows;
      });
    };
    ASSERT_TRUE(ClickRow(mails, messages, 0));
    ASSERT_TRUE(ClickRow(mails, messages, 2, B_PRIMARY_MOUSE_BUTTON, Journey::kShift));
    EXPECT_EQ((std::set<int32>{0, 1, 2}), selected()) << "after the Shift-click";
    ASSERT_TRUE(ClickRow(mails, messages, 4, B_PRIMARY_MOUSE_BUTTON, Journey::kCtrl));
    EXPECT_EQ((std::set<int32>{0, 1, 2, 4}), selected()) << "after the Ctrl-click";
  }

  static std::string RowName(QVListItem* row)
  {
    if (auto* server = dynamic_cast<ParlecStringItemIMAPServer*>(row))
      return server->account->nom.Text();
    if (auto* folder = dynamic_cast<ParlecStringItemIMAPFolder*>(row))
      return folder->folder->nom.Text();
    if (auto* local = dynamic_cast<ParlecStringItemLocalFolderFile*>(row))
      return local->folder != nullptr ? local->folder->nom.Text() : "";
    return "";
  }
};

}  // namespace

// An IMAP account made in the editor is connected from its row's menu; its
// INBOX lists the server's messages, a click shows one's text, a drag files
// another into a folder of the server and Delete removes a third: the
// server's maildir holds what the user saw happen, and no local copy is
// made.
TEST_F(AccountJourneyTest, AnIMAPAccountMadeInTheWindowsReadsMovesAndDeletesOnTheServer)
{
  if (!DovecotServer::ImapAvailable())
    GTEST_SKIP() << "dovecot-imapd is not installed (tools/setup installs it)";
  DovecotServer dovecot;
  // Only Archive is subscribed, as on a new account: INBOX, which the
  // server lists under LSUB only once subscribed, must show all the same.
  Journey& user = *fJourney;
  ParlecMailsWindow* mails =
      ConnectedMainWindow(dovecot, {Message("One"), Message("Two"), Message("Three")}, {"Archive"});
  if (mails == nullptr)
    return;
  ParlecFolderList* folders = mails->view->liste_dossiers;
  ParlecMultiList* messages = mails->view->liste_archives;
  auto row = [&](const std::string& name) { return FolderRow(mails, name); };

  ASSERT_TRUE(ClickRow(mails, folders, row("INBOX")));
  ASSERT_TRUE(user.WaitFor([&] { return messages->CountItems() == 3; }, "INBOX's three messages"));
  EXPECT_EQ((std::multiset<std::string>{"One", "Two", "Three"}), ShownSubjects(mails, messages));
  auto message = [&](const std::string& subject) {
    return RowWhere(mails, messages, [&](QVListItem* item) { return Subject(item) == subject; });
  };

  // Read: the text comes from the server into the preview.
  ASSERT_TRUE(ClickRow(mails, messages, message("One")));
  ASSERT_TRUE(PreviewShows(mails, "The text of One."));

  // Move: "Two" dragged onto Archive.
  ASSERT_TRUE(DragOnto(mails, message("Two"), row("Archive")));
  const std::string maildir = dovecot.Maildir("alice");
  ASSERT_TRUE(user.WaitFor([&] { return MaildirSubjects(maildir + "/.Archive").count("Two") == 1; },
                           "Two in the server's Archive"));

  // Delete: "Three" selected, the Delete key.
  ASSERT_TRUE(user.WaitFor([&] { return message("Three") >= 0; }, "Three still listed"));
  ASSERT_TRUE(ClickRow(mails, messages, message("Three")));
  ASSERT_TRUE(user.Press(B_DELETE));
  ASSERT_TRUE(user.WaitFor([&] { return MaildirSubjects(maildir).count("Three") == 0; },
                           "Three gone from the server's INBOX"));
  ASSERT_TRUE(user.WaitFor(
      [&] { return ShownSubjects(mails, messages) == std::multiset<std::string>{"One"}; },
      "INBOX listing One alone"));

  EXPECT_EQ((std::multiset<std::string>{"One"}), MaildirSubjects(maildir));
  EXPECT_EQ((std::multiset<std::string>{"Two"}), MaildirSubjects(maildir + "/.Archive"));
  // Nothing was copied into the local folders.
  for (const char* local : {"/boot/home/mail/Deleted Mail", "/boot/home/mail/in"}) {
    if (fs::is_directory(Real(local))) {
      EXPECT_TRUE(fs::is_empty(Real(local))) << local;
    }
  }
}

// The account's row picked in the tree (as opening its menu does) leaves
// the message list showing INBOX; a drag from that list and Delete still
// act on INBOX's messages on the server. They did nothing before: the
// commands took the folder from the tree's selection, the account's row.
TEST_F(AccountJourneyTest, AfterTheAccountRowIsPickedTheListShownStillMovesAndDeletesOnTheServer)
{
  if (!DovecotServer::ImapAvailable())
    GTEST_SKIP() << "dovecot-imapd is not installed (tools/setup installs it)";
  DovecotServer dovecot;
  Journey& user = *fJourney;
  ParlecMailsWindow* mails = ConnectedMainWindow(dovecot, {Message("One"), Message("Two")}, {"Archive"});
  if (mails == nullptr)
    return;
  ParlecFolderList* folders = mails->view->liste_dossiers;
  ParlecMultiList* messages = mails->view->liste_archives;
  auto row = [&](const std::string& name) { return FolderRow(mails, name); };
  auto message = [&](const std::string& subject) {
    return RowWhere(mails, messages, [&](QVListItem* item) { return Subject(item) == subject; });
  };

  ASSERT_TRUE(ClickRow(mails, folders, row("INBOX")));
  ASSERT_TRUE(user.WaitFor([&] { return messages->CountItems() == 2; }, "INBOX's two messages"));
  ASSERT_TRUE(ClickRow(mails, folders, row("Work")));
  ASSERT_TRUE(user.Settle());
  ASSERT_EQ((std::multiset<std::string>{"One", "Two"}), ShownSubjects(mails, messages))
      << "the account's row changed what the list shows";

  ASSERT_TRUE(DragOnto(mails, message("One"), row("Archive")));
  const std::string maildir = dovecot.Maildir("alice");
  ASSERT_TRUE(user.WaitFor([&] { return MaildirSubjects(maildir + "/.Archive").count("One") == 1; },
                           "One in the server's Archive"));

  ASSERT_TRUE(user.WaitFor([&] { return message("Two") >= 0; }, "Two still listed"));
  ASSERT_TRUE(ClickRow(mails, folders, row("Work")));
  ASSERT_TRUE(ClickRow(mails, messages, message("Two")));
  ASSERT_TRUE(user.Press(B_DELETE));
  ASSERT_TRUE(user.WaitFor([&] { return MaildirSubjects(maildir).empty(); }, "INBOX empty on the server"));
  EXPECT_EQ((std::multiset<std::string>{"One"}), MaildirSubjects(maildir + "/.Archive"));
}

// A POP3 account made in the editor fetches through Connections ▸ Receive
// Mail ▸ its name; the message comes into In, shown meanwhile, and reads in
// the preview; mail fetched later joins it there.
TEST_F(AccountJourneyTest, APOP3AccountMadeInTheWindowsFetchesIntoIn)
{
  if (!DovecotServer::Available())
    GTEST_SKIP() << "dovecot is not installed (tools/setup installs it)";
  DovecotServer dovecot;
  dovecot.AddUser("alice", kJourneyPassword);
  dovecot.AddMessage("alice", Message("Hello"));
  ASSERT_TRUE(dovecot.Start()) << dovecot.Log();

  Journey& user = *fJourney;
  ParlecMailsWindow* mails = MainWindow();
  ASSERT_NE(nullptr, mails);
  AddMailAccount(mails, "Home", false, dovecot.Port());
  if (HasFatalFailure())
    return;
  ParlecMailAccountData* record = Account("Home");
  ASSERT_NE(nullptr, record);
  EXPECT_EQ(0, record->type);
  EXPECT_STREQ("127.0.0.1", record->POP3_server.Text());
  EXPECT_EQ(dovecot.Port(), record->POP3_port);

  ASSERT_TRUE(user.ChooseMenu(mails, {"Connections", "Receive Mail", "Home"}));
  ParlecFolderList* folders = mails->view->liste_dossiers;
  ParlecMultiList* messages = mails->view->liste_archives;
  auto row = [&](const std::string& name) {
    return RowWhere(mails, folders, [&](QVListItem* item) { return RowName(item) == name; });
  };
  // In, shown since the start, lists the message as it arrives, with no
  // click of the user's to show the folder again.
  ASSERT_EQ(row("in"), user.Read(mails, [&] { return folders->shown_index; }));
  ASSERT_TRUE(user.WaitFor(
      [&] { return ShownSubjects(mails, messages) == std::multiset<std::string>{"Hello"}; },
      "the fetched message listed in In"));
  ASSERT_TRUE(ClickRow(mails, messages, 0));
  ASSERT_TRUE(PreviewShows(mails, "The text of Hello."));

  // Two more reach the server while In is shown with a message read: the
  // next Receive lists both beside the first, none of them twice.
  dovecot.AddMessage("alice", Message("Second"));
  dovecot.AddMessage("alice", Message("Third"));
  ASSERT_TRUE(user.ChooseMenu(mails, {"Connections", "Receive Mail", "Home"}));
  ASSERT_TRUE(user.WaitFor(
      [&] {
        return ShownSubjects(mails, messages) ==
               std::multiset<std::string>{"Hello", "Second", "Third"};
      },
      "the three messages listed in In"));
  EXPECT_EQ(row("in"), user.Read(mails, [&] { return folders->shown_index; }));
}

// Every message of an IMAP folder selected (a click, then the command
// key's A) and copied with Mail ▸ Copy ▸ in: each becomes a file of "in"
// named by its subject that holds the server's message byte for byte,
// nothing half-made is left beside them, and the server keeps every
// message.
TEST_F(AccountJourneyTest, IMAPMessagesCopiedToALocalFolderAreTheServersBytesUnderTheirSubjects)
{
  if (!DovecotServer::ImapAvailable())
    GTEST_SKIP() << "dovecot-imapd is not installed (tools/setup installs it)";
  DovecotServer dovecot;
  // Texts of several sizes, one spanning many reads of the socket.
  const std::vector<std::pair<std::string, size_t>> sent = {
      {"Alpha", 0}, {"Bravo", 300000}, {"Charlie", 5000}, {"Delta", 100}};
  std::vector<std::string> texts;
  for (const auto& [subject, extra] : sent) {
    std::string text = Message(subject);
    for (size_t line = 0; text.size() < extra; line++)
      text += "Line " + std::to_string(line) + " of " + subject + " ....................................\r\n";
    texts.push_back(text);
  }
  Journey& user = *fJourney;
  ParlecMailsWindow* mails = ConnectedMainWindow(dovecot, texts, {"INBOX", "Archive"});
  if (mails == nullptr)
    return;
  ParlecFolderList* folders = mails->view->liste_dossiers;
  ParlecMultiList* messages = mails->view->liste_archives;
  ASSERT_TRUE(ClickRow(mails, folders, FolderRow(mails, "INBOX")));
  ASSERT_TRUE(user.WaitFor([&] { return messages->CountItems() == 4; }, "INBOX's four messages"));

  // Every row: a click on one, then the command key's Select All.
  ASSERT_TRUE(ClickRow(mails, messages, 0));
  ASSERT_TRUE(user.Press('a', Journey::kCtrl));
  std::set<std::string> chosen;
  ASSERT_TRUE(user.WaitFor(
      [&] {
        chosen = user.Read(mails, [&] {
          std::set<std::string> selected;
          for (int32 i = 0; i < messages->CountItems(); i++)
            if (messages->ItemAt(i)->IsSelected())
              selected.insert(Subject(messages->ItemAt(i)));
          return selected;
        });
        return chosen.size() == 4;
      },
      "every row selected"));
  ASSERT_TRUE(user.ChooseMenu(mails, {"Mail", "Copy", "in"}));

  // The server's own files of the messages, by subject.
  const std::string maildir = dovecot.Maildir("alice");
  std::map<std::string, std::string> on_server;
  for (const char* sub : {"/new", "/cur"}) {
    for (const auto& file : fs::directory_iterator(maildir + sub)) {
      const std::string text = mail_servers::ReadFile(file.path().string());
      for (const auto& [subject, extra] : sent)
        if (text.find("Subject: " + subject + "\r\n") != std::string::npos)
          on_server[subject] = text;
    }
  }
  ASSERT_EQ(4u, on_server.size());

  // "in" holds exactly the four copies, under their subjects (beside its
  // summary), and no file of a copy under way.
  const std::string in = Real("/boot/home/mail/in");
  auto names = [&] {
    std::set<std::string> found;
    for (const auto& file : fs::directory_iterator(in))
      if (!parlec_is_summary_file(file.path().filename().c_str()))
        found.insert(file.path().filename().string());
    return found;
  };
  ASSERT_TRUE(user.WaitFor([&] { return names() == chosen; }, "the four copies in \"in\""));
  for (const std::string& subject : chosen)
    EXPECT_EQ(on_server[subject], mail_servers::ReadFile(in + "/" + subject)) << subject;
  EXPECT_EQ(4u, MaildirSubjects(maildir).size());
}

namespace {

// Five messages in a folder of the user's own before the program starts.
class LocalSelectionJourneyTest : public AccountJourneyTest {
protected:
  void PrepareRoot() override
  {
    const std::string work = Real("/boot/home/mail/Work");
    fs::create_directories(work);
    for (const char* subject : {"One", "Two", "Three", "Four", "Five"})
      std::ofstream(work + "/" + subject) << Message(subject);
  }
};

}  // namespace

// Shift-click and Ctrl-click in the message list of a local folder.
TEST_F(LocalSelectionJourneyTest, AShiftClickTakesTheRangeAndACtrlClickAddsARow)
{
  ParlecMailsWindow* mails = MainWindow();
  ASSERT_NE(nullptr, mails);
  ParlecMultiList* messages = mails->view->liste_archives;
  ASSERT_TRUE(ClickRow(mails, mails->view->liste_dossiers, FolderRow(mails, "Work")));
  ASSERT_TRUE(fJourney->WaitFor([&] { return messages->CountItems() == 5; }, "Work's five messages"));
  PickRowsWithShiftAndCtrl(mails, messages);
}

// The same in the message list of an IMAP folder.
TEST_F(AccountJourneyTest, AShiftClickTakesTheRangeAndACtrlClickAddsARowInAnIMAPFolder)
{
  if (!DovecotServer::ImapAvailable())
    GTEST_SKIP() << "dovecot-imapd is not installed (tools/setup installs it)";
  DovecotServer dovecot;
  std::vector<std::string> texts;
  for (const char* subject : {"One", "Two", "Three", "Four", "Five"})
    texts.push_back(Message(subject));
  ParlecMailsWindow* mails = ConnectedMainWindow(dovecot, texts, {"INBOX", "Archive"});
  if (mails == nullptr)
    return;
  ParlecMultiList* messages = mails->view->liste_archives;
  ASSERT_TRUE(ClickRow(mails, mails->view->liste_dossiers, FolderRow(mails, "INBOX")));
  ASSERT_TRUE(fJourney->WaitFor([&] { return messages->CountItems() == 5; }, "INBOX's five messages"));
  PickRowsWithShiftAndCtrl(mails, messages);
}

namespace {

// What a kill in the middle of Mail ▸ Copy from an IMAP folder leaves: the
// hidden file of the message whose text was arriving, marked unfinished,
// in "in" and in a folder below another; beside them a message of the
// user's and a hidden file of another name.
class LeftCopiesJourneyTest : public AccountJourneyTest {
protected:
  void PrepareRoot() override
  {
    for (const char* folder : {"/boot/home/mail/in", "/boot/home/mail/Work/Old"}) {
      fs::create_directories(Real(folder));
      BDirectory directory(folder);
      ParlecMail cut(directory, ".copying-00c0ffee12345678");
      const std::string text = Message("Cut");
      cut.set_content(text.substr(0, text.size() / 2).c_str(), 0, 0);
      cut.set_status(10);
    }
    std::ofstream(Real("/boot/home/mail/in/Kept")) << Message("Kept");
    std::ofstream(Real("/boot/home/mail/Work/Old/.copying-notes")) << "the user's own";
  }
};

}  // namespace

// The next start removes the unfinished copies, and "in" lists only the
// user's message (before, the cut copy was listed beside it); what is not
// an unfinished copy stays.
TEST_F(LeftCopiesJourneyTest, TheNextStartRemovesTheCopiesAKillCutOff)
{
  ParlecMailsWindow* mails = MainWindow();
  ASSERT_NE(nullptr, mails);
  EXPECT_FALSE(fs::exists(Real("/boot/home/mail/in/.copying-00c0ffee12345678")));
  EXPECT_FALSE(fs::exists(Real("/boot/home/mail/Work/Old/.copying-00c0ffee12345678")));
  EXPECT_TRUE(fs::exists(Real("/boot/home/mail/in/Kept")));
  EXPECT_TRUE(fs::exists(Real("/boot/home/mail/Work/Old/.copying-notes")));
  ParlecMultiList* messages = mails->view->liste_archives;
  ASSERT_TRUE(ClickRow(mails, mails->view->liste_dossiers, FolderRow(mails, "in")));
  // The folder's rows come in one batch.
  ASSERT_TRUE(fJourney->WaitFor([&] { return messages->CountItems() >= 1; }, "in's message"));
  EXPECT_EQ(1, fJourney->Read(mails, [&] { return messages->CountItems(); }));
}
