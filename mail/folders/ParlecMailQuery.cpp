// The old-message query.
#include "ParlecMailQuery.h"

#include <cstring>
#include <string>

#include "Entry.h"
#include "OS.h"
#include "Path.h"
#include "Query.h"
#include "VolumeRoster.h"

ParlecMailQuery::ParlecMailQuery() : BList(20), fQuery(new BQuery) {}

// BList holds bare pointers and does not free them, so each entry_ref is deleted here.
ParlecMailQuery::~ParlecMailQuery()
{
  for (int32 i = 0; i < CountItems(); i++)
    delete static_cast<entry_ref*>(ItemAt(i));
  MakeEmpty();
}

void ParlecMailQuery::calcul(const char* folder, int32 days)
{
  // The 64-bit product matters for large values: 30000 days make 2,592,000,000 seconds, more than
  // an int32 holds.
  int64 limit = (int64)real_time_clock() - (int64)days * 86400;
  std::string predicate = "((BEOS:TYPE==\"text/x-email\") && (MAIL:when <\"" + std::to_string(limit) + "\"))";
  int32 before = CountItems();
  // The folder's own files and those of its sub-folders: its path followed
  // by "/" (a folder "Work" does not take in "Work2").
  std::string prefix = folder != nullptr ? folder : "";
  while (prefix.size() > 1 && prefix.back() == '/')
    prefix.pop_back();
  prefix += "/";
  BVolumeRoster roster;
  BVolume volume;
  // The same query object serves each run, and a fetched BQuery takes a new predicate only after
  // Clear().
  fQuery->Clear();
  if (roster.GetBootVolume(&volume) == B_OK) {
    fQuery->SetVolume(&volume);
    if (fQuery->SetPredicate(predicate.c_str()) == B_OK && fQuery->Fetch() == B_OK) {
      BEntry entry;
      while (fQuery->GetNextEntry(&entry) == B_OK) {
        BPath path;
        if (entry.GetPath(&path) != B_OK || path.Path() == nullptr)
          continue;
        // The query spans the whole boot volume, so the folder limit is applied here to each path.
        if (strncmp(path.Path(), prefix.c_str(), prefix.size()) != 0)
          continue;
        auto* ref = new entry_ref;
        if (entry.GetRef(ref) != B_OK) {
          delete ref;
          continue;
        }
        AddItem(ref);
      }
    }
  }
  // Only this run's finds count; a failed query also gives -1, while earlier items stay in the
  // list.
  fError = CountItems() > before ? 0 : -1;
}
