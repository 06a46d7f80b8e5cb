// Filters on mail fetched from a dovecot and sent to an aiosmtpd, both
// started by the test: 50 messages (orders from four customers, list and
// bulk mail, automatic replies, our own automatic mail, hostile attachment
// names) fetched by the POP3 client and filtered from the filters file;
// the allowed automatic replies delivered by sending pending mail; and an
// automatic forward to the user's own address, delivered back to the
// mailbox, not forwarded again.
#include <gtest/gtest.h>

#include <memory>

#include "ParlecMail.h"
#include "AddressBookList.h"
#include "AdressesList.h"
#include "FavoriteList.h"
#include "MailServers.h"
#include "ParlecArchive.h"
#include "ParlecFiltersList.h"
#include "ParlecFilterGenericView.h"
#include "ParlecFilterWindow.h"
#include "ParlecFolderViews.h"
#include "ParlecFiltersLooper.h"
#include "ParlecPOP3.h"
#include "ParlecSMTP.h"
#include "ParlecSaisieFilterWindow.h"
#include "ParlecShellServices.h"
#include "ParlecViewExpertMode.h"
#include "ParlecWrappers.h"
#include "PlatformTest.h"
#include "TransportTest.h"

namespace {

// Runs mail through the whole program: messages put in a dovecot mailbox are fetched by ParlecPOP3
// and filtered by a ParlecFiltersLooper, and what that leaves in "out" is sent by ParlecSMTP to an
// aiosmtpd that records it. SetUp builds the global lists, folders and hooks the engine works
// with, and TearDown removes them. A test calls StartServers, starts both servers, adds the "home"
// account with their ports, sets its rules and then calls Fetch and Send. Both wait for the
// engine's looper before they return, so a test can look at the folders straight afterwards.
const char kPassword[] = "Filt-s3cret8";
const char* const kPeople = "/boot/home/people";
const char* const kSaved = "/boot/home/saved";

std::string Headers(const std::string& from, const std::string& subject, int n,
                    const std::string& extra = "")
{
  return "From: " + from + "\r\nTo: alice@example.org\r\nSubject: " + subject +
         "\r\nMessage-Id: <f" + std::to_string(n) + "@example.org>\r\n" + extra;
}

// The CR LF in front of the body is the empty line that closes the headers, also after an extra
// header.
std::string Plain(const std::string& from, const std::string& subject, int n,
                  const std::string& extra = "")
{
  return Headers(from, subject, n, extra) + "\r\nbody of " + std::to_string(n) + "\r\n";
}

// Puts an engine of its own in looper_filtres for the length of a test; fFilters, the looper that
// was there, is put back in TearDown.
class ServersTest : public TransportTest {
protected:
  void SetUp() override
  {
    TransportTest::SetUp();
    // The folders must exist before the BDirectory globals are set to them, since SetTo does not
    // create a directory. Real gives the path on the host's disk, while the BDirectory calls take
    // the /boot path.
    for (const char* folder : {"/boot/home/mail/Sent Mail", "/boot/home/mail/Deleted Mail", kPeople,
                               "/boot/home/people/Customers", kSaved})
      std::filesystem::create_directories(Real(folder));
    dossier_files.SetTo("/boot/home/mail");
    sent_mails.SetTo("/boot/home/mail/Sent Mail");
    deleted_mails.SetTo("/boot/home/mail/Deleted Mail");
    dossier_adresses.SetTo(kPeople);
    liste_hierarchique->ajouter("Sent Mail", 0);
    liste_hierarchique->ajouter("Deleted Mail", 0);
    liste_addressbook = new AddressBookList;
    liste_favorite = new FavoriteList;
    liste_adresse = new AdressesList;
    liste_adresse->initialisation();
    preferences->after_sending_mails = 1;
    reset_filters_services();
    liste_filtres = new ParlecFiltersList;
    // No main window, search window or folder tree is open: the engine's
    // notices of the mail it files and the counts it changes reach none.
    maj_fenetre_mail = [](const entry_ref&, int32) {};
    maj_fenetre_mail_rapport = [](BMessage*) {};
    update_dossier_redraw = [] {};
    // No viewer or composer is open to follow a filed message.
    parlec_message_moved = [](const entry_ref&, const entry_ref&, int8) {};
    // Made last, when the lists, folders and hooks it may use are in place.
    fEngine = new ParlecFiltersLooper;
    looper_filtres = fEngine;
  }

  void TearDown() override
  {
    // The engine goes first: the lists and hooks taken away below are the ones it uses while it
    // filters.
    fEngine->safe_quit();
    looper_filtres = fFilters;
    maj_fenetre_mail = nullptr;
    maj_fenetre_mail_rapport = nullptr;
    update_dossier_redraw = nullptr;
    parlec_message_moved.reset();
    delete liste_filtres;
    liste_filtres = nullptr;
    delete liste_adresse;
    liste_adresse = nullptr;
    delete liste_favorite;
    liste_favorite = nullptr;
    delete liste_addressbook;
    liste_addressbook = nullptr;
    // Assigning an unset BDirectory lets go of this test's folders before the base fixture tears
    // down.
    for (BDirectory* folder : {&dossier_files, &sent_mails, &deleted_mails, &dossier_adresses})
      *folder = BDirectory();
    TransportTest::TearDown();
  }

  bool StartServers()
  {
    // Only creates the server objects and the mailbox user; each test calls Start itself. When
    // either server is unavailable nothing is created, and the false answer makes the test skip
    // instead of fail.
    if (!DovecotServer::Available() || !SmtpServer::Available())
      return false;
    fDovecot = std::make_unique<DovecotServer>();
    fDovecot->AddUser("alice", kPassword);
    fSmtp = std::make_unique<SmtpServer>();
    return true;
  }

  // Rules go through the filters file as the program would read them.
  void UseRules(const std::vector<FilterDescription>& rules)
  {
    liste_filtres->MakeEmpty();
    for (const FilterDescription& rule : rules)
      liste_filtres->AddItem(rule);
    // The ASSERT macros need a function that returns void, so this helper answers nothing.
    ASSERT_TRUE(liste_filtres->sauve_liste());
    delete liste_filtres;
    // The new list holds what its constructor read from the file just saved, so the count below
    // shows whether the rules came through the file.
    liste_filtres = new ParlecFiltersList;
    ASSERT_EQ((int32)rules.size(), liste_filtres->CountItems());
  }

  // One POP3 session; the engine is given time to filter what came.
  int32 Fetch()
  {
    ParlecPOP3 client("home", nullptr);
    client.charge_parametres();
    // Stays -1 when a step before the retrieval fails, which a test can tell from 0, a session
    // that brought no mail.
    int32 fetched = -1;
    // The steps depend on each other and the chain stops at the first that fails; quit is called
    // in either case.
    if (client.start_connection() && client.capa() && client.authorization() && client.listage() &&
        client.purge_serveur_avant())
      fetched = client.recuperation();
    client.quit();
    // The mail looper is waited for before the engine, so that work it hands on is already in the
    // engine's queue when the engine is waited for.
    EXPECT_TRUE(SyncLooper(looper_mail));
    EXPECT_TRUE(SyncLooper(fEngine));
    return fetched;
  }

  // Sends what waits in "out" and lets the engine file it.
  int Send()
  {
    std::vector<entry_ref> refs;
    for (const std::string& name : Files(kOut)) {
      entry_ref ref;
      BEntry((std::string(kOut) + "/" + name).c_str()).GetRef(&ref);
      refs.push_back(ref);
    }
    // With nothing waiting no connection is opened, so a result of 0 also tells a test that "out"
    // was empty.
    if (refs.empty())
      return 0;
    ParlecSMTP client("home", nullptr);
    client.charge_parametres();
    bool ok = client.start_connection() && client.hello(0) && client.reset(true);
    if (ok) {
      // BList keeps only pointers, here into refs. The vector is complete by now; another
      // push_back could move its elements and leave the list pointing at freed memory.
      BList list;
      for (entry_ref& ref : refs)
        list.AddItem(&ref);
      ok = client.send_later(&list);
    }
    client.quit();
    EXPECT_TRUE(ok);
    EXPECT_TRUE(SyncLooper(fEngine));
    // This is the number of files offered to the server; whether the sending worked is checked
    // through ok.
    return (int)refs.size();
  }

  static bool InBook(const char* address, const char* book)
  {
    int32 position;
    // A negative result means not found, so 0 counts as found. The position is required by the
    // call but not used.
    return liste_adresse->recherche_email(address, book, &position, true) >= 0;
  }

  // Not deleted by the fixture: TearDown ends it through safe_quit.
  ParlecFiltersLooper* fEngine = nullptr;
  // Both servers live until the fixture object is destroyed, which is after TearDown. They stay
  // null in a test that skips.
  std::unique_ptr<DovecotServer> fDovecot;
  std::unique_ptr<SmtpServer> fSmtp;
};

TEST_F(ServersTest, FetchedMailIsFilteredAndOnlyAllowedRepliesGoOut)
{
  if (!StartServers())
    GTEST_SKIP() << "dovecot or aiosmtpd is not installed (tools/setup installs them)";
  // Numbers the messages across all the loops, which keeps the Message-Ids distinct; 40 + 3 + 2 +
  // 2 + 2 + 1 gives the 50 asserted below.
  int n = 0;
  for (int i = 1; i <= 40; i++) {
    // Spreads the orders evenly: 1 goes to customer1, 4 to customer0, ten to each of the four.
    std::string who = std::to_string(i % 4);
    fDovecot->AddMessage("alice", Plain("Customer " + who + " <customer" + who + "@shop.example>",
                                        "order " + std::to_string(i), ++n));
  }
  // From here on the subjects still contain "order", so the rule matches these messages too, and
  // only their headers can keep a reply from going out.
  for (int i = 0; i < 3; i++)
    fDovecot->AddMessage("alice", Plain("list@lists.example", "order list", ++n,
                                        "List-Id: <sales.lists.example>\r\n"));
  for (int i = 0; i < 2; i++)
    fDovecot->AddMessage("alice", Plain("news@bulk.example", "order bulk", ++n, "Precedence: bulk\r\n"));
  for (int i = 0; i < 2; i++)
    fDovecot->AddMessage("alice", Plain("robot@auto.example", "Re: order", ++n,
                                        "Auto-Submitted: auto-replied\r\n"));
  for (int i = 0; i < 2; i++)
    fDovecot->AddMessage("alice", Plain("alice@example.org", "Fwd: order", ++n,
                                        "Auto-Submitted: auto-generated\r\n"));
  // One attachment name climbs out of its folder and the other is an absolute path. Joined
  // unchanged to /boot/home/saved, the first would land in /boot/evil.txt, the path checked below.
  // The sender is customer 0 again, so this message must not bring a fifth reply.
  fDovecot->AddMessage(
      "alice",
      Headers("Customer 0 <customer0@shop.example>", "order with files", ++n,
              "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"B\"\r\n") +
          "\r\n--B\r\nContent-Type: text/plain\r\n\r\nfiles\r\n"
          "--B\r\nContent-Type: text/plain; name=\"../../evil.txt\"\r\n"
          "Content-Disposition: attachment; filename=\"../../evil.txt\"\r\n\r\nevil\r\n"
          "--B\r\nContent-Type: text/plain; name=\"/boot/home/passwd\"\r\n"
          "Content-Disposition: attachment; filename=\"/boot/home/passwd\"\r\n\r\nroot\r\n--B--\r\n");
  ASSERT_EQ(50, n);
  ASSERT_TRUE(fDovecot->Start()) << fDovecot->Log();
  ASSERT_TRUE(fSmtp->Start("alice", kPassword)) << fSmtp->Log();
  AddAccount("home", fDovecot->Port(), fSmtp->Port(), "alice", kPassword);

  FilterDescription orders("orders");
  // Without a stop the next rule is tried as well; the message with files has to match both.
  orders.stop = 0;
  orders.add_filter(kFilterSubject, kTestContains, 0, "order");
  orders.actions.label = 1;
  orders.actions.label_v = 2;
  orders.actions.add_sender_addressbook = 1;
  orders.actions.add_sender_addressbook_v = "Customers";
  orders.actions.autoreply = 1;
  FilterDescription files("files");
  files.add_filter(kFilterEnclosuresCount, kTestGreater, 0, "0");
  files.actions.save_enclosures = 1;
  files.actions.save_enclosures_v = kSaved;
  UseRules({orders, files});

  EXPECT_EQ(50, Fetch());
  std::vector<std::string> inbox = Files(kIn);
  ASSERT_EQ(50u, inbox.size());
  for (const std::string& name : inbox) {
    entry_ref ref;
    BEntry((std::string(kIn) + "/" + name).c_str()).GetRef(&ref);
    // Starts at a value that is not the expected 2, so a failed get_label cannot pass for a match.
    int8 label = -1;
    EXPECT_TRUE(ParlecMail(&ref).get_label(&label)) << name;
    EXPECT_EQ(2, label) << name;
  }
  // The list's address is expected in the book although the list gets no reply: adding a sender
  // does not depend on whether a reply is allowed.
  for (const char* sender : {"customer0@shop.example", "customer1@shop.example",
                             "customer2@shop.example", "customer3@shop.example", "list@lists.example"})
    EXPECT_TRUE(InBook(sender, "Customers")) << sender;
  EXPECT_EQ((std::vector<std::string>{"evil.txt", "passwd"}), Files(kSaved));
  EXPECT_FALSE(std::filesystem::exists(Real("/boot/evil.txt")));

  // One reply per customer; none to the list, bulk or automatic mail.
  std::vector<std::string> out = Files(kOut);
  // The customers sent 41 matching messages, ten each and one more from customer0, yet each is
  // answered once.
  EXPECT_EQ(4u, out.size());
  EXPECT_EQ(4, Send());
  std::vector<SmtpServer::Received> received = fSmtp->Messages();
  ASSERT_EQ(4u, received.size());
  std::set<std::string> answered;
  for (const SmtpServer::Received& message : received) {
    EXPECT_NE(std::string::npos, message.text.find("Auto-Submitted: auto-replied")) << message.text;
    // Nine characters take "customer" and its digit, such as "customer2". The set drops repeats,
    // so its size of 4 shows that four different customers were answered. The assertion comes
    // first because substr throws when it starts at npos.
    size_t at = message.envelope.find("customer");
    ASSERT_NE(std::string::npos, at) << message.envelope;
    answered.insert(message.envelope.substr(at, 9));
  }
  EXPECT_EQ(4u, answered.size());
  EXPECT_TRUE(Files(kOut).empty());
  EXPECT_EQ(4u, Files("/boot/home/mail/Sent Mail").size());
}

// Plays the loop by hand: the forward is sent, the recorded text is put back in the mailbox, and a
// second fetch runs the same rule over it.
TEST_F(ServersTest, AForwardToOurselvesIsNotForwardedAgain)
{
  if (!StartServers())
    GTEST_SKIP() << "dovecot or aiosmtpd is not installed (tools/setup installs them)";
  fDovecot->AddMessage("alice", Plain("Bob <bob@friends.example>", "forward me", 1));
  ASSERT_TRUE(fDovecot->Start()) << fDovecot->Log();
  ASSERT_TRUE(fSmtp->Start("alice", kPassword)) << fSmtp->Log();
  AddAccount("home", fDovecot->Port(), fSmtp->Port(), "alice", kPassword);
  FilterDescription forward("forward");
  forward.add_filter(kFilterSubject, kTestContains, 0, "forward me");
  forward.actions.autoforward = 1;
  forward.actions.autoforward_to = "alice@example.org";
  UseRules({forward});

  EXPECT_EQ(1, Fetch());
  ASSERT_EQ(1u, Files(kOut).size());
  EXPECT_EQ(1, Send());
  std::vector<SmtpServer::Received> received = fSmtp->Messages();
  ASSERT_EQ(1u, received.size());
  // This header marks the program's own automatic mail; the messages from alice in the test above
  // carry the same value and get no reply.
  EXPECT_NE(std::string::npos, received[0].text.find("Auto-Submitted: auto-generated")) << received[0].text;
  // The server delivers it back to the mailbox.
  fDovecot->AddMessage("alice", received[0].text);
  // Only the returned copy is new, so the answer is 1, while the inbox then holds two: Bob's
  // message and the copy.
  EXPECT_EQ(1, Fetch());
  EXPECT_EQ(2u, Files(kIn).size());
  EXPECT_TRUE(Files(kOut).empty());
  EXPECT_EQ(0, Send());
  EXPECT_EQ(1u, fSmtp->Messages().size());
}

// The mail files of a folder, its summary file aside.
std::vector<std::string> Mail(const char* folder)
{
  // The names come in whatever order the file system gives, so callers count them or use a single
  // entry.
  std::vector<std::string> names;
  for (auto& item : std::filesystem::directory_iterator(PathMapping::ToReal(folder)))
    if (item.path().filename() != "Parlec.cache")
      names.push_back(item.path().filename().string());
  return names;
}

// The rule is entered through the windows instead of UseRules, so this also covers the editor's
// way of building a rule and the saving done on closing.
TEST_F(ServersTest, ARuleMadeInTheFilterWindowsFilesFetchedMailAfterARestartToo)
{
  if (!StartServers())
    GTEST_SKIP() << "dovecot or aiosmtpd is not installed (tools/setup installs them)";
  const char* const work = "/boot/home/mail/Work";
  std::filesystem::create_directories(Real(work));
  liste_hierarchique->ajouter("Work", 0);
  fDovecot->AddMessage("alice", Plain("a@example.org", "Lunch", 1));
  fDovecot->AddMessage("alice", Plain("b@example.org", "Invoice 7", 2));
  fDovecot->AddMessage("alice", Plain("c@example.org", "Notes", 3));
  ASSERT_TRUE(fDovecot->Start()) << fDovecot->Log();
  ASSERT_TRUE(fSmtp->Start("alice", kPassword)) << fSmtp->Log();
  AddAccount("home", fDovecot->Port(), fSmtp->Port(), "alice", kPassword);

  // Filters… → Add → "Subject contains invoice", "Archive Mail" to Work, OK.
  auto* filters = new ParlecFilterWindow();
  // Set before Show, which starts the window's own thread, so code running there finds the
  // pointer.
  fenetre_filtres = filters;
  filters->Show();
  // PostMessage returns at once and the editor is opened by the window's thread, hence the wait
  // for it below.
  filters->PostMessage('afil');
  ParlecSaisieFilterWindow* editor = nullptr;
  ASSERT_TRUE(WaitForCondition([&] {
    return (editor = FindWindowOf<ParlecSaisieFilterWindow>()) != nullptr;
  }));
  // The editor destroys itself after OK, which leaves the raw pointer dangling; a messenger can
  // still be asked whether its target exists.
  BMessenger alive(editor);
  SyncLooper(editor);
  // The views belong to a window with its own thread, so they may be touched only while it is
  // locked.
  ASSERT_TRUE(editor->Lock());
  ParlecFilterGenericView* condition = editor->expert->liste->Row(0)->editor;
  // The selection is set from code, so the row's handler is called directly after it, for the
  // field and for the test.
  condition->field_menu->SetCurrentSelection(kFilterSubject);
  condition->gestion_menu_field(kFilterSubject);
  condition->test_menu->SetCurrentSelection(kTestContains);
  condition->gestion_menu_type(kTestContains);
  // Lower case on purpose: the mail fetched later says "Invoice 7", so the match has to ignore
  // case.
  condition->value_text->SetText("invoice", true);
  editor->archiver_box->SetValue(true);
  editor->archiver_folder->mark("Work");
  editor->name_field->SetText("Invoices");
  // Unlocked before posting, or the editor's thread could not handle the messages. They are taken
  // in the order posted, 'farc' before 'okad'.
  editor->Unlock();
  editor->PostMessage('farc');
  editor->PostMessage('okad');
  ASSERT_TRUE(WaitForCondition([&] { return !alive.IsValid(); }));
  // Closing the filters window writes the file.
  filters->PostMessage(B_QUIT_REQUESTED);
  // Waits until the close request is handled, so the file is written before the list is read
  // again. The window object outlives the request and is quit at the end.
  SyncLooper(filters);

  // The list as the next start reads it.
  delete liste_filtres;
  liste_filtres = new ParlecFiltersList;
  ASSERT_EQ(1, liste_filtres->CountItems());
  EXPECT_EQ(3, Fetch());
  std::vector<std::string> filed = Mail(work);
  ASSERT_EQ(1u, filed.size());
  EXPECT_NE(std::string::npos, ReadVirtual(std::string(work) + "/" + filed[0]).find("Invoice 7"));
  EXPECT_EQ(2u, Mail(kIn).size());

  // Another start: the rule is read again and still files.
  delete liste_filtres;
  liste_filtres = new ParlecFiltersList;
  fDovecot->AddMessage("alice", Plain("d@example.org", "invoice 8", 4));
  Fetch();
  // The fourth message adds to Work and leaves the inbox at two, so it was moved, not copied.
  EXPECT_EQ(2u, Mail(work).size());
  EXPECT_EQ(2u, Mail(kIn).size());

  // Quit must be called with the window locked and destroys it, so the global is cleared
  // afterwards.
  if (filters->Lock())
    filters->Quit();
  fenetre_filtres = nullptr;
}

}  // namespace
