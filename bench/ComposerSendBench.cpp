// links: parlec_windows parlec_transport_test_servers
// Speed of the composer's save and send, run by hand:
// - BM_SaveWith100MBAttached: `sauve_message` of a composer with five 20 MB
//   files attached (aim: under 50 ms; nothing is encoded at save);
// - BM_SendLargeAgainstMsmtp: a mail with one 20 MB attachment, from
//   `envoi_message(true)` to its last byte stored by the transport tests'
//   aiosmtpd (the checks, the save, the MIME encoding and the SMTP session
//   the connections looper's sending thread runs), against msmtp sending the
//   same wire file to the same server in the same run (aim: ours / msmtp
//   at most 1.2).
// The "load1" counter is the machine's one-minute load average at the end
// of each benchmark: the machine is shared, so figures are read against it.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BenchLoad.h"
#include "Entry.h"
#include "File.h"
#include "HeadlessApplication.h"
#include "MailBenchPeers.h"
#include "MailServers.h"
#include "ParlecAccounts.h"
#include "ParlecDestString.h"
#include "ParlecEnclosuresList.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecMail.h"
#include "ParlecSMTP.h"
#include "ParlecWriterGadgets.h"
#include "ParlecWriter_Window.h"
#include "PathMapping.h"
#include "Preferences.h"
#include "QVPreferences.h"

namespace {

using Clock = std::chrono::steady_clock;
const size_t kFileSize = 20 * 1024 * 1024;

class Scene {
public:
  static Scene& Get()
  {
    static Scene scene;
    return scene;
  }

  SmtpServer server;
  bool ready = false;
  std::vector<entry_ref> files;

  ~Scene()
  {
    StopHeadlessApplication();
    PathMapping::SetRootForTesting(nullptr);
    std::filesystem::remove_all(fRoot);
  }

  // A composer to bob with a subject, a body and the files attached.
  ParlecWriter_Window* Composer(int32 count)
  {
    auto* window = new ParlecWriter_Window(0, false);
    window->Lock();
    window->to_field->SetText("bob@example.net", false);
    window->subject_field->SetText("Files", false);
    window->text_view->SetText("The files.\n");
    for (int32 i = 0; i < count; i++)
      window->enclosures_view->enclosures_list->AddRef(&files[size_t(i)], 0, true);
    return window;
  }

  void ClearOut()
  {
    for (auto& item : std::filesystem::directory_iterator(PathMapping::ToReal("/boot/home/mail/out")))
      std::filesystem::remove(item.path());
  }

private:
  Scene()
  {
    HeadlessApplication("application/x-vnd.Parlec-composer-send-bench");
    char pattern[] = "/tmp/composer-send-bench-XXXXXX";
    fRoot = mkdtemp(pattern);
    PathMapping::SetRootForTesting(fRoot.c_str());
    preferences = new Preferences;
    preferences->no_subject = 0;
    preferences->no_body = 0;
    qv_preferences = new QVPreferences();
    for (const char* folder : {"/boot/home/mail/out", "/boot/home/files"})
      std::filesystem::create_directories(PathMapping::ToReal(folder));
    dossier_outbox.SetTo("/boot/home/mail/out");
    liste_hierarchique = new ParlecHierarchieList;
    liste_hierarchique->ajouter("out", 0);
    std::mt19937_64 random(78);
    std::vector<uint64> block(kFileSize / 8);
    for (int i = 0; i < 5; i++) {
      for (uint64& word : block)
        word = random();
      std::string path = "/boot/home/files/file" + std::to_string(i) + ".bin";
      std::ofstream(PathMapping::ToReal(path), std::ios::binary)
          .write(reinterpret_cast<const char*>(block.data()), std::streamsize(kFileSize));
      entry_ref ref;
      BEntry(path.c_str()).GetRef(&ref);
      files.push_back(ref);
    }
    ready = SmtpServer::Available() && server.Start("alice", "Bench-s3cret");
    liste_mail_accounts = new ParlecMailAccountsList;
    auto* account = new ParlecMailAccountData;
    account->account_name = "home";
    account->name = "Alice";
    account->email = "alice@example.org";
    account->SMTP_server = "127.0.0.1";
    account->SMTP_port = uint16(server.Port());
    account->timeout = 60;
    liste_mail_accounts->AddItem(account);
    liste_news_accounts = new ParlecNewsAccountsList;
  }

  std::string fRoot;
};

void BM_SaveWith100MBAttached(benchmark::State& state)
{
  Scene& scene = Scene::Get();
  for (auto _ : state) {
    ParlecWriter_Window* window = scene.Composer(5);
    auto start = Clock::now();
    const bool saved = window->sauve_message(false, false, nullptr, nullptr, nullptr);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    window->Quit();
    if (!saved)
      state.SkipWithError("not saved");
    scene.ClearOut();
  }
  ReportLoad(state);
}
BENCHMARK(BM_SaveWith100MBAttached)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_SendLargeAgainstMsmtp(benchmark::State& state)
{
  Scene& scene = Scene::Get();
  if (!scene.ready) {
    state.SkipWithError("aiosmtpd did not start");
    return;
  }
  const std::string wire = PathMapping::ToReal("/boot/home/wire.eml");
  Clock::duration ours{}, msmtp{}, composer{};
  for (auto _ : state) {
    size_t before = scene.server.Messages().size();
    ParlecWriter_Window* window = scene.Composer(1);
    auto start = Clock::now();
    window->envoi_message(true);
    composer += Clock::now() - start;
    // What the connections looper's sending thread does with the file.
    entry_ref saved = *window->message_ref;
    ParlecSMTP client("home", nullptr);
    client.charge_parametres();
    bool sent = client.start_connection() && client.hello(0) && client.reset(true) && client.send_now(&saved);
    client.quit();
    ours += Clock::now() - start;
    window->Unlock();
    if (!sent || scene.server.Messages().size() != before + 1) {
      state.SkipWithError("not delivered");
      return;
    }
    // The same wire text, written outside the timing, sent by msmtp.
    {
      std::ofstream(wire, std::ios::binary) << scene.server.Messages().back().text;
    }
    start = Clock::now();
    mail_bench::Run({"msmtp", "--host=127.0.0.1", "--port=" + std::to_string(scene.server.Port()), "--auth=off",
                     "--tls=off", "--from=alice@example.org", "bob@example.net"},
                    wire);
    msmtp += Clock::now() - start;
    scene.ClearOut();
  }
  const double passes = double(state.iterations());
  state.counters["ours_ms"] = std::chrono::duration<double, std::milli>(ours).count() / passes;
  // The checks and the save alone; the rest is the SMTP session with the
  // MIME encoding.
  state.counters["composer_ms"] = std::chrono::duration<double, std::milli>(composer).count() / passes;
  state.counters["msmtp_ms"] = std::chrono::duration<double, std::milli>(msmtp).count() / passes;
  state.counters["ratio_msmtp"] =
      std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(msmtp).count();
  ReportLoad(state);
}
BENCHMARK(BM_SendLargeAgainstMsmtp)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
