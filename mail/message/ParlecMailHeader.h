// ParlecMailHeader: the summary of one news article as a server's overview
// lists it (one tab-separated overview line).
#ifndef PARLEC_MAIL_HEADER_H
#define PARLEC_MAIL_HEADER_H

#include "CString.h"
#include "SupportDefs.h"

// A count that a news server sends (an article number, a byte or line
// count, a group's bounds), between start and end: decimal digits only, 0 to
// 2^31 - 1. False for anything else (empty, negative, past 2^31 - 1), which
// is bad input and never used.
bool parlec_news_count(const char* start, const char* end, int32* value);

class ParlecMailHeader {
public:
  ParlecMailHeader() = default;

  // Fills the record from one overview line, cut at its tabs: number,
  // subject, from, date, Message-ID, references, byte count, line count,
  // then everything after the eighth tab. A field with no tab after it runs
  // to the end of the line and ends the cutting: the fields after it keep
  // their values. A line without any tab changes nothing, and neither does
  // one whose article number, byte count or line count is not a count: not
  // all digits, negative, or past 2^31 - 1 ("99999999999999999999"); both
  // answer false. An empty byte or line count reads as 0.
  bool ProcessNNTPXoverHeader(const char* line);
  // Each field on its own line to standard output.
  void PrintToStream() const;

  int32 nb = 0;
  int32 bytes_count = 0;
  int32 lines_count = 0;
  String subject;
  String from;
  String date;
  String message_id;
  String references;
  String optional;
};

#endif
