// The tree of address books.
#include "AddressBookList.h"

#include <cstdio>
#include <cstring>

#include "AddressBookLock.h"
#include "Directory.h"
#include "ParlecAddress.h"
#include "ParlecGlobals.h"
#include "TypeConstants.h"

AddressBookList* liste_addressbook = nullptr;

// Indents by four spaces for each level, so a book at level 2 starts at column 8.
void AddressBook::PrintToStream()
{
  std::string lead((size_t)(level > 0 ? level : 0) * 4, ' ');
  printf("%snom = -%s-\n", lead.c_str(), nom.Text());
  printf("%sis_default = %d\n", lead.c_str(), is_default ? 1 : 0);
  printf("%slevel = %ld\n", lead.c_str(), (long)level);
}

// The flags are written first because ecrire_defaut needs the books for their paths. It takes the
// lock again, which the recursive mutex allows.
AddressBookList::~AddressBookList()
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  ecrire_defaut();
  MakeEmpty(true);
}

// Writes the flag for books that are not the default too, so that a former default loses its mark
// on disk. A book whose folder cannot be opened is skipped.
void AddressBookList::ecrire_defaut()
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  for (int32 i = 0; i < CountItems(); i++) {
    BDirectory folder;
    if (parlec_book_folder(Path(i).Text(), &folder) != B_OK)
      continue;
    bool flag = Book(i)->is_default;
    // Removing the old attribute first means that its former type or length has no effect on the
    // new one.
    folder.RemoveAttr("default");
    folder.WriteAttr("default", B_BOOL_TYPE, 0, &flag, 1);
  }
}

String AddressBookList::DefaultPath() const
{
  int32 at = default_addressbook();
  return at >= 0 ? Path(at) : String(kMainAddressBook);
}

String AddressBookList::Path(int32 index) const
{
  String path;
  chemin_inverse(index, &path);
  return path;
}

// The folder is made before the entry is added, so a failure on disk leaves the tree as it was.
bool AddressBookList::ajouter(const char* name, int32 parent, int32 level, int32 position, bool create)
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  if (name == nullptr || name[0] == 0)
    return false;
  if (parent >= 0 && recherche_full(name) >= 0)
    return false;
  if (create) {
    // The folder name is one component: a name that would reach another
    // folder ("..", "a/b") is refused.
    if (strchr(name, '/') != nullptr || strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
      return false;
    BDirectory where;
    if (position < 0) {
      where = dossier_adresses;
    } else if (parent < 0 || parent >= CountItems() ||
               parlec_book_folder(Path(parent).Text(), &where) != B_OK) {
      return false;
    }
    BDirectory made;
    if (where.InitCheck() != B_OK || where.CreateDirectory(name, &made) != B_OK)
      return false;
  }
  auto* book = new AddressBook(name, level);
  if (position < 0) {
    AddItem(book);
    return true;
  }
  // Passes over the siblings and their descendants. With levels 0, 1, 2, 1, 0, position 1 and
  // level 1, the scan stops at index 4 and the new book becomes the last child of the first.
  int32 at = position;
  while (at < CountItems() && Item(at)->level >= level)
    at++;
  AddItem(book, at);
  return true;
}

// A null or unknown parent path is refused. Otherwise the search for the place starts just after
// the parent, one level below it.
bool AddressBookList::ajouter(const char* name, const char* parent_path)
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  int32 parent = parent_path != nullptr ? recherche_full(parent_path) : -1;
  if (parent < 0) {
    return false;
  }
  return ajouter(name, parent, Item(parent)->level + 1, parent + 1, true);
}

// `count` is the caller's number of descendants; it is not checked against the levels, and only
// the end of the list limits it. The folders on disk are not touched.
void AddressBookList::supprimer(const char* path, int32 count)
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  int32 at = path != nullptr ? recherche_full(path) : -1;
  if (at < 0)
    return;
  int32 total = 1 + (count > 0 ? count : 0);
  // `at` stays the same because each removal moves the next entry up into its place.
  for (int32 i = 0; i < total && at < CountItems(); i++)
    delete static_cast<AddressBook*>(RemoveItem(at));
}

namespace {

// A Main entry found further down is destroyed and a new one is put in front. Pointers to the old
// one become invalid and its default flag is lost, which is why FlagDefault runs afterwards.
void PutMainFirst(AddressBookList* list)
{
  if (list->CountItems() > 0 && list->Item(0)->nom == kMainAddressBook && list->Item(0)->level == 0)
    return;
  for (int32 i = 0; i < list->CountItems(); i++) {
    if (list->Item(i)->level == 0 && list->Item(i)->nom == kMainAddressBook) {
      delete static_cast<AddressBook*>(list->RemoveItem(i));
      break;
    }
  }
  list->AddItem(new AddressBook(kMainAddressBook, 0), 0);
}

// Does nothing when the path is no longer in the tree.
void FlagDefault(AddressBookList* list, const String& path)
{
  int32 at = list->recherche_full(path.Text());
  if (at >= 0)
    list->Book(at)->is_default = true;
}

}  // namespace

void AddressBookList::trier_arbre()
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  // The default is remembered by path, since positions change in the sort and the Main entry may
  // be replaced.
  String path = DefaultPath();
  // The levelled list's sort leaves the children of top-level entries in
  // their order (the mail folder tree wants that); every level of the book
  // tree is sorted, so those children are sorted here too.
  ParlecLeveledList::trier_arbre();
  // The top-level entries are collected first because sorting a branch moves entries while the
  // loop runs. The BList only borrows them, and PutMainFirst, which may delete one, comes after
  // the loop.
  BList top;
  for (int32 i = 0; i < CountItems(); i++)
    if (Item(i)->level == 0)
      top.AddItem(Item(i));
  for (int32 i = 0; i < top.CountItems(); i++)
    ParlecLeveledList::trier_sous_branche(static_cast<ParlecLeveledListItem*>(top.ItemAt(i)));
  PutMainFirst(this);
  FlagDefault(this, path);
}

void AddressBookList::trier_sous_branche(AddressBook* book)
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  String path = DefaultPath();
  ParlecLeveledList::trier_sous_branche(book);
  PutMainFirst(this);
  FlagDefault(this, path);
}

// Of several flagged books the one nearest the front stays the default. If none is flagged and
// Main is missing too, no book is flagged.
void AddressBookList::verifier_default()
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  bool found = false;
  for (int32 i = 0; i < CountItems(); i++) {
    if (Book(i)->is_default && !found)
      found = true;
    else
      Book(i)->is_default = false;
  }
  if (found)
    return;
  int32 main = recherche_full(kMainAddressBook);
  if (main >= 0)
    Book(main)->is_default = true;
}

int32 AddressBookList::default_addressbook() const
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  for (int32 i = 0; i < CountItems(); i++)
    if (Book(i)->is_default)
      return i;
  return -1;
}

// The lock is released on return, so a caller must hold it itself for as long as it uses the
// pointer; a sort or a removal may destroy the book.
AddressBook* get_addressbook(int32 position)
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  return liste_addressbook != nullptr ? liste_addressbook->Book(position) : nullptr;
}

int32 count_addressbook()
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  return liste_addressbook != nullptr ? liste_addressbook->CountItems() : 0;
}

// Copies the path out under the lock, so the result stays usable after a later change to the tree.
void default_addressbook_name(String* path)
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  *path = liste_addressbook != nullptr ? liste_addressbook->DefaultPath() : String(kMainAddressBook);
}
