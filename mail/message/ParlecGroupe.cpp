// Finding a group's members: the person files below /boot/home/people whose
// comma-separated group list names the group.
#include "ParlecGroupe.h"

#include <cstring>
#include <string>

#include "Entry.h"
#include "Path.h"
#include "Query.h"
#include "Volume.h"
#include "VolumeRoster.h"

namespace {

// The name inside a quoted query string: quotes, backslashes and the
// pattern characters are escaped, so a group name is matched as it stands
// and can never change the predicate.
std::string Escaped(const char* name)
{
  std::string escaped;
  for (const char* p = name; *p != 0; p++) {
    if (strchr("'\\*?[\"", *p) != nullptr)
      escaped += '\\';
    escaped += *p;
  }
  return escaped;
}

}  // namespace

ParlecGroupe::ParlecGroupe(const char* group) : BList(20), fQuery(new BQuery)
{
  if (group == nullptr)
    return;
  std::string g = Escaped(group);
  std::string predicate = "((META:group=='*" + g + "*') && ((META:group=='" + g +
                          ",*') || (META:group=='*," + g + "') || (META:group=='*," + g +
                          ",*') || (META:group=='" + g + "')))";
  BVolumeRoster roster;
  BVolume volume;
  if (roster.GetBootVolume(&volume) != B_OK)
    return;
  fQuery->Clear();
  fQuery->SetVolume(&volume);
  if (fQuery->SetPredicate(predicate.c_str()) != B_OK || fQuery->Fetch() != B_OK)
    return;
  static const char kPeople[] = "/boot/home/people/";
  BEntry entry;
  while (fQuery->GetNextEntry(&entry) == B_OK) {
    BPath path;
    if (entry.GetPath(&path) != B_OK || path.Path() == nullptr)
      continue;
    if (strncmp(path.Path(), kPeople, strlen(kPeople)) != 0)
      continue;
    entry_ref* ref = new entry_ref;
    if (entry.GetRef(ref) != B_OK) {
      delete ref;
      continue;
    }
    AddItem(ref);
  }
  fStatus = CountItems() > 0 ? 0 : -1;
}

ParlecGroupe::~ParlecGroupe()
{
  for (int32 i = 0; i < CountItems(); i++)
    delete static_cast<entry_ref*>(ItemAt(i));
  MakeEmpty();
}
