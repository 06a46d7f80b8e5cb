// links: parlec_transport parlec_transport_test_servers
// Speed of the mail transport against the programs a user would run instead,
// on the transport tests' own servers over loopback, in the same run:
// - POP3: 10,000 generated messages (median 8 KB) from dovecot into "in"
//   (message files, fetched-message records, summaries), by a check of the
//   connection scheduler, against fetchmail --all --keep --bsmtp (a private
//   rc file) and against curl fetching every message over one connection;
//   one 20 MB message against curl;
// - SMTP: 1,000 pending messages sent by 'sepm' to aiosmtpd, against curl
//   and msmtp started once per message file; one 20 MB message against curl.
// PARLEC_TRANSPORT_BENCH_MESSAGES sets another number of POP3 messages.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "HeadlessApplication.h"
#include "MailList.h"
#include "MailServers.h"
#include "Messenger.h"
#include "ParlecAccounts.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecMail.h"
#include "ParlecMailLooper.h"
#include "ParlecTransportServices.h"
#include "PathMapping.h"
#include "MailBenchPeers.h"
#include "PeerRatio.h"
#include "Preferences.h"
// The filters looper the tests record with, in place of the filters engine.
#include "../mail/transport/tests/ParlecFiltersRecorder.h"

namespace {

using Clock = std::chrono::steady_clock;
const char kPassword[] = "bench-pw";

int Messages()
{
  const char* text = getenv("PARLEC_TRANSPORT_BENCH_MESSAGES");
  return text != nullptr ? atoi(text) : 10000;
}

using mail_bench::Generated;
using mail_bench::Run;

// Returns once the looper has handled what was posted to it before.
void SyncLooper(BLooper* looper)
{
  if (looper == nullptr)
    return;
  BMessage reply;
  BMessenger(looper).SendMessage(B_PULSE, &reply);
}

bool Running(bool* flag)
{
  std::lock_guard<std::mutex> hold(transfer_lock());
  return *flag;
}

// The servers, the virtual root and the mail client's lists, made once.
class Harness {
public:
  static Harness& Get()
  {
    static Harness harness;
    return harness;
  }

  bool Ready() const { return fReady; }
  int Pop3Port() const { return fDovecot.Port(); }
  int SmtpPort() const { return fSmtp.Port(); }
  const std::string& Work() const { return fWork; }
  int Count() const { return fCount; }

  // Empties "in" and the fetched-message database.
  void ClearInbox()
  {
    SyncLooper(looper_mail);
    std::error_code error;
    for (auto& item : std::filesystem::directory_iterator(PathMapping::ToReal("/boot/home/mail/in"), error))
      std::filesystem::remove(item.path(), error);
    liste_mails->MakeEmpty(static_cast<const char*>(nullptr));
    delete liste_hierarchique;
    liste_hierarchique = new ParlecHierarchieList;
    liste_hierarchique->ajouter("in", 0);
    liste_hierarchique->ajouter("out", 0);
  }

  // A check of one account through the scheduler, until its messages are
  // finished by the incoming-mail looper.
  // Answers how long the session itself took (until the check ended).
  Clock::duration Check(const char* account)
  {
    auto start = Clock::now();
    BMessage check('chek');
    check.AddString("account_name", account);
    looper_connection->PostMessage(&check);
    SyncLooper(looper_connection);
    while (Running(&check_mail_en_cours))
      snooze(2000);
    Clock::duration session = Clock::now() - start;
    SyncLooper(looper_connection);
    SyncLooper(looper_mail);
    return session;
  }

  void Send()
  {
    looper_connection->PostMessage('sepm');
    SyncLooper(looper_connection);
    while (Running(&send_mail_en_cours))
      snooze(2000);
    SyncLooper(looper_connection);
  }

  // The pending messages of "out" made waiting again.
  void Requeue()
  {
    for (const entry_ref& ref : fOutgoing) {
      ParlecMail mail(&ref);
      mail.set_status(3);
    }
  }

  // Makes `count` pending messages of `size` bytes for the account, and
  // their wire copies for the peers; only those are waiting afterwards.
  void Queue(const char* account, int count, size_t size)
  {
    std::error_code error;
    for (auto& item : std::filesystem::directory_iterator(PathMapping::ToReal("/boot/home/mail/out"), error))
      std::filesystem::remove(item.path(), error);
    fOutgoing.clear();
    fWire.clear();
    std::filesystem::create_directories(fWork + "/wire");
    std::string body;
    while (body.size() < size)
      body += "A line of the message to send, as mail text runs, " + std::to_string(body.size()) + "\n";
    for (int i = 0; i < count; i++) {
      std::string name = std::string(account) + "-" + std::to_string(i);
      ParlecMail mail(BDirectory("/boot/home/mail/out"), name.c_str());
      mail.set_account(account);
      mail.set_from("carol@example.org");
      mail.set_to("dave@example.net", false, false);
      mail.set_subject(name.c_str());
      mail.set_encoding('iso1');
      mail.add_content_bloc(body.data(), static_cast<uint32>(body.size()), kParlecTextBloc,
                            "text/plain", 'iso1');
      mail.creer_MIME(mail.get_bfile(), false);
      mail.re_parse(true);
      mail.set_status(3);
      fOutgoing.push_back(mail.GetRef());
      std::string wire = fWork + "/wire/" + name + ".eml";
      BFile file(wire.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
      mail.creer_MIME(&file, true);
      fWire.push_back(wire);
    }
  }

  const std::vector<std::string>& Wire() const { return fWire; }

private:
  Harness()
  {
    char pattern[] = "/tmp/transport-bench-XXXXXX";
    fWork = mkdtemp(pattern);
    fCount = Messages();
    HeadlessApplication("application/x-vnd.Vandoral-TransportBench");
    PathMapping::SetRootForTesting((fWork + "/root").c_str());
    std::filesystem::create_directories(fWork + "/root/boot");
    create_directory("/boot/home/config/settings/Vandoral/Parlec", 0700);
    create_directory("/boot/home/mail/in", 0700);
    create_directory("/boot/home/mail/out", 0700);
    dossier_settings.SetTo("/boot/home/config/settings/Vandoral/Parlec");
    dossier_inbox.SetTo("/boot/home/mail/in");
    dossier_outbox.SetTo("/boot/home/mail/out");
    preferences = new Preferences;
    preferences->check_mail_every = 0;
    liste_mails = new MailList;
    liste_mail_accounts = new ParlecMailAccountsList;
    liste_hierarchique = new ParlecHierarchieList;
    looper_filtres = new ParlecFiltersRecorder;
    // No composer of this run holds a message waiting to be sent.
    transport_services().composer_has = [](const entry_ref*) { return false; };
    looper_mail = new ParlecMailLooper;
    looper_connection = new ParlecConnectionsLooper;

    fDovecot.AddUser("alice", kPassword);
    fDovecot.AddUser("big", kPassword);
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> sizes(2000, 14000);  // median 8 KB
    for (int i = 1; i <= fCount; i++)
      fDovecot.AddMessage("alice", Generated(i, sizes(random)));
    fDovecot.AddMessage("big", Generated(0, 20 * 1024 * 1024));
    fReady = fDovecot.Start() && fSmtp.Start("carol", kPassword);
    for (const char* name : {"alice", "big"}) {
      auto* account = new ParlecMailAccountData;
      account->account_name = name;
      account->account = name;
      account->password = kPassword;
      account->email = "carol@example.org";
      account->POP3_server = account->SMTP_server = "127.0.0.1";
      account->POP3_port = static_cast<int16>(fDovecot.Port());
      account->SMTP_port = static_cast<int16>(fSmtp.Port());
      account->SMTP_esmtp = 1;
      account->message_limit = 0;
      account->timeout = 120;
      liste_mail_accounts->AddItem(account);
    }
    ClearInbox();
  }

  ~Harness()
  {
    looper_connection->safe_quit();
    looper_mail->safe_quit();
    StopHeadlessApplication();
    PathMapping::SetRootForTesting(nullptr);
    std::error_code error;
    std::filesystem::remove_all(fWork, error);
  }

  std::string fWork;
  int fCount = 0;
  bool fReady = false;
  DovecotServer fDovecot;
  SmtpServer fSmtp;
  std::vector<entry_ref> fOutgoing;
  std::vector<std::string> fWire;
};

// fetchmail's rc file, private as it wants it.
std::string FetchmailRc(Harness& harness, const char* user)
{
  std::string rc = harness.Work() + "/fetchmailrc";
  std::ofstream(rc) << "set no syslog\npoll 127.0.0.1 service " << harness.Pop3Port()
                    << " protocol pop3 user " << user << " password \"" << kPassword
                    << "\" sslproto '' no mimedecode\n";
  chmod(rc.c_str(), 0600);
  return rc;
}

// curl fetching messages 1 to count over one connection.
std::string CurlPop3Config(Harness& harness, const char* user, int count)
{
  std::string config = harness.Work() + "/curl-pop3.conf";
  std::filesystem::create_directories(harness.Work() + "/curl");
  std::ofstream out(config);
  out << "user = \"" << user << ":" << kPassword << "\"\n";
  for (int i = 1; i <= count; i++)
    out << "url = \"pop3://127.0.0.1:" << harness.Pop3Port() << "/" << i << "\"\noutput = \""
        << harness.Work() << "/curl/" << i << "\"\n";
  return config;
}

void BM_Pop3CheckAgainstFetchmailAndCurl(benchmark::State& state)
{
  Harness& harness = Harness::Get();
  if (!harness.Ready()) {
    state.SkipWithError("the servers did not start");
    return;
  }
  std::string rc = FetchmailRc(harness, "alice");
  std::string bsmtp = harness.Work() + "/fetchmail.bsmtp";
  std::string config = CurlPop3Config(harness, "alice", harness.Count());
  // A mailbox's first session has the server move each message from new/
  // to cur/ and mark it seen as it is read, which no later session does
  // again: one untimed session first, so that each program timed meets the
  // mailbox as every check after the first does.
  Run({"curl", "-s", "--config", config});
  Clock::duration ours{}, fetchmail{}, curl{}, session{};
  for (auto _ : state) {
    harness.ClearInbox();
    auto start = Clock::now();
    session += harness.Check("alice");
    ours += Clock::now() - start;

    std::filesystem::remove(bsmtp);
    start = Clock::now();
    Run({"fetchmail", "--all", "--keep", "--bsmtp", bsmtp, "-f", rc, "--idfile",
         harness.Work() + "/fetchids", "--nosyslog", "--silent"});
    fetchmail += Clock::now() - start;

    start = Clock::now();
    Run({"curl", "-s", "--config", config});
    curl += Clock::now() - start;
  }
  int32 files = static_cast<int32>(std::distance(
      std::filesystem::directory_iterator(PathMapping::ToReal("/boot/home/mail/in")),
      std::filesystem::directory_iterator()));
  state.counters["messages"] = files;
  state.counters["records"] = liste_mails->CountItems();
  ReportPeerRatio(state, ours, fetchmail, "fetchmail_ms");
  const double passes = static_cast<double>(state.iterations());
  // The session alone, before the incoming-mail looper has finished.
  state.counters["session_ms"] = std::chrono::duration<double, std::milli>(session).count() / passes;
  state.counters["curl_ms"] = std::chrono::duration<double, std::milli>(curl).count() / passes;
  state.counters["ratio_curl"] =
      std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(curl).count();
}
BENCHMARK(BM_Pop3CheckAgainstFetchmailAndCurl)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Pop3LargeMessageAgainstCurl(benchmark::State& state)
{
  Harness& harness = Harness::Get();
  if (!harness.Ready()) {
    state.SkipWithError("the servers did not start");
    return;
  }
  std::string config = CurlPop3Config(harness, "big", 1);
  Clock::duration ours{}, curl{};
  for (auto _ : state) {
    harness.ClearInbox();
    auto start = Clock::now();
    harness.Check("big");
    ours += Clock::now() - start;
    start = Clock::now();
    Run({"curl", "-s", "--config", config});
    curl += Clock::now() - start;
  }
  ReportPeerRatio(state, ours, curl, "curl_ms");
}
BENCHMARK(BM_Pop3LargeMessageAgainstCurl)->Iterations(3)->Unit(benchmark::kMillisecond);

void SendAgainstPeers(benchmark::State& state, int count, size_t size, bool msmtp)
{
  Harness& harness = Harness::Get();
  if (!harness.Ready()) {
    state.SkipWithError("the servers did not start");
    return;
  }
  harness.Queue("alice", count, size);
  std::string port = std::to_string(harness.SmtpPort());
  Clock::duration ours{}, curl{}, other{};
  for (auto _ : state) {
    harness.Requeue();
    auto start = Clock::now();
    harness.Send();
    ours += Clock::now() - start;

    start = Clock::now();
    for (const std::string& file : harness.Wire())
      Run({"curl", "-s", "smtp://127.0.0.1:" + port, "--mail-from", "carol@example.org",
           "--mail-rcpt", "dave@example.net", "--upload-file", file});
    curl += Clock::now() - start;

    if (msmtp) {
      start = Clock::now();
      for (const std::string& file : harness.Wire())
        Run({"msmtp", "--host=127.0.0.1", "--port=" + port, "--auth=off", "--tls=off",
             "--from=carol@example.org", "dave@example.net"},
            file);
      other += Clock::now() - start;
    }
  }
  ReportPeerRatio(state, ours, curl, "curl_ms");
  if (msmtp) {
    const double passes = static_cast<double>(state.iterations());
    state.counters["msmtp_ms"] = std::chrono::duration<double, std::milli>(other).count() / passes;
    state.counters["ratio_msmtp"] =
        std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(other).count();
  }
}

void BM_SmtpPendingAgainstCurlAndMsmtp(benchmark::State& state)
{
  SendAgainstPeers(state, 1000, 4000, true);
}
BENCHMARK(BM_SmtpPendingAgainstCurlAndMsmtp)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SmtpLargeMessageAgainstCurl(benchmark::State& state)
{
  SendAgainstPeers(state, 1, 20 * 1024 * 1024, false);
}
BENCHMARK(BM_SmtpLargeMessageAgainstCurl)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
