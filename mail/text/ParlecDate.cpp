// A lenient RFC 822 date reader: the first ':' gives the time, a sign or a
// zone name after it gives the zone, an English month abbreviation anywhere
// gives the date; every position read is checked against the text's bounds.
#include "ParlecDate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "CString.h"

namespace {

const char* const les_mois[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct Zone {
  const char* name;
  int32 hours;
};

const Zone zones[] = {{"UT", 0},  {"GMT", 0}, {"EST", -5}, {"EDT", -4}, {"CST", -6},
                      {"CDT", -5}, {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7}};

// The decimal number in text[from, from + count), clipped to the text:
// leading spaces skipped, stops at the first non-digit; 0 without digits.
int32 Number(const std::string& text, int64 from, int64 count)
{
  int32 value = 0;
  int64 end = from + count;
  if (from < 0)
    from = 0;
  if (end > (int64)text.size())
    end = (int64)text.size();
  int64 i = from;
  while (i < end && text[(size_t)i] == ' ')
    i++;
  for (; i < end && text[(size_t)i] >= '0' && text[(size_t)i] <= '9'; i++)
    value = value * 10 + (text[(size_t)i] - '0');
  return value;
}

}  // namespace

int32 ParlecDate::recherche_time_zone(const String& text)
{
  for (const Zone& zone : zones)
    if (cistrstr(text.Text(), zone.name))
      return zone.hours;
  return 0;
}

ParlecDate::ParlecDate(const char* value) : fValue(0), fTimeZoneOffset(0)
{
  std::string text(value ? value : "");
  time_t now = time(nullptr);
  struct tm fields;
  memset(&fields, 0, sizeof fields);
  localtime_r(&now, &fields);

  size_t colon = text.find(':');
  if (colon != std::string::npos && colon > 0) {
    int64 p = (int64)colon;
    fields.tm_hour = Number(text, p - 2, 2);
    fields.tm_min = Number(text, p + 1, 2);
    if (p + 3 < (int64)text.size() && text[(size_t)p + 3] == ':')
      fields.tm_sec = Number(text, p + 4, 2);

    std::string rest = text.substr(colon);
    size_t sign = rest.find('+');
    int32 direction = 1;
    if (sign == std::string::npos) {
      sign = rest.find('-');
      direction = -1;
    }
    if (sign != std::string::npos) {
      int32 hours = Number(rest, (int64)sign + 1, 2);
      int32 minutes = Number(rest, (int64)sign + 3, 2);
      fTimeZoneOffset = -direction * (hours * 3600 + minutes * 60);
    } else {
      fTimeZoneOffset = -(recherche_time_zone(String(rest.c_str())) * 3600);
    }
  }

  for (int32 month = 0; month < 12; month++) {
    const char* hit = cistrstr(text.c_str(), les_mois[month]);
    if (hit == nullptr)
      continue;
    int64 q = hit - text.c_str();
    fields.tm_mon = month;
    int32 year;
    if (q + 6 < (int64)text.size() && text[(size_t)q + 6] == ' ')
      year = Number(text, q + 4, 2);
    else
      year = Number(text, q + 4, 4);
    if (year <= 69)
      year += 2000;
    fields.tm_year = year > 1900 ? year - 1900 : year;

    // The day stands before the month; a month name at the text's first
    // two positions has no room for one, and the current day stays.
    if (q >= 2) {
      int64 from = q == 2 ? 0 : q - 3;
      std::string day;
      for (int64 i = from; i < from + 2; i++)
        if (text[(size_t)i] != ' ')
          day += text[(size_t)i];
      fields.tm_mday = Number(day, 0, (int64)day.size());
    }
    break;
  }

  fields.tm_isdst = -1;
  time_t result = mktime(&fields);
  fValue = result == (time_t)-1 ? 0 : (uint32)result;
}

bool timezone_hiver()
{
  time_t now = time(nullptr);
  struct tm fields;
  if (localtime_r(&now, &fields) == nullptr)
    return false;
  return fields.tm_isdst == 0;
}

void timezone_string(char* buffer, int32 offset)
{
  if (buffer == nullptr)
    return;
  int64 east;
  if (offset == -1) {
    // The local zone's offset now, daylight saving time included.
    tzset();
    time_t now = time(nullptr);
    struct tm fields;
    east = localtime_r(&now, &fields) ? (int64)fields.tm_gmtoff : 0;
  } else {
    east = -(int64)offset;
  }
  char sign = east < 0 ? '-' : '+';
  int64 magnitude = east < 0 ? -east : east;
  int64 hours = magnitude / 3600;
  int64 minutes = (magnitude % 3600) / 60;
  if (hours > 99) {
    hours = 99;
    minutes = 59;
  }
  snprintf(buffer, 8, " %c%02ld%02ld", sign, (long)hours, (long)minutes);
}
