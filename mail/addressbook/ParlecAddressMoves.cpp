// Moving and removing person files.
#include "ParlecAddressMoves.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "AddressBookLock.h"
#include "AdressesList.h"
#include "ParlecAddress.h"
#include "ParlecMail.h"

namespace {

// Bounds the search for a free name, so that the loop in deplace_adresse_unique ends even when all
// the names it tries are taken.
const int32 kNameAttempts = 100000;

// The names of a folder's entries, read before anything in it changes.
std::vector<std::string> Names(BDirectory* folder)
{
  std::vector<std::string> names;
  folder->Rewind();
  BEntry entry;
  char name[B_FILE_NAME_LENGTH];
  while (folder->GetNextEntry(&entry, false) == B_OK)
    if (entry.GetName(name) == B_OK)
      names.push_back(name);
  return names;
}

// Walks `folder`: each regular file goes to `file`, each sub-folder is
// walked and then removed when empty; links and other entries stay.
template <typename Handle>
void WalkFiles(BDirectory* folder, const Handle& file)
{
  for (const std::string& name : Names(folder)) {
    // With false a link is not followed: its own type is neither directory nor regular file, so it
    // passes both branches below.
    BEntry entry(folder, name.c_str(), false);
    struct stat st;
    if (entry.InitCheck() != B_OK || entry.GetStat(&st) != B_OK)
      continue;
    if (S_ISDIR(st.st_mode)) {
      BDirectory sub(&entry);
      if (sub.InitCheck() == B_OK)
        WalkFiles(&sub, file);
      entry.Remove();  // refused while the folder still holds something
    } else if (S_ISREG(st.st_mode)) {
      file(entry);
    }
  }
}

}  // namespace

bool deplace_adresse_unique(BEntry* entry, BDirectory* folder, entry_ref* moved)
{
  entry_ref old_ref;
  if (entry == nullptr || folder == nullptr || entry->GetRef(&old_ref) != B_OK)
    return false;
  // The candidates are built from the original name, so a third attempt extends Anna and not
  // Anna_2.
  String base(old_ref.name);
  // Starting from the "name taken" status lets the loop make its first attempt; any other result
  // ends it.
  status_t status = B_FILE_EXISTS;
  for (int32 attempt = 1; attempt <= kNameAttempts && status == B_FILE_EXISTS; attempt++)
    status = entry->MoveTo(folder, ParlecMail::candidate_name(base.Text(), attempt).Text(), false);
  if (status != B_OK)
    return false;
  if (moved != nullptr)
    entry->GetRef(moved);
  return true;
}

void efface_adresse_unique_recursif(BDirectory folder)
{
  // supprimer_carnet already holds this lock when it calls here, so the lock has to allow nesting
  // within one thread.
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  WalkFiles(&folder, [](BEntry& entry) {
    entry_ref ref;
    if (entry.GetRef(&ref) == B_OK && liste_adresse != nullptr)
      liste_adresse->enlever(&ref);
    entry.Remove();
  });
}

void deplace_efface_adresse_unique_recursif_main(BDirectory folder, BDirectory* target)
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  WalkFiles(&folder, [target](BEntry& entry) {
    entry_ref ref;
    if (entry.GetRef(&ref) != B_OK)
      return;
    String book;
    if (liste_adresse != nullptr) {
      // The book is noted before the contact leaves the index, because a failed move has to put it
      // back under that name.
      int32 at = liste_adresse->recherche(&ref);
      book = at >= 0 ? liste_adresse->Item(at)->addressbook : String();
      liste_adresse->enlever(&ref);
    }
    entry_ref moved;
    bool done = deplace_adresse_unique(&entry, target, &moved);
    if (liste_adresse == nullptr)
      return;
    if (done)
      liste_adresse->ajouter(&moved, kMainAddressBook);
    else if (book.Length() > 0)
      liste_adresse->ajouter(&ref, book.Text());  // it stays in its book
  });
}
