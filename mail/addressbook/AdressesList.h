// The contact index: one record (Adresse) per person file below the people
// folder, read at start-up and kept in step by the address book's windows,
// the composer, the filters and the import. Searches answer the first match
// in position order (the order records were added in); records are never
// sorted. Completion asks for every nickname or address beginning with
// what was typed on each keystroke, so the index keeps the nicknames and
// the addresses in sorted tables (rebuilt after a change) to find the
// candidates; answers and their order are those of a scan of the records.
#ifndef PARLEC_ADRESSES_LIST_H
#define PARLEC_ADRESSES_LIST_H

#include <string>
#include <vector>

#include "Adresse.h"
#include "Node.h"
#include "ParlecList.h"

class BDirectory;

class ParlecAdressesSearchListItem : public ParlecListItem {
public:
  ParlecAdressesSearchListItem(Adresse* contact, int32 position) : contact(contact), position(position) {}
  void PrintToStream() override;

  Adresse* contact;  // the index's record, not owned
  int32 position;    // the matching address within the contact's list
};

class ParlecAdressesSearchList : public ParlecList {
public:
  ParlecAdressesSearchListItem* Item(int32 index) const {
    return static_cast<ParlecAdressesSearchListItem*>(ItemAt(index));
  }
};

class AdressesList : public ParlecList {
public:
  AdressesList() = default;
  ~AdressesList() override;

  Adresse* Item(int32 index) const { return static_cast<Adresse*>(ItemAt(index)); }

  // Walks the people folder: adds the books to the tree (liste_addressbook)
  // and the person files to the index, the files of a folder after those of
  // its sub-folders, each folder's in node order; then reads the default
  // flags and sorts the tree.
  void initialisation();
  // Reads the file into a new record of `book`, appended.
  void ajouter(entry_ref* ref, const char* book);
  // Reloads the record of `ref`; negative when it is not in the index.
  int32 modifier(entry_ref* ref);
  // Reloads the records of every reference found, looking each up once and
  // rebuilding the favourites once: a group's members rewritten together.
  // The number of records reloaded.
  int32 modifier(const std::vector<entry_ref>& refs);
  // Drops the first record of `ref`; rebuilds the favourites either way.
  void enlever(entry_ref* ref);
  // Drops the records of every reference in one pass and rebuilds the
  // favourites once: the deletion of many contacts at a time. The number
  // of records dropped.
  int32 enlever(const std::vector<entry_ref>& refs);
  // The contacts of book `old_path` and of its sub-books move to `new_path`.
  void renommer_addressbook(const char* old_path, const char* new_path);
  void update_favorite_list();
  void MakeEmpty(bool delete_items) override;
  void MakeEmpty() { MakeEmpty(true); }
  void PrintToStream() override;

  Adresse* retourne(int32 position) const;
  int32 recherche(entry_ref* ref) const;
  int32 recherche(const char* name, const char* email) const;
  int32 recherche_people(const char* text, bool exact) const;
  int32 recherche_email(const char* text, int32* index, bool exact) const;
  int32 recherche_email(const char* text, const char* book, int32* index, bool exact) const;
  bool appartient_group(const char* email, const char* group) const;
  bool appartient_addressbook(const char* email, const char* book) const;
  int32 recherche_people_liste(const char* text, BList* out, bool exact) const;
  int32 recherche_email_liste(const char* text, ParlecAdressesSearchList* out, bool exact) const;

private:
  struct Key {
    const char* text;
    Adresse* record;
    int32 position;  // of the address; 0 for a nickname
  };
  struct Tables {
    std::vector<Key> nicknames, addresses;
    // Fields whose text holds 3-byte UTF-8 characters compare by the wider
    // search of the string class: they are scanned, not looked up.
    std::vector<Key> other_nicknames, other_addresses;
  };

  // What reading one person file gave: a record to append, nothing (a
  // file of another type), or work for the walking thread, which alone
  // writes.
  struct Reading {
    enum class Outcome { NotAContact, Read, NicknameMended, OnThisThread };
    Outcome outcome = Outcome::NotAContact;
    Adresse* record = nullptr;  // for Read and NicknameMended
  };
  // The person files of one folder, in node order, with their attributes
  // as the folder's listing read them (`read` false for a file whose
  // attributes could not be read there) and their readings.
  struct Folder {
    std::string book;
    std::vector<entry_ref> files;  // a file's reference moves to its record once read
    std::vector<std::vector<BNode::Attribute>> attributes;
    std::vector<bool> read;
    std::vector<Reading> readings;
  };
  // The people folder's tree as the start-up walk reads it, on several
  // threads (AdressesList.cpp).
  class Listing;
  struct ListingNode;  // one folder of the tree
  // The most threads that read.
  static constexpr size_t kReaders = 4;

  // Visits the tree read by the listing in name order: adds the books to
  // the tree of books and hands out each folder's person files after those
  // of its sub-folders; the imports' unfinished files go to `unfinished`.
  void Walk(ListingNode* node, int32 level, const char* path, std::vector<Folder*>* folders,
            std::vector<entry_ref>* unfinished);
  void Append(Adresse* record, const char* book);
  void Changed() { fDirty = true; }
  const Tables& Lookup() const;
  // The keys (sorted and scanned) whose text matches `text`, in position
  // order of their records and addresses.
  std::vector<Key> Matching(bool addresses, const char* text, bool exact, bool longer) const;

  uint64 fNextOrder = 1;
  mutable bool fDirty = true;
  mutable Tables fTables;
};

extern AdressesList* liste_adresse;

// A text that names a file reference (device, folder, name): equal
// references give equal texts, for sets of references.
std::string parlec_ref_key(const entry_ref& ref);

#endif
