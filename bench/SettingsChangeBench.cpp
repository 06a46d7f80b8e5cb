// links: tessaline tessaline_gallery_content
// A toolkit program's reaction to the configuration program's
// settings-changed message ('fAPL'): the application reads the settings
// file again and passes the message to its window, which lays out and draws
// the gallery's content anew. The time runs until the window has handled
// and drawn everything the message caused. The settings file is one as the
// configuration program writes it, in a virtual root of the benchmark's own.
// Aim: under 20 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "AppDefs.h"
#include "Display.h"
#include "GalleryContent.h"
#include "Message.h"
#include "Messenger.h"
#include "PathMapping.h"
#include "QVApplication.h"
#include "QVContainer.h"
#include "QVPreferences.h"
#include "QVWindow.h"

namespace {

void SyncWindow(BWindow* window)
{
  BMessage reply;
  BMessenger(nullptr, window).SendMessage(B_PULSE, &reply);
}

const char* const kSettingsText =
  "LOOK = BeOS\nBEOS = 1\nLANGUAGE = english\nBUBBLEHELPUSED = 1\n"
  "BUBBLEHELPTIME = 2000000\nMOUSEHOLDTIME = 30000\n"
  "QV_PEN_BG_LOW = 210,210,210,255\nQV_PEN_BG_MED = 210,210,210,255\n"
  "QV_PEN_BG_HIGH = 210,210,210,255\nQV_PEN_BG_EDIT = 255,255,255,255\n"
  "QV_PEN_BG_READ = 255,255,255,255\nQV_PEN_BG_LIST = 255,255,255,255\n"
  "QV_PEN_BG_BUTTON = 230,230,230,255\nQV_PEN_BG_SLIDER = 200,200,200,255\n"
  "QV_PEN_BG_SELECTED = 140,140,140,255\nQV_PEN_TEXT = 0,0,0,255\n"
  "QV_PEN_DISABLEDTEXT = 150,150,150,255\nQV_PEN_TEXT_BG_CURSOR = 140,140,140,255\n"
  "QV_PEN_TEXT_FG_CURSOR = 0,0,0,255\nQV_PEN_TEXT_FG_MARKED = 0,0,0,255\n"
  "QV_PEN_TEXT_BG_MARKED = 140,140,140,255\nQV_PEN_SHINE = 255,0,0,255\n"
  "QV_PEN_DARK = 80,80,80,255\nQV_PEN_HALFSHINE = 230,230,230,255\n"
  "QV_PEN_HALFDARK = 140,140,140,255\nQV_PEN_MARK = 0,0,200,255\n"
  "QV_PEN_PAINTSHINE = 150,200,255,255\nQV_PEN_PAINT = 77,151,255,255\n"
  "QV_PEN_PAINTDARK = 32,100,200,255\n";

void BM_SettingsChangedReaction(benchmark::State& state)
{
  char root[] = "/tmp/settings-bench-XXXXXX";
  if (mkdtemp(root) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  PathMapping::SetRootForTesting(root);
  const std::string folder = std::string(root) + "/boot/home/config/settings";
  std::system(("mkdir -p '" + folder + "'").c_str());
  if (FILE* file = std::fopen((folder + "/Tessaline_settings").c_str(), "w")) {
    std::fputs(kSettingsText, file);
    std::fclose(file);
  }

  Display::UseHeadless();
  auto* app = new QVApplication("application/x-vnd.Bench-Settings", "Bench.catalog");
  auto* window = new QVWindow(QVRect<int32>(50, 50, 749, 549), "gallery", B_TITLED_WINDOW_LOOK,
                              B_NORMAL_WINDOW_FEEL, 0, 0);
  GalleryParts parts;
  auto* container = new QVContainer(QVRect<int32>(0, 0, 699, 499), "container");
  container->SetContent(MakeGalleryContent(&parts));
  window->AddChild(container);
  window->Show();
  SyncWindow(window);

  for (auto _ : state) {
    BMessage changed(QV_SETTINGS_CHANGED);
    app->Lock();
    app->MessageReceived(&changed);
    app->Unlock();
    SyncWindow(window);
  }
  window->Lock();
  window->Quit();
  delete app;
  PathMapping::SetRootForTesting(nullptr);
  std::system((std::string("rm -rf '") + root + "'").c_str());
}
BENCHMARK(BM_SettingsChangedReaction)->Unit(benchmark::kMillisecond);

}  // namespace
