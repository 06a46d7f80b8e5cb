// ParlecEntry: an entry that can give its path relative to the mail folder
// (/boot/home/mail/), the form in which folders and messages are named in the
// mail client's lists and filters.
#ifndef PARLEC_ENTRY_H
#define PARLEC_ENTRY_H

#include "CString.h"
#include "Entry.h"

class ParlecEntry : public BEntry {
public:
  ParlecEntry() = default;
  explicit ParlecEntry(entry_ref* ref) : BEntry(ref, false) {}

  // The file's path below the mail folder ("Work/Projects/file"), or with
  // `with_name` false its folder's ("Work/Projects"). False for an entry
  // outside the mail folder, `path` then holds the full path.
  bool GetMailPath(String* path, bool with_name) const;
};

#endif
