// ParlecAddress: one person file of the address book, a file without data
// whose fields are all "META:" attributes, typed application/x-person. The
// object keeps the file open for reading and writing while it lives; every
// write goes to the file at once.
//
// Address books are the folders below the people folder (dossier_adresses),
// named by their path below it with "/" between the folder names; "Main
// Address Book" is the people folder itself. parlec_book_folder turns such a
// path into its folder and is the one place where a book path from a
// message, a filter setting or an imported file reaches the disk.
#ifndef PARLEC_ADDRESS_H
#define PARLEC_ADDRESS_H

#include <string>
#include <utility>
#include <vector>

#include "CString.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "SupportDefs.h"

// The name of the book that stands for the people folder itself.
extern const char* const kMainAddressBook;
// The file type of person files.
extern const char* const kPersonType;

// Opens the folder of `book` below the people folder. Refused (B_BAD_VALUE)
// for an empty path, a leading "/", an empty, "." or ".." component; a
// component that is a link or not a folder answers B_NOT_A_DIRECTORY, a
// missing one B_ENTRY_NOT_FOUND. Links are never followed, so a book path
// cannot lead out of the people folder. Callers treat any refusal as "book
// not found".
status_t parlec_book_folder(const char* book, BDirectory* folder);

class ParlecAddress {
public:
  // Creates a new person file in `book` under a free name made from `name`
  // (from the clock when null): Anna, Anna_2, Anna_3... by the message
  // files' naming rule. Only a name that exists moves on to the next
  // number: a missing, refused, read-only or full folder ends the search
  // at once and leaves the object without a file (Exists() false).
  ParlecAddress(const char* name, const char* book);
  // Opens an existing person file for reading and writing and gives it the
  // person type when it has another one or none.
  explicit ParlecAddress(entry_ref* ref);
  // Opens an existing person file and reads all its attributes at once (one
  // read of the attribute store), answering later reads from them: for the
  // contact index, which reads every field of thousands of files. The type
  // is left as it is until make_person().
  ParlecAddress(entry_ref* ref, bool read_all);
  // Takes a file's attributes as read beforehand (read_folder_attributes)
  // and answers reads from them, without the file or its reference: for
  // reading only, every write fails.
  explicit ParlecAddress(std::vector<BNode::Attribute> attributes);
  ~ParlecAddress();

  ParlecAddress(const ParlecAddress&) = delete;
  ParlecAddress& operator=(const ParlecAddress&) = delete;

  // The file type found when the file was opened with read_all ("" for
  // none), and the retyping the other constructors do.
  std::string opened_type() const;
  void make_person();

  entry_ref GetRef() const;
  // Whether the file named by the reference exists now (false without one).
  bool Exists() const;
  // Copies every field of `other` but the ICQ number into this file.
  void duplicate(ParlecAddress* other);

  // Strings: the reader empties the value, fills it and answers whether it
  // is non-empty; the writer ignores an empty text.
  bool lecture_chaine(const char* attribute, String* value);
  void ecriture_chaine(const char* attribute, const char* value);
  // Integers: always written; read true only when the stored size is exact.
  void set(const char* attribute, signed char value);
  void set(const char* attribute, int32 value);
  bool get(const char* attribute, signed char* value);
  bool get(const char* attribute, int32* value);
  status_t supprime_attributs(const char* attribute);
  // B_OK while every write and removal since the object was made reached
  // the file; else the status of the first that did not (a file that
  // could not be created or opened fails every write).
  status_t erreur_ecriture() const { return fWriteError; }

  bool get_name(String* v) { return lecture_chaine("META:name", v); }
  bool get_nickname(String* v) { return lecture_chaine("META:nickname", v); }
  bool get_email(String* v) { return lecture_chaine("META:email", v); }
  bool get_company(String* v) { return lecture_chaine("META:company", v); }
  bool get_company_title(String* v) { return lecture_chaine("META:ctitle", v); }
  bool get_address(String* v) { return lecture_chaine("META:address", v); }
  bool get_city(String* v) { return lecture_chaine("META:city", v); }
  bool get_state(String* v) { return lecture_chaine("META:state", v); }
  bool get_zip_code(String* v) { return lecture_chaine("META:zip", v); }
  bool get_country(String* v) { return lecture_chaine("META:country", v); }
  bool get_hphone(String* v) { return lecture_chaine("META:hphone", v); }
  bool get_wphone(String* v) { return lecture_chaine("META:wphone", v); }
  bool get_cphone(String* v) { return lecture_chaine("META:cphone", v); }
  bool get_fax(String* v) { return lecture_chaine("META:fax", v); }
  bool get_pager(String* v) { return lecture_chaine("META:pager", v); }
  bool get_url(String* v) { return lecture_chaine("META:url", v); }
  bool get_icq(String* v) { return lecture_chaine("META:icquin", v); }
  bool get_birthday(String* v) { return lecture_chaine("META:birthday", v); }
  bool get_pgp_key(String* v) { return lecture_chaine("META:PGP_key", v); }
  bool get_comments(String* v) { return lecture_chaine("META:comments", v); }
  bool get_group(String* v) { return lecture_chaine("META:group", v); }

  void set_name(const char* v) { ecriture_chaine("META:name", v); }
  void set_nickname(const char* v) { ecriture_chaine("META:nickname", v); }
  void set_email(const char* v) { ecriture_chaine("META:email", v); }
  void set_company(const char* v) { ecriture_chaine("META:company", v); }
  void set_company_title(const char* v) { ecriture_chaine("META:ctitle", v); }
  void set_address(const char* v) { ecriture_chaine("META:address", v); }
  void set_city(const char* v) { ecriture_chaine("META:city", v); }
  void set_state(const char* v) { ecriture_chaine("META:state", v); }
  void set_zip_code(const char* v) { ecriture_chaine("META:zip", v); }
  void set_country(const char* v) { ecriture_chaine("META:country", v); }
  void set_hphone(const char* v) { ecriture_chaine("META:hphone", v); }
  void set_wphone(const char* v) { ecriture_chaine("META:wphone", v); }
  void set_cphone(const char* v) { ecriture_chaine("META:cphone", v); }
  void set_fax(const char* v) { ecriture_chaine("META:fax", v); }
  void set_pager(const char* v) { ecriture_chaine("META:pager", v); }
  void set_url(const char* v) { ecriture_chaine("META:url", v); }
  void set_icq(const char* v) { ecriture_chaine("META:icquin", v); }
  void set_birthday(const char* v) { ecriture_chaine("META:birthday", v); }
  void set_pgp_key(const char* v) { ecriture_chaine("META:PGP_key", v); }
  void set_comments(const char* v) { ecriture_chaine("META:comments", v); }

  bool get_encoding(int32* v) { return get("META:encoding", v); }
  bool get_favorite_list(signed char* v) { return get("META:favorite", v); }
  bool get_allow_HTML(signed char* v) { return get("META:allow_HTML", v); }
  void set_encoding(int32 v) { set("META:encoding", v); }
  void set_favorite_list(signed char v) { set("META:favorite", v); }
  void set_allow_HTML(signed char v) { set("META:allow_HTML", v); }

  // The groups of "META:group", a comma-joined list. Group numbers count
  // the pieces that are not blank once spaces are removed, so the numbers
  // below compte_groupes() give every group it counts.
  bool get_group(String* group, int32 index);
  bool get_group(String* group, int32 index, int32* offset);
  int32 compte_groupes();
  // Adds `group` (old null), or replaces `old` by `group` (an empty group
  // removes `old`); nothing changes when `old` is not in the list.
  void set_group(const char* group, const char* old);

private:
  // The stored bytes of an attribute read by read_all; null when absent.
  const std::string* Snapshot(const char* attribute) const;
  void Remember(const char* attribute, const void* bytes, size_t size);
  void Failed(status_t status)
  {
    if (fWriteError == B_OK)
      fWriteError = status < 0 ? status : B_ERROR;
  }

  entry_ref* fRef = nullptr;
  BFile fFile;
  bool fReadAll = false;
  status_t fWriteError = B_OK;
  std::vector<std::pair<std::string, std::string>> fSnapshot;
};

#endif
