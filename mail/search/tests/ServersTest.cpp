// Mail fetched by POP3 from a dovecot that the test starts is found by
// Subject exactly as notmuch finds the same messages in a copy of the
// server's maildir: words in other case, in encoded and folded subjects,
// after "Re:", and not in the sender or the body.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>

#include "MailServers.h"
#include "ParlecPOP3.h"
#include "SearchTest.h"
#include "TransportTest.h"

namespace {

const char kPassword[] = "Srch-s3cret5";

// The Message-Id of a mail file, or "".
std::string MessageId(const std::string& real)
{
  // Only the header block is searched: the first blank line ends the loop, so an id quoted in a
  // body is not taken. getline leaves the "\r" of a CRLF file, hence the second test.
  std::ifstream in(real, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line == "\r")
      break;
    if (strncasecmp(line.c_str(), "Message-Id:", 11) == 0) {
      const size_t open = line.find('<');
      const size_t close = line.find('>', open);
      if (open != std::string::npos && close != std::string::npos)
        return line.substr(open + 1, close - open - 1);
    }
  }
  return "";
}

// The subject comes as a whole header line, so a caller can pass it folded or encoded. The number
// n makes the id unique, and that id is what pairs a message in both result sets.
std::string Mail(int n, const std::string& subject_line, const std::string& from = "Bob <bob@example.org>",
                 const std::string& body = "hello")
{
  return "From: " + from + "\r\nTo: alice@example.org\r\n" + subject_line +
         "\r\nDate: Mon, 15 Jun 2026 08:00:00 +0000\r\nMessage-Id: <s" + std::to_string(n) +
         "@example.org>\r\n\r\n" + body + "\r\n";
}

}  // namespace

class SearchServersTest : public TransportTest {
protected:
  void SetUp() override
  {
    TransportTest::SetUp();
    dossier_files.SetTo("/boot/home/mail");
  }
  void TearDown() override
  {
    // These are globals, so they are put back before the base fixture ends.
    ParlecSearchLooper::make_window = nullptr;
    dossier_files = BDirectory();
    TransportTest::TearDown();
  }

  // The Message-Ids notmuch finds for a query over the maildir copy.
  std::set<std::string> Notmuch(const std::string& query)
  {
    std::set<std::string> ids;
    // The query stands between single quotes for the shell, so it must not contain one.
    // --output=files prints one path per line.
    const std::string command = "NOTMUCH_CONFIG='" + fNotmuchConfig +
                                "' notmuch search --output=files '" + query + "' 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr)
      return ids;
    char line[4096];
    while (fgets(line, sizeof(line), out) != nullptr) {
      std::string path(line);
      // fgets keeps the line end, which would make MessageId() open a path that does not exist.
      while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
        path.pop_back();
      ids.insert(MessageId(path));
    }
    pclose(out);
    return ids;
  }

  // Indexes a copy of the maildir with notmuch (not the server's own
  // folder, which the server changes).
  bool IndexCopy(const std::string& maildir)
  {
    fCopy = mail_servers::MakeFolder("search-notmuch");
    std::filesystem::copy(maildir, fCopy + "/mail", std::filesystem::copy_options::recursive);
    fNotmuchConfig = fCopy + "/config";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // notmuch reads it. With exclude_tags empty, no message is hidden from a search by its tag.
    std::ofstream(fNotmuchConfig) << "[database]\npath=" << fCopy
                                  << "/mail\n[user]\nname=Alice\nprimary_email=alice@example.org\n"
                                     "[new]\ntags=\n[search]\nexclude_tags=\n";
    const std::string command = "NOTMUCH_CONFIG='" + fNotmuchConfig + "' notmuch new >/dev/null 2>&1";
    return system(command.c_str()) == 0;
  }

  // Both are set by IndexCopy(), which must run before Notmuch().
  std::string fCopy;
  std::string fNotmuchConfig;
};

TEST_F(SearchServersTest, FetchedMailIsFoundAsNotmuchFindsIt)
{
  if (!DovecotServer::Available() || access("/usr/bin/notmuch", X_OK) != 0)
    GTEST_SKIP() << "dovecot or notmuch is not installed (tools/setup installs them)";
  DovecotServer dovecot;
  dovecot.AddUser("alice", kPassword);
  // "invoice" stands in the subjects of 1 to 5 and 9; 7 and 8 have it only in the sender or the
  // body and must stay out.
  const std::vector<std::string> mails = {
      Mail(1, "Subject: Invoice for June"),
      Mail(2, "Subject: Re: invoice for June"),
      Mail(3, "Subject: INVOICE overdue"),
      Mail(4, "Subject: =?UTF-8?Q?Invoice_f=C3=BCr_M=C3=A4rz?="),
      Mail(5, "Subject: Quarterly numbers and the\r\n invoice folded"),
      Mail(6, "Subject: Meeting on Friday"),
      Mail(7, "Subject: Lunch", "Invoice Desk <invoice@example.org>"),
      Mail(8, "Subject: Nothing here", "Bob <bob@example.org>", "the invoice is in the body"),
      Mail(9, "Subject: meeting notes, invoice attached"),
      Mail(10, "Subject: =?UTF-8?B?UmU6IE1lZXRpbmcgbWludXRlcw==?="),
  };
  for (const std::string& text : mails)
    dovecot.AddMessage("alice", text);
  // The copy is taken before the server starts, so it holds the messages as they were added.
  ASSERT_TRUE(IndexCopy(dovecot.Maildir("alice")));
  ASSERT_TRUE(dovecot.Start()) << dovecot.Log();
  AddAccount("home", dovecot.Port(), 0, "alice", kPassword);

  ParlecPOP3 client("home", nullptr);
  client.charge_parametres();
  int32 fetched = -1;
  // Each step runs only if the one before it succeeded; otherwise fetched stays -1 and the count
  // check below fails.
  if (client.start_connection() && client.capa() && client.authorization() && client.listage() &&
      client.purge_serveur_avant())
    fetched = client.recuperation();
  client.quit();
  ASSERT_TRUE(SyncLooper(looper_mail));
  ASSERT_EQ((int32)mails.size(), fetched);
  ASSERT_EQ(mails.size(), Files(kIn).size());

  for (const char* word : {"invoice", "meeting", "june", "lunch"}) {
    const std::set<std::string> theirs = Notmuch(std::string("subject:") + word);
    bool query = false;
    std::multiset<std::string> names =
        SearchTest::Run(SearchTest::SearchMessage({{4, 2, 0, word}}, {"in"}), &query);
    std::set<std::string> ours;
    // The two sides name their files differently, so they are compared by Message-Id.
    for (const std::string& name : names)
      ours.insert(MessageId(Real(std::string(kIn) + "/" + name)));
    EXPECT_FALSE(theirs.empty()) << word;
    EXPECT_EQ(theirs, ours) << word;
    // A message found twice, or two files without an id, would make the set smaller than the list
    // of names.
    EXPECT_EQ(names.size(), ours.size()) << word;
    EXPECT_TRUE(query) << word;
  }
  std::error_code ignored;
  std::filesystem::remove_all(fCopy, ignored);
}
