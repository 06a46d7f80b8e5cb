// Flattening and merging user layers: which layers each command takes, where
// the result stands, what the image holds, and that undo gives back the
// archived tree exactly and redo the one the command left.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "DocumentFixture.h"
#include "QVBitmapLayer.h"
#include "QVEnvelopManager.h"
#include "QVLayerDocument.h"
#include "QVObjectLayer.h"
#include "QVRaster.h"
#include "QVRasterLayer.h"
#include "QVToolState.h"
#include "QVUndoManager.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"
#include "TreeArchive.h"

using namespace document_test;

namespace {

const uint32 kRed = 0xFF0000FFu;
const uint32 kBlue = 0xFFFF0000u;

class FlattenMergeTest : public DocumentTest {
protected:
	void SetUp() override
	{
		DocumentTest::SetUp();
		fDocument = WhiteDocument(QVRect<int32>(0, 0, 199, 99), &fTools);
		fRoot = fDocument->ViewerLayer();
		fRoot->SetCurrentUserLayer(Layer(0));
	}

	void TearDown() override
	{
		delete fDocument;
		qv_toolstate = nullptr;
		DocumentTest::TearDown();
	}

	QVUserLayer* Layer(int32 index)
	{
		return static_cast<QVUserLayer*>(fRoot->ChildAt(index));
	}

	// Layers named from `names` bottom first (the first one is the
	// document's own layer, renamed), each holding the objects named by the
	// letters of its entry; "" is an empty layer.
	void Build(const std::vector<std::string>& layers)
	{
		for (size_t i = 0; i < layers.size(); i++) {
			QVUserLayer* layer = i == 0 ? Layer(0) : new QVUserLayer(
				int32(fDocument->GetUniqueID()), nullptr);
			if (i > 0)
				fRoot->AddChild(layer, true);
			layer->SetName((std::string("L") + char('0' + i)).c_str());
			for (char name : layers[i])
				Draw(layer, 10 * (name - 'A'), std::string(1, name).c_str());
		}
	}

	QVObjectLayer* Draw(QVLayer* parent, int32 left, const char* name)
	{
		fTools.SetSelectedTool(QV_TOOL_RECTANGLE, false);
		QVObjectLayer* object = fTools.InstantiateLayerForTool(
			int32(fDocument->GetUniqueID()), name);
		parent->AddChild(object, true);
		object->MouseDown(QVPoint<double>(left, 5), 1, 1, 0);
		object->MouseHold(QVPoint<double>(left + 5, 10), 1, 0);
		object->MouseUp(QVPoint<double>(left + 8, 15), 0);
		object->SetObjectMode(1, true);
		return object;
	}

	// The names of the objects of a layer, bottom first.
	static std::string Objects(QVLayer* layer)
	{
		std::string names;
		for (int32 i = 0; i < layer->CountChildren(); i++) {
			QVObjectLayer* object = dynamic_cast<QVObjectLayer*>(
				layer->ChildAt(i));
			if (object == nullptr || object->Name() == nullptr)
				names += "?";
			else if (strcmp(object->Name(), "flattened layer") == 0)
				names += "F";
			else
				names += object->Name();
		}
		return names;
	}

	// The user layers' objects, "|" between layers, bottom first.
	std::string Tree()
	{
		std::string tree;
		for (int32 i = 0; i < fRoot->CountChildren(); i++)
			tree += (i > 0 ? "|" : "") + Objects(fRoot->ChildAt(i));
		return tree;
	}

	// The tree's archive; `withSelection` false leaves out the user
	// layers' per-view selected flags, which merges change beside the tree.
	std::vector<uint8_t> Snapshot(bool withSelection = true)
	{
		return tree_archive(fRoot, withSelection);
	}

	// Undo gives back `before`, redo the tree the command left.
	void CheckUndoRedo(const std::vector<uint8_t>& before, bool withSelection)
	{
		std::vector<uint8_t> after = Snapshot(withSelection);
		EXPECT_NE(before, after);
		fDocument->UndoManager()->UndoLast();
		EXPECT_EQ(Snapshot(withSelection), before);
		fDocument->UndoManager()->RedoLast();
		EXPECT_EQ(Snapshot(withSelection), after);
		fDocument->UndoManager()->UndoLast();
		EXPECT_EQ(Snapshot(withSelection), before);
	}

	int32 Steps() { return fDocument->UndoManager()->UndoStackSize(); }

	const char* LastStep()
	{
		return fDocument->UndoManager()->UndoNameAt(Steps() - 1);
	}

	// How often the vector objects of the document were drawn.
	int32 Draws()
	{
		int32 draws = 0;
		QVLayer* layer = fRoot;
		while ((layer = layer->IterateHirarchyToNext("QVObjectLayer", fRoot))
				!= nullptr) {
			if (QVRasterLayer* shape = dynamic_cast<QVRasterLayer*>(layer))
				draws += shape->DrawCount();
		}
		return draws;
	}

	// Whether the tree is unlocked, outside any batch, and the animation
	// panel's refreshes are on.
	void ExpectFramesClosed()
	{
		EXPECT_EQ(fRoot->InvalidateLevel(), 0);
		EXPECT_TRUE(fDocument->EnvelopManager()->AcceptRedraw());
		bool locked = false;
		std::thread other([&]() {
			locked = fRoot->LockHirarchy();
			if (locked)
				fRoot->UnlockHirarchy();
		});
		other.join();
		EXPECT_TRUE(locked);
	}

	QVToolState fTools;
	QVLayerDocument* fDocument = nullptr;
	QVViewerLayer* fRoot = nullptr;
};


// Four layers L0..L3 holding A, B, C, D; each flatten member on a layer,
// with what stays around the new layer, where it stands and the step's
// name.
TEST_F(FlattenMergeTest, FlattenMembersReplaceTheirLayersAndUndo)
{
	struct Case {
		const char* member;
		int32 target;
		const char* tree;
		int32 at;
		const char* step;
	};
	const Case cases[] = {
		{"Layer", 1, "A|F|C|D", 1, "Flatten layer"},
		{"Up", 1, "A|F|D", 1, "Flatten Up"},
		{"Up", 3, "A|B|C|F", 3, "Flatten layer"},
		{"Down", 2, "A|F|D", 1, "Flatten Down"},
		{"Down", 0, "F|B|C|D", 0, "Flatten layer"},
		{"ToTop", 1, "A|F", 1, "Flatten To Top"},
		{"ToTop", 3, "A|B|C|F", 3, "Flatten layer"},
		{"ToBottom", 2, "F|D", 0, "Flatten To Bottom"},
		{"ToBottom", 0, "F|B|C|D", 0, "Flatten layer"},
		{"Image", 1, "F", 0, "Flatten Image"},
		{"Visible", 1, "F", 0, "Flatten Visible"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.member) + " on " + std::to_string(c.target));
		TearDown();
		SetUp();
		Build({"A", "B", "C", "D"});
		QVUserLayer* target = Layer(c.target);
		int32 targetID = target->ID();
		std::string targetName = target->Name();
		std::vector<uint8_t> before = Snapshot();
		int32 notices = fDispatcher.layers.record.Count('lBLT');
		const int32 imageID = 4242;
		std::string member = c.member;
		if (member == "Layer")
			fRoot->FlattenLayer(target, 0, imageID);
		else if (member == "Up")
			fRoot->FlattenLayerUp(target, 0, imageID);
		else if (member == "Down")
			fRoot->FlattenLayerDown(target, 0, imageID);
		else if (member == "ToTop")
			fRoot->FlattenLayerToTop(target, 0, imageID);
		else if (member == "ToBottom")
			fRoot->FlattenLayerToBottom(target, 0, imageID);
		else if (member == "Image")
			fRoot->FlattenImage(0, imageID);
		else
			fRoot->FlattenVisible(0, imageID);

		EXPECT_EQ(Tree(), c.tree);
		QVUserLayer* fresh = Layer(c.at);
		ASSERT_EQ(fresh->CountChildren(), 1);
		QVObjectLayer* image = static_cast<QVObjectLayer*>(fresh->ChildAt(0));
		EXPECT_TRUE(image->InheritsFrom("QVBitmapLayer"));
		EXPECT_EQ(image->ID(), imageID);
		EXPECT_STREQ(image->Name(), "flattened layer");
		if (member == "Image" || member == "Visible") {
			EXPECT_STREQ(fresh->Name(), "Flattened Image");
			// The next number of the document's counter.
			EXPECT_EQ(uint32(fresh->ID()) + 1, fDocument->GetUniqueID());
		} else {
			EXPECT_EQ(fresh->ID(), targetID);
			EXPECT_EQ(fresh->Name(), targetName);
		}
		for (int32 view = 0; view < 8; view++)
			EXPECT_TRUE(fresh->IsUserLayerSelected(view));
		EXPECT_EQ(Steps(), 1);
		EXPECT_STREQ(LastStep(), c.step);
		EXPECT_EQ(fDispatcher.layers.record.Count('lBLT'), notices + 1);
		// The lone layer's notice names the old and the new layer.
		const QVMessage& notice = fDispatcher.layers.record.messages.back();
		void* old = nullptr;
		EXPECT_EQ(notice.FindPointer("old", &old),
			std::string(c.step) == "Flatten layer");
		ExpectFramesClosed();
		CheckUndoRedo(before, true);
	}
}


TEST_F(FlattenMergeTest, UnnamedLayerFlattensToUnnamed)
{
	QVUserLayer* unnamed = new QVUserLayer(int32(fDocument->GetUniqueID()),
		nullptr);
	fRoot->AddChild(unnamed, true);
	Draw(unnamed, 0, "A");
	fRoot->SetCurrentUserLayer(unnamed);
	fRoot->FlattenLayer(unnamed, 0, 50);
	QVUserLayer* fresh = Layer(1);
	EXPECT_NE(fresh, unnamed);
	EXPECT_STREQ(fresh->Name(), "Unnamed");
	EXPECT_EQ(fresh->ID(), unnamed->ID());
	// Editing goes on in the new layer, not in the one the step keeps.
	EXPECT_EQ(fRoot->CurrentUserLayer(), fresh);
}


TEST_F(FlattenMergeTest, FlattenedImageHoldsWhatTheViewShows)
{
	// L0: red at 0..39 and beyond the canvas's left edge; L1: blue at
	// 20..59, hidden in view 0.
	Layer(0)->AddChild(new FillLayer(901, QVRect<int32>(-20, 0, 39, 9), kRed),
		true);
	QVUserLayer* upper = new QVUserLayer(int32(fDocument->GetUniqueID()), "Up");
	fRoot->AddChild(upper, true);
	upper->AddChild(new FillLayer(902, QVRect<int32>(20, 0, 59, 9), kBlue),
		true);
	upper->HideUserLayer(0);

	fRoot->FlattenVisible(0, 77);
	ASSERT_EQ(fRoot->CountChildren(), 1);
	QVBitmapLayer* image = static_cast<QVBitmapLayer*>(Layer(0)->ChildAt(0));
	QVRaster* raster = image->CurrentRaster();
	ASSERT_NE(raster, nullptr);
	// The image covers both layers' frames, the part off the canvas too.
	EXPECT_EQ(raster->Bounds().PixelWidth(), 80);
	auto pixel = [&](int32 x) {
		return static_cast<uint32*>(raster->Bits())[x + 20];
	};
	EXPECT_EQ(pixel(-20), kRed);
	EXPECT_EQ(pixel(30), kRed);
	// The hidden layer is not drawn: transparency, not the background.
	EXPECT_EQ(pixel(50) >> 24, 0u);

	// Undo brings the hidden layer back; Flatten Image draws it.
	fDocument->UndoManager()->UndoLast();
	ASSERT_EQ(fRoot->CountChildren(), 2);
	EXPECT_EQ(Layer(1), upper);
	fRoot->FlattenImage(0, 78);
	image = static_cast<QVBitmapLayer*>(Layer(0)->ChildAt(0));
	raster = image->CurrentRaster();
	ASSERT_NE(raster, nullptr);
	EXPECT_EQ(pixel(50), kBlue);
	EXPECT_EQ(pixel(30), kBlue);
	EXPECT_EQ(pixel(0), kRed);
}


TEST_F(FlattenMergeTest, CommandsOnALayerOutsideTheTreeDoNothing)
{
	Build({"A", "B"});
	QVUserLayer stranger(999, "Stranger");
	std::vector<uint8_t> before = Snapshot();
	int32 notices = fDispatcher.layers.record.Count('lBLT');
	const std::vector<std::function<void()>> commands = {
		[&]() { fRoot->FlattenLayer(&stranger, 0, 1); },
		[&]() { fRoot->FlattenLayerUp(&stranger, 0, 1); },
		[&]() { fRoot->FlattenLayerDown(&stranger, 0, 1); },
		[&]() { fRoot->FlattenLayerToTop(&stranger, 0, 1); },
		[&]() { fRoot->FlattenLayerToBottom(&stranger, 0, 1); },
		[&]() { fRoot->FlattenLayer(nullptr, 0, 1); },
		[&]() { fRoot->MergeLayerUp(&stranger, 0); },
		[&]() { fRoot->MergeLayerDown(&stranger, 0); },
		[&]() { fRoot->MergeLayerToTop(&stranger, 0); },
		[&]() { fRoot->MergeLayerToBottom(&stranger, 0); },
		[&]() { fRoot->MergeVisible(&stranger, 0); },
		[&]() { fRoot->MergeImage(nullptr, 0); },
	};
	for (const auto& command : commands)
		command();
	EXPECT_EQ(Snapshot(), before);
	EXPECT_EQ(Steps(), 0);
	EXPECT_EQ(fDispatcher.layers.record.Count('lBLT'), notices);
	ExpectFramesClosed();
}


// The merges on the layers of the Parts' examples: the target's objects
// afterwards, bottom first, and undo giving back the tree.
TEST_F(FlattenMergeTest, MergeMembersMoveObjectsAndUndo)
{
	struct Case {
		const char* member;
		std::vector<std::string> layers;
		int32 target;
		const char* tree;
		const char* step;
		int32 steps;
	};
	const Case cases[] = {
		{"Up", {"C", "AB"}, 0, "CAB", "Merge Up", 1},
		{"Up", {"C", ""}, 0, "C", "Merge Up", 1},
		{"Down", {"AB", "C"}, 1, "ABC", "Merge Down", 1},
		{"ToTop", {"T", "X", "Y", "Z"}, 0, "TXYZ", "Merge To Top", 1},
		{"ToBottom", {"X", "Y", "Z", "T"}, 3, "XYZT", "Merge To Bottom", 1},
		{"Visible", {"P", "", "AB", "T"}, 3, "PABT", "Merge Visible", 1},
		{"Visible", {"T", "P", "AB"}, 0, "TPAB", "Merge Visible", 1},
		{"Visible", {"P", "T", "AB"}, 1, "PTAB", "Merge Visible", 2},
		{"Image", {"P", "T", "", "AB"}, 1, "PTAB", "Merge Image", 2},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.member) + " " + c.tree);
		TearDown();
		SetUp();
		Build(c.layers);
		QVUserLayer* target = Layer(c.target);
		std::vector<uint8_t> before = Snapshot(false);
		int32 draws = Draws();
		std::string member = c.member;
		if (member == "Up")
			fRoot->MergeLayerUp(target, 0);
		else if (member == "Down")
			fRoot->MergeLayerDown(target, 0);
		else if (member == "ToTop")
			fRoot->MergeLayerToTop(target, 0);
		else if (member == "ToBottom")
			fRoot->MergeLayerToBottom(target, 0);
		else if (member == "Visible")
			fRoot->MergeVisible(target, 0);
		else
			fRoot->MergeImage(target, 0);

		EXPECT_EQ(Objects(target), c.tree);
		EXPECT_EQ(fDocument->UndoManager()->UndoStackSize(), c.steps);
		EXPECT_STREQ(LastStep(), c.step);
		// Only the last step closes the group.
		EXPECT_TRUE(fDocument->UndoManager()->UndoIsTerminatorAt(c.steps - 1));
		if (c.steps == 2) {
			EXPECT_FALSE(fDocument->UndoManager()->UndoIsTerminatorAt(0));
		}
		ExpectFramesClosed();
		CheckUndoRedo(before, false);
		// Nothing was drawn again: objects change parent by reference.
		EXPECT_EQ(Draws(), draws);
		EXPECT_EQ(Steps(), 0);
	}
}


TEST_F(FlattenMergeTest, MergeAtTheEdgeDoesNothing)
{
	Build({"A", "B", "C"});
	std::vector<uint8_t> before = Snapshot();
	int32 notices = fDispatcher.layers.record.Count('lBLT');
	fRoot->MergeLayerUp(Layer(2), 0);
	fRoot->MergeLayerToTop(Layer(2), 0);
	fRoot->MergeLayerDown(Layer(0), 0);
	fRoot->MergeLayerToBottom(Layer(0), 0);
	EXPECT_EQ(Snapshot(), before);
	EXPECT_EQ(Steps(), 0);
	EXPECT_EQ(fDispatcher.layers.record.Count('lBLT'), notices);
}


TEST_F(FlattenMergeTest, MergedObjectsOfAHiddenLayerStayHidden)
{
	Build({"C", "AB"});
	QVUserLayer* target = Layer(0);
	QVUserLayer* source = Layer(1);
	QVLayer* a = source->ChildAt(0);
	QVLayer* b = source->ChildAt(1);
	b->Hide(true);
	source->HideUserLayer(2);
	fRoot->MergeLayerUp(target, 2);
	EXPECT_TRUE(a->IsHidden());
	EXPECT_TRUE(b->IsHidden());
	EXPECT_FALSE(target->ChildAt(0)->IsHidden());
	// Undo gives each object its own flag back, redo hides them again
	// whatever view is current.
	fDocument->UndoManager()->UndoLast();
	EXPECT_FALSE(a->IsHidden());
	EXPECT_TRUE(b->IsHidden());
	fRoot->SetViewerID(0);
	fDocument->UndoManager()->RedoLast();
	EXPECT_TRUE(a->IsHidden());
	EXPECT_TRUE(b->IsHidden());
}


TEST_F(FlattenMergeTest, MergeVisibleDropsHiddenLayersAndShowsTheTarget)
{
	Build({"P", "H", "AB", "T"});
	QVUserLayer* hidden = Layer(1);
	QVUserLayer* target = Layer(3);
	hidden->HideUserLayer(0);
	target->HideUserLayer(5);
	fRoot->SetCurrentUserLayer(hidden);
	fRoot->MergeVisible(target, 0);
	EXPECT_EQ(Tree(), "PABT");
	EXPECT_EQ(Objects(hidden), "H");
	EXPECT_EQ(fRoot->CurrentUserLayer(), target);
	for (int32 view = 0; view < 8; view++) {
		EXPECT_TRUE(target->IsUserLayerSelected(view));
		EXPECT_FALSE(target->IsUserLayerHidden(view));
	}
	fDocument->UndoManager()->UndoLast();
	EXPECT_EQ(Tree(), "P|H|AB|T");
	EXPECT_EQ(Layer(1), hidden);

	// Merge Image takes the hidden layer's objects too, which keep their
	// own flags.
	fRoot->MergeImage(target, 0);
	EXPECT_EQ(Tree(), "PHABT");
	EXPECT_FALSE(target->ChildAt(1)->IsHidden());
}


TEST_F(FlattenMergeTest, MergeOfTheOnlyLayerRecordsNothing)
{
	Build({"AB"});
	Layer(0)->HideUserLayer(4);
	fRoot->MergeVisible(Layer(0), 0);
	EXPECT_EQ(Steps(), 0);
	EXPECT_FALSE(Layer(0)->IsUserLayerHidden(4));
	EXPECT_GE(fDispatcher.layers.record.Count('lBLT'), 1);
}

// Undo gives back the archived tree, and redo the merged one, also on a
// frame where the objects have no keys (hiding or showing an object there
// would add a key) and when the target, hidden in a view, is shown by the
// merge.
TEST_F(FlattenMergeTest, MergeUndoGivesBackKeysAndHiddenFlags)
{
	enum Member { kImage, kVisible, kUp };
	struct Case {
		Member member;
		bool keyless;
		int32 hiddenTargetView;
		int32 hiddenSourceView;
	};
	const Case cases[] = {
		{kImage, true, -1, -1},
		{kVisible, true, -1, -1},
		{kImage, false, 3, -1},
		{kVisible, false, 3, -1},
		{kVisible, true, 0, 3},
		{kUp, true, -1, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "member " << c.member << " keyless "
			<< c.keyless << " target hidden in " << c.hiddenTargetView
			<< " source hidden in " << c.hiddenSourceView);
		TearDown();
		SetUp();
		Build({"P", "T", "AB"});
		if (c.keyless) {
			// A frame inserted before the objects moves their keys on.
			QVEnvelopManager* manager = fDocument->EnvelopManager();
			manager->InsertFrames(1);
			ASSERT_EQ(manager->CurrentFrame(), 1);
		}
		if (c.hiddenTargetView >= 0)
			Layer(1)->HideUserLayer(c.hiddenTargetView);
		if (c.hiddenSourceView >= 0)
			Layer(2)->HideUserLayer(c.hiddenSourceView);
		std::vector<uint8_t> before = Snapshot(false);
		if (c.member == kImage)
			fRoot->MergeImage(Layer(1), 0);
		else if (c.member == kVisible)
			fRoot->MergeVisible(Layer(1), 0);
		else
			fRoot->MergeLayerUp(Layer(1), 0);
		CheckUndoRedo(before, false);
	}
}

} // namespace
