// What Parlec does with its command-line arguments, at launch or sent by a
// later start: mailto: style arguments become one scripted message ('scrp')
// for a new composer window, files named there (as the desktop names the
// message files it opens with the program) are opened as dropped files are;
// and how it tells the files opened with it apart.
#ifndef PARLEC_COMMAND_LINE_H
#define PARLEC_COMMAND_LINE_H

#include <string>
#include <vector>

#include "Message.h"
#include "SupportDefs.h"

// Fills `script` ('scrp') from the arguments after the program (and after
// "--workspace N", which the start-up took): "mailto:", "bccto:" and
// "ccto:" give an address and a query, "-subject" and "-body" take the
// next argument as it stands, "enclosure:" names a file that exists; any
// other argument is skipped. The query is read as a mailto URL's: items
// split on every "&", each "key=value" with the key in any letter case;
// "subject", "body", "to", "cc" and "bcc" fill their fields, other keys
// are ignored; the address and the values are percent-decoded. The files of
// parlec_argument_files() are left to it. False when no argument is left to
// look at.
bool parlec_script_message(int32 argc, const char* const* argv, BMessage* script);

// The files among the same arguments, as paths of the virtual file system,
// in order: an argument that names an existing regular file by its path
// (absolute, or from the current folder) or by a "file:" address (without a
// host or with "localhost", percent-decoded). The texts after "-subject" and
// "-body" are never files.
std::vector<std::string> parlec_argument_files(int32 argc, const char* const* argv);

// What an opened or dropped file is, by its MIME type in any letter case:
// a mail file (text/x-email, message/rfc822, message/delivery-status), a
// person file (application/x-person) or anything else.
enum class ParlecDroppedKind { Mail, Person, Other };
ParlecDroppedKind parlec_dropped_kind(const char* type);

// Whether a file without a type reads as a mail message: its first line is
// a header field ("Name: value", the name printable without spaces) or an
// mbox "From " line.
bool parlec_looks_like_message(const entry_ref& ref);

// Replaces each "%" followed by two hexadecimal digits by the byte they
// stand for; any other "%" stays as written.
std::string parlec_percent_decode(const std::string& text);

#endif
