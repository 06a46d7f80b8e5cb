// The signature list with its file, and the stationery list built from the
// stationery folder.
#include "ParlecSignatures.h"

#include <stdio.h>

#include <cstring>
#include <random>

#include "Menu.h"
#include "MenuItem.h"
#include "Directory.h"
#include "Message.h"
#include "ParlecGlobals.h"
#include "ParlecListFile.h"
#include "ParlecMail.h"

// Keeps two global lists, the signatures that are loaded from and saved to a settings file and the
// stationery that is rebuilt from a folder, and serves them through free functions that accept a
// list not yet made. A lookup by name finds an index first and then turns it into an object, both
// steps under the list's lock; the lock is recursive because these functions call each other while
// holding it. Returned pointers outlive the lock. A signature taken out of the list is parked
// rather than deleted, while a reload of the stationery invalidates the pointers handed out before
// it.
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
  // An empty text is left out of the record; charge on a fresh object then leaves the field empty,
  // so the round trip gives the same value.
  if (nom.Length() > 0)
    message->AddString("SIGN:nom", nom.Text());
  if (signature.Length() > 0)
    message->AddString("SIGN:signature", signature.Text());
  // Both flags are written even when 0. include_random starts at 1 in a fresh object, so a 0 left
  // out here would come back as 1 at the next load.
  message->AddInt8("SIGN:fortune", fortune);
  message->AddInt8("SIGN:include_random", include_random);
}

// A field missing from the record keeps the value it had, so the defaults apply when the object is
// fresh, as it is in charge_liste.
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
  // The save must come before the emptying, since it writes the records still in the list.
  sauve_liste();
  MakeEmpty(true);
}

void SignaturesList::ajouter(SignatureData* data)
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  AddItem(data);
}

void SignaturesList::retirer(SignatureData* data)
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  // The object is parked only if it was in the list, so a second call with the same pointer does
  // not park it twice.
  if (RemoveItem(data))
    fRemoved.AddItem(data);
}

// Appends to what is already there, so a second call on a filled list would double its signatures.
void SignaturesList::charge_liste()
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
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
  std::lock_guard<std::recursive_mutex> hold(fLock);
  const std::string& folder = dossier_settings.VirtualPath();
  if (folder.empty())
    return;
  ParlecListFile::Save(folder, kSignatureFormat, CountItems(), [this](int32 i, BMessage* record) {
    // The cast holds as long as nothing but SignatureData objects enters this list.
    static_cast<SignatureData*>(ItemAt(i))->sauve(record);
  });
}

int32 recherche_signature(const char* name)
{
  if (liste_signatures == nullptr || name == nullptr)
    return -1;
  // std::lock_guard calls lock and unlock in lower case, which is why the list has them beside
  // Lock and Unlock.
  std::lock_guard<SignaturesList> hold(*liste_signatures);
  for (int32 i = 0; i < liste_signatures->CountItems(); i++)
    if (static_cast<SignatureData*>(liste_signatures->ItemAt(i))->nom == name)
      return i;
  return -1;
}

SignatureData* retourne_signature(const char* name)
{
  if (liste_signatures == nullptr)
    return nullptr;
  // Held across both calls, so the index cannot come to mean another signature between the search
  // and the fetch. A null or unknown name gives -1, which get_signature turns into null.
  std::lock_guard<SignaturesList> hold(*liste_signatures);
  return get_signature(recherche_signature(name));
}

SignatureData* get_signature(int32 index)
{
  if (liste_signatures == nullptr)
    return nullptr;
  std::lock_guard<SignaturesList> hold(*liste_signatures);
  if (index < 0 || index >= liste_signatures->CountItems())
    return nullptr;
  return static_cast<SignatureData*>(liste_signatures->ItemAt(index));
}

int32 count_signatures()
{
  if (liste_signatures == nullptr)
    return 0;
  std::lock_guard<SignaturesList> hold(*liste_signatures);
  return liste_signatures->CountItems();
}

// Counts the candidates, draws a position among them and walks the list again to reach it. With
// include_random flags 1, 0, 1, 0 there are two candidates; a draw of k = 1 passes index 0, skips
// index 1 without counting it and returns index 2.
SignatureData* random_signature()
{
  if (liste_signatures == nullptr)
    return nullptr;
  std::lock_guard<SignaturesList> hold(*liste_signatures);
  const int32 total = liste_signatures->CountItems();
  int32 marked = 0;
  for (int32 i = 0; i < total; i++)
    if (static_cast<SignatureData*>(liste_signatures->ItemAt(i))->include_random != 0)
      marked++;
  // With none marked for the random choice, every signature takes part.
  const bool all = marked == 0;
  const int32 n = all ? total : marked;
  // An empty list has to leave here, because a distribution from 0 to -1 is undefined.
  if (n == 0)
    return nullptr;
  static std::mutex generatorLock;
  static std::mt19937 generator{std::random_device{}()};
  int32 k;
  {
    std::lock_guard<std::mutex> draw(generatorLock);
    k = std::uniform_int_distribution<int32>(0, n - 1)(generator);
  }
  for (int32 i = 0; i < total; i++) {
    auto* data = static_cast<SignatureData*>(liste_signatures->ItemAt(i));
    // The order of the tests matters: k goes down only for a candidate, since && stops before k--
    // for the others.
    if ((all || data->include_random != 0) && k-- == 0)
      return data;
  }
  return nullptr;
}

// Stationery

StationeryData::StationeryData(const char* text, entry_ref* ref)
    : reference(new entry_ref(ref != nullptr ? *ref : entry_ref()))
{
  parlec_copy_utf8(name, sizeof(name), text);
}

void parlec_copy_utf8(char* buffer, size_t size, const char* text)
{
  if (buffer == nullptr || size == 0)
    return;
  if (text == nullptr)
    text = "";
  size_t length = strlen(text);
  if (length >= size) {
    // One byte is kept for the NUL, and text[length] is now the first byte dropped. For "aé" (61
    // C3 A9) and size 3, length becomes 2; A9 is a continuation byte, so length falls to 1 and
    // only "a" is copied.
    length = size - 1;
    // A continuation byte at the cut means the character before it would be
    // split: back up to that character's first byte.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
      length--;
  }
  memcpy(buffer, text, length);
  buffer[length] = 0;
}

StationeryData::~StationeryData() { delete reference; }

void StationeryList::charge_liste()
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  // Deletes the old entries, so no StationeryData pointer may be kept across a reload.
  MakeEmpty(true);
  dossier_stationery.Rewind();
  entry_ref ref;
  while (dossier_stationery.GetNextRef(&ref) == B_OK) {
    String name;
    {
      // A message that reports an error leaves the name empty, but its file is still listed.
      ParlecMail mail(&ref);
      if (mail.erreur() == B_OK)
        mail.get_name(&name);
    }
    AddItem(new StationeryData(name.Text(), &ref));
  }
}

void StationeryList::update_menu(BMenu* menu, uint32 what)
{
  if (menu == nullptr) {
    return;
  }
  // The cast selects the overload that takes an index, as a bare 0 could also be a null pointer. A
  // removed item belongs to the caller, hence the delete.
  while (BMenuItem* item = menu->RemoveItem(int32(0)))
    delete item;
  std::lock_guard<std::recursive_mutex> hold(fLock);
  for (int32 i = 0; i < CountItems(); i++)
    menu->AddItem(new BMenuItem(static_cast<StationeryData*>(ItemAt(i))->name, new BMessage(what)));
}

int32 recherche_stationery(const char* name)
{
  if (liste_stationery == nullptr || name == nullptr)
    return -1;
  std::lock_guard<StationeryList> hold(*liste_stationery);
  for (int32 i = 0; i < liste_stationery->CountItems(); i++)
    if (strcmp(static_cast<StationeryData*>(liste_stationery->ItemAt(i))->name, name) == 0)
      return i;
  return -1;
}

StationeryData* retourne_stationery(const char* name)
{
  if (liste_stationery == nullptr)
    return nullptr;
  std::lock_guard<StationeryList> hold(*liste_stationery);
  return get_stationery(recherche_stationery(name));
}

StationeryData* get_stationery(int32 index)
{
  if (liste_stationery == nullptr)
    return nullptr;
  std::lock_guard<StationeryList> hold(*liste_stationery);
  if (index < 0 || index >= liste_stationery->CountItems())
    return nullptr;
  return static_cast<StationeryData*>(liste_stationery->ItemAt(index));
}

int32 count_stationery()
{
  if (liste_stationery == nullptr)
    return 0;
  std::lock_guard<StationeryList> hold(*liste_stationery);
  return liste_stationery->CountItems();
}
