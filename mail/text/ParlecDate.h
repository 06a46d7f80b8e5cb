// ParlecDate: the value of a "Date:" header as a local time value and the
// header zone's offset; and the zone text written after dates.
#ifndef PARLEC_DATE_H
#define PARLEC_DATE_H

#include "SupportDefs.h"

class String;

class ParlecDate {
public:
  // Parses a "Date:" value (without its line end). Missing parts take the
  // current local date and time; nothing fails.
  explicit ParlecDate(const char* text);

  // Seconds since 1970 of the header's date and time read as local time.
  uint32 Value() const { return fValue; }
  // The header zone's offset from UTC in seconds, sign reversed: "+0100"
  // gives -3600.
  int32 TimeZoneOffset() const { return fTimeZoneOffset; }

  // Hours of the first zone name found in the text, 0 when none is.
  static int32 recherche_time_zone(const String& text);

private:
  uint32 fValue;
  int32 fTimeZoneOffset;
};

// True when daylight saving time is not in force now.
bool timezone_hiver();

// Writes " +hhmm" for the zone whose offset field is offset (east of UTC is
// -offset seconds), or for the local zone now when offset is -1. buffer must
// hold 8 bytes.
void timezone_string(char* buffer, int32 offset);

#endif
