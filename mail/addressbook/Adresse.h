// The contact record: the fields of one person file as the contact index
// keeps them in memory, with the contact's e-mail addresses as an ordered
// list (the default address first) and the path of its address book.
// Records are made and destroyed only by the contact index (AdressesList).
#ifndef PARLEC_ADRESSE_H
#define PARLEC_ADRESSE_H

#include "CString.h"
#include "Entry.h"
#include "ParlecList.h"

class ParlecEmailListItem : public ParlecListItem {
public:
  explicit ParlecEmailListItem(const char* address) : email(address) {}
  String email;
};

// The addresses of one contact, in the order of its "META:email" list.
class ParlecEmailList : public ParlecList {
public:
  ParlecEmailList() = default;

  ParlecEmailListItem* Item(int32 index) const {
    return static_cast<ParlecEmailListItem*>(ItemAt(index));
  }

  // Appends one item per comma-separated piece of `list`: empty pieces give
  // none, one blank is taken off each end of a piece.
  void set(const char* list);
  void ajouter(const char* address);
  // The first address matching `text` (exact: equal ignoring case; else the
  // address begins with it, A to Z without case), its position in *index
  // (0 when none matches).
  ParlecEmailListItem* recherche(const char* text, int32* index, bool exact) const;
  bool recherche(const char* text, int32 index, bool exact) const;
  const char* DefaultEmail() const;
  ParlecEmailListItem* Default() const;
  void PrintToStream() override;

  // The matching rule of both searches, for one address.
  static bool Matches(const String& address, const char* text, bool exact);
};

class ParlecAddress;

class Adresse : public ParlecListItem {
public:
  explicit Adresse(entry_ref* ref);
  // Takes the reference over rather than copying it.
  explicit Adresse(entry_ref&& ref);
  ~Adresse() override;

  Adresse(const Adresse&) = delete;
  Adresse& operator=(const Adresse&) = delete;

  // Reads the person file again; a missing nickname becomes the name, or the
  // default address, and commas in it become "_": such a change is written
  // back to the file.
  void reload();
  // The same from a person file already open (with all its fields read).
  void load(ParlecAddress* file);
  // Reads the fields of a person file opened with all its fields read and
  // mends the nickname in the record only; true when the mended nickname
  // is still to be written back (load() writes it). Writes nothing, so the
  // start-up walk can read files on threads of its own.
  bool read(ParlecAddress* file);
  // The address at position n, the default one for -1; null when none.
  const char* email(int32 n) const;
  // Appends the readable card: the name line, then one tabbed line per
  // non-empty field.
  void Compose(String* card) const;
  // Whether `group` is one of the contact's groups, whole names compared.
  bool contient_groupe(const char* group) const;
  // The book path after the book `old_path` became `new_path`: the book
  // itself and its sub-books ("old/...") follow, nothing else.
  void renommer_addressbook(const char* old_path, const char* new_path);
  void PrintToStream() override;

  String nickname;
  String name;
  ParlecEmailList emails;
  String comments;
  String groupes;
  String company;
  String address;
  String city;
  String state;
  String zip_code;
  String country;
  String hphone;
  String wphone;
  String fax;
  String url;
  String icq;
  String cphone;
  String company_title;
  String pager;
  String birthday;
  String pgp_key;
  String addressbook;
  int32 encoding;
  int8 favorite_list;
  entry_ref* ref;

  // The index's append order: a record appended later has a larger one, so
  // ordering by it is ordering by position.
  uint64 order = 0;
};

// Whether the comma-separated `list` holds `group` as one of its names,
// compared byte for byte.
bool parlec_group_in_list(const char* list, const char* group);
// The rewrite of a book path when `old_path` becomes `new_path`; false when
// `path` is neither the book nor below it.
bool parlec_rename_book_path(String* path, const char* old_path, const char* new_path);

#endif
