// The group names of the contact index.
#include "ParlecGroupeList.h"

#include <cstdio>
#include <cstring>

#include "AddressBookLock.h"
#include "AdressesList.h"
#include "CString.h"
#include "ParlecAddress.h"

namespace {

bool Matches(const char* name, const char* text, bool exact)
{
  if (exact)
    return strcmp(name, text) == 0;
  return String(name).Findn(text, 0, -1) == 0;
}

char* Copy(const char* text)
{
  char* copy = new char[strlen(text) + 1];
  strcpy(copy, text);
  return copy;
}

}  // namespace

ParlecGroupeList::ParlecGroupeList(const char* book) : BList(20)
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  if (liste_adresse == nullptr)
    return;
  for (int32 i = 0; i < liste_adresse->CountItems(); i++) {
    Adresse* record = liste_adresse->Item(i);
    if (book != nullptr && record->addressbook != book)
      continue;
    if (record->groupes.Length() == 0)
      continue;
    ParlecAddress file(record->ref);
    int32 count = file.compte_groupes();
    String group;
    for (int32 g = 0; g < count; g++)
      if (file.get_group(&group, g))
        ajouter(group.Text());
  }
}

ParlecGroupeList::~ParlecGroupeList() { MakeEmpty(); }

void ParlecGroupeList::MakeEmpty()
{
  for (int32 i = 0; i < CountItems(); i++)
    delete[] static_cast<char*>(ItemAt(i));
  BList::MakeEmpty();
}

void ParlecGroupeList::ajouter(const char* group)
{
  if (group == nullptr)
    return;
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

int32 ParlecGroupeList::recherche_liste(const char* text, BList* found, bool exact) const
{
  if (text != nullptr)
    for (int32 i = 0; i < CountItems(); i++)
      if (Matches(static_cast<const char*>(ItemAt(i)), text, exact))
        found->AddItem(Copy(static_cast<const char*>(ItemAt(i))));
  return found->CountItems();
}

const char* ParlecGroupeList::retourne(int32 index) const { return static_cast<const char*>(ItemAt(index)); }

void ParlecGroupeList::PrintToStream() const
{
  for (int32 i = 0; i < CountItems(); i++)
    printf("%ld : -%s-\n", (long)i, static_cast<const char*>(ItemAt(i)));
}
