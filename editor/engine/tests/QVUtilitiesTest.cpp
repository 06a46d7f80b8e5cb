// The entity containers: growth, the archived form of points and segments
// (shared paint, absent paint, damaged archives), merging of selections and
// the geometry helpers.
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "QVDash.h"
#include "QVEnvelopColor.h"
#include "QVEnvelopDouble.h"
#include "QVEnvelopManager.h"
#include "QVGradient.h"
#include "QVGradientContainer.h"
#include "QVMessage.h"
#include "QVUtilities.h"

namespace {

typedef QVPoint<double> Pt;

// A name that is not in the message counts as 0, so a missing key shows up as a wrong count rather
// than as an error.
int32
Count(QVMessage& m, const char* name)
{
	uint32 type;
	int32 count = 0;
	return m.GetInfo(name, &type, &count) ? count : 0;
}


// Gives each test a manager, one list to write and one to read into. TearDown doubles as a leak
// check: after both lists are freed the manager must hold no envelopes, so a test has to free any
// further list itself.
class UtilitiesTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// This runs first because MakeShared and the expected values take their dashes from
		// TabDash.
		QVDash::InitPredefDash();
		fManager = new QVEnvelopManager(static_cast<QVDocument*>(nullptr));
	}

	void TearDown() override
	{
		// The lists go before the manager, since freeing them hands their envelopes back to it.
		// The 1 is the owner they were made with. Tests that read nothing pass an untouched fRead
		// here.
		QVSegListFree(&fWritten, 1, fManager);
		QVSegListFree(&fRead, 1, fManager);
		EXPECT_EQ(0, fManager->CountEnvelops());
		delete fManager;
	}

	// n segments chaining points 0 to n, all sharing one paint record.
	void MakeShared(int32 n, int16 flag = QV_PAINT_COLOR)
	{
		// One record with three envelopes (colour, pattern alpha, width) serves the n segments, so
		// a change through one segment shows in the others.
		seg_att* att = QVSegAttAlloc(1, fManager);
		att->color_flag = flag;
		att->color->SetValue(qv_color(10, 20, 30, 255));
		att->pattern_alpha->SetValue(128.0);
		att->width->SetValue(2.5);
		QVCopyName(att->pattern_name, "", sizeof(att->pattern_name));
		att->pattern_lock = false;
		att->gradient = nullptr;
		att->dash = TabDash[2];
		// The items are written directly, so the capacity must be there first and the count is set
		// by hand afterwards.
		QVSegListSetCapacity(&fWritten, n);
		for (int32 i = 0; i < n; i++)
			fWritten.items[i] = seg_rec{ i, i + 1, 0, att };
		fWritten.count = n;
	}

	QVEnvelopManager* fManager = nullptr;
	seg_cont fWritten = { nullptr, 0, 0, nullptr };
	seg_cont fRead = { nullptr, 0, 0, nullptr };
};

}	// namespace


TEST(QVUtilities, ExtendersGrowOnlyWhenFewItemsAreLeft)
{
	pt_cont points = { nullptr, 0, 0 };
	QVPtListExtendIfNecessary(&points, 5);
	EXPECT_EQ(5, points.capacity);
	points.count = 2;
	QVPtListExtendIfNecessary(&points, 5);	// three spare: no growth
	EXPECT_EQ(5, points.capacity);
	// Two places left are few enough: the list grows by the step of 5 to 10.
	points.count = 3;
	QVPtListExtendIfNecessary(&points, 5);
	EXPECT_EQ(10, points.capacity);
	QVPtListSetCapacity(&points, 4);		// never shrinks
	EXPECT_EQ(10, points.capacity);
	QVPtListFree(&points);

	seg_cont segments = { nullptr, 0, 0, nullptr };
	QVSegListExtendIfNecessary(&segments, 4);
	segments.count = 3;
	QVSegListExtendIfNecessary(&segments, 4);
	ASSERT_EQ(8, segments.capacity);
	// New places have to start with a null record, as nothing else marks them as unfilled.
	for (int32 i = 0; i < segments.capacity; i++)
		EXPECT_EQ(nullptr, segments.items[i].att);
	// The three counted segments still have no record, so freeing has to accept null records. With
	// no envelopes to give back, it gets by without a manager.
	QVSegListFree(&segments, 1, nullptr);
	EXPECT_EQ(nullptr, segments.items);
}


TEST(QVUtilities, EmptyPointArrayArchivesAsCountAlone)
{
	pt_cont empty = { nullptr, 0, 0 };
	QVMessage archive;
	QVWritePtCont(&archive, &empty);
	// 'ANYT' matches names of any type, so the count is the only thing stored; no empty point
	// entry is written.
	EXPECT_EQ(1, archive.CountNames('ANYT'));
	int32 n = -1;
	ASSERT_TRUE(archive.FindInt32("pt_nbr", &n));
	EXPECT_EQ(0, n);

	pt_cont read = { nullptr, 0, 0 };
	QVReadPtCont(&archive, &read);
	EXPECT_EQ(0, read.count);
	// Reading leaves room for two points beyond the count, even when there are none.
	EXPECT_EQ(2, read.capacity);
	QVPtListFree(&read);
}


TEST(QVUtilities, PointsRoundTripAndDamagedCountsStopAtTheItems)
{
	pt_cont points = { nullptr, 0, 0 };
	QVPtListSetCapacity(&points, 3);
	points.items[0] = Pt(1, 2);
	points.items[1] = Pt(-3.5, 4);
	points.items[2] = Pt(5, 1e6);
	points.count = 3;
	QVMessage archive;
	QVWritePtCont(&archive, &points);

	// A stored count is believed only if it fits the items. Of three stored points, 3 and 2 are
	// taken as given, while -7 and 1 << 30 give way to the 3 that are there.
	for (int32 stored : { 3, -7, 1 << 30, 2 }) {
		// Damage goes into a copy, so each round starts from the intact archive.
		QVMessage copy(archive);
		copy.ReplaceInt32("pt_nbr", stored);
		pt_cont read = { nullptr, 0, 0 };
		QVReadPtCont(&copy, &read);
		const int32 expected = stored == 2 ? 2 : 3;
		ASSERT_EQ(expected, read.count) << stored;
		EXPECT_GE(read.capacity, expected + 2);
		for (int32 i = 0; i < expected; i++)
			EXPECT_EQ(points.items[i], read.items[i]);
		QVPtListFree(&read);
	}
	QVPtListFree(&points);
}


TEST_F(UtilitiesTest, SharedPaintIsWrittenPerSegmentAndReadBackShared)
{
	MakeShared(3);
	QVMessage archive;
	QVWriteSegCont(&archive, &fWritten);
	// Although the segments share one record, the paint is written out for each of them, including
	// an entry for the null gradient.
	for (const char* key : { "seg_begPt", "seg_endPt", "seg_color_flag",
			"seg_color", "seg_pattern_name", "seg_pattern_alpha",
			"seg_pattern_lock", "stroke_gradient", "seg_width", "seg_dash" })
		EXPECT_EQ(3, Count(archive, key)) << key;
	int32 dash = -1;
	EXPECT_TRUE(archive.FindInt32("seg_dash", 2, &dash));
	EXPECT_EQ(2, dash);

	// This already counts the three envelopes of the written list, which is still alive. Reading
	// may add three more for the whole list, not three per segment.
	const int32 before = fManager->CountEnvelops();
	QVReadSegCont(&archive, &fRead, 1, fManager);
	ASSERT_EQ(3, fRead.count);
	EXPECT_EQ(3, fRead.capacity);
	EXPECT_EQ(before + 3, fManager->CountEnvelops());
	seg_att* first = fRead.items[0].att;
	for (int32 i = 0; i < 3; i++) {
		seg_att* att = fRead.items[i].att;
		EXPECT_EQ(i, fRead.items[i].begin);
		EXPECT_EQ(i + 1, fRead.items[i].end);
		if (i > 0)
			EXPECT_NE(first, att);	// a record of its own...
		EXPECT_EQ(first->color, att->color);	// ...sharing the envelopes
		EXPECT_EQ(first->pattern_alpha, att->pattern_alpha);
		EXPECT_EQ(first->width, att->width);
		EXPECT_EQ(TabDash[2], att->dash);
		// The written record had no gradient, but the one read back does, so a non-null pointer
		// does not mean that the segment is painted with it.
		EXPECT_NE(nullptr, att->gradient);
	}
	EXPECT_EQ(qv_color(10, 20, 30, 255), first->color->Value());
	EXPECT_EQ(2.5, first->width->Value());
	EXPECT_EQ(128.0, first->pattern_alpha->Value());
}


// Segments that stored the same gradient share one container read back,
// listed once so that it is freed once; a segment with another gradient,
// even between equal ones, gets its own with its own values.
TEST_F(UtilitiesTest, EqualStoredGradientsAreReadBackAsOneContainer)
{
	MakeShared(4, QV_PAINT_GRADIENT);
	QVGradientContainer gradient;
	gradient.SetSxSy(5, 6);
	gradient.SetExEy(50, 60);
	// Setting it on the first segment is enough for the four, as they share the record. The
	// container is a local, so the pointer must be cleared before TearDown frees the list.
	fWritten.items[0].att->gradient = &gradient;
	QVMessage archive;
	QVWriteSegCont(&archive, &fWritten);
	QVGradientContainer other;
	other.SetGradientType(GRADIENT_RADIAL);
	QVMessage otherArchive;
	other.Archive(&otherArchive);
	// Only the third entry is exchanged, so the stored order is linear, linear, radial, linear.
	ASSERT_TRUE(archive.ReplaceMessage("stroke_gradient", 2, &otherArchive));

	QVReadSegCont(&archive, &fRead, 1, fManager);
	ASSERT_EQ(4, fRead.count);
	QVGradientContainer* first = fRead.items[0].att->gradient;
	ASSERT_NE(nullptr, first);
	EXPECT_EQ(first, fRead.items[1].att->gradient);
	QVGradientContainer* third = fRead.items[2].att->gradient;
	ASSERT_NE(nullptr, third);
	EXPECT_NE(first, third);
	EXPECT_EQ(GRADIENT_RADIAL, third->GetGradientType());
	EXPECT_EQ(GRADIENT_LINEAR, first->GetGradientType());
	// The fourth is compared with the last one made, the third's.
	QVGradientContainer* fourth = fRead.items[3].att->gradient;
	ASSERT_NE(nullptr, fourth);
	EXPECT_NE(third, fourth);
	EXPECT_EQ(5.0, first->GetSx());
	EXPECT_EQ(60.0, first->GetEy());
	EXPECT_EQ(5.0, fourth->GetSx());
	EXPECT_EQ(GRADIENT_LINEAR, fourth->GetGradientType());
	ASSERT_NE(nullptr, fRead.made_gradients);
	// Four segments give three containers: the second reuses the first, but the fourth follows the
	// radial one and gets a new container although it equals the first.
	EXPECT_EQ(3, fRead.made_gradients->CountItems());

	// The written list does not own its gradients.
	fWritten.items[0].att->gradient = nullptr;
	// The object inside each local container is deleted by hand; those read back are left to the
	// list.
	delete gradient.GetGradient();
	delete other.GetGradient();
}


TEST_F(UtilitiesTest, AbsentPaintKeepsOnlyWidthAndDash)
{
	MakeShared(2);
	QVMessage archive;
	QVWriteSegCont(&archive, &fWritten);
	archive.ReplaceInt16("seg_color_flag", 1, QV_PAINT_NONE);
	// The name and the dash are made to differ from the other segment's. An empty name then shows
	// that the stored one was dropped, and dash 4 that the segment's own entry was used.
	archive.ReplaceString("seg_pattern_name", 1, "Stripes");
	archive.ReplaceInt32("seg_dash", 1, 4);

	QVReadSegCont(&archive, &fRead, 1, fManager);
	ASSERT_EQ(2, fRead.count);
	seg_att* second = fRead.items[1].att;
	EXPECT_EQ(QV_PAINT_NONE, second->color_flag);
	EXPECT_STREQ("", second->pattern_name);
	EXPECT_EQ(nullptr, second->gradient);
	EXPECT_EQ(TabDash[4], second->dash);
	EXPECT_EQ(2.5, second->width->Value());
}


// Damaged archives give lists whose every record has a paint with all three
// envelopes, and never read past the stored items.
TEST_F(UtilitiesTest, DamagedSegmentArchivesReadSafely)
{
	// The damage functions capture nothing, so they convert to plain function pointers and fit in
	// the table. The count is the number of segments expected after reading.
	struct Case {
		const char* what;
		void (*damage)(QVMessage&);
		int32 count;
	};
	const Case cases[] = {
		{ "huge count", [](QVMessage& m) {
			m.ReplaceInt32("seg_nbr", 0x7fffffff); }, 3 },
		{ "negative count", [](QVMessage& m) {
			m.ReplaceInt32("seg_nbr", -5); }, 3 },
		{ "no colours or widths", [](QVMessage& m) {
			m.RemoveName("seg_color"); m.RemoveName("seg_width");
			m.RemoveName("seg_pattern_alpha"); }, 3 },
		{ "bad dash indexes", [](QVMessage& m) {
			m.ReplaceInt32("seg_dash", 0, 7); m.ReplaceInt32("seg_dash", 1, -1);
			m.RemoveData("seg_dash", 2); }, 3 },
		{ "first segment without paint", [](QVMessage& m) {
			m.ReplaceInt16("seg_color_flag", 0, QV_PAINT_NONE); }, 3 },
		{ "missing end point items", [](QVMessage& m) {
			// A segment needs both of its ends. With three begin points but only two end points,
			// two segments remain.
			m.RemoveData("seg_endPt", 2); }, 2 },
		{ "nested envelopes that are no envelopes", [](QVMessage& m) {
			QVMessage junk;
			junk.AddInt32("QVE:_max_frame", -4);
			m.ReplaceMessage("seg_color", 0, &junk);
			m.ReplaceMessage("seg_width", 0, &junk); }, 3 },
	};
	MakeShared(3);
	// Each case damages its own copy, so one case does not affect the next.
	QVMessage pristine;
	QVWriteSegCont(&pristine, &fWritten);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		QVMessage archive(pristine);
		c.damage(archive);
		seg_cont read = { nullptr, 0, 0, nullptr };
		QVReadSegCont(&archive, &read, 1, fManager);
		ASSERT_EQ(c.count, read.count);
		for (int32 i = 0; i < read.count; i++) {
			seg_att* att = read.items[i].att;
			ASSERT_NE(nullptr, att);
			ASSERT_NE(nullptr, att->color);
			ASSERT_NE(nullptr, att->width);
			ASSERT_NE(nullptr, att->pattern_alpha);
			// The results are not used; the calls only show that the envelopes can be evaluated,
			// also where they were built from damaged data.
			att->color->Value();
			att->width->Value();
			if (std::string(c.what) == "bad dash indexes")
				EXPECT_EQ(nullptr, att->dash);
			if (std::string(c.what) == "no colours or widths") {
				// Missing envelopes are replaced by defaults: opaque black, width 0 and full
				// pattern alpha.
				EXPECT_EQ(qv_color(0, 0, 0, 255), att->color->Value());
				EXPECT_EQ(0.0, att->width->Value());
				EXPECT_EQ(255.0, att->pattern_alpha->Value());
			}
		}
		if (std::string(c.what) == "first segment without paint") {
			// The colour comes from the first segment that has one.
			EXPECT_EQ(qv_color(10, 20, 30, 255),
				read.items[0].att->color->Value());
		}
		QVSegListFree(&read, 1, fManager);
	}
}


TEST_F(UtilitiesTest, IndexesOutsideThePointsAreDetected)
{
	MakeShared(2);
	pt_cont points = { nullptr, 0, 0 };
	QVPtListSetCapacity(&points, 3);
	points.count = 3;
	EXPECT_TRUE(QVSegContIndexesValid(&fWritten, &points));
	// With three points the valid indexes are 0 to 2, so an index equal to the count is the first
	// one outside. The negative value below tests the other limit.
	fWritten.items[1].end = 3;
	EXPECT_FALSE(QVSegContIndexesValid(&fWritten, &points));
	fWritten.items[1].end = -1;
	EXPECT_FALSE(QVSegContIndexesValid(&fWritten, &points));
	fWritten.items[1].end = 2;
	QVPtListFree(&points);
}


TEST_F(UtilitiesTest, ListCopySharesOneNewPaintWithItsKeys)
{
	MakeShared(3);
	// A second key beside the one MakeShared set, so that the copy must carry over the whole
	// envelope and not just one value.
	fWritten.items[0].att->width->SetValue(7.0, 4);
	seg_cont copy = { nullptr, 0, 0, nullptr };
	// The copy is made for owner 2. Its three segments share one record, as in the source, but
	// that record and its envelopes are new, and the list has to be freed here because TearDown
	// does not know it.
	QVSegListCopy(&copy, &fWritten, 2, fManager);
	ASSERT_EQ(3, copy.count);
	seg_att* att = copy.items[0].att;
	EXPECT_NE(fWritten.items[0].att, att);
	EXPECT_EQ(att, copy.items[2].att);
	EXPECT_EQ(2, att->width->CountKeyFrames());
	EXPECT_EQ(7.0, att->width->Value(4));
	EXPECT_EQ(2u, att->width->Owner());
	EXPECT_EQ(TabDash[2], att->dash);
	QVSegListFree(&copy, 2, fManager);
}


TEST(QVUtilities, MergingAttributesIgnoresAlpha)
{
	attributes a = {};
	attributes b = {};
	// The colours agree in red, green and blue and differ only in alpha, 255 against 10, which
	// must not count as a difference.
	a.stroke_color = qv_color(1, 2, 3, 255);
	b.stroke_color = qv_color(1, 2, 3, 10);
	a.fill_color = qv_color(9, 9, 9, 0);
	b.fill_color = qv_color(9, 9, 9, 255);
	a.width = b.width = 2;
	EXPECT_FALSE(QVMergeAttributes(&a, &b));
	EXPECT_FALSE(a.stroke_multiple || a.fill_multiple || a.width_multiple);

	b.stroke_color = qv_color(1, 2, 4, 255);
	b.width = 3;
	// Besides the real differences in colour and width, one side already carries a multiple flag
	// for the fill and the other one for the dash.
	b.fill_multiple = true;
	a.dash_multiple = true;
	EXPECT_TRUE(QVMergeAttributes(&a, &b));
	EXPECT_TRUE(QVAttributesIsMultiple(&a));
}


TEST(QVUtilities, MergingDimensionsTurnsSegmentsIntoBoxes)
{
	// For a segment the third and fourth values are not a corner: they hold left + length and top
	// + angle. Length 5 at angle π/2 leads from (10, 10) to (10, 15). Read as a box, the right
	// edge would wrongly be 15.
	dimensions a = { 10, 10, 10 + 5, 10 + M_PI / 2, QV_DIMENSIONS_SEGMENT };
	dimensions b = { 0, 0, 2, 2, QV_DIMENSIONS_BOX };
	QVMergeDimensions(&a, &b);
	EXPECT_EQ(QV_DIMENSIONS_MERGED, a.kind);
	EXPECT_DOUBLE_EQ(0, a.left);
	EXPECT_DOUBLE_EQ(0, a.top);
	EXPECT_NEAR(10, a.right, 1e-9);	// the segment ends at (10, 15)
	EXPECT_NEAR(15, a.bottom, 1e-9);
}


TEST(QVUtilities, SegmentGeometry)
{
	Pt a(0, 0), b(10, 0);
	Pt p(-5, 3);
	// The result is written back into the point, which is why it is set anew before each call.
	// Points beyond an end are moved to that end: x = -5 gives (0, 0).
	QVPointOnSeg(&a, &b, &p);
	EXPECT_EQ(Pt(0, 0), p);
	p = Pt(15, -3);
	QVPointOnSeg(&a, &b, &p);
	EXPECT_EQ(Pt(10, 0), p);
	p = Pt(4, 7);
	QVPointOnSeg(&a, &b, &p);
	EXPECT_EQ(Pt(4, 0), p);
	// A segment without length answers its first point, not a NaN.
	Pt z(3, 3);
	p = Pt(8, 1);
	QVPointOnSeg(&z, &z, &p);
	EXPECT_EQ(z, p);

	p = Pt(13, 4);
	// The nearest point is the end (10, 0), 3 away in x and 4 in y, hence 5.
	EXPECT_DOUBLE_EQ(5, QVSegPtDist(&a, &b, &p));
	p = Pt(5, -2);
	EXPECT_DOUBLE_EQ(2, QVSegPtDist(&a, &b, &p));
	// A segment this short must still give the distance to its place, 4, and not fail on its tiny
	// length.
	Pt c(0, 0), d(0.0005, 0);
	p = Pt(0, 4);
	EXPECT_DOUBLE_EQ(4, QVSegPtDist(&c, &d, &p));
}


TEST(QVUtilities, SegmentsIntersect)
{
	// The expected point counts only where the segments meet. For the two that overlap from x = 5
	// to 10, it is the start of the overlap.
	struct Case {
		Pt a, b, c, d;
		bool meet;
		Pt at;
	};
	const Case cases[] = {
		{ {0, 0}, {10, 10}, {0, 10}, {10, 0}, true, {5, 5} },
		{ {0, 0}, {10, 0}, {10, 0}, {10, 10}, true, {10, 0} },	// touching ends
		{ {0, 0}, {10, 0}, {11, -1}, {11, 1}, false, {} },
		{ {0, 0}, {10, 0}, {5, 0}, {20, 0}, true, {5, 0} },	// overlapping on a line
		{ {0, 0}, {10, 0}, {12, 0}, {20, 0}, false, {} },		// apart on a line
		{ {0, 0}, {10, 0}, {0, 1}, {10, 1}, false, {} },		// parallel
	};
	for (const Case& k : cases) {
		// The table is const, so the pointers handed over point into a copy.
		Case c = k;
		Pt out(-1, -1);
		EXPECT_EQ(c.meet, QVSegIntersect(&c.a, &c.b, &c.c, &c.d, &out))
			<< c.c.x << "," << c.c.y;
		if (c.meet)
			EXPECT_EQ(c.at, out);
		// The point is optional: with a null pointer the answer must be the same.
		EXPECT_EQ(c.meet, QVSegIntersect(&c.a, &c.b, &c.c, &c.d, nullptr));
	}
}


TEST(QVUtilities, RotationTurnsCounterClockwiseOnScreen)
{
	Pt centre(10, 10);
	Pt p(20, 10);
	// Relative to the centre the point is (10, 0) and becomes (0, -10), so a positive angle lifts
	// it on the screen.
	rotatePt(&p, M_PI / 2, &centre);
	EXPECT_NEAR(10, p.x, 1e-12);
	EXPECT_NEAR(0, p.y, 1e-12);	// above the centre: y grows downwards

	QVRect<double> r(0, 0, 10, 4);
	Pt origin(0, 0);
	// The corners (10, 0), (10, 4) and (0, 4) turn to (0, -10), (4, -10) and (4, 0). Width and
	// height change places, and the box lies above the origin.
	makeBoundsFromRotatedRect(&r, M_PI / 2, &origin);
	EXPECT_NEAR(0, r.left, 1e-12);
	EXPECT_NEAR(-10, r.top, 1e-12);
	EXPECT_NEAR(4, r.right, 1e-12);
	EXPECT_NEAR(0, r.bottom, 1e-12);
}


TEST(QVUtilities, NamesAreCutWithTheirTerminator)
{
	char target[256];
	std::string longName(300, 'x');
	// The size includes the terminator, so 255 of the 300 characters remain.
	QVCopyName(target, longName.c_str(), sizeof(target));
	EXPECT_EQ(255u, std::strlen(target));
	// A null source empties the target instead of leaving the earlier name in it.
	QVCopyName(target, nullptr, sizeof(target));
	EXPECT_STREQ("", target);
	// The copy belongs to the caller and is released with free, not delete. A null text gives null
	// back.
	char* copy = strsave("pattern");
	EXPECT_STREQ("pattern", copy);
	free(copy);
	EXPECT_EQ(nullptr, strsave(nullptr));
}
