// Opening a received file as its type's settings say.
#include "ParlecMimeTypesList.h"

#include <string>

#include "Path.h"
#include "PathMapping.h"
#include "Roster.h"

ParlecMimeTypesList* liste_mime = nullptr;

status_t ParlecMimeTypesList::ouvrir(entry_ref* ref, const char* type)
{
  if (ref == nullptr)
    return B_BAD_VALUE;
  BPath path(ref);
  if (path.InitCheck() != B_OK || path.Path() == nullptr)
    return B_ENTRY_NOT_FOUND;
  // The desktop's opener takes the real file by its address.
  std::string address = "file://" + PathMapping::ToReal(path.Path());
  const char* args[] = {address.c_str()};
  return be_roster->Launch(type != nullptr && type[0] != 0 ? type : "application/octet-stream", 1,
                           args);
}
