// Layer effects: the kernel, the blur, the outline, what each effect draws
// around an opaque square, and the archive of the parameters.
#include <gtest/gtest.h>

#include <vector>

#include "QVEffectLayer.h"
#include "QVMessage.h"

namespace {

// An effect layer whose content is one opaque square.
class Square : public QVEffectLayer {
public:
	Square(QVRect<int32> rect, uint32 color)
		: QVEffectLayer(1u), fRect(rect), fColor(color) {}

	// The square is no child layer, so its rectangle is united with the base frame here.
	QVRect<int32> Frame() override
		{ return qv_frame_union(QVEffectLayer::Frame(), fRect); }

	// The content is painted between the two effect passes, so the before bitmap ends up beneath
	// the square and the after bitmap on top of it.
	void ComposeLayer(QVBitmap* target, QVRect<int32> rect) override
	{
		ComposeBeforeEffect(target, rect, 0);
		QVRect<int32> area = fRect & rect;
		// Right and bottom edges belong to a rectangle, hence the <=. If the square and rect do
		// not meet, area is invalid and no row is written.
		for (int32 y = area.top; area.IsValid() && y <= area.bottom; y++)
			target->SetPixelAt(y, area.left, area.PixelWidth(), fColor, 0);
		ComposeAfterEffect(target, rect, 0);
	}

private:
	QVRect<int32> fRect;
	uint32 fColor;
};

uint32
PixelOf(QVBitmap* bitmap, int32 x, int32 y)
{
	// The zero start makes a coordinate for which GetLineAt stores nothing read as transparent;
	// tests also probe points outside a bitmap's frame.
	uint32 pixel = 0;
	bitmap->GetLineAt(y, x, x, false, &pixel);
	return pixel;
}

// Edges are inclusive: 20 to 39 is 20 pixels each way.
const QVRect<int32> kSquare(20, 20, 39, 39);


TEST(QVEffectLayerTest, KernelLengthFollowsTheClampedRadius)
{
	QVEffectLayer layer(1u);
	// The fraction is dropped: 4.7 becomes 4, the kernel has 2 x 4 + 1 = 9 entries and its peak
	// sits at index 4.
	layer.SetRadius(4.7f);
	EXPECT_EQ(9, layer.KernelLength());
	EXPECT_FLOAT_EQ(4.0f, layer.Radius());
	EXPECT_EQ(255, layer.Kernel()[4]);
	EXPECT_EQ(0, layer.Kernel()[0]);
	EXPECT_EQ(layer.Kernel()[3], layer.Kernel()[5]);
	EXPECT_LT(layer.Kernel()[2], layer.Kernel()[3]);

	// The radius is capped at 255, which gives 2 x 255 + 1 = 511 entries with the peak at index
	// 255.
	layer.SetRadius(300.0f);
	EXPECT_EQ(511, layer.KernelLength());
	EXPECT_EQ(255, layer.Kernel()[255]);
	EXPECT_EQ(0, layer.Kernel()[0]);
	EXPECT_EQ(0, layer.Kernel()[510]);
}


TEST(QVEffectLayerTest, LinePassRenormalisesAtTheEnds)
{
	QVEffectLayer layer(1u);
	layer.SetRadius(3.0f);
	std::vector<uint8> line(10, 200);
	std::vector<uint8> out(10, 0);
	// With radius 3 the kernel hangs over the line at the three values next to either end.
	// Dividing by the full kernel weight there would darken them, so a constant line of 200 has to
	// come out as 200 throughout.
	layer.Blur8Inner(line.data(), out.data(), 10);
	for (uint8 value : out)
		EXPECT_EQ(200, value);

	// A single bright value spreads symmetrically.
	std::vector<uint8> spike(9, 0);
	spike[4] = 255;
	layer.Blur8Inner(spike.data(), out.data(), 9);
	EXPECT_EQ(out[3], out[5]);
	EXPECT_GT(out[4], out[3]);
}


TEST(QVEffectLayerTest, RadiusBelowOneLeavesThePlane)
{
	QVEffectLayer layer(1u);
	// Zero, a fraction that truncates to 0 and a negative radius all have to leave the six values,
	// passed as 3 by 2, untouched.
	for (float radius : {0.0f, 0.6f, -3.0f}) {
		layer.SetRadius(radius);
		std::vector<uint8> plane = {0, 255, 0, 255, 128, 7};
		std::vector<uint8> copy = plane;
		layer.Blur8(plane.data(), 3, 2);
		EXPECT_EQ(copy, plane) << radius;
	}
}


TEST(QVEffectLayerTest, MaskZeroGivesEmptyCaches)
{
	Square layer(kSquare, 0xff0000ff);
	// Enabling alone selects no effect, because the mask is still 0. Both bitmaps can still be
	// asked for their frames, which are invalid.
	layer.SetEffectEnable(true);
	EXPECT_FALSE(layer.BeforeEffectBitmap()->Frame().IsValid());
	EXPECT_FALSE(layer.AfterEffectBitmap()->Frame().IsValid());
	EXPECT_FALSE(QVEffectLayer(1u).SetFiltersOn());
	EXPECT_FALSE(QVEffectLayer(1u).SetFiltersOff(true));
}


TEST(QVEffectLayerTest, DefaultOutlineIsABlackRingTwoWide)
{
	Square layer(kSquare, 0xff0000ff);
	QVMessage outline(uint32(0));
	// Only the flag is stored, so width and colour come from the layer's defaults.
	outline.AddInt32("_pr_flags", QV_EFFECT_OUTLINE);
	layer.SetEffectProperties(&outline);
	layer.SetEffectEnable(true);
	QVBitmap* before = layer.BeforeEffectBitmap();
	// Two pixels are added on each side: 20 - 2 = 18 and 39 + 2 = 41. The corner pixel (41, 41) is
	// filled too, so the ring is not rounded.
	EXPECT_EQ(QVRect<int32>(18, 18, 41, 41), before->Frame());
	EXPECT_EQ(0xff000000u, PixelOf(before, 18, 30));
	EXPECT_EQ(0xff000000u, PixelOf(before, 19, 30));
	EXPECT_EQ(0u, PixelOf(before, 17, 30));
	EXPECT_EQ(0xff000000u, PixelOf(before, 41, 41));
	EXPECT_EQ(2, layer.EffectRadius());

	QVBitmap target(nullptr, QV_RGBA_COLOR_SPACE);
	layer.ComposeLayer(&target, QVRect<int32>(0, 0, 60, 60));
	EXPECT_EQ(0xff000000u, PixelOf(&target, 19, 19));
	EXPECT_EQ(0xff0000ffu, PixelOf(&target, 20, 20));
}


TEST(QVEffectLayerTest, ShadowShowsOnlyOutsideOpaqueContent)
{
	Square layer(kSquare, 0xff00ff00);
	layer.SetProcessMask(QV_EFFECT_OUTER_SHADOW);
	layer.SetOuterShadowParam(2.0f, 6, 6, 256, 0xff000000);
	layer.SetEffectEnable(true);
	// The reach is the offset plus the blur: 6 + 2 = 8.
	EXPECT_EQ(8, layer.EffectRadius());
	QVBitmap target(nullptr, QV_RGBA_COLOR_SPACE);
	layer.ComposeLayer(&target, QVRect<int32>(0, 0, 80, 80));
	// Inside the content the content wins; below right the shadow shows.
	EXPECT_EQ(0xff00ff00u, PixelOf(&target, 38, 38));
	// The shadow square covers 26 to 45, so (43, 43) lies outside the content, which ends at 39,
	// but well within the shadow. Its alpha is therefore close to full, and its colour bits are
	// those of black.
	uint32 shadow = PixelOf(&target, 43, 43);
	EXPECT_EQ(0u, shadow & 0x00ffffff);
	EXPECT_GT(shadow >> 24, 200u);
	EXPECT_EQ(0u, PixelOf(&target, 5, 5));
}


TEST(QVEffectLayerTest, BlurZeroGivesAHardShadow)
{
	Square layer(kSquare, 0xff00ff00);
	layer.SetProcessMask(QV_EFFECT_OUTER_SHADOW);
	layer.SetOuterShadowParam(0.0f, 4, 4, 256, 0xff000000);
	layer.SetEffectEnable(true);
	QVBitmap* before = layer.BeforeEffectBitmap();
	// Without blur the shadow is the square moved by 4: 20 + 4 = 24 to 39 + 4 = 43. Column 44 is
	// already empty.
	EXPECT_EQ(QVRect<int32>(24, 24, 43, 43), before->Frame());
	// Full strength is 255 x 255 x 256 >> 16, that is 254.
	EXPECT_EQ(0xfe000000u, PixelOf(before, 43, 43));
	EXPECT_EQ(0u, PixelOf(before, 44, 43));
}


TEST(QVEffectLayerTest, InnerEffectsStayInsideTheContent)
{
	Square layer(kSquare, 0xffffffff);
	layer.SetProcessMask(QV_EFFECT_INNER_SHADOW | QV_EFFECT_INNER_GLOW);
	// Moved by 2, the content covers 22 to 41, so columns and rows 20 and 21 are the uncovered
	// band. (20, 30) lies in it, (30, 30) does not.
	layer.SetInnerShadowParam(0.0f, 2, 2, 256, 0xff000000);
	layer.SetInnerGlowParam(0.0f, 512, 0xffff0000);
	layer.SetEffectEnable(true);
	QVBitmap* after = layer.AfterEffectBitmap();
	// Blur 0: nothing floods the content; the inner shadow shows only in the
	// two-pixel band that the shifted content leaves uncovered.
	EXPECT_EQ(kSquare & QVRect<int32>(20, 20, 39, 39),
		after->Frame() & kSquare);
	EXPECT_EQ(0xfe000000u, PixelOf(after, 20, 30));
	EXPECT_EQ(0u, PixelOf(after, 30, 30));
	EXPECT_EQ(0u, PixelOf(after, 10, 10));
}


TEST(QVEffectLayerTest, EmbossOffsetOneDrawsNothing)
{
	// An offset of one in either direction yields no relief at all, even with blur 3 and intensity
	// 256.
	for (int32 offset : {1, -1}) {
		Square layer(kSquare, 0xff808080);
		layer.SetProcessMask(QV_EFFECT_EMBOSS);
		layer.SetEmbossParam(3.0f, offset, offset, 256, 0xffffffff,
			0xff000000, 0);
		layer.SetEffectEnable(true);
		EXPECT_FALSE(layer.AfterEffectBitmap()->Frame().IsValid());
	}
	// A real offset draws highlights and shades; type 3 draws nothing.
	Square embossed(kSquare, 0xff808080);
	embossed.SetProcessMask(QV_EFFECT_EMBOSS);
	embossed.SetEmbossParam(3.0f, 4, 4, 256, 0xffffffff, 0xff000000, 0);
	embossed.SetEffectEnable(true);
	EXPECT_TRUE(embossed.AfterEffectBitmap()->Frame().IsValid());
	Square none(kSquare, 0xff808080);
	// The outline is switched on as well, to show that type 3 silences only the emboss: the after
	// bitmap is empty while the before bitmap still holds the ring.
	none.SetProcessMask(QV_EFFECT_EMBOSS | QV_EFFECT_OUTLINE);
	none.SetEmbossParam(3.0f, 4, 4, 256, 0xffffffff, 0xff000000, 3);
	none.SetEffectEnable(true);
	EXPECT_FALSE(none.AfterEffectBitmap()->Frame().IsValid());
	EXPECT_TRUE(none.BeforeEffectBitmap()->Frame().IsValid());
}


TEST(QVEffectLayerTest, HugeIntensityDoesNotWrap)
{
	Square layer(kSquare, 0xff00ff00);
	layer.SetProcessMask(QV_EFFECT_OUTER_GLOW);
	// 255 x 255 x 100000 is about 6.5 billion, more than 32 bits hold. The product has to be
	// formed without wrapping and then limited to 255.
	layer.SetOuterGlowParam(0.0f, 100000, 0xffffffff);
	layer.SetEffectEnable(true);
	EXPECT_EQ(0xffffffffu, PixelOf(layer.BeforeEffectBitmap(), 30, 30));

	Square negative(kSquare, 0xff00ff00);
	negative.SetProcessMask(QV_EFFECT_OUTER_GLOW);
	// 255 x 255 x -70000 also leaves the signed 32-bit range. A negative intensity has to count as
	// no glow, not wrap round to a visible one.
	negative.SetOuterGlowParam(0.0f, -70000, 0xffffffff);
	negative.SetEffectEnable(true);
	EXPECT_FALSE(negative.BeforeEffectBitmap()->Frame().IsValid());
}


TEST(QVEffectLayerTest, ArchiveRestoresEveryParameterBitForBit)
{
	QVEffectLayer layer(3u);
	// Mask and colours use the top bit and some offsets are negative, so a lost sign or a narrowed
	// value would show up.
	layer.SetProcessMask(0x80000083u);
	layer.SetGaussBlurParam(2.25f);
	layer.SetOuterShadowParam(1.5f, -3, 7, 300, 0x80112233u);
	layer.SetInnerShadowParam(0.125f, 9, -9, 12, 0x01020304u);
	layer.SetOuterGlowParam(17.0f, 600, 0xfffefdfcu);
	layer.SetInnerGlowParam(31.5f, 1, 0x00000001u);
	layer.SetEmbossParam(7.75f, 24, -24, 77, 0x12345678u, 0x87654321u, 2);
	QVMessage archive(uint32(0));
	layer.Archive(&archive, true);

	QVEffectLayer restored(&archive);
	QVMessage again(uint32(0));
	restored.Archive(&again, true);
	// Archiving the restored layer again and comparing the flattened bytes covers all archived
	// fields, including those not read back one by one below. The sizes must agree first.
	ASSERT_EQ(archive.FlattenedSize(), again.FlattenedSize());
	std::vector<char> a(size_t(archive.FlattenedSize()));
	std::vector<char> b(size_t(again.FlattenedSize()));
	archive.Flatten(a.data(), nullptr);
	again.Flatten(b.data(), nullptr);
	EXPECT_EQ(a, b);
	EXPECT_EQ(0x80000083u, restored.ProcessMask());
	EXPECT_EQ(0x87654321u, restored.EmbossLowColor());
	EXPECT_FLOAT_EQ(0.125f, restored.InnerShadowBlur());

	// Keys of another type leave the defaults.
	QVMessage wrong(uint32(0));
	// An offset stored as a float and a radius stored as a string are ignored, not converted, so
	// the defaults 4 and 6 remain.
	wrong.AddFloat("_os_offx", 5.0f);
	wrong.AddString("_og_radius", "big");
	QVEffectLayer defaults(&wrong);
	EXPECT_EQ(4, defaults.OuterShadowOffsetX());
	EXPECT_FLOAT_EQ(6.0f, defaults.OuterGlowBlur());
}


TEST(QVEffectLayerTest, SwitchingOffKeepsTheCaches)
{
	Square layer(kSquare, 0xff00ff00);
	layer.SetProcessMask(QV_EFFECT_OUTER_GLOW);
	layer.SetEffectEnable(true);
	QVRect<int32> frame = layer.BeforeEffectBitmap()->Frame();
	EXPECT_TRUE(layer.SetFiltersOff(true));
	EXPECT_FALSE(layer.IsEffectEnabled());
	// While the effects are off the layer reports no reach, though the bitmap keeps its frame.
	// Switched on again, it reports the default glow blur of 6.
	EXPECT_EQ(0, layer.EffectRadius());
	EXPECT_EQ(frame, layer.BeforeEffectBitmap()->Frame());
	EXPECT_TRUE(layer.SetFiltersOn());
	EXPECT_EQ(6, layer.EffectRadius());
}

}	// namespace
