// Drovi's texts at the default fonts, read from the running program: each
// label, title and line its windows draw fits its gadget, on the headless
// display and on a real X server with a window manager.
#include <gtest/gtest.h>

#include <string>

#include "DrawnTexts.h"
#include "DroviJourney.h"
#include "FakeFtpServer.h"
#include "OstrelWindow.h"
#include "TTabView.h"
#include "XSession.h"

namespace {

class TextsJourneyTest : public DroviJourney {
protected:
	// A download slow enough for its row to stay in the transfers window
	// while the window is looked at: 200 KB at 50 KB/s.
	void ConfigureServer(FtpTestServer& server) override { server.AddConfig("anon_max_rate=50000\n"); }

	void SetUp() override
	{
		DroviJourney::SetUp();
		if (!HasFatalFailure())
			ASSERT_TRUE(WriteFile(fServer.Root() + "/slow.bin", std::string(200000, 's')));
	}

	// The connection form's pages, the status window of a logon and the
	// transfers window of a download, each looked at as it is drawn.
	void EveryTextIsShownWhole()
	{
		Journey& user = *fJourney;
		BWindow* formWindow = user.Window("Drovi 1.0");
		ASSERT_NE(nullptr, formWindow);
		// A window manager may have the window drawn some time after it
		// shows: it is drawn again here.
		ASSERT_TRUE(DrawnTexts::Redraw(formWindow));
		EXPECT_TRUE(fDrawn.ShownWhole("Drovi 1.0", "Mirror list"));
		EXPECT_TRUE(fDrawn.AllWhole("Drovi 1.0"));

		// The Display page, reached by its tab.
		auto* form = dynamic_cast<OstrelWindow*>(formWindow);
		ASSERT_NE(nullptr, form);
		TTabView* tabs = form->Tabs();
		BRect tab = user.Read(form, [&] { return tabs->TabFrame(2); });
		fDrawn.Clear();
		ASSERT_TRUE(user.Click(tabs, BPoint((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2)));
		ASSERT_EQ(2, user.Read(form, [&] { return tabs->Selection(); }));
		ASSERT_TRUE(DrawnTexts::Redraw(form));
		EXPECT_TRUE(fDrawn.ShownWhole("Drovi 1.0", "Font size:"));
		EXPECT_TRUE(fDrawn.ShownWhole("Drovi 1.0", "Font name:"));
		EXPECT_TRUE(fDrawn.AllWhole("Drovi 1.0"));
		ASSERT_TRUE(user.Click(tabs, BPoint(10, (tab.top + tab.bottom) / 2)));

		FTPWindow* session = Connect();
		ASSERT_NE(nullptr, session);

		ASSERT_TRUE(ClickRow(session->HostFileList(), "slow.bin"));
		ASSERT_TRUE(ClickButton(session, FTPWindow::kDownload));
		// The transfers window shows the download; its titles are drawn with
		// its first full drawing, the file's name once a pass filled the row.
		ASSERT_TRUE(user.WaitFor([&] {
			bool titles = false, row = false;
			for (const DrawnTexts::Text& text : fDrawn.In("Transfer status")) {
				titles = titles || text.text == "Speed";
				row = row || text.text == "slow.bin";
			}
			return titles && row;
		}, "the transfers window drawn with the download's row"));
		for (const char* title : {"Server", "Operation", "File", "Status", "Total", "Percent", "Speed"})
			EXPECT_TRUE(fDrawn.ShownWhole("Transfer status", title));
		EXPECT_TRUE(fDrawn.ShownWhole("Transfer status", "Get BINARY"));
		EXPECT_TRUE(fDrawn.AllWhole("Transfer status"));
		ASSERT_TRUE(user.WaitFor([&] {
			return FTPWindow::TransfersRunning() == 0 && !session->IsBusy();
		}, "the end of the download"));
	}

	// The status window while a logon lasts: its title is the host's name,
	// its line "LOGIN to 127.0.0.1 ... (40s time out)", shown until the
	// connection is made. A server that neither takes nor refuses the
	// connection keeps the line on the screen until the test has looked;
	// then it refuses, which ends the session with one alert.
	void TheLogonLineIsShownWhole()
	{
		Journey& user = *fJourney;
		SilentListener silent;
		FTPWindow* session = ConnectTo(silent.PortText());
		ASSERT_NE(nullptr, session);
		const std::string status = "127.0.0.1";
		const std::string prefix = "LOGIN to 127.0.0.1 ... (";
		std::string line;
		bool seen = user.WaitFor([&] {
			for (const DrawnTexts::Text& text : fDrawn.In(status))
				if (text.text.rfind(prefix, 0) == 0)
					line = text.text;
			return !line.empty();
		}, "the logon's line drawn in the status window");
		silent.Close();
		ASSERT_TRUE(user.AnswerAlert("OK"));
		EXPECT_TRUE(user.WindowGone("Drovi Transfer  Host: 127.0.0.1 Login: anonymous "));
		ASSERT_TRUE(seen);
		EXPECT_TRUE(fDrawn.ShownWhole(status, line));
		EXPECT_TRUE(fDrawn.AllWhole(status));
	}

	DrawnTexts fDrawn;
};

class TextsOnXTest : public OnXSession<TextsJourneyTest> {};

} // namespace

TEST_F(TextsJourneyTest, EveryTextIsShownWholeAtTheDefaultFont)
{
	EveryTextIsShownWhole();
}

TEST_F(TextsOnXTest, EveryTextIsShownWholeAtTheDefaultFont)
{
	EveryTextIsShownWhole();
}

TEST_F(TextsJourneyTest, TheLogonLineIsShownWholeAtTheDefaultFont)
{
	TheLogonLineIsShownWhole();
}

TEST_F(TextsOnXTest, TheLogonLineIsShownWholeAtTheDefaultFont)
{
	TheLogonLineIsShownWhole();
}
