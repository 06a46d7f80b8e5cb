// The layer and object commands of the root and their undo steps: for each
// change the tree's archive after undo equals the one before, and after
// redo the one after; the steps own what lies outside the tree (the
// sanitizers check that they free it).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DocumentFixture.h"
#include "QVCacheLayer.h"
#include "QVEnvelopManager.h"
#include "QVLayerDocument.h"
#include "QVLayerUndo.h"
#include "QVObjectLayer.h"
#include "QVObjectUndo.h"
#include "QVOptionControl.h"
#include "QVRasterLayer.h"
#include "QVToolState.h"
#include "QVUndoManager.h"
#include "QVUserLayer.h"
#include "QVVectorEntity.h"
#include "QVViewerLayer.h"
#include "TreeArchive.h"

using namespace document_test;

namespace {

class LayerCommandTest : public DocumentTest {
protected:
	void SetUp() override
	{
		DocumentTest::SetUp();
		fDocument = WhiteDocument(QVRect<int32>(0, 0, 199, 99), &fTools);
		fRoot = fDocument->ViewerLayer();
		fFirst = static_cast<QVUserLayer*>(fRoot->ChildAt(0));
		fRoot->SetCurrentUserLayer(fFirst);
	}

	void TearDown() override
	{
		delete fDocument;
		qv_toolstate = nullptr;
		DocumentTest::TearDown();
	}

	QVObjectLayer* Draw(QVLayer* parent, int32 left, const char* name = "Shape")
	{
		fTools.SetSelectedTool(QV_TOOL_RECTANGLE, false);
		QVObjectLayer* object = fTools.InstantiateLayerForTool(
			int32(fDocument->GetUniqueID()), name);
		parent->AddChild(object, true);
		object->MouseDown(QVPoint<double>(left, 5), 1, 1, 0);
		object->MouseHold(QVPoint<double>(left + 10, 15), 1, 0);
		object->MouseUp(QVPoint<double>(left + 20, 25), 0);
		object->SetObjectMode(1, true);
		return object;
	}

	std::vector<uint8_t> Snapshot() { return tree_archive(fRoot, false); }

	// Runs the change, then undo and redo, comparing the tree each time.
	template <typename Change>
	void CheckUndoRedo(Change change)
	{
		std::vector<uint8_t> before = Snapshot();
		change();
		std::vector<uint8_t> after = Snapshot();
		EXPECT_NE(before, after);
		fDocument->UndoManager()->UndoLast();
		EXPECT_EQ(Snapshot(), before);
		fDocument->UndoManager()->RedoLast();
		EXPECT_EQ(Snapshot(), after);
		fDocument->UndoManager()->UndoLast();
		EXPECT_EQ(Snapshot(), before);
	}

	QVToolState fTools;
	QVLayerDocument* fDocument = nullptr;
	QVViewerLayer* fRoot = nullptr;
	QVUserLayer* fFirst = nullptr;
};


TEST_F(LayerCommandTest, NewLayerIsLayerTwoAboveAndCurrent)
{
	fRoot->NewLayer(fFirst, 0);
	ASSERT_EQ(fRoot->CountChildren(), 2);
	QVUserLayer* layer = static_cast<QVUserLayer*>(fRoot->ChildAt(1));
	EXPECT_STREQ(layer->Name(), "Layer 2");
	EXPECT_EQ(fRoot->CurrentUserLayer(), layer);
	EXPECT_TRUE(layer->IsUserLayerSelected(0));
	EXPECT_FALSE(fFirst->IsUserLayerSelected(0));
	EXPECT_EQ(fDocument->UndoManager()->UndoStackSize(), 1);
	EXPECT_GE(fDispatcher.layers.record.Count('lBLT'), 1);

	fDocument->UndoManager()->UndoLast();
	EXPECT_EQ(fRoot->CountChildren(), 1);
	fDocument->UndoManager()->RedoLast();
	EXPECT_EQ(fRoot->ChildAt(1), layer);
	// Undone and then dropped by a new step: the step deletes the layer.
	fDocument->UndoManager()->UndoLast();
	fRoot->NewLayer(fFirst, 0);
	EXPECT_EQ(fRoot->CountChildren(), 2);
}


TEST_F(LayerCommandTest, DeleteLayerKeepsTheLastOneAndUndoes)
{
	fRoot->DeleteLayer(fFirst, 0);
	EXPECT_EQ(fRoot->CountChildren(), 1);
	EXPECT_EQ(fDocument->UndoManager()->UndoStackSize(), 0);

	fRoot->NewLayer(fFirst, 0);
	fRoot->NewLayer(static_cast<QVUserLayer*>(fRoot->ChildAt(1)), 0);
	Draw(fRoot->ChildAt(2), 10);
	QVUserLayer* top = static_cast<QVUserLayer*>(fRoot->ChildAt(2));
	CheckUndoRedo([&]() { fRoot->DeleteLayer(top, 0); });
	EXPECT_EQ(fRoot->IndexOfChild(top), 2);
	fDocument->UndoManager()->RedoLast();
	// The new top layer is selected and current.
	EXPECT_EQ(fRoot->CurrentUserLayer(), fRoot->ChildAt(1));
	EXPECT_TRUE(static_cast<QVUserLayer*>(fRoot->ChildAt(1))
		->IsUserLayerSelected(0));

	// A layer outside the tree is left alone.
	QVUserLayer stranger(500, "Stranger");
	int32 steps = fDocument->UndoManager()->UndoStackSize();
	int32 layers = fRoot->CountChildren();
	fRoot->DeleteLayer(&stranger, 0);
	fRoot->NewLayer(&stranger, 0);
	fRoot->DuplicateLayer(&stranger, 0);
	EXPECT_EQ(fDocument->UndoManager()->UndoStackSize(), steps);
	EXPECT_EQ(fRoot->CountChildren(), layers);
	EXPECT_EQ(fRoot->InvalidateLevel(), 0);
}


TEST_F(LayerCommandTest, MoveLayerTakesGapPositions)
{
	fRoot->NewLayer(fFirst, 0);
	fRoot->NewLayer(static_cast<QVUserLayer*>(fRoot->ChildAt(1)), 0);
	QVLayer* a = fRoot->ChildAt(0);
	QVLayer* b = fRoot->ChildAt(1);
	QVLayer* c = fRoot->ChildAt(2);
	struct Case {
		int32 from;
		int32 to;
		std::vector<QVLayer*> order;
	};
	const Case cases[] = {
		{0, 3, {b, c, a}}, {2, 0, {c, a, b}}, {1, 1, {a, b, c}},
		{1, 2, {a, b, c}}, {5, 0, {a, b, c}}, {0, 4, {a, b, c}},
	};
	for (const Case& test : cases) {
		// Start from a, b, c each time.
		while (fRoot->CountChildren() > 0)
			fRoot->RemoveChild(int32(0), false);
		fRoot->AddChild(a, false);
		fRoot->AddChild(b, false);
		fRoot->AddChild(c, false);
		fRoot->MoveLayer(test.from, test.to);
		std::vector<QVLayer*> order;
		for (int32 i = 0; i < fRoot->CountChildren(); i++)
			order.push_back(fRoot->ChildAt(i));
		EXPECT_EQ(order, test.order) << test.from << " to " << test.to;
	}
	EXPECT_EQ(fRoot->InvalidateLevel(), 0);
}


// The copy is one step of Undo: without one, Undo took back the step
// before it and left the copy.
TEST_F(LayerCommandTest, DuplicateLayerCountsCopiesInOneStep)
{
	Draw(fFirst, 10);
	Draw(fFirst, 40);
	fFirst->SetCopyNumber(3);
	int32 steps = fDocument->UndoManager()->UndoStackSize();
	fRoot->DuplicateLayer(fFirst, 0);
	ASSERT_EQ(fRoot->CountChildren(), 2);
	QVUserLayer* copy = static_cast<QVUserLayer*>(fRoot->ChildAt(1));
	EXPECT_STREQ(copy->Name(), "Layer 1");
	EXPECT_EQ(copy->CopyNumber(), 4);
	EXPECT_EQ(copy->CountChildren(), 2);
	EXPECT_NE(copy->ID(), fFirst->ID());
	EXPECT_NE(copy->ChildAt(0)->ID(), fFirst->ChildAt(0)->ID());
	EXPECT_EQ(fDocument->UndoManager()->UndoStackSize(), steps + 1);
	EXPECT_EQ(fDocument->CountObjects(), 4);
	fDocument->UndoManager()->UndoLast();
	EXPECT_EQ(fRoot->CountChildren(), 1);
	EXPECT_EQ(fDocument->CountObjects(), 2);
	CheckUndoRedo([&]() { fRoot->DuplicateLayer(fFirst, 0); });
}


TEST_F(LayerCommandTest, DeletingAListSkipsLockedObjectsInOneGroup)
{
	QVObjectLayer* a = Draw(fFirst, 0);
	QVObjectLayer* b = Draw(fFirst, 30);
	QVObjectLayer* c = Draw(fFirst, 60);
	b->Lock(true);
	QVList<QVObjectLayer*> list(nullptr);
	CheckUndoRedo([&]() {
		list.MakeEmpty();
		list.AddItem(a);
		list.AddItem(b);
		list.AddItem(c);
		EXPECT_EQ(fRoot->DeleteObject(&list, true), 2);
	});
	ASSERT_EQ(list.CountItems(), 1);
	EXPECT_EQ(list.ItemAt(0), b);
	QVUndoManager* manager = fDocument->UndoManager();
	EXPECT_EQ(fDocument->CountObjects(), 3);
	// Redo again: the deleted objects now belong to the steps.
	manager->RedoLast();
	EXPECT_EQ(fDocument->CountObjects(), 1);
	ASSERT_EQ(manager->UndoStackSize(), 2);
	EXPECT_FALSE(manager->UndoIsTerminatorAt(0));
	EXPECT_TRUE(manager->UndoIsTerminatorAt(1));
}


TEST_F(LayerCommandTest, DeletingOneObjectTakesItsCacheLayer)
{
	QVCacheLayer* cache = new QVCacheLayer(int32(fDocument->GetUniqueID()),
		"Cache");
	fFirst->AddChild(cache, true);
	QVObjectLayer* object = Draw(cache, 10);
	Draw(fFirst, 50);
	CheckUndoRedo([&]() { EXPECT_TRUE(fRoot->DeleteObject(object, true)); });
	EXPECT_EQ(object->Parent(), cache);
	EXPECT_EQ(cache->Parent(), fFirst);
	EXPECT_STREQ(fDocument->UndoManager()->RedoNameAt(0), "Delete Shape");

	// Locked or foreign objects are refused.
	object->Lock(true);
	EXPECT_FALSE(fRoot->DeleteObject(object, true));
	std::unique_ptr<QVObjectLayer> stranger(fTools.InstantiateLayerForTool(
		900, "Stranger"));
	EXPECT_FALSE(fRoot->DeleteObject(stranger.get(), true));
}


TEST_F(LayerCommandTest, DeleteSelectedKeepsHiddenOnes)
{
	QVObjectLayer* a = Draw(fFirst, 0);
	QVObjectLayer* b = Draw(fFirst, 30);
	QVObjectLayer* c = Draw(fFirst, 60);
	b->Hide(true);
	c->Lock(true);
	fRoot->SelectAll(0, fFirst);
	EXPECT_EQ(a->ObjectMode(0), 8);
	CheckUndoRedo([&]() { fRoot->DeleteSelectedObject(0); });
	fDocument->UndoManager()->RedoLast();
	ASSERT_EQ(fFirst->CountChildren(), 1);
	EXPECT_EQ(fFirst->ChildAt(0), b);
}


TEST_F(LayerCommandTest, RedoOfACreationReturnsToItsPlace)
{
	QVObjectLayer* bottom = Draw(fFirst, 0);
	Draw(fFirst, 30);
	Draw(fFirst, 60);
	fDocument->AddUndoItem(new QVUndoCreateObject(bottom), true);
	EXPECT_STREQ(fDocument->UndoManager()->UndoNameAt(0), "Shape");
	std::vector<uint8_t> after = Snapshot();
	fDocument->UndoManager()->UndoLast();
	EXPECT_EQ(fFirst->CountChildren(), 2);
	EXPECT_EQ(fDispatcher.objects.record.Count('oREM'), 1);
	fDocument->UndoManager()->RedoLast();
	EXPECT_EQ(fFirst->IndexOfChild(bottom), 0);
	EXPECT_EQ(Snapshot(), after);
	EXPECT_EQ(fDispatcher.objects.record.Count('oADD'), 1);
	// Undone and left so: the step deletes the object with itself.
	fDocument->UndoManager()->UndoLast();
}


TEST_F(LayerCommandTest, DuplicateObjectGoesRightAbove)
{
	QVObjectLayer* a = Draw(fFirst, 0);
	Draw(fFirst, 30);
	QVObjectLayer* copy = fRoot->DuplicateObject(a);
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(fFirst->IndexOfChild(copy), 1);
	EXPECT_EQ(copy->CopyNumber(), 1);
	// Beside its original, not over it, whoever asks (the Object menu or
	// the Objects panel).
	EXPECT_EQ(copy->BoundingBox().left, a->BoundingBox().left + 20);
	EXPECT_EQ(copy->BoundingBox().top, a->BoundingBox().top + 20);
	QVObjectLayer* second = fRoot->DuplicateObject(a);
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(second->CopyNumber(), 2);
	std::unique_ptr<QVObjectLayer> stranger(fTools.InstantiateLayerForTool(
		901, "Stranger"));
	EXPECT_EQ(fRoot->DuplicateObject(stranger.get()), nullptr);
	// Each copy is a step of Undo.
	CheckUndoRedo([&]() { fRoot->DuplicateObject(a); });
}


TEST_F(LayerCommandTest, FlattenAndMergeStepsRestoreTheTree)
{
	fRoot->NewLayer(fFirst, 0);
	QVUserLayer* upper = static_cast<QVUserLayer*>(fRoot->ChildAt(1));
	Draw(fFirst, 0);
	QVObjectLayer* moved1 = Draw(upper, 30);
	QVObjectLayer* moved2 = Draw(upper, 60);
	moved2->Hide(true);

	// Merge Up of the bottom layer into the upper one, as the merge does.
	CheckUndoRedo([&]() {
		QVList<UndoMergeData> children(UndoMergeData(), 16);
		int32 n = 0;
		while (fFirst->CountChildren() > 0) {
			QVLayer* child = fFirst->ChildAt(0);
			children.AddItem(UndoMergeData(child, child->IsHidden()));
			fFirst->RemoveChild(child, true);
			upper->AddChild(child, n++, true);
		}
		fRoot->RemoveChild(fFirst, true);
		fDocument->AddUndoItem(new QVUndoMergeLayer(fFirst, 0, children,
			"Merge Up"), true);
	});
	EXPECT_TRUE(moved2->IsHidden());
	EXPECT_EQ(moved1->Parent(), upper);

	// Flatten of both layers into one new layer.
	CheckUndoRedo([&]() {
		QVList<QVLayer*> layers(nullptr);
		layers.AddItem(fRoot->ChildAt(0));
		layers.AddItem(fRoot->ChildAt(1));
		fRoot->RemoveChild(int32(1), true);
		fRoot->RemoveChild(int32(0), true);
		QVUserLayer* flat = new QVUserLayer(int32(fDocument->GetUniqueID()),
			"Flat");
		fRoot->AddChild(flat, true);
		fDocument->AddUndoItem(new QVUndoFlattenLayer(layers, flat,
			"Flatten image"), true);
	});
	EXPECT_STREQ(fDocument->UndoManager()->RedoNameAt(0), "Flatten image");
}

} // namespace

namespace {

TEST_F(LayerCommandTest, FlattenObjectTakesItsPlaceAsAnImage)
{
	Draw(fFirst, 0);
	QVObjectLayer* shape = Draw(fFirst, 40, "Star");
	Draw(fFirst, 80);
	CheckUndoRedo([&]() {
		fRoot->FlattenObject(shape, 0, int32(fDocument->GetObjectID()));
	});
	EXPECT_EQ(fFirst->ChildAt(1), shape);
	fDocument->UndoManager()->RedoLast();
	QVObjectLayer* image = dynamic_cast<QVObjectLayer*>(fFirst->ChildAt(1));
	ASSERT_NE(image, nullptr);
	EXPECT_TRUE(image->InheritsFrom("QVBitmapLayer"));
	EXPECT_STREQ(image->Name(), "Star");
	// The redo's notice names both.
	void* old = nullptr;
	void* now = nullptr;
	ASSERT_GE(fDispatcher.objects.record.Count('oBLT'), 1);
	const QVMessage& notice = fDispatcher.objects.record.messages.back();
	EXPECT_TRUE(notice.FindPointer("old", &old));
	EXPECT_TRUE(notice.FindPointer("new", &now));
	EXPECT_EQ(old, shape);
	EXPECT_EQ(now, image);

	// An image object is left as it is.
	int32 steps = fDocument->UndoManager()->UndoStackSize();
	fRoot->FlattenObject(image, 0, 77);
	EXPECT_EQ(fDocument->UndoManager()->UndoStackSize(), steps);
	EXPECT_EQ(fFirst->ChildAt(1), image);
}

} // namespace


// The Objects panel's opacity and the Inspector's settings as their panels
// record them: the first opacity change wraps the object in a cache layer
// (which Undo takes away and Redo brings back with the same identifier), a
// later one changes that layer's keys, one on an object with a composite
// method gives the method back to the object on Undo; a width changed on
// the second frame of two leaves no key there on Undo. The steps own the
// option messages and their paints (the sanitizers check they go).
TEST_F(LayerCommandTest, OpacityAndSettingsStepsGiveTheObjectBack)
{
	QVObjectLayer* object = Draw(fFirst, 10);
	QVObjectLayer* other = Draw(fFirst, 60);
	auto opacity = [&](QVObjectLayer* target, int32 value) {
		return [this, target, value] {
			auto* step = new QVUndoObjectOpacity(target);
			QVMessage change('oOPA');
			change.AddInt32("opacity", value);
			fDocument->SendMessage(target, &change);
			ASSERT_TRUE(step->Finish());
			fDocument->AddUndoItem(step, true);
		};
	};
	{
		SCOPED_TRACE("the first opacity change");
		CheckUndoRedo(opacity(object, 128));
	}
	EXPECT_EQ(nullptr, object->DedicatedParent());
	fDocument->UndoManager()->RedoLast();
	ASSERT_NE(nullptr, object->DedicatedParent());
	{
		SCOPED_TRACE("a change of the cache layer's opacity");
		CheckUndoRedo(opacity(object, 40));
	}

	QVMessage mode('oMRG');
	mode.AddInt32("merge_method", 3);
	fDocument->SendMessage(other, &mode);
	ASSERT_EQ(3, other->MergeMethod());
	{
		SCOPED_TRACE("the first change of an object with a composite method");
		CheckUndoRedo(opacity(other, 200));
	}
	EXPECT_EQ(3, other->_MergeMethod());

	// An unchanged opacity makes no step.
	auto* same = new QVUndoObjectOpacity(object);
	EXPECT_FALSE(same->Finish());
	delete same;

	// The object's settings sent back as it reports them, then with
	// another width.
	auto settings = [&](float width) {
		QVMessage* message = new QVMessage('gOPT');
		other->MessageReceived(message);
		message->what = 'sOPT';
		if (width > 0)
			message->ReplaceFloat("Width", width);
		fDocument->SendMessage(other, message);
		QVOptionControl::FreeOptionMessage(message);
	};
	// Drawn without the tool's options, the shape holds the record's
	// zeros: sent back once as it reports them, it takes the values its
	// kind fixes (the miter limit), as the Inspector leaves it. Its paints
	// of no kind stay so.
	settings(0);
	{
		attributes record[2];
		qv_init_attributes(record);
		static_cast<QVRasterLayer*>(other)->Entity()->getAttributes(record);
		EXPECT_EQ(QV_PAINT_NONE, record[0].stroke_color_flag);
	}
	fRoot->EnvelopManager()->SetMaxFrame(2, false);
	fRoot->EnvelopManager()->SetCurrentFrame(2);
	SCOPED_TRACE("a width changed on the second frame");
	CheckUndoRedo([&] {
		ASSERT_TRUE(fRoot->LockHirarchy());
		auto* step = new QVUndoObjectOptions(other);
		settings(6.0f);
		const bool changed = step->Finish();
		fRoot->UnlockHirarchy();
		ASSERT_TRUE(changed);
		fDocument->AddUndoItem(step, true);
	});
}
