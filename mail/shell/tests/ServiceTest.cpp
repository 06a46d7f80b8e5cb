// A service hook: the installed function answers; an unset one says so in
// an alert naming it and answers the empty value instead of quietly doing
// nothing.
#include <gtest/gtest.h>

#include <string>

#include "AlertScript.h"
#include "ParlecService.h"
#include "ShellTest.h"

namespace {

class ServiceTest : public ShellTest {};

TEST_F(ServiceTest, AnUnsetServiceFailsLoudlyAndAnInstalledOneAnswers)
{
  ParlecService<int32(const std::string&, int32)> count("count_words");
  EXPECT_FALSE(count.installed());
  {
    AlertScript alerts;
    alerts.Expect("missing service: count_words");
    EXPECT_EQ(0, count("two words", 7));
  }

  std::string seen;
  count = [&seen](const std::string& text, int32 extra) {
    seen = text;
    return int32(text.size()) + extra;
  };
  {
    // No alert now: the script fails on any it did not expect.
    AlertScript alerts;
    EXPECT_EQ(16, count("two words", 7));
    EXPECT_TRUE(alerts.Shown().empty());
  }
  EXPECT_EQ("two words", seen);

  count.reset();
  AlertScript alerts;
  alerts.Expect("count_words");
  EXPECT_EQ(0, count("again", 1));
  EXPECT_EQ("two words", seen);
}

}  // namespace
