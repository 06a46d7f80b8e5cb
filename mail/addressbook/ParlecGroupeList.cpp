// The group names of the contact index.
#include "ParlecGroupeList.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "AddressBookLock.h"
#include "AdressesList.h"
#include "CString.h"
#include "ParlecAddress.h"

namespace {

bool Matches(const char* name, const char* text, bool exact)
{
  if (exact)
    return strcmp(name, text) == 0;
  // Only a match at offset 0 counts: "work" finds "Workshop" but not "Homework", where it is at 4.
  return String(name).Findn(text, 0, -1) == 0;
}

// The copy comes from new[], so whoever ends up with it must release it with delete[].
char* Copy(const char* text)
{
  char* copy = new char[strlen(text) + 1];
  strcpy(copy, text);
  return copy;
}

}  // namespace

ParlecGroupeList::ParlecGroupeList(const char* book) : BList(20)
{
  // Held until the constructor ends, as the loop reads the records' text in place.
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  if (liste_adresse == nullptr)
    return;
  // The index keeps each contact's group list as its person file holds it
  // (it reloads the records whose files change), so the names are read
  // from memory: a refill of the list reads no file.
  for (int32 i = 0; i < liste_adresse->CountItems(); i++) {
    Adresse* record = liste_adresse->Item(i);
    if (book != nullptr && record->addressbook != book)
      continue;
    const char* list = record->groupes.Text();
    const uint32 length = record->groupes.Length();
    uint32 start = 0;
    // Runs one step past the last character so that the end closes a piece as a comma does.
    // "Amis,,Club" gives "Amis", an empty piece that is skipped, and "Club". Blanks around a name
    // are kept, so "A, B" yields " B", distinct from "B".
    for (uint32 at = 0; at <= length; at++) {
      if (at < length && list[at] != ',')
        continue;
      // Pieces of blanks alone are no group.
      bool blank = true;
      for (uint32 j = start; j < at && blank; j++)
        blank = list[j] == ' ';
      if (!blank)
        ajouter(std::string(list + start, at - start).c_str());
      start = at + 1;
    }
  }
}

ParlecGroupeList::~ParlecGroupeList() { MakeEmpty(); }

void ParlecGroupeList::MakeEmpty()
{
  // The base list holds bare pointers, so the names are freed before it drops them.
  for (int32 i = 0; i < CountItems(); i++)
    delete[] static_cast<char*>(ItemAt(i));
  BList::MakeEmpty();
}

void ParlecGroupeList::ajouter(const char* group)
{
  if (group == nullptr)
    return;
  // Case counts here, unlike in the prefix search: "Amis" and "amis" both stay.
  for (int32 i = 0; i < CountItems(); i++)
    if (strcmp(static_cast<const char*>(ItemAt(i)), group) == 0)
      return;
  AddItem(Copy(group));
}

int32 ParlecGroupeList::recherche(const char* text, bool exact) const
{
  if (text == nullptr)
    return -1;
  for (int32 i = 0; i < CountItems(); i++)
    if (Matches(static_cast<const char*>(ItemAt(i)), text, exact))
      return i;
  return -1;
}

// `found` is not emptied first, so the result includes what it already held; a null `text` adds
// nothing. The caller owns the copies.
int32 ParlecGroupeList::recherche_liste(const char* text, BList* found, bool exact) const
{
  if (text != nullptr)
    for (int32 i = 0; i < CountItems(); i++)
      if (Matches(static_cast<const char*>(ItemAt(i)), text, exact))
        found->AddItem(Copy(static_cast<const char*>(ItemAt(i))));
  return found->CountItems();
}

// The name still belongs to the list and is gone after MakeEmpty or destruction.
const char* ParlecGroupeList::retourne(int32 index) const { return static_cast<const char*>(ItemAt(index)); }

void ParlecGroupeList::PrintToStream() const
{
  for (int32 i = 0; i < CountItems(); i++)
    printf("%ld : -%s-\n", (long)i, static_cast<const char*>(ItemAt(i)));
}
