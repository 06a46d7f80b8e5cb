// The maintenance steps of Parlec's start-up: the list files of the 1.0 form
// rewritten in the current form, messages whose download was cut off given
// back the status New, and the support contact of the first start.
#ifndef PARLEC_MAINTENANCE_H
#define PARLEC_MAINTENANCE_H

#include "Entry.h"
#include "SupportDefs.h"

class BMessage;

// The default of the preference "support address": the e-mail address of
// the support contact written on the first start.
extern const char* parlec_support_address;

// Rewrites folder/file from the 1.0 form (the signature with its zero, an
// int32 count read in either byte order, the records) into the current one
// (a flattened header message with the signature and count under the two
// keys, then the same records). The new form is written whole under a
// temporary name before the old file becomes file".old_format" and the new
// one takes its name; `secret` keeps both readable by the user only.
// Answers 1 when converted, 0 when there was nothing to convert (no file,
// or a file already current) and -1 on an error, which writes the
// system-log line and leaves the old file in place.
int32 convert_format(const char* folder, const char* file, const char* signature, uint32 tag,
                     const char* signature_key, const char* count_key, bool secret);
// The four list files: accounts, signatures, filters, fetched-message
// database.
void conversion_ancien_format();

// Gives the status New to every message below /boot/home/mail whose status
// says its download did not finish; answers how many.
int32 gestion_message_perdus();

// Writes the support contact "Vandoral Technical Support" into the main
// address book (the people folder) and gives its file.
bool premiere_fois_contact(entry_ref* ref);

// Appends one attribute description of a MIME type's attribute
// information: "attr:name", "attr:public_name", "attr:type",
// "attr:viewable", "attr:editable", "attr:width", "attr:alignment".
void AddTrackerEntry(BMessage* info, const char* name, const char* public_name, int32 type,
                     bool viewable, bool editable, int32 width, int32 alignment);

#endif
