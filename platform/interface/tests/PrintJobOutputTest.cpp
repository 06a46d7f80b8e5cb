// Print jobs writing files: the print dialog's choice by script, the views
// drawn onto pages with their own painter, the pages spooled and committed,
// and the files rendered back with pdftoppm to look at their pixels.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "DialogWindowTest.h"
#include "EventInjector.h"
#include "Message.h"
#include "RadioButton.h"
#include "TextControl.h"
#include "PdfPages.h"
#include "PlatformTest.h"
#include "PrintJob.h"
#include "PrintPanelScript.h"
#include "View.h"
#include "Window.h"

namespace {

// Draws a black bar over rows 10 to 19 of every 40, from x 5 to 54, on the
// paper, wherever it is asked to draw, beyond its frame too.
class StripesView : public BView {
public:
	StripesView() : BView(BRect(0, 0, 99, 49), "stripes", B_FOLLOW_ALL, B_WILL_DRAW)
	{
		SetViewColor(B_TRANSPARENT_32_BIT);
	}

	void Draw(BRect update) override
	{
		SetHighColor(0, 0, 0);
		for (float top = std::floor(update.top / 40) * 40; top <= update.bottom; top += 40)
			FillRect(BRect(5, top + 10, 54, top + 19));
	}
};

class PrintJobOutputTest : public PlatformTest {
protected:
	void SetUp() override
	{
		PlatformTest::SetUp();
		char folder[] = "/tmp/print-job-XXXXXX";
		ASSERT_NE(mkdtemp(folder), nullptr);
		fFolder = folder;
		fWindow = new BWindow(BRect(50, 50, 149, 99), "Pages", B_DOCUMENT_WINDOW_LOOK,
			B_NORMAL_WINDOW_FEEL, 0);
		fView = new StripesView;
		fWindow->AddChild(fView);
	}

	void TearDown() override
	{
		if (fWindow->Lock())
			fWindow->Quit();
		std::string command = "rm -rf '" + fFolder + "'";
		EXPECT_EQ(system(command.c_str()), 0);
		PlatformTest::TearDown();
	}

	std::string Path(const char* name) const { return fFolder + "/" + name; }

	// Prints `pages` pages of the view into `file`, each page `page` units
	// of the view further down.
	status_t Print(BPrintJob& job, int32 pages, float page = 80, float scale = 1)
	{
		EXPECT_EQ(job.BeginJob(), B_OK);
		BRect printable = job.PrintableRect();
		fWindow->Lock();
		for (int32 p = 0; p < pages && job.CanContinue(); p++) {
			job.DrawView(fView, BRect(0, p * page, 99, p * page + page - 1),
				printable.LeftTop(), scale);
			job.SpoolPage();
		}
		fWindow->Unlock();
		return job.CommitJob();
	}

	std::string fFolder;
	BWindow* fWindow = nullptr;
	BView* fView = nullptr;
};

bool Exists(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0;
}

TEST_F(PrintJobOutputTest, DialogStartsInTheHomeFolderAndItsChoiceJoinsTheSettings)
{
	std::string home = getenv("HOME") != nullptr ? getenv("HOME") : "";
	PrintPanelScript script;
	script.Confirm(Path("out.ps"), B_PRINT_FORMAT_POSTSCRIPT, "Letter", 2, 3);
	script.Cancel();
	BPrintJob job("mail/list");
	ASSERT_EQ(job.ConfigJob(), B_OK);
	ASSERT_EQ(script.Shown().size(), 1u);
	print_job_choice shown = script.Shown()[0];
	// A slash of the name cannot lead elsewhere.
	EXPECT_EQ(shown.file, home + "/mail_list.pdf");
	EXPECT_EQ(shown.format, B_PRINT_FORMAT_PDF);
	EXPECT_EQ(shown.first_page, 1);
	EXPECT_EQ(shown.last_page, 0x7FFFFFFF);
	EXPECT_EQ(job.FirstPage(), 2);
	EXPECT_EQ(job.LastPage(), 3);
	EXPECT_EQ(job.PaperRect(), BRect(0, 0, 612, 792));

	// The next dialog shows that choice; cancelling keeps it.
	EXPECT_EQ(job.ConfigJob(), B_CANCELED);
	EXPECT_EQ(script.Shown()[1].file, Path("out.ps"));
	EXPECT_EQ(script.Shown()[1].format, B_PRINT_FORMAT_POSTSCRIPT);
	std::unique_ptr<BMessage> settings(job.Settings());
	ASSERT_NE(settings, nullptr);
	const char* file = nullptr;
	ASSERT_EQ(settings->FindString("file", &file), B_OK);
	EXPECT_EQ(std::string(file), Path("out.ps"));
	EXPECT_EQ(job.LastPage(), 3);
}

TEST_F(PrintJobOutputTest, HeadlessWithoutAScriptCancels)
{
	BPrintJob job("nobody");
	EXPECT_EQ(job.ConfigJob(), B_CANCELED);
	EXPECT_EQ(job.Settings(), nullptr);
}

TEST_F(PrintJobOutputTest, PagesShowTheViewBeyondItsFrameWithoutItsWindow)
{
	PrintPanelScript script;
	script.Confirm(Path("stripes.pdf"));
	BPrintJob job("stripes");
	ASSERT_EQ(job.ConfigJob(), B_OK);
	ASSERT_EQ(Print(job, 3), B_OK);
	EXPECT_EQ(job.SpooledPages(), 3);

	// A file as any other the user makes: the umask's permissions.
	struct stat info;
	ASSERT_EQ(stat(Path("stripes.pdf").c_str(), &info), 0);
	mode_t mask = umask(0);
	umask(mask);
	EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);

	std::vector<RenderedPage> pages = RenderPdf(Path("stripes.pdf"));
	ASSERT_EQ(pages.size(), 3u);
	BRect printable = job.PrintableRect();
	const int left = int(printable.left);
	const int top = int(printable.top);
	for (const RenderedPage& page : pages) {
		EXPECT_EQ(page.width, 595);
		EXPECT_EQ(page.height, 842);
		// Bars at 10..19 and 50..59 of each 80-unit page, the second one
		// drawn while the view showed another part in its window. The
		// reader places pictures to a fraction of a pixel: edges are
		// probed a row inside.
		for (int bar : {10, 50}) {
			SCOPED_TRACE(bar);
			for (int y = bar + 1; y <= bar + 8; y++)
				EXPECT_EQ(page.At(left + 30, top + y), 0x000000u) << y;
			EXPECT_FALSE(page.HasInk(0, top + bar - 9, page.width - 1, top + bar - 2, 100));
			EXPECT_FALSE(page.HasInk(0, top + bar + 11, page.width - 1, top + bar + 18, 100));
		}
		EXPECT_FALSE(page.HasInk(0, 0, page.width - 1, top - 1, 100));
		EXPECT_FALSE(page.HasInk(0, top + 61, page.width - 1, page.height - 1, 100));
		EXPECT_EQ(page.At(left + 6, top + 11), 0x000000u);
		EXPECT_EQ(page.At(left + 53, top + 18), 0x000000u);
		EXPECT_FALSE(page.HasInk(left + 55, 0, page.width - 1, page.height - 1, 100));
		EXPECT_FALSE(page.HasInk(0, 0, left + 4, page.height - 1, 100));
	}
	// The view is back in its window as it was.
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fView->Frame(), BRect(0, 0, 99, 49));
	EXPECT_EQ(fView->Bounds(), BRect(0, 0, 99, 49));
	EXPECT_EQ(fView->Window(), fWindow);
	fWindow->Unlock();
}

// A view in no window draws into the page itself when it covers the part
// from its origin, and through a scratch part by part otherwise (taller
// parts, a frame away from the origin): the pages are the same.
TEST_F(PrintJobOutputTest, LoneViewsPrintTheSameStraightOrPartByPart)
{
	PrintPanelScript script;
	script.Confirm(Path("lone.pdf"));
	BPrintJob job("lone");
	ASSERT_EQ(job.ConfigJob(), B_OK);
	ASSERT_EQ(job.BeginJob(), B_OK);
	const BRect printable = job.PrintableRect();
	StripesView atOrigin;
	StripesView moved;
	moved.MoveTo(20, 10);
	struct Part {
		BView* view;
		BRect rect;
	} parts[] = {
		{&atOrigin, BRect(0, 0, 99, 49)},  // straight into the page
		{&atOrigin, BRect(0, 0, 99, 79)},  // taller than the view
		{&moved, BRect(0, 0, 99, 49)},     // away from the origin
	};
	for (const Part& part : parts) {
		job.DrawView(part.view, part.rect, printable.LeftTop());
		job.SpoolPage();
	}
	ASSERT_EQ(job.CommitJob(), B_OK);

	std::vector<RenderedPage> pages = RenderPdf(Path("lone.pdf"));
	ASSERT_EQ(pages.size(), 3u);
	const int left = int(printable.left);
	const int top = int(printable.top);
	for (size_t i = 0; i < pages.size(); i++) {
		SCOPED_TRACE(i);
		const RenderedPage& page = pages[i];
		const int height = int(parts[i].rect.Height()) + 1;
		for (int y = 11; y <= 18; y++)
			EXPECT_EQ(page.At(left + 30, top + y), 0x000000u) << y;
		EXPECT_EQ(page.At(left + 6, top + 11), 0x000000u);
		EXPECT_FALSE(page.HasInk(0, top + 21, page.width - 1, top + 48, 100));
		EXPECT_FALSE(page.HasInk(left + 55, 0, page.width - 1, page.height - 1, 100));
		EXPECT_FALSE(page.HasInk(0, top + height + 1, page.width - 1, page.height - 1, 100));
		if (height > 60) {
			for (int y = 51; y <= 58; y++)
				EXPECT_EQ(page.At(left + 30, top + y), 0x000000u) << y;
		}
	}
	// Both views are left as they were: in no window, unscrolled.
	for (StripesView* view : {&atOrigin, &moved}) {
		EXPECT_EQ(view->Window(), nullptr);
		EXPECT_EQ(view->Bounds(), BRect(0, 0, 99, 49));
	}
	EXPECT_EQ(moved.Frame().LeftTop(), BPoint(20, 10));
}

// Draws one black bar over rows 10 to 19 and one over rows 130 to 139,
// nothing elsewhere: pages of 80 units each show something else.
class TwoBarsView : public BView {
public:
	TwoBarsView() : BView(BRect(0, 0, 99, 49), "bars", B_FOLLOW_ALL, B_WILL_DRAW)
	{
		SetViewColor(B_TRANSPARENT_32_BIT);
	}
	void Draw(BRect) override
	{
		SetHighColor(0, 0, 0);
		FillRect(BRect(5, 10, 54, 19));
		FillRect(BRect(5, 130, 54, 139));
	}
};

// Pages of the same size share the job's page image one after another: each
// page keeps what was drawn on it, and shows nothing of the page before.
TEST_F(PrintJobOutputTest, EachPageShowsOnlyItsOwnPart)
{
	PrintPanelScript script;
	script.Confirm(Path("bars.pdf"));
	BPrintJob job("bars");
	ASSERT_EQ(job.ConfigJob(), B_OK);
	TwoBarsView* bars = new TwoBarsView;
	ASSERT_TRUE(fWindow->Lock());
	fWindow->AddChild(bars);
	fWindow->Unlock();
	fView = bars;
	ASSERT_EQ(Print(job, 3), B_OK);

	std::vector<RenderedPage> pages = RenderPdf(Path("bars.pdf"));
	ASSERT_EQ(pages.size(), 3u);
	BRect printable = job.PrintableRect();
	const int left = int(printable.left);
	const int top = int(printable.top);
	// The bar each page shows (its top in the page), or none.
	const int bar[] = {10, 50, -1};
	for (size_t i = 0; i < pages.size(); i++) {
		SCOPED_TRACE(i);
		const RenderedPage& page = pages[i];
		if (bar[i] >= 0) {
			for (int y = bar[i] + 1; y <= bar[i] + 8; y++)
				EXPECT_EQ(page.At(left + 30, top + y), 0x000000u) << y;
			EXPECT_FALSE(page.HasInk(0, 0, page.width - 1, top + bar[i] - 2, 100));
			EXPECT_FALSE(page.HasInk(0, top + bar[i] + 11, page.width - 1, page.height - 1, 100));
		} else {
			EXPECT_FALSE(page.HasInk(0, 0, page.width - 1, page.height - 1, 100));
		}
	}
}

TEST_F(PrintJobOutputTest, ScaledDrawingAndPostScript)
{
	{
		PrintPanelScript script;
		script.Confirm(Path("half.pdf"));
		BPrintJob job("half");
		ASSERT_EQ(job.ConfigJob(), B_OK);
		ASSERT_EQ(Print(job, 1, 80, 0.5f), B_OK);
		std::vector<RenderedPage> pages = RenderPdf(Path("half.pdf"));
		ASSERT_EQ(pages.size(), 1u);
		const int top = int(job.PrintableRect().top);
		std::vector<int> rows = pages[0].InkedRows(0, pages[0].height - 1);
		ASSERT_FALSE(rows.empty());
		EXPECT_GE(rows.front(), top + 4);
		EXPECT_LE(rows.back(), top + 30);
		EXPECT_FALSE(pages[0].HasInk(int(job.PrintableRect().left) + 30, 0,
			pages[0].width - 1, pages[0].height - 1));
	}
	PrintPanelScript script;
	script.Confirm(Path("page.ps"), B_PRINT_FORMAT_POSTSCRIPT);
	BPrintJob job("ps");
	ASSERT_EQ(job.ConfigJob(), B_OK);
	ASSERT_EQ(Print(job, 2), B_OK);
	std::ifstream file(Path("page.ps"));
	std::string first;
	std::getline(file, first);
	EXPECT_EQ(first.compare(0, 4, "%!PS"), 0) << first;
}

TEST_F(PrintJobOutputTest, NothingSpooledCancelledOrUnwritableLeavesNoFile)
{
	{
		// No page: no file, and an older file of that name stays.
		std::ofstream(Path("old.pdf")) << "older";
		PrintPanelScript script;
		script.Confirm(Path("old.pdf"));
		BPrintJob job("empty");
		ASSERT_EQ(job.ConfigJob(), B_OK);
		ASSERT_EQ(Print(job, 0), B_OK);
		std::ifstream file(Path("old.pdf"));
		std::string text;
		file >> text;
		EXPECT_EQ(text, "older");
	}
	{
		// Cancelled after a page: what was spooled is written.
		PrintPanelScript script;
		script.Confirm(Path("cut.pdf"));
		BPrintJob job("cut");
		ASSERT_EQ(job.ConfigJob(), B_OK);
		ASSERT_EQ(job.BeginJob(), B_OK);
		fWindow->Lock();
		job.DrawView(fView, BRect(0, 0, 99, 79), job.PrintableRect().LeftTop());
		job.SpoolPage();
		job.CancelJob();
		EXPECT_FALSE(job.CanContinue());
		job.DrawView(fView, BRect(0, 0, 99, 79), job.PrintableRect().LeftTop());
		job.SpoolPage();
		fWindow->Unlock();
		EXPECT_EQ(job.CommitJob(), B_OK);
		EXPECT_EQ(RenderPdf(Path("cut.pdf")).size(), 1u);
	}
	{
		// Never committed: nothing left behind, not even a part.
		PrintPanelScript script;
		script.Confirm(Path("never.pdf"));
		auto job = std::make_unique<BPrintJob>("never");
		ASSERT_EQ(job->ConfigJob(), B_OK);
		ASSERT_EQ(job->BeginJob(), B_OK);
		job->SpoolPage();
		job.reset();
		std::string command = "test $(ls '" + fFolder + "' | wc -l) = 2";
		EXPECT_EQ(system(command.c_str()), 0);
		EXPECT_FALSE(Exists(Path("never.pdf")));
	}
	PrintPanelScript script;
	script.Confirm(Path("missing/folder.pdf"));
	BPrintJob job("unwritable");
	ASSERT_EQ(job.ConfigJob(), B_OK);
	EXPECT_NE(job.BeginJob(), B_OK);
	EXPECT_FALSE(job.CanContinue());
	EXPECT_NE(job.CommitJob(), B_OK);
}

// The print dialog's own window, answered with the mouse and the keys.
class PrintDialogWindowTest : public DialogWindowTest {
protected:
	void SetUp() override
	{
		PlatformTest::SetUp();
		BPrintJob::SetPrintAnswerer([](print_job_choice&) { return BPrintJob::kShowDialog; });
	}
	void TearDown() override
	{
		BPrintJob::SetPrintAnswerer(nullptr);
		PlatformTest::TearDown();
	}

	BWindow* WaitForDialog() { return DialogWindowTest::WaitForDialog("Print"); }

	void SetText(BWindow* window, const char* name, const char* text)
	{
		ASSERT_TRUE(window->Lock());
		auto* control = dynamic_cast<BTextControl*>(window->FindView(name));
		ASSERT_NE(control, nullptr);
		control->SetText(text);
		window->Unlock();
	}
};

TEST_F(PrintDialogWindowTest, FileAndRangeConfirmedWithEnterAndEscapeCancels)
{
	BPrintJob job("window");
	std::atomic<status_t> answer{1};
	std::thread asker([&] { answer = job.ConfigJob(); });
	BWindow* window = WaitForDialog();
	ASSERT_NE(window, nullptr);
	EventInjector input(window);
	ASSERT_TRUE(input.Sync());
	// An empty file name is not confirmed.
	SetText(window, "file", "");
	input.PressKey("\n");
	// Enter invokes the default button, whose message lands behind the
	// first sync: the second waits for it to be handled.
	ASSERT_TRUE(input.Sync());
	ASSERT_TRUE(input.Sync());
	EXPECT_EQ(answer.load(), 1);
	SetText(window, "file", "/tmp/window.pdf");
	input.Click(Middle(window, "range"));
	ASSERT_TRUE(input.Sync());
	SetText(window, "first", "2");
	SetText(window, "last", "4");
	input.PressKey("\n");
	asker.join();
	ASSERT_EQ(answer.load(), B_OK);
	EXPECT_EQ(job.FirstPage(), 2);
	EXPECT_EQ(job.LastPage(), 4);
	std::unique_ptr<BMessage> settings(job.Settings());
	const char* file = nullptr;
	ASSERT_EQ(settings->FindString("file", &file), B_OK);
	EXPECT_STREQ(file, "/tmp/window.pdf");

	// The next dialog shows that choice; Escape keeps it as it was.
	std::thread canceller([&] { answer = job.ConfigJob(); });
	window = WaitForDialog();
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(window->Lock());
	auto* range = dynamic_cast<BRadioButton*>(window->FindView("range"));
	ASSERT_NE(range, nullptr);
	EXPECT_EQ(range->Value(), B_CONTROL_ON);
	EXPECT_STREQ(dynamic_cast<BTextControl*>(window->FindView("file"))->Text(), "/tmp/window.pdf");
	window->Unlock();
	SetText(window, "file", "/tmp/other.pdf");
	EventInjector(window).PressKey(std::string(1, B_ESCAPE));
	canceller.join();
	EXPECT_EQ(answer.load(), B_CANCELED);
	EXPECT_EQ(job.LastPage(), 4);
	settings.reset(job.Settings());
	ASSERT_EQ(settings->FindString("file", &file), B_OK);
	EXPECT_STREQ(file, "/tmp/window.pdf");
}

}	// namespace
