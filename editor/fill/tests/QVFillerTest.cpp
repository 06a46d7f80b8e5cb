// The fill description: defaults and printing, whole-fill copies that own
// their parts, the kind selection rule, and the pattern reference with its
// display names and bounded buffers.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "QVFiller.h"
#include "QVGradient.h"

namespace {

// Runs PrintToStream with the process's stdout redirected and returns the text. CaptureStdout and
// GetCapturedStdout must stay paired, because gtest allows one stdout capture at a time.
std::string
Printed(const qv_filler& fill)
{
	testing::internal::CaptureStdout();
	fill.PrintToStream();
	return testing::internal::GetCapturedStdout();
}


// Every field a copy must carry, compared field by field.
void
ExpectSameFill(qv_filler& a, qv_filler& b)
{
	// EXPECT failures are recorded and the comparison goes on. An ASSERT failure further down
	// leaves only this helper, so the calling test still runs its remaining lines.
	EXPECT_EQ(a.GetColor(), b.GetColor());
	EXPECT_EQ(a.usable, b.usable);
	EXPECT_EQ(a.config.color, b.config.color);
	EXPECT_EQ(a.config.gradient, b.config.gradient);
	EXPECT_EQ(a.config.pattern, b.config.pattern);
	EXPECT_EQ(a.config.brush, b.config.brush);
	EXPECT_EQ(a.color_coef, b.color_coef);
	EXPECT_EQ(a.gradient_coef, b.gradient_coef);
	EXPECT_EQ(a.pattern_coef, b.pattern_coef);
	EXPECT_EQ(a.brush_coef, b.brush_coef);

	QVGradientContainer* ga = a.GetGradientPointer();
	QVGradientContainer* gb = b.GetGradientPointer();
	EXPECT_EQ(ga->GetSx(), gb->GetSx());
	EXPECT_EQ(ga->GetEy(), gb->GetEy());
	EXPECT_EQ(ga->GetGradientType(), gb->GetGradientType());
	EXPECT_EQ(ga->GetOffset(), gb->GetOffset());
	// Two containers sharing one list would pass the value comparison below, so the addresses are
	// compared first. The stops themselves are then compared through the list's operator==.
	ASSERT_NE(ga->GetGradient(), gb->GetGradient());	// each its own list
	EXPECT_TRUE(*ga->GetGradient() == *gb->GetGradient());

	qv_pattern* pa = a.GetPatternPointer();
	qv_pattern* pb = b.GetPatternPointer();
	// A pattern without a path must copy as null, not as an empty string. With a path, the copy
	// needs the same text in a different buffer.
	if (pa->GetPathNamePointer() == nullptr)
		EXPECT_EQ(pb->GetPathNamePointer(), nullptr);
	else {
		ASSERT_NE(pb->GetPathNamePointer(), nullptr);
		EXPECT_NE(pa->GetPathNamePointer(), pb->GetPathNamePointer());
		EXPECT_STREQ(pa->GetPathNamePointer(), pb->GetPathNamePointer());
	}
	EXPECT_EQ(pa->GetRealPatternAlpha(), pb->GetRealPatternAlpha());
	EXPECT_EQ(pa->GetLockedPosition(), pb->GetLockedPosition());

	QVPencilBrushRenderer* ba = a.GetBrushPointer();
	QVPencilBrushRenderer* bb = b.GetBrushPointer();
	EXPECT_EQ(ba->PencilSize(), bb->PencilSize());
	EXPECT_EQ(ba->Hardness(), bb->Hardness());
	EXPECT_EQ(ba->Mode(), bb->Mode());
	EXPECT_EQ(ba->Color(), bb->Color());
	unsigned char* ta;
	unsigned char* tb;
	int32 wa, ha, wb, hb;
	ba->Texture(&ta, &wa, &ha);
	bb->Texture(&tb, &wb, &hb);
	EXPECT_EQ(wa, wb);
	EXPECT_EQ(ha, hb);
	if (ta != nullptr) {
		ASSERT_NE(tb, nullptr);
		EXPECT_NE(ta, tb);
		// The texture holds one byte per pixel, so width times height is its byte count: 3 by 2
		// gives 6 bytes. Casting the width first makes the product a size_t.
		EXPECT_EQ(memcmp(ta, tb, size_t(wa) * ha), 0);
	}
}

}	// namespace


TEST(QVFillerTest, NewFillIsOpaqueBlackColour)
{
	qv_filler fill;
	const std::string out = Printed(fill);
	EXPECT_NE(out.find("-- qv_filler --\n"), std::string::npos);
	EXPECT_NE(out.find("  qv_color [r=0,g=0,b=0,a=255]\n"), std::string::npos);
	EXPECT_NE(out.find("  usable [1]\n"), std::string::npos);
	EXPECT_NE(out.find("  coefs : 1.000000/0.000000/0.000000/0.000000\n"),
		std::string::npos);
	// An unset path prints as empty brackets, although the pointer itself is null, as the next
	// check shows.
	EXPECT_NE(out.find("    PatternPathName: []\n    PatternAlpha: [1.000000]\n"
		"    LockedPosition [0]\n"), std::string::npos) << out;
	EXPECT_EQ(fill.GetPatternPointer()->GetPathNamePointer(), nullptr);
	EXPECT_EQ(fill.SelectedKind(), QV_FILL_COLOR);
	ASSERT_NE(fill.GetGradientPointer()->GetGradient(), nullptr);

	// A copy from nothing is a new fill.
	qv_filler copy(nullptr);
	EXPECT_EQ(Printed(copy), out);
	ExpectSameFill(fill, copy);
}


TEST(QVFillerTest, CopyOwnsItsGradientPatternAndTexture)
{
	// The source lives on the heap so that it can be destroyed halfway through the test while the
	// copy stays in use.
	auto source = std::make_unique<qv_filler>();
	source->SetColor(qv_color(10, 20, 30, 40));
	source->usable = false;
	source->config.Set(true, false, true, false);
	source->color_coef = 0.0f;
	source->pattern_coef = 1.0f;

	QVGradientContainer gradient;
	gradient.SetGradientType(GRADIENT_RADIAL);
	gradient.SetSxSy(3, 4);
	gradient.SetExEy(30, 40);
	gradient.SetOffset(12);
	// A new list has size 1, and the split at 0.25 makes it 2. That is the size expected of the
	// copy below, so a copy that fell back to a default list would be noticed.
	gradient.GetGradient()->split_point_color(0.25, 1, 0, 0, 1);
	source->SetGradient(&gradient);
	// The container does not free its list, so the test does. Doing it right after SetGradient
	// also proves that the fill took its own copy: the fill's list is still read later.
	delete gradient.GetGradient();

	qv_pattern pattern;
	pattern.SetPathName("/boot/home/patterns/wood.tga");
	pattern.SetRealPatternAlpha(0.25f);
	pattern.SetLockedPosition(true);
	source->SetPattern(&pattern);

	QVPencilBrushRenderer brush;
	// Six distinct bytes, 3 wide and 2 high. The last one, data[5] == 6, is read again after the
	// source is gone, which shows that the whole texture was copied.
	const unsigned char texture[6] = { 1, 2, 3, 4, 5, 6 };
	brush.SetTexture(texture, 3, 2);
	brush.SetHardness(0.25);
	brush.CreatePencil(40);
	source->SetBrush(&brush);

	qv_filler copy(source.get());
	ExpectSameFill(*source, copy);
	EXPECT_EQ(copy.GetGradientPointer()->GetGradient()->Size(), 2);

	// The copy keeps everything after its source is gone (ASan watches).
	source.reset();
	EXPECT_STREQ(copy.GetPatternPointer()->GetPathNamePointer(),
		"/boot/home/patterns/wood.tga");
	EXPECT_EQ(copy.GetGradientPointer()->GetGradient()->Size(), 2);
	unsigned char* data;
	int32 w, h;
	copy.GetBrushPointer()->Texture(&data, &w, &h);
	ASSERT_NE(data, nullptr);
	EXPECT_EQ(data[5], 6);
	// The kind follows from pattern_coef being 1. That usable is false in this fill makes no
	// difference to the selection.
	EXPECT_EQ(copy.SelectedKind(), QV_FILL_PATTERN);
	EXPECT_NE(Printed(copy).find("LockedPosition [1]"), std::string::npos);

	// Null setters change nothing.
	copy.SetColor(static_cast<qv_color*>(nullptr));
	copy.SetGradient(nullptr);
	copy.SetPattern(nullptr);
	copy.SetBrush(nullptr);
	EXPECT_EQ(copy.GetColor(), qv_color(10, 20, 30, 40));
	EXPECT_EQ(copy.GetGradientPointer()->GetGradientType(), GRADIENT_RADIAL);
}


TEST(QVFillerTest, OnlyAnExactOneSelectsAndTheLastWins)
{
	struct Case {
		float color, gradient, pattern, brush;
		int32 kind;
	};
	// The coefficients rank as colour, gradient, pattern, brush, and the last one equal to 1 wins.
	// In the second row gradient and brush are both 1, so brush is chosen; in the third, pattern
	// beats colour and gradient. Values such as 0.5 or 0.999 do not count at all, and without an
	// exact 1 the result is QV_FILL_NONE.
	const Case cases[] = {
		{ 1, 0, 0, 0, QV_FILL_COLOR },
		{ 0, 1, 0, 1, QV_FILL_BRUSH },
		{ 1, 1, 1, 0, QV_FILL_PATTERN },
		{ 0.5f, 0.5f, 0.5f, 0.5f, QV_FILL_NONE },
		{ 0, 0.999f, 0, 0, QV_FILL_NONE },
		{ 0, 0, 0, 0, QV_FILL_NONE },
	};
	for (const Case& c : cases) {
		qv_filler fill;
		fill.color_coef = c.color;
		fill.gradient_coef = c.gradient;
		fill.pattern_coef = c.pattern;
		fill.brush_coef = c.brush;
		EXPECT_EQ(fill.SelectedKind(), c.kind) << c.color << c.gradient
			<< c.pattern << c.brush;
	}
}


TEST(QVFillerTest, GradientCopiesAreIndependent)
{
	qv_filler fill;
	// Each call makes a new container with a list of its own, and both belong to the caller.
	// Changing the first must therefore reach neither the second nor the fill.
	QVGradientContainer* first = fill.GetGradientCopyPointer();
	QVGradientContainer* second = fill.GetGradientCopyPointer();
	ASSERT_NE(first->GetGradient(), second->GetGradient());
	ASSERT_NE(first->GetGradient(), fill.GetGradientPointer()->GetGradient());
	first->GetGradient()->split_point_color(0.5, 0, 0, 0, 1);
	first->SetSxSy(99, 99);
	EXPECT_EQ(second->GetGradient()->Size(), 1);
	EXPECT_EQ(fill.GetGradientPointer()->GetGradient()->Size(), 1);
	EXPECT_NE(second->GetSx(), 99);
	// The list has to go before its container, since its pointer is read from the container and
	// deleting the container does not free it.
	for (QVGradientContainer* g : { first, second }) {
		delete g->GetGradient();
		delete g;
	}
}


TEST(QVFillerTest, PatternAlphaScalesAndPathlessCopiesStayPathless)
{
	qv_pattern pattern;
	// SetPatternAlpha works on a 0 to 255 scale and the real alpha on 0 to 1: 127.5 / 255 = 0.5.
	pattern.SetPatternAlpha(127.5f);
	EXPECT_FLOAT_EQ(pattern.GetRealPatternAlpha(), 0.5f);
	EXPECT_FLOAT_EQ(pattern.GetPatternAlpha(), 127.5f);

	qv_filler fill;
	// The fill starts with a path, so the null seen after SetPattern shows that a pathless pattern
	// clears the old path and does not leave it standing.
	fill.GetPatternPointer()->SetPathName("brick.tga");
	qv_pattern none;
	fill.SetPattern(&none);
	EXPECT_EQ(fill.GetPatternPointer()->GetPathNamePointer(), nullptr);
	// The buffer starts as "junk" to prove that GetPathName writes an empty string for a missing
	// path and does not leave the buffer untouched.
	char path[qv_pattern::kPathSize] = "junk";
	fill.GetPatternPointer()->GetPathName(path);
	EXPECT_STREQ(path, "");
}


TEST(QVFillerTest, DisplayNames)
{
	struct Case {
		const char* path;
		const char* name;
	};
	// The name is the part after the last slash, cut at its first dot: "wood.dark.tga" gives
	// "wood", not "wood.dark". A leading dot therefore leaves an empty name, and a null path gives
	// one as well.
	const Case cases[] = {
		{ "/boot/home/patterns/wood.dark.tga", "wood" },
		{ "brick.tga", "brick" },
		{ "/patterns/.hidden", "" },
		{ "/a/b/plain", "plain" },
		{ nullptr, "" },
	};
	for (const Case& c : cases) {
		qv_pattern pattern;
		pattern.SetPathName(c.path);
		char name[qv_pattern::kNameSize] = "junk";
		pattern.GetName(name);
		EXPECT_STREQ(name, c.name) << (c.path ? c.path : "(none)");
		// GetNamePointer returns a buffer that the caller releases with free, not delete. Even an
		// empty name gets a buffer, so the result is not null.
		char* held = pattern.GetNamePointer();
		ASSERT_NE(held, nullptr);
		EXPECT_STREQ(held, c.name);
		free(held);
	}
}


TEST(QVFillerTest, LongPathsAndNamesAreCutToTheirBuffers)
{
	// A 600-character path keeps 511 characters; a 300-character last
	// component gives a 255-character name. Exact-size heap buffers let
	// ASan catch a write past them.
	std::string path = "/" + std::string(300, 'n') + "/" + std::string(298, 'x');
	qv_pattern pattern;
	pattern.SetPathName(path.c_str());
	ASSERT_EQ(strlen(pattern.GetPathNamePointer()), 511u);
	std::unique_ptr<char[]> buffer(new char[qv_pattern::kPathSize]);
	pattern.GetPathName(buffer.get());
	EXPECT_EQ(std::string(buffer.get()), path.substr(0, 511));

	// This path has 5 + 300 + 4 = 309 characters, below the 511 limit, so it is stored whole and
	// only the name limit is at work here.
	std::string longName = "/dir/" + std::string(300, 'w') + ".tga";
	pattern.SetPathName(longName.c_str());
	std::unique_ptr<char[]> name(new char[qv_pattern::kNameSize]);
	pattern.GetName(name.get());
	EXPECT_EQ(std::string(name.get()), std::string(255, 'w'));
	// The allocated name obeys the same 255-character limit as the one written to the caller's
	// buffer.
	char* held = pattern.GetNamePointer();
	EXPECT_EQ(strlen(held), 255u);
	free(held);
}
