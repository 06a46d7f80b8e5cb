// Text on a Bézier path: archive, paint kept apart from the path's, editing
// by the placements of the last drawing, and damaged archives.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "EntityTestUtil.h"
#include "QVEnvelopColor.h"
#include "QVFontDataFreetype.h"
#include "QVVectorTextBezier.h"
#include "SpySketcher.h"
#include "TextTestUtil.h"

namespace {

// The path is straight and level, so tests can work out points on it from x alone. The placements
// live in the sketcher that drew the text, not in the entity, so a test must call Draw before it
// asks for indices or sends keys, and must pass that same sketcher.
class TextBezierTest : public WithDejaVuDefault<EntityTest> {
protected:
	// A straight path from (10, 50) to (310, 50) with the text typed in.
	std::unique_ptr<QVVectorTextBezier> Make(const char* typed)
	{
		Pt a0(10, 50), r0(110, 50), a1(310, 50);
		std::unique_ptr<QVVectorTextBezier> path(
			new QVVectorTextBezier(&a0, kId, fManager));
		path->nextPoint(&r0, 0);
		path->addPoint(&r0, 0);
		path->nextPoint(&a1, 0);
		path->addPoint(&a1, 0);
		Pt nudged = a1 + Pt(2, 2);
		path->addPoint(&nudged, 0);
		EXPECT_NE(nullptr, path->endCreationWithTol(5.0));
		// The two entries are separate sets: a[0] carries the path's paint together with the font,
		// size and direction, and a[1] carries the paint of the text. Reading them first keeps the
		// current values of fields not set below.
		attributes a[2] = {};
		path->getAttributes(a);
		std::strcpy(a[0].font, DEJAVU_SANS);
		a[1].fill_color_flag = QV_PAINT_COLOR;
		a[1].fill_color = qv_color(10, 20, 30, 255);
		a[1].stroke_color_flag = QV_PAINT_NONE;
		a[1].width = 1;
		a[1].stroke_pattern_alpha = a[1].fill_pattern_alpha = 255;
		a[0].size_h = a[0].size_v = 40;
		a[0].direction = true;
		path->setAttributes(a);
		path->beginEdit(nullptr);
		std::string text = typed;
		for (const char* p = text.c_str(); *p != '\0'; p++) {
			// The text goes in byte by byte, so typed must be ASCII; a multi-byte character would
			// arrive in pieces.
			char one[2] = { *p, 0 };
			path->insertChar(one);
		}
		path->resetBounds();
		return path;
	}

	// Draws the text so that the engine holds its placements.
	static void Draw(QVVectorTextBezier* path, SpySketcher& spy)
	{
		path->drawIn(&spy, true);
	}

	static bool Key(QVVectorTextBezier* path, QVSketcher& s, const char* bytes,
		uint32 modifiers = 0)
	{
		// keyStroke gets a writable copy. The buffer takes at most 7 bytes and the terminator.
		char copy[8] = {};
		std::strcpy(copy, bytes);
		return path->keyStroke(s, copy, modifiers);
	}
};

}	// namespace


TEST_F(TextBezierTest, ArchiveHoldsTheTypeOnceAndRestores)
{
	auto path = Make("Curve");
	QVMessage archive;
	const std::string flat = FlatArchive(path.get(), &archive);
	uint32 type = 0;
	int32 count = 0;
	ASSERT_TRUE(archive.GetInfo("object_type", &type, &count));
	// If the path part and the text part each added their own type, the count would be 2.
	EXPECT_EQ(1, count);
	int32 kind = 0;
	archive.FindInt32("object_type", &kind);
	// 11 is the type of text on a path; plain text is archived as 10.
	EXPECT_EQ(11, kind);

	std::unique_ptr<QVVectorEntity> restored = Restore(&archive);
	ASSERT_NE(nullptr, restored);
	auto* back = dynamic_cast<QVVectorTextBezier*>(restored.get());
	ASSERT_NE(nullptr, back);
	EXPECT_STREQ("Curve", back->string());
	EXPECT_EQ(5, back->Length());
	// Archiving the restored text must give the same bytes, which shows up a written key that is
	// not read back.
	EXPECT_EQ(flat, FlatArchive(back));
	// The glyph source keeps its opening size whatever the stored sizes.
	EXPECT_EQ(10.0, back->Font()->SizeH());
	EXPECT_EQ(10.0, back->Font()->SizeV());
}


TEST_F(TextBezierTest, TextFillSurvivesAPathWithoutFill)
{
	auto path = Make("Fill");
	attributes a[2] = {};
	path->getAttributes(a);
	a[0].direction = true;
	// Only the path's entry loses its fill. The entry of the text goes back as it was read, so its
	// colour from Make must survive the archive.
	a[0].fill_color_flag = QV_PAINT_NONE;
	std::strcpy(a[0].font, DEJAVU_SANS);
	path->setAttributes(a);
	QVMessage archive;
	path->ArchiveIn(&archive);
	std::unique_ptr<QVVectorEntity> restored = Restore(&archive);
	ASSERT_NE(nullptr, restored);
	auto* back = static_cast<QVVectorTextBezier*>(restored.get());
	EXPECT_EQ(QV_PAINT_COLOR, back->TextAttributes()->fill_color_flag);
	EXPECT_FALSE(back->TextAttributes()->fill_color->Value()
		!= qv_color(10, 20, 30, 255));
}


TEST_F(TextBezierTest, DrawingPlacesTheGlyphsAlongThePath)
{
	auto path = Make("abc");
	SpySketcher spy;
	Draw(path.get(), spy);
	ASSERT_GE(spy.calls.size(), 2u);
	// The path is drawn before the text, so the first and the last call tell them apart.
	EXPECT_EQ("DrawBezier", spy.calls[0].op);
	EXPECT_EQ("DrawStringPath", spy.Last().op);
	EXPECT_EQ("abc", spy.Last().text);
	EXPECT_FALSE(spy.Last().fillColor != qv_color(10, 20, 30, 255));
	// Three characters give four placements: one before each character and one after the last,
	// where the caret can also stand.
	ASSERT_EQ(4, spy.StringPath()->CountItems());
	for (int32 i = 0; i < 4; i++)
		EXPECT_NEAR(50, spy.StringPath()->ItemAt(i).y, 0.5);
}


TEST_F(TextBezierTest, IndicesFromPlacements)
{
	auto path = Make("abcd");
	SpySketcher spy;
	Draw(path.get(), spy);
	QVList<path_item>* placed = spy.StringPath();
	ASSERT_EQ(5, placed->CountItems());
	// Exactly between placements 1 and 2: the lower index.
	Pt between((placed->ItemAt(1).x + placed->ItemAt(2).x) / 2, 50);
	EXPECT_EQ(1, path->bufferIndFromPoint(spy, &between));
	// Half a unit past placement 3 and 2 units off the path is still nearest to 3.
	Pt near3(placed->ItemAt(3).x + 0.5, 52);
	EXPECT_EQ(3, path->bufferIndFromPoint(spy, &near3));
	SpySketcher none;
	// A sketcher that has drawn no text holds no placements, and the index falls back to 0.
	EXPECT_EQ(0, path->bufferIndFromPoint(none, &near3));

	// Selection quadrilaterals follow the characters.
	path->setInsertPoint(spy, &near3);
	EXPECT_EQ(4, path->selectAll(spy));
	QVList<Pt> quads(Pt(), 16);
	EXPECT_TRUE(path->getSelection(spy, &quads));
	// Four corners for each of the four selected characters.
	EXPECT_EQ(16, quads.CountItems());
}


TEST_F(TextBezierTest, KeysEditAndStayOnThePlacements)
{
	auto path = Make("abcd");
	SpySketcher spy;
	Draw(path.get(), spy);
	// Backspace at 0 without a selection reports nothing changed.
	Key(path.get(), spy, "\x01");
	// QVVectorText returns true for the same key at the same place, so the two results must not be
	// treated alike.
	EXPECT_FALSE(Key(path.get(), spy, "\x08"));
	EXPECT_STREQ("abcd", path->string());

	// A selection typed over takes the first character of the bytes.
	Key(path.get(), spy, "\x1D", 1);
	Key(path.get(), spy, "\x1D", 1);
	EXPECT_TRUE(Key(path.get(), spy, "XY"));
	EXPECT_STREQ("Xcd", path->string());

	// Invalid bytes become "?".
	Key(path.get(), spy, "\x80");
	EXPECT_STREQ("X?cd", path->string());

	// Indices are held to the last placement drawn.
	Key(path.get(), spy, "\x04");
	// The sketcher still holds the five placements of "abcd", so End may not go past index 4 until
	// the text is drawn again.
	EXPECT_LE(path->CaretIndex(), spy.StringPath()->CountItems() - 1);
	Draw(path.get(), spy);
	Key(path.get(), spy, "\x04");
	EXPECT_EQ(4, path->CaretIndex());
	EXPECT_TRUE(Key(path.get(), spy, "\x08"));
	EXPECT_STREQ("X?c", path->string());
}


TEST_F(TextBezierTest, DamagedArchivesGiveUsableTexts)
{
	auto path = Make("Text");
	struct Damage {
		const char* what;
		std::function<void(QVMessage&)> apply;
		const char* text;
	} cases[] = {
		{ "small buf_len", [](QVMessage& m) { m.ReplaceInt32("buf_len", 1); },
			"Text" },
		{ "huge buf_len", [](QVMessage& m) {
			m.ReplaceInt32("buf_len", 0x7FFFFFFF); }, "Text" },
		{ "invalid UTF-8", [](QVMessage& m) {
			// 0xC3 opens a two-byte character, but "a" cannot continue it, so it becomes "?" and
			// the "a" is kept; 0xFF is never valid. The literal is split so that "a" is not read
			// as part of the hex escape.
			m.RemoveName("text_buffer");
			m.AddString("text_buffer", "\xC3" "a\xFF"); }, "?a?" },
		{ "no font and a wild dash", [](QVMessage& m) {
			m.RemoveName("text_break_font");
			m.ReplaceInt32("text_outline_dash", -3); }, "Text" },
		{ "outline flag 2 without its keys", [](QVMessage& m) {
			m.RemoveName("text_outline_color");
			m.RemoveName("text_stroke_gradient");
			m.RemoveName("text_fill_gradient"); }, "Text" },
	};
	for (const Damage& c : cases) {
		// Every case damages a fresh archive, so the damages do not add up.
		QVMessage archive;
		path->ArchiveIn(&archive);
		c.apply(archive);
		std::unique_ptr<QVVectorEntity> restored = Restore(&archive);
		ASSERT_NE(nullptr, restored) << c.what;
		auto* back = static_cast<QVVectorTextBezier*>(restored.get());
		EXPECT_STREQ(c.text, back->string()) << c.what;
		// The capacity must exceed the byte count to leave room for the terminator, whatever
		// "buf_len" claimed.
		EXPECT_GT(back->Capacity(), int32(std::strlen(c.text))) << c.what;
		EXPECT_NE(nullptr, back->TextAttributes()->outline.gradient) << c.what;
		// The first letter of the name picks out the font and dash case, so no other case may have
		// a name starting with "n".
		if (c.what[0] == 'n') {
			EXPECT_EQ(TabDash[0], back->TextAttributes()->outline.dash);
			EXPECT_STREQ(DEJAVU_SANS, back->Font()->Name());
		}
		SpySketcher spy;
		back->resetBounds();
		back->drawIn(&spy, true);
		EXPECT_EQ("DrawStringPath", spy.Last().op) << c.what;
	}
}
