// The texts a message gives to the phrases and templates written from it:
// its date in the user's date format, and the %-codes of a template (%D
// date, %E sender's address, %N sender's name, %S subject, %T the To
// address) replaced by their values.
#ifndef PARLEC_MAIL_CODES_H
#define PARLEC_MAIL_CODES_H

#include "CString.h"

class ParlecMail;

// The message's date in the "date_format" preference (shifted to the
// message's zone with "time_zone" 0, the zone text after it with 1); empty
// when the message has no date.
String parlec_message_date(ParlecMail* mail);

// Replaces each code of `text` (either letter case) by its value from
// `source`, with the value's '%' removed; a code without a value becomes
// empty. Other pairs and a final '%' stay as written; the scan goes on
// after each value.
void parlec_replace_codes(String* text, ParlecMail* source);

#endif
