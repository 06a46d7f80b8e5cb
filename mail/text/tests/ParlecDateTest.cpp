// Reading "Date:" values and writing zone offsets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "CString.h"
#include "ParlecDate.h"

namespace {

// Parses date texts and checks the time fields and the zone offset that come out, then checks the
// writing of offsets. The clock fields are compared in the machine's local time and match the
// digits as written, whatever zone the text names; the zone is reported apart. Offsets count
// seconds west of Greenwich, so "+0100" is -3600, and the writer takes the same sign. The last
// test changes the TZ variable of the whole process and has to put it back.
struct tm Local(const ParlecDate& date)
{
  time_t value = (time_t)date.Value();
  struct tm fields;
  localtime_r(&value, &fields);
  return fields;
}

TEST(ParlecDateTest, FullDates)
{
  ParlecDate date("Tue, 5 Jan 1999 10:22:33 +0100");
  struct tm t = Local(date);
  EXPECT_EQ(1999 - 1900, t.tm_year);
  EXPECT_EQ(0, t.tm_mon);
  EXPECT_EQ(5, t.tm_mday);
  EXPECT_EQ(10, t.tm_hour);
  EXPECT_EQ(22, t.tm_min);
  EXPECT_EQ(33, t.tm_sec);
  EXPECT_EQ(-3600, date.TimeZoneOffset());

  ParlecDate twoDigit("5 Jan 99 10:22 -0530");
  EXPECT_EQ(99, Local(twoDigit).tm_year);
  // Minutes count as well: 5 * 3600 + 30 * 60 is 19800.
  EXPECT_EQ(19800, twoDigit.TimeZoneOffset());

  EXPECT_EQ(2005 - 1900, Local(ParlecDate("Mon, 3 Mar 05 12:00:00 +0000")).tm_year);
  EXPECT_EQ(2, Local(ParlecDate("Mon, 3 Mar 05 12:00:00 +0000")).tm_mon);
}

TEST(ParlecDateTest, ZoneNames)
{
  EXPECT_EQ(18000, ParlecDate("Thu, 01 Feb 2001 08:00:00 EST").TimeZoneOffset());
  EXPECT_EQ(18000, ParlecDate("Thu, 01 Feb 2001 08:00:00 est").TimeZoneOffset());
  EXPECT_EQ(0, ParlecDate("Thu, 01 Feb 2001 08:00:00 GMT").TimeZoneOffset());
  EXPECT_EQ(0, ParlecDate("Thu, 01 Feb 2001 08:00:00 UT").TimeZoneOffset());
  EXPECT_EQ(25200, ParlecDate("Thu, 01 Feb 2001 08:00:00 PDT").TimeZoneOffset());
  EXPECT_EQ(0, ParlecDate("Thu, 01 Feb 2001 08:00:00").TimeZoneOffset());
  // This lookup answers in hours with the sign used in mail, so EST is -5 here but 18000 as an
  // offset. Zero also means that no name was found.
  EXPECT_EQ(-5, ParlecDate::recherche_time_zone(String("x EST y")));
  EXPECT_EQ(0, ParlecDate::recherche_time_zone(String("nothing")));
}

TEST(ParlecDateTest, MissingPartsKeepNow)
{
  time_t now = time(nullptr);
  struct tm today;
  localtime_r(&now, &today);
  struct tm noMonth = Local(ParlecDate("12:34:56"));
  EXPECT_EQ(today.tm_year, noMonth.tm_year);
  EXPECT_EQ(12, noMonth.tm_hour);
  struct tm noTime = Local(ParlecDate("7 Aug 2003"));
  EXPECT_EQ(2003 - 1900, noTime.tm_year);
  EXPECT_EQ(7, noTime.tm_mon);
  EXPECT_EQ(7, noTime.tm_mday);
  EXPECT_EQ(0, ParlecDate("7 Aug 2003").TimeZoneOffset());
  ParlecDate empty("");
  // A text with nothing to read gives the current time; the five seconds allow for a small
  // difference.
  EXPECT_LE((int64)now - 5, (int64)empty.Value());
  EXPECT_EQ(0, empty.TimeZoneOffset());
}

TEST(ParlecDateTest, BrokenDatesStayInBounds)
{
  // Positions near the start and the end of the text, read under the
  // sanitizers: every one must stay inside the text.
  const char* cases[] = {
    ":", "1:", ":5", "Jan", "Jan 2", "xJan", "1 Jan", "1 Jan 2",
    "5 Jan 99 10:2", "10:22:", "10:22:3", "10:22 +", "10:22 -01",
    "Dec", "dEC 31 1999", "\xFF\xFE:\x80", "12:00 +99999999",
  };
  for (const char* text : cases) {
    ParlecDate date(text);
    (void)date.Value();
  }
  // Two digits are enough and are taken as hours.
  EXPECT_EQ(-(1 * 3600), ParlecDate("10:22 +01").TimeZoneOffset());
}

TEST(ParlecDateTest, ZoneStrings)
{
  // The result takes a space, a sign, four digits and the final NUL, 7 bytes in all.
  char buffer[8];
  timezone_string(buffer, -3600);
  EXPECT_STREQ(" +0100", buffer);
  timezone_string(buffer, 12600);
  EXPECT_STREQ(" -0330", buffer);
  // The hour part is zero here, so the sign has to come from the whole offset.
  timezone_string(buffer, 1800);
  EXPECT_STREQ(" -0030", buffer);
  timezone_string(buffer, 0);
  EXPECT_STREQ(" +0000", buffer);

  const char* savedTz = getenv("TZ");
  // The value is copied because setenv below may invalidate the pointer from getenv.
  std::string saved = savedTz ? savedTz : "";
  setenv("TZ", "UTC0", 1);
  tzset();
  // An offset of -1 is a request for the machine's own zone, not one second east.
  timezone_string(buffer, -1);
  EXPECT_STREQ(" +0000", buffer);
  EXPECT_TRUE(timezone_hiver());
  // TZ counts west as positive, so "-5:30" lies east and is written as +0530.
  setenv("TZ", "ABC-5:30", 1);
  tzset();
  timezone_string(buffer, -1);
  EXPECT_STREQ(" +0530", buffer);
  // An unset TZ is removed again rather than set to an empty text, which would not select the
  // system's default zone.
  if (savedTz)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
