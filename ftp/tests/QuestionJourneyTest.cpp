// Drovi's questions met as a person meets them: Escape answers only with
// the answer that leaves things as they were.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "DroviJourney.h"

namespace {

using QuestionJourneyTest = DroviJourney;

} // namespace

TEST_F(QuestionJourneyTest, EscapeAtTheLogoutQuestionKeepsTheSession)
{
	Journey& user = *fJourney;
	FTPWindow* session = Connect();
	ASSERT_NE(nullptr, session);
	ASSERT_TRUE(user.Press('w', Journey::kCtrl));
	BWindow* question = user.ModalWindow();
	ASSERT_NE(nullptr, question);
	ASSERT_TRUE(user.Press(B_ESCAPE));
	// "No": the question is gone, the session window and its logon stay.
	std::vector<BWindow*> shown = user.Stacking();
	EXPECT_EQ(shown.end(), std::find(shown.begin(), shown.end(), question));
	EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), session));
	EXPECT_TRUE(session->LoggedOn());
}

// A download of a file that is already in the local folder asks whether to
// append to it, fetch it again or skip it: Escape must not append or
// overwrite. It skips (or, with no safe answer, leaves the question open,
// which "Skip" then answers); the local file stays as it was either way.
TEST_F(QuestionJourneyTest, EscapeAtTheResumeQuestionKeepsTheLocalFile)
{
	Journey& user = *fJourney;
	ASSERT_TRUE(WriteFile(fServer.Root() + "/kept.bin", std::string(50000, 'h')));
	FTPWindow* session = Connect();
	ASSERT_NE(nullptr, session);
	std::string local = PathMapping::ToReal(user.Read(session, [&] {
		return std::string(session->LocalDir());
	}));
	ASSERT_TRUE(WriteFile(local + "/kept.bin", "the user's own bytes"));
	ASSERT_TRUE(ClickRow(session->HostFileList(), "kept.bin"));
	ASSERT_TRUE(ClickButton(session, FTPWindow::kDownload));
	BWindow* question = user.ModalWindow();
	ASSERT_NE(nullptr, question);
	ASSERT_TRUE(user.Press(B_ESCAPE));
	std::vector<BWindow*> shown = user.Stacking();
	if (std::find(shown.begin(), shown.end(), question) != shown.end())
		ASSERT_TRUE(user.AnswerAlert("Skip"));
	ASSERT_TRUE(user.WaitFor([&] {
		return FTPWindow::TransfersRunning() == 0 && !session->IsBusy();
	}, "the end of the download"));
	EXPECT_EQ("the user's own bytes", ReadFile(local + "/kept.bin"));
}

// Escape closes a prompt as its Cancel button does: nothing is made.
TEST_F(QuestionJourneyTest, EscapeClosesAPromptAsCancelDoes)
{
	Journey& user = *fJourney;
	FTPWindow* session = Connect();
	ASSERT_NE(nullptr, session);
	std::string local = PathMapping::ToReal(user.Read(session, [&] {
		return std::string(session->LocalDir());
	}));
	ASSERT_TRUE(user.ChooseMenu(session, {"Directory", "Local", "Create a new directory"}));
	BWindow* prompt = user.ModalWindow();
	ASSERT_NE(nullptr, prompt);
	ASSERT_TRUE(user.Type("made"));
	ASSERT_TRUE(user.Press(B_ESCAPE));
	std::vector<BWindow*> shown = user.Stacking();
	EXPECT_EQ(shown.end(), std::find(shown.begin(), shown.end(), prompt));
	EXPECT_FALSE(FileExists(local + "/made"));
}

// A folder with everything in it, and several files at once, go only once
// the user said "Delete": Escape, Enter (the default, "Cancel") and the
// Cancel button keep them.
TEST_F(QuestionJourneyTest, DeletingAFolderOrSeveralFilesAsksFirst)
{
	Journey& user = *fJourney;
	FTPWindow* session = Connect();
	ASSERT_NE(nullptr, session);
	std::string local = PathMapping::ToReal(user.Read(session, [&] {
		return std::string(session->LocalDir());
	}));
	ASSERT_EQ(0, mkdir((local + "/doomed").c_str(), 0777));
	ASSERT_TRUE(WriteFile(local + "/doomed/inner", "i"));
	ASSERT_TRUE(WriteFile(local + "/a.txt", "a"));
	ASSERT_TRUE(WriteFile(local + "/b.txt", "b"));
	ASSERT_TRUE(user.ChooseMenu(session, {"Session", "Reload local"}));
	ASSERT_TRUE(user.WaitFor([&] {
		return Lists(session, session->LocalDirList(), "doomed")
			&& Lists(session, session->LocalFileList(), "b.txt");
	}, "the new entries in the local lists"));

	auto ask = [&](const std::vector<std::string>& command, const std::string& answer) {
		SCOPED_TRACE(answer);
		ASSERT_TRUE(user.ChooseMenu(session, command));
		std::string text;
		if (answer == "Escape" || answer == "Enter") {
			ASSERT_NE(nullptr, user.ModalWindow());
			ASSERT_TRUE(user.Press(answer == "Escape" ? B_ESCAPE : B_ENTER));
		} else {
			ASSERT_TRUE(user.AnswerAlert(answer, &text));
		}
		for (BWindow* window : user.Stacking())
			EXPECT_NE(B_MODAL_WINDOW_LOOK, window->Look()) << "a question stays open";
	};
	const std::vector<std::string> deleteFolder = {"Directory", "Local", "Delete selected folder"};
	const std::vector<std::string> deleteFiles = {"Files", "Local", "Delete selected file(s)"};
	ASSERT_TRUE(ClickRow(session->LocalDirList(), "doomed"));
	for (const char* answer : {"Escape", "Enter", "Cancel"})
		ask(deleteFolder, answer);
	EXPECT_TRUE(FileExists(local + "/doomed/inner"));
	ASSERT_TRUE(user.ChooseMenu(session, {"Files", "Local", "Select all files"}));
	for (const char* answer : {"Escape", "Cancel"})
		ask(deleteFiles, answer);
	EXPECT_TRUE(FileExists(local + "/a.txt"));
	EXPECT_TRUE(FileExists(local + "/b.txt"));

	ask(deleteFolder, "Delete");
	// The list read again after the folder went has no selection.
	ASSERT_TRUE(user.ChooseMenu(session, {"Files", "Local", "Select all files"}));
	ask(deleteFiles, "Delete");
	EXPECT_FALSE(FileExists(local + "/doomed"));
	EXPECT_FALSE(FileExists(local + "/a.txt"));
	EXPECT_FALSE(FileExists(local + "/b.txt"));
}

namespace {

// A server that sends at 20 KB/s: a file of 4 MB takes minutes.
class SlowServerJourneyTest : public DroviJourney {
protected:
	void ConfigureServer(FtpTestServer& server) override
	{
		server.AddConfig("anon_max_rate=20000\n");
	}

	void SetUp() override
	{
		DroviJourney::SetUp();
		for (const char* name : {"/big.bin", "/second.bin"})
			ASSERT_TRUE(WriteFile(fServer.Root() + name, std::string(4 << 20, 'x')));
	}

	// A download of the host file `name`, started with the session's button.
	::testing::AssertionResult Download(FTPWindow* session, const std::string& name)
	{
		::testing::AssertionResult clicked = ClickRow(session->HostFileList(), name);
		if (!clicked)
			return clicked;
		return ClickButton(session, FTPWindow::kDownload);
	}

	void TearDown() override
	{
		// The transfer (on a connection of its own) is broken off before
		// the program ends, whatever the test saw.
		FTPWindow::StopDetachedTransfers();
		FTPWindow::WaitForDetachedTransfers();
		DroviJourney::TearDown();
	}
};

} // namespace

// Quitting with a transfer under way asks first; "Cancel" keeps the
// program and the transfer.
TEST_F(SlowServerJourneyTest, QuittingDuringATransferAsksFirst)
{
	Journey& user = *fJourney;
	FTPWindow* session = Connect();
	ASSERT_NE(nullptr, session);
	ASSERT_TRUE(Download(session, "big.bin"));
	ASSERT_TRUE(user.WaitFor([] { return FTPWindow::TransfersRunning() > 0; },
		"the transfer under way"));
	// The transfer's row comes with the transfers window, which takes the
	// focus as it opens; the user goes back to the session.
	ASSERT_NE(nullptr, user.Window("Transfer status"));
	ASSERT_TRUE(ClickRow(session->HostFileList(), "big.bin"));
	ASSERT_EQ(session, user.Focused());

	BWindow* form = user.Window("Drovi 1.0");
	ASSERT_NE(nullptr, form);
	// "Show main window" brings the form, under the session, to the front.
	ASSERT_TRUE(user.Press('m', Journey::kCtrl));
	EXPECT_EQ(form, user.Focused());
	ASSERT_TRUE(user.ChooseMenu(form, {"Drovi", "Quit Drovi"}));
	std::string text;
	ASSERT_TRUE(user.AnswerAlert("Cancel", &text));
	EXPECT_NE(std::string::npos, text.find("A transfer is still running"));
	std::vector<BWindow*> shown = user.Stacking();
	EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), form));
	EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), session));
	EXPECT_GT(FTPWindow::TransfersRunning(), 0);
}

// The transfers window's close box hides it; the next transfer shows it
// again, where it was.
TEST_F(SlowServerJourneyTest, TheTransfersWindowClosedComesBackWithTheNextTransfer)
{
	Journey& user = *fJourney;
	FTPWindow* session = Connect();
	ASSERT_NE(nullptr, session);
	ASSERT_TRUE(Download(session, "big.bin"));
	BWindow* transfers = user.Window("Transfer status");
	ASSERT_NE(nullptr, transfers);
	BRect shownAt = user.ScreenFrame(transfers);
	// What the window manager's close box sends.
	transfers->PostMessage(B_QUIT_REQUESTED);
	ASSERT_TRUE(user.WindowGone("Transfer status"));
	EXPECT_TRUE(user.Read(be_app, [&] {
		for (int32 i = 0; i < be_app->CountWindows(); i++)
			if (be_app->WindowAt(i) == transfers)
				return true;
		return false;
	})) << "the transfers window quit";
	FTPWindow::StopDetachedTransfers();
	FTPWindow::WaitForDetachedTransfers();

	ASSERT_TRUE(Download(session, "second.bin"));
	ASSERT_EQ(transfers, user.Window("Transfer status"));
	EXPECT_EQ(shownAt, user.ScreenFrame(transfers));
}
