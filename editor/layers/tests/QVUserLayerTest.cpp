// The user layer: display names, per-view visibility and selection, its
// archive and the layer panel's commands.
#include <gtest/gtest.h>

#include <string>

#include "LayerTestSupport.h"
#include "QVUserLayer.h"

using layer_test::PaintLayer;
using layer_test::TestRoot;

namespace {

TEST(QVUserLayerTest, FullNameTable)
{
	// Copy number 0 adds nothing, 1 adds " copy", and 2 or -1 add " copy " followed by the number.
	// A null name falls back to "Unnamed" and then takes the same suffixes.
	struct Case {
		const char* name;
		int32 copy;
		const char* expected;
	} cases[] = {
		{"Sky", 0, "Sky"},
		{"Sky", 1, "Sky copy"},
		{"Sky", 2, "Sky copy 2"},
		{"Sky", -1, "Sky copy -1"},
		{nullptr, 0, "Unnamed"},
		{nullptr, 1, "Unnamed copy"},
		{nullptr, 2, "Unnamed copy 2"},
	};
	for (const Case& test : cases) {
		QVUserLayer layer(1, test.name);
		layer.SetCopyNumber(test.copy);
		char buffer[64];
		layer.GetFullName(buffer, sizeof(buffer));
		EXPECT_STREQ(test.expected, buffer);
	}
	// The caller's size bounds the write.
	QVUserLayer layer(1, "A long layer name");
	// In full this would read "A long layer name copy 12". Eight bytes hold seven characters and
	// the terminator, so "A long " remains, trailing space included.
	layer.SetCopyNumber(12);
	char small[8];
	layer.GetFullName(small, sizeof(small));
	EXPECT_STREQ("A long ", small);
	// A null buffer has to be tolerated even with a nonzero size. Nothing is asserted; getting
	// past the call is the test.
	layer.GetFullName(nullptr, 8);
}


TEST(QVUserLayerTest, RenamingNotifiesAndRestartsCopies)
{
	TestRoot root;
	QVUserLayer* layer = new QVUserLayer(2, "Sky");
	root.AddChild(layer, false);
	layer->SetCopyNumber(3);
	// A null name is refused outright: no 'lREN' notice goes out and copy number 3 survives.
	layer->SetName(nullptr);
	EXPECT_EQ(0, root.CountNotices('lREN'));
	EXPECT_EQ(3, layer->CopyNumber());

	QVMessage rename('sNAM');
	rename.AddString("name", "Clouds");
	// Renaming by message resets the copy number from 3 to 0, so the full name becomes "Clouds"
	// and not "Clouds copy 3".
	layer->MessageReceived(&rename);
	EXPECT_STREQ("Clouds", layer->Name());
	EXPECT_EQ(0, layer->CopyNumber());
	// ASSERT rather than EXPECT, because the next lines call back() on the notices, which needs at
	// least one entry.
	ASSERT_EQ(1, root.CountNotices('lREN'));
	void* pointer = nullptr;
	root.notices.back().message.FindPointer("Layer", &pointer);
	EXPECT_EQ(layer, pointer);

	// Without a "name" string the message changes nothing; in particular the name does not fall
	// back to "Unnamed".
	QVMessage nameless('sNAM');
	layer->MessageReceived(&nameless);
	EXPECT_STREQ("Clouds", layer->Name());
}


TEST(QVUserLayerTest, SelectingShowsWhereHidden)
{
	TestRoot root;
	QVUserLayer* layer = new QVUserLayer(2, "Sky");
	root.AddChild(layer, false);
	layer->HideUserLayer(1);
	layer->HideUserLayer(4);
	// Starting from an empty list, the count below covers only what selecting sends: one 'lSHW'
	// for each of the two hidden views, 1 and 4, and none for views already visible.
	root.notices.clear();
	layer->SelectUserLayer(true, -1);
	EXPECT_EQ(2, root.CountNotices('lSHW'));
	for (int32 view = 0; view < kQVViewCount; view++) {
		EXPECT_TRUE(layer->IsUserLayerSelected(view));
		EXPECT_FALSE(layer->IsUserLayerHidden(view));
	}
	// View 9 is out of range and must be ignored. Had it been taken as -1, meaning every view,
	// view 0 would now be deselected.
	layer->SelectUserLayer(false, 9);
	EXPECT_TRUE(layer->IsUserLayerSelected(0));
}


TEST(QVUserLayerTest, HideAndShowByView)
{
	TestRoot root;
	QVUserLayer* layer = new QVUserLayer(2, "Sky");
	root.AddChild(layer, false);
	layer->HideUserLayer(-1);
	for (int32 view = 0; view < kQVViewCount; view++)
		EXPECT_TRUE(layer->IsUserLayerHidden(view));
	layer->ShowUserLayer(2);
	EXPECT_FALSE(layer->IsUserLayerHidden(2));
	EXPECT_TRUE(layer->IsUserLayerHidden(3));

	struct Case {
		bool withViewer;
		int32 viewer;
		bool hiddenIn0;
		bool hiddenIn5;
	} cases[] = {
		{false, 0, true, true},		// no viewer: every view
		{true, 5, false, true},
		{true, 9, false, false},	// outside -1..7: ignored
		{true, -5, false, false},
	};
	for (const Case& test : cases) {
		// Makes the layer visible everywhere again, so each row sees only the effect of its own
		// message.
		layer->ShowUserLayer(-1);
		QVMessage hide('lHID');
		if (test.withViewer)
			hide.AddInt32("viewer", test.viewer);
		// A message without "viewer" acts like -1. The first row checks views 0 and 5 to tell this
		// apart from a default of view 0, which would leave view 5 visible.
		layer->MessageReceived(&hide);
		EXPECT_EQ(test.hiddenIn0, layer->IsUserLayerHidden(0)) << test.viewer;
		EXPECT_EQ(test.hiddenIn5, layer->IsUserLayerHidden(5)) << test.viewer;
	}
}


TEST(QVUserLayerTest, HiddenLayerIsNotComposedInItsView)
{
	TestRoot root;
	QVUserLayer* layer = new QVUserLayer(2, "Sky");
	root.AddChild(layer, false);
	PaintLayer* paint = new PaintLayer(3, QVRect<int32>(0, 0, 9, 9), 0xffff0000);
	layer->AddChild(paint, false);
	layer->HideUserLayer(0);
	EXPECT_TRUE(layer->IsHidden());

	// Taken as a baseline because adding and hiding layers may already have invalidated the root.
	int32 before = root.invalidations;
	// With false as second argument a hidden layer swallows the invalidation; with true it still
	// passes it up, exactly once.
	layer->InvalidateLayer(QVRect<int32>(0, 0, 9, 9), false, paint);
	EXPECT_EQ(before, root.invalidations);
	layer->InvalidateLayer(QVRect<int32>(0, 0, 9, 9), true, paint);
	EXPECT_EQ(before + 1, root.invalidations);
	// View 0 stays empty, view 1 shows the layer.
	EXPECT_EQ(0u, root.PixelAt(5, 5, 0));
	EXPECT_EQ(0xffff0000u, root.PixelAt(5, 5, 1));

	QVBitmap target(nullptr, QV_RGBA_COLOR_SPACE);
	// Composes although view 0 is hidden, so the pixel read back carries the paint colour that
	// PixelAt did not find in view 0.
	layer->ForceComposeLayer(&target, QVRect<int32>(0, 0, 9, 9));
	uint32 pixel = 0;
	target.GetLineAt(5, 5, 5, false, &pixel);
	EXPECT_EQ(0xffff0000u, pixel);
}


TEST(QVUserLayerTest, ArchiveRoundTripAndShortArchives)
{
	QVUserLayer layer(4, "Sky");
	layer.SetCopyNumber(2);
	layer.SelectUserLayer(true, 3);
	layer.HideUserLayer(6);
	QVMessage archive(uint32(0));
	layer.Archive(&archive, true);
	const char* className = nullptr;
	archive.FindString("Class", &className);
	EXPECT_STREQ("QVUserLayer", className);
	// Index 7 exists and index 8 does not: each list holds one flag per view, eight in all.
	EXPECT_TRUE(archive.HasBool("QVUL:selected", 7));
	EXPECT_FALSE(archive.HasBool("QVUL:selected", 8));
	EXPECT_TRUE(archive.HasBool("QVUL:hidden", 7));
	EXPECT_FALSE(archive.HasBool("QVUL:hidden", 8));

	QVUserLayer restored(&archive);
	EXPECT_STREQ("Sky", restored.Name());
	EXPECT_EQ(2, restored.CopyNumber());
	EXPECT_TRUE(restored.IsUserLayerSelected(3));
	// View 2 was never selected; checking it shows that flags return to their own index and are
	// not spread over all views.
	EXPECT_FALSE(restored.IsUserLayerSelected(2));
	EXPECT_TRUE(restored.IsUserLayerHidden(6));
	EXPECT_EQ(4, restored.ID());

	// The replica belongs to the caller, which deletes it below.
	QVLayer* copy = layer.Replicate();
	ASSERT_NE(nullptr, copy);
	EXPECT_TRUE(copy->InheritsFrom("QVUserLayer"));
	EXPECT_TRUE(copy->InheritsFrom("QVCacheLayer"));
	EXPECT_TRUE(copy->InheritsFrom("QVLayer"));
	EXPECT_FALSE(copy->InheritsFrom("QVObjectLayer"));
	delete copy;

	QVMessage shortArchive(uint32(0));
	// Only the first two flags are true, so views 1 and 2 mark the boundary checked below.
	shortArchive.AddBool("QVUL:hidden", true);
	shortArchive.AddBool("QVUL:hidden", true);
	// Both items have the wrong type. They must count as missing, leaving the views unselected and
	// the name "Unnamed".
	shortArchive.AddInt32("QVUL:selected", 1);
	shortArchive.AddInt32("QVUL:name", 5);
	// Far more items than views, and filters no manager can rebuild.
	QVMessage unknown(uint32(0));
	unknown.AddString("QVGF:Name", "Nothing");
	for (int32 i = 0; i < 5000; i++) {
		shortArchive.AddBool("QVUL:hidden", false);
		shortArchive.AddMessage("QVCL:Filter", &unknown);
	}
	// The hidden list now has 5002 items, and reading must stop at the number of views. Each of
	// the 5000 filter messages names an unknown filter and is dropped, hence the filter count of
	// 0.
	QVUserLayer partial(&shortArchive);
	EXPECT_EQ(0, partial.CountFilters());
	EXPECT_TRUE(partial.IsUserLayerHidden(1));
	EXPECT_FALSE(partial.IsUserLayerHidden(2));
	EXPECT_FALSE(partial.IsUserLayerSelected(0));
	EXPECT_STREQ("Unnamed", partial.Name());
}

}	// namespace
