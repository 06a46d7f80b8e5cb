// ParlecMimeTypesList: the per-file-type settings of attachments. For every
// file type the client knows, one record says how a file of that type opens
// (the file manager's default handling, a given application file, or an
// application chosen among those that support the type) and whether an
// attachment add-on shows it inside the message window.
//
// The application makes the one list, `liste_mime`, at start-up: it loads
// the file "ParlecMime" of the settings folder, appends a record for every
// installed type it lacks and forgets add-ons that are not loaded. The
// preferences window edits the records in place; viewers and composers look
// types up and open files through `ouvrir`. Deleting the list writes the
// file. The records are guarded by the list's lock: take it (Lock/Unlock)
// around any read or change of a record's fields.
#ifndef PARLEC_MIME_TYPES_LIST_H
#define PARLEC_MIME_TYPES_LIST_H

#include <string>
#include <unordered_map>

#include "CString.h"
#include "Entry.h"
#include "Locker.h"
#include "ParlecList.h"
#include "ParlecService.h"

class BMessage;

class ParlecMimeTypesListItem : public ParlecListItem {
public:
  // A record of the defaults (modes 0, empty names); a null type leaves the
  // type empty.
  explicit ParlecMimeTypesListItem(const char* type);
  explicit ParlecMimeTypesListItem(const ParlecMimeTypesListItem* other);
  ~ParlecMimeTypesListItem() override;

  // Reads a 'MIME' record: each field only when present with its type; the
  // application path only in open mode 1, the application name only in
  // mode 2, the add-on only in display mode 1.
  void charge(BMessage* record);
  // Writes the record under the same rules; the add-on name goes with
  // display mode 1 even when it is empty.
  void sauve(BMessage* record) const;
  void PrintToStream() override;

  String signature;           // the file type, "image/gif"
  String open_app_path;       // open mode 1: the application file's path
  String open_app_signature;  // open mode 2: the leaf name of a supporting application's file
  String display_addon;       // display mode 1: the attachment add-on's name
  int32 open_mode;            // 0 file manager, 1 application path, 2 supporting application
  int32 display_mode;         // 0 not shown by an add-on, 1 shown by display_addon
};

class ParlecMimeTypesList : public ParlecList {
public:
  // The file manager's signature: files sent to it open with the desktop's
  // default application for their type.
  static const char kFileManager[];

  ParlecMimeTypesList();
  explicit ParlecMimeTypesList(const ParlecMimeTypesList* other);
  // Writes the file, then deletes the records.
  ~ParlecMimeTypesList() override;

  // Makes this list a copy of `other`, record by record.
  void copie(const ParlecMimeTypesList* other);

  // Loads "ParlecMime" from the settings folder, appending its records.
  // A damaged file is set aside as "ParlecMime.corrupt"; a file of another
  // version is left alone until the next save replaces it.
  void charge_liste();
  // Writes every record to "ParlecMime", whole or nothing.
  void sauve_liste();
  // Appends a default record for each installed type (a full type, with a
  // "/") that the list lacks, in the order the type database gives them.
  void init();
  // Appends a default record for the type, without looking for it first.
  void ajouter(const char* type);
  // Turns off the add-on display of records whose add-on is not loaded.
  void verif_addons();
  // The index of the first record of the type, compared without case, or -1.
  int32 recherche_type(const char* type);
  // The record at an index, or null.
  ParlecMimeTypesListItem* Record(int32 index) const;

  // Opens the file as its type's record says, or with the application of
  // `app_signature` when that is not null. Programs, scripts and desktop
  // entries are never opened. False when nothing could be asked to open it.
  bool ouvrir(entry_ref* file, const char* app_signature);

  bool Lock() { return fLock.Lock(); }
  void Unlock() { fLock.Unlock(); }

  // Whether an attachment add-on of that name is loaded; the program
  // installs it at its start, beside its list of add-ons (unset, it is a
  // missing service and no add-on is known).
  static ParlecService<bool(const char* name)> addon_loaded;

private:
  // Brings the case-folded index up to the records appended since.
  void Index();

  BLocker fLock;
  bool fSave;
  std::unordered_map<std::string, int32> fIndex;  // lower-case type → first record
  int32 fIndexed;
};

extern ParlecMimeTypesList* liste_mime;

#endif
