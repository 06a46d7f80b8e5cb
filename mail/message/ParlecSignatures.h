// The user's signatures: named texts that the writer appends to messages,
// kept in the settings list file "ParlecSignatures", and the stationery: the
// message files of the stationery folder by their display names.
#ifndef PARLEC_SIGNATURES_H
#define PARLEC_SIGNATURES_H

#include "CString.h"
#include "Entry.h"
#include "ParlecList.h"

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
};

extern SignaturesList* liste_signatures;

SignatureData* retourne_signature(const char* name);
int32 recherche_signature(const char* name);
SignatureData* get_signature(int32 index);
int32 count_signatures();

class StationeryData : public ParlecListItem {
public:
  StationeryData(const char* name, entry_ref* ref);
  ~StationeryData() override;

  entry_ref* reference;
  char name[256];
};

class StationeryList : public ParlecList {
public:
  // Rebuilds the list from the stationery folder.
  void charge_liste();
};

extern StationeryList* liste_stationery;

StationeryData* retourne_stationery(const char* name);
int32 recherche_stationery(const char* name);
StationeryData* get_stationery(int32 index);
int32 count_stationery();

#endif
