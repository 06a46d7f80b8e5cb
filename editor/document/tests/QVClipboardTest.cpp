// Copy, cut and paste of objects through a private clipboard, and the
// alignment of the selected objects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "Clipboard.h"
#include "DocumentFixture.h"
#include "Message.h"
#include "QVLayerDocument.h"
#include "QVObjectLayer.h"
#include "QVOptionControl.h"
#include "QVRasterLayer.h"
#include "QVToolState.h"
#include "QVUndoManager.h"
#include "QVUserLayer.h"
#include "QVUtilities.h"
#include "QVViewerLayer.h"

using namespace document_test;

namespace {

// Checks how objects travel through a clipboard and how selected objects are aligned, on a 400 by
// 300 document with one user layer. The tests draw shapes with the real rectangle tool, select
// some, call the root layer's Copy, Cut, Paste or AlignObjects, and then look at the layer's
// children, the bounding boxes, the undo stack and the recorded notices. Each object is one
// flattened archive under the type named here, so tests can also build clips by hand with Flat and
// Put.
const char kClip[] = "image/x-vellumix-vector-clip";

class ObjectClipboardTest : public DocumentTest {
protected:
	void SetUp() override
	{
		// The base comes first because it installs the dispatcher and the window maker that the
		// new document is to find. WhiteDocument then makes fTools the current tool set.
		DocumentTest::SetUp();
		fDocument = WhiteDocument(QVRect<int32>(0, 0, 399, 299), &fTools);
		fRoot = fDocument->ViewerLayer();
		fLayer = static_cast<QVUserLayer*>(fRoot->ChildAt(0));
		// Paste puts its objects into the current user layer; without one it adds nothing, as a
		// test below shows.
		fRoot->SetCurrentUserLayer(fLayer);
	}

	void TearDown() override
	{
		// The document goes while the tool set, the dispatcher and the preferences are still in
		// place; the base takes the last two away.
		delete fDocument;
		qv_toolstate = nullptr;
		DocumentTest::TearDown();
	}

	// A rectangle object from (left, top), `width` by `height`, idle.
	QVObjectLayer* Draw(double left, double top, double width, double height,
		const char* name = "Shape")
	{
		// The tool has to be chosen before the layer is made, since InstantiateLayerForTool is not
		// told which kind to build.
		fTools.SetSelectedTool(QV_TOOL_RECTANGLE, false);
		QVObjectLayer* object = fTools.InstantiateLayerForTool(
			int32(fDocument->GetUniqueID()), name);
		// Tests rely on drawing leaving no undo step: several expect a stack size of 0 after calls
		// of Draw.
		fLayer->AddChild(object, true);
		// A whole gesture from one corner to the opposite one gives the object its box: Draw(50,
		// 10, 30, 20) drags from (50, 10) to (80, 30).
		object->MouseDown(QVPoint<double>(left, top), 1, 1, 0);
		object->MouseHold(QVPoint<double>(left + width, top + height), 1, 0);
		object->MouseUp(QVPoint<double>(left + width, top + height), 0);
		// Back to idle, so that a test decides through Select which objects Copy, Cut and
		// AlignObjects take.
		object->SetObjectMode(QV_OBJECT_IDLE, true);
		return object;
	}

	// Gives a shape a stroke and a solid fill, so that it has pixels.
	static void Fill(QVObjectLayer* object)
	{
		QVRasterLayer* shape = dynamic_cast<QVRasterLayer*>(object);
		// A fatal assertion only leaves this helper, not the test that called it.
		ASSERT_NE(shape, nullptr);
		attributes record[2];
		qv_init_attributes(record);
		record[0].width = 1;
		record[0].stroke_color_flag = QV_PAINT_COLOR;
		record[0].stroke_color = qv_color(0, 0, 0, 255);
		record[0].fill_color_flag = QV_PAINT_COLOR;
		record[0].fill_color = qv_color(200, 40, 40, 255);
		QVMessage* options = new QVMessage('sOPT');
		shape->FillWithAttributes(options, record);
		shape->MessageReceived(options);
		// Released only after the shape has received the message, which is still in use until
		// then.
		QVOptionControl::FreeOptionMessage(options);
	}

	void Select(QVObjectLayer* object)
	{
		object->SetObjectMode(QV_OBJECT_SELECTED, true);
	}

	// Replaces the clipboard's content by `data`.
	void Put(const BMessage& data)
	{
		ASSERT_TRUE(fClipboard.Lock());
		// Clear, fill and Commit belong together under one lock: the old content has to go first,
		// and the new data reaches the clipboard only with Commit.
		fClipboard.Clear();
		*fClipboard.Data() = data;
		fClipboard.Commit();
		fClipboard.Unlock();
	}

	// The committed content.
	BMessage Content()
	{
		BMessage content;
		if (fClipboard.Lock()) {
			// Copied while the lock is held, because the message Data() points to belongs to the
			// clipboard. A refused lock gives an empty message.
			content = *fClipboard.Data();
			fClipboard.Unlock();
		}
		return content;
	}

	// The number of objects in the clip, 0 when there is no vector clip at all. The type is
	// checked with EXPECT, as a fatal assertion cannot be used in a function that returns a value.
	int32 ClipItems()
	{
		BMessage content = Content();
		type_code type = 0;
		int32 count = 0;
		if (content.GetInfo(kClip, &type, &count) != B_OK)
			return 0;
		EXPECT_EQ(type, B_MIME_TYPE);
		return count;
	}

	// The flattened archive of an object, as one clip item.
	static std::vector<uint8> Flat(QVObjectLayer* object)
	{
		QVMessage archive(uint32(0));
		object->Archive(&archive, false);
		std::vector<uint8> bytes(archive.FlattenedSize());
		// Flatten takes the size through a pointer, so the buffer is sized from FlattenedSize
		// beforehand and its length handed over in a variable.
		int32 size = int32(bytes.size());
		archive.Flatten(bytes.data(), &size);
		return bytes;
	}

	QVToolState fTools;
	// A clipboard with its own name, so the tests neither read nor overwrite what the user has on
	// the system clipboard.
	BClipboard fClipboard{"vellumix-test-clipboard"};
	QVLayerDocument* fDocument = nullptr;
	QVViewerLayer* fRoot = nullptr;
	QVUserLayer* fLayer = nullptr;
};


TEST_F(ObjectClipboardTest, CopyWithNothingSelectedEmptiesTheClipboard)
{
	Draw(10, 10, 20, 20);
	BMessage text;
	text.AddData("text/plain", B_MIME_TYPE, "hello", 5);
	// Text is put there first, so that an empty clipboard afterwards can only be the work of Copy.
	Put(text);
	fRoot->Copy(0, &fClipboard);
	EXPECT_EQ(Content().CountNames(B_ANY_TYPE), 0);
}


TEST_F(ObjectClipboardTest, PastedObjectsAreNewCopiesInOneUndoGroup)
{
	QVObjectLayer* a = Draw(10, 10, 20, 20, "Rectangle_1");
	QVObjectLayer* b = Draw(50, 10, 30, 20, "Rectangle_2");
	// The third object stays unselected: two items in the clip show that it was left out, and it
	// makes the count after pasting 3 + 2 = 5.
	Draw(100, 10, 10, 10, "Other");
	Select(a);
	Select(b);
	fRoot->Copy(0, &fClipboard);
	ASSERT_EQ(ClipItems(), 2);
	// The clip holds only the vector clip.
	EXPECT_EQ(Content().CountNames(B_ANY_TYPE), 1);

	QVRect<double> boxA = a->BoundingBox();
	// Taken before pasting, so that the check below counts only the steps that Paste adds.
	int32 steps = fDocument->UndoManager()->UndoStackSize();
	fRoot->Paste(0, QVPoint<double>(20, 20), &fClipboard);
	ASSERT_EQ(fLayer->CountChildren(), 5);
	// Pasted objects go on top in the order they were copied, so after the three drawn ones at 0
	// to 2 they stand at 3 and 4.
	QVObjectLayer* pastedA = static_cast<QVObjectLayer*>(fLayer->ChildAt(3));
	QVObjectLayer* pastedB = static_cast<QVObjectLayer*>(fLayer->ChildAt(4));
	EXPECT_STREQ(pastedA->Name(), "Rectangle_1");
	EXPECT_STREQ(pastedB->Name(), "Rectangle_2");
	EXPECT_NE(pastedA->ID(), a->ID());
	EXPECT_NE(pastedB->ID(), b->ID());
	EXPECT_NE(pastedA->ID(), pastedB->ID());
	// The originals with the same names are still in the document, so the copies count from 1; the
	// second paste below gives 2.
	EXPECT_EQ(pastedA->CopyNumber(), 1);
	EXPECT_EQ(pastedB->CopyNumber(), 1);
	// The point given to Paste acts as an offset from the original place: both edges move by 20.
	QVRect<double> moved = pastedA->BoundingBox();
	EXPECT_DOUBLE_EQ(moved.left, boxA.left + 20);
	EXPECT_DOUBLE_EQ(moved.top, boxA.top + 20);
	// The pasted objects are the selection, in every view.
	for (int32 view = 0; view < 8; view++) {
		EXPECT_EQ(pastedA->ObjectMode(view), QV_OBJECT_SELECTED);
		EXPECT_EQ(pastedB->ObjectMode(view), QV_OBJECT_SELECTED);
	}
	EXPECT_EQ(a->ObjectMode(0), QV_OBJECT_IDLE);
	EXPECT_GE(fDispatcher.objects.record.Count('oADD'), 2);

	// One group: one undo takes both away, one redo brings both back.
	EXPECT_EQ(fDocument->UndoManager()->UndoStackSize(), steps + 2);
	// Two steps are on the stack, yet a single UndoLast has to take both objects away, from 5
	// children back to 3.
	fDocument->UndoManager()->UndoLast();
	EXPECT_EQ(fLayer->CountChildren(), 3);
	fDocument->UndoManager()->RedoLast();
	EXPECT_EQ(fLayer->CountChildren(), 5);

	// A second paste counts on.
	fRoot->Paste(0, QVPoint<double>(0, 0), &fClipboard);
	EXPECT_EQ(static_cast<QVObjectLayer*>(fLayer->ChildAt(5))->CopyNumber(), 2);
}


TEST_F(ObjectClipboardTest, UndoAndRedoOfAPasteRedrawTheViewOnce)
{
	for (int32 i = 0; i < 5; i++) {
		QVObjectLayer* object = Draw(10 + 40 * i, 10, 30, 20);
		Select(object);
		// The shapes get a stroke and a fill, so that pasting and undoing them really changes
		// pixels in the view.
		Fill(object);

	}
	fRoot->Copy(0, &fClipboard);
	fRoot->Paste(0, QVPoint<double>(5, 40), &fClipboard);
	ASSERT_EQ(fLayer->CountChildren(), 10);
	RecordingWindow* window = dynamic_cast<RecordingWindow*>(
		fDocument->ViewerAt(0));
	ASSERT_NE(window, nullptr);

	// The group's five steps make one batch of the tree, which ends in one
	// refresh of the view over everything they changed.
	for (bool undo : {true, false}) {
		SCOPED_TRACE(undo ? "undo" : "redo");
		// The tool bar's Start calls stand for batches of the tree: one more start means that the
		// steps shared one batch.
		const int32 batches = fDispatcher.toolBar.starts;
		const size_t refreshes = window->refreshed.size();
		if (undo)
			fDocument->UndoManager()->UndoLast();
		else
			fDocument->UndoManager()->RedoLast();
		EXPECT_EQ(fLayer->CountChildren(), undo ? 5 : 10);
		EXPECT_EQ(fDispatcher.toolBar.starts, batches + 1);
		// Fatal, because the area read next has to be the refresh of this very undo or redo.
		ASSERT_EQ(window->refreshed.size(), refreshes + 1);
		const QVRect<int32> area = window->refreshed.back();
		// The objects were drawn at 10 to 200 and pasted 5 further right, so the area has to span
		// at least 15 to 15 + 160 + 30 = 205. It may be larger, hence the inequalities.
		EXPECT_LE(area.left, 15);
		EXPECT_GE(area.right, 15 + 40 * 4 + 30);
	}
}


TEST_F(ObjectClipboardTest, PasteIntoADocumentWithoutThatNameGivesCopyZero)
{
	QVObjectLayer* a = Draw(10, 10, 20, 20, "Lonely");
	Select(a);
	// Cut takes the only object of that name out of the document, so the pasted one has nothing to
	// count from and keeps copy number 0.
	fRoot->Cut(0, &fClipboard);
	EXPECT_EQ(fLayer->CountChildren(), 0);
	fRoot->Paste(0, QVPoint<double>(0, 0), &fClipboard);
	ASSERT_EQ(fLayer->CountChildren(), 1);
	EXPECT_EQ(static_cast<QVObjectLayer*>(fLayer->ChildAt(0))->CopyNumber(), 0);
}


TEST_F(ObjectClipboardTest, CutCopiesLockedObjectsButLeavesThem)
{
	QVObjectLayer* a = Draw(10, 10, 20, 20);
	QVObjectLayer* locked = Draw(50, 10, 20, 20);
	Select(a);
	Select(locked);
	// Locked after being selected, so that it takes part in the Cut as a selected object.
	locked->Lock(true);
	fRoot->Cut(0, &fClipboard);
	// Both objects are in the clip, but only the unlocked one leaves the layer; undoing brings
	// back that one and the count goes from 1 to 2.
	EXPECT_EQ(ClipItems(), 2);
	ASSERT_EQ(fLayer->CountChildren(), 1);
	EXPECT_EQ(fLayer->ChildAt(0), locked);
	fDocument->UndoManager()->UndoLast();
	EXPECT_EQ(fLayer->CountChildren(), 2);
}


TEST_F(ObjectClipboardTest, ClipsThatAreNotVectorClipsPasteNothing)
{
	QVObjectLayer* a = Draw(10, 10, 20, 20);
	std::vector<uint8> item = Flat(a);

	BMessage withText;
	withText.AddData(kClip, B_MIME_TYPE, item.data(), ssize_t(item.size()),
		false);
	withText.AddData("text/plain", B_MIME_TYPE, "x", 1);
	BMessage otherArchive('ARCV');
	otherArchive.AddString("class", "BView");
	BMessage wrongType;
	wrongType.AddData(kClip, B_RAW_TYPE, item.data(), ssize_t(item.size()));
	// Four clips that must be refused: a valid item with text beside it, an archive of another
	// class, the right name with the wrong type, and an empty message. The one child left is the
	// object drawn above.
	for (const BMessage& clip : {withText, otherArchive, wrongType, BMessage()}) {
		Put(clip);
		fRoot->Paste(0, QVPoint<double>(0, 0), &fClipboard);
		EXPECT_EQ(fLayer->CountChildren(), 1);
	}
	EXPECT_EQ(fDocument->UndoManager()->UndoStackSize(), 0);
	// Level 0 shows that a refused paste leaves no invalidation batch open, which would hold back
	// later redraws.
	EXPECT_EQ(fRoot->InvalidateLevel(), 0);
}


TEST_F(ObjectClipboardTest, BadItemsAreSkippedAndTheOthersPasted)
{
	QVObjectLayer* a = Draw(10, 10, 20, 20, "Good");
	std::vector<uint8> good = Flat(a);
	// Half of a valid archive, which starts correctly and breaks off.
	std::vector<uint8> truncated(good.begin(), good.begin() + good.size() / 2);
	std::vector<uint8> garbage(64, 0xA5);
	QVMessage stranger(uint32(0));
	// This one unflattens well but names a class that does not exist, so it fails only when the
	// object is to be made.
	stranger.AddString("Class", "NoSuchKind");
	stranger.AddInt32("QVL:ID", 5);
	std::vector<uint8> unknown(stranger.FlattenedSize());
	int32 size = int32(unknown.size());
	stranger.Flatten(unknown.data(), &size);

	BMessage clip;
	// The good item comes last, so it is pasted only if the three bad ones before it do not end
	// the loop. The items differ in length and are therefore added as not fixed in size.
	for (const std::vector<uint8>& item : {truncated, garbage, unknown, good}) {
		clip.AddData(kClip, B_MIME_TYPE, item.data(), ssize_t(item.size()),
			false);
	}
	Put(clip);
	fRoot->Paste(0, QVPoint<double>(0, 0), &fClipboard);
	ASSERT_EQ(fLayer->CountChildren(), 2);
	EXPECT_STREQ(static_cast<QVObjectLayer*>(fLayer->ChildAt(1))->Name(),
		"Good");
	// Skipped items leave no undo step behind: four items, one object, one step.
	EXPECT_EQ(fDocument->UndoManager()->UndoStackSize(), 1);
}


TEST_F(ObjectClipboardTest, PasteWithoutACurrentLayerDoesNothing)
{
	QVObjectLayer* a = Draw(10, 10, 20, 20);
	Select(a);
	fRoot->Copy(0, &fClipboard);
	fRoot->SetCurrentUserLayer(nullptr);
	fRoot->Paste(0, QVPoint<double>(0, 0), &fClipboard);
	// A layer that was never added to the root: being current is not enough, it has to be part of
	// the document as well.
	QVUserLayer stranger(999, "Stranger");
	fRoot->SetCurrentUserLayer(&stranger);
	fRoot->Paste(0, QVPoint<double>(0, 0), &fClipboard);
	EXPECT_EQ(stranger.CountChildren(), 0);
	EXPECT_EQ(fLayer->CountChildren(), 1);
	EXPECT_EQ(fDocument->UndoManager()->UndoStackSize(), 0);
	// The stranger lives on this test's stack, so the root must let go of it before the test ends
	// and TearDown deletes the document.
	fRoot->SetCurrentUserLayer(fLayer);
}


TEST_F(ObjectClipboardTest, ArchivedBitmapGoesToTheDropHandling)
{
	std::vector<int32> viewers;
	std::vector<QVPoint<double>> points;
	BMessage bitmap('ARCV');
	bitmap.AddString("class", "BBitmap");
	Put(bitmap);
	// Without drop handling nothing happens.
	fRoot->Paste(1, QVPoint<double>(20, 20), &fClipboard);
	// The handler captures the two lists by reference and is therefore removed again at the end,
	// before they go out of scope.
	fRoot->SetDropHandler([&](int32 viewer, BMessage* drop,
			QVPoint<double> where) {
		const char* name = nullptr;
		EXPECT_EQ(drop->what, uint32('ARCV'));
		EXPECT_EQ(drop->FindString("class", &name), B_OK);
		viewers.push_back(viewer);
		points.push_back(where);
	});
	fRoot->Paste(1, QVPoint<double>(20, 20), &fClipboard);
	// One call from two pastes: the first came before the handler was set and has no effect later.
	ASSERT_EQ(viewers.size(), 1u);
	EXPECT_EQ(viewers[0], 1);
	// The handler gets the point (1, 1), not the (20, 20) given to Paste.
	EXPECT_EQ(points[0], QVPoint<double>(1, 1));
	fRoot->SetDropHandler(nullptr);
}


// #pragma mark - alignment


TEST_F(ObjectClipboardTest, AlignLeftMovesToTheLeftmostEdgeLockedOneStays)
{
	QVObjectLayer* a = Draw(10, 10, 20, 20);
	QVObjectLayer* b = Draw(40, 40, 20, 20);
	QVObjectLayer* c = Draw(25, 80, 30, 10);
	for (QVObjectLayer* object : {a, b, c})
		Select(object);
	// The left edges are 10, 40 and 25, so the reference is that of the first object, read before
	// anything moves.
	double left = a->BoundingBox().left;
	fRoot->AlignObjects(0, QV_ALIGN_LEFT);
	for (QVObjectLayer* object : {a, b, c})
		EXPECT_DOUBLE_EQ(object->BoundingBox().left, left);

	// A locked object defines the reference without moving.
	QVObjectLayer* locked = Draw(0, 120, 10, 10);
	Select(locked);
	locked->Lock(true);
	QVRect<double> lockedBox = locked->BoundingBox();
	fRoot->AlignObjects(0, QV_ALIGN_LEFT);
	EXPECT_EQ(locked->BoundingBox(), lockedBox);
	// The locked object's left edge at 0 is now the leftmost, so the others move on from 10 to it.
	EXPECT_DOUBLE_EQ(b->BoundingBox().left, lockedBox.left);
	// Vertical positions stay.
	EXPECT_DOUBLE_EQ(b->BoundingBox().top, 40);
}


TEST_F(ObjectClipboardTest, PackOfTheExampleWidths)
{
	// Widths 10, 20, 30 at left edges 50, 0 and 100.
	QVObjectLayer* ten = Draw(50, 10, 10, 10);
	QVObjectLayer* twenty = Draw(0, 30, 20, 10);
	QVObjectLayer* thirty = Draw(100, 50, 30, 10);
	// The sums below hold only if the box is exactly as wide as drawn, so this is checked first.
	ASSERT_DOUBLE_EQ(ten->BoundingBox().right - ten->BoundingBox().left, 10);
	for (QVObjectLayer* object : {ten, twenty, thirty})
		Select(object);
	fRoot->AlignObjects(0, QV_ALIGN_PACK_H);
	// Packing follows the left edges, not the order of drawing: width 20 starts at 0, width 10 at
	// 0 + 20 = 20, width 30 at 20 + 10 = 30.
	EXPECT_DOUBLE_EQ(ten->BoundingBox().left, 20);
	EXPECT_DOUBLE_EQ(twenty->BoundingBox().left, 0);
	EXPECT_DOUBLE_EQ(thirty->BoundingBox().left, 30);
	// The other coordinate stays.
	EXPECT_DOUBLE_EQ(thirty->BoundingBox().top, 50);

	// Vertically, from the highest top edge (10) down.
	fRoot->AlignObjects(0, QV_ALIGN_PACK_V);
	// All three are 10 high with top edges at 10, 30 and 50, so they close up to 10, 20 and 30.
	EXPECT_DOUBLE_EQ(ten->BoundingBox().top, 10);
	EXPECT_DOUBLE_EQ(twenty->BoundingBox().top, 20);
	EXPECT_DOUBLE_EQ(thirty->BoundingBox().top, 30);
	EXPECT_DOUBLE_EQ(thirty->BoundingBox().left, 30);
}


TEST_F(ObjectClipboardTest, EnlargeGivesTheReferenceEdgeAndSize)
{
	QVObjectLayer* a = Draw(10, 10, 20, 20);
	QVObjectLayer* b = Draw(60, 50, 30, 10);
	Select(a);
	Select(b);
	// The objects span 10 to 30 and 60 to 90, so both are stretched to the common 10 to 90 while
	// their vertical edges stay.
	fRoot->AlignObjects(0, QV_ALIGN_ENLARGE_H);
	for (QVObjectLayer* object : {a, b}) {
		QVRect<double> box = object->BoundingBox();
		EXPECT_DOUBLE_EQ(box.left, 10);
		EXPECT_DOUBLE_EQ(box.right, 90);
	}
	EXPECT_DOUBLE_EQ(b->BoundingBox().top, 50);
	EXPECT_DOUBLE_EQ(b->BoundingBox().bottom, 60);

	fRoot->AlignObjects(0, QV_ALIGN_ENLARGE_V);
	// Vertically the spans 10 to 30 and 50 to 60 give 10 to 60 for both.
	EXPECT_DOUBLE_EQ(b->BoundingBox().top, 10);
	EXPECT_DOUBLE_EQ(b->BoundingBox().bottom, 60);
	EXPECT_DOUBLE_EQ(a->BoundingBox().bottom, 60);
}


TEST_F(ObjectClipboardTest, CentreAndActionZero)
{
	QVObjectLayer* a = Draw(0, 0, 20, 20);
	QVObjectLayer* b = Draw(80, 40, 40, 60);
	QVObjectLayer* idle = Draw(200, 200, 10, 10);
	Select(a);
	Select(b);
	QVRect<double> idleBox = idle->BoundingBox();
	int32 notices = fDispatcher.layers.record.Count('lUTN');
	fRoot->AlignObjects(0, 0);
	// The layer panel is told even when the action is 0 and nothing moves.
	EXPECT_EQ(fDispatcher.layers.record.Count('lUTN'), notices + 1);
	EXPECT_DOUBLE_EQ(a->BoundingBox().left, 0);

	// Action 0 moves nothing and records nothing.
	EXPECT_EQ(fDocument->UndoManager()->UndoStackSize(), 0);

	const QVRect<double> boxA = a->BoundingBox();
	const QVRect<double> boxB = b->BoundingBox();
	fRoot->AlignObjects(0, QV_ALIGN_CENTER_H | QV_ALIGN_CENTER_V);
	for (QVObjectLayer* object : {a, b}) {
		QVRect<double> box = object->BoundingBox();
		// The selected boxes together cover 0 to 120 across and 0 to 100 down, so the centre is
		// (60, 50). If the idle object at 200 counted, it would be further out.
		EXPECT_DOUBLE_EQ((box.left + box.right) / 2, 60);
		EXPECT_DOUBLE_EQ((box.top + box.bottom) / 2, 50);
	}
	EXPECT_EQ(idle->BoundingBox(), idleBox);
	// One Undo puts both objects back, one Redo aligns them again.
	fDocument->UndoManager()->UndoLast();
	EXPECT_EQ(boxA, a->BoundingBox());
	EXPECT_EQ(boxB, b->BoundingBox());
	fDocument->UndoManager()->RedoLast();
	// Redo is checked on one axis for each object, which covers both flags of the combined action.
	EXPECT_DOUBLE_EQ((a->BoundingBox().left + a->BoundingBox().right) / 2, 60);
	EXPECT_DOUBLE_EQ((b->BoundingBox().top + b->BoundingBox().bottom) / 2, 50);
}

} // namespace
