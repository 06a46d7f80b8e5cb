// The import and export looper: runs address-book imports ('imad') and
// exports ('exad') in a thread of its own, one job after the other, so that
// reading another program's address book, asking about duplicates and
// writing person files never block a window. The contact manager makes it
// at the first confirmed import or export and stops it with safe_quit.
//
// 'imad': "type" (int32 format number, 0 when missing), "ref" (the file),
//         "addressbook" (the book that receives the contacts).
// 'exad': "type", "plateforme" (int32 platform number), "ref" (the folder),
//         "name" (the file name), "addressbook" (the book written, without
//         its sub-books).
#ifndef PARLEC_IMPORT_EXPORT_ADDRESS_LOOPER_H
#define PARLEC_IMPORT_EXPORT_ADDRESS_LOOPER_H

#include <functional>

#include "Looper.h"

class AdressesImportExportList;

// The progress titles of the formats 0 to 10.
extern const char* const kImportProgressTitles[11];
// The hidden name of a person file while an import makes it: the prefix and
// sixteen hex digits (ParlecMail::temporary_name). One a kill left is
// removed by the next walk of the people folder.
extern const char kImportPrefix[];

class ParlecImportExportAddressLooper : public BLooper {
public:
  // Makes and starts the thread "ParlecAddressLooper" (priority 10, a
  // queue of 100 messages).
  ParlecImportExportAddressLooper();
  ~ParlecImportExportAddressLooper() override;

  // Waits for the job being handled, then quits the looper (which deletes
  // it).
  void safe_quit();
  void MessageReceived(BMessage* message) override;

  // Makes a person file in `book` of each record, asking about duplicates,
  // adds it to the contact index and sends one notice 'maad' for them all.
  // Each contact is made whole (file and fields) or not at all; a write that
  // fails (the disk full) stops the import, and the contacts not made are
  // said in an alert with the reason. Answers how many contacts were made.
  int32 import_liste(AdressesImportExportList* list, const char* book);
  // Fills `list` with the contacts of the book `book` (not of its
  // sub-books), in index order.
  void export_liste(AdressesImportExportList* list, const char* book);

  // Where the notice of an import goes: posted to the application by
  // default, which hands it to the contact manager.
  static std::function<void(BMessage* notice)> envoi_notice;
};

#endif
