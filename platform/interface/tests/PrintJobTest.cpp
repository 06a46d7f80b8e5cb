// Print jobs: the settings message that page set-up writes, what the dialog
// starts from, its answers by script, and its window answered with the keys
// and the mouse.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "Application.h"
#include "DialogWindowTest.h"
#include "EventInjector.h"
#include "Menu.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "Message.h"
#include "PageSetupScript.h"
#include "PlatformTest.h"
#include "PrintJob.h"
#include "RadioButton.h"
#include "Window.h"

namespace {

class PrintJobTest : public PlatformTest {};

// The characters are copied into the returned string, so the result does not depend on how long
// the message lives.
std::string PaperOf(const BMessage& settings)
{
	const char* paper = nullptr;
	return settings.FindString("paper", &paper) == B_OK ? paper : "";
}

int32 OrientationOf(const BMessage& settings)
{
	// The status is ignored, so a message without the field gives -1 instead of an uninitialised
	// value.
	int32 orientation = -1;
	settings.FindInt32("orientation", &orientation);
	return orientation;
}

TEST_F(PrintJobTest, ConfirmedPageSetUpWritesPaperOrientationAndRectangles)
{
	struct Case {
		const char* paper;
		int32 orientation;
		BRect page;
	};
	// The rectangles are in points, 72 to the inch: Letter, 8.5 by 11 inches, is 612 by 792
	// upright, and landscape swaps the sides to 792 by 612.
	const Case cases[] = {
		{"Letter", B_PRINT_LANDSCAPE, BRect(0, 0, 792, 612)},
		{"A4", B_PRINT_PORTRAIT, BRect(0, 0, 595, 842)},
		{"Legal", B_PRINT_PORTRAIT, BRect(0, 0, 612, 1008)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.paper);
		// Script and job are made anew for each case, so the check for null settings before
		// ConfigPage() holds each time.
		PageSetupScript script;
		script.Confirm(c.paper, c.orientation);
		BPrintJob job("report");
		EXPECT_EQ(job.Settings(), nullptr);
		ASSERT_EQ(job.ConfigPage(), B_OK);
		// The caller owns the message Settings() returns, hence the unique_ptr around each one
		// that is kept.
		std::unique_ptr<BMessage> settings(job.Settings());
		ASSERT_NE(settings, nullptr);
		EXPECT_EQ(PaperOf(*settings), c.paper);
		EXPECT_EQ(OrientationOf(*settings), c.orientation);
		BRect page, printable;
		ASSERT_EQ(settings->FindRect("paper_rect", &page), B_OK);
		ASSERT_EQ(settings->FindRect("printable_rect", &printable), B_OK);
		EXPECT_EQ(page, c.page);
		// The margin is 18 points on each side: landscape Letter gives (18, 18, 774, 594).
		EXPECT_EQ(printable, BRect(18, 18, c.page.right - 18, c.page.bottom - 18));
		EXPECT_EQ(job.PaperRect(), c.page);
		EXPECT_EQ(job.PrintableRect(), printable);
	}
}

TEST_F(PrintJobTest, DialogStartsFromTheSettingsGivenAndCancelKeepsThem)
{
	PageSetupScript script;
	script.Cancel();
	// Answers are used in the order they are given: the first ConfigPage() below takes the cancel,
	// the second this confirmation, whose -1 leaves the landscape orientation as it was.
	script.Confirm("", -1);
	BPrintJob job("Vandoral Vellumix Document Sky");
	BMessage* given = new BMessage();
	given->AddString("paper", "a5");
	given->AddInt32("orientation", B_PRINT_LANDSCAPE);
	given->AddInt32("copies", 3);
	// The job takes over the message, so the test must not delete it.
	job.SetSettings(given);

	EXPECT_EQ(job.ConfigPage(), B_CANCELED);
	std::unique_ptr<BMessage> kept(job.Settings());
	ASSERT_NE(kept, nullptr);
	// Still in lower case: cancelling does not even tidy the paper's name, which becomes "A5" only
	// when the dialog is confirmed.
	EXPECT_EQ(PaperOf(*kept), "a5");
	// Settings() answers a copy: changing it leaves the job's alone.
	kept->RemoveName("copies");
	std::unique_ptr<BMessage> again(job.Settings());
	int32 copies = 0;
	EXPECT_EQ(again->FindInt32("copies", &copies), B_OK);

	// Confirmed as it came: the paper's own name, fields it does not know kept.
	ASSERT_EQ(job.ConfigPage(), B_OK);
	std::unique_ptr<BMessage> confirmed(job.Settings());
	EXPECT_EQ(PaperOf(*confirmed), "A5");
	EXPECT_EQ(OrientationOf(*confirmed), B_PRINT_LANDSCAPE);
	EXPECT_EQ(confirmed->FindInt32("copies", &copies), B_OK);
	EXPECT_EQ(copies, 3);

	auto shown = script.Shown();
	// The cancelled run is recorded too. Its entry already reads "A5" although the job held "a5",
	// so the name is matched to an offered paper before the dialog starts.
	ASSERT_EQ(shown.size(), 2u);
	EXPECT_EQ(shown[0].job, "Vandoral Vellumix Document Sky");
	EXPECT_EQ(shown[0].paper, "A5");
	EXPECT_EQ(shown[0].orientation, B_PRINT_LANDSCAPE);
}

TEST_F(PrintJobTest, UnknownValuesReadAsTheDefaults)
{
	PageSetupScript script;
	script.Confirm("Foolscap", 7);
	BPrintJob job("odd");
	BMessage* given = new BMessage();
	given->AddString("paper", "Quarto");
	given->AddInt32("orientation", 42);
	job.SetSettings(given);
	// Asked for at run time, because the default paper depends on the PAPERSIZE variable of the
	// machine running the test.
	const std::string fallback = BPrintJob::DefaultPaper();
	ASSERT_EQ(job.ConfigPage(), B_OK);
	auto shown = script.Shown();
	ASSERT_EQ(shown.size(), 1u);
	EXPECT_EQ(shown[0].paper, fallback);
	EXPECT_EQ(shown[0].orientation, B_PRINT_PORTRAIT);
	// A paper the dialog does not offer is not taken.
	std::unique_ptr<BMessage> settings(job.Settings());
	EXPECT_EQ(PaperOf(*settings), fallback);
	EXPECT_EQ(OrientationOf(*settings), B_PRINT_PORTRAIT);

	// Setting null drops the settings written above, and the job is back to having none.
	job.SetSettings(nullptr);
	EXPECT_EQ(job.Settings(), nullptr);
}

TEST_F(PrintJobTest, DefaultPaperFollowsThePaperSizeVariable)
{
	const char* old = getenv("PAPERSIZE");
	// Copied before the first setenv(), which may invalidate the pointer from getenv(). After
	// this, old only tells whether the variable was set at all.
	std::string saved = old != nullptr ? old : "";
	setenv("PAPERSIZE", "letter", 1);
	EXPECT_STREQ(BPrintJob::DefaultPaper(), "Letter");
	BPrintJob job("plain");
	// A job without settings takes its rectangle from the default paper, upright.
	EXPECT_EQ(job.PaperRect(), BRect(0, 0, 612, 792));
	setenv("PAPERSIZE", "none-such", 1);
	std::string fallback = BPrintJob::DefaultPaper();
	// Which paper replaces an unknown name is left open; it only has to be one of those the dialog
	// offers.
	bool offered = false;
	for (int32 i = 0; i < BPrintJob::CountPapers(); i++)
		offered = offered || fallback == BPrintJob::PaperAt(i);
	EXPECT_TRUE(offered);
	EXPECT_EQ(BPrintJob::PaperAt(BPrintJob::CountPapers()), nullptr);
	// A variable that was unset is removed again, not left empty. The checks above are EXPECTs,
	// which carry on after a failure, so this restoring is still reached.
	if (old != nullptr)
		setenv("PAPERSIZE", saved.c_str(), 1);
	else
		unsetenv("PAPERSIZE");
}

TEST_F(PrintJobTest, HeadlessWithoutAScriptCancels)
{
	BPrintJob job("nobody");
	EXPECT_EQ(job.ConfigPage(), B_CANCELED);
	EXPECT_EQ(job.Settings(), nullptr);
}

// Runs the real dialog window instead of a scripted answer. The answerer is installed for each
// test and removed before the platform is torn down, so it does not reach other tests.
class PageSetupWindowTest : public DialogWindowTest {
protected:
	void SetUp() override
	{
		PlatformTest::SetUp();
		// The answerer leaves the choice untouched and returns kShowDialog, which makes
		// ConfigPage() open its window.
		BPrintJob::SetPageSetupAnswerer(
			[](page_setup_choice&) { return BPrintJob::kShowDialog; });
	}
	void TearDown() override
	{
		BPrintJob::SetPageSetupAnswerer(nullptr);
		PlatformTest::TearDown();
	}

	BWindow* WaitForDialog() { return DialogWindowTest::WaitForDialog("Page Setup"); }
};

TEST_F(PageSetupWindowTest, ChoicesConfirmedWithEnterAndEscapeCancels)
{
	BPrintJob job("window");
	// The 1 means "no answer yet": it is neither B_OK nor B_CANCELED, so finding it unchanged
	// below shows that ConfigPage() is still waiting.
	std::atomic<status_t> answer{1};
	// ConfigPage() blocks until the dialog is answered, so it runs on its own thread while this
	// one plays the user. Joining that thread comes before the job's settings are read.
	std::thread asker([&] { answer = job.ConfigPage(); });
	BWindow* window = WaitForDialog();
	ASSERT_NE(window, nullptr);
	EventInjector input(window);
	ASSERT_TRUE(input.Sync());
	EXPECT_EQ(answer.load(), 1);
	// The views may be touched only under the window's lock, which is released before the click
	// because the window needs it to handle input.
	ASSERT_TRUE(window->Lock());
	auto* field = dynamic_cast<BMenuField*>(window->FindView("paper"));
	ASSERT_NE(field, nullptr);
	BMenuItem* legal = field->Menu()->FindItem("Legal");
	ASSERT_NE(legal, nullptr);
	legal->SetMarked(true);
	window->Unlock();
	input.Click(Middle(window, "landscape"));
	input.PressKey("\n");
	asker.join();
	ASSERT_EQ(answer.load(), B_OK);
	std::unique_ptr<BMessage> settings(job.Settings());
	EXPECT_EQ(PaperOf(*settings), "Legal");
	EXPECT_EQ(OrientationOf(*settings), B_PRINT_LANDSCAPE);

	// The next dialog shows that choice; Escape leaves it as it was.
	std::thread canceller([&] { answer = job.ConfigPage(); });
	window = WaitForDialog();
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(window->Lock());
	auto* landscape = dynamic_cast<BRadioButton*>(window->FindView("landscape"));
	ASSERT_NE(landscape, nullptr);
	EXPECT_EQ(landscape->Value(), B_CONTROL_ON);
	field = dynamic_cast<BMenuField*>(window->FindView("paper"));
	EXPECT_STREQ(field->Menu()->FindMarked()->Label(), "Legal");
	window->Unlock();
	// Portrait is chosen first so that Escape has a change to discard; without this click the last
	// check would hold even if Escape confirmed the dialog.
	EventInjector(window).Click(Middle(window, "portrait"));
	EventInjector(window).PressKey(std::string(1, B_ESCAPE));
	canceller.join();
	EXPECT_EQ(answer.load(), B_CANCELED);
	settings.reset(job.Settings());
	EXPECT_EQ(OrientationOf(*settings), B_PRINT_LANDSCAPE);
}

}	// namespace
