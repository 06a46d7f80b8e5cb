// Account records and lists: the load rules, round trips, protected files,
// bounded accessors, menus and the import from the platform's settings.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "AlertScript.h"
#include "File.h"
#include "Menu.h"
#include "MenuItem.h"
#include "ParlecAccounts.h"
#include "ParlecWidgets.h"
#include "StoreTestFolder.h"

namespace {

// Constructing an account list loads its file, so tests that need particular contents write the
// file first and create the list afterwards. The accessor functions work on the global lists,
// which each test creates as needed and TearDown() deletes; deleting a null pointer is harmless
// for tests that made none.
class ParlecAccountsTest : public StoreTestFolder {
protected:
  void TearDown() override {
    delete liste_mail_accounts;
    liste_mail_accounts = nullptr;
    delete liste_news_accounts;
    liste_news_accounts = nullptr;
    StoreTestFolder::TearDown();
  }

  static std::string Flat(const BMessage& message) {
    // Flatten() writes into a buffer the caller provides, so the string is first brought to the
    // exact flattened size.
    std::string bytes(size_t(message.FlattenedSize()), '\0');
    message.Flatten(&bytes[0], ssize_t(bytes.size()));
    return bytes;
  }

  // Writes a mail account file holding these records.
  void WriteMailFile(const std::vector<BMessage>& records, const char* version = "PARLEC1.0F1-A") {
    // The file is a header message with a signature and the record count, followed by the
    // flattened records end to end. The default signature is one the mail list accepts; passing
    // another makes the file foreign to it.
    BMessage header('ACCE');
    header.AddString("ACCE:signature", version);
    header.AddInt32("ACCE:nb", int32(records.size()));
    std::string bytes = Flat(header);
    for (const BMessage& record : records) bytes += Flat(record);
    Write(Settings("ParlecMultiAccounts").substr(1), bytes);
  }

  static BMessage MailRecord(const char* name) {
    // Just the name is stored. The other fields are absent, as a test adds those it is about.
    BMessage record('ACCO');
    record.AddString("ACCO:account_name", name);
    return record;
  }

  // liste_mail_accounts must exist before this is called. The record belongs to the list from then
  // on, and the returned pointer is for adjusting it in place, so callers must not delete it.
  ParlecMailAccountData* MakeAccount(const char* name) {
    ParlecMailAccountData* record = new ParlecMailAccountData;
    record->account_name = name;
    liste_mail_accounts->AddItem(record);
    return record;
  }
};

}  // namespace

TEST_F(ParlecAccountsTest, ServerModeFollowsLeaveThenDelete) {
  struct Case {
    int leave;  // -1: absent, -2: present with another type
    int deleteMode;  // -1: absent
    int deleteAfter;  // -1: absent
    int8 mode;
    int8 after;
  };
  // A non-zero "leave" gives mode 0 whatever "delete" says, as in {1, 2, -1}. With "leave" zero or
  // absent the mode is the "delete" value, or 0 without one. A "leave" of the wrong type counts as
  // set: {-2, 2, 0} gives 0, not 2. In mode 0 the delete-after flag is the stored value, or 1 when
  // absent; the other modes shown give 0.
  const Case cases[] = {
      {1, 2, -1, 0, 1}, {0, 2, -1, 2, 0}, {-1, 1, -1, 1, 0}, {-1, -1, -1, 0, 1},
      {-2, 2, 0, 0, 0}, {1, -1, 0, 0, 0}, {0, 0, -1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.leave << " " << c.deleteMode << " " << c.deleteAfter);
    BMessage record('ACCO');
    if (c.leave >= 0) record.AddInt8("ACCO:leave", int8(c.leave));
    // The name exists but holds a string, so FindInt8() fails with a type error rather than a
    // missing name. Loading has to tell these two failures apart.
    if (c.leave == -2) record.AddString("ACCO:leave", "yes");
    if (c.deleteMode >= 0) record.AddInt8("ACCO:delete", int8(c.deleteMode));
    if (c.deleteAfter >= 0) record.AddInt8("ACCO:delete_after", int8(c.deleteAfter));
    ParlecMailAccountData data;
    data.charge(&record);
    EXPECT_EQ(c.mode, data.POP3_server_mode);
    EXPECT_EQ(c.after, data.POP3_delete_after);
  }
}

TEST_F(ParlecAccountsTest, RecordsRoundTripThroughTheFiles) {
  liste_mail_accounts = new ParlecMailAccountsList;
  ParlecMailAccountData* mail = MakeAccount("Work");
  mail->type = 1;
  mail->password = "secret";
  mail->SMTP_port = 587;
  mail->POP3_server_mode = 2;
  mail->timeout = 42;
  mail->optional_header = "X-A: b";
  liste_news_accounts = new ParlecNewsAccountsList;
  ParlecNewsAccountData* news = new ParlecNewsAccountData;
  news->account_name = "News";
  news->timeout = 77;
  news->NNTP_port = 563;
  liste_news_accounts->AddItem(news);
  ASSERT_TRUE(liste_mail_accounts->sauve_liste());
  ASSERT_TRUE(liste_news_accounts->sauve_liste());

  // The constructor reads the file just written, so these values come from disk and not from the
  // records above.
  ParlecMailAccountsList mails;
  ASSERT_EQ(1, mails.CountItems());
  EXPECT_EQ(1, mails.Record(0)->type);
  EXPECT_STREQ("secret", mails.Record(0)->password.Text());
  EXPECT_EQ(587, mails.Record(0)->SMTP_port);
  EXPECT_EQ(2, mails.Record(0)->POP3_server_mode);
  EXPECT_EQ(42, mails.Record(0)->timeout);
  EXPECT_STREQ("X-A: b", mails.Record(0)->optional_header.Text());
  mails.MakeEmpty(true);  // nothing is saved over the file by this copy

  // News records keep their time-out under the mail key.
  BFile file(Settings("ParlecNewsAccounts").c_str(), B_READ_ONLY);
  BMessage header, record;
  // Unflatten() moves the file position past what it read, so the header has to be read before the
  // first record can be.
  ASSERT_EQ(B_OK, header.Unflatten(&file));
  ASSERT_EQ(B_OK, record.Unflatten(&file));
  int32 timeout = 0;
  EXPECT_EQ(B_OK, record.FindInt32("ACCO:timeout", &timeout));
  EXPECT_EQ(77, timeout);
  ParlecNewsAccountsList newsLoaded;
  ASSERT_EQ(1, newsLoaded.CountItems());
  EXPECT_EQ(77, newsLoaded.Record(0)->timeout);
  EXPECT_EQ(563, newsLoaded.Record(0)->NNTP_port);
  newsLoaded.MakeEmpty(true);
}

// Ports above 32767 come back as they were: the record holds them unsigned,
// the file keeps its signed 16-bit key.
TEST_F(ParlecAccountsTest, HighPortsRoundTripUnderTheirSixteenBitKeys) {
  liste_mail_accounts = new ParlecMailAccountsList;
  ParlecMailAccountData* mail = MakeAccount("Work");
  // The three ports cover a value in the upper half, the largest one and the first above the
  // signed range. As signed 16-bit numbers they are -25536, -1 and -32768.
  mail->POP3_port = 40000;
  mail->IMAP_port = 65535;
  mail->SMTP_port = 32768;
  ASSERT_TRUE(liste_mail_accounts->sauve_liste());

  BFile file(Settings("ParlecMultiAccounts").c_str(), B_READ_ONLY);
  BMessage header, record;
  ASSERT_EQ(B_OK, header.Unflatten(&file));
  ASSERT_EQ(B_OK, record.Unflatten(&file));
  int16 stored = 0;
  ASSERT_EQ(B_OK, record.FindInt16("ACCO:pop3_p", &stored));
  // 40000 - 65536 is -25536, the same 16 bits read as a signed number. Loading must convert back
  // to unsigned, or the port would come out negative or far too large in a wider type.
  EXPECT_EQ(int16(40000 - 65536), stored);

  ParlecMailAccountsList mails;
  ASSERT_EQ(1, mails.CountItems());
  EXPECT_EQ(40000, mails.Record(0)->POP3_port);
  EXPECT_EQ(65535, mails.Record(0)->IMAP_port);
  EXPECT_EQ(32768, mails.Record(0)->SMTP_port);
  uint16 port = 0;
  // The accessor looks in the global list, not in the local copy, so this checks its unsigned
  // output type rather than the loading.
  EXPECT_TRUE(get_POP3_port("Work", &port));
  EXPECT_EQ(40000, port);
  mails.MakeEmpty(true);
}

TEST_F(ParlecAccountsTest, AccountFilesAreForTheOwnerOnly) {
  liste_mail_accounts = new ParlecMailAccountsList;
  MakeAccount("Work")->password = "secret";
  ASSERT_TRUE(liste_mail_accounts->sauve_liste());
  struct stat st;
  ASSERT_EQ(0, stat(Real(Settings("ParlecMultiAccounts")).c_str(), &st));
  // The mask drops the file type bits that stat() also reports. The folder below needs 0700 rather
  // than 0600, as its owner cannot enter it without the execute bit.
  EXPECT_EQ(0600u, st.st_mode & 0777);
  ASSERT_EQ(0, stat(Real(kSettings).c_str(), &st));
  EXPECT_EQ(0700u, st.st_mode & 0777);

  testing::internal::CaptureStdout();
  liste_mail_accounts->Record(0)->PrintToStream();
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::string::npos, printed.find("secret"));
  // Finding the account name proves that something was printed; without it, an empty output would
  // pass the password check too.
  EXPECT_NE(std::string::npos, printed.find("Work"));
}

TEST_F(ParlecAccountsTest, OnlyTheFirstDefaultStays) {
  BMessage first = MailRecord("first"), second = MailRecord("second"), third = MailRecord("third");
  first.AddInt8("ACCO:default", 0);
  second.AddInt8("ACCO:default", 1);
  third.AddInt8("ACCO:default", 1);
  // The stored flags 0, 1, 1 must load as 0, 1, 0. The first record with the flag set wins, not
  // the first record of the file, and later flags are cleared.
  WriteMailFile({first, second, third});
  liste_mail_accounts = new ParlecMailAccountsList;
  ASSERT_EQ(3, liste_mail_accounts->CountItems());
  EXPECT_EQ(0, liste_mail_accounts->Record(0)->par_default);
  EXPECT_EQ(1, liste_mail_accounts->Record(1)->par_default);
  EXPECT_EQ(0, liste_mail_accounts->Record(2)->par_default);
  String name;
  EXPECT_TRUE(get_default_mail_account(&name));
  EXPECT_STREQ("second", name.Text());
  // A default flag of 2 is not a mail default.
  liste_mail_accounts->Record(1)->par_default = 2;
  EXPECT_FALSE(get_default_mail_account(&name));
}

TEST_F(ParlecAccountsTest, ForeignOrDamagedFilesLoadWhatTheyCan) {
  // The records are well formed and just the signature differs, yet none may be loaded.
  WriteMailFile({MailRecord("a")}, "PARLEC1.0F1-N");
  {
    ParlecMailAccountsList list;
    EXPECT_EQ(0, list.CountItems());
    list.MakeEmpty(true);
  }
  // The empty list saved at destruction keeps the foreign file aside, and a
  // file with an unreadable header is set aside when it is read.
  EXPECT_TRUE(Exists(Settings("ParlecMultiAccounts.corrupt")));
  Write(Settings("ParlecMultiAccounts").substr(1), "not a list");
  {
    ParlecMailAccountsList list;
    EXPECT_EQ(0, list.CountItems());
  }
  // The name ending in .corrupt is already taken by the foreign file, so the second one gets a
  // number and neither overwrites the other.
  EXPECT_EQ("not a list", Read(Settings("ParlecMultiAccounts.corrupt.1")));

  BMessage damaged = MailRecord("b");
  WriteMailFile({MailRecord("a"), damaged, MailRecord("c")});
  std::string bytes = Read(Settings("ParlecMultiAccounts"));
  // The damaged record is found by its own flattened bytes, and one bit of its first byte is
  // flipped. Records lie end to end with no marker to resume from, so loading keeps "a" and stops:
  // "c" is lost from the list although its bytes are intact.
  size_t at = bytes.find(Flat(damaged));
  bytes[at] ^= 0x40;
  Write(Settings("ParlecMultiAccounts").substr(1), bytes);
  ParlecMailAccountsList list;
  ASSERT_EQ(1, list.CountItems());
  EXPECT_STREQ("a", list.Record(0)->account_name.Text());
}

TEST_F(ParlecAccountsTest, AccessorsClearTheirOutputAndNeverWritePastTheBuffer) {
  liste_mail_accounts = new ParlecMailAccountsList;
  ParlecMailAccountData* record = MakeAccount("Work");
  record->email = "someone.with.a.long.address@example.org";
  record->POP3_port = 995;

  char small[8];
  // The buffer is filled beforehand so that a missing terminator would show. Eight bytes hold
  // seven characters and the terminator, which cuts the address to "someone".
  memset(small, 'z', sizeof small);
  EXPECT_TRUE(get_email("Work", small, sizeof small));
  EXPECT_STREQ("someone", small);
  String whole;
  EXPECT_TRUE(get_email("Work", &whole));
  EXPECT_STREQ("someone.with.a.long.address@example.org", whole.Text());
  uint16 port = 0;
  EXPECT_TRUE(get_POP3_port("Work", &port));
  EXPECT_EQ(995, port);

  testing::internal::CaptureStdout();
  port = 5;
  // Account names are compared with case, so "work" is unknown. The old value 5 must become 0, or
  // a caller that ignores the result would go on with a stale port.
  EXPECT_FALSE(get_POP3_port("work", &port));
  EXPECT_EQ(0, port);
  strcpy(small, "old");
  EXPECT_FALSE(get_email("nobody", small, sizeof small));
  EXPECT_STREQ("", small);
  signed char type = 7;
  // Unlike the port and the address, the type is left as it was for an unknown account, so callers
  // have to set it beforehand or check the result.
  EXPECT_FALSE(get_account_type("nobody", &type));
  EXPECT_EQ(7, type);
  std::string printed = testing::internal::GetCapturedStdout();
  // An unknown account is answered by the result alone: nothing reaches the
  // user's terminal.
  EXPECT_EQ("", printed);

  EXPECT_EQ(0, get_mail_account_index("Work"));
  EXPECT_EQ(-1, get_mail_account_index("nobody"));
  EXPECT_EQ(record, get_account("Work"));
  // The list has a single record at index 0, so index 1 is just past the end and must give null.
  EXPECT_EQ(nullptr, get_account_data(1));
  EXPECT_EQ(1, count_mail_account());
  set_get("Work", 0);
  signed char get = 1;
  // The result says whether the account was found; the flag itself arrives through the pointer. It
  // starts at 1 here so that the 0 set above is visible.
  EXPECT_TRUE(get_get("Work", &get));
  EXPECT_EQ(0, get);
}

TEST_F(ParlecAccountsTest, MenusListActiveAccountsWithTheAskedFlags) {
  liste_mail_accounts = new ParlecMailAccountsList;
  MakeAccount("getter")->put = 0;
  MakeAccount("putter")->get = 0;
  MakeAccount("inactive")->active = 0;
  BMenu menu("accounts");
  // Building a menu replaces its contents, so this item must be gone afterwards.
  menu.AddItem(new BMenuItem("stale", nullptr));
  // The last two arguments ask for accounts that get and accounts that put. With true and false
  // "putter" drops out because its get flag is 0, and "inactive" is left out whatever its flags.
  liste_mail_accounts->construit_menu(&menu, 'mexg', true, false);
  ASSERT_EQ(1, menu.CountItems());
  EXPECT_STREQ("getter", menu.ItemAt(0)->Label());
  const char* name = nullptr;
  ASSERT_EQ(B_OK, menu.ItemAt(0)->Message()->FindString("account_name", &name));
  EXPECT_STREQ("getter", name);
  EXPECT_EQ(uint32('mexg'), menu.ItemAt(0)->Message()->what);
  // With neither kind asked for nothing qualifies, and the old entry is still cleared away.
  liste_mail_accounts->construit_menu(&menu, 'mexg', false, false);
  EXPECT_EQ(0, menu.CountItems());

  // The news accounts fill the news submenus the same way.
  liste_news_accounts = new ParlecNewsAccountsList;
  for (const char* name : {"reader", "poster", "off"}) {
    auto* news = new ParlecNewsAccountData;
    news->account_name = name;
    news->get = std::string(name) != "poster";
    news->put = std::string(name) != "reader";
    news->active = std::string(name) != "off";
    liste_news_accounts->AddItem(news);
  }
  liste_news_accounts->construit_menu(&menu, 'rngm', true, false);
  ASSERT_EQ(1, menu.CountItems());
  EXPECT_STREQ("reader", menu.ItemAt(0)->Label());
  EXPECT_EQ(uint32('rngm'), menu.ItemAt(0)->Message()->what);
  ASSERT_EQ(B_OK, menu.ItemAt(0)->Message()->FindString("account_name", &name));
  EXPECT_STREQ("reader", name);
  // With both flags asked for, either one is enough: "poster" does not get, but it puts, so it
  // joins "reader". "off" has both and stays out because it is not active.
  liste_news_accounts->construit_menu(&menu, 'rnca', true, true);
  ASSERT_EQ(2, menu.CountItems());
  EXPECT_STREQ("poster", menu.ItemAt(1)->Label());
  EXPECT_TRUE(menu.IsEnabled());
}

TEST_F(ParlecAccountsTest, ChoicesListActiveAccountsAndSelectTheDefault) {
  liste_mail_accounts = new ParlecMailAccountsList;
  MakeAccount("home")->par_default = 0;
  MakeAccount("off")->active = 0;
  MakeAccount("work")->par_default = 1;
  {
    AlertScript script;  // no alert expected: the default is active
    ParlecCycle cycle('seam', nullptr);
    liste_mail_accounts->construit_popup(&cycle, true);
    // "off" is skipped, so "work" is record 2 in the list but label 1 in the cycle. The selection
    // has to be the label's position, not the record's.
    ASSERT_EQ(2, cycle.CountLabels());
    char label[256];
    ASSERT_TRUE(cycle.GetLabel(1, label));
    EXPECT_STREQ("work", label);
    EXPECT_EQ(1, cycle.CurrentSelection());
  }

  // The default account disabled: the first label, and the alert only when
  // asked to warn.
  liste_mail_accounts->Find("work")->active = 0;
  for (bool warn : {false, true}) {
    // A new script for each round keeps its count of shown alerts separate: none without the
    // warning, one with it.
    AlertScript script;
    if (warn) script.Expect("The default account is disabled");
    ParlecCycle cycle('seam', nullptr);
    liste_mail_accounts->construit_popup(&cycle, warn);
    ASSERT_EQ(1, cycle.CountLabels());
    EXPECT_EQ(0, cycle.CurrentSelection());
    EXPECT_EQ(warn ? 1u : 0u, script.Shown().size());
  }

  // No enabled account at all, of either kind: the alert says there is
  // none rather than promise a first enabled one.
  liste_mail_accounts->Find("home")->active = 0;
  liste_news_accounts = new ParlecNewsAccountsList;
  // The mail list holds three disabled accounts and the news list holds none at all. Both must end
  // in the same kind of alert and a cycle without labels.
  for (bool mail : {true, false}) {
    AlertScript script;
    script.Expect(mail ? "There is no enabled e-mail account" : "There is no enabled news account");
    ParlecCycle cycle(mail ? 'seam' : 'sean', nullptr);
    if (mail)
      liste_mail_accounts->construit_popup(&cycle, true);
    else
      liste_news_accounts->construit_popup(&cycle, true);
    EXPECT_EQ(0, cycle.CountLabels());
    ASSERT_EQ(1u, script.Shown().size());
    EXPECT_EQ(std::string::npos, script.Shown()[0].find("first enabled account")) << script.Shown()[0];
  }

  auto* news = new ParlecNewsAccountData;
  news->account_name = "usenet";
  liste_news_accounts->AddItem(news);
  // This test gives the news account no default flag itself; as the only label it must be
  // selected.
  ParlecCycle cycle('sean', nullptr);
  liste_news_accounts->construit_popup(&cycle, true);
  ASSERT_EQ(1, cycle.CountLabels());
  EXPECT_EQ(0, cycle.CurrentSelection());
}

// An index outside 0 to 2 leaves the selection alone, so both 4 and -1 keep it at 2. Selecting by
// label reports whether the label exists.
TEST(ParlecCycleTest, IndexBeyondTheLabelsChangesNothing) {
  ParlecCycle cycle(0, nullptr);
  for (const char* label : {"a", "b", "c"}) cycle.AddLabel(label);
  cycle.SetCurrentSelection(int32(2));
  EXPECT_EQ(2, cycle.CurrentSelection());
  cycle.SetCurrentSelection(int32(4));  // the toolkit's cycle would wrap this to 1
  EXPECT_EQ(2, cycle.CurrentSelection());
  cycle.SetCurrentSelection(int32(-1));
  EXPECT_EQ(2, cycle.CurrentSelection());
  EXPECT_TRUE(cycle.SetCurrentSelection("a"));
  EXPECT_EQ(0, cycle.CurrentSelection());
  EXPECT_FALSE(cycle.SetCurrentSelection("z"));
}

TEST_F(ParlecAccountsTest, ImportsThePlatformAccountWithTheNetworkDomain) {
  ASSERT_EQ(B_OK, create_directory("/boot/home/config/settings/Mail", 0755));
  Write("boot/home/config/settings/Mail/mail_settings",
        "POP_USER = joe\nPOP_PASSWORD = pw\nPOP_HOST = pop.example.org\n"
        "REAL_NAME = Joe Bloggs\nREPLY_TO = Joe <joe@example.org>\nSMTP_HOST = smtp.example.org\n");
  Write("boot/home/config/settings/network", "HOSTNAME = box\nDEFAULT_DOMAIN = example.org\nX = 1\n");
  liste_mail_accounts = new ParlecMailAccountsList;
  // The import adds to the list, so a second call appends another record instead of updating the
  // first. That is why the later check reads record 1.
  liste_mail_accounts->init_from_BeOSMail();
  ASSERT_EQ(1, liste_mail_accounts->CountItems());
  ParlecMailAccountData* record = liste_mail_accounts->Record(0);
  EXPECT_STREQ("Main email account", record->account_name.Text());
  EXPECT_STREQ("Joe Bloggs", record->name.Text());
  EXPECT_STREQ("joe", record->account.Text());
  // Just the address between the angle brackets of REPLY_TO is kept, without the name in front of
  // it.
  EXPECT_STREQ("joe@example.org", record->email.Text());
  EXPECT_STREQ("pw", record->password.Text());
  // The settings name no IMAP host, so the POP host is used for that server too.
  EXPECT_STREQ("pop.example.org", record->IMAP_server.Text());
  EXPECT_STREQ("smtp.example.org", record->SMTP_server.Text());
  EXPECT_EQ(30, record->POP3_leave_on_server_days);
  EXPECT_STREQ("None", record->signature.Text());
  EXPECT_STREQ("example.org", record->default_domain.Text());

  // The value is empty but another line follows. Reading must stop at the end of the line, or "X =
  // 1" would be taken for the domain.
  Write("boot/home/config/settings/network", "DEFAULT_DOMAIN = \nX = 1\n");
  liste_mail_accounts->init_from_BeOSMail();
  EXPECT_STREQ("", liste_mail_accounts->Record(1)->default_domain.Text());
}

TEST_F(ParlecAccountsTest, ComposeDescribesAPop3Account) {
  ParlecMailAccountData record;
  record.account_name = "Work";
  record.POP3_server = "pop.example.org";
  record.POP3_delete_after = 1;
  record.POP3_leave_on_server_days = 7;
  record.password = "secret";
  String out;
  record.Compose(&out);
  std::string text = out.Text();
  // Position 0 means the text begins with these lines. The default flag was not set above, so the
  // 1 comes from a new record's initial values, as do the 180 seconds below.
  EXPECT_EQ(0u, text.find("Account Name: Work\n\tDefault : 1\n"));
  EXPECT_NE(std::string::npos, text.find("\tPOP3 server : pop.example.org\n"));
  EXPECT_NE(std::string::npos, text.find("\t\tLeave mail on the server\n"));
  EXPECT_NE(std::string::npos, text.find("\t\tRemove messages from server after : 7 Days\n"));
  EXPECT_NE(std::string::npos, text.find("\tServer timeout : 180 Seconds\n"));
  EXPECT_EQ(std::string::npos, text.find("secret"));
}

TEST_F(ParlecAccountsTest, EveryTruncationOfTheFileLoadsAPrefixAndLosesNothing) {
  liste_mail_accounts = new ParlecMailAccountsList;
  MakeAccount("first")->password = "one";
  MakeAccount("second")->password = "two";
  ASSERT_TRUE(liste_mail_accounts->sauve_liste());
  std::string whole = Read(Settings("ParlecMultiAccounts"));
  // The length stays below the full size, so the second record is always cut and at most one can
  // load. Length 0 covers an empty file, and steps of 7 move the cut through the header and both
  // records.
  for (size_t length = 0; length < whole.size(); length += 7) {
    SCOPED_TRACE(length);
    Write(Settings("ParlecMultiAccounts").substr(1), whole.substr(0, length));
    ParlecMailAccountsList list;
    EXPECT_LE(list.CountItems(), 1);
    if (list.CountItems() == 1) {
      EXPECT_STREQ("first", list.Record(0)->account_name.Text());
    }
    // The list is emptied and read again to show that the first reading did not destroy the file:
    // it is either in place or kept under the other name.
    list.MakeEmpty(true);
    list.charge_liste();  // the file is still there, or kept aside
    EXPECT_TRUE(Exists(Settings("ParlecMultiAccounts")) ||
                Exists(Settings("ParlecMultiAccounts.corrupt")));
    // A copy left from this round would satisfy the check of the next one even if that round lost
    // its file. Removing a file that does not exist is not an error here.
    std::filesystem::remove(Real(Settings("ParlecMultiAccounts.corrupt")));
    list.MakeEmpty(true);
  }
}
