// The session's log, listing and prompt windows: a long log keeps every
// line with the newest selected and in sight, "Clear log", close requests
// that only hide until the session allows them, and prompt answers with and
// without "Stay open", by Enter, with an extra text, cut to 255 bytes, and
// for an owner that has gone.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Button.h"
#include "CheckBox.h"
#include "ListItem.h"
#include "ListView.h"
#include "LogWindow.h"
#include "PromptW.h"
#include "RecordingWindow.h"
#include "ShownWindowTest.h"
#include "TextControl.h"
#include "TextView.h"

namespace {

std::string Field(const BMessage& message, const char* name)
{
	const char* text = nullptr;
	if (message.FindString(name, &text) != B_OK)
		return "<none>";
	return text;
}

bool Gone(BWindow* window)
{
	return WaitForCondition([&window] {
		for (int32 i = 0; i < be_app->CountWindows(); i++) {
			if (be_app->WindowAt(i) == window)
				return false;
		}
		return true;
	});
}

class LogWindowTest : public ShownWindowTest {
protected:
	void SetUp() override
	{
		ShownWindowTest::SetUp();
		// Stands in for the session window: keeps the codes and prompt answers.
		fOwner = new RecordingWindow(BRect(100, 100, 499, 399));
		fOwner->Run();
	}

	void TearDown() override
	{
		ShownWindowTest::TearDown();
		if (fOwner->Lock())
			fOwner->Quit();
	}

	RecordingWindow* fOwner = nullptr;
};

TEST_F(LogWindowTest, TenThousandLinesKeepTheNewestSelectedAndVisible)
{
	LogWindow* log = new LogWindow(BRect(200, 200, 550, 400), "FTP Log: host", fOwner);
	fWindow = log;
	ASSERT_TRUE(ShowWindow());
	for (int i = 0; i < 10000; i++) {
		log->AddLine(("230 line " + std::to_string(i)).c_str());
		if (i % 2500 == 0 || i == 9999) {
			log->Lock();
			log->FlushLines();
			BListView* list = log->LineList();
			int32 last = list->CountItems() - 1;
			EXPECT_EQ(list->CurrentSelection(0), last);
			EXPECT_EQ(list->CurrentSelection(1), -1);
			EXPECT_TRUE(list->Bounds().Contains(list->ItemFrame(last)));
			log->Unlock();
		}
	}
	log->AddLine(nullptr);
	std::vector<std::string> lines = log->Lines();
	ASSERT_EQ(lines.size(), 10000u);
	EXPECT_EQ(lines.front(), "230 line 0");
	EXPECT_EQ(lines.back(), "230 line 9999");

	// A row the user picks is replaced by the next line as the selection.
	log->Lock();
	log->LineList()->Select(3);
	log->Unlock();
	log->AddLine("next");
	log->Lock();
	log->FlushLines();
	EXPECT_EQ(log->LineList()->CurrentSelection(0), 10000);
	EXPECT_EQ(log->LineList()->CurrentSelection(1), -1);
	log->Unlock();

	log->PostMessage(1);  // "Clear log"
	ASSERT_TRUE(fInput->Sync());
	EXPECT_TRUE(log->Lines().empty());
	log->AddLine("after");
	EXPECT_EQ(log->Lines(), std::vector<std::string>{"after"});
}

// The engine's thread writes its lines without waiting for the window: with
// the window held by another thread the lines queue up, and they arrive in
// order, as one batch, once the window is free.
TEST_F(LogWindowTest, LinesQueueWhileTheWindowIsBusy)
{
	LogWindow* log = new LogWindow(BRect(200, 200, 550, 400), "FTP Log: host", fOwner);
	fWindow = log;
	ASSERT_TRUE(ShowWindow());
	log->Lock();
	std::thread writer([log] {
		for (int i = 0; i < 500; i++)
			log->AddLine(("150 line " + std::to_string(i)).c_str());
	});
	writer.join();
	EXPECT_EQ(log->LineList()->CountItems(), 0);
	log->Unlock();
	ASSERT_TRUE(WaitForCondition([&] {
		log->Lock();
		int32 count = log->LineList()->CountItems();
		log->Unlock();
		return count == 500;
	}));
	std::vector<std::string> lines = log->Lines();
	ASSERT_EQ(lines.size(), 500u);
	for (int i = 0; i < 500; i++)
		EXPECT_EQ(lines[i], "150 line " + std::to_string(i));
	log->Lock();
	EXPECT_EQ(log->LineList()->CurrentSelection(0), 499);
	log->Unlock();
}

TEST_F(LogWindowTest, CloseHidesThroughTheSessionUntilAllowed)
{
	struct Case {
		bool log;
		uint32 code;
	} cases[] = {{true, 43}, {false, 35}};
	for (const Case& c : cases) {
		LineListWindow* window;
		if (c.log)
			window = new LogWindow(BRect(200, 200, 550, 400), "FTP Log: host", fOwner);
		else
			window = new DirWindow(BRect(250, 250, 650, 450), "Full Listing", fOwner);
		window->Show();
		EventInjector input(window);
		ASSERT_TRUE(input.Sync());
		size_t before = fOwner->Messages().size();
		window->PostMessage(B_QUIT_REQUESTED);
		ASSERT_TRUE(input.Sync());
		ASSERT_TRUE(WaitForCondition([&] { return fOwner->Messages().size() == before + 1; }));
		EXPECT_EQ(fOwner->Messages().back().what, c.code);
		// Refused: the window is still there; hidden, a close asks nothing.
		window->Lock();
		window->Hide();
		window->Unlock();
		window->PostMessage(B_QUIT_REQUESTED);
		ASSERT_TRUE(input.Sync());
		EXPECT_EQ(fOwner->Messages().size(), before + 1);
		window->AllowClose();
		window->PostMessage(B_QUIT_REQUESTED);
		EXPECT_TRUE(Gone(window));
	}
}

class PromptTest : public LogWindowTest {
protected:
	PromptW* Open(const char* extra, const char* initial = "foo")
	{
		PromptW* prompt = new PromptW(fOwner, "Rename a host file", "New name :", initial, 66, extra);
		fWindow = prompt;
		EXPECT_TRUE(ShowWindow());
		return prompt;
	}

	BPoint Center(BView* view)
	{
		fWindow->Lock();
		BPoint point = fWindow->ConvertFromScreen(view->ConvertToScreen(view->Bounds().LeftTop() + BPoint(10, 8)));
		fWindow->Unlock();
		return point;
	}

	std::vector<BMessage> Answers()
	{
		std::vector<BMessage> answers;
		for (const BMessage& message : fOwner->Messages()) {
			if (message.what == 66)
				answers.push_back(message);
		}
		return answers;
	}

	void SelectAllAndType(PromptW* prompt, const std::string& text)
	{
		prompt->Lock();
		prompt->TextControl()->TextView()->SelectAll();
		prompt->Unlock();
		fInput->Type(text);
		ASSERT_TRUE(fInput->Sync());
	}
};

TEST_F(PromptTest, EnterAnswersWithTheExtraTextAndCloses)
{
	PromptW* prompt = Open("old.txt");
	SelectAllAndType(prompt, "new.txt");
	fInput->PressKey("\n");
	ASSERT_TRUE(WaitForCondition([this] { return Answers().size() == 1; }));
	BMessage answer = Answers()[0];
	EXPECT_EQ(Field(answer, "prompt"), "new.txt");
	EXPECT_EQ(Field(answer, "opt"), "old.txt");
	EXPECT_TRUE(Gone(prompt));
	fWindow = nullptr;
}

TEST_F(PromptTest, StayOpenAnswersEachTimeAndCancelSendsNothing)
{
	PromptW* prompt = Open(nullptr);
	fInput->Click(Center(prompt->StayOpenCheckBox()));
	ASSERT_TRUE(fInput->Sync());
	for (const char* name : {"one", "two"}) {
		SelectAllAndType(prompt, name);
		prompt->Lock();
		BButton* ok = dynamic_cast<BButton*>(prompt->FindView("OK"));
		prompt->Unlock();
		ASSERT_NE(ok, nullptr);
		fInput->Click(Center(ok));
		// The button's message is posted while the release is handled: a
		// second sync waits for it too.
		ASSERT_TRUE(fInput->Sync());
		ASSERT_TRUE(fInput->Sync());
		prompt->Lock();
		EXPECT_STREQ(prompt->TextControl()->Text(), "");
		prompt->Unlock();
	}
	ASSERT_TRUE(WaitForCondition([this] { return Answers().size() == 2; }));
	EXPECT_EQ(Field(Answers()[0], "prompt"), "one");
	EXPECT_EQ(Field(Answers()[1], "prompt"), "two");
	EXPECT_EQ(Field(Answers()[0], "opt"), "<none>");
	prompt->Lock();
	BButton* cancel = dynamic_cast<BButton*>(prompt->FindView("Cancel"));
	prompt->Unlock();
	fInput->Click(Center(cancel));
	EXPECT_TRUE(Gone(prompt));
	fWindow = nullptr;
	EXPECT_EQ(Answers().size(), 2u);
}

TEST_F(PromptTest, LongAnswersAreCutTo255Bytes)
{
	std::string longText(300, 'x');
	PromptW* prompt = Open(nullptr, longText.c_str());
	prompt->Lock();
	EXPECT_EQ(strlen(prompt->TextControl()->Text()), 255u);
	prompt->Unlock();
	fInput->PressKey("y");  // the field is full
	fInput->PressKey("\n");
	ASSERT_TRUE(WaitForCondition([this] { return Answers().size() == 1; }));
	EXPECT_EQ(Field(Answers()[0], "prompt"), std::string(255, 'x'));
	EXPECT_TRUE(Gone(prompt));
	fWindow = nullptr;
}

TEST_F(PromptTest, APromptForAGoneOwnerClosesByItself)
{
	PromptW* prompt = new PromptW(nullptr, "Get a host file...", "File :", "filename", 82, nullptr);
	EXPECT_TRUE(Gone(prompt));
}

TEST_F(PromptTest, PromptIsCentredOnItsOwner)
{
	PromptW* prompt = Open(nullptr);
	prompt->Lock();
	BRect frame = prompt->Frame();
	prompt->Unlock();
	// The owner's frame is (100, 100, 499, 399); the prompt is 250 x 60.
	EXPECT_NEAR(frame.left, 299.5f - 125, 1);
	EXPECT_NEAR(frame.top, 249.5f - 30, 1);
}

}  // namespace
