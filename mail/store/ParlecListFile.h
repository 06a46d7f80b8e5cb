// The settings list file: a flattened header message (a four-character tag, a
// version string under "TAG:signature" and a record count under "TAG:nb")
// followed by that many flattened record messages, end to end. Accounts, the
// fetched-message database, filters, signatures, per-type and add-on settings
// and the caches are all kept this way.
//
// A save is whole or nothing: the messages go to a temporary file in the same
// folder, every write is checked, the file is flushed to disk and only then
// renamed over the list file. A failed save leaves the old file as it was.
#ifndef PARLEC_LIST_FILE_H
#define PARLEC_LIST_FILE_H

#include <sys/types.h>

#include <functional>
#include <string>

#include "Message.h"
#include "SupportDefs.h"

struct ParlecListFormat {
  const char* file_name;   // "ParlecMultiAccounts"
  uint32 header_tag;       // 'ACCE'
  const char* version;     // "PARLEC1.0F1-A"
  // The user's own data: a file whose header cannot be read is set aside as
  // "<name>.corrupt" instead of being deleted (caches are simply deleted).
  bool user_data;
  // Created readable by the owner only (files that hold passwords).
  bool private_file;
  // No longer read: every list is flushed to disk before it replaces the
  // old one. Kept so that the formats declared across the client stay as
  // they are.
  bool sync;
};

class ParlecListFile {
public:
  // Writes `count` records to the list file in `folder` (a virtual path);
  // fill(i, record) adds the fields of record i to an empty message. The new
  // file replaces the old one whole (a temporary file, flushed to disk and
  // renamed). False when anything failed; the previous file is then
  // untouched, but for an unreadable user file, which stays set aside.
  static bool Save(const std::string& folder, const ParlecListFormat& format, int32 count,
                   const std::function<void(int32, BMessage*)>& fill);

  // Reads the list file: take(record) is called for each record read, in
  // order. Stops at the first record that cannot be read (the records before
  // it are kept) and reports it as "<class_name>::charge_liste : unflatten
  // erreur !!!"; a user file is then also copied to "<name>.corrupt", since
  // the next save keeps only what was read. Returns the number of records
  // read, or -1 when the file is missing, foreign or has no readable header.
  static int32 Load(const std::string& folder, const ParlecListFormat& format,
                    const char* class_name, const std::function<void(BMessage*)>& take);

  // The real path of a file of a virtual folder.
  static std::string RealPath(const std::string& folder, const char* name);
};

#endif
