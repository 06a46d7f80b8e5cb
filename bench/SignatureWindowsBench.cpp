// Speed of the signature and stationery managers, run by hand:
//
// - BM_StationeryReload: the stationery list of 500 message files loaded
//   from its folder and the four shared stationery menus rebuilt from it
//   (aim: under 200 ms);
// - BM_SignatureManagerShow: the signature manager over 1,000 signatures
//   refilled, shown and drawn, up to its first update handled (aim: under
//   16 ms).
//
// The "load1" counter is the machine's one-minute load average at the end
// of each benchmark: the machine is shared, so figures are read against it.
// links: parlec_windows
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchLoad.h"
#include "Entry.h"
#include "HeadlessApplication.h"
#include "Menu.h"
#include "Messenger.h"
#include "ParlecGlobals.h"
#include "ParlecMail.h"
#include "ParlecSignatures.h"
#include "ParlecSignaturesWindow.h"
#include "PathMapping.h"
#include "Preferences.h"
#include "QVPreferences.h"

namespace {

const int kStationery = 500;
const int kSignatures = 1000;
const char* kSettings = "/boot/home/config/settings/Vandoral/Parlec";
const char* kFolder = "/boot/home/config/settings/Vandoral/Parlec/ParlecBox/Stationery";

class Scene {
public:
  static Scene& Get()
  {
    static Scene scene;
    return scene;
  }

  ParlecSignaturesWindow* manager = nullptr;

  ~Scene()
  {
    if (manager->Lock()) {
      on_quitte = true;
      manager->Quit();
    }
    StopHeadlessApplication();
    PathMapping::SetRootForTesting(nullptr);
    std::filesystem::remove_all(fRoot);
  }

private:
  Scene()
  {
    HeadlessApplication("application/x-vnd.Parlec-signatures-bench");
    char pattern[] = "/tmp/signatures-bench-XXXXXX";
    fRoot = mkdtemp(pattern);
    PathMapping::SetRootForTesting(fRoot.c_str());
    preferences = new Preferences;
    qv_preferences = new QVPreferences();
    std::filesystem::create_directories(PathMapping::ToReal(kFolder));
    dossier_settings.SetTo(kSettings);
    dossier_stationery.SetTo(kFolder);
    for (int i = 0; i < kStationery; i++) {
      char name[32];
      snprintf(name, sizeof(name), "stationery%03d", i);
      std::string path = std::string(kFolder) + "/" + name;
      std::ofstream(PathMapping::ToReal(path)) << "Subject: s\r\n\r\nbody\r\n";
      entry_ref ref;
      BEntry(path.c_str()).GetRef(&ref);
      ParlecMail mail(&ref);
      mail.set_name(name);
    }
    liste_stationery = new StationeryList;
    liste_signatures = new SignaturesList;
    for (int i = 0; i < kSignatures; i++) {
      std::string name = "signature " + std::to_string(i);
      liste_signatures->ajouter(new SignatureData(name.c_str(), "Ann\nExample Ltd", 0, 1));
    }
    manager = new ParlecSignaturesWindow();
  }

  std::string fRoot;
};

void BM_StationeryReload(benchmark::State& state)
{
  Scene::Get();
  BMenu menus[4] = {BMenu("new"), BMenu("reply"), BMenu("forward"), BMenu("redirect")};
  const uint32 codes[4] = {'nmwi', 'rmwi', 'fmaw', 'rdmw'};
  for (auto _ : state) {
    liste_stationery->charge_liste();
    for (int i = 0; i < 4; i++)
      liste_stationery->update_menu(&menus[i], codes[i]);
  }
  if (menus[3].CountItems() != kStationery)
    state.SkipWithError("wrong menu");
  ReportLoad(state);
}
BENCHMARK(BM_StationeryReload)->Unit(benchmark::kMillisecond);

void BM_SignatureManagerShow(benchmark::State& state)
{
  Scene& scene = Scene::Get();
  for (auto _ : state) {
    scene.manager->Show();
    // The reply comes once the window handled what was queued before it,
    // its update included.
    BMessage reply;
    BMessenger(scene.manager).SendMessage(B_PULSE, &reply);
    state.PauseTiming();
    if (scene.manager->Lock()) {
      scene.manager->Hide();
      scene.manager->Unlock();
    }
    state.ResumeTiming();
  }
  ReportLoad(state);
}
BENCHMARK(BM_SignatureManagerShow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
