// Entity archives: every kind survives archive, restore and archive again
// with an equal message, whatever its paints; damaged archives restore
// safely or not at all; and a few scenes rendered through the rasteriser
// match their golden images.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EntityTestUtil.h"
#include "GoldenImage.h"
#include "QVBitmap.h"
#include "QVGradient.h"
#include "QVGradientContainer.h"
#include "QVRaster.h"
#include "QVVectorArc.h"
#include "QVVectorEllipse.h"
#include "QVVectorFreeHand.h"
#include "QVVectorPolyline.h"
#include "QVVectorRectangle.h"
#include "QVVectorRoundRect.h"
#include "QVZipSketcher.h"
#include "SpySketcher.h"

namespace {

// Checks that vector entities can be stored in a message and brought back. A table of makers
// builds each kind through the same calls as interactive creation, and the tests paint the result,
// archive it and restore it. They then compare second archives or recorded drawing calls, or
// damage the archive first and put whatever comes back through drawing, hit testing and editing.
// The last test renders three of the kinds into a bitmap and compares them with stored images,
// picking them from the table by index.
typedef std::function<QVVectorEntity*(QVEnvelopManager*)> Maker;

template <class Kind>
QVVectorEntity*
Dragged(QVEnvelopManager* manager, Pt from, Pt to)
{
	// The shape is built from one press and one drag, which suits the kinds fixed by two corners.
	// The caller owns the result; the tests put it straight into a unique_ptr.
	Kind* shape = new Kind(&from, 7, manager);
	shape->nextPoint(&to, 0);
	shape->endCreationWithTol(5.0);
	return shape;
}


template <class Kind>
QVVectorEntity*
Clicked(QVEnvelopManager* manager, std::vector<Pt> points)
{
	// The first point goes to the constructor and the loop adds the others from index 1, so the
	// list must not be empty.
	Kind* path = new Kind(&points[0], 7, manager);
	for (size_t i = 1; i < points.size(); i++)
		path->addPoint(&points[i], 0);
	path->endCreationWithTol(5.0);
	return path;
}


struct Kind {
	const char* name;
	Maker make;
};

// The order matters: GoldenScenes takes entries 0, 5 and 6 as the rectangle, the ellipse and the
// arc. New kinds belong at the end.
const Kind kKinds[] = {
	{ "rectangle", [](QVEnvelopManager* m) {
		return Dragged<QVVectorRectangle>(m, Pt(10, 10), Pt(40, 30)); } },
	{ "polyline", [](QVEnvelopManager* m) {
		// The last point lies about 2.2 from the first, inside the tolerance of 5 with which
		// Clicked ends the creation. The next entry covers a path whose ends are far apart.
		return Clicked<QVVectorPolyline>(m, { Pt(5, 5), Pt(40, 8), Pt(30, 35),
			Pt(6, 7) }); } },
	{ "open polyline", [](QVEnvelopManager* m) {
		return Clicked<QVVectorPolyline>(m, { Pt(5, 5), Pt(40, 8) }); } },
	{ "free hand", [](QVEnvelopManager* m) {
		return Clicked<QVVectorFreeHand>(m, { Pt(4, 20), Pt(10, 10),
			Pt(20, 6), Pt(32, 12), Pt(38, 28) }); } },
	{ "rounded rectangle", [](QVEnvelopManager* m) {
		return Dragged<QVVectorRoundRect>(m, Pt(4, 4), Pt(44, 30)); } },
	{ "ellipse", [](QVEnvelopManager* m) {
		return Dragged<QVVectorEllipse>(m, Pt(4, 4), Pt(44, 30)); } },
	{ "arc", [](QVEnvelopManager* m) {
		return Dragged<QVVectorArc>(m, Pt(0, 0), Pt(40, 20)); } },
};


void
RegisterPattern(const char* name)
{
	// The roster is global and outlives a test, so a name that is already there is left alone.
	if (qv_bitmaproster->Bitmap(name) != nullptr)
		return;
	// The frame's edges are inclusive: 0 to 5 makes 6 × 6 pixels, the 36 written below as one run.
	// That relies on rows of 24 bytes without padding.
	QVRaster* raster = new QVRaster(QVRect<int32>(0, 0, 5, 5), nullptr,
		QV_RGBA_COLOR_SPACE, false);
	uint32* bits = static_cast<uint32*>(raster->Bits());
	// Row plus column modulo 3 gives diagonal stripes: row 0 is dark at columns 0 and 3, row 1 at
	// 2 and 5.
	for (int i = 0; i < 36; i++)
		bits[i] = (i / 6 + i % 6) % 3 == 0 ? 0xFF1060A0u : 0xFFE8D890u;
	qv_bitmaproster->AddBitmap(raster, name);
}


// The paints the round trips run through.
struct Paint {
	const char* name;
	// The gradient is passed to every paint, though only the gradient paint uses it, so that all
	// of them fit one signature.
	std::function<void(QVVectorEntity*, QVGradientContainer*)> apply;
};

}	// namespace


TEST_F(EntityTest, EveryKindSurvivesArchiveRestoreArchive)
{
	RegisterPattern("archive-test-pattern");
	QVGradientContainer gradient;
	gradient.SetGradientType(GRADIENT_RADIAL);
	const Paint paints[] = {
		{ "colour", [](QVVectorEntity* e, QVGradientContainer*) {
			e->setWidth(3);
			e->setFillAndColor(qv_color(20, 120, 200, 255), QV_PAINT_COLOR,
				nullptr, 255, false, "Default");
		} },
		{ "pattern", [](QVVectorEntity* e, QVGradientContainer*) {
			// Fill and stroke get different alphas and opposite flags, so a restore that mixed
			// them up would change the second archive.
			e->setFillAndColor(qv_color(0, 0, 0, 255), QV_PAINT_PATTERN,
				nullptr, 180, true, "archive-test-pattern");
			e->setStrokeAndColor(qv_color(0, 0, 0, 255), QV_PAINT_PATTERN,
				nullptr, 90, false, "archive-test-pattern");
		} },
		{ "gradient and dash", [](QVVectorEntity* e, QVGradientContainer* g) {
			e->setFillAndColor(qv_color(0, 0, 0, 255), QV_PAINT_GRADIENT, g,
				255, false, "Default");
			e->setStrokeAndColor(qv_color(0, 0, 0, 255), QV_PAINT_GRADIENT, g,
				255, false, "Default");
			e->setDash(TabDash[5]);
			// The start and end caps differ, so swapping them would show.
			e->setCapJoin(QV_ROUND_CAP, QV_ARROW2_CAP, QV_MITER_JOIN);
			e->setMiterLimit(3.5);
			Pt centre(10, 10);
			e->setGlobalRotation(0.3, &centre);
		} },
	};
	for (const Kind& kind : kKinds) {
		for (const Paint& paint : paints) {
			SCOPED_TRACE(std::string(kind.name) + ", " + paint.name);
			std::unique_ptr<QVVectorEntity> e(kind.make(fManager));
			paint.apply(e.get(), &gradient);
			// Locking comes last, after the paints are set; a locked entity must still archive and
			// restore.
			e->lock();
			ExpectRoundTrip(e.get());
		}
	}
	// The test frees the container's gradient itself, once the loop has destroyed every entity
	// that was painted with it.
	delete gradient.GetGradient();
}


TEST_F(EntityTest, RestoredKindsDrawAsTheOriginals)
{
	for (const Kind& kind : kKinds) {
		SCOPED_TRACE(kind.name);
		std::unique_ptr<QVVectorEntity> e(kind.make(fManager));
		e->setWidth(2);
		QVMessage archive;
		FlatArchive(e.get(), &archive);
		std::unique_ptr<QVVectorEntity> r = Restore(&archive);
		ASSERT_NE(nullptr, r);
		// A restored entity starts outside editing and unselected, whatever state creation left
		// the original in.
		EXPECT_EQ(0, r->EditMode());
		EXPECT_EQ(0, r->selectionState());
		// Both go through the same resets, so a difference in the drawing can only come from the
		// archive.
		for (QVVectorEntity* x : { e.get(), r.get() }) {
			x->resetBox();
			x->resetBounds();
		}
		SpySketcher before, after;
		e->drawIn(&before, true);
		r->drawIn(&after, true);
		// This must stop the test on a mismatch, because the loop indexes both lists by the first
		// one's size.
		ASSERT_EQ(before.calls.size(), after.calls.size());
		for (size_t i = 0; i < before.calls.size(); i++) {
			EXPECT_EQ(before.calls[i].op, after.calls[i].op);
			EXPECT_EQ(before.calls[i].points.size(),
				after.calls[i].points.size());
			EXPECT_EQ(before.calls[i].width, after.calls[i].width);
		}
	}
}


// Damaged archives: the entity is either refused or restored with every
// paint readable, and drawing, attributes and editing stay within its
// arrays (the sanitizers watch).
TEST_F(EntityTest, DamagedArchivesRestoreSafelyOrNotAtAll)
{
	struct Damage {
		const char* what;
		std::function<void(QVMessage&)> apply;
		// True means that an entity must come back and survive the use below; false means that
		// Restore must return null.
		bool restored;
	};
	const Damage damages[] = {
		{ "begin point out of range", [](QVMessage& m) {
			m.ReplaceInt32("seg_begPt", 0, 99); }, false },
		{ "negative end point", [](QVMessage& m) {
			m.ReplaceInt32("seg_endPt", 0, -1); }, false },
		{ "huge counts", [](QVMessage& m) {
			// Adding just 16 to this count overflows an int32. The entity must still come back, so
			// the counts cannot be used for sizes as they stand.
			m.ReplaceInt32("pt_nbr", 0x7ffffff0);
			m.ReplaceInt32("seg_nbr", 0x7ffffff0); }, true },
		{ "negative counts", [](QVMessage& m) {
			m.ReplaceInt32("pt_nbr", -3);
			m.ReplaceInt32("seg_nbr", -3); }, true },
		{ "points missing", [](QVMessage& m) {
			m.RemoveName("pt_x"); }, false },
		{ "no segments", [](QVMessage& m) {
			// Zero segments are refused, whereas the negative counts above still have to give an
			// entity.
			m.ReplaceInt32("seg_nbr", 0); }, false },
		{ "missing envelopes", [](QVMessage& m) {
			m.RemoveName("seg_color"); m.RemoveName("seg_width");
			m.RemoveName("seg_pattern_alpha"); m.RemoveName("fill_color");
			m.RemoveName("fill_pattern_alpha"); m.RemoveName("rx"); }, true },
		{ "bad dash indexes", [](QVMessage& m) {
			// Segments get 70 and -2 in turn, to test both ends of the index range.
			for (int32 i = 0; i < 4; i++)
				m.ReplaceInt32("seg_dash", i, i % 2 == 0 ? 70 : -2); }, true },
		{ "absent paint on the first segment only", [](QVMessage& m) {
			// The other segments keep their paint, so the first one's flag cannot stand for the
			// whole stroke.
			m.ReplaceInt16("seg_color_flag", 0, QV_PAINT_NONE); }, true },
		{ "absent paint everywhere, no widths", [](QVMessage& m) {
			for (int32 i = 0; i < 4; i++)
				m.ReplaceInt16("seg_color_flag", i, QV_PAINT_NONE);
			m.RemoveName("seg_width"); }, true },
		{ "long fill pattern name", [](QVMessage& m) {
			// The name is far longer than the 255 characters that the check at the end of the test
			// allows.
			m.ReplaceString("fill_pattern_name", std::string(2000, 'p').c_str());
		}, true },
		{ "empty nested messages", [](QVMessage& m) {
			// The replacement messages hold one unrelated field, so the gradient and the first
			// segment's colour are present but have nothing to read.
			QVMessage junk;
			junk.AddInt8("x", 1);
			m.ReplaceMessage("fill_gradient", &junk);
			m.ReplaceMessage("seg_color", 0, &junk); }, true },
	};
	for (const Kind& kind : kKinds) {
		std::unique_ptr<QVVectorEntity> e(kind.make(fManager));
		e->setFillAndColor(qv_color(1, 2, 3, 255), QV_PAINT_COLOR, nullptr,
			255, false, "Default");
		QVMessage pristine;
		FlatArchive(e.get(), &pristine);
		for (const Damage& damage : damages) {
			SCOPED_TRACE(std::string(kind.name) + ": " + damage.what);
			// Each damage works on a fresh copy, so that they do not add up.
			QVMessage archive(pristine);
			damage.apply(archive);
			std::unique_ptr<QVVectorEntity> r = Restore(&archive);
			if (!damage.restored) {
				EXPECT_EQ(nullptr, r);
				continue;
			}
			ASSERT_NE(nullptr, r);
			// The box, bounds and knobs are set up anew from the restored data before drawing and
			// hit testing use them.
			r->resetBox();
			r->resetBounds();
			r->resetKnobs();
			attributes a = {};
			r->getAttributes(&a);
			SpySketcher spy;
			r->drawIn(&spy, true);
			r->select();
			Pt p(20, 20);
			r->hitAtTol(&p, 5.0);
			r->selectAtTol(&p, 5.0, true);
			// The drag moves part 2 from (20, 20) to (25, 22). It runs for every kind, even the
			// open polyline with its two points, so a part number may exceed what the entity has.
			r->beginModification_atPoint_withTol(2, &p, 5.0);
			Pt q(25, 22);
			r->draggingTo(&q, 0);
			// Archiving once more walks the restored arrays again, now after editing.
			FlatArchive(r.get());
			EXPECT_LT(strlen(r->FillPatternName()), 256u);
		}
	}
}


// #pragma mark - golden renderings


namespace {

// Renders an entity as the layer does: bounds grown by 64 pixels, the
// rasteriser pointed at a bitmap, on an opaque white ground.
golden::Image
Render(QVVectorEntity* entity, QVRect<int32> rect)
{
	entity->resetBox();
	entity->resetBounds();
	entity->resetKnobs();
	QVBitmap bitmap;
	// The ground is laid one row at a time, and the edges are inclusive: the frame of the golden
	// scenes gives 40 rows of 48 pixels.
	for (int32 y = rect.top; y <= rect.bottom; y++)
		bitmap.SetPixelAt(y, rect.left, rect.PixelWidth(), 0xFFFFFFFFu,
			QV_BITMAP_COPY);
	QVZipSketcher sketcher;
	// The sketcher draws into this local bitmap, which is declared first and so outlives it.
	sketcher.SetBuffer(&bitmap);
	sketcher.SetFrame(rect);
	sketcher.SetOverlapStroke(false);
	entity->SetDisplay(QV_PREVIEW_FULL);
	entity->drawIn(&sketcher, true);
	// The bitmap ends with this function, so the image returned must hold its own pixels.
	return golden::FromBitmap(bitmap, rect);
}

}	// namespace


TEST_F(EntityTest, GoldenScenes)
{
	QVGradientContainer gradient;
	gradient.SetGradientType(GRADIENT_LINEAR);
	// The frame leaves room for the strokes: the rectangle spans 10 to 40 across and its stroke of
	// 3 reaches 41.5, inside the right edge at 47.
	const QVRect<int32> frame(0, 0, 47, 39);

	std::unique_ptr<QVVectorEntity> rect(kKinds[0].make(fManager));
	rect->setWidth(3);
	rect->setStrokeAndColor(qv_color(20, 30, 160, 255), QV_PAINT_COLOR,
		nullptr, 255, false, "Default");
	rect->setFillAndColor(qv_color(0, 0, 0, 255), QV_PAINT_GRADIENT, &gradient,
		255, false, "Default");
	EXPECT_TRUE(golden::CompareImage(Render(rect.get(), frame),
		"entity-rectangle-gradient.pam"));

	std::unique_ptr<QVVectorEntity> ellipse(kKinds[5].make(fManager));
	ellipse->setWidth(2);
	ellipse->setDash(TabDash[1]);
	ellipse->setStrokeAndColor(qv_color(160, 20, 20, 255), QV_PAINT_COLOR,
		nullptr, 255, false, "Default");
	ellipse->setFillAndColor(qv_color(240, 200, 60, 255), QV_PAINT_COLOR,
		nullptr, 255, false, "Default");
	EXPECT_TRUE(golden::CompareImage(Render(ellipse.get(), frame),
		"entity-ellipse-dashed.pam"));

	std::unique_ptr<QVVectorEntity> arc(kKinds[6].make(fManager));
	arc->setWidth(4);
	arc->setCapJoin(QV_ROUND_CAP, QV_ARROW1_CAP, QV_BEVEL_JOIN);
	arc->setStrokeAndColor(qv_color(0, 110, 60, 255), QV_PAINT_COLOR,
		nullptr, 255, false, "Default");
	arc->setFillAndColor(qv_color(180, 230, 200, 255), QV_PAINT_COLOR,
		nullptr, 255, false, "Default");
	// The arc was dragged from (0, 0), where half of its 4-pixel stroke could fall outside the
	// frame. The shift moves the corners of the drag to (4, 8) and (44, 28).
	Pt shift(4, 8);
	arc->translate(&shift);
	EXPECT_TRUE(golden::CompareImage(Render(arc.get(), frame),
		"entity-arc.pam"));
	delete gradient.GetGradient();
}
