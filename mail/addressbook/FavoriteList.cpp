// The favourites list and the menus filled from it.
#include "FavoriteList.h"

#include <cstdio>
#include <cstring>

#include "AddressBookLock.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"

FavoriteList* liste_favorite = nullptr;

// Runs this class's MakeEmpty(), which frees the strings; BList itself would release only its
// array of pointers.
FavoriteList::~FavoriteList() { MakeEmpty(); }

void FavoriteList::ajouter(const char* nickname)
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  // A null nickname is stored as an empty string, so the list holds no null item from here.
  const char* text = nickname != nullptr ? nickname : "";
  char* copy = new char[strlen(text) + 1];
  strcpy(copy, text);
  AddItem(copy);
}

void FavoriteList::MakeEmpty()
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  for (int32 i = 0; i < CountItems(); i++)
    delete[] static_cast<char*>(ItemAt(i));
  // Drops the pointers only after the loop, which still needs them to free the copies.
  BList::MakeEmpty();
}

std::string FavoriteList::NicknameAt(int32 index) const
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  const char* text = static_cast<const char*>(ItemAt(index));
  // The returned string is built before `hold` is released, so the text can't be freed during the
  // copy.
  return text != nullptr ? text : "";
}

void FavoriteList::update_menu(BMenu* menu, uint32 what) const
{
  if (menu == nullptr) {
    return;
  }
  // The int32 cast picks the overload by index, as a bare 0 could also mean a null pointer.
  // Removed items belong to the caller, hence the delete.
  while (BMenuItem* item = menu->RemoveItem(int32(0)))
    delete item;
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  for (int32 i = 0; i < CountItems(); i++)
    menu->AddItem(new BMenuItem(static_cast<const char*>(ItemAt(i)), new BMessage(what)));
}

int32 count_favorites()
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  return liste_favorite != nullptr ? liste_favorite->CountItems() : 0;
}
