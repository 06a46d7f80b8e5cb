// The file panel filter by MIME type.
#include "ParlecRefFilter.h"

#include <string.h>

// Keeps a bounded copy of the accepted type and matches file types against it, after letting
// folders and volumes through.
ParlecRefFilter::ParlecRefFilter(const char* accepted) {
  type[0] = '\0';
  if (accepted != nullptr) {
    strncpy(type, accepted, sizeof type - 1);
    type[sizeof type - 1] = '\0';
  }
}

bool ParlecRefFilter::Filter(const entry_ref*, BNode*, struct stat*, const char* filetype) {
  if (filetype == nullptr) return false;
  if (strcmp(filetype, "application/x-vnd.Be-directory") == 0 ||
      strcmp(filetype, "application/x-vnd.Be-volume") == 0)
    return true;
  // A match anywhere counts: "image/" accepts "image/png".
  return strstr(filetype, type) != nullptr;
}
