// Speed of the composer's recipient work, run by hand, over a contact index
// of 10,000 contacts (three addresses each) in 200 groups:
//
// - BM_AutoComplete: one entry completed to its contact (aim: under 50 ms);
// - BM_StoredList: the stored address list of a field of 50 recipients,
//   nicknames, groups and plain addresses mixed (aim: under 10 ms);
// - BM_NewComposer: a new composer from its constructor to its first
//   update handled (aim: under 150 ms);
// - BM_ReplyQuoting1MB: a reply to a message of 1 MB of text, quoted, with
//   its phrase, from its constructor to its first update handled (aim:
//   under 200 ms).
//
// The "load1" counter is the machine's one-minute load average at the end
// of each benchmark: the machine is shared, so figures are read against it.
// links: parlec_windows
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "AddressBookList.h"
#include "AdressesList.h"
#include "BenchLoad.h"
#include "ComposerBenchRoot.h"
#include "Entry.h"
#include "FavoriteList.h"
#include "Messenger.h"
#include "Node.h"
#include "NodeInfo.h"
#include "ParlecDestString.h"
#include "ParlecGlobals.h"
#include "ParlecMail.h"
#include "ParlecWriter_Window.h"
#include "PathMapping.h"
#include "Preferences.h"
#include "QVContainer.h"
#include "QVWindow.h"
#include "TypeConstants.h"

namespace {

const int kContacts = 10000;
const int kGroups = 200;

std::string Number(int i)
{
  char text[16];
  snprintf(text, sizeof(text), "%05d", i);
  return text;
}

class Scene : public ComposerBenchRoot {
public:
  static Scene& Get()
  {
    static Scene scene;
    return scene;
  }

  QVWindow* window = nullptr;
  ParlecDestString* field = nullptr;

  ~Scene()
  {
    if (window->Lock())
      window->Quit();
  }

private:
  Scene() : ComposerBenchRoot("application/x-vnd.Parlec-composer-bench", "composer-bench")
  {
    std::filesystem::create_directories(PathMapping::ToReal("/boot/home/people"));
    dossier_adresses.SetTo("/boot/home/people");
    liste_addressbook = new AddressBookList;
    liste_favorite = new FavoriteList;
    liste_adresse = new AdressesList;
    for (int i = 0; i < kContacts; i++) {
      std::string n = Number(i);
      std::string path = "/boot/home/people/user" + n;
      { std::ofstream(PathMapping::ToReal(path)) << ""; }
      BNode node(path.c_str());
      std::string nickname = "user" + n;
      std::string emails = "p" + n + "@a.org,w" + n + "@b.org,h" + n + "@c.org";
      std::string group = "group" + Number(i % kGroups);
      node.WriteAttr("META:nickname", B_STRING_TYPE, 0, nickname.c_str(), nickname.size() + 1);
      node.WriteAttr("META:email", B_STRING_TYPE, 0, emails.c_str(), emails.size() + 1);
      node.WriteAttr("META:group", B_STRING_TYPE, 0, group.c_str(), group.size() + 1);
      BNodeInfo(&node).SetType("application/x-person");
      entry_ref ref;
      BEntry(path.c_str()).GetRef(&ref);
      liste_adresse->ajouter(&ref, "");
    }
    window = new QVWindow(QVRect<int32>(50, 50, 650, 90), "bench", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
                          0, B_CURRENT_WORKSPACE);
    field = new ParlecDestString(2);
    auto* container = new QVContainer(QVRect<int32>(0, 0, 600, 40), "view");
    container->SetContent(field);
    window->AddChild(container);
    window->Show();
  }
};

void BM_AutoComplete(benchmark::State& state)
{
  Scene& scene = Scene::Get();
  scene.window->Lock();
  for (auto _ : state) {
    scene.field->SetText("user04321", false);
    scene.field->completed = false;
    scene.field->auto_complete(false);
  }
  if (std::string(scene.field->Text()) != "user04321 <p04321@a.org>")
    state.SkipWithError("completed to something else");
  scene.window->Unlock();
  ReportLoad(state);
}
BENCHMARK(BM_AutoComplete)->Unit(benchmark::kMillisecond);

void BM_StoredList(benchmark::State& state)
{
  Scene& scene = Scene::Get();
  std::string text;
  for (int i = 0; i < 50; i++) {
    if (!text.empty())
      text += ",";
    text += i % 3 == 0 ? "user" + Number(i * 97) : i % 3 == 1 ? "group" + Number(i) : "x" + Number(i) + "@y.org";
  }
  scene.window->Lock();
  scene.field->SetText(text.c_str(), false);
  String out;
  int32 count = 0;
  for (auto _ : state)
    scene.field->chaine_dest(&out, &count, true);
  if (count != 50)
    state.SkipWithError("wrong count");
  scene.window->Unlock();
  ReportLoad(state);
}
BENCHMARK(BM_StoredList)->Unit(benchmark::kMillisecond);

void BM_NewComposer(benchmark::State& state)
{
  Scene::Get();
  for (auto _ : state) {
    auto* composer = new ParlecWriter_Window(0, false);
    // The reply comes once the window handled what was queued before it,
    // its first update included.
    BMessage reply;
    BMessenger(composer).SendMessage(B_PULSE, &reply);
    state.PauseTiming();
    if (composer->Lock())
      composer->Quit();
    state.ResumeTiming();
  }
  ReportLoad(state);
}
BENCHMARK(BM_NewComposer)->Unit(benchmark::kMillisecond);

void BM_ReplyQuoting1MB(benchmark::State& state)
{
  Scene::Get();
  const char* path = "/boot/home/big-message";
  {
    std::string text = "From: Ann Lee <ann@ex.com>\r\nTo: me@ex.com\r\nSubject: big\r\n\r\n";
    const std::string line = "The quick brown fox jumps over the lazy dog, again and again and again.\r\n";
    while (text.size() < (1u << 20))
      text += line;
    std::ofstream(PathMapping::ToReal(path), std::ios::binary) << text;
  }
  entry_ref ref;
  BEntry(path).GetRef(&ref);
  {
    ParlecMail mail(&ref);
    mail.re_parse(true);
  }
  preferences->include_sender_message = 1;
  preferences->quote_message = 1;
  preferences->include_headers_reply = 2;
  preferences->reply_phrase = "%n wrote:";
  preferences->alert_reply_sender_all = 1;
  for (auto _ : state) {
    auto* composer = new ParlecWriter_Window(0, ref, -1, -1, 1, 0, nullptr);
    BMessage reply;
    BMessenger(composer).SendMessage(B_PULSE, &reply);
    state.PauseTiming();
    if (composer->Lock())
      composer->Quit();
    state.ResumeTiming();
  }
  ReportLoad(state);
}
BENCHMARK(BM_ReplyQuoting1MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
