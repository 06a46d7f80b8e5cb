// ParlecMailHeader: the summary of one news article as a server's overview
// lists it (one tab-separated overview line).
#ifndef PARLEC_MAIL_HEADER_H
#define PARLEC_MAIL_HEADER_H

#include "CString.h"
#include "SupportDefs.h"

class ParlecMailHeader {
public:
  ParlecMailHeader() = default;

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
