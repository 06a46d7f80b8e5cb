// Helpers shared by the message tests: type codes spelled as four characters,
// and a message's flat bytes.
#ifndef MESSAGE_TEST_SUPPORT_H
#define MESSAGE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <vector>

#include "QVMessage.h"
#include "TypeConstants.h"

namespace message_test {

// The code of four characters, first character most significant.
constexpr uint32
Code(const char (&code)[5])
{
	return platform_detail::FourCharCode(code);
}

// The message flattened, checking that Flatten writes exactly the size that
// FlattenedSize announced (never less than the 12-byte header).
inline std::vector<uint8>
Flat(const QVMessage& message)
{
	int32 expected = message.FlattenedSize();
	EXPECT_GE(expected, 12);
	std::vector<uint8> bytes(expected > 0 ? expected : 0);
	int32 size = -1;
	EXPECT_TRUE(message.Flatten(bytes.data(), &size));
	EXPECT_EQ(size, expected);
	return bytes;
}

}	// namespace message_test

#endif	// MESSAGE_TEST_SUPPORT_H
