// The UTF-8 buffer operations of the text entities: stepping over characters
// by index.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "QVTextBuffer.h"

TEST(QVTextBuffer, TextAtStepsOverCharacters)
{
	// Long ASCII runs (stepped over eight bytes at a time) around two- to
	// four-byte characters.
	std::string text = "abcdefghijklmnopq\xC3\xA9rstuvwxyz0123456789"
		"\xE2\x82\xAC" "ABCDEFGHIJ\xF0\x9F\x98\x80" "KLMNOPQRSTUVWXYZ";
	std::vector<size_t> starts;
	for (size_t i = 0; i < text.size(); i++) {
		const unsigned char b = static_cast<unsigned char>(text[i]);
		if (b < 0x80 || b >= 0xC0)
			starts.push_back(i);
	}
	char* buffer = &text[0];
	for (size_t n = 0; n < starts.size(); n++)
		EXPECT_EQ(buffer + starts[n], QVTextAt(buffer, int32(n))) << n;
	// Past the end, and before the start, the walk stops.
	EXPECT_EQ(buffer + text.size(), QVTextAt(buffer, int32(starts.size())));
	EXPECT_EQ(buffer + text.size(), QVTextAt(buffer, 1000));
	EXPECT_EQ(buffer, QVTextAt(buffer, -3));
	EXPECT_EQ(int32(starts.size()), QVTextLength(buffer));
}

TEST(QVTextBuffer, TextAtStopsAtTheTerminatorOfACutCharacter)
{
	// A lead byte whose character the terminator cuts: the walk ends at the
	// terminator instead of stepping over it.
	char cut[16] = "abc\xE2";
	std::memcpy(cut + 5, "XYZ", 4);
	EXPECT_EQ(cut + 3, QVTextAt(cut, 3));
	EXPECT_EQ(cut + 4, QVTextAt(cut, 4));
	EXPECT_EQ(cut + 4, QVTextAt(cut, 6));
	EXPECT_EQ(1, QVTextBytes(cut, 3, 5));
	EXPECT_EQ(4, QVTextLength(cut));

	// Counting agrees with the walk on a stray continuation byte and on a
	// cut character at the very end of an allocation.
	const char stray[] = "a\x82" "b";
	EXPECT_EQ(3, QVTextLength(stray));
	auto exact = std::make_unique<char[]>(5);
	std::memcpy(exact.get(), "ab\xE2\x82", 5);
	EXPECT_EQ(3, QVTextLength(exact.get()));
	EXPECT_EQ(exact.get() + 4, QVTextAt(exact.get(), 3));
}
