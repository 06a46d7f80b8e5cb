// The loading status window counts the items done and closes when told.
#include <gtest/gtest.h>

#include "PlatformTest.h"
#include "QVLayerDocument.h"
#include "QVLoadingStatusWindow.h"
#include "QVProgressBar.h"
#include "QVScreen.h"

class LoadingStatusTest : public PlatformTest {};


TEST_F(LoadingStatusTest, CountsItemsAndClosesOnQuit)
{
	QVLoadingStatusWindow* window = new QVLoadingStatusWindow(
		QVRect<int32>(300, 300, 450, 330), 3, nullptr);
	// Taken while the window exists: after the quit the window pointer may no longer be used, but
	// the messenger can still be asked.
	BMessenger messenger(window);
	ASSERT_TRUE(SyncLooper(window));
	EXPECT_STREQ("Loading status", window->Title());
	const QVRect<int32> screen = QVScreen().Frame();
	// The window centres itself whatever place it was given: 75 and 15 are half of its 150 by 30
	// size.
	EXPECT_NEAR(screen.right * 0.5f - 75, window->Frame().left, 1);
	EXPECT_NEAR(screen.bottom * 0.5f - 15, window->Frame().top, 1);
	for (int32 i = 0; i < 5; i++)
		window->PostMessage(uint32(1));
	window->PostMessage('fAPL');
	ASSERT_TRUE(SyncLooper(window));
	// Five steps against three items count in full, and 'fAPL' adds nothing.
	EXPECT_EQ(5, window->Done());
	ASSERT_TRUE(window->Lock());
	EXPECT_FLOAT_EQ(5, window->ProgressBar()->Value());
	window->Unlock();
	window->PostMessage(B_QUIT_REQUESTED);
	EXPECT_TRUE(WaitForCondition([&] { return !messenger.IsValid(); }));
}


TEST_F(LoadingStatusTest, TheDocumentCoreShowsItThroughTheBridge)
{
	QVLoadingStatusWindow::Install();
	QVLoadingStatus* status = QVLoadingStatus::Make(
		QVRect<int32>(0, 0, 150, 30), 0, nullptr);
	ASSERT_NE(nullptr, dynamic_cast<QVLoadingStatusBridge*>(status));
	status->Step();
	status->Step();
	EXPECT_EQ(2, status->Done());
	status->Quit();
	// The maker outlives this test unless it is cleared. The window closes in its own time, hence
	// the wait.
	QVLoadingStatus::SetMaker(nullptr);
	EXPECT_TRUE(WaitForCondition([] { return be_app->CountWindows() == 0; }));
}
