// Paths of entries relative to the mail folder.
#include "ParlecEntry.h"

#include "StorageDefs.h"

#include <string.h>

// Turns an entry's full virtual path into one relative to this folder; the trailing slash keeps
// "/boot/home/mailbox" from matching.
static const char kMailFolder[] = "/boot/home/mail/";

bool ParlecEntry::GetMailPath(String* path, bool with_name) const {
  if (path == nullptr) return false;
  *path = VirtualPath().c_str();
  if (path->Find(kMailFolder, 0, 0) != 0) return false;
  const uint32 prefix = uint32(strlen(kMailFolder));
  String relative(path->Text() + prefix, path->Length() - prefix);
  *path = relative;
  if (with_name) return true;
  char name[B_FILE_NAME_LENGTH];
  if (GetName(name) != B_OK) return true;
  uint32 nameLength = uint32(strlen(name));
  // "Work/Projects/file" has 18 characters and its name 4, so 13 are kept, without the slash. A
  // file directly in the mail folder gives an empty path.
  uint32 keep = path->Length() > nameLength ? path->Length() - nameLength - 1 : 0;
  String folder(path->Text(), keep);
  *path = folder;
  return true;
}
