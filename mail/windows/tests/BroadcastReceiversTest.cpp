// The application's notices reaching real viewers and composers: the
// running program with the viewer and composer installed as the program
// installs them, open windows of both kinds, and the notices sent the way
// the signature manager, the accounts window, the file moves and the
// preferences window send them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "CloseComposers.h"
#include "Entry.h"
#include "ParlecAccounts.h"
#include "ParlecApp.h"
#include "ParlecFiltersRecorder.h"
#include "ParlecShellServices.h"
#include "ParlecMessageOpeners.h"
#include "StandInWindows.h"
#include "ParlecBroadcasts.h"
#include "ParlecGlobals.h"
#include "ParlecFolderViews.h"
#include "ParlecMenuToolBarIcon.h"
#include "ParlecSignatures.h"
#include "ParlecStartThreads.h"
#include "ParlecViewer_Window.h"
#include "ParlecWidgets.h"
#include "ParlecWriter_Window.h"
#include "PathMapping.h"
#include "ShellServicesRecorder.h"
#include "ToolWindowStandIns.h"
#include "TransportServicesRecorder.h"
#include "PlatformTest.h"
#include "Preferences.h"
#include "WaitFor.h"

namespace {

class BroadcastReceiversTest : public PlatformTest {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/parlec-broadcast-test-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    fFolder = pattern;
    PathMapping::SetRootForTesting(fFolder.c_str());
    // The shell's services of parts this program does not link (the
    // address book's favourites, the stationery) are recording stand-ins;
    // the start installs its own (folder menus, add-ons, search windows)
    // over them.
    install_recording_shell_services();
    // No accounts window of its own: the check and send requests reach the
    // connections looper through the recording relay.
    install_recording_transport_services();
    // The tool windows of layers this program does not link.
    fToolWindows = std::make_unique<ToolWindowStandIns>();
    // No address book model: the contact the first start writes goes nowhere.
    parlec_addressbook_model.start = [] {};
    parlec_addressbook_model.stop = [] {};
    parlec_addressbook_model.add = [](const entry_ref&, const char*) {};
    // As the program's start does before the application is made.
    install_viewer_window();
    make_filters_looper = parlec_filters_recorder_start;
    make_account_window = parlec_accounts_stand_in;
    PlatformTest::SetUp();
    ASSERT_TRUE(WaitFor([] { return fenetre_Parlec != nullptr; }));
    if (liste_signatures == nullptr)
      liste_signatures = new SignaturesList;
  }

  void TearDown() override
  {
    CloseComposers();
    for (ParlecViewer_Window* viewer : WindowsOf<ParlecViewer_Window>())
      QuitWindow(viewer);
    BMessage reply;
    BMessenger(be_app).SendMessage(B_QUIT_REQUESTED, &reply);
    PlatformTest::TearDown();
    make_filters_looper = nullptr;
    make_account_window = nullptr;
    parlec_addressbook_model = ParlecAddressBookModel();
    fToolWindows.reset();
    on_quitte = false;
    reset_receiver_tests();
    PathMapping::SetRootForTesting(nullptr);
    std::filesystem::remove_all(fFolder);
  }

  BApplication* CreateApplication() override { return new ParlecApp(); }

  static entry_ref Put(const char* name)
  {
    std::string path = std::string("/boot/home/mail/in/") + name;
    std::ofstream(PathMapping::ToReal(path), std::ios::binary)
        << "From: Ann <ann@example.com>\r\nSubject: s\r\n\r\nbody\r\n";
    entry_ref ref;
    BEntry(path.c_str()).GetRef(&ref);
    return ref;
  }

  // Answers `probe` run in the window's thread, under its lock.
  template <typename Probe>
  static auto Locked(BWindow* window, Probe probe) -> decltype(probe())
  {
    decltype(probe()) result{};
    if (window->Lock()) {
      result = probe();
      window->Unlock();
    }
    return result;
  }

  static bool HasLabel(ParlecCycle* cycle, const char* wanted)
  {
    for (int32 i = 0; i < cycle->CountLabels(); i++) {
      char label[256];
      cycle->GetLabel(i, label);
      if (std::string(label) == wanted)
        return true;
    }
    return false;
  }

  std::string fFolder;
  std::unique_ptr<ToolWindowStandIns> fToolWindows;
};

TEST_F(BroadcastReceiversTest, NoticesReachOpenViewersAndComposers)
{
  entry_ref shown = Put("shown"), draft = Put("draft");
  entry_ref shown_moved = Put("shown-moved"), draft_moved = Put("draft-moved");
  auto* viewer = new ParlecViewer_Window(shown, nullptr);
  auto* composer = new ParlecWriter_Window(0, false);
  auto* reopened = new ParlecWriter_Window(0, draft, false);
  ASSERT_TRUE(WaitFor([&] { return reopened->built.load() && composer->built.load(); }));

  // Signatures changed: every composer lists the new one.
  liste_signatures->Lock();
  liste_signatures->AddItem(new SignatureData("club", "Ann from the club", 0, 1));
  liste_signatures->Unlock();
  update_signatures(0);
  for (ParlecWriter_Window* writer : {composer, reopened})
    EXPECT_TRUE(WaitFor([&] { return Locked(writer, [&] { return HasLabel(writer->signature_cycle, "club"); }); }));

  // Accounts changed: every composer lists the new mail account.
  auto* account = new ParlecMailAccountData;
  account->account_name = "work";
  account->email = "ann@work.com";
  liste_mail_accounts->Lock();
  liste_mail_accounts->AddItem(account);
  liste_mail_accounts->Unlock();
  update_accounts(1, 0);
  for (ParlecWriter_Window* writer : {composer, reopened})
    EXPECT_TRUE(
        WaitFor([&] { return Locked(writer, [&] { return HasLabel(writer->mail_account_cycle, "work"); }); }));

  // Files moved: the viewer and the reopened draft follow their own file.
  update_mail(shown, shown_moved, 0);
  update_mail(draft, draft_moved, 0);
  EXPECT_TRUE(WaitFor([&] {
    return Locked(viewer, [&] { return viewer->File() != nullptr && *viewer->File() == shown_moved; });
  }));
  EXPECT_TRUE(WaitFor([&] {
    return Locked(reopened, [&] { return reopened->File() != nullptr && *reopened->File() == draft_moved; });
  }));

  // New preferences, through the application: viewers and composers take
  // the tool bar mode.
  const qv_toolbaricon_mode mode =
      preferences->toolbar_mode == QV_TOOLBARICON_TEXT ? QV_TOOLBARICON_PICTURE : QV_TOOLBARICON_TEXT;
  preferences->toolbar_mode = mode;
  be_app->PostMessage('brpf');
  EXPECT_TRUE(WaitFor([&] { return Locked(viewer, [&] { return viewer->icon_reply->Mode() == mode; }); }));
  for (ParlecWriter_Window* writer : {composer, reopened})
    EXPECT_TRUE(WaitFor([&] { return Locked(writer, [&] { return writer->send_now_button->Mode() == mode; }); }));
}

}  // namespace
