// The rows of the layers panel and their list: thumbnail places, clicks,
// drags and drops.
#include <gtest/gtest.h>

#include "Looper.h"
#include "Message.h"
#include "PlatformTest.h"
#include "QVLayerListItem.h"

namespace {

// Tries the rows on their own first, for thumbnail geometry, the answer and effect of clicks, and
// the distance that starts a drag; these rows have no layer behind them. The last test puts rows
// into a LayerListView that lives in a CatchingLooper. There a drop handed to MessageDropped turns
// into a 'move' message, which the looper keeps for the test to read once SyncLooper has let the
// loop catch up. The list may be touched only under the looper's lock while the loop runs.
class LayerListTest : public PlatformTest {};

// Keeps what is posted to it.
class CatchingLooper : public BLooper {
public:
	CatchingLooper() : BLooper("list window") {}
	void MessageReceived(BMessage* message) override
	{
		// Keeping just 'move' leaves the other messages to BLooper, whose own handling the loop
		// still needs.
		if (message->what == 'move')
			fCatcher.MessageReceived(message);
		else
			BLooper::MessageReceived(message);
	}
	MessageCatcher fCatcher;
};

}	// namespace


TEST_F(LayerListTest, ThumbnailKeepsTheCanvasShapeInFortyByThirtyTwo)
{
	const struct {
		int32 width, height;
		// Edges are inclusive. 400 x 300 fills the 40 columns and needs 30 rows, so the rect ends
		// at 39, 29 and the 2 spare rows leave an offset of 1. 4000 x 10 would be a tenth of a row
		// high and keeps one; half of the 31 spare rows, cut down, is 15.
		QVRect<int32> rect;
		QVPoint<int32> offset;
	} cases[] = {
		{400, 300, QVRect<int32>(0, 0, 39, 29), QVPoint<int32>(0, 1)},
		{300, 400, QVRect<int32>(0, 0, 23, 31), QVPoint<int32>(8, 0)},
		// Exactly 40:32 takes the second branch.
		{40, 32, QVRect<int32>(0, 0, 39, 31), QVPoint<int32>(0, 0)},
		// Very thin canvases keep one pixel.
		{4000, 10, QVRect<int32>(0, 0, 39, 0), QVPoint<int32>(0, 15)},
		{10, 4000, QVRect<int32>(0, 0, 0, 31), QVPoint<int32>(19, 0)},
	};
	for (const auto& c : cases) {
		const qv_thumbnail_place place
			= LayerListItem::ThumbnailPlace(c.width, c.height);
		EXPECT_EQ(c.rect, place.rect) << c.width << " x " << c.height;
		EXPECT_EQ(c.offset.x, place.offset.x) << c.width << " x " << c.height;
		EXPECT_EQ(c.offset.y, place.offset.y) << c.width << " x " << c.height;
	}
}


TEST_F(LayerListTest, EyeAndEffectsClicksAnswerFalseAndTheCurrentEyeStays)
{
	LayerListItem row("Sky", false, false, false, nullptr, 0);
	row.SetCurrent(true);
	EXPECT_FALSE(row.MouseDown(QVPoint<int32>(5, 10), 1, 1));
	EXPECT_FALSE(row.IsHidden()) << "the current row's eye does nothing";
	row.SetCurrent(false);
	EXPECT_FALSE(row.MouseDown(QVPoint<int32>(5, 10), 1, 1));
	EXPECT_FALSE(row.IsHidden()) << "the eye shows a layer's state, and there is none";
	// x 35 and x 44 both hit the effects switch: the first click turns it on, the second off
	// again.
	EXPECT_FALSE(row.MouseDown(QVPoint<int32>(35, 10), 1, 1));
	EXPECT_TRUE(row.IsFXOn());
	EXPECT_FALSE(row.MouseDown(QVPoint<int32>(44, 10), 1, 1));
	EXPECT_FALSE(row.IsFXOn());
}


TEST_F(LayerListTest, DragStartsBeyondTwoPixelsOnce)
{
	LayerListItem row("Sky", false, false, false, nullptr, 0);
	row.MouseDown(QVPoint<int32>(60, 10), 1, 1);
	// Two pixels on both axes is about 2.8 in a straight line and still no drag, so each axis is
	// measured by itself.
	row.MouseHold(QVPoint<int32>(62, 8), 1);
	EXPECT_FALSE(row.DragStarted());
	row.MouseHold(QVPoint<int32>(63, 10), 1);
	EXPECT_TRUE(row.DragStarted());
	// Cleared by hand, so that the flag of the sideways drag cannot satisfy the check of the
	// downward one.
	row.SetDragStarted(false);
	row.MouseDown(QVPoint<int32>(60, 10), 1, 1);
	row.MouseHold(QVPoint<int32>(60, 13), 1);
	EXPECT_TRUE(row.DragStarted());
}


TEST_F(LayerListTest, DroppedRowBecomesAMoveOfLayerIndexes)
{
	CatchingLooper* looper = new CatchingLooper();
	LayerListView* list = new LayerListView();
	looper->AddHandler(list);
	looper->Run();
	const char* names[] = {"Top", "Upper", "Lower", "Bottom"};
	ASSERT_TRUE(looper->Lock());
	for (const char* name : names) {
		LayerListItem* row = new LayerListItem(name, false, false, false,
			nullptr, 0);
		// The drop heights below count on this: four rows end at 144, and 4 * 36 + 20 = 164 lies
		// under the last.
		row->SetHeight(36);
		list->AddItem(row, -1, false);
	}
	looper->Unlock();

	struct Drop {
		int32 index;
		int32 y;		// in list coordinates
		// Rows run from the top, layer indexes from the bottom: row 3 of 4 is layer 0. `to` is a
		// gap between layers, so 4 is above the top one and 0 below the lowest.
		int32 from, to;
	} drops[] = {
		{3, 0, 0, 4},		// the bottom row above the top one
		{0, 4 * 36 + 20, 3, 0},	// the top row below the last
	};
	for (const Drop& drop : drops) {
		BMessage message('dLay');
		message.AddInt32("itemindex", drop.index);
		ASSERT_TRUE(looper->Lock());
		const QVPoint<int32> where = list->ConvertToListView(
			QVPoint<int32>(10, drop.y));
		EXPECT_TRUE(list->MessageDropped(&message, where));
		looper->Unlock();
	}
	// A drop without a row it names, and one with a bad index, move nothing.
	for (int32 bad : {-1, 4, 99}) {
		BMessage message('dLay');
		// 99 stands for a message with no index at all; -1 and 4 are the nearest values outside
		// rows 0 to 3.
		if (bad != 99)
			message.AddInt32("itemindex", bad);
		ASSERT_TRUE(looper->Lock());
		// The answer is true for a refused drop too, so only the number of moves caught tells the
		// two apart.
		EXPECT_TRUE(list->MessageDropped(&message, QVPoint<int32>(10, 10)));
		looper->Unlock();
	}
	ASSERT_TRUE(SyncLooper(looper));
	std::vector<BMessage> moves = looper->fCatcher.Messages();
	ASSERT_EQ(2u, moves.size());
	for (size_t i = 0; i < 2; i++) {
		int32 from = -1;
		int32 to = -1;
		EXPECT_EQ(B_OK, moves[i].FindInt32("from", &from));
		EXPECT_EQ(B_OK, moves[i].FindInt32("to", &to));
		EXPECT_EQ(drops[i].from, from) << i;
		EXPECT_EQ(drops[i].to, to) << i;
	}

	// With one row nothing moves.
	ASSERT_TRUE(looper->Lock());
	delete list->MakeEmpty(false);
	list->AddItem(new LayerListItem("Only", false, false, false, nullptr, 0),
		-1, false);
	BMessage single('dLay');
	single.AddInt32("itemindex", 0);
	EXPECT_TRUE(list->MessageDropped(&single, QVPoint<int32>(10, 10)));
	// The test deletes the list itself, so the looper must let go of it first, under the lock.
	looper->RemoveHandler(list);
	looper->Unlock();
	ASSERT_TRUE(SyncLooper(looper));
	EXPECT_EQ(2u, looper->fCatcher.Messages().size());
	delete list;
	ASSERT_TRUE(looper->Lock());
	// Quit needs the lock and frees the looper, which is why it was made with new and is not
	// deleted here.
	looper->Quit();
}
