// The object base: its archive and envelopes, modes, box and commands.
#include <gtest/gtest.h>

#include <cmath>

#include "LayerTestSupport.h"
#include "QVCacheLayer.h"
#include "QVKeyFrame.h"
#include "QVObjectLayer.h"
#include "QVUndoEnvelop.h"
#include "QVUserLayer.h"

using layer_test::RecordingFilter;
using layer_test::TestRoot;

namespace {

// An object that fills its bounding box with one colour, proposes a box of
// its own when asked and counts the renderings it is asked for.
class BoxObject : public QVObjectLayer {
public:
	// The object starts with no box to propose; until SetNatural is called, AskBoundingBox leaves
	// the caller's values alone.
	BoxObject(int32 id, const char* name, uint32 color)
		: QVObjectLayer(id, name, 0), fColor(color) {}

	// The casts cut toward zero, so the turned box of TurnedBoxCountsEveryCorner, 29.29 to 170.71,
	// covers pixels 29 to 170. The union with the base frame keeps whatever area that frame
	// already claims.
	QVRect<int32> Frame() override
	{
		QVRect<double> box = BoundingBox();
		QVRect<int32> pixels(int32(box.left), int32(box.top),
			int32(box.right), int32(box.bottom));
		return qv_frame_union(QVEffectLayer::Frame(), pixels);
	}

	// A hidden object returns before either effect pass, so it leaves the target untouched.
	// Otherwise the fill has to sit between the two passes, since one composes what lies before
	// the object and the other what comes after it.
	void ComposeLayer(QVBitmap* target, QVRect<int32> rect) override
	{
		if (IsHidden())
			return;
		ComposeBeforeEffect(target, rect, 0);
		QVRect<int32> area = Frame() & rect;
		// The bottom row is inclusive, hence the <=. An intersection with nothing in it fails
		// IsValid, so the loop body does not run for an object outside rect.
		for (int32 y = area.top; area.IsValid() && y <= area.bottom; y++)
			target->SetPixelAt(y, area.left, area.PixelWidth(), fColor, 0);
		ComposeAfterEffect(target, rect, 0);
	}

	// The corners are returned relative to position, not as absolute points. Without a natural box
	// the references stay as passed in, which lets the caller's defaults stand. The two unnamed
	// arguments are not written in either case.
	void AskBoundingBox(QVPoint<double>& position, QVPoint<double>& leftTop,
		QVPoint<double>& rightTop, QVPoint<double>& rightBottom,
		QVPoint<double>& leftBottom, QVPoint<double>&, double&) override
	{
		if (!fHasNatural)
			return;
		position = fNatural[0];
		leftTop = fNatural[1];
		rightTop = fNatural[2];
		rightBottom = fNatural[3];
		leftBottom = fNatural[4];
	}

	// Only records the call and leaves the proposed box unchanged. The counter shows whether a
	// redraw was asked for at all, while the two flags hold just the latest call's values.
	void SuggestBoundingBox(QVPoint<double>&, QVPoint<double>&,
		QVPoint<double>&, QVPoint<double>&, QVPoint<double>&,
		QVPoint<double>&, double&, bool redraw, bool frameSwitch) override
	{
		suggestions++;
		lastRedraw = redraw;
		lastFrameSwitch = frameSwitch;
	}

	// Stores the proposal without applying it; the object's envelopes are not touched here. A
	// caller follows up with a mode change to have the box taken over, as MakeSquare does.
	void SetNatural(QVPoint<double> position, QVPoint<double> lt,
		QVPoint<double> rt, QVPoint<double> rb, QVPoint<double> lb)
	{
		fNatural[0] = position;
		fNatural[1] = lt;
		fNatural[2] = rt;
		fNatural[3] = rb;
		fNatural[4] = lb;
		fHasNatural = true;
	}

	int32 suggestions = 0;
	bool lastRedraw = false;
	bool lastFrameSwitch = false;

private:
	uint32 fColor;
	// Holds the position first, then the corner vectors clockwise on screen from the left top.
	// AskBoundingBox reads the same order back by index.
	QVPoint<double> fNatural[5];
	bool fHasNatural = false;
};

// A square of ±50 about (100, 100), unturned.
void
MakeSquare(BoxObject* object)
{
	object->SetNatural(QVPoint<double>(100, 100), QVPoint<double>(-50, -50),
		QVPoint<double>(50, -50), QVPoint<double>(50, 50),
		QVPoint<double>(-50, 50));
	// The corners are stored first so that they are in place when the mode change ends the
	// creation.
	object->SetObjectMode(QV_OBJECT_IDLE, true);
}

// Builds the smallest useful tree: root, one user layer, one object. The layers are allocated with
// new and handed to the tree, and the fixture has no teardown that frees them. The square gives
// every test a known start: centre (100, 100), corners 50 away on each axis, rotation 0.
class ObjectTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		user = new QVUserLayer(2, "Layer");
		root.AddChild(user, false);
		object = new BoxObject(3, "Star", 0xff00ff00);
		user->AddChild(object, false);
		// Runs after the object has joined the tree, so the box is set while the object can
		// already reach the root's manager.
		MakeSquare(object);
	}

	TestRoot root;
	QVUserLayer* user;
	BoxObject* object;
};


TEST_F(ObjectTest, ArchiveRestoresEveryEnvelope)
{
	// Takes the centre from (100, 100) to (105, 95), the value expected after restoring. Each edit
	// here moves a field off its default, so a field lost from the archive would show up.
	object->MoveBoundingBoxBy(QVPoint<double>(5, -5), false);
	object->ModifyRotation(0.25);
	object->SetCopyNumber(2);
	object->SetPreviewMode(QV_PREVIEW_OUTLINE);
	QVMessage merge('oMRG');
	merge.AddInt32("merge_method", 6);
	object->MessageReceived(&merge);
	QVMessage archive(uint32(0));
	object->Archive(&archive, false);
	const char* className = nullptr;
	archive.FindString("Class", &className);
	// BoxObject does not override the archiving, so the base's class name is written and the
	// archive can be read back by a plain QVObjectLayer.
	EXPECT_STREQ("QVObjectLayer", className);

	QVObjectLayer restored(&archive);
	EXPECT_STREQ("Star", restored.Name());
	EXPECT_EQ(2, restored.CopyNumber());
	EXPECT_EQ(1, restored.PreviewMode());
	// No cache layer exists here, so the merge method is still the object's own and travels in its
	// archive.
	EXPECT_EQ(6, restored._MergeMethod());
	EXPECT_EQ(QVPoint<double>(105, 95), restored.Center());
	EXPECT_EQ(QVPoint<double>(50, 50), restored.RightBottomVector());
	EXPECT_EQ(QVPoint<double>(-50, 50), restored.LeftBottomVector());
	EXPECT_DOUBLE_EQ(0.25, restored.Rotation());
	EXPECT_EQ(QVPoint<double>(0, 0), restored.RotationVector());
	EXPECT_FALSE(restored.HiddenEnvelop()->Value());
	ASSERT_NE(nullptr, restored.OpacityEnvelop());
	EXPECT_EQ(255, restored.OpacityEnvelop()->Value());
	// The mode is not carried over: the source was idle, yet the restored object reports the
	// restored mode in the first view and in a later one.
	EXPECT_EQ(QV_OBJECT_RESTORED, restored.ObjectMode(0));
	EXPECT_EQ(QV_OBJECT_RESTORED, restored.ObjectMode(7));

	// An unnamed object without opacity comes back so.
	QVObjectLayer unnamed(7, nullptr, 0);
	QVMessage opacity('oOPA');
	QVMessage second(uint32(0));
	unnamed.Archive(&second, false);
	const char* name = nullptr;
	second.FindString("QVOL:Name", &name);
	EXPECT_STREQ("Unnamed", name);
	// A missing opacity entry means that the object has no opacity envelope. An entry that is
	// present but unreadable is treated differently: see MalformedArchivesRestoreDefaults.
	second.RemoveName("QVOL:Opacity");
	QVObjectLayer without(&second);
	EXPECT_EQ(nullptr, without.OpacityEnvelop());
	EXPECT_EQ(QVPoint<double>(-64, -64), without.LeftTopVector());
}


// The suffix depends on the copy number: 0 gives none, 1 gives a bare "copy", and other values,
// negative ones included, are appended as a number.
TEST_F(ObjectTest, FullNameAndRenaming)
{
	struct Case {
		const char* name;
		int32 copy;
		const char* expected;
	} cases[] = {
		{"Star", 0, "Star"}, {"Star", 1, "Star copy"},
		{"Star", 2, "Star copy 2"}, {"Star", -1, "Star copy -1"},
		{nullptr, 3, "Unnamed copy 3"},
	};
	for (const Case& test : cases) {
		QVObjectLayer layer(1, test.name, 0);
		layer.SetCopyNumber(test.copy);
		char buffer[40];
		layer.GetFullName(buffer, sizeof(buffer));
		EXPECT_STREQ(test.expected, buffer);
	}
	object->SetCopyNumber(4);
	// A new name starts a new series, so the copy number falls from 4 to 0 and the root hears of
	// the renaming.
	object->SetName("Moon");
	EXPECT_EQ(0, object->CopyNumber());
	EXPECT_EQ(1, root.CountNotices('oREN'));
	// A null name brings back the default name but sends no notice, so the count stays at 1.
	object->SetName(nullptr);
	EXPECT_EQ(1, root.CountNotices('oREN'));
	EXPECT_STREQ("Unnamed", object->Name());
}


// An object added in the middle of the animation must not appear in earlier frames. The hidden
// envelope therefore holds true at frame 1 and false from frame 5 on.
TEST(QVObjectLayerTest, NewObjectAtFrameFiveIsHiddenBefore)
{
	TestRoot root;
	QVUserLayer* user = new QVUserLayer(2, "Layer");
	root.AddChild(user, false);
	root.Manager()->SetMaxFrame(10, false);
	// Must come before AddChild, because the frame current at that moment decides where visibility
	// begins.
	root.Manager()->SetCurrentFrame(5);
	BoxObject* object = new BoxObject(3, "Late", 0xff000000);
	user->AddChild(object, false);
	EXPECT_TRUE(object->HiddenEnvelop()->Value(1));
	EXPECT_FALSE(object->HiddenEnvelop()->Value(5));
	EXPECT_FALSE(object->HiddenEnvelop()->Value(9));
	// No natural box was set, so the default corners remain. The right bottom of a newly created
	// object is 63, whereas one restored from a null archive has 64.
	EXPECT_EQ(QVPoint<double>(63, 63), object->RightBottomVector());
	// Being created, it was reported to the root.
	EXPECT_EQ(1u, root.modeReports.size());
}


TEST_F(ObjectTest, ModeChangeNotifiesOnce)
{
	// Drops the reports that the fixture's own setup caused, leaving only those of the two calls
	// below.
	root.modeReports.clear();
	object->SetObjectMode(QV_OBJECT_SELECTED, false);
	object->SetObjectMode(QV_OBJECT_SELECTED, false);
	EXPECT_EQ(1u, root.modeReports.size());
	// With false as its second argument the change reaches one view only: -1 reads the selected
	// mode back while view 1 is still idle. Numbers outside the views, such as 8 and -5, yield 0
	// instead of reading past the modes.
	EXPECT_EQ(QV_OBJECT_SELECTED, object->ObjectMode(-1));
	EXPECT_EQ(QV_OBJECT_IDLE, object->ObjectMode(1));
	EXPECT_EQ(0, object->ObjectMode(8));
	EXPECT_EQ(0, object->ObjectMode(-5));

	// The command returns the object to idle in every view, including the one selected above.
	QVMessage select('slct');
	object->MessageReceived(&select);
	for (int32 view = 0; view < kQVViewCount; view++)
		EXPECT_EQ(QV_OBJECT_IDLE, object->ObjectMode(view));
}


// A ratio is a corner's x over its y, measured from the mean line: the left top (-10, -20) gives
// 0.5 and the right top (10, -20) gives -0.5.
TEST_F(ObjectTest, RatiosComeFromTheCornersAtTheEndOfCreation)
{
	object->SetNatural(QVPoint<double>(0, 0), QVPoint<double>(-10, -20),
		QVPoint<double>(10, -20), QVPoint<double>(10, 20),
		QVPoint<double>(-10, 20));
	// The object is already idle, so it has to pass through the creating mode again for the end of
	// creation to recompute the ratios.
	object->SetObjectMode(QV_OBJECT_CREATING, true);
	object->SetObjectMode(QV_OBJECT_IDLE, true);
	EXPECT_DOUBLE_EQ(0.5, object->Ratio(0));
	EXPECT_DOUBLE_EQ(-0.5, object->Ratio(1));
	EXPECT_DOUBLE_EQ(0.5, object->Ratio(2));
	EXPECT_DOUBLE_EQ(-0.5, object->Ratio(3));

	// Corners on the mean line keep their previous ratio.
	object->SetNatural(QVPoint<double>(0, 0), QVPoint<double>(0, 0),
		QVPoint<double>(10, -20), QVPoint<double>(-10, 0),
		QVPoint<double>(0, 20));
	object->SetObjectMode(QV_OBJECT_CREATING, true);
	object->SetObjectMode(QV_OBJECT_IDLE, true);
	// Corners 0 and 2 have y = 0, where the division would give NaN or infinity, so 0.5 survives
	// from the first round. Corner 3 is (0, 20) and yields a true 0.
	EXPECT_DOUBLE_EQ(0.5, object->Ratio(0));
	EXPECT_DOUBLE_EQ(-0.5, object->Ratio(1));
	EXPECT_DOUBLE_EQ(0.5, object->Ratio(2));
	EXPECT_DOUBLE_EQ(0.0, object->Ratio(3));
	for (int32 i = 0; i < 4; i++)
		EXPECT_TRUE(std::isfinite(object->Ratio(i)));
}


// While the object is edited locally its cache layer stops filtering, and leaving that mode for
// any other must switch the filters on again. This test leaves by way of the selected mode.
TEST_F(ObjectTest, LocalEditingSuspendsTheParentsFilters)
{
	QVMessage filter('oFLT');
	filter.AddPointer("filter", new RecordingFilter());
	object->MessageReceived(&filter);
	// The filter command gave the object a cache layer of its own; without one there would be no
	// filters to suspend.
	QVCacheLayer* cache = object->DedicatedParent();
	ASSERT_NE(nullptr, cache);
	EXPECT_TRUE(cache->FiltersOn());
	object->SetObjectMode(QV_OBJECT_LOCAL, false);
	EXPECT_FALSE(cache->FiltersOn());
	object->SetObjectMode(QV_OBJECT_SELECTED, false);
	EXPECT_TRUE(cache->FiltersOn());
}


// At 45 degrees the corners lie 50 * sqrt(2) = 70.71 from the centre along the axes, so the box
// runs from 100 - 70.71 = 29.29 to 100 + 70.71 = 170.71. Using two opposite corners alone would
// miss part of that.
TEST_F(ObjectTest, TurnedBoxCountsEveryCorner)
{
	object->ModifyRotation(M_PI / 4);
	QVRect<double> box = object->BoundingBox();
	EXPECT_NEAR(29.29, box.left, 0.005);
	EXPECT_NEAR(29.29, box.top, 0.005);
	EXPECT_NEAR(170.71, box.right, 0.005);
	EXPECT_NEAR(170.71, box.bottom, 0.005);
}


TEST_F(ObjectTest, BoxEdits)
{
	// The target is the box's left top, not its centre: with corners 50 away, moving to (0, 0)
	// puts the centre at (50, 50).
	object->MoveBoundingBoxTo(QVPoint<double>(0, 0));
	EXPECT_EQ(QVPoint<double>(50, 50), object->Center());

	// Every case starts from 100 by 50. Adding (20, 10) gives 120 by 60; a growth of 300 stops at
	// 199 instead of 400; shrinking by 300 is not stopped and gives 100 - 300 = -200, a mirrored
	// box.
	struct Case {
		QVPoint<double> delta;
		double width;
		double height;
	} cases[] = {
		{QVPoint<double>(20, 10), 120, 60},
		{QVPoint<double>(300, 0), 199, 50},
		{QVPoint<double>(-300, 0), -200, 50},
	};
	for (const Case& test : cases) {
		// Restores the starting corners, since the resize of one case would otherwise carry into
		// the next.
		object->ModifyBoundingBox(QVPoint<double>(-50, -25),
			QVPoint<double>(50, -25), QVPoint<double>(50, 25),
			QVPoint<double>(-50, 25));
		object->ResizeBoundingBoxBy(test.delta);
		EXPECT_DOUBLE_EQ(test.width,
			object->RightTopVector().x - object->LeftTopVector().x);
		EXPECT_DOUBLE_EQ(test.height,
			object->LeftBottomVector().y - object->LeftTopVector().y);
	}

	// To a size: the left-top corner stays, 0 keeps that side.
	object->ModifyBoundingBox(QVPoint<double>(-50, -25),
		QVPoint<double>(50, -25), QVPoint<double>(50, 25),
		QVPoint<double>(-50, 25));
	// The right side becomes -50 + 40 = -10 and the height of 50 is kept. The vectors stay
	// relative to an unmoved centre, so the box is no longer symmetric about it.
	object->ResizeBoundingBoxTo(QVPoint<double>(40, 0));
	EXPECT_EQ(QVPoint<double>(-50, -25), object->LeftTopVector());
	EXPECT_EQ(QVPoint<double>(-10, 25), object->RightBottomVector());
	// Works on the result of the previous call: the width stays 40 and the bottom becomes -25 + 10
	// = -15.
	object->ResizeBoundingBoxTo(QVPoint<double>(0, 10));
	EXPECT_EQ(QVPoint<double>(-10, -15), object->RightBottomVector());
	EXPECT_EQ(QVPoint<double>(-50, -15), object->LeftBottomVector());
}


// A commit compares the current box with the envelopes and adds a key frame only for a difference.
// Without this, merely redrawing or stepping through frames would fill the path with keys.
TEST_F(ObjectTest, CommitsWriteOnlyWhatDiffers)
{
	QVEnvelopManager* manager = root.Manager();
	manager->SetMaxFrame(10, false);
	// Frame 4 has no position key yet, so a needless write here would raise the count.
	manager->SetCurrentFrame(4);
	int32 keys = object->PositionEnvelop()->CountKeyFrames();
	object->UpdateBoundingBox(false, false);
	EXPECT_EQ(keys, object->PositionEnvelop()->CountKeyFrames());
	// The second argument reaches SuggestBoundingBox as its frame switch flag, and a redraw on its
	// own still writes no key.
	object->UpdateBoundingBox(true, true);
	EXPECT_TRUE(object->lastFrameSwitch);
	EXPECT_EQ(keys, object->PositionEnvelop()->CountKeyFrames());
	object->MoveBoundingBoxBy(QVPoint<double>(1, 0), false);
	EXPECT_EQ(keys + 1, object->PositionEnvelop()->CountKeyFrames());

	// Moving the whole path moves every key and adds none.
	object->MoveBoundingBoxBy(QVPoint<double>(10, 0), true);
	EXPECT_EQ(keys + 1, object->PositionEnvelop()->CountKeyFrames());
	// The centre at frame 4 is 100 + 1 + 10 = 111. Frame 1 had only the move of the whole path and
	// is at 110.
	EXPECT_EQ(QVPoint<double>(111, 100), object->Center());
	EXPECT_EQ(QVPoint<double>(110, 100), object->PositionEnvelop()->Value(1));
}


TEST_F(ObjectTest, LockedObjectsIgnoreEdits)
{
	// The second round locks the parent instead of the object, and the edits must be ignored just
	// the same.
	for (QVLayer* locked : {static_cast<QVLayer*>(object),
			static_cast<QVLayer*>(user)}) {
		locked->Lock(true);
		object->MoveBoundingBoxBy(QVPoint<double>(7, 7), false);
		object->ResizeBoundingBoxBy(QVPoint<double>(10, 10));
		object->ResizeBoundingBoxTo(QVPoint<double>(5, 5));
		object->ModifyRotation(1.0);
		EXPECT_EQ(QVPoint<double>(100, 100), object->Center());
		EXPECT_EQ(QVPoint<double>(50, 50), object->RightBottomVector());
		EXPECT_EQ(0.0, object->Rotation());
		locked->Lock(false);
	}
	// Two layers were locked but only one notice of each kind arrived, so the user layer's lock
	// does not send the object's notices.
	EXPECT_EQ(1, root.CountNotices('oLOC'));
	EXPECT_EQ(1, root.CountNotices('oULC'));
}


TEST_F(ObjectTest, OpacityMergeAndFiltersMoveToADedicatedCacheLayer)
{
	QVObjectLayer* below = new BoxObject(8, "Below", 0xff0000ff);
	// Put below the object so that it sits at index 1; the cache layer must later take over
	// exactly that index to keep the drawing order.
	user->AddChild(below, 0, false);
	ASSERT_EQ(1, user->IndexOfChild(object));

	// Full opacity needs no compositing of its own, so the object stays directly under the user
	// layer. The merge method alone does not move it either.
	QVMessage opaque('oOPA');
	opaque.AddInt32("opacity", 255);
	object->MessageReceived(&opaque);
	EXPECT_EQ(user, object->Parent());

	QVMessage merge('oMRG');
	merge.AddInt32("merge_method", 3);
	object->MessageReceived(&merge);
	EXPECT_EQ(3, object->MergeMethod());
	EXPECT_EQ(user, object->Parent());

	QVMessage half('oOPA');
	half.AddInt32("opacity", 128);
	object->MessageReceived(&half);
	// The first opacity below 255 creates the cache layer, which takes over opacity and merge
	// method. The object's own method drops to 0 so that it is not applied twice, while
	// MergeMethod() still answers with the cache layer's 3.
	QVCacheLayer* cache = object->DedicatedParent();
	ASSERT_NE(nullptr, cache);
	EXPECT_EQ(cache, user->ChildAt(1));
	EXPECT_EQ(128, cache->GetGlobalAlpha());
	EXPECT_EQ(3, cache->GetMergeMethod());
	EXPECT_EQ(0, object->_MergeMethod());
	EXPECT_EQ(3, object->MergeMethod());
	EXPECT_EQ(nullptr, object->OpacityEnvelop());
	// The cache layer's opacity is listed under the object.
	EXPECT_EQ(uint32(object->ID()), cache->OpacityEnvelop()->Owner());

	QVMessage filter('oFLT');
	filter.AddPointer("filter", new RecordingFilter());
	object->MessageReceived(&filter);
	QVMessage another('oFLT');
	another.AddPointer("filter", new RecordingFilter());
	object->MessageReceived(&another);
	// Later filters join the existing cache layer. A second one wrapped around it would change the
	// parent or the child count.
	EXPECT_EQ(cache, object->DedicatedParent());
	EXPECT_EQ(2, cache->CountFilters());
	EXPECT_EQ(2, user->CountChildren());

	QVMessage noFilter('oMRG');
	// The value 19 is not taken over; the cache layer keeps its 3.
	noFilter.AddInt32("merge_method", 19);
	object->MessageReceived(&noFilter);
	EXPECT_EQ(3, cache->GetMergeMethod());
}


// A user layer that takes no cache layer among its children, as a tree
// that cannot take the object's own cache layer.
class CacheRefusingLayer : public QVUserLayer {
public:
	CacheRefusingLayer() : QVUserLayer(9, "Refusing") {}

	// Refuses before calling the base, so the child list stays as it was. Overriding this one form
	// hides the inherited ones, which the using declaration brings back.
	bool AddChild(QVLayer* child, int32 index, bool notify) override
	{
		if (dynamic_cast<QVCacheLayer*>(child) != nullptr)
			return false;
		return QVUserLayer::AddChild(child, index, notify);
	}
	using QVUserLayer::AddChild;
};


// Where the tree refuses the cache layer, the object stays in its place
// with its own opacity, still listed with the animation's envelopes and
// archived with the object.
TEST_F(ObjectTest, AnObjectWhoseCacheLayerIsRefusedKeepsItsOpacity)
{
	auto* refusing = new CacheRefusingLayer();
	root.AddChild(refusing, false);
	auto* refused = new BoxObject(10, "Refused", 0xff0000ff);
	refusing->AddChild(new BoxObject(11, "Below", 0xff00ffff), false);
	refusing->AddChild(refused, false);
	MakeSquare(refused);
	QVEnvelopManager* manager = root.Manager();
	// Counted once the objects are in place, so any envelope lost or registered twice during the
	// failed move would change the number.
	const int32 envelopes = manager->CountEnvelops();
	ASSERT_NE(nullptr, refused->OpacityEnvelop());

	QVMessage half('oOPA');
	half.AddInt32("opacity", 128);
	refused->MessageReceived(&half);
	EXPECT_EQ(nullptr, refused->DedicatedParent());
	EXPECT_EQ(refusing, refused->Parent());
	EXPECT_EQ(1, refusing->IndexOfChild(refused));
	ASSERT_NE(nullptr, refused->OpacityEnvelop());
	// The requested 128 is dropped together with the refused cache layer: the object keeps both
	// its envelope and the old value.
	EXPECT_EQ(255, refused->OpacityEnvelop()->Value());
	EXPECT_EQ(uint32(refused->ID()), refused->OpacityEnvelop()->Owner());
	EXPECT_EQ(envelopes, manager->CountEnvelops());
	QVMessage archive(uint32(0));
	refused->Archive(&archive, false);
	EXPECT_TRUE(archive.HasMessage("QVOL:Opacity"));

	// A filter, refused the same way, leaves it so too.
	auto* filter = new RecordingFilter();
	QVMessage command('oFLT');
	command.AddPointer("filter", filter);
	refused->MessageReceived(&command);
	EXPECT_EQ(nullptr, refused->DedicatedParent());
	EXPECT_NE(nullptr, refused->OpacityEnvelop());
	EXPECT_EQ(envelopes, manager->CountEnvelops());
	// A refused filter still belongs to the sender, so the test frees it. Filters that were
	// accepted are not deleted by the tests.
	delete filter;
}


// Moving an object need not run its filters again: the filtered bitmap is shifted along with it,
// and the cache layer must not be marked as touched, or the next composition would redo the work.
TEST_F(ObjectTest, MovedFilteredObjectKeepsItsFilteredImage)
{
	RecordingFilter* filter = new RecordingFilter();
	QVMessage command('oFLT');
	command.AddPointer("filter", filter);
	object->MessageReceived(&command);
	QVCacheLayer* cache = object->DedicatedParent();
	ASSERT_NE(nullptr, cache);
	// The first composition fills the cache; only then are there a bitmap to move and a number of
	// runs to compare with.
	root.ComposeLayers(QVRect<int32>(0, 0, 199, 199), 0);
	const size_t runs = filter->runs.size();
	QVRect<int32> before = cache->Bitmap()->Frame();
	object->TranslateFiltersBy(QVPoint<int32>(5, -3));
	EXPECT_FALSE(cache->LayerTouched());
	QVRect<int32> moved = before;
	moved.OffsetBy(5, -3);
	EXPECT_EQ(moved, cache->Bitmap()->Frame());
	root.ComposeLayers(QVRect<int32>(0, 0, 199, 199), 0);
	EXPECT_EQ(runs, filter->runs.size());
}


// Here no opacity command comes first, so the filter itself must create the cache layer. The user
// layer still has one child, the cache layer standing in the object's place.
TEST_F(ObjectTest, FiltersViaCommandsOnAFreshObject)
{
	QVMessage filter('oFLT');
	filter.AddPointer("filter", new RecordingFilter());
	object->MessageReceived(&filter);
	QVMessage another('oFLT');
	another.AddPointer("filter", new RecordingFilter());
	object->MessageReceived(&another);
	QVCacheLayer* cache = object->DedicatedParent();
	ASSERT_NE(nullptr, cache);
	EXPECT_EQ(2, cache->CountFilters());
	EXPECT_EQ(1, user->CountChildren());
}


TEST_F(ObjectTest, RemovalUnregistersEveryEnvelope)
{
	QVEnvelopManager* manager = root.Manager();
	QVMessage half('oOPA');
	half.AddInt32("opacity", 128);
	object->MessageReceived(&half);
	QVCacheLayer* cache = object->DedicatedParent();
	ASSERT_NE(nullptr, cache);
	// The user layer's opacity, the cache layer's, the object's eight.
	EXPECT_EQ(10, manager->CountEnvelops());
	// Removing the cache layer must unregister the envelopes of the object beneath it too, leaving
	// only the user layer's. The removed branch belongs to the caller, hence the delete.
	ASSERT_TRUE(user->RemoveChild(cache, true));
	EXPECT_EQ(1, manager->CountEnvelops());
	delete cache;
}


// One hide command must write the envelope as well as the current state, and send each of its
// notices exactly once.
TEST_F(ObjectTest, HideAndUndoBracket)
{
	QVMessage hide('oHID');
	object->MessageReceived(&hide);
	EXPECT_TRUE(object->IsHidden());
	EXPECT_TRUE(object->HiddenEnvelop()->Value());
	EXPECT_EQ(1, root.CountNotices('lUTN'));
	EXPECT_EQ(1, root.CountNotices('oHID'));
	EXPECT_EQ(1, root.CountNotices('dBUS'));
	QVMessage show('oSHW');
	object->MessageReceived(&show);
	EXPECT_FALSE(object->IsHidden());

	// Beginning twice must not open a second bracket: a single EndInvalidate closes it and returns
	// one step for the one move.
	object->BeginInvalidate(false);
	object->BeginInvalidate(false);
	object->MoveBoundingBoxBy(QVPoint<double>(3, 4), false);
	QVList<QVUndoEnvelopModification*> steps(nullptr);
	object->EndInvalidate(&steps);
	EXPECT_EQ(1, steps.CountItems());
	for (int32 i = 0; i < steps.CountItems(); i++)
		root.AddUndoItem(steps.ItemAt(i), true);
	EXPECT_EQ(1, root.UndoManager()->UndoStackSize());
}


// The key at frame 10 makes the position differ between frames, so switching to frame 2 has
// something to redraw. An object without such motion must not be asked to.
TEST_F(ObjectTest, FrameSwitchRedrawsOnlyWhatMoved)
{
	QVEnvelopManager* manager = root.Manager();
	manager->SetMaxFrame(10, false);
	object->PositionEnvelop()->SetValue(QVPoint<double>(150, 100), 10);
	manager->SetCurrentFrame(2);
	int32 before = object->suggestions;
	object->SwitchFrame();
	EXPECT_GT(object->suggestions, before);
	EXPECT_TRUE(object->lastFrameSwitch);

	BoxObject* still = new BoxObject(9, "Still", 0xff000000);
	user->AddChild(still, false);
	MakeSquare(still);
	manager->SetCurrentFrame(3);
	// Read after the setup and the frame change, so that only suggestions made by SwitchFrame
	// itself are counted.
	before = still->suggestions;
	still->SwitchFrame();
	EXPECT_EQ(before, still->suggestions);
}


TEST_F(ObjectTest, ReplicaIsRestoredUntilAdded)
{
	// Selected and hidden on purpose: the replica must not inherit the selected mode, but must
	// carry the hidden state in its envelope.
	object->SetObjectMode(QV_OBJECT_SELECTED, false);
	object->Hide(true);
	QVLayer* replica = object->Replicate();
	ASSERT_NE(nullptr, replica);
	QVObjectLayer* copy = static_cast<QVObjectLayer*>(replica);
	EXPECT_EQ(QV_OBJECT_RESTORED, copy->ObjectMode(0));
	EXPECT_EQ(object->ID(), copy->ID());
	EXPECT_STREQ("Star", copy->Name());

	// Added to the tree, it leaves the restored mode for idle in every view
	// and takes its visibility from its envelope.
	const int32 registered = root.Manager()->CountEnvelops();
	user->AddChild(copy, false);
	for (int32 view = 0; view < kQVViewCount; view++)
		EXPECT_EQ(QV_OBJECT_IDLE, copy->ObjectMode(view));
	EXPECT_TRUE(copy->IsHidden());
	EXPECT_EQ(QVPoint<double>(100, 100), copy->Center());
	EXPECT_EQ(registered + 9, root.Manager()->CountEnvelops());
}


// Each entry is either of the wrong type or out of range, and restoring must fall back to the
// default for that entry instead of failing. Preview mode 7, for instance, becomes 0.
TEST(QVObjectLayerTest, MalformedArchivesRestoreDefaults)
{
	QVMessage archive(uint32(0));
	archive.AddInt32("QVOL:Name", 3);
	archive.AddString("QVOL:CopyNumber", "two");
	archive.AddInt32("QVOL:PreviewMode", 7);
	archive.AddString("QVOL:PositionE", "here");
	QVMessage garbage(uint32(0));
	garbage.AddString("QVE:QVKeyFrame", "none");
	archive.AddMessage("QVOL:LeftTopE", &garbage);
	// The entry exists but holds no usable key frame, so the object gets an opacity envelope at
	// 255, unlike an archive without the entry, which gives none.
	archive.AddMessage("QVOL:Opacity", &garbage);
	QVObjectLayer object(&archive);
	EXPECT_STREQ("Unnamed", object.Name());
	EXPECT_EQ(0, object.CopyNumber());
	EXPECT_EQ(0, object.PreviewMode());
	EXPECT_EQ(QVPoint<double>(0, 0), object.Center());
	EXPECT_EQ(QVPoint<double>(-64, -64), object.LeftTopVector());
	ASSERT_NE(nullptr, object.OpacityEnvelop());
	EXPECT_EQ(255, object.OpacityEnvelop()->Value());

	// A null archive counts as an empty one: the object comes up with its default corners.
	QVObjectLayer empty(static_cast<QVMessage*>(nullptr));
	EXPECT_EQ(QVPoint<double>(64, 64), empty.RightBottomVector());
}

}	// namespace
