// The tree of address books: the people folder ("Main Address Book", always
// first) and the folders below it, as a levelled list in depth-first order.
// One book is the default, where new contacts go when no other is chosen;
// the "default" attribute of each book folder keeps the flag and is written
// by the destructor at the end of the run.
#ifndef PARLEC_ADDRESS_BOOK_LIST_H
#define PARLEC_ADDRESS_BOOK_LIST_H

#include "CString.h"
#include "ParlecLeveledList.h"

class AddressBook : public ParlecLeveledListItem {
public:
  AddressBook(const char* name, int32 level) : ParlecLeveledListItem(name, level), is_default(false) {}
  void PrintToStream() override;

  bool is_default;
};

class AddressBookList : public ParlecLeveledList {
public:
  AddressBookList() = default;
  // Writes the "default" attribute of every book's folder, then destroys
  // the books.
  ~AddressBookList() override;

  AddressBook* Book(int32 index) const { return static_cast<AddressBook*>(ItemAt(index)); }

  // Adds a book named `name` at `level`: appended when `position` is below
  // 0, else inserted after the branch that starts at `position`. With
  // `create` its folder is made (in the people folder, or in the folder of
  // the book at `parent` when a position is given); refused for an empty
  // name, a taken top-level path or a folder that cannot be made.
  bool ajouter(const char* name, int32 parent, int32 level, int32 position, bool create);
  // Adds a sub-book under the book whose path is `parent_path`.
  bool ajouter(const char* name, const char* parent_path);
  // Removes the book of `path` and the `count` entries that follow it.
  void supprimer(const char* path, int32 count);
  // Writes the "default" attribute of every book's folder.
  void ecrire_defaut();
  // Sorts by name without case, Main Address Book first, default kept.
  void trier_arbre();
  void trier_sous_branche(AddressBook* book);
  // Leaves exactly one default book (the first flagged, else Main).
  void verifier_default();
  int32 default_addressbook() const;
  // The book's path (its ancestors' names and its own, joined by "/").
  String Path(int32 index) const;
  // The default book's path, "Main Address Book" when none is flagged.
  String DefaultPath() const;
};

extern AddressBookList* liste_addressbook;

AddressBook* get_addressbook(int32 position);
int32 count_addressbook();
// The default book's path, "Main Address Book" when none is flagged.
void default_addressbook_name(String* path);

#endif
