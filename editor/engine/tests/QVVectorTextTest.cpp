// The text entity: buffer editing and keys, word selection, box and bounds,
// drawing set-up, resizing, and the archive with its older and damaged
// forms.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "EntityTestUtil.h"
#include "QVEnvelopBool.h"
#include "QVEnvelopColor.h"
#include "QVEnvelopDouble.h"
#include "QVFontDataFreetype.h"
#include "QVVectorText.h"
#include "SpySketcher.h"
#include "TextTestUtil.h"
#include "UTFChar.h"

namespace {

// A text whose resize knob (index 4) a test can grab at `ref`, with the
// transformation centre at `centre`.
class GrabbableText : public QVVectorText {
public:
	using QVVectorText::QVVectorText;
	// Writes the state of a grabbed knob straight into the protected fields, without a hit test,
	// so a test is free to choose both the knob and the centre. The zero dragging offset means
	// that the point given to draggingTo counts as it is.
	void GrabResizeKnob(Pt ref, Pt centre)
	{
		fSelectionState = 4;
		fKnobIndex = 4;
		fEditMode = 2;
		fDraggingOffset = Pt();
		fTransCenter = centre;
		// The room must be there before item 4 is written. The count of 5 makes index 4 valid;
		// items 0 to 3 are not given positions here.
		QVPtListSetCapacity(&fKnobs, 5);
		fKnobs.items[4] = ref;
		fKnobs.count = 5;
	}
};

// Make sends its characters through keyStroke, so each text it returns has already passed through
// the editing code. Attributes fixes the paint that the tests compare with: a red outline 2 wide,
// a blue fill and a size of 24 both ways.
class TextTest : public WithDejaVuDefault<EntityTest> {
protected:
	// A text made by the tool at `at`, with the panel's attributes and the
	// given characters typed.
	template <class Kind = QVVectorText>
	std::unique_ptr<Kind> Make(const char* typed, Pt at = Pt(20, 100))
	{
		std::unique_ptr<Kind> text(new Kind(&at, kId, fManager));
		attributes a = Attributes();
		text->setAttributes(&a);
		text->beginEdit(nullptr);
		std::string valid = typed;
		int from = 0;
		for (const char* p = valid.c_str(); *p != '\0';
				p += lr_utf8_size(p)) {
			// Each key carries one whole character, up to four bytes and the terminator, so "é" is
			// typed with a single keyStroke. Advancing by lr_utf8_size keeps the loop on character
			// boundaries.
			char key[5] = {};
			std::memcpy(key, p, size_t(lr_utf8_size(p)));
			text->keyStroke(key, 0, from);
		}
		// The first call met an empty text, for which a requested font only waits, so the
		// attributes are given again now that there are characters.
		text->setAttributes(&a);
		text->resetBox();
		text->resetBounds();
		return text;
	}

	static attributes Attributes()
	{
		attributes a = {};
		a.stroke_color_flag = QV_PAINT_COLOR;
		a.stroke_color = qv_color(200, 0, 0, 255);
		a.stroke_pattern_alpha = 255;
		a.width = 2.0;
		a.fill_color_flag = QV_PAINT_COLOR;
		a.fill_color = qv_color(0, 0, 200, 255);
		a.fill_pattern_alpha = 255;
		std::strcpy(a.font, DEJAVU_SANS " DejaVu Book");
		a.size_h = 24;
		a.size_v = 24;
		a.direction = true;
		return a;
	}

	static void Key(QVVectorText* text, char key, uint32 modifiers = 0)
	{
		// Sends a single byte, which suits control keys and ASCII, and drops the reported start.
		// Tests that check the start or the result call keyStroke themselves.
		char bytes[2] = { key, 0 };
		int from = 0;
		text->keyStroke(bytes, modifiers, from);
	}

	// A point on the baseline after the first i characters.
	static Pt After(QVVectorText* text, int32 i)
	{
		// stringAt turns the character index into a pointer, and the difference of the pointers is
		// a byte count, so the prefix cannot end inside a multi-byte character.
		std::string prefix(text->string(),
			size_t(text->stringAt(text->string(), i) - text->string()));
		double w = text->Font()->StringWidth(&prefix[0], 0);
		// 20 and 100 are the default position in Make; a text made elsewhere needs other numbers.
		// The extra 0.5 puts the point just past the boundary, so i is the nearest one before it.
		return Pt(20 + w + 0.5, 100);
	}
};

}	// namespace


TEST_F(TextTest, MultiByteCharactersAreEditedWhole)
{
	auto text = Make("héllo");
	EXPECT_EQ(5, text->stringLen());
	EXPECT_EQ(6u, std::strlen(text->string()));
	// The two ends of the range may come in either order.
	EXPECT_EQ(3, text->stringLen(1, 3));
	EXPECT_EQ(3, text->stringLen(3, 1));

	// Caret after "é", then Backspace: both bytes go.
	Key(text.get(), 0x01);
	Key(text.get(), 0x1D);
	Key(text.get(), 0x1D);
	int from = 0;
	char back[2] = { 0x08, 0 };
	EXPECT_TRUE(text->keyStroke(back, 0, from));
	// The reported start is the index of the character that was removed.
	EXPECT_EQ(1, from);
	EXPECT_STREQ("hllo", text->string());
	EXPECT_EQ(4, text->Length());

	// Delete at the end and Backspace at 0 change nothing but report.
	Key(text.get(), 0x04);
	char del[2] = { 0x7F, 0 };
	EXPECT_TRUE(text->keyStroke(del, 0, from));
	Key(text.get(), 0x01);
	EXPECT_TRUE(text->keyStroke(back, 0, from));
	EXPECT_STREQ("hllo", text->string());
}


TEST_F(TextTest, BufferGrowsBeforeItFills)
{
	auto text = Make("abcdefghijklmnopqrstuv");	// 22 characters
	// The buffer doubles once the text reaches 23 bytes, when only the terminator would still fit:
	// 22 letters stay at 24, and the "w" makes it 48.
	EXPECT_EQ(24, text->Capacity());
	Key(text.get(), 'w');
	EXPECT_EQ(48, text->Capacity());
	EXPECT_STREQ("abcdefghijklmnopqrstuvw", text->string());

	auto twenty = Make("abcdefghijklmnopqrst");
	EXPECT_EQ(24, twenty->Capacity());
	int from = 0;
	// The euro sign is one character of three bytes. 20 + 3 = 23 bytes trigger the growth although
	// the length is only 21, so the limit is counted in bytes.
	char euro[] = "\xE2\x82\xAC";
	twenty->keyStroke(euro, 0, from);
	EXPECT_EQ(48, twenty->Capacity());
	EXPECT_EQ(21, twenty->Length());
}


TEST_F(TextTest, InvalidBytesFromKeysBecomeQuestionMarks)
{
	auto text = Make("ab");
	// These keys hold five stray bytes in all. The last one is a three-byte character cut short,
	// and it gives two question marks, not one.
	const char* keys[] = { "\x80", "\xC3", "\xFF", "\xE2\x82" };
	for (const char* key : keys) {
		int from = 0;
		char bytes[5] = {};
		std::strcpy(bytes, key);
		text->keyStroke(bytes, 0, from);
	}
	// One "?" per stray byte.
	EXPECT_STREQ("ab?????", text->string());
	EXPECT_EQ(7, text->Length());
}


TEST_F(TextTest, AClickPutsTheCaretAtTheNearestBoundaryBeforeIt)
{
	// Glyphs of very different widths, and a multi-byte one.
	auto text = Make("Wil jMm fi.WWii AV\xC3\xA9mw");
	const int32 length = text->stringLen();
	// The loop includes length itself, so the boundary after the last character is tested too.
	for (int32 at = 0; at <= length; at++) {
		Pt p = After(text.get(), at);
		EXPECT_EQ(at, text->bufferIndFromPoint(&p)) << at;
	}
	// Points beyond either end are held to the text: left of x = 20 gives 0, and far to the right
	// gives the length.
	Pt before(-50, 100);
	EXPECT_EQ(0, text->bufferIndFromPoint(&before));
	Pt beyond(After(text.get(), length).x + 200, 100);
	EXPECT_EQ(length, text->bufferIndFromPoint(&beyond));
}


TEST_F(TextTest, WordSelectionStopsAtSpaces)
{
	// at is the boundary clicked; lo and hi are the ends of the selection. At 2 in "ab cd" the
	// character that follows is the space, so the space alone is selected, 2 to 3. At 5 nothing
	// follows, and the last word, 3 to 5, is taken.
	struct Case {
		const char* text;
		int32 at;
		int32 lo;
		int32 hi;
	} cases[] = {
		{ "ab cd", 3, 3, 5 },
		{ "ab cd", 2, 2, 3 },
		{ "ab cd", 5, 3, 5 },
		{ "abc", 1, 0, 3 },
	};
	for (const Case& c : cases) {
		auto text = Make(c.text);
		Pt p = After(text.get(), c.at);
		// Checked first, so that a wrong index from the click is not mistaken for a fault of the
		// word selection.
		ASSERT_EQ(c.at, text->bufferIndFromPoint(&p)) << c.text << c.at;
		text->selectWordAtPoint(&p);
		// The test does not fix which end holds the caret and which the anchor, so the two are
		// ordered before comparing.
		EXPECT_EQ(c.lo, std::min(text->CaretIndex(), text->AnchorIndex()))
			<< c.text << c.at;
		EXPECT_EQ(c.hi, std::max(text->CaretIndex(), text->AnchorIndex()))
			<< c.text << c.at;
	}
}


TEST_F(TextTest, NavigationKeysAndSelections)
{
	auto text = Make("hello world");
	// Shift+arrows move the anchor, Shift+Home then moves the caret.
	Key(text.get(), 0x04);
	// Two Shift+Left take the anchor from 11 to 9 while the caret stays at 11. Code that needs the
	// start of a selection must therefore take the smaller of the two.
	Key(text.get(), 0x1C, 1);
	Key(text.get(), 0x1C, 1);
	EXPECT_EQ(11, text->CaretIndex());
	EXPECT_EQ(9, text->AnchorIndex());
	Key(text.get(), 0x01, 1);
	EXPECT_EQ(0, text->CaretIndex());
	EXPECT_EQ(9, text->AnchorIndex());

	// Page Up selects all, Page Down puts the caret at the end.
	Key(text.get(), 0x0B);
	EXPECT_EQ(0, text->CaretIndex());
	EXPECT_EQ(11, text->AnchorIndex());
	Key(text.get(), 0x0C);
	EXPECT_EQ(11, text->CaretIndex());
	EXPECT_EQ(11, text->AnchorIndex());
	// Arrows across the writing direction do nothing.
	Key(text.get(), 0x1E);
	EXPECT_EQ(11, text->CaretIndex());

	// Typing over a selection replaces it and reports its start.
	Key(text.get(), 0x01);
	// Two Shift+Right select "he", and the J takes the place of both letters.
	Key(text.get(), 0x1D, 1);
	Key(text.get(), 0x1D, 1);
	int from = 0;
	char key[] = "J";
	EXPECT_TRUE(text->keyStroke(key, 0, from));
	EXPECT_EQ(0, from);
	EXPECT_STREQ("Jllo world", text->string());
}


TEST_F(TextTest, EmptyTextHasABoxToClick)
{
	Pt at(20, 100);
	QVVectorText text(&at, kId, fManager);
	attributes a = Attributes();
	text.setAttributes(&a);
	text.resetBox();
	text.resetBounds();
	QVRect<double> box;
	text.getBox(&box);
	// With no characters the box is still 4 units wide, measured from the position of the text.
	EXPECT_DOUBLE_EQ(20 + 4.0, box.right);
	QVRect<double> frame = text.Font()->GetBoundingBox("", at, 0);
	QVRect<double> bounds;
	text.getBounds(&bounds);
	// The margin around the empty frame is 4 on each side, where a text with characters gets half
	// its outline width.
	EXPECT_DOUBLE_EQ(frame.left - 4, bounds.left);
	EXPECT_DOUBLE_EQ(frame.top - 4, bounds.top);
	EXPECT_DOUBLE_EQ(frame.right + 4, bounds.right);
	EXPECT_DOUBLE_EQ(frame.bottom + 4, bounds.bottom);
	// An empty text ends no creation; the requested font waits.
	EXPECT_EQ(nullptr, text.endCreationWithTol(5.0));
	attributes back = {};
	text.getAttributes(&back);
	EXPECT_STREQ(a.font, back.font);

	SpySketcher spy;
	text.drawIn(&spy, true);
	EXPECT_TRUE(spy.calls.empty());
	// The sketcher is given the font even though nothing is drawn.
	EXPECT_EQ(text.Font(), spy.FontData());
}


TEST_F(TextTest, BoundsExceedTheGlyphsByHalfTheOutline)
{
	auto text = Make("Hello");
	QVRect<double> frame = text->Font()->GetBoundingBox("Hello", Pt(20, 100), 0);
	QVRect<double> bounds;
	text->getBounds(&bounds);
	// Attributes sets an outline 2.0 wide, and half of it lies outside the glyphs, hence 1.0.
	EXPECT_NEAR(frame.left - 1.0, bounds.left, 1e-9);
	EXPECT_NEAR(frame.right + 1.0, bounds.right, 1e-9);
	EXPECT_NEAR(frame.top - 1.0, bounds.top, 1e-9);
}


TEST_F(TextTest, QuickDrawingUsesPlainPaint)
{
	auto text = Make("Hi");
	SpySketcher spy;
	// With false the text's own paint is set aside for a black fill and a white outline 1 wide.
	// The second drawing, with true, shows that the stored colours and width were left alone.
	text->drawIn(&spy, false);
	ASSERT_EQ(1u, spy.calls.size());
	const SketchCall& c = spy.Last();
	EXPECT_EQ("DrawString", c.op);
	EXPECT_EQ(QV_STYLE_COLOR, c.fillStyle);
	EXPECT_FALSE(c.fillColor != qv_color(0, 0, 0, 255));
	EXPECT_EQ(QV_STYLE_COLOR, c.strokeStyle);
	EXPECT_FALSE(c.strokeColor != qv_color(255, 255, 255, 255));
	EXPECT_NEAR(1.0, c.width, 1e-3);
	EXPECT_EQ(nullptr, c.dash);
	EXPECT_TRUE(c.closed);
	EXPECT_PT(Pt(20, 100), c.points[0]);

	SpySketcher final;
	text->drawIn(&final, true);
	EXPECT_FALSE(final.Last().fillColor != qv_color(0, 0, 200, 255));
	EXPECT_FALSE(final.Last().strokeColor != qv_color(200, 0, 0, 255));
	EXPECT_NEAR(2.0, final.Last().width, 1e-3);
	EXPECT_EQ(qv_cap_mode(4), final.Last().capIn);
	EXPECT_EQ(qv_join_mode(3), final.Last().join);
}


TEST_F(TextTest, ResizeByItsKnobKeepsAxesWithoutAFactor)
{
	// The resize knob grabbed with the transformation centre at t; the
	// grabbed reference point r = (120, 100).
	struct Case {
		Pt centre;
		Pt to;
		double h;
		double v;
	} cases[] = {
		{ Pt(60, 50), Pt(180, 150), 48, 48 },		// twice as far: twice
		{ Pt(60, 100), Pt(180, 150), 48, 24 },		// r on the centre's line
		{ Pt(60, 50), Pt(61, 150), 24, 48 },		// under 2 units: kept
		{ Pt(60, 50), Pt(0, 150), 24, 48 },		// across the centre: kept
	};
	for (const Case& c : cases) {
		auto text = Make<GrabbableText>("Hello");
		text->GrabResizeKnob(Pt(120, 100), c.centre);
		Pt to = c.to;
		text->draggingTo(&to, 0);
		attributes a = {};
		text->getAttributes(&a);
		EXPECT_DOUBLE_EQ(c.h, a.size_h) << c.to.x << "," << c.to.y;
		EXPECT_DOUBLE_EQ(c.v, a.size_v) << c.to.x << "," << c.to.y;
		EXPECT_FALSE(text->WriteMode());
	}
}


TEST_F(TextTest, ArchiveRoundTripWritesEveryKeyOnce)
{
	auto text = Make("Hello, wörld");
	attributes a = Attributes();
	// A dash other than the first entry is used, so falling back to the default would show. The
	// archive keeps an index, and reading must turn it into the same TabDash entry again.
	a.dash = TabDash[2];
	text->setAttributes(&a);
	QVMessage archive;
	const std::string flat = FlatArchive(text.get(), &archive);

	const char* keys[] = { "object_type", "buf_len", "text_buffer",
		"horizontal_size", "vertical_size", "text_direction",
		"text_break_rotation", "glob_rot_angle", "glob_rot_center_x",
		"glob_rot_center_y", "horizontal_flip", "vertical_flip", "spacing",
		"shearing", "text_break_font", "outline_color_flag", "outline_color",
		"outline_pattern_name", "outline_pattern_alpha",
		"outline_pattern_lock", "stroke_gradient", "outline_width",
		"outline_dash", "fill_color_flag", "fill_color", "fill_pattern_name",
		"fill_pattern_alpha", "fill_pattern_lock", "fill_gradient" };
	// GetInfo counts the values under a key, so a key written by two layers of the class would
	// show as 2.
	for (const char* key : keys) {
		uint32 type;
		int32 count = 0;
		ASSERT_TRUE(archive.GetInfo(key, &type, &count)) << key;
		EXPECT_EQ(1, count) << key;
	}
	int32 type = 0;
	archive.FindInt32("object_type", &type);
	EXPECT_EQ(10, type);

	std::unique_ptr<QVVectorEntity> restored = Restore(&archive);
	ASSERT_NE(nullptr, restored);
	auto* back = dynamic_cast<QVVectorText*>(restored.get());
	ASSERT_NE(nullptr, back);
	EXPECT_STREQ("Hello, wörld", back->string());
	// 12 characters, although the "ö" makes it 13 bytes.
	EXPECT_EQ(12, back->Length());
	EXPECT_EQ(TabDash[2], back->TextAttributes()->outline.dash);
	EXPECT_EQ(flat, FlatArchive(back));
}


TEST_F(TextTest, OlderSizeKeysAreAccepted)
{
	auto text = Make("Hi");
	struct Case {
		bool single;
		bool pair;
		double h;
		double v;
	} cases[] = {
		{ true, false, 30, 30 },
		{ true, true, 12, 18 },
	};
	for (const Case& c : cases) {
		QVMessage archive;
		text->ArchiveIn(&archive);
		// Taking away "horizontal_size" alone is enough to make the reader use the older keys:
		// "vertical_size" is still there with 24, yet the expected heights are 30 and 18. When
		// both older forms are present, the pair wins over the single size.
		archive.RemoveName("horizontal_size");
		if (c.single)
			archive.AddDouble("text_break_size", 30);
		if (c.pair) {
			archive.AddDouble("text_break_size_h", 12);
			archive.AddDouble("text_break_size_v", 18);
		}
		QVVectorText back(&archive, kId, fManager);
		attributes a = {};
		back.getAttributes(&a);
		EXPECT_DOUBLE_EQ(c.h, a.size_h);
		EXPECT_DOUBLE_EQ(c.v, a.size_v);
	}
}


TEST_F(TextTest, DamagedArchivesGiveUsableTexts)
{
	auto text = Make("Hello");
	// Archives the sound text anew for each damage and calls the archive constructor directly, so
	// the result is a QVVectorText whatever the damage did.
	auto make = [&](const std::function<void(QVMessage&)>& damage) {
		QVMessage archive;
		text->ArchiveIn(&archive);
		damage(archive);
		return std::unique_ptr<QVVectorText>(
			new QVVectorText(&archive, kId, fManager));
	};

	// "buf_len" too small, negative or huge: the text still fits.
	for (int32 length : { 2, -7, 0x7FFFFFFF }) {
		auto back = make([&](QVMessage& m) {
			m.ReplaceInt32("buf_len", length);
		});
		EXPECT_STREQ("Hello", back->string());
		// Five letters and the terminator need 6 bytes. Typing one more character then shows that
		// the buffer can really be edited and still grows when needed.
		EXPECT_GE(back->Capacity(), 6);
		Key(back.get(), 'x');
		EXPECT_EQ(6, back->stringLen());
	}

	// Invalid UTF-8 becomes "?".
	auto bad = make([](QVMessage& m) {
		m.RemoveName("text_buffer");
		// 0x80 cannot start a character, and 0xC3 at the end lacks its second byte, so each
		// becomes "?". The literal is split because "b" would otherwise count as a hex digit.
		m.AddString("text_buffer", "a\x80" "b\xC3");
	});
	EXPECT_STREQ("a?b?", bad->string());
	EXPECT_EQ(4, bad->Length());

	// No font: the default; a dash index out of range: solid; outline flag
	// 2 without its keys: default paint.
	auto bare = make([](QVMessage& m) {
		m.RemoveName("text_break_font");
		m.ReplaceInt32("outline_dash", 40);
		m.RemoveName("outline_color");
		m.RemoveName("stroke_gradient");
		m.RemoveName("outline_pattern_alpha");
		m.RemoveName("fill_gradient");
		// The flag is stored as an int16, so it is removed and added again with its own type
		// rather than replaced as an int32.
		int16 none = QV_PAINT_NONE;
		m.RemoveName("outline_color_flag");
		m.AddInt16("outline_color_flag", none);
	});
	EXPECT_STREQ(DEJAVU_SANS, bare->Font()->Name());
	EXPECT_EQ(TabDash[0], bare->TextAttributes()->outline.dash);
	// The paint envelopes must exist even when their keys are gone and the flag asks for no paint.
	EXPECT_NE(nullptr, bare->TextAttributes()->outline.color);
	EXPECT_NE(nullptr, bare->TextAttributes()->outline.gradient);
	EXPECT_NE(nullptr, bare->TextAttributes()->fill_gradient);
	attributes a = {};
	bare->getAttributes(&a);
	SpySketcher spy;
	bare->resetBounds();
	bare->drawIn(&spy, true);
	EXPECT_EQ(1u, spy.calls.size());

	// Nothing but the type.
	QVMessage empty;
	// With every other key absent the string is empty rather than null, and drawing it makes no
	// calls.
	empty.AddInt32("object_type", 10);
	QVVectorText nothing(&empty, kId, fManager);
	EXPECT_STREQ("", nothing.string());
	nothing.resetBounds();
	SpySketcher none;
	nothing.drawIn(&none, true);
	EXPECT_TRUE(none.calls.empty());
}
