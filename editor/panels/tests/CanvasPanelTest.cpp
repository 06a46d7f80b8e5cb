// The canvas size window: the new frame by anchor, the preview's scaling,
// the request and the panel's handling of its gadgets.
#include <gtest/gtest.h>

#include <cstring>

#include "Looper.h"
#include "Message.h"
#include "PlatformTest.h"
#include "QVCanvasPanel.h"
#include "QVColorField.h"
#include "QVLabel.h"
#include "QVSpinBox.h"

TEST(CanvasFrame, AnchorsPlaceTheOldCanvas)
{
	const QVRect<int32> old(0, 0, 99, 99);
	const struct {
		int32 width, height, direction;
		QVRect<int32> frame;
	} rows[] = {
		{150, 120, 8, {-50, -20, 99, 99}},
		{150, 120, 4, {-25, -10, 124, 109}},
		{150, 120, 2, {-50, 0, 99, 119}},
		{150, 120, 0, {0, 0, 149, 119}},
		// The odd extra column goes right; two columns go one each side.
		{101, 100, 4, {0, 0, 100, 99}},
		{102, 100, 4, {-1, 0, 100, 99}},
		// Shrinking: the centre crops the right-most column, the right
		// column anchors the left-most.
		{99, 100, 4, {0, 0, 98, 99}},
		{99, 100, 5, {1, 0, 99, 99}},
		{97, 100, 4, {1, 0, 97, 99}},
	};
	for (const auto& row : rows) {
		const QVRect<int32> frame = qv_canvas_new_frame(old,
			QVPoint<int32>(row.width, row.height), row.direction);
		EXPECT_EQ(row.frame.left, frame.left) << row.width << " " << row.direction;
		EXPECT_EQ(row.frame.top, frame.top) << row.width << " " << row.direction;
		EXPECT_EQ(row.frame.right, frame.right) << row.width << " " << row.direction;
		EXPECT_EQ(row.frame.bottom, frame.bottom) << row.width << " " << row.direction;
	}
	// The old frame's own origin is kept.
	const QVRect<int32> moved = qv_canvas_new_frame(QVRect<int32>(-50, -50, 49,
		49), QVPoint<int32>(150, 120), 8);
	EXPECT_EQ(-100, moved.left);
	EXPECT_EQ(-70, moved.top);
}


TEST(CanvasPreview, ScalesBothCanvasesIntoTheArea)
{
	QVCanvasPreview preview;
	preview.SetOriginalFrame(QVRect<int32>(0, 0, 99, 99));
	preview.SetSize(QVPoint<int32>(200, 100));
	EXPECT_EQ(63, preview.ScaledNew().right);
	EXPECT_EQ(31, preview.ScaledNew().bottom);
	EXPECT_EQ(31, preview.ScaledOriginal().right);
	EXPECT_EQ(31, preview.ScaledOriginal().bottom);
	// With the centre anchor the new one starts 8 down, the old one 16
	// right and 8 down.
	const QVRect<int32> fresh = preview.Placed(preview.ScaledNew(),
		QVPoint<int32>(0, 0));
	const QVRect<int32> old = preview.Placed(preview.ScaledOriginal(),
		QVPoint<int32>(0, 0));
	EXPECT_EQ(0, fresh.left);
	EXPECT_EQ(8, fresh.top);
	EXPECT_EQ(16, old.left);
	EXPECT_EQ(8, old.top);

	// Fitted to the height when taller; a side below one pixel is empty.
	preview.SetSize(QVPoint<int32>(1, 1000));
	EXPECT_EQ(47, preview.ScaledNew().bottom);
	EXPECT_EQ(-1, preview.ScaledNew().right);
	EXPECT_EQ(3, preview.ScaledOriginal().bottom);
}


class CanvasWindowTest : public PlatformTest {
protected:
	void SetUp() override
	{
		PlatformTest::SetUp();
		fCatcher = new MessageCatcher('Cnvs');
		fLooper = new BLooper("catcher");
		fLooper->AddHandler(fCatcher);
		fLooper->Run();
		fWindow = new QVCanvasPanelWindow();
		fWindow->SetMessage('Cnvs');
		fWindow->SetTarget(fCatcher);
	}

	void TearDown() override
	{
		if (fWindow->Lock())
			fWindow->Quit();
		if (fLooper->Lock())
			fLooper->Quit();
		PlatformTest::TearDown();
	}

	void Send(uint32 what)
	{
		BMessage message(what);
		Send(&message);
	}

	void Send(BMessage* message)
	{
		ASSERT_TRUE(fWindow->Lock());
		fWindow->Panel()->MessageReceived(message);
		fWindow->Unlock();
	}

	std::vector<BMessage> Requests()
	{
		SyncLooper(fLooper);
		return fCatcher->Messages();
	}

	MessageCatcher* fCatcher = nullptr;
	BLooper* fLooper = nullptr;
	QVCanvasPanelWindow* fWindow = nullptr;
};


TEST_F(CanvasWindowTest, OkSendsTheAnchoredFrameAndColour)
{
	// From the dispatcher's thread: both lock the window themselves.
	fWindow->SetFrame(QVRect<int32>(0, 0, 99, 99));
	fWindow->SetColor(qv_color(1, 2, 3, 255));
	ASSERT_TRUE(fWindow->Lock());
	QVCanvasPanel* panel = fWindow->Panel();
	EXPECT_STREQ("Current: 100x100", panel->CurrentLabel()->Label());
	EXPECT_TRUE(panel->Button(4)->Value());
	panel->WidthField()->SetValue(150);
	panel->HeightField()->SetValue(120);
	fWindow->Unlock();
	Send('size');

	// A press on the bottom-right button, then its message.
	ASSERT_TRUE(fWindow->Lock());
	panel->Button(8)->SetValue(true);
	fWindow->Unlock();
	BMessage wind('WIND');
	wind.AddPointer("which", fWindow->Panel()->Button(8));
	Send(&wind);
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(8, panel->Preview()->Direction());
	for (int32 i = 0; i < 9; i++)
		EXPECT_EQ(i == 8, panel->Button(i)->Value()) << i;
	fWindow->Unlock();
	Send('OKAY');

	std::vector<BMessage> requests = Requests();
	ASSERT_EQ(1u, requests.size());
	const BMessage& request = requests[0];
	const char* const names[5] = {"Left", "Right", "Top", "Bottom", "color"};
	const int32 edges[4] = {-50, 99, -20, 99};
	for (int32 i = 0; i < 4; i++) {
		int32 value = 0;
		EXPECT_EQ(B_OK, request.FindInt32(names[i], &value));
		EXPECT_EQ(edges[i], value) << names[i];
	}
	const void* data = nullptr;
	ssize_t size = 0;
	ASSERT_EQ(B_OK, request.FindData("color", 'QVRC', &data, &size));
	ASSERT_EQ(8, size);
	qv_color color;
	memcpy(&color, data, sizeof(color));
	EXPECT_TRUE(color == qv_color(1, 2, 3, 255));
	EXPECT_TRUE(fWindow->IsHidden());
}


TEST_F(CanvasWindowTest, ZeroSizeAndStrayMessagesAreIgnored)
{
	fWindow->SetFrame(QVRect<int32>(10, 10, 109, 109));
	ASSERT_TRUE(fWindow->Lock());
	fWindow->Panel()->WidthField()->SetValue(0);
	fWindow->Unlock();
	Send('size');
	Send('WIND');	// without "which"
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(100, fWindow->Panel()->Preview()->Size().x);
	EXPECT_EQ(4, fWindow->Panel()->Preview()->Direction());
	fWindow->Unlock();

	// An unchanged size still sends the old frame; Cancel sends nothing.
	Send('OKAY');
	Send('CANC');
	std::vector<BMessage> requests = Requests();
	ASSERT_EQ(1u, requests.size());
	int32 left = 0, bottom = 0;
	requests[0].FindInt32("Left", &left);
	requests[0].FindInt32("Bottom", &bottom);
	EXPECT_EQ(10, left);
	EXPECT_EQ(109, bottom);

	// Without a target OK only hides.
	fWindow->SetTarget(nullptr);
	Send('OKAY');
	EXPECT_EQ(1u, Requests().size());
}


TEST_F(CanvasWindowTest, WindroseButtonValueFollowsItsFrameState)
{
	ASSERT_TRUE(fWindow->Lock());
	QVCanvasWindroseButton* button = fWindow->Panel()->Button(0);
	EXPECT_FALSE(button->Value());
	button->SetValue(true);
	EXPECT_EQ(1u, button->FrameState() & 0xf);
	// Pressing the pressed button again is refused.
	EXPECT_FALSE(button->MouseDown(QVPoint<int32>(0, 0), 1, 1));
	button->SetFrameState(qv_frame_state(0x41));
	button->SetValue(false);
	EXPECT_EQ(0x40u, button->FrameState());
	fWindow->Unlock();
}
