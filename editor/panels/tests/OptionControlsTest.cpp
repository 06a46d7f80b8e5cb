// The tool inspector's option controls and their pickers: the option
// message of each kind, loading, clamping, ignored kinds, the live updates
// of edited objects, and the font list built from the font cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Message.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "QVCheckBox.h"
#include "QVComboListItem.h"
#include "QVCycle.h"
#include "QVDash.h"
#include "QVFiller.h"
#include "QVFillerInspectorContainer.h"
#include "QVFontCache.h"
#include "QVLabel.h"
#include "QVListView.h"
#include "QVMessage.h"
#include "QVOptionControlBitmaps.h"
#include "QVOptionControlFactory.h"
#include "QVOptionControlMaker.h"
#include "QVOptionControlText.h"
#include "QVOptionControlVector.h"
#include "QVOptionFontPicker.h"
#include "QVOptionPickers.h"
#include "QVSpinBox.h"
#include "QVTabGroup.h"
#include "QVString.h"
#include "QVStringSlider.h"

namespace {

// A font cache answering a fixed list of records.
class ListedFonts : public QVFontCache {
public:
	struct Record {
		std::string path, name, family, style;
	};

	explicit ListedFonts(std::vector<Record> records)
		:
		fRecords(std::move(records))
	{
	}

	// Counting also rewinds the cursor, so a caller has to count before it fetches. A second
	// picker built on the same cache then starts from the first record again.
	int32 CountFonts() override
	{
		fNext = 0;
		return int32(fRecords.size());
	}

	void GetNextFont(char* path, char* name, char* family, char* style)
		override
	{
		// The index is not checked, so callers must stop after the number CountFonts gave them.
		// The increment leaves the cursor on the next record.
		const Record& record = fRecords[fNext++];
		// The caller's four buffers must each hold QV_FONT_CACHE_STRING bytes. A longer text is
		// cut to one byte less and still ends in a null, which matters for the 3000-character
		// names used further down.
		snprintf(path, QV_FONT_CACHE_STRING, "%s", record.path.c_str());
		snprintf(name, QV_FONT_CACHE_STRING, "%s", record.name.c_str());
		snprintf(family, QV_FONT_CACHE_STRING, "%s", record.family.c_str());
		snprintf(style, QV_FONT_CACHE_STRING, "%s", record.style.c_str());
	}

private:
	std::vector<Record> fRecords;
	size_t fNext = 0;
};

// Option messages refer to their paints by pointer, so they are released through the control's own
// free function and not by a plain delete. Holding them in OptionMessage does this on each way out
// of a test, failed assertions included.
struct MessageDeleter {
	void operator()(QVMessage* message) const
	{
		QVOptionControl::FreeOptionMessage(message);
	}
};
typedef std::unique_ptr<QVMessage, MessageDeleter> OptionMessage;

// Walks the fields of any type by index until GetInfo fails, keeping the message's own order.
// Tests compare the whole list, so an added, dropped or moved field shows up as a difference.
std::vector<std::string>
field_names(const QVMessage& message)
{
	std::vector<std::string> names;
	char* name = nullptr;
	uint32 type = 0;
	int32 count = 0;
	for (int32 i = 0; message.GetInfo('ANYT', i, &name, &type, &count); i++)
		names.push_back(name);
	return names;
}

// Gives the paint the message itself points to, not a copy. Writing through the result changes
// what a control loads from that message later, and the pointer is of use only while the message
// lives.
qv_filler*
paint(const QVMessage& message, const char* name)
{
	void* pointer = nullptr;
	EXPECT_TRUE(message.FindPointer(name, &pointer)) << name;
	return static_cast<qv_filler*>(pointer);
}

float
float_of(const QVMessage& message, const char* name)
{
	float value = -1;
	EXPECT_TRUE(message.FindFloat(name, &value)) << name;
	return value;
}

class OptionControlsTest : public PlatformTest {
protected:
	void SetUp() override
	{
		PlatformTest::SetUp();
		// mkdtemp writes the unique ending over the X's, so this has to be a writable array and
		// not a pointer to a literal.
		char pattern[] = "/tmp/option-controls-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		fRoot = pattern;
		PathMapping::SetRootForTesting(fRoot.c_str());
		// The predefined dashes sit in a global table that outlives a single test, so they are
		// made only while entry 1 is still empty.
		if (TabDash[1] == nullptr)
			QVDash::InitPredefDash();
		// Allocated with new because Quit, called in TearDown, deletes the looper itself. The
		// catcher is added before Run, so it is in place when the message loop starts.
		fLooper = new BLooper("catcher looper");
		fCatcher = new MessageCatcher();
		fLooper->AddHandler(fCatcher);
		fLooper->Run();
	}

	void TearDown() override
	{
		// Quit needs the looper locked. The catcher is deleted only after this, when no loop is
		// left that could still hand it a message.
		if (fLooper->Lock())
			fLooper->Quit();
		delete fCatcher;
		PathMapping::SetRootForTesting(nullptr);
		// With an error code passed in, remove_all reports a failure there and does not throw, so
		// a leftover directory cannot fail a test.
		std::error_code ignored;
		std::filesystem::remove_all(fRoot, ignored);
		PlatformTest::TearDown();
	}

	// Sets the code the gadget reports with and sends its reports to the catcher. Tests call this
	// late, after their setup, so that a following Caught shows the reports of the step under
	// test.
	void Catch(QVControl* gadget, uint32 what)
	{
		gadget->SetMessage(what);
		gadget->SetTarget(fCatcher, fLooper);
	}

	// Reports travel through the looper's queue, so the looper is synced before the list is read.
	// Without that, an expected report might not have arrived yet and a check for no reports would
	// prove nothing.
	std::vector<uint32> Caught()
	{
		SyncLooper(fLooper);
		return fCatcher->Whats();
	}

	// Calls the handler directly on the test's thread, with no looper or window between. The
	// handler has finished when this returns; only what it reports in turn goes through the
	// catcher's looper.
	static void Send(BHandler* handler, uint32 what)
	{
		BMessage message(what);
		handler->MessageReceived(&message);
	}

	// The two Serif records are kept apart by Sans, so grouping cannot depend on neighbours. The
	// last three have neither family nor style, which forces the picker to derive both.
	static std::unique_ptr<ListedFonts> TwoFamilies()
	{
		return std::make_unique<ListedFonts>(std::vector<ListedFonts::Record>{
			{"/fonts/Serif.ttf", "Serif.ttf", "Serif", "Roman"},
			{"/fonts/Sans.ttf", "Sans.ttf", "Sans", "Book"},
			{"/fonts/SerifB.ttf", "SerifB.ttf", "Serif", "Bold"},
			{"/fonts/KATACANA.TTF", "KATACANA.TTF", "", ""},
			{"/fonts/ABC.ttf", "ABC.ttf", "", ""},
			{"/fonts/ABC2.ttf", "ABC2.ttf", "", ""},
		});
	}

	std::string fRoot;
	BLooper* fLooper = nullptr;
	MessageCatcher* fCatcher = nullptr;
};


// A message's fields in order with their values: numbers, true/false, the
// dash as null or dash, a paint as off, black, colour or brush, a string as
// "str".
std::string
describe(const QVMessage& message)
{
	std::string text;
	for (const std::string& name : field_names(message)) {
		const char* field = name.c_str();
		std::string value;
		const char* string = nullptr;
		int32 number = 0;
		float real = 0;
		bool flag = false;
		void* pointer = nullptr;
		// The typed finds are tried one after another and the first that succeeds decides the
		// text. A field of none of these five types ends up as "?".
		if (message.FindInt32(field, &number)) {
			value = std::to_string(number);
		} else if (message.FindFloat(field, &real)) {
			char buffer[32];
			// %g drops trailing zeros, so a width of 1.0 reads "1" and the expected texts can stay
			// short.
			snprintf(buffer, sizeof(buffer), "%g", real);
			value = buffer;
		} else if (message.FindBool(field, &flag)) {
			value = flag ? "true" : "false";
		} else if (message.FindString(field, &string)) {
			value = "str";
		} else if (message.FindPointer(field, &pointer)) {
			qv_filler* paint = static_cast<qv_filler*>(pointer);
			// The name is tested before anything is read through the paint pointer: a dash is a
			// QVDash, so looking at its paint members would read the wrong type.
			if (name == "Dash")
				value = pointer == nullptr ? "null" : "dash";
			else if (paint == nullptr)
				value = "null";
			else if (!paint->usable)
				value = "off";
			else if (paint->SelectedKind() == QV_FILL_BRUSH)
				value = "brush";
			else if (paint->SelectedKind() == QV_FILL_COLOR) {
				const qv_color color = paint->GetColor();
				// Black needs all three channels at 0 and full alpha; a half-transparent black,
				// such as 0, 0, 0 with alpha 128, counts as "colour".
				value = color.R() + color.G() + color.B() == 0
					&& color.A() == 255 ? "black" : "colour";
			} else
				value = "other";
		} else {
			value = "?";
		}
		text += (text.empty() ? "" : " ") + name + "=" + value;
	}
	return text;
}


// Every kind's new control: its title and the option message new objects
// of its tool get, fields in order.
TEST_F(OptionControlsTest, NewControlsGiveTheDefaults)
{
	// Each text is matched whole against describe, so it fixes the names, the order and the
	// starting values together. A new field in a control's message needs its row changed too.
	const struct {
		QVOptionControlKind kind;
		const char* title;
		const char* message;
	} cases[] = {
		{QVOptionControlKind::kMarqueeSelection, "Selection Inspector",
			"feather=0 antialias=true"},
		{QVOptionControlKind::kBitmap, "Bitmap Inspector",
			"what=3000 _interpolation=true"},
		{QVOptionControlKind::k3D, "3D Inspector",
			"what=2000 _x_env=0 _y_env=0 _z_env=0"},
		{QVOptionControlKind::kBitmapBrush, "Bitmap brush tool Inspector",
			"what=1000 Stroke=brush"},
		{QVOptionControlKind::kVectorLine, "Line tool Inspector",
			"what=0 Stroke=black Width=1 Cap1=4 Cap2=4 Dash=null"},
		{QVOptionControlKind::kVectorBezier, "Bezier Tool Inspector",
			"what=1 Stroke=black Fill=off Width=1 Cap1=4 Cap2=4 Dash=null"},
		{QVOptionControlKind::kVectorRectangle, "Rectangle Tool Inspector",
			"what=2 Stroke=black Fill=off Width=1 Join=3 Dash=null"},
		{QVOptionControlKind::kVectorCircle, "Circle Tool Inspector",
			"what=3 Stroke=black Fill=off Width=1 Dash=null"},
		{QVOptionControlKind::kVectorPolyLine, "Polyline tool Inspector",
			"what=4 Stroke=black Fill=off Width=1 Cap1=4 Cap2=4 Join=3 "
			"Dash=null"},
		{QVOptionControlKind::kVectorArc, "Arc Tool Inspector",
			"what=5 Stroke=black Fill=off Width=1 Cap1=4 Cap2=4 Dash=null"},
		{QVOptionControlKind::kVectorText, "Text Tool Inspector",
			"Direction=true what=6 Stroke=off Fill=black Width=1 "
			"FontPathName=str FontSize1=30 FontSize2=30 Spacing=0 "
			"Shearing=0 FlipH=false FlipV=false Dash=null"},
		{QVOptionControlKind::kVectorFreeHand, "Freehand Tool Inspector",
			"what=7 Stroke=black Fill=off Width=1 Cap1=4 Cap2=4 Dash=null"},
		{QVOptionControlKind::kVectorRoundRect,
			"Vector round rectangle Inspector",
			"what=8 Stroke=black Fill=off Width=1 Rx=4 Ry=4 Dash=null"},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.title);
		// The second argument is null for all kinds, the text kind included; its message must
		// still carry a FontPathName string.
		std::unique_ptr<QVOptionControl> control(
			qv_make_option_control(test.kind, nullptr));
		ASSERT_NE(control, nullptr);
		EXPECT_TRUE(control->IsValid());
		EXPECT_STREQ(test.title, control->Title());
		OptionMessage message(control->GetOptionMessage());
		EXPECT_EQ(uint32('opti'), message->what);
		EXPECT_EQ(test.message, describe(*message));
		// Every message holds paints of its own.
		OptionMessage again(control->GetOptionMessage());
		// Both messages are alive here, so different addresses mean separate paints and not memory
		// used again. Kinds without one of the two fields, such as the line with no Fill, skip
		// that name.
		for (const char* item : {"Stroke", "Fill"}) {
			if (message->HasPointer(item))
				EXPECT_NE(paint(*message, item), paint(*again, item)) << item;
		}
	}
}


TEST_F(OptionControlsTest, RoundRectangleMessageAndClamping)
{
	QVOptionControlVectorRoundRect control;
	EXPECT_STREQ("Vector round rectangle Inspector", control.Title());
	OptionMessage fresh(control.GetOptionMessage());
	EXPECT_EQ((std::vector<std::string>{"what", "Stroke", "Fill", "Width",
		"Rx", "Ry", "Dash"}), field_names(*fresh));
	qv_filler* stroke = paint(*fresh, "Stroke");
	EXPECT_TRUE(stroke->usable);
	EXPECT_EQ(1.0f, stroke->color_coef);
	qv_color black = stroke->GetColor();
	EXPECT_EQ(0, black.R());
	EXPECT_EQ(255, black.A());
	EXPECT_FALSE(paint(*fresh, "Fill")->usable);

	// Values beyond the sliders' bounds load as the bounds, and a dash
	// equal to a predefined one is shown as that one.
	const struct {
		float loaded;
		// The bounds seen here are 1 and 50: 0 comes back as 1 and 75 as 50, while 12 passes
		// unchanged. The row with 12 has to stay last, because the hidden-stroke check below
		// expects that width.
		float shown;
	} rows[] = {{0, 1}, {75, 50}, {12, 12}};
	for (const auto& row : rows) {
		// Starting from the control's own message keeps the kind matching, so only the three
		// replaced numbers differ from what it already holds.
		OptionMessage load(control.GetOptionMessage());
		load->ReplaceFloat("Width", row.loaded);
		load->ReplaceFloat("Rx", row.loaded);
		load->ReplaceFloat("Ry", row.loaded);
		control.SetOptionMessage(load.get());
		OptionMessage read(control.GetOptionMessage());
		EXPECT_EQ(row.shown, float_of(*read, "Width"));
		EXPECT_EQ(row.shown, float_of(*read, "Rx"));
		EXPECT_EQ(row.shown, float_of(*read, "Ry"));
	}

	// A switched-off stroke hides the stroke settings but the message
	// still carries them; the radii stay.
	OptionMessage off(control.GetOptionMessage());
	// The paint is changed in place inside the message. Both the switch and the colour share are
	// cleared, while absent stays as it was, which is what separates "switched off" from "no
	// kind".
	paint(*off, "Stroke")->usable = false;
	paint(*off, "Stroke")->color_coef = 0;
	control.SetOptionMessage(off.get());
	EXPECT_TRUE(control.StrokeSettings()->IsHidden());
	EXPECT_FALSE(control.XRadiusSlider()->IsHidden());
	OptionMessage hidden(control.GetOptionMessage());
	EXPECT_EQ(12.0f, float_of(*hidden, "Width"));
	EXPECT_TRUE(hidden->HasPointer("Dash"));
	EXPECT_FALSE(paint(*hidden, "Stroke")->absent);

	// A stroke of no kind at all goes back as one of no kind, not as one
	// switched off.
	paint(*off, "Stroke")->absent = true;
	// The paint is still unusable from the step above, so this load differs from the previous one
	// in the absent mark alone.
	control.SetOptionMessage(off.get());
	OptionMessage kindless(control.GetOptionMessage());
	EXPECT_FALSE(paint(*kindless, "Stroke")->usable);
	EXPECT_TRUE(paint(*kindless, "Stroke")->absent);
}


TEST_F(OptionControlsTest, VectorControlsLoadOnlyTheirOwnKind)
{
	QVOptionControlVectorArc arc;
	QVOptionControlVectorRectangle rectangle;
	// This message says what=2 and the arc's own kind is 5, so the width of 9 must not get
	// through. The null load after it must change nothing either.
	OptionMessage other(rectangle.GetOptionMessage());
	other->ReplaceFloat("Width", 9);
	arc.SetOptionMessage(other.get());
	arc.SetOptionMessage(nullptr);
	OptionMessage unchanged(arc.GetOptionMessage());
	EXPECT_EQ(1.0f, float_of(*unchanged, "Width"));

	// A loaded object's settings are what the next object gets.
	QVDash copy(*TabDash[4]);
	OptionMessage own(arc.GetOptionMessage());
	own->ReplaceFloat("Width", 7);
	own->ReplaceInt32("Cap1", 2);
	own->ReplacePointer("Dash", &copy);
	arc.SetOptionMessage(own.get());
	OptionMessage next(arc.GetOptionMessage());
	EXPECT_EQ(7.0f, float_of(*next, "Width"));
	int32 cap = 0;
	EXPECT_TRUE(next->FindInt32("Cap1", &cap));
	EXPECT_EQ(2, cap);
	void* dash = nullptr;
	EXPECT_TRUE(next->FindPointer("Dash", &dash));
	EXPECT_EQ(TabDash[4], dash);

	QVOptionControlVectorLine line;
	OptionMessage lineMessage(line.GetOptionMessage());
	EXPECT_FALSE(lineMessage->HasPointer("Fill"));
	// A line has no fill, which leaves it with a single tab.
	EXPECT_EQ(1, line.TabGroup()->CountTabs());
}


TEST_F(OptionControlsTest, PickersStartSetAndReport)
{
	QVOptionControlVectorCaps caps;
	QVOptionControlVectorJoin join;
	QVOptionControlDash dash;
	EXPECT_EQ(QV_BUTT_CAP, caps.GetCap1());
	EXPECT_EQ(QV_BUTT_CAP, caps.GetCap2());
	EXPECT_EQ(QV_BEVEL_JOIN, join.GetJoin());
	EXPECT_EQ(nullptr, dash.GetDash());

	caps.SetCap1(2);
	EXPECT_EQ(QV_ROUND_CAP, caps.GetCap1());
	EXPECT_EQ(QV_BUTT_CAP, caps.GetCap2());
	// The caps in use here are 2 (round) and 4 (butt). The values 1 and 3 are joins, and 0 and 12
	// are neither; each must leave the cap as it was instead of falling back to something else.
	for (int32 bad : {0, 1, 3, 12})
		caps.SetCap2(bad);
	EXPECT_EQ(QV_BUTT_CAP, caps.GetCap2());
	// Values on both sides of the range are ignored and the bevel stays. The miter set afterwards
	// shows that the setter does take a proper value.
	join.SetJoin(7);
	join.SetJoin(-1);
	EXPECT_EQ(QV_BEVEL_JOIN, join.GetJoin());
	join.SetJoin(1);
	EXPECT_EQ(QV_MITER_JOIN, join.GetJoin());

	QVDash equal(*TabDash[4]);
	ASSERT_NE(&equal, TabDash[4]);
	dash.SetDash(&equal);
	// Rows of the chooser and entries of TabDash share their numbering, so the fourth dash is row
	// 4.
	EXPECT_EQ(4, dash.Chooser()->CurrentSelection());
	EXPECT_EQ(TabDash[4], dash.GetDash());
	QVList<double> lengths(0.0);
	lengths.AddItem(1.5);
	lengths.AddItem(99);
	// A pattern of 1.5 and 99 equals no predefined dash, so the picker keeps entry 4. Null is
	// different: it is a real choice, meaning no dash, and replaces the selection.
	QVDash unknown(lengths);
	dash.SetDash(&unknown);
	EXPECT_EQ(TabDash[4], dash.GetDash());
	dash.SetDash(nullptr);
	EXPECT_EQ(nullptr, dash.GetDash());

	// A chooser's change sends the picker's own message once; moving it
	// from code sends nothing.
	Catch(&dash, 3);
	Catch(&caps, 3);
	dash.Chooser()->SetCurrentSelection(2);
	EXPECT_TRUE(Caught().empty());
	// Code 1 is what the picker takes as its chooser's change, and it answers with the 3 set by
	// Catch. The caps picker reports to the same catcher, so a single entry also shows that it
	// kept quiet.
	Send(&dash, 1);
	EXPECT_EQ(std::vector<uint32>{3}, Caught());
}


TEST_F(OptionControlsTest, TextControlMessageAndLoading)
{
	std::unique_ptr<ListedFonts> fonts = TwoFamilies();
	QVOptionControlVectorText text(fonts.get());
	OptionMessage fresh(text.GetOptionMessage());
	EXPECT_EQ((std::vector<std::string>{"Direction", "what", "Stroke", "Fill",
		"Width", "FontPathName", "FontSize1", "FontSize2", "Spacing",
		"Shearing", "FlipH", "FlipV", "Dash"}), field_names(*fresh));
	const char* font = nullptr;
	ASSERT_TRUE(fresh->FindString("FontPathName", &font));
	// The joined name is path, family and style with spaces between. With nothing chosen yet, the
	// first row of the list is the one given.
	EXPECT_STREQ("/fonts/Serif.ttf Serif Roman", font);
	EXPECT_FALSE(paint(*fresh, "Stroke")->usable);
	EXPECT_TRUE(paint(*fresh, "Fill")->usable);
	EXPECT_TRUE(text.StrokeSettings()->IsHidden());

	OptionMessage load(text.GetOptionMessage());
	load->RemoveName("Spacing");
	load->ReplaceBool("Direction", false);
	load->ReplaceBool("FlipH", true);
	load->ReplaceString("FontPathName", "/fonts/Sans.ttf Sans Book");
	// The other size is still 30, so the two now differ and loading has to untick the link, as
	// checked below.
	load->ReplaceFloat("FontSize2", 31);
	text.SetOptionMessage(load.get());
	EXPECT_TRUE(text.FlipHBox()->Value());
	EXPECT_FALSE(text.FlipVBox()->Value());
	EXPECT_FALSE(text.FontPicker()->Link()->Value());
	OptionMessage read(text.GetOptionMessage());
	bool direction = true;
	EXPECT_TRUE(read->FindBool("Direction", &direction));
	EXPECT_FALSE(direction);
	// A new text control gives a spacing of 0, but a loaded message without the field sets 100.
	// The two defaults are separate and must not be merged.
	EXPECT_EQ(100.0f, float_of(*read, "Spacing"));
	ASSERT_TRUE(read->FindString("FontPathName", &font));
	EXPECT_STREQ("/fonts/Sans.ttf Sans Book", font);

	// Another kind is ignored; a live size update ticks the link and
	// reports nothing.
	OptionMessage curve(text.GetOptionMessage());
	// Kind 9 is text on a curve, while this control answers to 6 only, so the width of 30 is
	// dropped.
	curve->ReplaceInt32("what", 9);
	curve->ReplaceFloat("Width", 30);
	text.SetOptionMessage(curve.get());
	OptionMessage after(text.GetOptionMessage());
	EXPECT_EQ(1.0f, float_of(*after, "Width"));
	Catch(&text, 3);
	// Both sizes arrive as 12, and since they are equal the link, unticked by the 30 and 31 loaded
	// before, comes on again. The catcher is already attached, so any report caused by the update
	// would be seen.
	BMessage live('hoo1');
	live.AddFloat("FontSize1", 12);
	live.AddFloat("FontSize2", 12);
	text.MessageReceived(&live);
	EXPECT_EQ(12.0f, text.FontPicker()->GetFontSize1());
	EXPECT_EQ(12.0f, text.FontPicker()->GetFontSize2());
	EXPECT_TRUE(text.FontPicker()->Link()->Value());
	EXPECT_TRUE(Caught().empty());
}


// The text-on-curve control: its message carries the curve's fields (whose
// paints go with the message), and its switch shows one object's pages.
TEST_F(OptionControlsTest, TextOnCurveMessageAndObjectSwitch)
{
	std::unique_ptr<ListedFonts> fonts = TwoFamilies();
	QVOptionControlVectorTextBezier control(fonts.get());
	EXPECT_STREQ("Text on Bezier Tool Inspector", control.Title());
	OptionMessage message(control.GetOptionMessage());
	EXPECT_EQ((std::vector<std::string>{"what", "Stroke", "Fill", "Width",
		"FontPathName", "FontSize1", "FlipH", "FlipV", "Dash", "Stroke_bez",
		"Fill_bez", "Width_bez", "Cap1_bez", "Cap2_bez", "Dash_bez"}),
		field_names(*message));
	int32 what = 0;
	EXPECT_TRUE(message->FindInt32("what", &what));
	EXPECT_EQ(9, what);
	EXPECT_EQ(4.0f, float_of(*message, "Width_bez"));
	EXPECT_TRUE(paint(*message, "Stroke_bez")->usable);

	EXPECT_FALSE(control.TextGroup()->IsHidden());
	EXPECT_TRUE(control.Page(2)->IsHidden());
	control.ObjectSwitch()->SetCurrentSelection(1);
	// Moving the switch from code sends nothing, so its change is delivered by hand as code 12.
	// The control then hides the text pages and also moves the tab selection to page 2, since the
	// old tab belongs to a hidden page.
	Send(&control, 12);
	EXPECT_TRUE(control.TextGroup()->IsHidden());
	EXPECT_TRUE(control.Page(0)->IsHidden());
	EXPECT_FALSE(control.Page(2)->IsHidden());
	EXPECT_FALSE(control.Page(3)->IsHidden());
	EXPECT_EQ(2, control.TabGroup()->CurrentSelection());
}


TEST_F(OptionControlsTest, FontListGroupsFamiliesAndDerivesNames)
{
	std::unique_ptr<ListedFonts> fonts = TwoFamilies();
	QVOptionControlFontPicker picker(fonts.get());
	QVListView* list = picker.FontList()->ListView();
	// Serif (with its Bold child), Sans, Kata, Abc, Abc2.
	ASSERT_EQ(5, list->CountItems());
	auto row = [&](int32 i) {
		return dynamic_cast<QVCustomFontItem*>(list->ItemAt(i));
	};
	EXPECT_STREQ("Serif", row(0)->FontName());
	EXPECT_STREQ("Roman", row(0)->FontStyle());
	ASSERT_TRUE(row(0)->ChildItemPresent());
	EXPECT_STREQ("Bold", dynamic_cast<QVCustomFontItem*>(
		row(0)->ChildItem())->FontStyle());
	EXPECT_TRUE(row(0)->Collapsable());
	EXPECT_FALSE(row(1)->Collapsable());
	// With no family given, the row's name comes from the file name: the ending is dropped and
	// capitals are lowered after the first letter, so ABC.ttf reads Abc. An empty style reads
	// Regular.
	EXPECT_STREQ("Kata", row(2)->FontName());
	EXPECT_STREQ("Regular", row(2)->FontStyle());
	EXPECT_STREQ("Abc", row(3)->FontName());
	EXPECT_STREQ("Abc2", row(4)->FontName());

	// The family search goes on from its last hit and wraps once.
	QVCustomFontItem* found = nullptr;
	EXPECT_EQ(3, picker.SearchFontName("Abc", &found));
	EXPECT_EQ(row(3), found);
	// Sans is row 1 and the last hit was row 3, so it is found only by wrapping round to the top.
	// A failed search also sets the item to null, so no old hit is left behind.
	EXPECT_EQ(1, picker.SearchFontName("Sans", &found));
	EXPECT_EQ(-1, picker.SearchFontName("Mono", &found));
	EXPECT_EQ(nullptr, found);
	EXPECT_EQ(-1, picker.SearchFontName("", &found));

	// The chosen row round-trips through its joined name; unknown names
	// keep it.
	picker.SetFontPath("/fonts/ABC.ttf");
	char* chosen = picker.GetFontPath();
	EXPECT_STREQ("/fonts/ABC.ttf Abc Regular", chosen);
	picker.SetFontPath("/fonts/Missing.ttf Missing Regular");
	picker.SetFontPath(chosen);
	char* again = picker.GetFontPath();
	EXPECT_STREQ(chosen, again);
	free(chosen);
	free(again);
}


TEST_F(OptionControlsTest, FontRowsCutLongTextsAndSizesLink)
{
	const std::string longName(3000, 'x');
	ListedFonts fonts({{"/" + longName, "a.ttf", longName, longName}});
	QVOptionControlFontPicker picker(&fonts);
	QVCustomFontItem* row
		= dynamic_cast<QVCustomFontItem*>(picker.FontList()->ListItem());
	ASSERT_NE(row, nullptr);
	// Row texts are limited to 1023 characters, and the joined name has the same limit as a whole,
	// not for each of its parts.
	EXPECT_EQ(1023u, strlen(row->TTfFileName()));
	EXPECT_EQ(1023u, strlen(row->FontName()));
	char* joined = picker.GetFontPath();
	EXPECT_EQ(1023u, strlen(joined));
	free(joined);

	Catch(&picker, 3);
	picker.SizeH()->SetValue(40);
	// With the link on, code 2 copies the first size to the second and the picker reports once.
	// With it off, the same code leaves the second size at 40 although the first is 50.
	Send(&picker, 2);
	EXPECT_EQ(40.0f, picker.GetFontSize2());
	EXPECT_EQ(std::vector<uint32>{3}, Caught());
	picker.Link()->SetValue(false);
	picker.SizeH()->SetValue(50);
	Send(&picker, 2);
	EXPECT_EQ(40.0f, picker.GetFontSize2());
	picker.SetFontSize1(30);
	picker.SetFontSize2(30);
	// CheckLink sets the box from the sizes alone: 30 and 30 tick it, 30 and 31 untick it.
	picker.CheckLink();
	EXPECT_TRUE(picker.Link()->Value());
	picker.SetFontSize2(31);
	picker.CheckLink();
	EXPECT_FALSE(picker.Link()->Value());
}


TEST_F(OptionControlsTest, SelectionBrush3DAndBitmapControls)
{
	QVOptionControlMarqueeSelection selection;
	const struct {
		const char* typed;
		int32 feather;
	} feathers[] = {{"0", 0}, {"", 0}, {"12", 12},
		{"99999999999999999999", 2147483647}, {"2147483648", 2147483647}};
	for (const auto& row : feathers) {
		selection.FeatherEntry()->SetText(row.typed, false);
		OptionMessage message(selection.GetOptionMessage());
		int32 feather = -1;
		EXPECT_TRUE(message->FindInt32("feather", &feather));
		EXPECT_EQ(row.feather, feather) << row.typed;
		EXPECT_FALSE(message->HasInt32("what"));
		bool antialias = false;
		EXPECT_TRUE(message->FindBool("antialias", &antialias));
		EXPECT_TRUE(antialias);
	}

	QVOptionControlBitmap bitmap;
	const struct {
		int32 frames;
		const char* label;
	} frames[] = {{5, "Animation: 5 frames"}, {1, "Still image"}};
	for (const auto& row : frames) {
		QVMessage message('opti');
		message.AddInt32("what", 3000);
		message.AddInt32("_count_images", row.frames);
		message.AddBool("_interpolation", false);
		bitmap.SetOptionMessage(&message);
		EXPECT_STREQ(row.label, bitmap.FramesLabel()->Label());
		EXPECT_FALSE(bitmap.InterpolationBox()->Value());
	}
	QVMessage threeD('opti');
	threeD.AddInt32("what", 2000);
	threeD.AddBool("_interpolation", true);
	// Kind 2000 is not the bitmap's 3000, so the true in this message is ignored and the box stays
	// off, as the rows above left it.
	bitmap.SetOptionMessage(&threeD);
	EXPECT_FALSE(bitmap.InterpolationBox()->Value());

	QVOptionControl3D control;
	threeD.AddFloat("_x_env", 10);
	threeD.AddFloat("_y_env", -20);
	// The two smaller angles load as given; 6000 lies beyond the upper bound and comes back as
	// 5000.
	threeD.AddFloat("_z_env", 6000);
	threeD.AddInt32("_count_faces", 480);
	control.SetOptionMessage(&threeD);
	EXPECT_STREQ("480 faces", control.FacesLabel()->Label());
	OptionMessage rotations(control.GetOptionMessage());
	EXPECT_EQ(10.0f, float_of(*rotations, "_x_env"));
	EXPECT_EQ(-20.0f, float_of(*rotations, "_y_env"));
	EXPECT_EQ(5000.0f, float_of(*rotations, "_z_env"));
	Catch(&control, 3);
	BMessage live('hoo2');
	// A live update may carry only some of the fields. The y rotation and the face count are taken
	// from it, and the control must not report them as changes made by the user.
	live.AddFloat("_y_env", 45);
	live.AddInt32("_count_faces", 12);
	control.MessageReceived(&live);
	EXPECT_EQ(45.0f, control.Rotation(1)->Value());
	EXPECT_STREQ("12 faces", control.FacesLabel()->Label());
	EXPECT_TRUE(Caught().empty());

	// A loaded brush is what the next painting gets.
	QVOptionControlBitmapBrush brush;
	OptionMessage own(brush.GetOptionMessage());
	EXPECT_EQ(1.0f, paint(*own, "Stroke")->brush_coef);
	// Changes the paint held by the message, not the control's. The red of 17 must come back in a
	// new message once the control has loaded this one.
	paint(*own, "Stroke")->SetColor(qv_color(17, 0, 0, 255));
	brush.SetOptionMessage(own.get());
	OptionMessage next(brush.GetOptionMessage());
	EXPECT_EQ(17, paint(*next, "Stroke")->GetColor().R());
}


TEST_F(OptionControlsTest, PlaceholdersAndPaintsOnCurveMessages)
{
	QVOptionControlNotImplemented empty("");
	EXPECT_STREQ(" Inspector", empty.Title());
	EXPECT_FALSE(empty.IsValid());
	// Even a control that is not valid gives a real message with the usual code and no fields, so
	// callers need no null check for it.
	OptionMessage message(empty.GetOptionMessage());
	EXPECT_EQ(uint32('opti'), message->what);
	EXPECT_TRUE(message->IsEmpty());
	QVOptionControlBad bad;
	EXPECT_FALSE(bad.IsValid());
	EXPECT_STREQ("\nBad tool value\n  Inspector", bad.Title());
	// Code 3 without a window reports nothing and does not fail.
	Send(&empty, 3);
}

}	// namespace
