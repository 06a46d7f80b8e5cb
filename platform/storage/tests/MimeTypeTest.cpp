// BMimeType: which type strings it takes.
#include <gtest/gtest.h>

#include <string>

#include "MimeType.h"

TEST(MimeType, FormOfTheTypeString)
{
  struct Case {
    const char* type;
    bool valid;
  };
  const std::string longest = "image/" + std::string(B_MIME_TYPE_LENGTH - 7, 'x');
  const std::string tooLong = longest + "x";
  const Case cases[] = {
      {"image/png", true},
      {"image/x-tga", true},
      {"application/vnd.suite+zip", true},
      {"text", true},
      {longest.c_str(), true},
      {tooLong.c_str(), false},
      {nullptr, false},
      {"", false},
      {"/png", false},
      {"image/", false},
      {"image/p ng", false},
      {"image/png/x", false},
      {"image/pn\"g", false},
      {"im\x01ge/png", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type != nullptr ? c.type : "(null)");
    BMimeType type;
    EXPECT_EQ(type.SetTo(c.type), c.valid ? B_OK : B_BAD_VALUE);
    EXPECT_EQ(type.IsValid(), c.valid);
    EXPECT_EQ(BMimeType::IsValid(c.type), c.valid);
    if (c.valid)
      EXPECT_STREQ(type.Type(), c.type);
    else
      EXPECT_EQ(type.Type(), nullptr);
  }
  BMimeType unset;
  EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
}
