// Tests of the message: adding, finding, replacing and removing items, the
// lookup and counting rules, copying and printing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MessageTestSupport.h"
#include "QVMessage.h"

namespace {

using message_test::Code;
using message_test::Flat;

// Takes the flags from bytes 4 to 7 of the flattened form, low byte first, so 55 00 00 00 reads as
// 0x55. The indexing is unchecked, so the flattened message must hold at least eight bytes. The
// widening to uint32 comes before the shifts because a uint8 promotes to int, where a top byte of
// 0x80 or more shifted by 24 would not fit.
uint32
FlagsOf(const QVMessage& message)
{
	std::vector<uint8> bytes = Flat(message);
	return uint32(bytes[4]) | (uint32(bytes[5]) << 8) | (uint32(bytes[6]) << 16)
		| (uint32(bytes[7]) << 24);
}

// Returns the stored byte count of the item that the lookup finds, or -1 when it finds none. The
// -1 keeps a missing item apart from an item that is present with zero bytes.
int32
DataSize(const QVMessage& message, const char* name, uint32 type,
	int32 index = 0)
{
	const void* data = nullptr;
	int32 size = -1;
	if (!message.FindData(name, type, index, &data, &size))
		return -1;
	return size;
}

}	// namespace


TEST(QVMessageTest, AddDataRefusesWildcardAndNullData)
{
	QVMessage message('T' << 24);
	uint8 bytes[4] = {1, 2, 3, 4};
	// Refused in turn: the wildcard type, null data, and a negative size. The IsEmpty check then
	// shows that a refused add leaves no partial item behind.
	EXPECT_FALSE(message.AddData("a", Code("ANYT"), bytes, 4));
	EXPECT_FALSE(message.AddData("a", Code("RAWT"), nullptr, 4));
	EXPECT_FALSE(message.AddData("a", Code("RAWT"), bytes, -1));
	EXPECT_TRUE(message.IsEmpty());

	// Zero bytes are a valid size as long as the data pointer is not null.
	EXPECT_TRUE(message.AddData("empty", Code("RAWT"), bytes, 0));
	EXPECT_EQ(DataSize(message, "empty", Code("RAWT")), 0);
	EXPECT_TRUE(message.AddData("raw", Code("RAWT"), bytes, 4));
	const void* found = nullptr;
	int32 size = 0;
	// The wildcard is refused when adding through AddData but accepted when looking up. The
	// returned address differs from that of the source array, so the message holds its own copy of
	// the bytes.
	ASSERT_TRUE(message.FindData("raw", Code("ANYT"), &found, &size));
	EXPECT_EQ(size, 4);
	EXPECT_EQ(memcmp(found, bytes, 4), 0);
	EXPECT_NE(found, static_cast<const void*>(bytes));
	// The size output is optional, the data output is not, and a null name finds nothing.
	EXPECT_TRUE(message.FindData("raw", Code("RAWT"), &found, nullptr));
	EXPECT_FALSE(message.FindData("raw", Code("RAWT"), nullptr, &size));
	EXPECT_FALSE(message.FindData(nullptr, Code("RAWT"), &found, &size));

	// _AddData takes the wildcard; only null data is refused.
	EXPECT_TRUE(message._AddData("any", Code("ANYT"), 4, bytes));
	EXPECT_FALSE(message._AddData("any", Code("RAWT"), 4, nullptr));
	QVMessageItem* item = nullptr;
	// _FindData hands out the item itself, so its stored type and size can be checked directly.
	// The wildcard code was stored as the item's type.
	ASSERT_TRUE(message._FindData("any", Code("ANYT"), 0, &item));
	EXPECT_EQ(item->Type(), Code("ANYT"));
	EXPECT_EQ(item->DataSize(), 4);
}


TEST(QVMessageTest, NamesAreCutAfter63CharactersAndDefaultToUnnamed)
{
	QVMessage message;
	// Adding under a null name stores the item as "@@@Unnamed". Lookups do not apply that default,
	// so finding by null fails although the item is there.
	EXPECT_TRUE(message.AddInt32(nullptr, 7));
	int32 value = 0;
	EXPECT_TRUE(message.FindInt32("@@@Unnamed", &value));
	EXPECT_EQ(value, 7);
	EXPECT_FALSE(message.FindInt32(nullptr, &value));
	EXPECT_FALSE(message.HasInt32(nullptr));

	// Seventy letters that cycle through the alphabet. The stored name is the first 63 of them,
	// but the name passed to a lookup is not cut, so the full 70 letters miss, as does a prefix of
	// 62.
	std::string longName(70, 'x');
	for (int i = 0; i < 70; i++)
		longName[i] = char('a' + i % 26);
	EXPECT_TRUE(message.AddInt32(longName.c_str(), 9));
	EXPECT_FALSE(message.FindInt32(longName.c_str(), &value));
	EXPECT_TRUE(message.FindInt32(longName.substr(0, 63).c_str(), &value));
	EXPECT_EQ(value, 9);
	EXPECT_FALSE(message.FindInt32(longName.substr(0, 62).c_str(), &value));

	// Names are compared byte for byte.
	EXPECT_FALSE(message.HasInt32("@@@unnamed"));
}


TEST(QVMessageTest, IndexCountsMatchesInOrderOfAddition)
{
	QVMessage message;
	// The order matters below. Among int32 items named "n", index 0 is 1 and index 1 is 3, because
	// the float and the item "m" are not counted; index 2 is past the end. With the wildcard type
	// three items match "n", so index 2 exists and index 3 does not.
	message.AddInt32("n", 1);
	message.AddFloat("n", 1.5f);
	message.AddInt32("m", 2);
	message.AddInt32("n", 3);

	int32 value = -1;
	EXPECT_TRUE(message.FindInt32("n", 1, &value));
	EXPECT_EQ(value, 3);
	// Reset to a value not stored in the message, so that a failed lookup writing to its output
	// would show.
	value = -1;
	EXPECT_FALSE(message.FindInt32("n", 2, &value));
	EXPECT_FALSE(message.FindInt32("n", -1, &value));
	EXPECT_EQ(value, -1);
	EXPECT_FALSE(message.FindInt32("n", nullptr));

	EXPECT_TRUE(message.HasInt32("n", 1));
	EXPECT_FALSE(message.HasInt32("n", 2));
	EXPECT_FALSE(message.HasInt32("n", -1));
	EXPECT_TRUE(message.HasData("n", Code("ANYT"), 2));
	EXPECT_FALSE(message.HasData("n", Code("ANYT"), 3));
	EXPECT_TRUE(message._HasData("n", Code("FT32"), 0));
	EXPECT_FALSE(QVMessage().HasData("n", Code("ANYT"), 0));
}


TEST(QVMessageTest, GetInfoAndCountNames)
{
	QVMessage empty;
	// Starts at 99 so that the zero checked below must have been written by the failing call.
	int32 count = 99;
	EXPECT_FALSE(empty.GetInfo(Code("ANYT"), 0, nullptr, nullptr, &count));
	EXPECT_EQ(count, 0);
	EXPECT_EQ(empty.CountNames(Code("ANYT")), 0);

	QVMessage message;
	message.AddInt32("a", 1);
	message.AddFloat("a", 2.0f);
	message.AddInt32("b", 3);

	// Distinct names are counted, not items: "a" occurs twice but counts once, which gives 2 for
	// the wildcard. For int32 the names are "a" and "b", for float just "a".
	EXPECT_EQ(message.CountNames(Code("ANYT")), 2);
	EXPECT_EQ(message.CountNames(Code("SI32")), 2);
	EXPECT_EQ(message.CountNames(Code("FT32")), 1);
	EXPECT_EQ(message.CountNames(Code("FT64")), 0);

	char* name = nullptr;
	uint32 type = 0;
	// The index runs over the items of the requested type, and the count is the number of such
	// items whatever their names. Index 1 of the int32 items is "b" with a count of 2; index 1
	// under the wildcard is the float "a" with a count of 3.
	ASSERT_TRUE(message.GetInfo(Code("SI32"), 1, &name, &type, &count));
	EXPECT_STREQ(name, "b");
	EXPECT_EQ(type, Code("SI32"));
	EXPECT_EQ(count, 2);

	ASSERT_TRUE(message.GetInfo(Code("ANYT"), 1, &name, &type, &count));
	EXPECT_STREQ(name, "a");
	EXPECT_EQ(type, Code("FT32"));
	EXPECT_EQ(count, 3);

	count = 99;
	// Cleared to show that a failing call sets the count to zero but leaves the name pointer
	// alone.
	name = nullptr;
	EXPECT_FALSE(message.GetInfo(Code("ANYT"), 3, &name, &type, &count));
	EXPECT_EQ(count, 0);
	count = 99;
	EXPECT_FALSE(message.GetInfo(Code("SI32"), 2, &name, &type, &count));
	EXPECT_EQ(count, 0);
	EXPECT_EQ(name, nullptr);
	EXPECT_TRUE(message.GetInfo(Code("FT32"), 0, nullptr, nullptr, nullptr));

	// Asked by name, the type is that of the first item with the name, and the count covers its
	// items of both types: one int32 and one float make 2.
	ASSERT_TRUE(message.GetInfo("a", &type, &count));
	EXPECT_EQ(type, Code("SI32"));
	EXPECT_EQ(count, 2);
	count = 99;
	EXPECT_FALSE(message.GetInfo("c", &type, &count));
	EXPECT_EQ(count, 0);
	count = 99;
	EXPECT_FALSE(message.GetInfo(nullptr, &type, &count));
	EXPECT_EQ(count, 0);
}


TEST(QVMessageTest, TypedValuesRoundTrip)
{
	QVMessage message;
	int marker = 0;
	qv_color color(10, 20, 30, 40);
	// Several values need the full width of their type: -9000000000000000000 does not fit in 32
	// bits and -1e300 does not fit in a float, so a narrowed store would fail the exact
	// comparisons below.
	ASSERT_TRUE(message.AddBool("bool", true));
	ASSERT_TRUE(message.AddInt8("int8", -128));
	ASSERT_TRUE(message.AddInt16("int16", -30000));
	ASSERT_TRUE(message.AddInt32("int32", -2000000000));
	ASSERT_TRUE(message.AddInt64("int64", -9000000000000000000LL));
	ASSERT_TRUE(message.AddFloat("float", 0.25f));
	ASSERT_TRUE(message.AddDouble("double", -1e300));
	ASSERT_TRUE(message.AddPointer("pointer", &marker));
	ASSERT_TRUE(message.AddString("string", "text"));
	ASSERT_TRUE(message.AddColor("color", &color));
	// For strings, colours and messages the pointer leads to the value, so null means there is no
	// value to store. The refused adds use names that exist already, except "message".
	EXPECT_FALSE(message.AddString("string", nullptr));
	EXPECT_FALSE(message.AddColor("color", nullptr));
	EXPECT_FALSE(message.AddMessage("message", nullptr));

	// Stored sizes: the fixed widths, a native pointer, the string with its
	// terminator, the colour's eight bytes.
	EXPECT_EQ(DataSize(message, "bool", Code("BOOL")), 1);
	EXPECT_EQ(DataSize(message, "int8", Code("SI08")), 1);
	EXPECT_EQ(DataSize(message, "int16", Code("SI16")), 2);
	EXPECT_EQ(DataSize(message, "int32", Code("SI32")), 4);
	EXPECT_EQ(DataSize(message, "int64", Code("SI64")), 8);
	EXPECT_EQ(DataSize(message, "float", Code("FT32")), 4);
	EXPECT_EQ(DataSize(message, "double", Code("FT64")), 8);
	EXPECT_EQ(DataSize(message, "pointer", Code("LPTR")), int32(sizeof(void*)));
	EXPECT_EQ(DataSize(message, "string", Code("CPTR")), 5);
	EXPECT_EQ(DataSize(message, "color", Code("COLR")), 8);

	bool b = false;
	int8 i8 = 0;
	int16 i16 = 0;
	int32 i32 = 0;
	int64 i64 = 0;
	float f = 0;
	double d = 0;
	void* p = nullptr;
	const char* s = nullptr;
	qv_color c;
	EXPECT_TRUE(message.FindBool("bool", &b) && b);
	EXPECT_TRUE(message.FindInt8("int8", &i8) && i8 == -128);
	EXPECT_TRUE(message.FindInt16("int16", &i16) && i16 == -30000);
	EXPECT_TRUE(message.FindInt32("int32", &i32) && i32 == -2000000000);
	EXPECT_TRUE(message.FindInt64("int64", &i64)
		&& i64 == -9000000000000000000LL);
	EXPECT_TRUE(message.FindFloat("float", &f) && f == 0.25f);
	EXPECT_TRUE(message.FindDouble("double", &d) && d == -1e300);
	EXPECT_TRUE(message.FindPointer("pointer", &p) && p == &marker);
	ASSERT_TRUE(message.FindString("string", &s));
	EXPECT_STREQ(s, "text");
	EXPECT_TRUE(message.FindColor("color", &c) && c == color);

	// A lookup never crosses types.
	EXPECT_FALSE(message.FindInt32("int16", &i32));
	EXPECT_TRUE(message.HasBool("bool") && message.HasInt8("int8")
		&& message.HasInt16("int16") && message.HasInt64("int64")
		&& message.HasFloat("float") && message.HasDouble("double")
		&& message.HasPointer("pointer") && message.HasString("string")
		&& message.HasColor("color"));
	// An item named "string" exists, but its type is none of these, so the name alone is not
	// enough for a match.
	EXPECT_FALSE(message.HasMessage("string") || message.HasRect("string")
		|| message.HasPoint("string"));
}


// Items whose stored size does not cover the value arrive from files; the
// finders refuse them instead of reading past the item's bytes.
TEST(QVMessageTest, FindersRefuseItemsTooShortForTheValue)
{
	QVMessage message;
	uint8 bytes[16] = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
	const char text[4] = {'a', 'b', 'c', 'd'};
	// From here to "color" the sizes fall short of the value: 1 byte of 2, 3 of 4, 7 of 8, 2 of 4,
	// 4 of 8, and 7 of 8.
	message.AddData("int16", Code("SI16"), bytes, 1);
	message.AddData("int32", Code("SI32"), bytes, 3);
	message.AddData("int64", Code("SI64"), bytes, 7);
	message.AddData("float", Code("FT32"), bytes, 2);
	message.AddData("double", Code("FT64"), bytes, 4);
	message.AddData("color", Code("COLR"), bytes, 7);
	message.AddData("bool", Code("BOOL"), bytes, 0);
	message.AddData("int8", Code("SI08"), bytes, 0);
	// With 8-byte pointers one item is too short and the other too long. Both are refused below,
	// so a pointer's size must match exactly and not merely suffice.
	message.AddData("pointer", Code("LPTR"), bytes, 4);
	message.AddData("pointer", Code("LPTR"), bytes, 16);
	// Four letters without a terminator, then an item with no bytes. Handing out either as a C
	// string would let the caller read past the item.
	message.AddData("string", Code("CPTR"), text, 4);
	message.AddData("string", Code("CPTR"), text, 0);
	message.AddData("message", Code("BMSG"), bytes, 11);
	// Shares its name with the empty item added earlier, so it is reached at index 1.
	message.AddData("bool", Code("BOOL"), bytes, 1);

	// The outputs start at 5, which differs from the 2 in the source bytes, so both a partial and
	// a full write would be noticed.
	int8 i8 = 5;
	int16 i16 = 5;
	int32 i32 = 5;
	int64 i64 = 5;
	float f = 5;
	double d = 5;
	qv_color c(1, 2, 3, 4);
	qv_color original = c;
	void* p = &i8;
	const char* s = "unchanged";
	EXPECT_FALSE(message.FindInt8("int8", &i8));
	EXPECT_FALSE(message.FindInt16("int16", &i16));
	EXPECT_FALSE(message.FindInt32("int32", &i32));
	EXPECT_FALSE(message.FindInt64("int64", &i64));
	EXPECT_FALSE(message.FindFloat("float", &f));
	EXPECT_FALSE(message.FindDouble("double", &d));
	EXPECT_FALSE(message.FindColor("color", &c));
	EXPECT_FALSE(message.FindPointer("pointer", 0, &p));
	EXPECT_FALSE(message.FindPointer("pointer", 1, &p));
	EXPECT_FALSE(message.FindString("string", 0, &s));
	EXPECT_FALSE(message.FindString("string", 1, &s));
	// Holds an item beforehand to show that a failed FindMessage leaves its target's contents in
	// place.
	QVMessage nested(Code("KEEP"));
	nested.AddInt32("kept", 1);
	EXPECT_FALSE(message.FindMessage("message", &nested));
	EXPECT_TRUE(nested.HasInt32("kept"));
	EXPECT_EQ(i8, 5);
	EXPECT_EQ(i16, 5);
	EXPECT_EQ(i32, 5);
	EXPECT_EQ(i64, 5);
	EXPECT_EQ(f, 5);
	EXPECT_EQ(d, 5);
	EXPECT_TRUE(c == original);
	EXPECT_EQ(p, &i8);
	EXPECT_STREQ(s, "unchanged");

	// The first "bool" has no bytes; the second holds 2, read as true.
	bool b = false;
	EXPECT_FALSE(message.FindBool("bool", 0, &b));
	EXPECT_TRUE(message.FindBool("bool", 1, &b));
	EXPECT_TRUE(b);
}


TEST(QVMessageTest, RectanglesAndPointsConvertFromDoubles)
{
	QVMessage message;
	// Fractions of both signs show that conversion to integers drops the fraction toward zero: 2.7
	// gives 2, -2.7 gives -2 and -0.5 gives 0. The 32 stored bytes are four doubles.
	ASSERT_TRUE(message.AddRect("r", QVRect<double>(2.7, -2.7, 10.5, -0.5)));
	EXPECT_EQ(DataSize(message, "r", Code("RECT")), 32);

	QVRect<int32> asLong;
	ASSERT_TRUE(message.FindRect("r", &asLong));
	EXPECT_EQ(asLong, QVRect<int32>(2, -2, 10, 0));
	QVRect<int16> asShort;
	ASSERT_TRUE(message.FindRect("r", 0, &asShort));
	EXPECT_EQ(asShort, QVRect<int16>(2, -2, 10, 0));
	QVRect<float> asFloat;
	ASSERT_TRUE(message.FindRect("r", &asFloat));
	EXPECT_EQ(asFloat, QVRect<float>(2.7f, -2.7f, 10.5f, -0.5f));
	QVRect<double> asDouble;
	ASSERT_TRUE(message.FindRect("r", &asDouble));
	EXPECT_EQ(asDouble, QVRect<double>(2.7, -2.7, 10.5, -0.5));

	// A short takes the low 16 bits of the truncated 32-bit value; values
	// beyond 32 bits saturate.
	ASSERT_TRUE(message.ReplaceRect("r", QVRect<double>(70000.9, -65537.2,
		1e20, -1e20)));
	ASSERT_TRUE(message.FindRect("r", &asShort));
	// 70000 - 65536 = 4464, and -65537 has the low bits 0xffff, which is -1. 1e20 saturates to
	// 0x7fffffff, whose low half is again -1, while -1e20 saturates to 0x80000000, whose low half
	// is 0.
	EXPECT_EQ(asShort, QVRect<int16>(4464, -1, -1, 0));
	ASSERT_TRUE(message.FindRect("r", &asLong));
	EXPECT_EQ(asLong, QVRect<int32>(70000, -65537, INT32_MAX, INT32_MIN));

	// Integer rectangles are widened to doubles when stored, hence the same 32 bytes.
	ASSERT_TRUE(message.AddRect("i", QVRect<int32>(-5, 6, 70, 80)));
	EXPECT_EQ(DataSize(message, "i", Code("RECT")), 32);
	ASSERT_TRUE(message.FindRect("i", &asDouble));
	EXPECT_EQ(asDouble, QVRect<double>(-5, 6, 70, 80));

	// Points follow the same scheme with two doubles, 16 bytes, and also lose the fraction toward
	// zero: 1.5 gives 1 and -9.75 gives -9.
	ASSERT_TRUE(message.AddPoint("p", QVPoint<float>(1.5f, -9.75f)));
	EXPECT_EQ(DataSize(message, "p", Code("PONT")), 16);
	QVPoint<int32> point;
	ASSERT_TRUE(message.FindPoint("p", &point));
	EXPECT_EQ(point, QVPoint<int32>(1, -9));
	QVPoint<double> precise;
	ASSERT_TRUE(message.FindPoint("p", 0, &precise));
	EXPECT_EQ(precise, QVPoint<double>(1.5, -9.75));
	ASSERT_TRUE(message.ReplacePoint("p", QVPoint<int16>(3, 4)));
	QVPoint<int16> small;
	ASSERT_TRUE(message.FindPoint("p", &small));
	EXPECT_EQ(small, QVPoint<int16>(3, 4));
	EXPECT_FALSE(message.ReplacePoint("q", QVPoint<int16>(3, 4)));
	EXPECT_FALSE(message.FindPoint("p", 1, &small));
}


TEST(QVMessageTest, RectanglesOfOtherSizesHoldTheCallersType)
{
	QVMessage message;
	// Added as raw blocks of 16 and 4 bytes, these are not in the stored form of doubles. The
	// finders then read the bytes directly as values of the caller's type.
	int32 longs[4] = {1, -2, 300, 400};
	int16 shorts[2] = {-7, 8};
	message.AddData("longs", Code("RECT"), longs, sizeof(longs));
	message.AddData("short", Code("RECT"), shorts, sizeof(shorts));
	message.AddData("point", Code("PONT"), shorts, sizeof(shorts));

	QVRect<int32> rect;
	ASSERT_TRUE(message.FindRect("longs", &rect));
	EXPECT_EQ(rect, QVRect<int32>(1, -2, 300, 400));
	QVRect<int16> shortRect;
	// Four 16-bit values need 8 bytes, so the 16-byte block is long enough; the size need not
	// match exactly.
	ASSERT_TRUE(message.FindRect("longs", &shortRect));
	// A block too short for four values of the caller's type is refused;
	// so is any rectangle of doubles that is not 32 bytes.
	QVRect<int32> untouched(9, 9, 9, 9);
	EXPECT_FALSE(message.FindRect("short", &untouched));
	EXPECT_EQ(untouched, QVRect<int32>(9, 9, 9, 9));
	QVRect<double> doubles;
	EXPECT_FALSE(message.FindRect("longs", &doubles));

	// The 4-byte block is exactly two 16-bit values. A point of int32 needs 8 bytes and one of
	// doubles 16, so both are refused.
	QVPoint<int16> point;
	ASSERT_TRUE(message.FindPoint("point", &point));
	EXPECT_EQ(point, QVPoint<int16>(-7, 8));
	QVPoint<int32> wide;
	EXPECT_FALSE(message.FindPoint("point", &wide));
	QVPoint<double> precise;
	EXPECT_FALSE(message.FindPoint("point", &precise));
}


TEST(QVMessageTest, ReplacingKeepsPositionAndNeverAdds)
{
	QVMessage message;
	message.AddInt32("a", 1);
	message.AddString("s", "x");
	message.AddInt32("a", 2);
	// Snapshot of the whole message. The refused replacements that follow must leave the flattened
	// bytes identical.
	std::vector<uint8> before = Flat(message);

	EXPECT_FALSE(message.ReplaceInt32("missing", 5));
	EXPECT_FALSE(message.ReplaceInt32(nullptr, 5));
	// Two int32 items are named "a", so index 2 is past the end, and replacing does not append
	// there. The float call fails because "a" has no item of that type; the value is not
	// converted.
	EXPECT_FALSE(message.ReplaceInt32("a", 2, 5));
	EXPECT_FALSE(message.ReplaceFloat("a", 5.0f));
	EXPECT_FALSE(message.ReplaceString("s", nullptr));
	EXPECT_FALSE(message.ReplaceData("s", Code("ANYT"), nullptr, 1));
	EXPECT_FALSE(message.ReplaceMessage("s", nullptr));
	EXPECT_FALSE(message.ReplaceColor("s", nullptr));
	EXPECT_EQ(Flat(message), before);

	// The index skips the string in between, so this changes the second "a" from 2 to 20.
	EXPECT_TRUE(message.ReplaceInt32("a", 1, 20));
	int32 value = 0;
	EXPECT_TRUE(message.FindInt32("a", 1, &value));
	EXPECT_EQ(value, 20);

	// An item may grow and shrink in place: 15 characters and a terminator make 16 bytes, then
	// "ab" makes 3.
	EXPECT_TRUE(message.ReplaceString("s", "a longer string"));
	EXPECT_EQ(DataSize(message, "s", Code("CPTR")), 16);
	EXPECT_TRUE(message.ReplaceString("s", 0, "ab"));
	EXPECT_EQ(DataSize(message, "s", Code("CPTR")), 3);
	const char* text = nullptr;
	EXPECT_TRUE(message.FindString("s", &text));
	EXPECT_STREQ(text, "ab");

	// 'ANYT' replaces whatever type the item has; the type stays.
	uint8 raw[3] = {7, 8, 9};
	// The new bytes have no terminator, so FindString refuses the item below although its type is
	// still that of a string.
	EXPECT_TRUE(message.ReplaceData("s", Code("ANYT"), raw, 3));
	uint32 type = 0;
	int32 count = 0;
	EXPECT_TRUE(message.GetInfo("s", &type, &count));
	EXPECT_EQ(type, Code("CPTR"));
	EXPECT_FALSE(message.FindString("s", &text));

	// The item's position among the others is kept.
	char* name = nullptr;
	EXPECT_TRUE(message.GetInfo(Code("ANYT"), 1, &name, nullptr, nullptr));
	EXPECT_STREQ(name, "s");

	// Every typed replacement, each on an item of its type.
	int marker = 0;
	// Nine items share the name "v", so it is the type in each call that selects the item.
	QVMessage typed;
	typed.AddBool("v", false);
	typed.AddInt8("v", 0);
	typed.AddInt16("v", 0);
	typed.AddInt64("v", 0);
	typed.AddFloat("v", 0);
	typed.AddDouble("v", 0);
	// Here the stored bytes are the pointer itself, so null is an ordinary value, unlike the null
	// given to AddString.
	typed.AddPointer("v", nullptr);
	qv_color black(0, 0, 0, 255);
	typed.AddColor("v", &black);
	typed.AddRect("v", QVRect<int32>());
	EXPECT_TRUE(typed.ReplaceBool("v", true));
	EXPECT_TRUE(typed.ReplaceInt8("v", -3));
	EXPECT_TRUE(typed.ReplaceInt16("v", -300));
	EXPECT_TRUE(typed.ReplaceInt64("v", -3000000000LL));
	EXPECT_TRUE(typed.ReplaceFloat("v", 3.5f));
	EXPECT_TRUE(typed.ReplaceDouble("v", 0, 7.25));
	EXPECT_TRUE(typed.ReplacePointer("v", &marker));
	qv_color white(255, 255, 255, 255);
	EXPECT_TRUE(typed.ReplaceColor("v", &white));
	EXPECT_TRUE(typed.ReplaceRect("v", QVRect<float>(1, 2, 3, 4)));
	bool b = false;
	int8 i8 = 0;
	int16 i16 = 0;
	int64 i64 = 0;
	float f = 0;
	double d = 0;
	void* p = nullptr;
	qv_color c;
	QVRect<float> r;
	EXPECT_TRUE(typed.FindBool("v", &b) && b);
	EXPECT_TRUE(typed.FindInt8("v", &i8) && i8 == -3);
	EXPECT_TRUE(typed.FindInt16("v", &i16) && i16 == -300);
	EXPECT_TRUE(typed.FindInt64("v", &i64) && i64 == -3000000000LL);
	EXPECT_TRUE(typed.FindFloat("v", &f) && f == 3.5f);
	EXPECT_TRUE(typed.FindDouble("v", &d) && d == 7.25);
	EXPECT_TRUE(typed.FindPointer("v", &p) && p == &marker);
	EXPECT_TRUE(typed.FindColor("v", &c) && c == white);
	EXPECT_TRUE(typed.FindRect("v", &r) && r == QVRect<float>(1, 2, 3, 4));
}


TEST(QVMessageTest, NestedMessagesAreHeldFlat)
{
	QVMessage inner(Code("INNR"));
	inner.SetFlags(0x55);
	inner.AddString("name", "inner");

	QVMessage outer(Code("OUTR"));
	ASSERT_TRUE(outer.AddMessage("child", &inner));
	// The child's size equals the flattened size of the inner message because the item holds that
	// flat form, taken when it was added.
	EXPECT_EQ(DataSize(outer, "child", Code("BMSG")), inner.FlattenedSize());
	// Changing the original afterwards does not reach the stored copy.
	inner.AddInt32("late", 1);

	// Starts with its own code and item to show that a successful find replaces the target's
	// contents instead of merging into them. The flags come from the flat form too, so 0x55
	// arrives here.
	QVMessage found(Code("OLD!"));
	found.AddInt32("old", 1);
	ASSERT_TRUE(outer.FindMessage("child", &found));
	EXPECT_EQ(found.what, Code("INNR"));
	EXPECT_EQ(FlagsOf(found), 0x55u);
	EXPECT_FALSE(found.HasInt32("old"));
	EXPECT_FALSE(found.HasInt32("late"));
	const char* text = nullptr;
	EXPECT_TRUE(found.FindString("name", &text));
	EXPECT_STREQ(text, "inner");

	QVMessage bigger(Code("BIGR"));
	// A 200-character string makes the replacement larger than the first child, so the item has to
	// grow.
	bigger.AddString("text", std::string(200, 'z').c_str());
	ASSERT_TRUE(outer.ReplaceMessage("child", &bigger));
	ASSERT_TRUE(outer.FindMessage("child", 0, &found));
	EXPECT_EQ(found.what, Code("BIGR"));
	EXPECT_FALSE(outer.ReplaceMessage("none", &bigger));
	EXPECT_FALSE(outer.FindMessage("child", nullptr));

	// A message may find a nested message into itself.
	ASSERT_TRUE(outer.FindMessage("child", &outer));
	EXPECT_EQ(outer.what, Code("BIGR"));
}


TEST(QVMessageTest, CopiesAndFlags)
{
	QVMessage source(Code("SRC "));
	source.SetFlags(7);
	source.AddInt32("a", 1);
	source.AddString("b", "two");

	// Copying by constructor, from a reference or a pointer, takes the code and the items but not
	// the flags: the source has 7, the copies start at 0.
	QVMessage copy(source);
	EXPECT_EQ(copy.what, source.what);
	EXPECT_EQ(FlagsOf(copy), 0u);
	QVMessage fromPointer(&source);
	EXPECT_EQ(FlagsOf(fromPointer), 0u);
	EXPECT_EQ(Flat(fromPointer), Flat(copy));
	std::vector<uint8> copyBytes = Flat(copy);
	std::vector<uint8> sourceBytes = Flat(source);
	// The first eight bytes are left out because they contain the flags, 7 in one message and 0 in
	// the other.
	EXPECT_TRUE(std::equal(copyBytes.begin() + 8, copyBytes.end(),
		sourceBytes.begin() + 8));

	QVMessage target(Code("TGT "));
	target.SetFlags(3);
	target.AddInt32("gone", 0);
	// Assignment replaces the code and the items, while the target keeps its own flags, here 3.
	target = source;
	EXPECT_EQ(FlagsOf(target), 3u);
	EXPECT_EQ(target.what, source.what);
	EXPECT_FALSE(target.HasInt32("gone"));
	EXPECT_TRUE(target.HasString("b"));
	// Self-assignment must not clear the items before copying them, or "b" would be gone.
	target = target;
	EXPECT_TRUE(target.HasString("b"));
	// Set keeps the target's flags as assignment does: the copy has 0, the target stays at 3.
	target.Set(&copy);
	EXPECT_EQ(FlagsOf(target), 3u);

	// Items are deep copies: replacing one leaves the other.
	copy.ReplaceString("b", "changed");
	const char* text = nullptr;
	source.FindString("b", &text);
	EXPECT_STREQ(text, "two");

	QVMessage extra(Code("XTRA"));
	extra.SetFlags(9);
	extra.AddInt32("a", 5);
	// The sum takes its code from the left side, appends the right side's items after the left's,
	// and starts with flags 0. The right side's "a" is therefore found at index 1.
	QVMessage sum = source + extra;
	EXPECT_EQ(sum.what, source.what);
	EXPECT_EQ(FlagsOf(sum), 0u);
	int32 value = 0;
	EXPECT_TRUE(sum.FindInt32("a", 1, &value));
	EXPECT_EQ(value, 5);

	// Appending a message to itself must stop at the items it had at the start. One "a" becomes
	// two, so index 1 exists and index 2 does not.
	source += source;
	EXPECT_TRUE(source.FindInt32("a", 1, &value));
	EXPECT_FALSE(source.HasInt32("a", 2));
	EXPECT_EQ(FlagsOf(source), 7u);

	// The source now holds two of each name. The result drops both "a" items and keeps both "b"
	// items; the source itself still has its two "a" items, as checked after the next removal.
	QVMessage without = source - "a";
	EXPECT_FALSE(without.HasInt32("a"));
	EXPECT_TRUE(without.HasString("b", 1));
	source -= "b";
	EXPECT_FALSE(source.HasString("b"));
	EXPECT_TRUE(source.HasInt32("a", 1));

	// Emptying drops the items but keeps the code and the flags.
	source.MakeEmpty();
	EXPECT_TRUE(source.IsEmpty());
	EXPECT_EQ(source.what, Code("SRC "));
	EXPECT_EQ(FlagsOf(source), 7u);
}


TEST(QVMessageTest, RemovingItems)
{
	QVMessage message;
	message.AddInt32("a", 1);
	message.AddString("a", "x");
	message.AddInt32("b", 2);
	message.AddFloat("a", 3);

	EXPECT_FALSE(message.RemoveData(nullptr, 0));
	// RemoveData counts items by name whatever their type. The "a" items are int32 at 0, string at
	// 1 and float at 2, with "b" not counted, so 3 is out of range and 1 removes the string.
	EXPECT_FALSE(message.RemoveData("a", -1));
	EXPECT_FALSE(message.RemoveData("a", 3));
	EXPECT_TRUE(message.RemoveData("a", 1));
	EXPECT_FALSE(message.HasString("a"));
	EXPECT_TRUE(message.HasFloat("a"));

	EXPECT_FALSE(message.RemoveName(nullptr));
	EXPECT_FALSE(message.RemoveName("c"));
	// Removes the remaining int32 and float named "a" in one call, which is why the repeated call
	// further down finds nothing.
	EXPECT_TRUE(message.RemoveName("a"));
	EXPECT_FALSE(message.HasData("a", Code("ANYT"), 0));
	EXPECT_TRUE(message.HasInt32("b"));
	EXPECT_FALSE(message.RemoveName("a"));
}


TEST(QVMessageTest, PrintToStream)
{
	QVMessage message(Code("QUIT"));
	message.AddInt32("n", 5);
	// The type code consists of 'A', a space, a newline and 0x7f. In the expected text the newline
	// is printed as a space, so the line is not broken, while 0x7f goes out unchanged. The data
	// byte checks that values print as unsigned: 0xff, with no sign extension.
	message.AddData("odd", 0x41200A7F, "\xff", 1);
	// Capturing has to start before the print call, and fetching the text ends it.
	testing::internal::CaptureStdout();
	message.PrintToStream();
	std::string printed = testing::internal::GetCapturedStdout();
	// Compared as a whole, so spacing, line breaks and the lowercase hex digits are part of the
	// expected format. Codes print with the highest byte first, while item data prints in stored
	// order, which puts the low byte of 5 first.
	EXPECT_EQ(printed,
		"BEGIN WHAT: 'QUIT' 0x51554954, COUNT: 2\n"
		"\n"
		" ITEM: 'n', TYPE: 'SI32' 0x53493332, SIZE: 4\n"
		"  0x05,0x00,0x00,0x00,\n"
		" ITEM: 'odd', TYPE: 'A  \x7f' 0x41200a7f, SIZE: 1\n"
		"  0xff,\n"
		"END\n");
}
