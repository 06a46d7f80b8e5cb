// The layer tree node: adding and removing children, detached answers, the
// walks, frames and the archive.
#include <gtest/gtest.h>

#include "LayerTestSupport.h"
#include "QVLayer.h"
#include "QVMessage.h"

using layer_test::PaintLayer;
using layer_test::TestRoot;

namespace {

// Records SetObjectAdded calls that reach it.
class AddedRecorder : public QVLayer {
public:
	explicit AddedRecorder(uint32 id) : QVLayer(id) {}
	// Only counts; the call is not passed on to the base class.
	void SetObjectAdded() override { added++; }
	int32 added = 0;
};


TEST(QVLayerTest, AddChildAtAnIndex)
{
	AddedRecorder parent(1);
	QVLayer* a = new QVLayer(2u);
	QVLayer* b = new QVLayer(3u);
	// The parent is empty, so index 0 equals the child count and this already counts as adding on
	// top.
	ASSERT_TRUE(parent.AddChild(a, 0, false));
	EXPECT_EQ(1, parent.added);
	// At the count: on top, and the parent hears of it.
	ASSERT_TRUE(parent.AddChild(b, parent.CountChildren(), false));
	EXPECT_EQ(2, parent.added);
	EXPECT_EQ(b, parent.ChildAt(1));
	// Lower: inserted below, no note.
	QVLayer* c = new QVLayer(4u);
	// The count is 2 here, so index 0 lies below the top: a and b move up to 1 and 2, and the
	// counter stays at 2.
	ASSERT_TRUE(parent.AddChild(c, 0, false));
	EXPECT_EQ(2, parent.added);
	EXPECT_EQ(c, parent.ChildAt(0));
	EXPECT_EQ(&parent, c->Parent());

	QVLayer d(5u);
	// Valid indices run from 0 to the child count. With three children both -1 and 4 are refused,
	// and d, which lives on the stack, stays without a parent.
	EXPECT_FALSE(parent.AddChild(&d, -1, false));
	EXPECT_FALSE(parent.AddChild(&d, parent.CountChildren() + 1, false));
	EXPECT_EQ(3, parent.CountChildren());
	EXPECT_EQ(nullptr, d.Parent());
	// A layer that already has a parent is not added a second time.
	AddedRecorder other(6);
	EXPECT_FALSE(other.AddChild(a, false));
	EXPECT_EQ(&parent, a->Parent());
}


TEST(QVLayerTest, RemoveChildOnlyTakesDirectChildren)
{
	TestRoot root;
	QVLayer* group = new QVLayer(2u);
	QVLayer* inner = new PaintLayer(3, QVRect<int32>(0, 0, 9, 9), 0xff0000ff);
	root.AddChild(group, false);
	group->AddChild(inner, false);
	// Read after the tree is built, so that only the removals below are measured.
	int32 before = root.invalidations;

	// inner is a grandchild of root, so root refuses it and nothing is redrawn. Removal by pointer
	// answers with a bool, removal by index with the layer or null.
	EXPECT_FALSE(root.RemoveChild(inner, true));
	EXPECT_EQ(before, root.invalidations);
	EXPECT_EQ(nullptr, root.RemoveChild(5, true));

	// The removed layer is handed back detached and now belongs to the caller, which is why the
	// test deletes it.
	EXPECT_EQ(inner, group->RemoveChild(0, true));
	EXPECT_EQ(nullptr, inner->Parent());
	// The area it covered is invalidated as "everything below changed".
	EXPECT_EQ(before + 1, root.invalidations);
	delete inner;
}


TEST(QVLayerTest, DetachedLayerAnswersNeutrally)
{
	QVLayer layer(7u);
	EXPECT_EQ(0.0, layer.KnobSize());
	EXPECT_EQ(1, layer.PreviousFrame());
	EXPECT_EQ(0, layer.ViewerID());
	EXPECT_EQ(nullptr, layer.TopParent());
	EXPECT_EQ(nullptr, layer.UserLayer());
	EXPECT_EQ(nullptr, layer.EnvelopManager());
	// Locking the hierarchy succeeds even without a root, and is separate from Lock(): IsLocked()
	// still answers false after the pair.
	EXPECT_TRUE(layer.LockHirarchy());
	layer.UnlockHirarchy();
	EXPECT_FALSE(layer.IsLocked());
	layer.Lock(true);
	EXPECT_TRUE(layer.IsLocked());
	EXPECT_FALSE(layer.SetFiltersOff(true));
	EXPECT_EQ(qv_empty_rect(), layer.Frame());
}


TEST(QVLayerTest, LockedParentLocksChildren)
{
	QVLayer parent(1u);
	QVLayer* child = new QVLayer(2u);
	parent.AddChild(child, false);
	EXPECT_FALSE(child->IsLocked());
	parent.Lock(true);
	// Lock() was never called on the child itself; its answer comes from the parent.
	EXPECT_TRUE(child->IsLocked());
}


TEST(QVLayerTest, FrameUnitesValidChildFrames)
{
	QVLayer parent(1u);
	parent.AddChild(new PaintLayer(2, QVRect<int32>(10, 20, 30, 40), 0), false);
	parent.AddChild(new PaintLayer(3, qv_empty_rect(), 0), false);
	parent.AddChild(new PaintLayer(4, QVRect<int32>(-5, 25, 15, 35), 0), false);
	// Left -5 comes from the third child, top 20, right 30 and bottom 40 from the first. The empty
	// frame of the second adds nothing.
	EXPECT_EQ(QVRect<int32>(-5, 20, 30, 40), parent.Frame());
}


// root ─ a ─ a1
//      │   └ a2
//      └ b
TEST(QVLayerTest, WalkVisitsPreOrderAndStopsAtTheSubtree)
{
	// top gives the walked root a parent and a sibling, so a walk that ignores its bound would
	// have somewhere to run on to.
	QVLayer top(0u);
	QVLayer* root = new QVLayer(1u);
	QVLayer* sibling = new QVLayer(9u);
	top.AddChild(root, false);
	top.AddChild(sibling, false);
	QVLayer* a = new QVLayer(2u);
	QVLayer* a1 = new PaintLayer(3, qv_empty_rect(), 0);
	QVLayer* a2 = new QVLayer(4u);
	QVLayer* b = new QVLayer(5u);
	root->AddChild(a, false);
	root->AddChild(b, false);
	a->AddChild(a1, false);
	a->AddChild(a2, false);

	std::vector<QVLayer*> seen;
	// The starting layer is not visited itself. Each step gets the same root as its bound, and
	// null ends the walk.
	for (QVLayer* layer = root->IterateHirarchyToNext(root); layer != nullptr;
			layer = layer->IterateHirarchyToNext(root)) {
		seen.push_back(layer);
	}
	EXPECT_EQ((std::vector<QVLayer*>{a, a1, a2, b}), seen);
	// From the subtree's last layer the walk ends, though the subtree's root
	// has a sibling.
	EXPECT_EQ(nullptr, b->IterateHirarchyToNext(root));

	// The starting layer is counted whatever its class: 1 + 4 descendants make 5, and asking for
	// QVUserLayer still gives 1 although the tree has none.
	EXPECT_EQ(5, root->CountHirarchyItems("QVLayer", root));
	EXPECT_EQ(1, root->CountHirarchyItems("QVUserLayer", root));
	// Index -1 stands for the starting layer; its descendants follow in walk order, a = 0, a1 = 1,
	// a2 = 2, b = 3, so 4 is past the end.
	EXPECT_EQ(root, root->HirarchyItemAt(-1, "QVLayer", root));
	EXPECT_EQ(a1, root->HirarchyItemAt(1, "QVLayer", root));
	EXPECT_EQ(nullptr, root->HirarchyItemAt(4, "QVLayer", root));
	EXPECT_TRUE(root->HirarchyHasItem(a2, root));
	EXPECT_FALSE(root->HirarchyHasItem(sibling, root));
	EXPECT_EQ(a2, top.LayerByID(4));
	EXPECT_EQ(nullptr, top.LayerByID(77));
}


TEST(QVLayerTest, ArchiveNestsChildrenBottomFirst)
{
	// Children are nested in the archive whichever value the deep flag has.
	for (bool deep : {false, true}) {
		QVLayer parent(10u);
		parent.Hide(true);
		parent.AddChild(new QVLayer(11u), false);
		parent.AddChild(new QVLayer(12u), false);
		QVMessage archive(uint32(0));
		parent.Archive(&archive, deep);

		const char* className = nullptr;
		ASSERT_TRUE(archive.FindString("Class", &className));
		EXPECT_STREQ("QVLayer", className);
		QVMessage first(uint32(0));
		QVMessage second(uint32(0));
		ASSERT_TRUE(archive.FindMessage("QVL:Child", 0, &first));
		ASSERT_TRUE(archive.FindMessage("QVL:Child", 1, &second));
		// Two children were added, so a third entry must not exist. Entry 0 is the child added
		// first, the bottom one.
		EXPECT_FALSE(archive.HasMessage("QVL:Child", 2));
		int32 id = 0;
		first.FindInt32("QVL:ID", &id);
		EXPECT_EQ(11, id);
		second.FindInt32("QVL:ID", &id);
		EXPECT_EQ(12, id);

		// The constructor restores only the layer's own fields. The nested child archives are not
		// turned into layers here, so the count is 0.
		QVLayer restored(&archive);
		EXPECT_EQ(10, restored.ID());
		EXPECT_TRUE(restored.IsHidden());
		EXPECT_FALSE(restored.IsLocked());
		EXPECT_EQ(0, restored.CountChildren());
	}
}


TEST(QVLayerTest, ArchiveOfWrongTypesKeepsDefaults)
{
	QVMessage archive(uint32(0));
	// The ID is stored as a string and the hidden flag as an int32. Neither is converted, so the
	// layer keeps ID 0 and stays visible.
	archive.AddString("QVL:ID", "seven");
	archive.AddInt32("QVL:hidden", 1);
	QVLayer layer(&archive);
	EXPECT_EQ(0, layer.ID());
	EXPECT_FALSE(layer.IsHidden());
}


TEST(QVLayerTest, BroadcastClimbsToTheRoot)
{
	TestRoot root;
	QVLayer* group = new QVLayer(2u);
	QVLayer* leaf = new QVLayer(3u);
	root.AddChild(group, false);
	group->AddChild(leaf, false);
	// The message passes through group, yet root gets it exactly once and with the leaf, not the
	// group, as its origin.
	leaf->BroadcastMessage('lREN');
	ASSERT_EQ(1u, root.notices.size());
	EXPECT_EQ(leaf, root.notices[0].origin);
	EXPECT_EQ(uint32('lREN'), root.notices[0].what);
}


TEST(QVLayerTest, EmptyLayerDeletesTheSubtree)
{
	TestRoot root;
	QVLayer* group = new QVLayer(2u);
	root.AddChild(group, false);
	group->AddChild(new PaintLayer(3, QVRect<int32>(0, 0, 4, 4), 0), false);
	group->AddChild(new QVLayer(4u), false);
	// ChildAt(1) is the layer with ID 4, so the subtree to be emptied is two levels deep.
	group->ChildAt(1)->AddChild(new QVLayer(5u), false);
	// The group itself survives and can still be asked for its child count.
	group->EmptyLayer(true);
	EXPECT_EQ(0, group->CountChildren());
}

}	// namespace
