// The file panel wrapper: panels made from several threads at once, and the
// operations it forwards to the platform panel, answered by a panel script.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "Entry.h"
#include "FilePanelScript.h"
#include "Message.h"
#include "Messenger.h"
#include "Path.h"
#include "PlatformTest.h"
#include "QVFilePanel.h"
#include "ToolkitTestRoot.h"
#include "Window.h"

namespace {

constexpr uint32 kPanelChosen = 'chsn';

// Runs the panel against a scratch folder, with a looper and catcher to receive its message.
class QVFilePanelTest : public PlatformTest {
protected:
  void SetUp() override
  {
    // Checked first, because the folders and the file below need a working scratch root.
    ASSERT_TRUE(fScratch.IsValid());
    PlatformTest::SetUp();
    fScratch.MakeFolders("/boot/home/docs");
    fScratch.WriteFile("/boot/home/docs/letter.txt", "dear");
    fLooper = new BLooper("panel catcher");
    fLooper->AddHandler(&fCatcher);
    fLooper->Run();
  }

  void TearDown() override
  {
    // Quit needs the lock, and it ends and deletes the looper. The catcher is a member of the
    // fixture and outlives it, so it is taken out first.
    if (fLooper->Lock()) {
      fLooper->RemoveHandler(&fCatcher);
      fLooper->Quit();
    }
    PlatformTest::TearDown();
  }

  ScratchRoot fScratch{"file-panel"};
  BLooper* fLooper = nullptr;
  MessageCatcher fCatcher{kPanelChosen};
};

TEST_F(QVFilePanelTest, PanelsMadeFromManyThreadsAreAllWhole)
{
  // Sized before the threads start, so the references they hold stay valid. Each thread writes its
  // own slot, and the slots are read only after the joins.
  std::vector<std::unique_ptr<QVFilePanel>> panels(8);
  std::vector<std::thread> threads;
  for (auto& panel : panels)
    threads.emplace_back([&panel] {
      panel = std::make_unique<QVFilePanel>(B_OPEN_PANEL, nullptr, nullptr, 0, false, nullptr,
                                            nullptr, false, true);
    });
  for (std::thread& thread : threads) thread.join();
  for (auto& panel : panels) {
    ASSERT_NE(nullptr, panel->RealPanel());
    EXPECT_NE(nullptr, panel->Window());
    EXPECT_FALSE(panel->IsShowing());
  }
}

TEST_F(QVFilePanelTest, ForwardsDirectoryMessageAndTargetToThePlatformPanel)
{
  FilePanelScript script;
  // Answers the panel by opening letter.txt in this folder; Shown records the panel and its folder
  // for the check below.
  script.Open("/boot/home/docs", {"letter.txt"});
  QVFilePanel panel(B_OPEN_PANEL, nullptr, nullptr, 0, false, nullptr, nullptr, false, true);
  BEntry docs("/boot/home/docs");
  panel.SetPanelDirectory(&docs);
  BMessage chosen(kPanelChosen);
  panel.SetMessage(&chosen);
  panel.SetTarget(BMessenger(&fCatcher, fLooper));
  panel.Show();
  // The reply arrives through the catcher's looper, so it has to be waited for.
  ASSERT_TRUE(WaitForCondition([&] { return fCatcher.Messages().size() == 1; }));
  EXPECT_EQ(std::vector<std::string>{"open /boot/home/docs"}, script.Shown());
  entry_ref ref;
  ASSERT_EQ(B_OK, fCatcher.Messages()[0].FindRef("refs", &ref));
  EXPECT_STREQ("/boot/home/docs/letter.txt", BPath(&ref).Path());
  EXPECT_FALSE(panel.IsShowing());
}

}  // namespace
