// Cached composition: the split cache around the edited layer, the cache
// bitmap, and the filters, merge mode and opacity that steer it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "LayerTestSupport.h"
#include "PathMapping.h"
#include "QVBitmapLayer.h"
#include "QVCacheLayer.h"
#include "QVRaster.h"
#include "QVEnvelopInt32.h"
#include "QVFilterManager.h"
#include "QVUserLayer.h"

using layer_test::PaintLayer;
using layer_test::RecordingFilter;
using layer_test::TestRoot;

namespace {

constexpr uint32 kRed = 0xffff0000;
constexpr uint32 kGreen = 0xff00ff00;
constexpr uint32 kBlue = 0xff0000ff;

// A user layer under the test root holding three painted squares side by
// side: a (0..19), b (30..49) and c (60..79).
class SplitCacheTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		user = new QVUserLayer(2, "Sky");
		root.AddChild(user, false);
		a = new PaintLayer(3, QVRect<int32>(0, 0, 19, 19), kRed);
		b = new PaintLayer(4, QVRect<int32>(30, 0, 49, 19), kGreen);
		c = new PaintLayer(5, QVRect<int32>(60, 0, 79, 19), kBlue);
		user->AddChild(a, false);
		user->AddChild(b, false);
		user->AddChild(c, false);
	}

	void Batch(const std::function<void()>& edit)
	{
		root.BeginInvalidate();
		edit();
		root.EndInvalidate();
	}

	void Touch(PaintLayer* layer) { layer->MoveTo(layer->Frame()); }

	// Everything below the user layer changed: the single state.
	void Rebuild()
	{
		Batch([&] {
			user->InvalidateLayer(user->Frame(), true, qv_origin_all_below());
		});
	}

	TestRoot root;
	QVUserLayer* user;
	PaintLayer* a;
	PaintLayer* b;
	PaintLayer* c;
};


TEST_F(SplitCacheTest, SeveralEditedChildrenSplitAroundTheRunBetweenThem)
{
	// z below the run a..c (b inside it, not edited), y above it; a and c
	// dragged down together across both.
	PaintLayer* z = new PaintLayer(6, QVRect<int32>(0, 25, 79, 34), 0xff404040);
	PaintLayer* y = new PaintLayer(7, QVRect<int32>(0, 28, 79, 31), 0xff808080);
	user->AddChild(z, 0, false);
	user->AddChild(y, false);
	Batch([&] { Touch(a); Touch(c); });
	EXPECT_TRUE(user->IsSplit());
	EXPECT_FALSE(user->IsSingle());
	EXPECT_TRUE(user->AboveValid());
	// The whole view, through the split.
	root.ComposeLayers(QVRect<int32>(0, 0, 79, 39), 0);
	const int32 zCount = z->composed;
	const int32 yCount = y->composed;
	const int32 bCount = b->composed;
	for (int32 step = 1; step <= 10; step++) {
		Batch([&] {
			a->MoveTo(QVRect<int32>(0, step, 19, 19 + step));
			c->MoveTo(QVRect<int32>(60, step, 79, 19 + step));
		});
		EXPECT_TRUE(user->IsSplit());
	}
	EXPECT_EQ(zCount, z->composed);
	EXPECT_EQ(yCount, y->composed);
	EXPECT_GT(b->composed, bCount);

	// a over z, y over a, z alone under them; b and c where they are.
	auto check = [&] {
		EXPECT_EQ(kRed, root.PixelAt(5, 26));
		EXPECT_EQ(0xff808080u, root.PixelAt(5, 29));
		EXPECT_EQ(0xff404040u, root.PixelAt(5, 33));
		EXPECT_EQ(kGreen, root.PixelAt(35, 5));
		EXPECT_EQ(kBlue, root.PixelAt(65, 12));
		EXPECT_EQ(0u, root.PixelAt(65, 5));
	};
	check();
	// The same picture as composing everything again.
	Rebuild();
	EXPECT_TRUE(user->IsSingle());
	root.ComposeLayers(QVRect<int32>(0, 0, 79, 39), 0);
	check();

	// Another pair within the old run splits around the new run.
	Batch([&] { Touch(a); Touch(b); });
	EXPECT_TRUE(user->IsSplit());
	EXPECT_TRUE(user->AboveValid());
	check();
}


// The batch notices reach a cache layer however deep it stands, whether it
// joined its group before or after the group joined the tree, and stop
// when it leaves.
TEST_F(SplitCacheTest, BatchNoticesReachNestedCacheLayers)
{
	for (bool groupFirst : {true, false}) {
		SCOPED_TRACE(groupFirst ? "group in the tree first" : "cache first");
		QVLayer* group = new QVLayer(20u);
		QVCacheLayer* inner = new QVCacheLayer(21, (QVEnvelopInt32*)nullptr);
		PaintLayer* p = new PaintLayer(22, QVRect<int32>(0, 50, 9, 59), kRed);
		PaintLayer* q = new PaintLayer(23, QVRect<int32>(20, 50, 29, 59), kBlue);
		inner->AddChild(p, false);
		inner->AddChild(q, false);
		if (groupFirst) {
			user->AddChild(group, false);
			group->AddChild(inner, false);
		} else {
			group->AddChild(inner, false);
			user->AddChild(group, false);
		}
		Batch([&] { Touch(p); });
		EXPECT_TRUE(inner->IsSplit());
		EXPECT_EQ(p, inner->SplitLayer());
		Batch([&] { Touch(q); });
		EXPECT_EQ(q, inner->SplitLayer());
		EXPECT_EQ(kRed, root.PixelAt(5, 55));

		// Taken out and deleted, the group is no longer handed the notices
		// of the next batch.
		ASSERT_TRUE(user->RemoveChild(group, false));
		delete group;
		Batch([&] { Touch(a); });
		EXPECT_EQ(a, user->SplitLayer());
	}
}


TEST_F(SplitCacheTest, ObjectOnTopSplitsWithoutRecomposing)
{
	Rebuild();
	ASSERT_TRUE(user->IsSingle());
	int32 counts[] = {a->composed, b->composed, c->composed};

	PaintLayer* d = new PaintLayer(6, QVRect<int32>(10, 10, 69, 15), 0xffffffff);
	Batch([&] { user->AddChild(d, true); });
	EXPECT_TRUE(user->IsSplit());
	EXPECT_EQ(d, user->SplitLayer());
	EXPECT_FALSE(user->AboveValid());
	EXPECT_EQ(counts[0], a->composed);
	EXPECT_EQ(counts[1], b->composed);
	EXPECT_EQ(counts[2], c->composed);
	EXPECT_GT(d->composed, 0);
	EXPECT_EQ(0xffffffffu, root.PixelAt(12, 12));
	EXPECT_EQ(kRed, root.PixelAt(5, 5));
}


TEST_F(SplitCacheTest, DragBatchesRecomposeOnlyTheEditedChild)
{
	Batch([&] { Touch(b); });
	EXPECT_TRUE(user->IsSplit());
	EXPECT_EQ(b, user->SplitLayer());
	EXPECT_TRUE(user->AboveValid());
	int32 aCount = a->composed;
	int32 cCount = c->composed;
	for (int32 step = 1; step <= 20; step++) {
		Batch([&] { b->MoveTo(QVRect<int32>(30 + step, 0, 49 + step, 19)); });
		EXPECT_EQ(b, user->SplitLayer());
	}
	EXPECT_EQ(aCount, a->composed);
	EXPECT_EQ(cCount, c->composed);
	// b was drawn over c's left edge, under nothing: c stays above it.
	EXPECT_EQ(kGreen, root.PixelAt(55, 5));
	EXPECT_EQ(kBlue, root.PixelAt(65, 5));
	EXPECT_EQ(0u, root.PixelAt(35, 5));
}


TEST_F(SplitCacheTest, OriginOutsideTheLayerGivesTheSingleState)
{
	Batch([&] { Touch(b); });
	ASSERT_TRUE(user->IsSplit());
	QVLayer outsider(99u);
	Batch([&] { user->InvalidateLayer(QVRect<int32>(0, 0, 5, 5), true,
		&outsider); });
	EXPECT_TRUE(user->IsSingle());

	// An origin of none while single changes nothing.
	int32 aCount = a->composed;
	Batch([&] { user->QVCacheLayer::InvalidateLayer(
		QVRect<int32>(0, 0, 5, 5), true, nullptr); });
	EXPECT_TRUE(user->IsSingle());
	// Nothing is rebuilt: the root's recomposition merges the kept bitmap.
	EXPECT_EQ(aCount, a->composed);
}


TEST_F(SplitCacheTest, MergeModeAfterTheEditedLayerPreventsTheSplit)
{
	QVCacheLayer* multiply = new QVCacheLayer(7, "multiply");
	multiply->AddChild(new PaintLayer(8, QVRect<int32>(40, 5, 45, 10), kRed),
		false);
	user->AddChild(multiply, 2, false);
	multiply->SetMergeMethod(1, nullptr);
	Batch([&] { Touch(b); });
	EXPECT_TRUE(user->IsSingle());

	multiply->SetMergeMethod(0, nullptr);
	Batch([&] { Touch(a); });
	Batch([&] { Touch(b); });
	EXPECT_TRUE(user->IsSplit());
	EXPECT_EQ(b, user->SplitLayer());
}


// Several layers edited in one batch (a paste, a drag of a selection): a
// merging layer anywhere after the first of them keeps the single state,
// also between them; one below them all lets the run split.
TEST_F(SplitCacheTest, MergeModeAfterAnyOfSeveralEditedLayersPreventsTheSplit)
{
	user->AddChild(new PaintLayer(6, QVRect<int32>(0, 30, 9, 39), kRed),
		false);
	// The children a, b, c and the last one; the merging layer goes in at
	// `index`.
	const std::pair<int32, bool> cases[] = {{0, true}, {1, false},
		{3, false}, {4, false}};
	for (const auto& [index, split] : cases) {
		QVCacheLayer* multiply = new QVCacheLayer(7, "multiply");
		multiply->AddChild(new PaintLayer(8, QVRect<int32>(40, 5, 45, 10),
			kRed), false);
		user->AddChild(multiply, index, false);
		multiply->SetMergeMethod(1, nullptr);
		Batch([&] { Touch(c); Touch(a); });
		EXPECT_EQ(split, user->IsSplit()) << "merging layer at " << index;
		delete user->RemoveChild(user->IndexOfChild(multiply), false);
		Rebuild();
	}
}


TEST_F(SplitCacheTest, PlainLayerNeverFillsItsCache)
{
	Batch([&] { Touch(b); });
	EXPECT_FALSE(user->CacheInUse());
	QVBitmap* bitmap = user->Bitmap();
	uint32 pixel = 0;
	bitmap->GetLineAt(5, 65, 65, false, &pixel);
	EXPECT_EQ(kBlue, pixel);
}


TEST_F(SplitCacheTest, FilteredCacheIsRefilledOverTheWholeFrame)
{
	RecordingFilter* filter = new RecordingFilter();
	user->AddFilter(filter);
	Batch([&] { Touch(a); Touch(b); });
	// One composition of a's area only, then one of c's area while the
	// layer is no longer touched: c must come from the kept cache.
	user->TouchLayer(true);
	root.ComposeLayers(QVRect<int32>(0, 0, 19, 19), 0);
	EXPECT_FALSE(user->LayerTouched());
	ASSERT_FALSE(filter->runs.empty());
	EXPECT_TRUE(filter->runs.back().Contains(QVRect<int32>(0, 0, 79, 19)));
	root.ComposeLayers(QVRect<int32>(60, 0, 79, 19), 0);
	EXPECT_EQ(0xffffff00u, root.PixelAt(65, 5));
	EXPECT_TRUE(user->CacheInUse());
}


TEST_F(SplitCacheTest, CacheHoldsEveryAreaItIsAskedFor)
{
	user->SetGlobalAlpha(200);
	Batch([&] { Touch(b); });
	ASSERT_TRUE(user->IsSplit());
	user->TouchLayer(true);
	root.ComposeLayers(QVRect<int32>(0, 0, 19, 19), 0);
	root.ComposeLayers(QVRect<int32>(60, 0, 79, 19), 0);
	EXPECT_TRUE(user->CacheInUse());
	uint32 pixel = root.PixelAt(65, 5);
	EXPECT_EQ(200u, pixel >> 24);
	EXPECT_EQ(0x0000ffu, pixel & 0x00ffffff);
	EXPECT_EQ(200u, root.PixelAt(5, 5) >> 24);

	// In the single state the kept below bitmap is merged directly.
	Rebuild();
	ASSERT_TRUE(user->IsSingle());
	EXPECT_FALSE(user->CacheInUse());
	EXPECT_EQ(200u, root.PixelAt(35, 5) >> 24);
}


TEST_F(SplitCacheTest, FoldKeepsADedicatedCacheLayersOpacity)
{
	QVCacheLayer* dedicated = new QVCacheLayer(9, (QVEnvelopInt32*)nullptr);
	PaintLayer* p = new PaintLayer(10, QVRect<int32>(0, 30, 9, 39), kRed);
	dedicated->AddChild(p, false);
	user->AddChild(dedicated, false);
	dedicated->SetGlobalAlpha(128);
	Batch([&] { Touch(p); });
	ASSERT_TRUE(user->IsSplit());
	EXPECT_EQ(p, user->SplitLayer());
	EXPECT_EQ(128u, root.PixelAt(5, 35) >> 24);

	Batch([&] { user->InvalidateLayer(user->Frame(), true, qv_origin_fold()); });
	EXPECT_TRUE(user->IsSingle());
	EXPECT_EQ(128u, root.PixelAt(5, 35) >> 24);
}


TEST_F(SplitCacheTest, OpacityAboveFullRaisesAlphaAndClamps)
{
	a->SetColor(0x55ff0000);
	b->SetColor(0xccff0000);
	user->SetGlobalAlpha(765);
	root.ComposeLayers(QVRect<int32>(0, 0, 79, 19), 0);
	EXPECT_EQ(0xffff0000u, root.PixelAt(5, 5));
	EXPECT_EQ(0xffff0000u, root.PixelAt(35, 5));
	EXPECT_EQ(765, user->GetGlobalAlpha());
}


TEST_F(SplitCacheTest, OpacityNoticeDependsOnTheLayer)
{
	QVMessage command('lOPA');
	command.AddInt32("opacity", 100);
	user->MessageReceived(&command);
	EXPECT_EQ(100, user->GetGlobalAlpha());
	EXPECT_EQ(1, root.CountNotices('lOPA'));

	QVCacheLayer* dedicated = new QVCacheLayer(11, (QVEnvelopInt32*)nullptr);
	user->AddChild(dedicated, false);
	int32 before = root.invalidations;
	dedicated->MessageReceived(&command);
	EXPECT_EQ(1, root.CountNotices('oOPA'));
	EXPECT_GT(root.invalidations, before);

	QVMessage empty('lOPA');
	dedicated->MessageReceived(&empty);
	EXPECT_EQ(1, root.CountNotices('oOPA'));
}


TEST_F(SplitCacheTest, MergeModeChanges)
{
	RecordingFilter* filter = new RecordingFilter();
	int32 before = root.invalidations;
	user->SetMergeMethod(19, nullptr);
	EXPECT_EQ(0, user->GetMergeMethod());
	EXPECT_EQ(before, root.invalidations);

	user->SetMergeMethod(19, filter);
	EXPECT_EQ(19, user->GetMergeMethod());
	EXPECT_EQ(filter, user->GetMergeFilter());
	QVMessage archive(uint32(0));
	user->Archive(&archive, false);
	EXPECT_TRUE(archive.HasMessage("QVCL:MergeFilter"));

	user->SetMergeMethod(0, nullptr);
	EXPECT_EQ(filter, user->GetMergeFilter());
	archive.MakeEmpty();
	user->Archive(&archive, false);
	EXPECT_FALSE(archive.HasMessage("QVCL:MergeFilter"));
	int8 mode = -1;
	archive.FindInt8("QVCL:MergeMethod", &mode);
	EXPECT_EQ(0, mode);

	// A second merge filter replaces (and deletes) the first.
	user->SetMergeMethod(19, new RecordingFilter());
	EXPECT_NE(filter, user->GetMergeFilter());
}


TEST_F(SplitCacheTest, FiltersRunOnlyWithTheUserSwitchOn)
{
	RecordingFilter* filter = new RecordingFilter();
	EXPECT_FALSE(user->AddFilter(filter, 1));
	// Only the layer's opacity is registered.
	EXPECT_EQ(1, root.Manager()->CountEnvelops());
	ASSERT_TRUE(user->AddFilter(filter, 0));
	EXPECT_TRUE(user->FiltersOn());
	root.ComposeLayers(QVRect<int32>(0, 0, 79, 19), 0);
	EXPECT_FALSE(filter->runs.empty());
	EXPECT_EQ(0xff00ffffu, root.PixelAt(5, 5));

	QVMessage off('lFxf');
	user->MessageReceived(&off);
	EXPECT_FALSE(user->IsFxEnabled());
	size_t runs = filter->runs.size();
	QVRect<int32> rect(0, 0, 9, 9);
	user->ApplyFilters(&rect);
	EXPECT_EQ(QVRect<int32>(0, 0, 9, 9), rect);
	EXPECT_EQ(runs, filter->runs.size());
	root.ComposeLayers(QVRect<int32>(0, 0, 79, 19), 0);
	EXPECT_EQ(kRed, root.PixelAt(5, 5));

}


TEST_F(SplitCacheTest, SuspensionWithoutSuspendOnlyPassesUp)
{
	QVCacheLayer* dedicated = new QVCacheLayer(12, (QVEnvelopInt32*)nullptr);
	dedicated->AddChild(new PaintLayer(13, QVRect<int32>(0, 40, 9, 49), kRed),
		false);
	user->AddChild(dedicated, false);
	dedicated->AddFilter(new RecordingFilter());
	EXPECT_FALSE(dedicated->SetFiltersOff(false));
	EXPECT_TRUE(dedicated->FiltersOn());
	EXPECT_TRUE(dedicated->SetFiltersOff(true));
	EXPECT_FALSE(dedicated->FiltersOn());
	EXPECT_TRUE(dedicated->SetFiltersOn());
	EXPECT_TRUE(dedicated->FiltersOn());
	// Filters on, effects without a mask: nothing to switch.
	EXPECT_FALSE(dedicated->SetFiltersOn());
}


// The filter manager over the test add-on "Shade", which has one envelope.
class CacheFilterTest : public SplitCacheTest {
protected:
	void SetUp() override
	{
		char pattern[] = "/tmp/layer-filters-XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(pattern));
		fRoot = pattern;
		PathMapping::SetRootForTesting(fRoot.c_str());
		PathMapping::Mount(PathMapping::AppFolder(), TEST_FILTER_FOLDER);
		qv_filter_manager = new QVFilterManager();
		qv_filter_manager->Load();
		SplitCacheTest::SetUp();
	}

	void TearDown() override
	{
		// The filters' code belongs to the add-ons the manager unloads.
		while (root.CountChildren() > 0)
			delete root.RemoveChild(0, false);
		delete qv_filter_manager;
		qv_filter_manager = nullptr;
		PathMapping::SetRootForTesting(nullptr);
		ASSERT_EQ(0, system(("rm -rf '" + fRoot + "'").c_str()));
	}

	QVGenericFilter* Shade(const char* userName)
	{
		QVMessage archive(uint32(0));
		archive.AddString("QVGF:Name", "Shade");
		QVGenericFilter* filter = qv_filter_manager->InstantiateFilter(&archive);
		if (filter != nullptr)
			filter->SetUserName(userName);
		return filter;
	}

	std::string fRoot;
};


TEST_F(CacheFilterTest, ArchiveKeepsTheChainInOrder)
{
	QVGenericFilter* first = Shade("A");
	ASSERT_NE(nullptr, first);
	user->AddFilter(first);
	user->AddFilter(Shade("B"));
	QVMessage archive(uint32(0));
	user->Archive(&archive, false);
	EXPECT_TRUE(archive.HasMessage("QVCL:Filter", 1));
	EXPECT_FALSE(archive.HasMessage("QVCL:Filter", 2));

	QVUserLayer restored(&archive);
	ASSERT_EQ(2, restored.CountFilters());
	EXPECT_STREQ("A", restored.FilterAt(0)->UserName());
	EXPECT_STREQ("B", restored.FilterAt(1)->UserName());
	EXPECT_TRUE(restored.FiltersOn());

	// A filter no add-on knows is left out.
	QVMessage unknown(uint32(0));
	unknown.AddString("QVGF:Name", "Nothing");
	archive.AddMessage("QVCL:Filter", &unknown);
	QVUserLayer partial(&archive);
	EXPECT_EQ(2, partial.CountFilters());
}


TEST_F(CacheFilterTest, RegistrationsFollowTheTreeMergeFilterIncluded)
{
	QVEnvelopManager* manager = root.Manager();
	const int32 base = manager->CountEnvelops();
	QVUserLayer* source = new QVUserLayer(20, "Source");
	source->AddFilter(Shade("A"));
	source->SetMergeMethod(19, Shade("M"));
	QVMessage archive(uint32(0));
	source->Archive(&archive, false);
	delete source;

	// Loaded: the opacity, the chain's filter and the merge filter.
	QVUserLayer* loaded = new QVUserLayer(&archive);
	ASSERT_NE(nullptr, loaded->GetMergeFilter());
	root.AddChild(loaded, false);
	EXPECT_EQ(base + 3, manager->CountEnvelops());
	ASSERT_TRUE(root.RemoveChild(loaded, false));
	EXPECT_EQ(base, manager->CountEnvelops());
	root.AddChild(loaded, false);
	EXPECT_EQ(base + 3, manager->CountEnvelops());
	loaded->DeleteAllFilters();
	EXPECT_EQ(base + 2, manager->CountEnvelops());
	root.RemoveChild(loaded, false);
	delete loaded;
	EXPECT_EQ(base, manager->CountEnvelops());
}


TEST_F(CacheFilterTest, MalformedArchivesRestoreSafely)
{
	QVMessage archive(uint32(0));
	archive.AddString("QVCL:GlobalAlpha", "opaque");
	archive.AddInt32("QVCL:MergeMethod", 19);
	archive.AddInt8("QVCL:MergeMethod", 120);
	archive.AddString("QVCL:Filter", "Shade");
	QVMessage bad(uint32(0));
	bad.AddInt32("QVGF:Name", 7);
	archive.AddMessage("QVCL:MergeFilter", &bad);
	archive.AddMessage("QVCL:Filter", &bad);
	QVUserLayer layer(&archive);
	EXPECT_EQ(255, layer.GetGlobalAlpha());
	EXPECT_EQ(0, layer.GetMergeMethod());
	EXPECT_EQ(nullptr, layer.GetMergeFilter());
	EXPECT_EQ(0, layer.CountFilters());
}


// The layer covers what its below bitmap holds opaque, and only without
// opacity; what is known of that bitmap is learnt again when it changes.
TEST_F(SplitCacheTest, CoversWhereTheBelowBitmapIsOpaque)
{
	Rebuild();
	ASSERT_TRUE(user->IsSingle());
	EXPECT_TRUE(user->ComposesOpaque(QVRect<int32>(0, 0, 19, 19)));
	EXPECT_TRUE(user->ComposesOpaque(QVRect<int32>(61, 2, 79, 19)));
	EXPECT_FALSE(user->ComposesOpaque(QVRect<int32>(0, 0, 30, 19)));
	EXPECT_FALSE(user->ComposesOpaque(QVRect<int32>(0, 0, 19, 20)));

	// a moves away from the left square: a single state again, without a
	// covered left square.
	Batch([&] { a->MoveTo(QVRect<int32>(0, 40, 19, 59)); });
	Rebuild();
	ASSERT_TRUE(user->IsSingle());
	EXPECT_FALSE(user->ComposesOpaque(QVRect<int32>(0, 0, 19, 19)));
	EXPECT_TRUE(user->ComposesOpaque(QVRect<int32>(0, 40, 19, 59)));

	user->SetGlobalAlpha(200);
	EXPECT_FALSE(user->ComposesOpaque(QVRect<int32>(0, 40, 19, 59)));
	user->SetGlobalAlpha(255);
	user->HideUserLayer(0);
	EXPECT_FALSE(user->ComposesOpaque(QVRect<int32>(0, 40, 19, 59)));
}


QVBitmapLayer*
Picture(int32 id, QVRect<int32> rect, uint32 color)
{
	QVRaster* raster = new QVRaster(QVRect<int32>(0, 0, rect.right - rect.left,
		rect.bottom - rect.top));
	for (int32 y = 0; y <= rect.bottom - rect.top; y++) {
		uint32* row = reinterpret_cast<uint32*>(static_cast<uint8*>(
			raster->Bits()) + size_t(y) * raster->BytesPerRow());
		for (int32 x = 0; x <= rect.right - rect.left; x++)
			row[x] = color;
	}
	return new QVBitmapLayer(id, raster, "Picture", rect.LeftTop());
}


// Skipped, a layer leaves the target's pixels alone but ends as composing
// would leave it and the target: the same frame, cache use and touch, in
// each state of its split cache.
TEST(CacheLayerSkip, SkippingDoesWhatComposingDoesButThePixels)
{
	for (int32 state = 0; state < 3; state++) {
		SCOPED_TRACE(state);
		TestRoot root;
		QVUserLayer* user = new QVUserLayer(2, "Sky");
		if (state == 0) {
			// Filled before it joins the tree: not prepared yet.
			user->AddChild(Picture(3, QVRect<int32>(-20, 0, 39, 29), kRed),
				false);
			user->AddChild(Picture(4, QVRect<int32>(50, 10, 89, 69), kGreen),
				false);
			root.AddChild(user, false);
		} else {
			root.AddChild(user, false);
			root.BeginInvalidate();
			user->AddChild(Picture(3, QVRect<int32>(-20, 0, 39, 29), kRed),
				false);
			user->AddChild(Picture(4, QVRect<int32>(50, 10, 89, 69), kGreen),
				false);
			root.EndInvalidate();
			if (state == 1) {
				// The new top object splits the cache.
				root.BeginInvalidate();
				user->AddChild(Picture(5, QVRect<int32>(90, 40, 94, 44), kBlue),
					true);
				root.EndInvalidate();
			}
		}
		// Not prepared yet, split on the top picture, single.
		EXPECT_EQ(user->BelowValid(), state != 0);
		EXPECT_EQ(user->IsSplit(), state == 1);
		EXPECT_EQ(user->IsSingle(), state == 2);
		// In each state the red picture covers its own area, not the gap
		// beside it.
		EXPECT_TRUE(user->ComposesOpaque(QVRect<int32>(0, 0, 39, 29)));
		EXPECT_FALSE(user->ComposesOpaque(QVRect<int32>(0, 0, 49, 29)));

		const QVRect<int32> area(0, 0, 99, 49);
		QVBitmap composed;
		composed.AddFrame(area);
		user->TouchLayer(true);
		user->ComposeLayer(&composed, area);
		const bool touched = user->LayerTouched();
		const bool cacheInUse = user->CacheInUse();

		QVBitmap skipped;
		skipped.AddFrame(area);
		user->TouchLayer(true);
		ASSERT_TRUE(user->SkipComposition(&skipped, area));
		EXPECT_EQ(skipped.Frame(), composed.Frame());
		EXPECT_EQ(user->LayerTouched(), touched);
		EXPECT_EQ(user->CacheInUse(), cacheInUse);
		uint32 pixel = 1;
		skipped.GetLineAt(5, 5, 5, false, &pixel);
		EXPECT_EQ(pixel, 0u);
		composed.GetLineAt(5, 5, 5, false, &pixel);
		EXPECT_EQ(pixel, kRed);
	}
}


// With an opacity the layer composes through its cache: it is composed in
// full, never skipped.
TEST(CacheLayerSkip, LayersWithACacheAreNotSkipped)
{
	TestRoot root;
	QVUserLayer* user = new QVUserLayer(2, "Sky");
	root.AddChild(user, false);
	user->AddChild(Picture(3, QVRect<int32>(0, 0, 9, 9), kRed), true);
	user->SetGlobalAlpha(128);
	QVBitmap target;
	EXPECT_FALSE(user->SkipComposition(&target, QVRect<int32>(0, 0, 9, 9)));
	EXPECT_FALSE(user->ComposesOpaque(QVRect<int32>(0, 0, 9, 9)));
}

}	// namespace
