// The vector object's option messages: the items of each kind, the fixed
// values a kind implies, paints to fill descriptions and back, and 'gOPT'
// then 'sOPT' keeping every setting.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LayerTestSupport.h"
#include "QVDash.h"
#include "QVFiller.h"
#include "QVFontDataFreetype.h"
#include "QVGradient.h"
#include "QVGradientContainer.h"
#include "QVMessage.h"
#include "QVOptionControl.h"
#include "QVRasterLayer.h"
#include "QVUserLayer.h"
#include "QVVectorEntity.h"

using layer_test::TestRoot;

namespace {

typedef QVPoint<double> Pt;

#define DEJAVU_SANS "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

// The names of the message's items, in order.
std::vector<std::string>
item_names(QVMessage* message)
{
	std::vector<std::string> names;
	char* name = nullptr;
	uint32 type = 0;
	int32 count = 0;
	// GetInfo is asked for index 0, 1, 2 and so on under the any-type code until it reports no
	// further item. Each name is copied into a std::string, so the result does not depend on the
	// message staying alive.
	for (int32 i = 0; message->GetInfo(uint32('ANYT'), i, &name, &type, &count);
			i++) {
		names.push_back(name);
	}
	return names;
}

// Call this only after the last use of the message: its "Stroke" and "Fill" pointers still hold
// the old addresses afterwards but no longer point to live descriptions.
void
free_fillers(QVMessage* message)
{
	// The message itself is the caller's (on the stack); only its fill
	// descriptions go.
	QVMessage* copy = new QVMessage(*message);
	QVOptionControl::FreeOptionMessage(copy);
}

// Expects an array of two records, since kind 9 uses both paint groups. The gradient is fetched
// and deleted before its container, as it can't be reached once the container is gone. The stroke
// and fill containers must be distinct objects, or one would be deleted twice.
void
free_gradients(attributes* record)
{
	for (int32 i = 0; i < 2; i++) {
		for (QVGradientContainer* g : {record[i].stroke_gradient,
				record[i].fill_gradient}) {
			if (g != nullptr) {
				delete g->GetGradient();
				delete g;
			}
		}
		// Cleared so that a second call on the same records finds nothing to delete.
		record[i].stroke_gradient = record[i].fill_gradient = nullptr;
	}
}

TEST(QVVectorOptionsTest, ItemsOfEachKind)
{
	const struct {
		int32 kind;
		std::vector<std::string> items;
	} cases[] = {
		{0, {"what", "Stroke", "Width", "Cap1", "Cap2", "Dash"}},
		{1, {"what", "Stroke", "Fill", "Width", "Cap1", "Cap2", "Dash"}},
		{2, {"what", "Stroke", "Fill", "Width", "Join", "Dash"}},
		{3, {"what", "Stroke", "Fill", "Width", "Dash"}},
		{4, {"what", "Stroke", "Fill", "Width", "Cap1", "Cap2", "Join",
			"Dash"}},
		{5, {"what", "Stroke", "Fill", "Width", "Cap1", "Cap2", "Dash"}},
		{6, {"what", "Stroke", "Fill", "Width", "Dash", "FlipH", "FlipV",
			"FontPathName", "FontSize1", "FontSize2", "Spacing", "Shearing",
			"Direction"}},
		{7, {"what", "Stroke", "Fill", "Width", "Cap1", "Cap2", "Dash"}},
		{8, {"what", "Stroke", "Fill", "Width", "Rx", "Ry", "Dash"}},
		{9, {"what", "Stroke", "Fill", "Width", "Dash", "FlipH", "FlipV",
			"FontPathName", "FontSize1", "FontSize2", "Stroke_bez",
			"Fill_bez", "Width_bez", "Cap1_bez", "Cap2_bez", "Dash_bez"}},
		{12, {"what"}},
	};
	for (const auto& test : cases) {
		QVRasterLayer layer(1, "Options", test.kind);
		attributes record[2];
		qv_init_attributes(record);
		QVMessage message('opti');
		// An item from earlier use. It appears in no expected list, so FillWithAttributes has to
		// empty the message first while keeping its 'opti' code.
		message.AddInt32("left over", 7);
		layer.FillWithAttributes(&message, record);
		EXPECT_EQ(uint32('opti'), message.what);
		// Compares the order as well as the names: "what", which carries the kind, comes first.
		// Kind 12 has no options and yields that item alone.
		EXPECT_EQ(test.items, item_names(&message)) << test.kind;
		free_fillers(&message);
	}
}


TEST(QVVectorOptionsTest, FixedValuesOfEachKind)
{
	const struct {
		int32 kind;
		int32 join, cap1, cap2;
		int16 fill;
	} cases[] = {
		// Caps and joins the message carries come back as sent (7, 6, 5);
		// the others take the kind's fixed values.
		{0, 3, 6, 5, QV_PAINT_NONE},
		{1, 3, 6, 5, QV_PAINT_COLOR},
		{2, 7, 4, 4, QV_PAINT_COLOR},
		{3, 3, 4, 4, QV_PAINT_COLOR},
		{4, 7, 6, 5, QV_PAINT_COLOR},
		{5, 3, 6, 5, QV_PAINT_COLOR},
		{6, 3, 4, 4, QV_PAINT_COLOR},
		{7, 3, 6, 5, QV_PAINT_COLOR},
		{8, 3, 4, 4, QV_PAINT_COLOR},
		{9, 3, 6, 5, QV_PAINT_COLOR},
	};
	for (const auto& test : cases) {
		QVRasterLayer layer(1, "Options", test.kind);
		attributes out[2];
		qv_init_attributes(out);
		// Both paints are switched to colour in both groups, so the QV_PAINT_NONE expected for
		// kind 0 can only mean that no "Fill" item was sent and the receiving record kept its
		// start value.
		for (attributes& each : out) {
			each.fill_color_flag = QV_PAINT_COLOR;
			each.stroke_color_flag = QV_PAINT_COLOR;
		}
		out[0].join = 7;
		out[0].first_cap = 6;
		out[0].last_cap = 5;
		QVMessage message('opti');
		layer.FillWithAttributes(&message, out);
		attributes in[2];
		qv_init_attributes(in);
		// -1 is expected by no row, so a join or cap that extraction fails to write shows up. Kind
		// 2, for example, carries only "Join": 7 comes back, while both caps become the fixed 4.
		// Kind 0 carries only the caps: 6 and 5 come back and the join becomes 3.
		in[0].join = in[0].first_cap = in[0].last_cap = -1;
		layer.ExtractAttributes(&message, in);
		EXPECT_EQ(test.join, in[0].join) << test.kind;
		EXPECT_EQ(test.cap1, in[0].first_cap) << test.kind;
		EXPECT_EQ(test.cap2, in[0].last_cap) << test.kind;
		// No kind has an item for the miter limit, so extraction sets 2.0 itself.
		EXPECT_EQ(2.0, in[0].miter_limit) << test.kind;
		// Kind 9 has two paint groups, and its fill is checked in the second record. Its caps are
		// still read from the first, since they are sent only as "Cap1_bez" and "Cap2_bez".
		const attributes& paints = test.kind == 9 ? in[1] : in[0];
		EXPECT_EQ(test.fill, paints.fill_color_flag) << test.kind;
		free_gradients(in);
		free_fillers(&message);
	}
}


TEST(QVVectorOptionsTest, FillDescriptionsToPaintKinds)
{
	QVRasterLayer layer(1, "Options", QV_VECTOR_RECTANGLE);
	const struct {
		float color, gradient, pattern, brush;
		bool usable;
		bool absent;
		int16 expected;
	} cases[] = {
		{1, 0, 0, 0, true, false, QV_PAINT_COLOR},
		{0, 1, 0, 0, true, false, QV_PAINT_GRADIENT},
		{0, 0, 1, 0, true, false, QV_PAINT_PATTERN},
		{0, 0, 0, 1, true, false, QV_PAINT_NONE},
		// A later match wins.
		{1, 0, 1, 0, true, false, QV_PAINT_PATTERN},
		// None at 1.0 keeps the kind as it was (the start state's 2).
		{0.5f, 0, 0.5f, 0, true, false, QV_PAINT_NONE},
		// Not usable: off, whatever the coefficients say, or of no kind at
		// all where it went out so.
		{1, 0, 0, 0, false, false, QV_PAINT_OFF},
		{0, 0, 0, 0, false, true, QV_PAINT_NONE},
		// A usable paint is one of its kind.
		{1, 0, 0, 0, true, true, QV_PAINT_COLOR},
	};
	for (const auto& test : cases) {
		// Allocated with new because FreeOptionMessage at the end of the loop releases the
		// description together with the message.
		qv_filler* stroke = new qv_filler();
		stroke->color_coef = test.color;
		stroke->gradient_coef = test.gradient;
		stroke->pattern_coef = test.pattern;
		stroke->brush_coef = test.brush;
		stroke->usable = test.usable;
		stroke->absent = test.absent;
		QVMessage* message = new QVMessage('opti');
		// The kind in "what" must match the layer's own kind, or extraction leaves the record
		// alone and no row would test anything.
		message->AddInt32("what", QV_VECTOR_RECTANGLE);
		message->AddPointer("Stroke", stroke);
		attributes record[2];
		qv_init_attributes(record);
		// The coefficient equal to 1.0 decides the kind. With colour and pattern both at 1 the
		// result is pattern; with both at 0.5 neither matches and the flag stays as initialised.
		layer.ExtractAttributes(message, record);
		EXPECT_EQ(test.expected, record[0].stroke_color_flag);
		// The fill is missing from the message: it keeps its value.
		EXPECT_EQ(QV_PAINT_NONE, record[0].fill_color_flag);
		// The record's gradients and the message's descriptions are released separately, so
		// extraction must not hand the record a gradient that the description still owns.
		free_gradients(record);
		QVOptionControl::FreeOptionMessage(message);
	}
	// Null is accepted and does nothing.
	QVOptionControl::FreeOptionMessage(nullptr);
}


TEST(QVVectorOptionsTest, PaintsGoOutAndComeBack)
{
	QVRasterLayer layer(1, "Options", QV_VECTOR_ROUNDRECT);
	attributes out[2];
	qv_init_attributes(out);
	out[0].stroke_color_flag = QV_PAINT_PATTERN;
	out[0].stroke_color = qv_color(1, 2, 3, 4);
	strcpy(out[0].stroke_pattern_name, "/boot/home/patterns/wood.tga");
	// The record counts alpha from 0 to 255 and the description from 0 to 1: 128 goes out as
	// 128/255, about 0.502, and returns as roughly 128. The trip through float is why both checks
	// allow a tolerance.
	out[0].stroke_pattern_alpha = 128;
	out[0].stroke_pattern_lock = true;
	// A paint of no kind at all goes out unusable and comes back so, not
	// switched off.
	out[0].fill_color_flag = QV_PAINT_NONE;
	out[0].width = 2.5;
	out[0].rx = 4;
	out[0].ry = 6;
	// Has to run before TabDash is read on the next line.
	QVDash::InitPredefDash();
	out[0].dash = TabDash[1];
	QVMessage message('opti');
	layer.FillWithAttributes(&message, out);
	void* pointer = nullptr;
	// Stops the test if the item is missing, because the pointer is cast and dereferenced right
	// after.
	ASSERT_TRUE(message.FindPointer("Stroke", &pointer));
	qv_filler* stroke = static_cast<qv_filler*>(pointer);
	EXPECT_NEAR(128.0f / 255.0f,
		stroke->GetPatternPointer()->GetRealPatternAlpha(), 1e-7);
	ASSERT_TRUE(message.FindPointer("Fill", &pointer));
	EXPECT_FALSE(static_cast<qv_filler*>(pointer)->usable);
	EXPECT_TRUE(static_cast<qv_filler*>(pointer)->absent);
	EXPECT_FALSE(stroke->absent);

	attributes in[2];
	qv_init_attributes(in);
	layer.ExtractAttributes(&message, in);
	EXPECT_EQ(QV_PAINT_PATTERN, in[0].stroke_color_flag);
	EXPECT_NEAR(128.0, in[0].stroke_pattern_alpha, 1e-4);
	EXPECT_STREQ("/boot/home/patterns/wood.tga", in[0].stroke_pattern_name);
	EXPECT_TRUE(in[0].stroke_pattern_lock);
	// The plain colour makes the trip too, even though the stroke is painted with a pattern.
	EXPECT_EQ(1, in[0].stroke_color.R());
	EXPECT_EQ(4, in[0].stroke_color.A());
	EXPECT_EQ(QV_PAINT_NONE, in[0].fill_color_flag);
	EXPECT_DOUBLE_EQ(2.5, in[0].width);
	EXPECT_DOUBLE_EQ(4, in[0].rx);
	EXPECT_DOUBLE_EQ(6, in[0].ry);
	EXPECT_EQ(out[0].dash, in[0].dash);
	free_gradients(in);
	free_fillers(&message);

	// A message of another kind, or none, leaves the record as it was.
	QVRasterLayer polyline(2, "Other", QV_VECTOR_POLYLINE);
	attributes other[2];
	qv_init_attributes(other);
	// A width that differs from the 2.5 in the arc message, so any write by the two ignored calls
	// would show.
	other[0].width = 9;
	QVMessage arc('opti');
	// The temporary layer serves only to build a message whose "what" names a different kind. No
	// one takes over its fill descriptions, so they are freed at the end.
	QVRasterLayer(3, "Arc", QV_VECTOR_ARC).FillWithAttributes(&arc, out);
	polyline.ExtractAttributes(&arc, other);
	polyline.ExtractAttributes(nullptr, other);
	EXPECT_DOUBLE_EQ(9, other[0].width);
	EXPECT_EQ(QV_PAINT_NONE, other[0].stroke_color_flag);
	free_fillers(&arc);
}


TEST(QVVectorOptionsTest, TextOnBezierKeepsBothPaintGroups)
{
	QVRasterLayer layer(1, "Options", QV_VECTOR_TEXT_BEZIER);
	attributes out[2];
	qv_init_attributes(out);
	// The two groups differ in stroke, fill and width (colour, off and 4 against gradient, pattern
	// and 1.5), so swapping them or writing one over the other fails the checks.
	out[0].stroke_color_flag = QV_PAINT_COLOR;
	out[0].fill_color_flag = QV_PAINT_OFF;
	out[0].width = 4;
	out[1].stroke_color_flag = QV_PAINT_GRADIENT;
	out[1].fill_color_flag = QV_PAINT_PATTERN;
	out[1].width = 1.5;
	// Caps, font and sizes are set and checked in the first record only. The two sizes differ, 30
	// and 20, so exchanging them would be noticed.
	out[0].first_cap = 9;
	out[0].last_cap = 10;
	strcpy(out[0].font, DEJAVU_SANS);
	out[0].size_h = 30;
	out[0].size_v = 20;
	QVMessage message('opti');
	layer.FillWithAttributes(&message, out);
	attributes in[2];
	qv_init_attributes(in);
	layer.ExtractAttributes(&message, in);
	EXPECT_EQ(QV_PAINT_COLOR, in[0].stroke_color_flag);
	EXPECT_EQ(QV_PAINT_OFF, in[0].fill_color_flag);
	EXPECT_DOUBLE_EQ(4, in[0].width);
	EXPECT_EQ(QV_PAINT_GRADIENT, in[1].stroke_color_flag);
	EXPECT_EQ(QV_PAINT_PATTERN, in[1].fill_color_flag);
	EXPECT_DOUBLE_EQ(1.5, in[1].width);
	EXPECT_EQ(9, in[0].first_cap);
	EXPECT_EQ(10, in[0].last_cap);
	EXPECT_STREQ(DEJAVU_SANS, in[0].font);
	EXPECT_DOUBLE_EQ(30, in[0].size_h);
	EXPECT_DOUBLE_EQ(20, in[0].size_v);
	free_gradients(in);
	free_fillers(&message);
}


TEST(QVVectorOptionsTest, FontPathsAreCutAndTerminated)
{
	QVRasterLayer layer(1, "Options", QV_VECTOR_TEXT);
	const std::string longPath(5000, 'f');
	QVMessage message('opti');
	message.AddInt32("what", QV_VECTOR_TEXT);
	message.AddString("FontPathName", longPath.c_str());
	attributes record[2];
	qv_init_attributes(record);
	// Filling the whole array with 'x' removes any zero byte already there. The terminator found
	// after 1023 characters must therefore have been written by the extraction, which cut the path
	// from 5000.
	memset(record[0].font, 'x', sizeof(record[0].font));
	layer.ExtractAttributes(&message, record);
	EXPECT_EQ(1023u, strlen(record[0].font));
	EXPECT_EQ(std::string(1023, 'f'), record[0].font);
}


// Gives each test a fresh root with one user layer. The fixture doesn't delete the user layer
// after handing it to the root.
class VectorOptionsObjectTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		QVFontDataFreetype::SetDefaultFontFile(DEJAVU_SANS);
		user = new QVUserLayer(2, "Layer");
		root.AddChild(user, false);
	}

	// Builds a rectangle as a user would, with a press at (10, 10), a drag and a release at (60,
	// 40). The layer joins the tree first, so that its notices can reach the root. Without these
	// mouse calls it would have no shape, and 'gOPT' and 'sOPT' would be ignored.
	QVRasterLayer* Rectangle()
	{
		QVRasterLayer* layer = new QVRasterLayer(10, "Box",
			QV_VECTOR_RECTANGLE);
		user->AddChild(layer, false);
		layer->MouseDown(Pt(10, 10), 1, 1, 0);
		layer->MouseHold(Pt(40, 30), 1, 0);
		layer->MouseUp(Pt(60, 40), 0);
		return layer;
	}

	TestRoot root;
	QVUserLayer* user;
};


TEST_F(VectorOptionsObjectTest, GetThenSetKeepsEverySetting)
{
	QVRasterLayer* layer = Rectangle();
	QVMessage set('sOPT');
	attributes out[2];
	qv_init_attributes(out);
	out[0].stroke_color_flag = QV_PAINT_COLOR;
	out[0].stroke_color = qv_color(10, 20, 30, 255);
	out[0].fill_color_flag = QV_PAINT_GRADIENT;
	out[0].width = 5;
	out[0].join = 2;
	QVDash::InitPredefDash();
	out[0].dash = TabDash[2];
	layer->FillWithAttributes(&set, out);
	// Drawing the rectangle may already have sent 'lUTN', so only the difference counts: one
	// broadcast per applied 'sOPT'.
	const int32 broadcasts = root.CountNotices('lUTN');
	layer->MessageReceived(&set);
	// The descriptions are gone before the first 'gOPT', so the object must answer from data of
	// its own and not through pointers taken from the message.
	free_fillers(&set);
	EXPECT_EQ(broadcasts + 1, root.CountNotices('lUTN'));

	QVMessage get('gOPT');
	// The reply is written into the message that was sent, in the same layout ExtractAttributes
	// reads.
	layer->MessageReceived(&get);
	attributes first[2];
	qv_init_attributes(first);
	layer->ExtractAttributes(&get, first);
	EXPECT_EQ(QV_PAINT_COLOR, first[0].stroke_color_flag);
	EXPECT_EQ(30, first[0].stroke_color.B());
	EXPECT_EQ(QV_PAINT_GRADIENT, first[0].fill_color_flag);
	EXPECT_DOUBLE_EQ(5, first[0].width);
	EXPECT_EQ(2, first[0].join);
	EXPECT_EQ(out[0].dash, first[0].dash);
	// Only the gradients go; the flags, width, join and dash in this record are still needed for
	// the comparison below.
	free_gradients(first);

	// Sent back unchanged, every setting stays.
	get.what = 'sOPT';
	// The reply serves as the new request with nothing but its code changed. Its descriptions must
	// stay alive until this call returns, which is why they are freed after it.
	layer->MessageReceived(&get);
	free_fillers(&get);
	QVMessage again('gOPT');
	layer->MessageReceived(&again);
	attributes second[2];
	qv_init_attributes(second);
	layer->ExtractAttributes(&again, second);
	// Comparing with the first reply, not with the values set at the start, catches settings that
	// drift each time they are read and sent back.
	EXPECT_EQ(first[0].stroke_color_flag, second[0].stroke_color_flag);
	EXPECT_EQ(first[0].fill_color_flag, second[0].fill_color_flag);
	EXPECT_EQ(first[0].width, second[0].width);
	EXPECT_EQ(first[0].join, second[0].join);
	EXPECT_EQ(first[0].dash, second[0].dash);
	free_gradients(second);
	free_fillers(&again);
}


TEST_F(VectorOptionsObjectTest, OptionsOfAnotherKindChangeNothing)
{
	QVRasterLayer* layer = Rectangle();
	QVMessage before('gOPT');
	layer->MessageReceived(&before);
	// Draws and broadcasts are both recorded, so the refused message must neither redraw the
	// object nor tell the root of a change.
	const int32 draws = layer->DrawCount();
	const int32 broadcasts = root.CountNotices('lUTN');

	QVMessage other('sOPT');
	attributes out[2];
	qv_init_attributes(out);
	// A width the rectangle doesn't have, so applying the arc's options by mistake would alter the
	// value read back below.
	out[0].width = 40;
	QVRasterLayer(3, "Arc", QV_VECTOR_ARC).FillWithAttributes(&other, out);
	layer->MessageReceived(&other);
	free_fillers(&other);
	EXPECT_EQ(draws, layer->DrawCount());
	EXPECT_EQ(broadcasts, root.CountNotices('lUTN'));

	QVMessage after('gOPT');
	layer->MessageReceived(&after);
	// The start values differ, so if "Width" were missing from both replies the comparison would
	// fail instead of passing by accident.
	float width = 0, widthBefore = -1;
	before.FindFloat("Width", &widthBefore);
	after.FindFloat("Width", &width);
	EXPECT_EQ(widthBefore, width);
	free_fillers(&before);
	free_fillers(&after);

	// Without a shape both are ignored.
	QVRasterLayer empty(4, "Empty", QV_VECTOR_RECTANGLE);
	QVMessage get('gOPT');
	// An answered 'gOPT' replaces the message's items. Finding "kept" as the only item afterwards
	// proves that the layer, which never got a mouse call, left the message alone.
	get.AddInt32("kept", 1);
	empty.MessageReceived(&get);
	EXPECT_EQ(std::vector<std::string>{"kept"}, item_names(&get));
}

}	// namespace
