// The fixture of the shell's tests: a running application on the headless
// display, a fresh virtual root with the mail client's settings folder,
// factory preferences, no catalog, the shell's services replaced by their
// recording stand-ins and the receiver tests back at their defaults.
#ifndef MAIL_SHELL_TEST_H
#define MAIL_SHELL_TEST_H

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Journey.h"
#include "ParlecBroadcasts.h"
#include "ParlecGlobals.h"
#include "ParlecLogWindow.h"
#include "ParlecShellServices.h"
#include "ShellServicesRecorder.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "Preferences.h"
#include "QVLocale.h"

class ShellTest : public PlatformTest {
protected:
  void SetUp() override {
    PlatformTest::SetUp();
    char pattern[] = "/tmp/mailshell-test-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    fFolder = pattern;
    PathMapping::SetRootForTesting(fFolder.c_str());
    std::filesystem::create_directories(Real("/boot/home/config/settings/Vandoral/Parlec"));
    dossier_settings.SetTo("/boot/home/config/settings/Vandoral/Parlec");
    preferences = new Preferences;
    install_recording_shell_services();
    reset_receiver_tests();
  }

  void TearDown() override {
    delete qv_locale;
    qv_locale = nullptr;
    delete preferences;
    preferences = nullptr;
    reset_shell_services();
    reset_receiver_tests();
    PlatformTest::TearDown();
    dossier_settings = BDirectory();
    PathMapping::SetRootForTesting(nullptr);
    std::filesystem::remove_all(fFolder);
  }

  static std::string Real(const std::string& virtualPath) { return PathMapping::ToReal(virtualPath); }

  // A catalog in which every id from 1 to `last` reads "[id]", so that a
  // label shows the id it was asked for.
  static void InstallNumberCatalog(uint32 last) {
    std::string folder = Real("/boot/home/config/settings/Vandoral/Catalogs/english");
    std::filesystem::create_directories(folder);
    std::ofstream out(folder + "/numbers");
    for (uint32 id = 1; id <= last; id++) out << "#" << id << "\n[" << id << "]\n";
    out.close();
    qv_locale = new QVLocale("numbers", "english");
  }

  std::string fFolder;
};

// A shell test driven as a person does (the journey driver), with the
// program's log window made, hidden, beside and partly over where the
// tests put their main window; the log window and the main window go at
// the end.
class ShellJourneyTest : public ShellTest {
protected:
  void SetUp() override {
    fJourney = std::make_unique<Journey>();
    ShellTest::SetUp();
    fenetre_log = new ParlecLogWindow(QVRect<int32>(300, 250, 799, 549));
  }

  void TearDown() override {
    if (!fJourney) return;
    if (ParlecLogWindow* log = fenetre_log) {
      fenetre_log = nullptr;
      on_quitte = true;
      if (log->Lock()) log->Quit();
      on_quitte = false;
    }
    if (fMain != nullptr && fMain->Lock()) fMain->Quit();
    ShellTest::TearDown();
    fJourney.reset();
  }

  std::unique_ptr<Journey> fJourney;
  BWindow* fMain = nullptr;
};

#endif
