// The Levels filter: its tables, its pixel pass, its archive and copies, and
// its option panel.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "Bitmap.h"
#include "LevelsControl.h"
#include "LevelsFilter.h"
#include "Message.h"
#include "PlatformTest.h"
#include "QVBitmap.h"
#include "QVCheckBox.h"
#include "QVMessage.h"
#include "QVStringSlider.h"
#include "RGBASelector.h"
#include "SampleLevels.h"

namespace {

// The tests drive a LevelsFilter through its static table builder, its pixel pass, its archive and
// duplicates, and its option panel. Panel messages are handed straight to MessageReceived on the
// test's own thread, so their effect can be checked right after the call. Level fields and tables
// are separate state: writing a field changes no pixel until a rebuild such as ProcessLUT() runs.
// Tables are therefore checked through the copies Tables() returns, apart from the fields.
class LevelsFilterTest : public PlatformTest {};

// The filter's parent: what is posted to it goes to the catcher.
class ParentLooper : public BLooper {
public:
	// The catcher is borrowed, not owned: the test deletes it itself once the looper has quit.
	explicit ParentLooper(MessageCatcher* catcher)
		: BLooper("parent"), fCatcher(catcher) {}
	// Runs in the looper's thread and calls the catcher directly, so the catcher need not be
	// attached to the looper as a handler.
	void MessageReceived(BMessage* message) override
	{
		fCatcher->MessageReceived(message);
	}

private:
	MessageCatcher* fCatcher;
};

// BuildTable writes through a bare pointer, so the vector has its 256 entries before the call.
// Callers that use table_of(...).data() may do so only within the same expression, while the
// temporary lives.
std::vector<uint8>
table_of(float level, bool flag = true)
{
	std::vector<uint8> table(256);
	LevelsFilter::BuildTable(level, flag, table.data());
	return table;
}


bool
is_identity(const uint8* table)
{
	for (int32 i = 0; i < 256; i++) {
		if (table[i] != i)
			return false;
	}
	return true;
}


// A plain memory comparison is enough because the struct holds nothing but byte arrays and so has
// no padding.
bool
same_tables(const LevelsTables& a, const LevelsTables& b)
{
	return memcmp(&a, &b, sizeof(LevelsTables)) == 0;
}


// The message carries only its code, so a handler has to take any value it needs from the panel's
// controls.
void
send(MyControl* panel, uint32 what)
{
	BMessage message(what);
	panel->MessageReceived(&message);
}

}	// namespace


TEST_F(LevelsFilterTest, TablesFollowTheWorkedValues)
{
	// Most inputs sit near the two ends, where rounding and the steep part of the curves show
	// first. The rows for 25 and -25 undo each other: 16 rises to 130 in one, 128 falls back to 15
	// in the other.
	const int32 inputs[] = {0, 1, 2, 16, 64, 128, 192, 254, 255};
	const struct {
		float level;
		int32 outputs[9];
	} rows[] = {
		{100, {0, 109, 127, 182, 218, 236, 247, 254, 255}},
		{25, {0, 31, 50, 130, 191, 223, 242, 254, 255}},
		{-25, {0, 0, 0, 0, 3, 15, 64, 249, 255}},
		{-100, {0, 0, 0, 0, 0, 2, 23, 245, 255}},
	};
	for (const auto& row : rows) {
		const std::vector<uint8> table = table_of(row.level);
		for (int32 k = 0; k < 9; k++) {
			EXPECT_EQ(row.outputs[k], table[inputs[k]])
				<< "level " << row.level << " input " << inputs[k];
		}
		// Equal neighbours are allowed, since a lowering curve is flat in the dark end: at -25 the
		// inputs 0, 1, 2 and 16 all give 0.
		for (int32 i = 1; i < 256; i++)
			ASSERT_GE(table[i], table[i - 1]) << row.level << " rises at " << i;
	}
	// Any enabled non-zero level keeps both ends.
	for (float level : {-70.0f, -3.0f, 0.5f, 42.0f, 250.0f}) {
		// The value 250 lies outside the -100..100 range on purpose: the ends must hold there too.
		const std::vector<uint8> table = table_of(level);
		EXPECT_EQ(0, table[0]) << level;
		EXPECT_EQ(255, table[255]) << level;
	}
	// Level 0 or a switched-off channel leaves the channel alone.
	EXPECT_TRUE(is_identity(table_of(0, true).data()));
	EXPECT_TRUE(is_identity(table_of(0, false).data()));
	// The flag wins over the level: 60 and -60 have no effect while the channel is off.
	EXPECT_TRUE(is_identity(table_of(60, false).data()));
	EXPECT_TRUE(is_identity(table_of(-60, false).data()));
}


TEST_F(LevelsFilterTest, PassMapsEachChannelWhereTheMaskLetsThrough)
{
	LevelsFilter filter;
	filter.Init();
	filter.SetCPUCount(1);
	filter.fRedLevel = 25;
	filter.fGreenLevel = -25;
	filter.fBlueLevel = 100;
	// Alpha is off by default, and without this flag its level of -100 would leave an identity
	// table.
	filter.fAlpha = true;
	filter.fAlphaLevel = -100;
	// The pass reads tables, not levels, so they are rebuilt after the last field is set.
	filter.ProcessLUT();

	// Pixels are blue, green, red, alpha in memory: 0xAARRGGBB words.
	QVBitmap source;
	QVBitmap destination;
	QVBitmap mask;
	uint32 sourceRow[4] = {0xC0018040, 0x80800110, 0x00000000, 0xFFFFFFFF};
	uint32 destinationRow[4] = {0x11223344, 0x55667788, 0x99AABBCC,
		0xDDEEFF00};
	// Only the mask's alpha byte decides. The second pixel is blocked although its colour bits are
	// all set, and alpha 0x01 lets the third through in full, with no blending.
	uint32 maskRow[4] = {0xFF000000, 0x00FFFFFF, 0x01000000, 0x80000000};
	for (int32 y = 0; y < 3; y++) {
		source.SetLineAt(sourceRow, y, 0, 3);
		destination.SetLineAt(destinationRow, y, 0, 3);
		mask.SetLineAt(maskRow, y, 0, 3);
	}
	// The rectangle's right and bottom are inclusive: 0..3 by 0..2 covers four columns and three
	// rows.
	ASSERT_TRUE(filter.PerformFilter(&source, &destination, &mask,
		QVRect<int32>(0, 0, 3, 2), false));
	for (int32 y = 0; y < 3; y++) {
		uint32 out[4];
		destination.GetLineAt(y, 0, 3, true, out);
		// alpha 0xC0 by level -100 = 23; red 1 by 25 = 31; green 128 by
		// -25 = 15; blue 64 by 100 = 218.
		EXPECT_EQ(0x171F0FDAu, out[0]) << y;
		EXPECT_EQ(destinationRow[1], out[1]) << "mask alpha 0 keeps it";
		// Both curve ends are fixed, so black and white pass unchanged, yet the old 0x99AABBCC and
		// 0xDDEEFF00 must be gone.
		EXPECT_EQ(0x00000000u, out[2]);
		EXPECT_EQ(0xFFFFFFFFu, out[3]);
	}

	// The defaults copy the source wherever the mask lets through.
	LevelsFilter plain;
	// No ProcessLUT() here: the constructor alone has to leave identity tables.
	plain.SetCPUCount(1);
	QVBitmap copy;
	for (int32 y = 0; y < 3; y++)
		copy.SetLineAt(destinationRow, y, 0, 3);
	ASSERT_TRUE(plain.PerformFilter(&source, &copy, &mask,
		QVRect<int32>(0, 0, 3, 2), false));
	uint32 out[4];
	copy.GetLineAt(1, 0, 3, true, out);
	EXPECT_EQ(sourceRow[0], out[0]);
	EXPECT_EQ(destinationRow[1], out[1]);
	EXPECT_EQ(sourceRow[3], out[3]);
}


TEST_F(LevelsFilterTest, ArchiveRestoreAndDuplicateKeepTheParameters)
{
	LevelsFilter filter;
	filter.Init();
	filter.SetUserName("Warm");
	set_sample_levels(filter);
	const LevelsTables before = filter.Tables();

	QVMessage archive(uint32(0));
	// The user name and the filter's own keys go into the same message, as the lookups below show.
	filter.ArchiveParameters(&archive);
	const char* name = nullptr;
	ASSERT_TRUE(archive.FindString("QV:Name", &name));
	EXPECT_STREQ("Warm", name);
	float level = 0;
	ASSERT_TRUE(archive.FindFloat("GreenRange", &level));
	EXPECT_EQ(kSampleLevels.green, level);
	bool flag = false;
	ASSERT_TRUE(archive.FindBool("Alpha", &flag));
	EXPECT_TRUE(flag);

	LevelsFilter restored;
	// Restoring into an existing filter and constructing from the archive must both rebuild the
	// tables, not just set the fields.
	restored.RestoreParameters(&archive);
	EXPECT_TRUE(same_tables(before, restored.Tables()));
	EXPECT_STREQ("Warm", restored.UserName());
	LevelsFilter built(&archive);
	EXPECT_TRUE(same_tables(before, built.Tables()));

	// Missing keys keep what the filter had.
	QVMessage partial(uint32(0));
	partial.AddFloat("RedRange", 25);
	restored.RestoreFilterParameters(&partial);
	EXPECT_EQ(25, restored.fRedLevel);
	EXPECT_EQ(kSampleLevels.green, restored.fGreenLevel);
	EXPECT_TRUE(restored.fAlpha);

	std::unique_ptr<QVGenericFilter> copy(filter.Duplicate());
	LevelsFilter* levels = dynamic_cast<LevelsFilter*>(copy.get());
	ASSERT_NE(nullptr, levels);
	EXPECT_STREQ("Warm", levels->UserName());
	EXPECT_EQ(nullptr, levels->Panel());
	// These literals repeat red, blue and alpha of kSampleLevels and have to change along with
	// them.
	EXPECT_EQ(50, levels->fRedLevel);
	EXPECT_EQ(10, levels->fBlueLevel);
	EXPECT_EQ(-100, levels->fAlphaLevel);
	EXPECT_TRUE(same_tables(before, levels->Tables()));

	// Tables copied from red are not copied: the copy builds its own.
	filter.DupLUTFromRed();
	// All four tables now equal red's, built for level 50, but the fields still hold 50, -30, 10
	// and -100. A duplicate built from the fields therefore matches the earlier tables.
	std::unique_ptr<QVGenericFilter> second(filter.Duplicate());
	EXPECT_TRUE(same_tables(before,
		static_cast<LevelsFilter*>(second.get())->Tables()));

	// Re-initialising gives the defaults and identity tables.
	ASSERT_TRUE(filter.ReInitializeParameters());
	const LevelsTables tables = filter.Tables();
	EXPECT_TRUE(is_identity(tables.red) && is_identity(tables.green)
		&& is_identity(tables.blue) && is_identity(tables.alpha));
	// The flag and the level are checked apart from the table, because either one alone would
	// already make it the identity.
	EXPECT_FALSE(filter.fAlpha);
	EXPECT_EQ(0, filter.fAlphaLevel);
}


// A pass takes its tables when it starts: a rebuild during the pass never
// mixes two tables within one band.
TEST_F(LevelsFilterTest, RebuildDuringAPassLeavesEachBandWhole)
{
	LevelsFilter filter;
	// Four bands over 400 rows give 100 rows each, which the loops below rely on.
	filter.SetCPUCount(4);
	const int32 width = 64;
	const int32 height = 400;
	QVBitmap source;
	QVBitmap mask;
	// Every channel starts at 128. Red becomes 236 at level 100 and 2 at -100, so a band that
	// mixed two tables would show different pixels.
	std::vector<uint32> row(width, 0xFF808080);
	std::vector<uint32> on(width, 0xFF000000);
	for (int32 y = 0; y < height; y++) {
		source.SetLineAt(row.data(), y, 0, width - 1);
		mask.SetLineAt(on.data(), y, 0, width - 1);
	}
	std::atomic<bool> done(false);
	// The thread uses the filter and the flag by reference, so it has to be joined before they go
	// out of scope.
	std::thread rebuilder([&] {
		for (int32 i = 0; !done; i++) {
			filter.fRedLevel = i % 2 == 0 ? 100 : -100;
			filter.ProcessRedLUT();
		}
	});
	for (int32 run = 0; run < 5; run++) {
		// A new destination for each run keeps an earlier result from standing in for a missing
		// one.
		QVBitmap destination;
		ASSERT_TRUE(filter.PerformFilter(&source, &destination, &mask,
			QVRect<int32>(0, 0, width - 1, height - 1), false));
		// Bands are not compared with one another; only uniformity inside a band is asked for.
		// Band 2, for example, covers rows 200 to 299.
		for (int32 band = 0; band < 4; band++) {
			uint32 first = 0;
			for (int32 y = band * 100; y < band * 100 + 100; y++) {
				std::vector<uint32> out(width);
				destination.GetLineAt(y, 0, width - 1, true, out.data());
				if (y == band * 100)
					first = out[0];
				for (uint32 pixel : out)
					ASSERT_EQ(first, pixel) << "band " << band << " row " << y;
			}
		}
	}
	// Set before the join, since the rebuilding loop ends only on this flag.
	done = true;
	rebuilder.join();
}


TEST_F(LevelsFilterTest, PanelStartsWithTheMasterSliderAndMirrorsTheFilter)
{
	LevelsFilter filter;
	filter.fRedLevel = 40;
	filter.fBlueLevel = -20;
	// The filter keeps this pointer and its destructor deletes the panel, as no gadget tree holds
	// it here.
	MyControl* panel = static_cast<MyControl*>(filter.CreateOptionQVControl());
	EXPECT_EQ(panel, filter.CreateOptionQVControl()) << "made once";
	EXPECT_TRUE(panel->SameBox()->Value());
	EXPECT_FALSE(panel->MasterSlider()->IsHidden());
	EXPECT_TRUE(panel->ChannelGroup()->IsHidden());
	EXPECT_TRUE(panel->AlphaRow()->IsHidden());
	// Inside the group the colour rows are shown, the alpha row is not.
	panel->ChannelGroup()->Hide(false);
	EXPECT_FALSE(panel->RedRow()->IsHidden());
	EXPECT_TRUE(panel->AlphaRow()->IsHidden());
	// Hidden again because a later check expects the restore to leave the group closed.
	panel->ChannelGroup()->Hide(true);
	EXPECT_EQ(40, panel->MasterSlider()->CurrentValue());
	EXPECT_EQ(-20, panel->BlueSlider()->CurrentValue());
	EXPECT_EQ(-100, panel->RedSlider()->MinValue());
	EXPECT_EQ(100, panel->RedSlider()->MaxValue());

	QVMessage archive(uint32(0));
	// Red and blue flags and the blue level are left out, so they keep their earlier values: red
	// and blue stay on.
	archive.AddBool("Green", false);
	archive.AddBool("Alpha", true);
	archive.AddFloat("GreenRange", 70);
	archive.AddFloat("RedRange", -5);
	filter.RestoreFilterParameters(&archive);
	bool red, green, blue, alpha;
	panel->Selector()->GetRGBA(red, green, blue, alpha);
	EXPECT_TRUE(red && !green && blue && alpha);
	// The master slider follows the red level, so both show -5.
	EXPECT_EQ(-5, panel->MasterSlider()->CurrentValue());
	EXPECT_EQ(-5, panel->RedSlider()->CurrentValue());
	EXPECT_EQ(70, panel->GreenSlider()->CurrentValue());
	EXPECT_TRUE(panel->ChannelGroup()->IsHidden()) << "rows are left alone";

	filter.ReInitializeParameters();
	panel->Selector()->GetRGBA(red, green, blue, alpha);
	EXPECT_TRUE(red && green && blue && !alpha);
	EXPECT_EQ(0, panel->GreenSlider()->CurrentValue());
	EXPECT_EQ(0, panel->MasterSlider()->CurrentValue());
}


TEST_F(LevelsFilterTest, PanelMessagesRebuildTheTables)
{
	LevelsFilter filter;
	filter.fGreenLevel = 10;
	MyControl* panel = static_cast<MyControl*>(filter.CreateOptionQVControl());

	// Same values: the red table of the master level everywhere, alpha
	// included; the other levels stay.
	panel->MasterSlider()->SetCurrentValue(100, false);
	// The alpha table is rebuilt too although alpha is off, because in this mode red's table is
	// copied to every channel.
	send(panel, 'updt');
	LevelsTables tables = filter.Tables();
	const std::vector<uint8> hundred = table_of(100);
	EXPECT_EQ(0, memcmp(hundred.data(), tables.red, 256));
	EXPECT_EQ(0, memcmp(hundred.data(), tables.green, 256));
	EXPECT_EQ(0, memcmp(hundred.data(), tables.alpha, 256));
	EXPECT_EQ(100, filter.fRedLevel);
	// The field still says 10 while the green table holds the curve for 100; the two agree again
	// only after a rebuild per channel.
	EXPECT_EQ(10, filter.fGreenLevel);

	// Clearing the box shows the channel rows and rebuilds each table from
	// its own slider.
	panel->SameBox()->SetValue(false);
	// The sliders are moved before the message goes out, since that single message reads them all.
	panel->RedSlider()->SetCurrentValue(25, false);
	panel->GreenSlider()->SetCurrentValue(-25, false);
	send(panel, 'same');
	EXPECT_TRUE(panel->MasterSlider()->IsHidden());
	EXPECT_FALSE(panel->ChannelGroup()->IsHidden());
	EXPECT_TRUE(panel->AlphaRow()->IsHidden());
	tables = filter.Tables();
	EXPECT_EQ(0, memcmp(table_of(25).data(), tables.red, 256));
	EXPECT_EQ(0, memcmp(table_of(-25).data(), tables.green, 256));
	// Blue is the identity because its slider is still at 0, not because it is off.
	EXPECT_TRUE(is_identity(tables.blue));
	EXPECT_TRUE(is_identity(tables.alpha)) << "alpha is off";

	// One channel's slider rebuilds that table only.
	panel->BlueSlider()->SetCurrentValue(100, false);
	send(panel, 'sblu');
	EXPECT_EQ(100, filter.fBlueLevel);
	EXPECT_EQ(0, memcmp(hundred.data(), filter.Tables().blue, 256));

	// The red toggle hides its row; its table changes at the next rebuild.
	panel->Selector()->SetRGBA(false, true, true, true);
	send(panel, 'rgba');
	EXPECT_FALSE(filter.fRed);
	EXPECT_TRUE(filter.fAlpha);
	EXPECT_TRUE(panel->RedRow()->IsHidden());
	EXPECT_FALSE(panel->AlphaRow()->IsHidden());
	EXPECT_EQ(0, memcmp(table_of(25).data(), filter.Tables().red, 256));
	// The box is still cleared, so this rebuilds channel by channel and red, now off, becomes the
	// identity.
	send(panel, 'updt');
	EXPECT_TRUE(is_identity(filter.Tables().red));
}


TEST_F(LevelsFilterTest, PanelAsksTheParentForAPreview)
{
	MessageCatcher* catcher = new MessageCatcher('updt');
	ParentLooper* looper = new ParentLooper(catcher);
	looper->Run();
	{
		// The inner scope destroys the filter and its panel while the looper they post to is still
		// running.
		LevelsFilter filter;
		filter.SetParent(looper);
		MyControl* panel =
			static_cast<MyControl*>(filter.CreateOptionQVControl());
		send(panel, 'sred');
		send(panel, 'rgba');
		// Posting is asynchronous; without this wait the count could be taken before both requests
		// arrived.
		ASSERT_TRUE(SyncLooper(looper));
		EXPECT_EQ(2u, catcher->Messages().size());
	}
	// Quit() needs the lock and deletes the looper itself. The catcher goes last because the
	// looper's thread may use it until then.
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
	delete catcher;
}


TEST_F(LevelsFilterTest, CurvesAtLevelZeroAreTheDiagonal)
{
	LevelsFilter filter;
	// The last argument lets the bitmap hold views, so the curves can be drawn without a window.
	BBitmap canvas(BRect(0, 0, 130, 130), B_RGB32, true);
	DisplayLogView* view = new DisplayLogView(&filter);
	// The bitmap takes ownership of the view. The filter is declared earlier and so outlives both.
	canvas.AddChild(view);
	ASSERT_TRUE(canvas.Lock());
	view->SetHighColor(255, 255, 255);
	view->FillRect(view->Bounds());
	view->Draw(view->Bounds());
	// Drawing is buffered; the pixels can be read reliably only after this returns.
	view->Sync();
	canvas.Unlock();
	const uint32* pixels = static_cast<const uint32*>(canvas.Bits());
	// Rows are stepped by the bitmap's own stride, which may be wider than the 131 visible pixels.
	const int32 perRow = canvas.BytesPerRow() / 4;
	auto at = [&](int32 x, int32 y) { return pixels[y * perRow + x] & 0xffffff; };
	// Drawn last in black, from (0, 127) to (126, 1).
	EXPECT_EQ(0u, at(0, 127));
	// Points on the diagonal satisfy x + y = 127, as 63 + 64 does.
	EXPECT_EQ(0u, at(63, 64));
	EXPECT_EQ(0u, at(126, 1));
	// This point also has x + y = 127 but lies one step past the segment's end, so it stays white.
	EXPECT_EQ(0xffffffu, at(127, 0));
	EXPECT_EQ(0xffffffu, at(0, 126));
	EXPECT_EQ(0xffffffu, at(10, 127));
}
