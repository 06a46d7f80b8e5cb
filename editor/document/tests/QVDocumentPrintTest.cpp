// The document's page set-up through the print job's dialog, answered by
// script, and the dependent windows that the document quits when it goes.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DocumentFixture.h"
#include "Message.h"
#include "PageSetupScript.h"
#include "PrintJob.h"
#include "QVLayerDocument.h"
#include "QVWindow.h"

using namespace document_test;

namespace {

qv_color
White()
{
	qv_color color;
	color.SetRGBA(255, 255, 255, 255);
	return color;
}

std::string
PaperOf(const BMessage* settings)
{
	const char* paper = nullptr;
	return settings != nullptr && settings->FindString("paper", &paper) == B_OK
		? paper : "";
}

using DocumentPrintTest = DocumentTest;

TEST_F(DocumentPrintTest, PageSetUpKeepsTheConfirmedSettingsOnly)
{
	PageSetupScript pages;
	pages.Confirm("Letter", B_PRINT_LANDSCAPE);
	pages.Cancel();
	pages.Confirm("A5", B_PRINT_PORTRAIT);
	QVLayerDocument document("Sky", QVRect<int32>(0, 0, 99, 49), White());
	EXPECT_EQ(document.GetPageMsg(), nullptr);

	document.SetUpPage();
	BMessage* first = document.GetPageMsg();
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(PaperOf(first), "Letter");
	int32 orientation = -1;
	EXPECT_EQ(first->FindInt32("orientation", &orientation), B_OK);
	EXPECT_EQ(orientation, B_PRINT_LANDSCAPE);

	// Cancelled: the settings stay, the very same message.
	document.SetUpPage();
	EXPECT_EQ(document.GetPageMsg(), first);
	EXPECT_EQ(PaperOf(first), "Letter");

	// Confirmed again: the new settings replace the old (the leak checker
	// sees the old ones go).
	document.SetName("Sea");
	document.SetUpPage();
	EXPECT_EQ(PaperOf(document.GetPageMsg()), "A5");

	std::vector<page_setup_choice> shown = pages.Shown();
	ASSERT_EQ(shown.size(), 3u);
	EXPECT_EQ(shown[0].job, "Vandoral Vellumix Document Sky");
	EXPECT_EQ(shown[0].orientation, B_PRINT_PORTRAIT);
	// Each dialog starts from the stored settings.
	EXPECT_EQ(shown[1].paper, "Letter");
	EXPECT_EQ(shown[1].orientation, B_PRINT_LANDSCAPE);
	EXPECT_EQ(shown[2].job, "Vandoral Vellumix Document Sea");
	EXPECT_EQ(shown[2].paper, "Letter");
}

// A dependent window as the export windows are: it takes itself out of its
// document's list when it goes, in its own thread.
class ExportLikeWindow : public QVWindow {
public:
	ExportLikeWindow(QVLayerDocument* document, const char* name,
		std::vector<std::string>* gone, std::mutex* lock)
		:
		QVWindow(QVRect<int32>(10, 10, 200, 100), name, B_TITLED_WINDOW_LOOK,
			B_NORMAL_WINDOW_FEEL, 0, B_CURRENT_WORKSPACE),
		fDocument(document),
		fName(name),
		fGone(gone),
		fLock(lock)
	{
		if (fDocument != nullptr)
			fDocument->AddDependentWindow(this);
	}

	~ExportLikeWindow() override
	{
		if (fDocument != nullptr)
			fDocument->RemoveDependentWindow(this);
		std::lock_guard<std::mutex> guard(*fLock);
		fGone->push_back(fName);
	}

private:
	QVLayerDocument* fDocument;
	std::string fName;
	std::vector<std::string>* fGone;
	std::mutex* fLock;
};

TEST_F(DocumentPrintTest, DocumentQuitsItsDependentWindowsLastFirst)
{
	std::vector<std::string> gone;
	std::mutex lock;
	auto* document = new QVLayerDocument("Doc", QVRect<int32>(0, 0, 99, 49),
		White());
	// Running windows and one that never ran.
	auto* first = new ExportLikeWindow(document, "first", &gone, &lock);
	auto* second = new ExportLikeWindow(document, "second", &gone, &lock);
	auto* idle = new ExportLikeWindow(document, "idle", &gone, &lock);
	// One that outlives the document takes no part in its list itself.
	auto* kept = new ExportLikeWindow(nullptr, "kept", &gone, &lock);
	document->AddDependentWindow(kept);
	first->Show();
	second->Show();
	kept->Show();
	// Added twice, quit once; taken out, left alone.
	document->AddDependentWindow(first);
	document->RemoveDependentWindow(kept);
	document->RemoveDependentWindow(kept);

	// A window that closes on its own leaves the list.
	ExportLikeWindow* closing = new ExportLikeWindow(document, "closing", &gone,
		&lock);
	closing->Show();
	ASSERT_TRUE(closing->Lock());
	closing->Quit();

	delete document;
	{
		std::lock_guard<std::mutex> guard(lock);
		EXPECT_EQ(gone, (std::vector<std::string>{"closing", "idle", "second",
			"first"}));
	}
	ASSERT_TRUE(kept->Lock());
	kept->Quit();
	std::lock_guard<std::mutex> guard(lock);
	EXPECT_EQ(gone.back(), "kept");
}

} // namespace
