// Type codes are four-character codes with the first character in the most
// significant byte; stored files depend on their values.
#include <gtest/gtest.h>

#include "TypeConstants.h"

namespace {

TEST(TypeConstantsTest, CodesSpellTheirCharacters)
{
  struct Case {
    type_code code;
    uint32 value;
  } cases[] = {
      {B_INT32_TYPE, 0x4C4F4E47},    // LONG
      {B_STRING_TYPE, 0x43535452},   // CSTR
      {B_POINTER_TYPE, 0x504E5452},  // PNTR
      {B_BOOL_TYPE, 0x424F4F4C},     // BOOL
      {B_RGB_COLOR_TYPE, 0x52474243},  // RGBC
      {B_MESSAGE_TYPE, 0x4D534747},  // MSGG
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.value, c.code);
}

}  // namespace
