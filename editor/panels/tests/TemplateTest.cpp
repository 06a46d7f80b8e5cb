// Template records and their storage message.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Message.h"
#include "QVMessage.h"
#include "QVTemplate.h"
#include "QVTemplateForm.h"

namespace {

// Starts from an empty list, so whatever a test finds in the result was put there by
// qv_templates_from_message, the built-ins included.
QVList<_template>
load(const QVMessage& message)
{
	QVList<_template> list(qv_empty_template(), 16);
	qv_templates_from_message(message, list);
	return QVList<_template>(list);
}


// Must return void, because ASSERT_EQ leaves a function with a plain return. A wrong count ends
// only this helper, before ItemAt can go past the end; the calling test runs on.
void
expect_builtins(const QVList<_template>& list)
{
	// Entry i here belongs to row i of sizes, so the order of the built-ins is checked as well as
	// their values.
	const char* const names[7] = {"Standard Web Banner (468x60)",
		"Small Web Banner (234x36)", "Long Web Banner (512x60)",
		"Square Web Banner (100x100)", "Square Web Button (32x32)",
		"Proportional wallpaper (130x120)", "Max Small Monitor (610x300)"};
	const int32 sizes[7][2] = {{468, 60}, {234, 36}, {512, 60}, {100, 100},
		{32, 32}, {160, 120}, {610, 300}};
	ASSERT_EQ(7, list.CountItems());
	for (int32 i = 0; i < 7; i++) {
		const _template record = list.ItemAt(i);
		EXPECT_STREQ(names[i], record.name);
		EXPECT_EQ(sizes[i][0], record.width) << i;
		EXPECT_EQ(sizes[i][1], record.height) << i;
		EXPECT_TRUE(record.color == qv_template_white()) << i;
	}
}

} // namespace


TEST(TemplateStorage, InvalidMessagesGiveTheBuiltIns)
{
	// No preferences, another code, an empty list stored, and fewer widths
	// than names: each loads the seven built-ins.
	expect_builtins(load(QVMessage(uint32(0))));
	// The record is complete, so the message code alone is the reason for refusing it.
	QVMessage other('xxxx');
	other.AddString("dt_name", "A");
	other.AddInt32("dt_width", 1);
	other.AddInt32("dt_height", 1);
	expect_builtins(load(other));
	// An empty list still stores the 'docT' code but no fields, so loading it cannot bring back an
	// empty list.
	QVList<_template> empty(qv_empty_template(), 16);
	QVMessage stored;
	qv_templates_to_message(empty, &stored);
	EXPECT_EQ(uint32('docT'), stored.what);
	EXPECT_EQ(0, stored.CountNames(B_ANY_TYPE));
	expect_builtins(load(stored));
	// Two names and two heights meet one width. The whole message is refused; "A", which has all
	// its values, is not loaded alone.
	QVMessage short_widths('docT');
	for (const char* name : {"A", "B"}) {
		short_widths.AddString("dt_name", name);
		short_widths.AddInt32("dt_height", 5);
	}
	short_widths.AddInt32("dt_width", 5);
	expect_builtins(load(short_widths));
}


TEST(TemplateStorage, RoundTripsTemplateByTemplate)
{
	QVList<_template> list(qv_empty_template(), 16);
	list.AddItem(qv_make_template("Icon", 48, 48, qv_template_transparent()));
	list.AddItem(qv_make_template("Poster", 800, 1200,
		qv_color(10, 20, 30, 255)));
	QVMessage stored;
	qv_templates_to_message(list, &stored);

	// Fields in the order name, width, height, colour for each template.
	const char* const order[8] = {"dt_name", "dt_width", "dt_height",
		"dt_color", "dt_name", "dt_width", "dt_height", "dt_color"};
	// Each added value is an entry of its own: index 4 is "dt_name" again, for the second
	// template, and is not merged with index 0.
	for (int32 i = 0; i < 8; i++) {
		char* name = nullptr;
		uint32 type = 0;
		int32 count = 0;
		ASSERT_TRUE(stored.GetInfo(B_ANY_TYPE, i, &name, &type, &count));
		EXPECT_STREQ(order[i], name);
	}

	QVList<_template> loaded = load(stored);
	ASSERT_EQ(2, loaded.CountItems());
	EXPECT_STREQ("Poster", loaded.ItemAt(1).name);
	EXPECT_EQ(800, loaded.ItemAt(1).width);
	EXPECT_EQ(1200, loaded.ItemAt(1).height);
	EXPECT_TRUE(loaded.ItemAt(1).color == qv_color(10, 20, 30, 255));
	// Transparent has to be stored explicitly, since a record without a colour loads as white.
	EXPECT_TRUE(loaded.ItemAt(0).color == qv_template_transparent());
}


TEST(TemplateStorage, MissingColourIsWhite)
{
	QVMessage stored('docT');
	stored.AddString("dt_name", "No colour");
	stored.AddInt32("dt_width", 7);
	stored.AddInt32("dt_height", 9);
	QVList<_template> loaded = load(stored);
	// A count of one shows that the record itself was loaded and not the seven built-ins, whose
	// colour is white too.
	ASSERT_EQ(1, loaded.CountItems());
	EXPECT_EQ(7, loaded.ItemAt(0).width);
	EXPECT_TRUE(loaded.ItemAt(0).color == qv_template_white());
}


TEST(TemplateStorage, LongNamesAreCutTo64Bytes)
{
	const std::string longName(100, 'x');
	QVMessage stored('docT');
	stored.AddString("dt_name", longName.c_str());
	stored.AddInt32("dt_width", 1);
	stored.AddInt32("dt_height", 1);
	EXPECT_EQ(std::string(64, 'x'), load(stored).ItemAt(0).name);

	// A two-byte character across byte 64 is left out whole.
	const std::string accented = std::string(63, 'a') + "\xC3\xA9" + "b";
	// The 63 letters leave one byte of room, but the character needs bytes 64 and 65. Cutting at
	// 64 would keep a lone \xC3, so the name ends at 63 and the "b" goes too. That "b" is a
	// separate literal because a hex escape would swallow it as another digit.
	EXPECT_EQ(std::string(63, 'a'),
		qv_make_template(accented.c_str(), 1, 1, qv_color()).name);
}


TEST(TemplateUpdate, TakesOnlyARecordOfExactlyItsSize)
{
	_template record = qv_make_template("Banner", 10, 20, qv_template_white());
	// Bytes after the name's end, and no terminator at byte 64.
	memset(record.name, 'n', sizeof(record.name));
	_template out;

	BMessage exact('tmpU');
	exact.AddData("Template", 'RAWT', &record, sizeof(record));
	ASSERT_TRUE(qv_template_from_update(&exact, &out));
	// The name arrives with no terminator, so a length of 64 means the reader ended it itself;
	// otherwise strlen would run on into the fields behind it.
	EXPECT_EQ(64u, strlen(out.name));
	EXPECT_EQ(20, out.height);

	BMessage shorter('tmpU');
	shorter.AddData("Template", 'RAWT', &record, sizeof(record) - 1);
	EXPECT_FALSE(qv_template_from_update(&shorter, &out));
	BMessage other_type('tmpU');
	other_type.AddData("Template", 'RAWX', &record, sizeof(record));
	EXPECT_FALSE(qv_template_from_update(&other_type, &out));
	BMessage none('tmpU');
	EXPECT_FALSE(qv_template_from_update(&none, &out));
}


TEST(TemplateForm, SizeAndSides)
{
	char text[32];
	// Four bytes a pixel: 468 * 60 * 4 = 112320 bytes, and divided by 1024 that is 109.6875, shown
	// as 109.7.
	snprintf(text, sizeof(text), "%.1f", qv_template_kilobytes(468, 60));
	EXPECT_STREQ("109.7", text);
	snprintf(text, sizeof(text), "%.1f", qv_template_kilobytes(32, 32));
	EXPECT_STREQ("4.0", text);

	// Fractions are dropped, not rounded (640.7 gives 640), and the result is kept within 1 to
	// 65536. NaN and 1e9 need handling before the conversion to int32, which is undefined for
	// values that do not fit.
	const struct {
		float value;
		int32 side;
	} sides[] = {{0.f, 1}, {-5.f, 1}, {1.9f, 1}, {640.7f, 640},
		{65536.f, 65536}, {1e9f, 65536}, {NAN, 1}};
	for (const auto& row : sides)
		EXPECT_EQ(row.side, qv_template_side(row.value)) << row.value;
}
