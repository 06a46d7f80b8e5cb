// The texts a composer builds when it is filled from a message: the reply
// and forward subjects, a stationery's subject over the one already there,
// the header block put above a quoted text, and the part of a text that a
// selection keeps.
#ifndef PARLEC_WRITER_FILL_H
#define PARLEC_WRITER_FILL_H

#include "CString.h"

class ParlecMail;

// `subject` as it stands when it begins with `prefix` ("Re:", "Fwd:") in
// any letter case, else `prefix`, a blank and `subject`.
String parlec_prefixed_subject(const char* subject, const char* prefix);

// The stationery's subject, followed by " (Was <current>)" when the window
// already holds a subject.
String parlec_stationery_subject(const char* stationery, const char* current);

// The "Subject", "From", "Reply-To", "To", "Cc" and "Date" lines of `mail`
// (labels padded to 13 characters) and the rule under them.
String parlec_header_block(ParlecMail* mail);

// Cuts `part` to the bytes from `start` to `end` - 1, both held inside the
// part: empty when start is at or past end. A range of -1, -1 keeps all.
void parlec_keep_selection(String* part, long start, long end);

// A forwarded attachment's file name: `name` with the characters that
// split enclosure lists ('*') turned into '_', then `stamp`.
String parlec_forward_name(const char* name, const char* stamp);

#endif
