// The user's signatures: named texts that the writer appends to messages,
// kept in the settings list file "ParlecSignatures", and the stationery: the
// message files of the stationery folder by their display names.
#ifndef PARLEC_SIGNATURES_H
#define PARLEC_SIGNATURES_H

#include <mutex>

#include "CString.h"
#include "Entry.h"
#include "ParlecList.h"

class BMenu;
class BMessage;

class SignatureData : public ParlecListItem {
public:
  SignatureData() = default;
  SignatureData(const char* name, const char* text, signed char with_fortune,
                signed char random);

  void sauve(BMessage* message) const;
  void charge(BMessage* message);

  String nom;
  String signature;
  int8 fortune = 0;
  int8 include_random = 1;
};

class SignaturesList : public ParlecList {
public:
  // Loads the file.
  SignaturesList();
  // Saves the file.
  ~SignaturesList() override;

  void charge_liste();
  void sauve_liste();

  // The one lock of the list: the lookups below and every change take it,
  // and whoever walks the list or fills a menu from it holds it meanwhile.
  void Lock() { fLock.lock(); }
  void Unlock() { fLock.unlock(); }
  void lock() { Lock(); }
  void unlock() { Unlock(); }

  // Appends a signature (the list owns it).
  void ajouter(SignatureData* data);
  // Takes a signature out of the list. The object stays alive until the
  // list goes, so that an editor or a row that still points at it reads a
  // valid object; it is no longer saved or found.
  void retirer(SignatureData* data);

private:
  std::recursive_mutex fLock;
  ParlecList fRemoved;
};

extern SignaturesList* liste_signatures;

SignatureData* retourne_signature(const char* name);
int32 recherche_signature(const char* name);
SignatureData* get_signature(int32 index);
int32 count_signatures();
// The signature of a message whose choice is "Random": drawn uniformly
// among those marked for the random choice, or among all of them when none
// is marked; none when there are no signatures.
SignatureData* random_signature();

class StationeryData : public ParlecListItem {
public:
  // A name longer than 255 bytes is cut there, or before, at the start of
  // the character that would be split.
  StationeryData(const char* name, entry_ref* ref);
  ~StationeryData() override;

  entry_ref* reference;
  char name[256];
};

class StationeryList : public ParlecList {
public:
  // Rebuilds the list from the stationery folder.
  void charge_liste();
  // Replaces the menu's items by one item per stationery, in list order,
  // each with a message of code `what` and no field.
  void update_menu(BMenu* menu, uint32 what);

  // The one lock of the list, as for the signatures.
  void Lock() { fLock.lock(); }
  void Unlock() { fLock.unlock(); }
  void lock() { Lock(); }
  void unlock() { Unlock(); }

private:
  std::recursive_mutex fLock;
};

extern StationeryList* liste_stationery;

StationeryData* retourne_stationery(const char* name);
int32 recherche_stationery(const char* name);
StationeryData* get_stationery(int32 index);
int32 count_stationery();

// Copies `text` into `buffer` of `size` bytes, cut at a character start so
// that it fits with its terminating NUL.
void parlec_copy_utf8(char* buffer, size_t size, const char* text);

#endif
