// The catalog answers defaults while it holds no text.
#include <gtest/gtest.h>

#include "QVLocale.h"

namespace {

TEST(QVLocaleTest, DefaultsWithoutCatalog)
{
  EXPECT_EQ(nullptr, qv_locale);
  const char* def = "Compose Mail";
  EXPECT_EQ(def, qv_locale_string(30, def));
  QVLocale empty(nullptr, nullptr);
  EXPECT_EQ(def, empty.String(30, def));
  qv_locale = &empty;
  EXPECT_EQ(def, qv_locale_string(30, def));
  qv_locale = nullptr;
}

}  // namespace
