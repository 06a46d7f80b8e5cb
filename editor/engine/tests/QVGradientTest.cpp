// Gradient segments: colour lookup with its blend curves and colour models,
// the sample table, the archive keys and the editing operations.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "QVGradient.h"
#include "QVMessage.h"

namespace {

struct Rgba {
	double r, g, b, a;
};

Rgba
ColorAt(QVGradient& g, double pos)
{
	Rgba c = { -1, -1, -1, -1 };
	g.get_color_at(pos, &c.r, &c.g, &c.b, &c.a);
	return c;
}

Rgba
BufferedAt(QVGradient& g, double pos)
{
	Rgba c = { -1, -1, -1, -1 };
	g.get_buffered_color_at(pos, &c.r, &c.g, &c.b, &c.a);
	return c;
}

void
ExpectColor(const Rgba& c, double r, double g, double b, double a,
	double tolerance = 1e-9)
{
	EXPECT_NEAR(c.r, r, tolerance);
	EXPECT_NEAR(c.g, g, tolerance);
	EXPECT_NEAR(c.b, b, tolerance);
	EXPECT_NEAR(c.a, a, tolerance);
}

// Positions of the segments, left to right, as (left, middle, right).
std::vector<std::vector<double> >
Bounds(const QVGradient& g)
{
	std::vector<std::vector<double> > out;
	for (QVGradientItem* s = g.get_first_item(); s != nullptr; s = s->Next())
		out.push_back({ s->GetLeft(), s->GetMiddle(), s->GetRight() });
	return out;
}

// Checks the list's links, count and last segment agree.
void
ExpectConsistent(const QVGradient& g)
{
	int32 n = 0;
	QVGradientItem* prev = nullptr;
	for (QVGradientItem* s = g.get_first_item(); s != nullptr; s = s->Next()) {
		EXPECT_EQ(s->Prev(), prev);
		prev = s;
		n++;
	}
	EXPECT_EQ(g.get_last_item(), prev);
	EXPECT_EQ(g.Size(), n);
}

// A gradient of three segments at 0..0.25..0.5..1, each a different colour.
void
MakeThree(QVGradient& g)
{
	g.create_default_gradient();
	g.split_point_color(0.5, 1, 0, 0, 1);
	g.split_point_color(0.25, 0, 1, 0, 1);
}

}	// namespace


TEST(QVGradientTest, DefaultGradientColours)
{
	QVGradient g;
	g.create_default_gradient();
	EXPECT_EQ(g.Size(), 1);
	EXPECT_FALSE(g.IsData());
	EXPECT_EQ(g.GetSelLeft(), g.get_first_item());
	EXPECT_EQ(g.GetSelRight(), g.get_first_item());
	ExpectColor(ColorAt(g, 0.5), 0.5, 0.5, 0.5, 1);
	// Positions at or beyond the ends are read at 0.01 and 0.99.
	ExpectColor(ColorAt(g, 0.0), 0.01, 0.01, 0.01, 1);
	ExpectColor(ColorAt(g, -3.0), 0.01, 0.01, 0.01, 1);
	ExpectColor(ColorAt(g, 1.0), 0.99, 0.99, 0.99, 1);
}


TEST(QVGradientTest, EmptyGradientIsTransparentBlackAndNullOutputsAreIgnored)
{
	QVGradient g;
	EXPECT_TRUE(g.IsData());
	ExpectColor(ColorAt(g, 0.3), 0, 0, 0, 0);
	ExpectColor(BufferedAt(g, 0.3), 0, 0, 0, 0);

	g.create_default_gradient();
	double r = 7, gr = 7, b = 7;
	g.get_color_at(0.5, &r, &gr, &b, nullptr);
	EXPECT_EQ(r, 7);
	EXPECT_EQ(gr, 7);
}


TEST(QVGradientTest, NarrowSegmentUsesTheFactorAtTheMiddle)
{
	// A segment narrower than 0.01 blends at t = m = 0.5 everywhere.
	struct Case {
		grad_type type;
		double factor;
	};
	const Case cases[] = {
		{ GRAD_LINEAR, 0.5 },
		{ GRAD_CURVED, 0.5 },
		{ GRAD_SINE, 0.5 },
		{ GRAD_CIRCLE_INCREASING, std::sqrt(0.75) },
		{ GRAD_CIRCLE_DECREASING, 1 - std::sqrt(0.75) },
	};
	for (const Case& c : cases) {
		QVGradient g;
		g.create_default_gradient();
		g.split_point_color(0.5, 0, 0, 0, 1);
		g.split_point_color(0.505, 0, 0, 0, 1);
		QVGradientItem* narrow = g.get_first_item()->Next();
		ASSERT_NEAR(narrow->GetRight() - narrow->GetLeft(), 0.005, 1e-12);
		narrow->SetColor(0, 0, 0, 0, 1, 1, 1, 1);
		narrow->SetType(c.type);
		narrow->SetMiddle(0.5001);
		for (double pos : { 0.5001, 0.502, 0.5049 }) {
			Rgba col = ColorAt(g, pos);
			EXPECT_NEAR(col.r, c.factor, 1e-12) << blending_types[c.type];
			EXPECT_NEAR(col.a, c.factor, 1e-12);
		}
	}
}


TEST(QVGradientTest, BlendCurves)
{
	// Middle at the left end: 0 at t = 0, then from 0.5 on.
	EXPECT_EQ(QVGradient::linear_coef(0.0, 0.0), 0.0);
	EXPECT_NEAR(QVGradient::linear_coef(0.0, 0.001), 0.5005, 1e-12);
	EXPECT_EQ(QVGradient::linear_coef(1.0, 1.0), 0.5);
	EXPECT_EQ(QVGradient::linear_coef(0.999, 1.0), 1.0);
	EXPECT_NEAR(QVGradient::linear_coef(0.25, 0.125), 0.25, 1e-12);
	EXPECT_NEAR(QVGradient::linear_coef(0.25, 0.625), 0.75, 1e-12);
	// Curved: 0.5 at the middle, whatever it is.
	EXPECT_NEAR(QVGradient::calc_curved_factor(0.3, 0.3), 0.5, 1e-12);
	EXPECT_NEAR(QVGradient::calc_curved_factor(0.0, 0.01), 0.5, 1e-12);
	// A middle at the right end blends as at 0.99, never inf or NaN.
	for (double t : { 0.0, 0.3, 0.99, 1.0 }) {
		EXPECT_EQ(QVGradient::calc_curved_factor(1.0, t),
			QVGradient::calc_curved_factor(0.99, t));
		EXPECT_TRUE(std::isfinite(QVGradient::calc_curved_factor(1.0, t)));
	}
	EXPECT_NEAR(QVGradient::calc_sine_factor(0.5, 0.25),
		(std::sin(M_PI * 0.25 - M_PI / 2) + 1) * 0.5, 1e-12);
	EXPECT_NEAR(QVGradient::calc_circle_increasing_factor(0.5, 0.0), 0.0,
		1e-12);
	EXPECT_NEAR(QVGradient::calc_circle_decreasing_factor(0.5, 1.0), 1.0,
		1e-12);
}


TEST(QVGradientTest, HsvConversions)
{
	struct Case {
		double r, g, b, h, s, v;
	};
	const Case cases[] = {
		{ 1, 0, 0, 0, 1, 1 },
		{ 0, 1, 0, 1.0 / 3, 1, 1 },
		{ 0, 0, 1, 2.0 / 3, 1, 1 },
		{ 1, 0, 1, 5.0 / 6, 1, 1 },
		{ 0.5, 0.5, 0.5, 0, 0, 0.5 },
		{ 0, 0, 0, 0, 0, 0 },
		{ 0.5, 0.25, 0.25, 0, 0.5, 0.5 },
	};
	for (const Case& c : cases) {
		double a = c.r, b = c.g, d = c.b;
		QVGradient::calc_rgb_to_hsv(&a, &b, &d);
		EXPECT_NEAR(a, c.h, 1e-12);
		EXPECT_NEAR(b, c.s, 1e-12);
		EXPECT_NEAR(d, c.v, 1e-12);
		QVGradient::calc_hsv_to_rgb(&a, &b, &d);
		EXPECT_NEAR(a, c.r, 1e-12);
		EXPECT_NEAR(b, c.g, 1e-12);
		EXPECT_NEAR(d, c.b, 1e-12);
	}
}


TEST(QVGradientTest, HsvModelsTurnTheWholeCircleBetweenEqualHues)
{
	QVGradient g;
	g.create_default_gradient();
	QVGradientItem* s = g.get_first_item();
	s->SetColor(1, 0, 0, 1, 1, 0, 0, 1);

	s->SetColorType(GRAD_HSV_CCW);
	ExpectColor(ColorAt(g, 0.25), 0.5, 1, 0, 1);	// hue 0.25
	ExpectColor(ColorAt(g, 0.5), 0, 1, 1, 1);		// hue 0.5
	s->SetColorType(GRAD_HSV_CW);
	ExpectColor(ColorAt(g, 0.25), 0.5, 0, 1, 1);	// hue 0.75
	ExpectColor(ColorAt(g, 0.5), 0, 1, 1, 1);
	s->SetColorType(GRAD_RGB);
	ExpectColor(ColorAt(g, 0.25), 1, 0, 0, 1);

	// A model out of range keeps the left hue; a curve out of range gives
	// factor 0. Both only complain on stderr.
	s->SetColor(1, 0, 0, 0, 0, 0, 1, 1);
	s->SetColorType(static_cast<grad_color>(9));
	ExpectColor(ColorAt(g, 0.5), 1, 0, 0, 0.5);
	s->SetColorType(GRAD_RGB);
	s->SetType(static_cast<grad_type>(77));
	ExpectColor(ColorAt(g, 0.5), 1, 0, 0, 0);
}


TEST(QVGradientTest, SampleTable)
{
	QVGradient g;
	g.create_default_gradient();
	// Position 1 (and beyond) reads sample 99, the colour at 0.99; below 0
	// reads sample 0, the colour at 0.01.
	ExpectColor(BufferedAt(g, 1.0), 0.99, 0.99, 0.99, 1);
	ExpectColor(BufferedAt(g, 5.0), 0.99, 0.99, 0.99, 1);
	ExpectColor(BufferedAt(g, -1.0), 0.01, 0.01, 0.01, 1);
	ExpectColor(BufferedAt(g, std::nan("")), 0.01, 0.01, 0.01, 1);
	// Between samples: linear interpolation (the fraction in single
	// precision).
	Rgba mid = BufferedAt(g, 0.5);
	EXPECT_NEAR(mid.r, 0.5, 1e-6);
	Rgba x = BufferedAt(g, 0.3);
	EXPECT_NEAR(x.r, ColorAt(g, 0.3).r, 1e-6);

	// Later edits do not reach the table already filled.
	g.get_first_item()->SetColor(1, 0, 0, 1, 1, 0, 0, 1);
	ExpectColor(BufferedAt(g, 0.5), mid.r, mid.g, mid.b, mid.a);
	ExpectColor(ColorAt(g, 0.5), 1, 0, 0, 1);

	// Replacing the whole list with Copy samples the new segments.
	QVGradient blue;
	blue.create_default_gradient();
	blue.get_first_item()->SetColor(0, 0, 1, 1, 0, 0, 1, 1);
	g.Copy(&blue);
	ExpectColor(BufferedAt(g, 0.5), 0, 0, 1, 1, 1e-6);
}


TEST(QVGradientTest, LookupInABrokenListEndsAndFindsNothing)
{
	// Segments that overlap backwards, as a damaged file could hold them:
	// the walk must not bounce between them for ever.
	QVGradient g;
	g.create_default_gradient();
	g.split_point_color(0.5, 0, 0, 0, 1);
	QVGradientItem* first = g.get_first_item();
	QVGradientItem* second = first->Next();
	first->SetBounds(0.0, 0.1, 0.3);
	second->SetBounds(0.6, 0.7, 1.0);
	EXPECT_EQ(g.get_item_at(0.2), first);
	EXPECT_EQ(g.get_item_at(0.45), nullptr);
	EXPECT_EQ(g.get_item_at(0.8), second);
	EXPECT_EQ(g.get_item_at(0.45), nullptr);
	// The uncovered position reads as transparent black.
	ExpectColor(ColorAt(g, 0.45), 0, 0, 0, 0);
}


TEST(QVGradientTest, ArchiveRoundTrip)
{
	QVGradient g;
	MakeThree(g);
	QVGradientItem* s = g.get_first_item()->Next();
	s->SetType(GRAD_SINE);
	s->SetColorType(GRAD_HSV_CW);
	s->SetColor(0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8);
	s->SetMiddle(0.3);

	QVMessage m;
	g.Archive(&m);
	int32 n = 0;
	ASSERT_TRUE(m.FindInt32("grad_num_item", &n));
	EXPECT_EQ(n, 3);
	double v = 0;
	ASSERT_TRUE(m.FindDouble("grad_item_middle", 1, &v));
	EXPECT_EQ(v, 0.3);
	int32 t = 0;
	ASSERT_TRUE(m.FindInt32("grad_type", 1, &t));
	EXPECT_EQ(t, GRAD_SINE);
	ASSERT_TRUE(m.FindInt32("grad_color", 1, &t));
	EXPECT_EQ(t, GRAD_HSV_CW);

	QVGradient back(&m);
	EXPECT_TRUE(back == g);
	ExpectConsistent(back);
	EXPECT_EQ(back.GetSelLeft(), nullptr);
	EXPECT_EQ(back.GetName(), nullptr);

	// Missing entries keep a default segment's values; no count, no
	// segments.
	QVMessage partial;
	partial.AddInt32("grad_num_item", 1);
	partial.AddDouble("grad_item_r0", 0.25);
	QVGradient one(&partial);
	ASSERT_EQ(one.Size(), 1);
	double r0, g0, b0, a0;
	one.get_first_item()->GetLC(&r0, &g0, &b0, &a0);
	EXPECT_EQ(r0, 0.25);
	EXPECT_EQ(a0, 1.0);
	EXPECT_EQ(one.get_first_item()->GetRight(), 1.0);
	QVMessage empty;
	EXPECT_TRUE(QVGradient(&empty).IsData());
}


TEST(QVGradientTest, ArchiveWithACorruptCountMakesNoMoreSegmentsThanEntries)
{
	QVGradient g;
	MakeThree(g);
	QVMessage m;
	g.Archive(&m);
	m.ReplaceInt32("grad_num_item", 2000000000);
	QVGradient back(&m);
	EXPECT_EQ(back.Size(), 3);
	EXPECT_TRUE(back == g);

	m.ReplaceInt32("grad_num_item", -5);
	EXPECT_TRUE(QVGradient(&m).IsData());
}


TEST(QVGradientTest, CopyKeepsSelectionAndDropsName)
{
	QVGradient g("ramp");
	MakeThree(g);
	QVGradientItem* second = g.get_first_item()->Next();
	g.SetSelLeft(second);
	g.SetSelRight(g.get_last_item());

	QVGradient copy("old");
	copy.create_default_gradient();
	copy.Copy(&g);
	EXPECT_TRUE(copy == g);
	EXPECT_EQ(copy.GetName(), nullptr);
	EXPECT_EQ(copy.GetSelLeft(), copy.get_first_item()->Next());
	EXPECT_EQ(copy.GetSelRight(), copy.get_last_item());
	EXPECT_NE(copy.get_first_item(), g.get_first_item());
	ExpectConsistent(copy);

	copy.Copy(&copy);	// copying itself changes nothing
	EXPECT_TRUE(copy == g);
	copy.Copy(nullptr);
	EXPECT_EQ(copy.Size(), 3);
}


TEST(QVGradientTest, SplitOperations)
{
	QVGradient g;
	g.create_default_gradient();
	g.split_midpoint();
	EXPECT_EQ(Bounds(g), (std::vector<std::vector<double> >{
		{ 0, 0.25, 0.5 }, { 0.5, 0.75, 1 } }));
	EXPECT_EQ(g.GetSelLeft(), g.get_first_item());
	EXPECT_EQ(g.GetSelRight(), g.get_last_item());
	double r, gg, b, a;
	g.get_first_item()->GetRC(&r, &gg, &b, &a);
	EXPECT_DOUBLE_EQ(r, 0.5);
	g.get_last_item()->GetLC(&r, &gg, &b, &a);
	EXPECT_DOUBLE_EQ(r, 0.5);
	ExpectConsistent(g);

	g.split_midpoint();	// both selected segments split again
	EXPECT_EQ(g.Size(), 4);
	EXPECT_EQ(g.GetSelRight(), g.get_last_item());
	ExpectConsistent(g);

	QVGradient p;
	p.create_default_gradient();
	p.split_point(1.5);
	p.split_point(-0.1);
	EXPECT_EQ(p.Size(), 1);
	p.split_point(0.2);
	EXPECT_EQ(Bounds(p), (std::vector<std::vector<double> >{
		{ 0, 0.1, 0.2 }, { 0.2, 0.6, 1 } }));
	EXPECT_EQ(p.GetSelLeft(), p.get_first_item());
	EXPECT_EQ(p.GetSelRight(), p.get_last_item());
	// Colour at the split is kept on both sides.
	ExpectColor(ColorAt(p, 0.2), 0.2, 0.2, 0.2, 1, 1e-12);

	QVGradient u;
	u.create_default_gradient();
	u.split_uniform(0);
	EXPECT_EQ(u.Size(), 1);
	u.split_uniform(4);
	ASSERT_EQ(u.Size(), 4);
	EXPECT_EQ(Bounds(u)[1], (std::vector<double>{ 0.25, 0.375, 0.5 }));
	EXPECT_EQ(u.get_first_item()->GetLeft(), 0.0);
	EXPECT_EQ(u.get_last_item()->GetRight(), 1.0);
	EXPECT_EQ(u.GetSelLeft(), u.get_first_item());
	EXPECT_EQ(u.GetSelRight(), u.get_last_item());
	u.get_first_item()->Next()->GetLC(&r, &gg, &b, &a);
	EXPECT_DOUBLE_EQ(r, 0.25);
	ExpectConsistent(u);
	// Splitting a run of several segments, each into 2.
	u.split_uniform(2);
	EXPECT_EQ(u.Size(), 8);
	ExpectConsistent(u);
}


TEST(QVGradientTest, Suppress)
{
	{	// The first segment: the next one stretches to start at 0.
		QVGradient g;
		MakeThree(g);
		g.SetSelLeft(g.get_first_item());
		g.SetSelRight(g.get_first_item());
		g.suppress();
		ASSERT_EQ(g.Size(), 2);
		EXPECT_EQ(Bounds(g)[0], (std::vector<double>{ 0, 0.25, 0.5 }));
		EXPECT_EQ(g.GetSelLeft(), g.get_first_item());
		ExpectConsistent(g);
	}
	{	// The last: the previous one stretches to end at 1.
		QVGradient g;
		MakeThree(g);
		g.SetSelLeft(g.get_last_item());
		g.SetSelRight(g.get_last_item());
		g.suppress();
		ASSERT_EQ(g.Size(), 2);
		EXPECT_EQ(Bounds(g)[1], (std::vector<double>{ 0.25, 0.625, 1 }));
		EXPECT_EQ(g.GetSelLeft(), g.get_last_item());
		ExpectConsistent(g);
	}
	{	// An inner run: the neighbours meet at its centre.
		QVGradient g;
		MakeThree(g);
		g.split_point(0.75);
		ASSERT_EQ(g.Size(), 4);
		g.SetSelLeft(g.get_first_item()->Next());
		g.SetSelRight(g.get_first_item()->Next()->Next());
		g.suppress();
		EXPECT_EQ(Bounds(g), (std::vector<std::vector<double> >{
			{ 0, 0.25, 0.5 }, { 0.5, 0.75, 1 } }));
		ExpectConsistent(g);
	}
	{	// The whole gradient stays.
		QVGradient g;
		MakeThree(g);
		g.SetSelLeft(g.get_first_item());
		g.SetSelRight(g.get_last_item());
		g.suppress();
		EXPECT_EQ(g.Size(), 3);
	}
}


TEST(QVGradientTest, FlipRecenterRedistributeReplicate)
{
	QVGradient g;
	g.create_default_gradient();
	QVGradientItem* s = g.get_first_item();
	s->SetType(GRAD_CIRCLE_INCREASING);
	s->SetColorType(GRAD_HSV_CCW);
	s->SetColor(1, 0, 0, 1, 0, 0, 1, 0.5);
	s->SetMiddle(0.3);
	g.flip();
	s = g.get_first_item();
	ASSERT_EQ(g.Size(), 1);
	EXPECT_EQ(s->GetType(), GRAD_CIRCLE_DECREASING);
	EXPECT_EQ(s->GetColorType(), GRAD_HSV_CW);
	EXPECT_DOUBLE_EQ(s->GetMiddle(), 0.7);
	double r0, g0, b0, a0, r1, g1, b1, a1;
	s->GetColor(&r0, &g0, &b0, &a0, &r1, &g1, &b1, &a1);
	EXPECT_EQ(b0, 1);
	EXPECT_EQ(a0, 0.5);
	EXPECT_EQ(r1, 1);
	EXPECT_EQ(g.GetSelLeft(), s);

	QVGradient t;
	MakeThree(t);
	t.SetSelLeft(t.get_first_item());
	t.SetSelRight(t.get_last_item());
	t.flip();
	EXPECT_EQ(Bounds(t), (std::vector<std::vector<double> >{
		{ 0, 0.25, 0.5 }, { 0.5, 0.625, 0.75 }, { 0.75, 0.875, 1 } }));
	ExpectConsistent(t);

	t.get_first_item()->SetMiddle(0.1);
	t.recenter();
	EXPECT_EQ(t.get_first_item()->GetMiddle(), 0.25);
	t.redistribute();
	EXPECT_EQ(Bounds(t)[1], (std::vector<double>{ 1.0 / 3, 0.5, 2.0 / 3 }));
	EXPECT_EQ(t.get_last_item()->GetRight(), 1.0);

	QVGradient rep;
	rep.create_default_gradient();
	rep.split_midpoint();
	rep.replicate(0);
	EXPECT_EQ(rep.Size(), 2);
	rep.replicate(3);
	ASSERT_EQ(rep.Size(), 6);
	std::vector<std::vector<double> > b = Bounds(rep);
	EXPECT_DOUBLE_EQ(b[2][0], 1.0 / 3);
	EXPECT_DOUBLE_EQ(b[3][2], 2.0 / 3);
	EXPECT_EQ(b[5][2], 1.0);
	EXPECT_EQ(rep.GetSelLeft(), rep.get_first_item());
	EXPECT_EQ(rep.GetSelRight(), rep.get_last_item());
	ExpectConsistent(rep);
}


TEST(QVGradientTest, BlendEndpoints)
{
	QVGradient g;
	MakeThree(g);
	g.SetSelLeft(g.get_first_item());
	g.SetSelRight(g.get_last_item());
	g.blend_endpoints(0, 0, 0, 0, 1, 0.5, 0.25, 1, 1, 0);
	double r0, g0, b0, a0, r1, g1, b1, a1;
	g.get_first_item()->Next()->GetColor(&r0, &g0, &b0, &a0, &r1, &g1, &b1,
		&a1);
	EXPECT_DOUBLE_EQ(r0, 0.25);
	EXPECT_DOUBLE_EQ(g1, 0.25);
	EXPECT_EQ(a0, 1.0);	// opacity untouched
	g.blend_endpoints(0, 0, 0, 0, 1, 1, 1, 1, 0, 1);
	g.get_last_item()->GetColor(&r0, &g0, &b0, &a0, &r1, &g1, &b1, &a1);
	EXPECT_DOUBLE_EQ(a0, 0.5);
	EXPECT_DOUBLE_EQ(a1, 1.0);
}


TEST(QVGradientTest, DraggingBoundariesAndRuns)
{
	QVGradient g;
	MakeThree(g);
	QVGradientItem* a = g.get_first_item();
	QVGradientItem* b = a->Next();
	QVGradientItem* c = b->Next();

	g.resize(a, b, 0.3);
	EXPECT_EQ(Bounds(g)[0], (std::vector<double>{ 0, 0.15, 0.3 }));
	EXPECT_EQ(Bounds(g)[1], (std::vector<double>{ 0.3, 0.4, 0.5 }));

	// Moving the middle segment far left stops 0.01 right of its
	// neighbour's middle.
	double applied = g.move(b, b, -1.0);
	EXPECT_DOUBLE_EQ(applied, 0.16 - 0.3);
	EXPECT_DOUBLE_EQ(b->GetLeft(), 0.16);
	EXPECT_DOUBLE_EQ(a->GetRight(), 0.16);
	EXPECT_DOUBLE_EQ(c->GetLeft(), b->GetRight());
	// The last segment keeps its right end at 1 and its middle stays inside.
	applied = g.move(c, c, 1.0);
	EXPECT_EQ(c->GetRight(), 1.0);
	EXPECT_DOUBLE_EQ(c->GetMiddle(), 0.99);

	// The left handle of b dragged to 0.1 squeezes a.
	g.compress_left(b, b, b, 0.1);
	EXPECT_DOUBLE_EQ(a->GetRight(), 0.1);
	EXPECT_DOUBLE_EQ(b->GetLeft(), 0.1);
	// The first segment has no left neighbour to squeeze.
	g.compress_left(a, a, a, 0.05);
	EXPECT_DOUBLE_EQ(a->GetLeft(), 0.05);
	ExpectConsistent(g);

	// A zero-width segment stretched by a boundary gets no NaN.
	QVGradient z;
	z.create_default_gradient();
	z.split_point_color(0.5, 0, 0, 0, 1);
	z.split_point_color(0.5, 0, 0, 0, 1);
	QVGradientItem* zero = z.get_first_item()->Next();
	ASSERT_EQ(zero->GetRight() - zero->GetLeft(), 0.0);
	z.resize(zero, zero->Next(), 0.6);
	EXPECT_EQ(Bounds(z)[1], (std::vector<double>{ 0.5, 0.55, 0.6 }));
}


TEST(QVGradientTest, SaveAndReplaceSelection)
{
	QVGradient g;
	MakeThree(g);
	g.SetSelLeft(g.get_first_item()->Next());
	g.SetSelRight(g.get_last_item());
	QVGradientItem* saved = g.save_selection();
	ASSERT_NE(saved, nullptr);
	EXPECT_EQ(saved->Prev(), nullptr);
	ASSERT_NE(saved->Next(), nullptr);
	EXPECT_EQ(saved->Next()->Next(), nullptr);
	EXPECT_EQ(g.Size(), 3);

	g.flip();
	EXPECT_NE(Bounds(g)[1][1], 0.375);
	g.replace_selection(saved);
	EXPECT_EQ(Bounds(g), (std::vector<std::vector<double> >{
		{ 0, 0.125, 0.25 }, { 0.25, 0.375, 0.5 }, { 0.5, 0.75, 1 } }));
	EXPECT_EQ(g.GetSelLeft(), saved);
	ExpectConsistent(g);

	// free_items on a segment of the list ends the list before it.
	g.free_items(g.get_first_item()->Next());
	EXPECT_EQ(g.Size(), 1);
	EXPECT_EQ(g.GetSelLeft(), nullptr);
	ExpectConsistent(g);
	g.free_items(nullptr);	// reported, not fatal
	EXPECT_EQ(g.Size(), 1);

	// A selection that is not a run leaves the gradient alone.
	QVGradient h;
	MakeThree(h);
	h.SetSelLeft(h.get_last_item());
	h.SetSelRight(h.get_first_item());
	h.flip();
	h.split_midpoint();
	h.suppress();
	EXPECT_EQ(h.save_selection(), nullptr);
	EXPECT_EQ(h.Size(), 3);
}


TEST(QVGradientTest, TruncAndCutHeadForgetDeletedSegments)
{
	QVGradient g;
	MakeThree(g);
	ColorAt(g, 0.9);	// the search hint now points at the last segment
	g.SetSelLeft(g.get_last_item());
	g.SetSelRight(g.get_last_item());
	g.Trunc();
	EXPECT_EQ(g.Size(), 2);
	EXPECT_EQ(g.GetSelLeft(), nullptr);
	EXPECT_EQ(g.get_item_at(0.4), g.get_last_item());
	g.CutHead();
	EXPECT_EQ(g.Size(), 1);
	ExpectConsistent(g);
	g.CutHead();
	EXPECT_TRUE(g.IsData());
	g.Trunc();
	EXPECT_EQ(g.Size(), 0);
}


TEST(QVGradientTest, SegmentSetters)
{
	QVGradientItem s;
	s.SetMiddle(2.0);
	EXPECT_EQ(s.GetMiddle(), 1.0);
	s.SetMiddle(-1.0);
	EXPECT_EQ(s.GetMiddle(), 0.0);
	s.SetMiddle(0.4);
	s.SetLeft(0.6);
	EXPECT_EQ(s.GetLeft(), 0.4);
	s.SetRight(0.2);
	EXPECT_EQ(s.GetRight(), 0.4);

	QVGradientItem a, b;
	QVGradientItem c(&a, &b, 0, 0.5, 1, 0, 0, 0, 1, 1, 1, 1, 1, GRAD_LINEAR,
		GRAD_RGB);
	EXPECT_TRUE(c == a);
	QVGradientItem copy(c);
	EXPECT_EQ(copy.Prev(), &a);
	copy.Copy(&c);
	EXPECT_EQ(copy.Prev(), nullptr);
	copy.SetType(GRAD_SINE);
	EXPECT_TRUE(copy != c);
}
