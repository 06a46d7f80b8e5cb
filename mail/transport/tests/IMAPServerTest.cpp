// IMAP against a dovecot started by the test: the account entry's
// connection, subscribed folders and mirror, refreshing, the folder
// commands, loading a folder into the message list with the statuses of
// its flags, fetching a whole message; and mirror paths from hostile names.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MailServers.h"
#include "Messenger.h"
#include "ParlecDataCache.h"
#include "ParlecFolderViews.h"
#include "ParlecFoldersListLooper.h"
#include "ParlecIMAP.h"
#include "ParlecIMAPFoldersList.h"
#include "ParlecIMAPList.h"
#include "ParlecIMAPSubscribeWindow.h"
#include "ParlecWrappers.h"
#include "ScriptedServer.h"
#include "TransportTest.h"

namespace {

namespace fs = std::filesystem;

const char kPassword[] = "Imap-pw7";
// A path in the program's own file tree. BDirectory takes it as it stands, while std::filesystem
// calls need it passed through Real() first to reach the directory on disk.
const char kMirror[] = "/boot/home/mail/IMAP mail";

// The text depends on n alone, so a test can build it again and compare it byte for byte with what
// was fetched. Its lines end in CRLF, as the server is expected to return them.
std::string Message(int n)
{
  return "From: Sender " + std::to_string(n) + " <s@example.org>\r\nTo: alice@example.org\r\nSubject: Message " +
         std::to_string(n) + "\r\nMessage-Id: <i" + std::to_string(n) + "@example.org>\r\n\r\nbody " +
         std::to_string(n) + "\r\n";
}

// Tests run in a fixed order: start a server, make an entry with Account(), connect, call
// charge_subscribed_dossiers(), then Load() a folder. Load() looks the folder up in the entry's
// list, so it depends on the steps before it. The directory and the entry list are globals that
// SetUp fills anew for each test.
class IMAPServerTest : public TransportTest {
protected:
  void SetUp() override
  {
    TransportTest::SetUp();
    // The directory has to exist before SetTo, which opens an existing directory and does not
    // create one.
    fs::create_directories(Real(kMirror));
    dossier_imap.SetTo(kMirror);
    liste_imap = new ParlecIMAPList;
  }

  void TearDown() override
  {
    // The looper holds raw pointers to both list views, so it has to end before they are freed. It
    // is null in tests that never call Load().
    if (fLooper != nullptr)
      fLooper->safe_quit();
    // The message list was built on the folder list's pointer, so it goes first.
    fMessages.reset();
    fFolders.reset();
    // Runs while the server is still up, since entries may still be connected; the server is
    // stopped further down.
    parlec_imap_quit();
    dossier_imap = BDirectory();
    fDovecot.reset();
    TransportTest::TearDown();
  }

  // dovecot with INBOX (seen; answered and seen; deleted; flagged and
  // draft), an empty "Empty", "Archive" (one message) and "lists/a".
  void StartDovecot()
  {
    if (!DovecotServer::ImapAvailable())
      GTEST_SKIP() << "dovecot-imapd is not installed (tools/setup installs it)";
    fDovecot = std::make_unique<DovecotServer>();
    fDovecot->EnableImap();
    fDovecot->AddUser("alice", kPassword);
    // The last argument holds Maildir flag letters: S seen, R replied, T trashed, D draft, F
    // flagged. The order of these calls gives the message numbers, so message 3 is the one an
    // expunge removes.
    fDovecot->AddFlaggedMessage("alice", "", Message(1), "S");
    fDovecot->AddFlaggedMessage("alice", "", Message(2), "RS");
    fDovecot->AddFlaggedMessage("alice", "", Message(3), "T");
    fDovecot->AddFlaggedMessage("alice", "", Message(4), "DF");
    fDovecot->AddFolder("alice", "Empty");
    fDovecot->AddFlaggedMessage("alice", "Archive", Message(5), "");
    fDovecot->AddFolder("alice", "lists");
    fDovecot->AddFolder("alice", "lists/a");
    ASSERT_TRUE(fDovecot->Start()) << fDovecot->Log();
    // "lists" is left unsubscribed on purpose: it can then appear in the tree only as the parent
    // of "lists/a". "Archive" is left out so that tests can subscribe to it later.
    ASSERT_TRUE(fDovecot->Imap("alice", kPassword,
                               {"a SUBSCRIBE INBOX", "b SUBSCRIBE Empty", "c SUBSCRIBE lists/a"}));
  }

  // Fills in the account first and then adds the list entry of the same name. Nothing connects
  // here, so a test may still change the account, for instance its port, before
  // start_connection().
  ParlecIMAPListItem* Account(const char* name, const char* password = kPassword)
  {
    auto* account = AddAccount(name, 0, 0);
    account->type = 1;
    account->IMAP_server = "127.0.0.1";
    // Without a dovecot the port is a placeholder; a test with a scripted server sets the real one
    // afterwards.
    account->IMAP_port = static_cast<int16>(fDovecot != nullptr ? fDovecot->ImapPort() : 1);
    account->password = password;
    return liste_imap->ajouter(name);
  }

  // Returns files and directories at every depth, as paths relative to the folder, such as
  // "lists/a". A set makes the order of the directory walk irrelevant. A folder that does not
  // exist makes the iterator throw, which fails the test.
  static std::set<std::string> Tree(const std::string& virtual_folder)
  {
    std::set<std::string> names;
    std::string base = Real(virtual_folder);
    for (auto& item : fs::recursive_directory_iterator(base))
      names.insert(fs::relative(item.path(), base).string());
    return names;
  }

  // Loads a folder of the entry into the recording message list.
  void Load(ParlecIMAPListItem* entry, const char* path)
  {
    // The lists and the looper are made once and reused by later loads in the same test, so a
    // second Load() also shows that the rows of the first are replaced.
    if (fLooper == nullptr) {
      parlec_install_imap_folder_loader();
      fFolders = std::make_unique<ParlecLoaderFolderList>();
      fMessages = std::make_unique<ParlecLoaderArchivesList>(fFolders.get());
      fLooper = new ParlecFoldersListLooper(fFolders.get(), fMessages.get());
    }
    BMessage load(kParlecLoadImapFolder);
    load.AddInt32("index", 0);
    load.AddInt32("index_reel", 0);
    load.AddString("nom", path);
    load.AddPointer("account", entry);
    // The folder is found by its full name in the entry's current list, so that list must already
    // be loaded and contain the path.
    load.AddPointer("folder", entry->liste_dossiers->ItemAt(entry->liste_dossiers->recherche_full(path)));
    // Posting only queues the message. The sync that follows waits for the looper to work through
    // it, so callers can read the rows as soon as Load() returns.
    fLooper->PostMessage(&load);
    ASSERT_TRUE(SyncLooper(fLooper));
  }

  std::unique_ptr<DovecotServer> fDovecot;
  std::unique_ptr<ParlecLoaderFolderList> fFolders;
  std::unique_ptr<ParlecLoaderArchivesList> fMessages;
  // Held as a plain pointer because the looper is ended through safe_quit() in TearDown, not
  // deleted by the fixture.
  ParlecFoldersListLooper* fLooper = nullptr;
};

TEST_F(IMAPServerTest, ConnectLoadsSubscribedFoldersAndMirror)
{
  StartDovecot();
  ParlecIMAPListItem* entry = Account("Work");
  // A leftover from an earlier session, planted before connecting. The exact comparison of the
  // tree below proves that loading the folders removes it, nested directory included.
  fs::create_directories(Real(std::string(kMirror) + "/Work/stale/old"));
  ASSERT_TRUE(entry->start_connection());
  entry->charge_subscribed_dossiers();
  std::vector<std::string> names;
  for (int32 i = 0; i < entry->liste_dossiers->CountItems(); i++)
    names.push_back(entry->liste_dossiers->Folder(i)->nom_complet.Text());
  // A vector, so the order counts too: INBOX first, and the unsubscribed parent "lists" directly
  // before its child.
  EXPECT_EQ((std::vector<std::string>{"INBOX", "Empty", "lists", "lists/a"}), names);
  EXPECT_EQ(1, entry->liste_dossiers->Folder(2)->is_folder);
  EXPECT_EQ((std::set<std::string>{"INBOX", "Empty", "lists", "lists/a"}), Tree(std::string(kMirror) + "/Work"));

  // Subscribed on the server: a refresh adds it; two neighbours
  // unsubscribed go in one refresh.
  EXPECT_FALSE(entry->refresh_folders_list());
  // This goes straight to the server through the connection and leaves the entry's list alone, so
  // the refresh has to discover the change itself. The refresh before it returned false because
  // nothing had changed.
  ASSERT_TRUE(entry->imap->subscribe("Archive"));
  EXPECT_TRUE(entry->refresh_folders_list());
  EXPECT_GE(entry->liste_dossiers->recherche_full("Archive"), 0);
  EXPECT_TRUE(fs::is_directory(Real(std::string(kMirror) + "/Work/Archive")));
  ASSERT_TRUE(entry->imap->unsubscribe("Empty"));
  ASSERT_TRUE(entry->imap->unsubscribe("Archive"));
  EXPECT_TRUE(entry->refresh_folders_list());
  EXPECT_LT(entry->liste_dossiers->recherche_full("Archive"), 0);
  EXPECT_LT(entry->liste_dossiers->recherche_full("Empty"), 0);
  EXPECT_FALSE(fs::exists(Real(std::string(kMirror) + "/Work/Empty")));

  // Quit leaves the account folder, empty.
  parlec_imap_quit();
  // TearDown calls parlec_imap_quit() again, so it has to cope with a second run after everything
  // is already closed.
  EXPECT_TRUE(fs::is_directory(Real(std::string(kMirror) + "/Work")));
  EXPECT_TRUE(fs::is_empty(Real(std::string(kMirror) + "/Work")));
}

TEST_F(IMAPServerTest, FailedLoginLeavesInboxOnly)
{
  StartDovecot();
  // The password is a word that can be searched for: the checks below look for it in the error
  // text and in the log, where it must not appear.
  ParlecIMAPListItem* entry = Account("Bad", "wrong");
  EXPECT_FALSE(entry->start_connection());
  EXPECT_FALSE(entry->connected());
  entry->charge_subscribed_dossiers();
  // The load runs without a connection here and still has to give one row, INBOX, with its mirror
  // folder.
  ASSERT_EQ(1, entry->liste_dossiers->CountItems());
  EXPECT_EQ((std::set<std::string>{"INBOX"}), Tree(std::string(kMirror) + "/Bad"));
  char text[255];
  EXPECT_EQ(2, entry->imap->erreur(text));
  EXPECT_EQ(std::string::npos, std::string(text).find("wrong"));
  // The server's answer is logged once, and the user was asked.
  std::string log = LogText();
  EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n')) << log;
  EXPECT_NE(std::string::npos, log.find("Bad : NO")) << log;
  EXPECT_EQ(std::string::npos, log.find("wrong")) << log;
  EXPECT_EQ((std::vector<std::string>{"Bad"}), PasswordAsks());
}

TEST_F(IMAPServerTest, ARefusedLoginAsksForThePasswordAndKeepsTheOneThatWorked)
{
  StartDovecot();
  ParlecIMAPListItem* entry = Account("Retry", "wrong-Pw1");
  // Three logins follow: the stored password and "still-wrong" are refused, the third is accepted.
  // That makes two questions and two log lines, and the search for "wrong" covers both refused
  // passwords.
  AnswerPasswords({"still-wrong", kPassword});
  ASSERT_TRUE(entry->start_connection());
  EXPECT_TRUE(entry->connected());
  EXPECT_EQ(2u, PasswordAsks().size());
  std::string log = LogText();
  EXPECT_EQ(2, std::count(log.begin(), log.end(), '\n')) << log;
  EXPECT_EQ(std::string::npos, log.find("wrong")) << log;
  EXPECT_STREQ(kPassword, get_account("Retry")->password.Text());
  // Reconnecting shows that the accepted password is really used from the account: the total of
  // questions stays at 2.
  entry->stop_connection();
  // The next connection uses it and asks nothing.
  ASSERT_TRUE(entry->start_connection());
  EXPECT_EQ(2u, PasswordAsks().size());
}

// The tree and the mirror follow the server's subscribed folders, below an
// INBOX that is always there (a new account's INBOX is not subscribed, so
// LSUB does not list it), and a folder named "" goes with its mirror folder
// when the server drops it.
TEST_F(IMAPServerTest, TheTreeIsInboxAndWhatLsubListsAndAnEmptyNameLeavesWithItsMirror)
{
  // Atomic because the script reads it while serving the connection and the test changes it
  // between calls. Each value selects another LSUB answer.
  std::atomic<int> round{0};
  ScriptedServer server(
      [&](ScriptedConnection& connection) {
        connection.Send("* OK ready\r\n");
        std::string line;
        // Every command gets a tagged OK unless it is LSUB. The replies can carry the fixed tag
        // "1" because the client's own commands start with it, as the match on "1 LSUB" shows.
        while (connection.ReadLine(&line)) {
          std::string reply = "1 OK done\r\n";
          if (line.rfind("1 LSUB", 0) == 0) {
            if (round == 0)
              reply = "* LSUB () \"/\" \"Work\"\r\n* LSUB () \"/\" \"\"\r\n1 OK done\r\n";
            else if (round == 1)
              reply = "* LSUB () \"/\" \"Work\"\r\n1 OK done\r\n";
            else
              reply = "1 NO not now\r\n";
          }
          connection.Send(reply);
        }
      },
      1);
  ParlecIMAPListItem* entry = Account("Scripted", "pw");
  // Account() stored the placeholder port, as this test has no dovecot. It must be replaced before
  // start_connection().
  get_account("Scripted")->IMAP_port = static_cast<uint16>(server.Port());
  ASSERT_TRUE(entry->start_connection());
  auto names = [&] {
    std::vector<std::string> out;
    for (int32 i = 0; i < entry->liste_dossiers->CountItems(); i++)
      out.push_back(entry->liste_dossiers->Folder(i)->nom_complet.Text());
    return out;
  };
  const std::string mirror = std::string(kMirror) + "/Scripted";
  entry->charge_subscribed_dossiers();
  EXPECT_EQ((std::vector<std::string>{"INBOX", "Work", ""}), names());
  // An empty name cannot be a directory name, so its mirror folder is called "_".
  EXPECT_EQ((std::set<std::string>{"INBOX", "Work", "_"}), Tree(mirror));
  // "" dropped: its row and its mirror folder both go.
  round = 1;
  EXPECT_TRUE(entry->refresh_folders_list());
  EXPECT_EQ((std::vector<std::string>{"INBOX", "Work"}), names());
  EXPECT_EQ((std::set<std::string>{"INBOX", "Work"}), Tree(mirror));
  // A refused LSUB leaves INBOX alone, as without a connection.
  round = 2;
  entry->charge_subscribed_dossiers();
  // "Work" goes as well, although the server listed it in both earlier rounds: a failed LSUB does
  // not keep the previous list.
  EXPECT_EQ((std::vector<std::string>{"INBOX"}), names());
  EXPECT_EQ((std::set<std::string>{"INBOX"}), Tree(mirror));
}

TEST_F(IMAPServerTest, LoadingGivesStatusesAndOneFilePerMessage)
{
  StartDovecot();
  ParlecIMAPListItem* entry = Account("Work");
  ASSERT_TRUE(entry->start_connection());
  entry->charge_subscribed_dossiers();
  Load(entry, "INBOX");
  ASSERT_EQ(4, fMessages->CountItems());
  // Multisets compare the values without assuming an order of rows, and still notice a value that
  // is missing or appears twice.
  std::multiset<int32> statuses;
  std::multiset<int32> numbers;
  for (int32 i = 0; i < 4; i++) {
    auto* row = fMessages->ItemAt(i);
    ASSERT_NE(nullptr, row->cache);
    statuses.insert(row->cache->status);
    numbers.insert(row->cache->number);
  }
  EXPECT_EQ((std::multiset<int32>{2, 11, 14, 1}), statuses);
  EXPECT_EQ((std::multiset<int32>{1, 2, 3, 4}), numbers);
  EXPECT_EQ(0, fMessages->CurrentSelection());
  EXPECT_EQ(4u, Tree(std::string(kMirror) + "/Work/INBOX").size());
  // The second SELECT closes the mailbox first, which expunges the
  // message marked deleted; the mirror keeps one file per message.
  Load(entry, "INBOX");
  // Four messages less the one flagged T leaves three.
  ASSERT_EQ(3, fMessages->CountItems());
  EXPECT_EQ(3u, Tree(std::string(kMirror) + "/Work/INBOX").size());
  EXPECT_EQ(0, fMessages->CurrentSelection());
  Load(entry, "Empty");
  EXPECT_EQ(0, fMessages->CountItems());
  EXPECT_TRUE(Tree(std::string(kMirror) + "/Work/Empty").empty());

  // The whole text of a message, exactly as the server holds it.
  int32 exists = 0, recent = 0, unseen = 0;
  // The last load opened "Empty", and message numbers count within the selected mailbox, so INBOX
  // has to be selected again. The expunge removed number 3, so number 2 is still Message(2).
  ASSERT_TRUE(entry->imap->select("INBOX", &exists, &recent, &unseen));
  EXPECT_EQ(3, exists);
  {
    // The inner scope destroys the mail object, and so lets go of its file, before the file is
    // read back.
    ParlecMail mail(BDirectory(kIn), "whole");
    ASSERT_TRUE(entry->imap->get_content(2, &mail));
  }
  EXPECT_EQ(Message(2), ReadVirtual(std::string(kIn) + "/whole"));
}

// Every message of a mailbox larger than one command's range, each into
// its own file byte for byte as the server holds it.
TEST_F(IMAPServerTest, AllMessagesOfAMailboxComeWholeInRanges)
{
  if (!DovecotServer::ImapAvailable())
    GTEST_SKIP() << "dovecot-imapd is not installed (tools/setup installs it)";
  const int32 count = 1003;
  auto text = [](int32 n) {
    // Bodies differ in length and letter, so a mix-up between messages shows. For n = 10 the body
    // is 3 * 300 = 900 times 'k'; for n = 7 it is empty. The lone dot line would end a message in
    // POP3, but inside an IMAP literal it is plain data.
    return "Subject: message " + std::to_string(n) + "\r\nMessage-Id: <" + std::to_string(n) +
           "@example.org>\r\n\r\n" + std::string(static_cast<size_t>(n % 7) * 300, 'a' + n % 26) + "\r\n.\r\n";
  };
  fDovecot = std::make_unique<DovecotServer>();
  fDovecot->EnableImap();
  fDovecot->AddUser("alice", kPassword);
  for (int32 n = 1; n <= count; n++)
    fDovecot->AddFlaggedMessage("alice", "", text(n), n % 2 == 0 ? "S" : "");
  ASSERT_TRUE(fDovecot->Start());
  // Uses the protocol client directly, without an account entry, folder list or loader.
  ParlecIMAP client("alice");
  client.host = "127.0.0.1";
  client.port = static_cast<int16>(fDovecot->ImapPort());
  client.login_name = "alice";
  client.password = kPassword;
  ASSERT_TRUE(client.start_connection() && client.capability() && client.login());
  int32 exists = 0, recent = 0, unseen = 0;
  ASSERT_TRUE(client.select("INBOX", &exists, &recent, &unseen));
  ASSERT_EQ(count, exists);
  std::unique_ptr<ParlecMail> mail;
  std::vector<int32> whole;
  // The first callback opens the file for message n and lends out the pointer; the second closes
  // it once the message is over. One unique_ptr serves all messages, so the calls must alternate:
  // opening a second message early would destroy the first one's object while in use.
  ASSERT_TRUE(client.get_contents(
      1, count,
      [&](int32 n) {
        mail = std::make_unique<ParlecMail>(BDirectory(kIn), ("m" + std::to_string(n)).c_str());
        return mail.get();
      },
      [&](int32 n, ParlecMail*, bool complete) {
        mail.reset();
        if (complete)
          whole.push_back(n);
      }));
  ASSERT_EQ(static_cast<size_t>(count), whole.size());
  for (int32 n = 1; n <= count; n++) {
    // Number n must stand at index n - 1, which rules out gaps, repeats and messages out of order.
    // ASSERT stops at the first mismatch instead of reporting up to 1003 of them.
    ASSERT_EQ(n, whole[static_cast<size_t>(n - 1)]);
    ASSERT_EQ(text(n), ReadVirtual(std::string(kIn) + "/m" + std::to_string(n))) << n;
  }
}

// A row shows the message as the server has it, though only its header
// is here: the whole size and the attachments of its body.
TEST_F(IMAPServerTest, RowsShowTheSizeAndAttachmentsTheServerHas)
{
  if (!DovecotServer::ImapAvailable())
    GTEST_SKIP() << "dovecot-imapd is not installed (tools/setup installs it)";
  // The body is much larger than the header, so a size taken from the header alone could not pass
  // for the whole size.
  const std::string plain = "Subject: plain\r\nMessage-Id: <p@example.org>\r\n\r\n" + std::string(5000, 'x') + "\r\n";
  const std::string attached =
      "Subject: attached\r\nMessage-Id: <a@example.org>\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\nsee the file\r\n"
      "--b\r\nContent-Type: application/pdf; name=\"a.pdf\"\r\nContent-Disposition: attachment; filename=\"a.pdf\"\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\n" +
      std::string(3000, 'A') + "\r\n--b--\r\n";
  fDovecot = std::make_unique<DovecotServer>();
  fDovecot->EnableImap();
  fDovecot->AddUser("alice", kPassword);
  fDovecot->AddFlaggedMessage("alice", "", plain, "");
  fDovecot->AddFlaggedMessage("alice", "", attached, "");
  ASSERT_TRUE(fDovecot->Start()) << fDovecot->Log();
  ASSERT_TRUE(fDovecot->Imap("alice", kPassword, {"a SUBSCRIBE INBOX"}));
  ParlecIMAPListItem* entry = Account("Work");
  ASSERT_TRUE(entry->start_connection());
  entry->charge_subscribed_dossiers();
  Load(entry, "INBOX");
  ASSERT_EQ(2, fMessages->CountItems());
  for (int32 i = 0; i < 2; i++) {
    ParlecDataCache* record = fMessages->ItemAt(i)->cache;
    ASSERT_NE(nullptr, record);
    // Rows are told apart by subject, as their order is not part of what is tested.
    const bool isPlain = record->sujet == "plain";
    SCOPED_TRACE(record->sujet.Text());
    EXPECT_EQ(static_cast<int64>((isPlain ? plain : attached).size()), record->size);
    EXPECT_EQ(isPlain ? 0 : 1, record->enclosures);
    // The file holds the header alone.
    ParlecMail mail(record->ref);
    // The longer of the two headers, that of the attached message, takes 114 bytes with its blank
    // line, while both bodies exceed 3000 bytes. Under 200 therefore means that no body was
    // stored.
    EXPECT_LT(mail.get_size(), 200);
  }
}

// A folder larger than one run of the loader's attribute writes: every
// mirror file, read back from the store once the load is over, carries its
// own message's fields and status.
TEST_F(IMAPServerTest, EveryLoadedMessageKeepsItsAttributes)
{
  if (!DovecotServer::ImapAvailable())
    GTEST_SKIP() << "dovecot-imapd is not installed (tools/setup installs it)";
  const int kCount = 60;
  fDovecot = std::make_unique<DovecotServer>();
  fDovecot->EnableImap();
  fDovecot->AddUser("alice", kPassword);
  // Every third message is seen, so 20 of the 60 should end with status 2 and the others with 1.
  // Statuses written to the wrong files would break this pattern.
  for (int n = 1; n <= kCount; n++)
    fDovecot->AddFlaggedMessage("alice", "", Message(n), n % 3 == 0 ? "S" : "");
  ASSERT_TRUE(fDovecot->Start()) << fDovecot->Log();
  ASSERT_TRUE(fDovecot->Imap("alice", kPassword, {"a SUBSCRIBE INBOX"}));
  ParlecIMAPListItem* entry = Account("Work");
  ASSERT_TRUE(entry->start_connection());
  entry->charge_subscribed_dossiers();
  Load(entry, "INBOX");
  ASSERT_EQ(kCount, fMessages->CountItems());
  for (int n = 1; n <= kCount; n++) {
    SCOPED_TRACE(n);
    // Mirror files are named after the message's number in the mailbox, which lets the test go
    // from n to its file without using the rows.
    BEntry file((std::string(kMirror) + "/Work/INBOX/imap_" + std::to_string(n)).c_str());
    entry_ref ref;
    ASSERT_EQ(B_OK, file.GetRef(&ref));
    ParlecMail mail(&ref);
    String text;
    ASSERT_TRUE(mail.get_subject(&text));
    EXPECT_EQ("Message " + std::to_string(n), std::string(text.Text()));
    ASSERT_TRUE(mail.get_account(&text));
    EXPECT_EQ("Work", std::string(text.Text()));
    int32 status = 0;
    ASSERT_TRUE(mail.get_status(&status));
    EXPECT_EQ(n % 3 == 0 ? 2 : 1, status);
  }
}

TEST_F(IMAPServerTest, FailedSelectKeepsTheMirror)
{
  StartDovecot();
  ParlecIMAPListItem* entry = Account("Work");
  ASSERT_TRUE(entry->start_connection());
  entry->charge_subscribed_dossiers();
  Load(entry, "lists/a");
  // Sent over a separate connection, so the client still lists the folder and learns that it is
  // gone only when it tries to open it.
  ASSERT_TRUE(fDovecot->Imap("alice", kPassword, {"d DELETE lists/a"}));
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the load starts.
  std::ofstream(Real(std::string(kMirror) + "/Work/lists/a/kept")) << "x";
  Load(entry, "lists/a");
  EXPECT_EQ(0, fMessages->CountItems());
  EXPECT_TRUE(fs::exists(Real(std::string(kMirror) + "/Work/lists/a/kept")));
  EXPECT_NE(std::string::npos, LogText().find("Work : cannot open the IMAP folder lists/a")) << LogText();
}

TEST_F(IMAPServerTest, MailboxCommands)
{
  StartDovecot();
  ParlecIMAPListItem* entry = Account("Work");
  ASSERT_TRUE(entry->start_connection());
  ParlecIMAP* imap = entry->imap;
  EXPECT_TRUE(imap->create_mailbox("Projects"));
  EXPECT_TRUE(imap->subscribe("Projects"));
  EXPECT_TRUE(imap->create_folder("Team"));
  EXPECT_TRUE(imap->create_mailbox("Team/Plans"));
  // Quotation marks delimit names in IMAP commands, so they have to be escaped on the way out and
  // restored when LIST returns them. The loop below looks for the name unchanged.
  EXPECT_TRUE(imap->create_mailbox("Say \"hi\" now"));
  EXPECT_TRUE(imap->rename_mailbox("Projects", "Done"));
  EXPECT_FALSE(imap->delete_mailbox("Nowhere"));
  // The rename just above created "Done", so the server must refuse to create it again.
  EXPECT_FALSE(imap->create_mailbox("Done"));
  ParlecIMAPFoldersList all;
  ASSERT_TRUE(imap->list(&all));
  std::set<std::string> names;
  for (int32 i = 0; i < all.CountItems(); i++)
    names.insert(all.Folder(i)->nom_complet.Text());
  for (const char* name : {"INBOX", "Done", "Team", "Team/Plans", "Say \"hi\" now", "Archive", "lists/a"})
    EXPECT_EQ(1u, names.count(name)) << name;
  EXPECT_EQ(0u, names.count("Projects"));
  EXPECT_TRUE(imap->delete_mailbox("Done"));
  entry->stop_connection();
  // stop_connection() clears the entry's pointer, so the local copy in imap must not be used from
  // here on.
  EXPECT_EQ(nullptr, entry->imap);
}

TEST_F(IMAPServerTest, SubscriptionWindow)
{
  StartDovecot();
  ParlecIMAPListItem* entry = Account("Work");
  entry->subscribe_folders();
  ParlecIMAPSubscribeWindow* window = entry->fenetre_subscribe;
  ASSERT_NE(nullptr, window);
  // Lists every row, those under collapsed parents included, and marks subscribed folders with
  // "*". It takes the window's lock itself, because the window's thread may be changing the list.
  auto rows = [&]() {
    std::vector<std::string> names;
    if (!window->Lock())
      return names;
    for (int32 i = 0; i < window->list->FullCountItems(); i++) {
      auto* row = static_cast<ParlecIMAPSubscribeListItem*>(window->list->FullItemAt(i));
      names.push_back(std::string(row->folder->nom_complet.Text()) + (row->folder->is_subscribed ? "*" : ""));
    }
    window->Unlock();
    return names;
  };
  // Work passes from the window to its looper and the result comes back to the window, so one wait
  // is not enough: each of the three covers one leg of that trip.
  auto settle = [&]() {
    ASSERT_TRUE(SyncLooper(window));
    ASSERT_TRUE(SyncLooper(window->looper));
    ASSERT_TRUE(SyncLooper(window));
  };
  settle();
  // Subscribed only: the subscribed folders with their parents.
  EXPECT_EQ((std::vector<std::string>{"INBOX*", "Empty*", "lists", "lists/a*"}), rows());
  ASSERT_TRUE(window->Lock());
  EXPECT_STREQ("Connected", window->status->Label());
  window->subscribed_only->SetValue(false);
  window->Unlock();
  // Setting the checkbox value from code sends no message, so the one that makes the window reread
  // its state is posted by hand.
  window->PostMessage('isoy');
  settle();
  std::vector<std::string> all = rows();
  EXPECT_NE(all.end(), std::find(all.begin(), all.end(), "Archive"));
  EXPECT_NE(all.end(), std::find(all.begin(), all.end(), "Empty*"));

  // Select Archive (a leaf, not subscribed): Subscribe only.
  ASSERT_TRUE(window->Lock());
  int32 at = static_cast<int32>(std::find(all.begin(), all.end(), "Archive") - all.begin());
  // rows() counts all items, but Select() takes an index among the visible ones. Going through the
  // item converts between them, which matters as soon as a parent is collapsed.
  window->list->Select(window->list->IndexOfItem(window->list->FullItemAt(at)), false);
  window->update_buttons();
  EXPECT_TRUE(window->subscribe->IsEnabled());
  EXPECT_FALSE(window->unsubscribe->IsEnabled());
  BMessage subscribe('isuf');
  // Called directly with the window locked, so the subscription is handled before the next line
  // and the buttons can be checked without waiting.
  window->MessageReceived(&subscribe);
  EXPECT_FALSE(window->subscribe->IsEnabled());
  EXPECT_TRUE(window->unsubscribe->IsEnabled());
  // A folder with sub-folders takes neither.
  int32 lists = static_cast<int32>(std::find(all.begin(), all.end(), "lists") - all.begin());
  window->list->Select(window->list->IndexOfItem(window->list->FullItemAt(lists)), false);
  window->update_buttons();
  EXPECT_FALSE(window->subscribe->IsEnabled());
  EXPECT_FALSE(window->unsubscribe->IsEnabled());
  window->Unlock();
  all = rows();
  EXPECT_NE(all.end(), std::find(all.begin(), all.end(), "Archive*"));
  ParlecIMAPFoldersList subscribed;
  ASSERT_TRUE(entry->start_connection());
  // Asks the server itself, since the "*" in the rows only shows what the window believes.
  ASSERT_TRUE(entry->imap->lsub(&subscribed));
  EXPECT_GE(subscribed.recherche_full("Archive"), 0);

  // OK hides; opening again shows the same list.
  window->PostMessage('okad');
  ASSERT_TRUE(SyncLooper(window));
  ASSERT_TRUE(window->Lock());
  EXPECT_TRUE(window->IsHidden());
  window->Unlock();
  entry->subscribe_folders();
  EXPECT_EQ(window, entry->fenetre_subscribe);
  ASSERT_TRUE(window->Lock());
  EXPECT_FALSE(window->IsHidden());
  window->Unlock();
  EXPECT_EQ(all, rows());

  // The program's quit closes it for good, and the entry lets go of it.
  on_quitte = true;
  // Taken while the window still exists. Quit() destroys the window, so afterwards the messenger
  // is the way to ask whether it is gone, not the pointer.
  BMessenger messenger(window);
  ASSERT_TRUE(window->Lock());
  EXPECT_TRUE(window->QuitRequested());
  // Quit() needs the lock taken above and also ends it, which is why no Unlock() follows.
  window->Quit();
  EXPECT_TRUE(WaitForCondition([&] { return !messenger.IsValid(); }));
  // A global flag, so it is put back for the tests that run later in the same process.
  on_quitte = false;
  EXPECT_EQ(nullptr, entry->fenetre_subscribe);
}

TEST_F(IMAPServerTest, MirrorPathsStayInside)
{
  // No account and no server are needed, as only the naming of directories is tested. The slash
  // becomes "_", so "../.." turns into the single name ".._.." below the mirror.
  ParlecIMAPListItem* entry = liste_imap->ajouter("../..");
  std::string root = Real(kMirror);
  EXPECT_EQ(".._..", fs::path(entry->mirror_path(nullptr)).filename().string());
  // A snapshot of the directory that holds the mirror, compared again at the end. Anything created
  // or deleted one level too high would change it.
  std::set<std::string> outside;
  for (auto& item : fs::directory_iterator(fs::path(root).parent_path()))
    outside.insert(item.path().filename().string());
  // As LIST lines give them: "../x" is x below "..".
  for (const char* name : {"..", "", ".", "a:b"})
    entry->liste_dossiers->ajouter(name, "", 0, false, -1, 0, 0);
  entry->liste_dossiers->ajouter("x", "..", 1, false, -1, 0, 0);
  entry->creer_hierarchie();
  for (const char* name : {"../x", "..", "", "."}) {
    std::string path = entry->mirror_path(name);
    ASSERT_FALSE(path.empty()) << name;
    // rfind with position 0 tests for a prefix: each path must begin with the account's own
    // directory and a slash, so it lies below that directory and is never the directory itself.
    EXPECT_EQ(0u, path.rfind(entry->mirror_path(nullptr) + "/", 0)) << path;
    EXPECT_TRUE(fs::is_directory(path)) << path;
  }
  // A link planted in the mirror is removed, never followed.
  fs::create_directories(Real("/boot/home/keep"));
  std::ofstream(Real("/boot/home/keep/file")) << "x";
  fs::create_directory_symlink(Real("/boot/home/keep"), entry->mirror_path("..") + "/link");
  // Deletes the directory that contains the link. The file behind the link must survive both this
  // and the cleanup after it.
  EXPECT_TRUE(entry->supprimer_dossier(".."));
  entry->nettoyer_hierarchie();
  EXPECT_TRUE(fs::exists(Real("/boot/home/keep/file")));
  std::set<std::string> after;
  for (auto& item : fs::directory_iterator(fs::path(root).parent_path()))
    after.insert(item.path().filename().string());
  EXPECT_EQ(outside, after);
  // Deleting a folder that has no mirror directory reports false.
  EXPECT_FALSE(entry->supprimer_dossier("not/there"));
}

}  // namespace
