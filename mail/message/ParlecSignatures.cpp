// The signature list with its file, and the stationery list built from the
// stationery folder.
#include "ParlecSignatures.h"

#include <cstring>

#include "Directory.h"
#include "Message.h"
#include "ParlecGlobals.h"
#include "ParlecListFile.h"
#include "ParlecMail.h"

SignaturesList* liste_signatures = nullptr;
StationeryList* liste_stationery = nullptr;

namespace {

const ParlecListFormat kSignatureFormat = {"ParlecSignatures", 'SIGE', "PARLEC1.0F1-S",
                                           true, false, true};

}  // namespace

SignatureData::SignatureData(const char* name, const char* text, signed char with_fortune,
                             signed char random)
    : nom(name != nullptr ? name : ""), signature(text != nullptr ? text : ""),
      fortune(with_fortune), include_random(random)
{
}

void SignatureData::sauve(BMessage* message) const
{
  message->what = 'SIGN';
  if (nom.Length() > 0)
    message->AddString("SIGN:nom", nom.Text());
  if (signature.Length() > 0)
    message->AddString("SIGN:signature", signature.Text());
  message->AddInt8("SIGN:fortune", fortune);
  message->AddInt8("SIGN:include_random", include_random);
}

void SignatureData::charge(BMessage* message)
{
  const char* text;
  if (message->FindString("SIGN:nom", &text) == B_OK)
    nom = text;
  if (message->FindString("SIGN:signature", &text) == B_OK)
    signature = text;
  int8 flag;
  if (message->FindInt8("SIGN:fortune", &flag) == B_OK)
    fortune = flag;
  if (message->FindInt8("SIGN:include_random", &flag) == B_OK)
    include_random = flag;
}

SignaturesList::SignaturesList() { charge_liste(); }

SignaturesList::~SignaturesList()
{
  sauve_liste();
  MakeEmpty(true);
}

void SignaturesList::charge_liste()
{
  const std::string& folder = dossier_settings.VirtualPath();
  if (folder.empty())
    return;
  ParlecListFile::Load(folder, kSignatureFormat, "SignaturesList", [this](BMessage* message) {
    SignatureData* data = new SignatureData;
    data->charge(message);
    AddItem(data);
  });
}

void SignaturesList::sauve_liste()
{
  const std::string& folder = dossier_settings.VirtualPath();
  if (folder.empty())
    return;
  ParlecListFile::Save(folder, kSignatureFormat, CountItems(), [this](int32 i, BMessage* record) {
    static_cast<SignatureData*>(ItemAt(i))->sauve(record);
  });
}

int32 recherche_signature(const char* name)
{
  if (liste_signatures == nullptr || name == nullptr)
    return -1;
  for (int32 i = 0; i < liste_signatures->CountItems(); i++)
    if (static_cast<SignatureData*>(liste_signatures->ItemAt(i))->nom == name)
      return i;
  return -1;
}

SignatureData* retourne_signature(const char* name) { return get_signature(recherche_signature(name)); }

SignatureData* get_signature(int32 index)
{
  if (liste_signatures == nullptr || index < 0 || index >= liste_signatures->CountItems())
    return nullptr;
  return static_cast<SignatureData*>(liste_signatures->ItemAt(index));
}

int32 count_signatures() { return liste_signatures != nullptr ? liste_signatures->CountItems() : 0; }

// Stationery

StationeryData::StationeryData(const char* text, entry_ref* ref)
    : reference(new entry_ref(ref != nullptr ? *ref : entry_ref()))
{
  strncpy(name, text != nullptr ? text : "", sizeof(name) - 1);
  name[sizeof(name) - 1] = 0;
}

StationeryData::~StationeryData() { delete reference; }

void StationeryList::charge_liste()
{
  MakeEmpty(true);
  dossier_stationery.Rewind();
  entry_ref ref;
  while (dossier_stationery.GetNextRef(&ref) == B_OK) {
    String name;
    {
      ParlecMail mail(&ref);
      if (mail.erreur() == B_OK)
        mail.get_name(&name);
    }
    AddItem(new StationeryData(name.Text(), &ref));
  }
}

int32 recherche_stationery(const char* name)
{
  if (liste_stationery == nullptr || name == nullptr)
    return -1;
  for (int32 i = 0; i < liste_stationery->CountItems(); i++)
    if (strcmp(static_cast<StationeryData*>(liste_stationery->ItemAt(i))->name, name) == 0)
      return i;
  return -1;
}

StationeryData* retourne_stationery(const char* name) { return get_stationery(recherche_stationery(name)); }

StationeryData* get_stationery(int32 index)
{
  if (liste_stationery == nullptr || index < 0 || index >= liste_stationery->CountItems())
    return nullptr;
  return static_cast<StationeryData*>(liste_stationery->ItemAt(index));
}

int32 count_stationery() { return liste_stationery != nullptr ? liste_stationery->CountItems() : 0; }
