// The contact index: the start-up walk, keeping records in step, and the
// searches with their sorted tables.
#include "AdressesList.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <vector>

#include "AddressBookList.h"
#include "AddressBookLock.h"
#include "AttributeBatch.h"
#include "Directory.h"
#include "FavoriteList.h"
#include "FolderAttributes.h"
#include "Node.h"
#include "NodeInfo.h"
#include "ParlecAddress.h"
#include "ParlecGlobals.h"
#include "ParlecImportExportAddressLooper.h"
#include "ParlecMail.h"
#include "TypeConstants.h"

AdressesList* liste_adresse = nullptr;

std::string parlec_ref_key(const entry_ref& ref)
{
  std::string key = std::to_string((long long)ref.device) + ":" + std::to_string((long long)ref.directory) + ":";
  if (ref.name != nullptr)
    key += ref.name;
  return key;
}

namespace {

inline unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 32) : c; }

// Byte order of the texts with A to Z folded to lower case.
int FoldCompare(const char* a, const char* b)
{
  for (;; a++, b++) {
    unsigned char x = Fold((unsigned char)*a), y = Fold((unsigned char)*b);
    if (x != y || x == 0)
      return (int)x - (int)y;
  }
}

bool FoldBegins(const char* field, const char* text)
{
  for (; *text != 0; field++, text++)
    if (Fold((unsigned char)*field) != Fold((unsigned char)*text))
      return false;
  return true;
}

// A field begins with a text: the string class's search, without case for
// A to Z, answers 0.
bool Begins(const String& field, const char* text) { return field.Length() > 0 && field.Findn(text, 0, -1) == 0; }

}  // namespace

void ParlecAdressesSearchListItem::PrintToStream()
{
  printf("pt->index = %ld\n", (long)position);
  if (contact != nullptr)
    contact->PrintToStream();
}

AdressesList::~AdressesList()
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  ParlecList::MakeEmpty(true);
}

// Building

// The walking thread adds each folder's files as soon as it has listed them;
// reading threads take runs of kRun files from the folders listed so far, so
// that reading overlaps the listing of the next folders. A folder is never
// changed once added, and each run's readings belong to the thread that took
// it: only the queue of folders and the place of the next run are shared.
class AdressesList::Listing {
public:
  // Reads files until the walk has ended and every listed file is taken.
  void Work()
  {
    for (;;) {
      Folder* folder = nullptr;
      size_t first = 0, last = 0;
      {
        std::unique_lock<std::mutex> hold(fLock);
        fMore.wait(hold, [this] { return fDone || fTaken < fFolders.size(); });
        if (fTaken == fFolders.size())
          return;  // the walk has ended and nothing is left
        // A folder without files is passed over here too.
        folder = fFolders[fTaken].get();
        first = fNext;
        last = std::min(first + kRun, folder->files.size());
        fNext = last;
        if (fNext == folder->files.size()) {
          fTaken++;
          fNext = 0;
        }
      }
      for (size_t i = first; i < last; i++)
        ReadOne(folder, i);
    }
  }

  void Add(std::unique_ptr<Folder> folder)
  {
    folder->readings.resize(folder->files.size());
    {
      std::lock_guard<std::mutex> hold(fLock);
      fFolders.push_back(std::move(folder));
    }
    fMore.notify_all();
  }

  // No more folders: the readers finish what is left and return.
  void End()
  {
    {
      std::lock_guard<std::mutex> hold(fLock);
      fDone = true;
    }
    fMore.notify_all();
  }

  // Once every reader has returned.
  const std::vector<std::unique_ptr<Folder>>& Folders() const { return fFolders; }

private:
  // Making a record of a person file's attributes, which the folder's
  // listing read. Only reads happen here; a file that needs writing, or
  // whose attributes the listing could not read, is left to the walking
  // thread.
  static void ReadOne(Folder* folder, size_t at)
  {
    Reading* reading = &folder->readings[at];
    if (!folder->read[at]) {
      reading->outcome = Reading::Outcome::OnThisThread;
      return;
    }
    entry_ref* ref = &folder->files[at];
    ParlecAddress file(ref, std::move(folder->attributes[at]));
    std::string type = file.opened_type();
    if (type.empty()) {
      reading->outcome = Reading::Outcome::OnThisThread;
    } else if (type != kPersonType) {
      reading->outcome = Reading::Outcome::NotAContact;
    } else {
      reading->record = new Adresse(ref);
      reading->outcome = reading->record->read(&file) ? Reading::Outcome::NicknameMended : Reading::Outcome::Read;
    }
  }

  std::mutex fLock;
  std::condition_variable fMore;
  std::vector<std::unique_ptr<Folder>> fFolders;
  size_t fTaken = 0;  // folders whose every file a reader has taken
  size_t fNext = 0;   // the next file of folder fTaken
  bool fDone = false;
};

void AdressesList::initialisation()
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  if (liste_addressbook != nullptr)
    liste_addressbook->ajouter(kMainAddressBook, -1, 0, -1, false);
  Listing listing;
  std::vector<entry_ref> unfinished;
  if (dossier_adresses.InitCheck() == B_OK) {
    // The readers start before the walk, and this thread joins them once
    // it has listed every folder. No attribute batch is open meanwhile: it
    // would hold the readers back until it ended.
    size_t helpers = kReaders - 1;
    unsigned cores = std::thread::hardware_concurrency();
    if (cores > 0)
      helpers = std::min<size_t>(helpers, cores - 1);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < helpers; t++) {
      try {
        threads.emplace_back([&listing] { listing.Work(); });
      } catch (const std::system_error&) {
        break;  // no more threads to be had: the others and this one read the rest
      }
    }
    BDirectory root(dossier_adresses);
    Walk(&root, -1, nullptr, &listing, &unfinished);
    listing.End();
    listing.Work();
    for (std::thread& thread : threads)
      thread.join();
  }
  {
    // One batch for the removals of unfinished imports and for the files
    // typed and the nicknames mended below.
    AttributeBatch batch;
    for (const entry_ref& ref : unfinished)
      BEntry(&ref).Remove();
    for (const std::unique_ptr<Folder>& folder : listing.Folders()) {
      const char* book = folder->book.c_str();
      for (size_t i = 0; i < folder->files.size(); i++) {
        Reading& reading = folder->readings[i];
        entry_ref* ref = &folder->files[i];
        switch (reading.outcome) {
          case Reading::Outcome::NotAContact:
            break;
          case Reading::Outcome::Read:
            Append(reading.record, book);
            break;
          case Reading::Outcome::NicknameMended: {
            ParlecAddress file(ref, false);
            file.set_nickname(reading.record->nickname.Text());
            Append(reading.record, book);
            break;
          }
          case Reading::Outcome::OnThisThread: {
            // An untyped file (it becomes a person file) or one that could
            // not be read: read here as a single file is, unless it has
            // another type by now.
            {
              ParlecAddress file(ref, true);
              std::string type = file.opened_type();
              if (!type.empty() && type != kPersonType)
                break;
            }
            auto* record = new Adresse(ref);
            record->reload();
            Append(record, book);
            break;
          }
        }
      }
    }
  }
  if (liste_addressbook == nullptr)
    return;
  if (liste_addressbook->CountItems() > 1) {
    for (int32 i = 0; i < liste_addressbook->CountItems(); i++) {
      AddressBook* book = liste_addressbook->Book(i);
      BDirectory folder;
      bool flag = false;
      if (parlec_book_folder(liste_addressbook->Path(i).Text(), &folder) == B_OK) {
        attr_info info;
        if (folder.GetAttrInfo("default", &info) == B_OK && info.size >= 1)
          folder.ReadAttr("default", B_BOOL_TYPE, 0, &flag, 1);
      }
      book->is_default = flag;
    }
  } else if (liste_addressbook->CountItems() == 1) {
    liste_addressbook->Book(0)->is_default = true;
  }
  liste_addressbook->verifier_default();
  liste_addressbook->trier_arbre();
}

void AdressesList::Walk(BDirectory* folder, int32 level, const char* path, Listing* listing,
                        std::vector<entry_ref>* unfinished)
{
  // Every entry's reference names this folder: it is made from the folder's
  // own identity rather than by looking the folder up again for each one.
  struct stat here;
  if (folder->GetStat(&here) != B_OK)
    return;
  // One call lists the folder with every file's attributes (from the
  // attribute index for the files it knows as they are).
  std::vector<FolderEntry> entries;
  if (read_folder_attributes(*folder, &entries) != B_OK)
    return;
  struct File {
    entry_ref ref;
    ino_t inode;
    FolderEntry* entry;
  };
  std::vector<File> files;
  for (FolderEntry& item : entries) {
    const char* name = item.name.c_str();
    // A contact an import was making when it was killed: never shown, and
    // removed (the import made it under a hidden name).
    entry_ref ref(here.st_dev, here.st_ino, name);
    ref.folder = folder->VirtualPath();
    if (item.kind == DT_REG && ParlecMail::is_temporary_name(name, kImportPrefix)) {
      unfinished->push_back(ref);
      continue;
    }
    if (item.kind == DT_DIR) {
      if (liste_addressbook != nullptr)
        liste_addressbook->ajouter(name, -1, level + 1, -1, false);
      std::string below = path != nullptr ? std::string(path) + "/" + name : std::string(name);
      BDirectory sub(folder, name);
      if (sub.InitCheck() == B_OK)
        Walk(&sub, level + 1, below.c_str(), listing, unfinished);
    } else if (item.kind == DT_REG) {
      files.push_back({ref, item.inode, &item});
    }
    // Links are neither followed nor indexed: one pointing at an ancestor
    // would otherwise walk for ever.
  }
  std::stable_sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.inode < b.inode; });
  auto listed = std::make_unique<Folder>();
  listed->book = path != nullptr ? path : kMainAddressBook;
  listed->files.reserve(files.size());
  listed->attributes.reserve(files.size());
  listed->read.reserve(files.size());
  for (File& file : files) {
    listed->files.push_back(file.ref);
    listed->attributes.push_back(std::move(file.entry->attributes));
    listed->read.push_back(file.entry->status == B_OK);
  }
  listing->Add(std::move(listed));
}

void AdressesList::ajouter(entry_ref* ref, const char* book)
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  auto* record = new Adresse(ref);
  record->reload();
  Append(record, book);
}

void AdressesList::Append(Adresse* record, const char* book)
{
  record->addressbook = book != nullptr ? book : "";
  record->order = fNextOrder++;
  AddItem(record);
  Changed();
  if (record->favorite_list != 0 && liste_favorite != nullptr)
    liste_favorite->ajouter(record->nickname.Text());
}

int32 AdressesList::modifier(entry_ref* ref)
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  int32 at = recherche(ref);
  if (at < 0)
    return at;
  Item(at)->reload();
  Changed();
  update_favorite_list();
  return at;
}

void AdressesList::enlever(entry_ref* ref)
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  int32 at = recherche(ref);
  if (at >= 0) {
    delete static_cast<Adresse*>(RemoveItem(at));
    Changed();
  }
  update_favorite_list();
}

int32 AdressesList::modifier(const std::vector<entry_ref>& refs)
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  std::unordered_set<std::string> wanted;
  for (const entry_ref& ref : refs)
    wanted.insert(parlec_ref_key(ref));
  int32 reloaded = 0;
  for (int32 i = 0; i < CountItems() && !wanted.empty(); i++) {
    Adresse* record = Item(i);
    if (record->ref != nullptr && wanted.erase(parlec_ref_key(*record->ref)) > 0) {
      record->reload();
      reloaded++;
    }
  }
  if (reloaded > 0) {
    Changed();
    update_favorite_list();
  }
  return reloaded;
}

int32 AdressesList::enlever(const std::vector<entry_ref>& refs)
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  std::unordered_set<std::string> gone;
  for (const entry_ref& ref : refs)
    gone.insert(parlec_ref_key(ref));
  std::vector<Adresse*> kept;
  kept.reserve((size_t)CountItems());
  int32 dropped = 0;
  for (int32 i = 0; i < CountItems(); i++) {
    Adresse* record = Item(i);
    // Only the first record of a reference goes, as with one reference.
    if (record->ref != nullptr && gone.erase(parlec_ref_key(*record->ref)) > 0) {
      delete record;
      dropped++;
    } else {
      kept.push_back(record);
    }
  }
  if (dropped > 0) {
    ParlecList::MakeEmpty(false);
    for (Adresse* record : kept)
      AddItem(record);
    Changed();
  }
  update_favorite_list();
  return dropped;
}

void AdressesList::renommer_addressbook(const char* old_path, const char* new_path)
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  for (int32 i = 0; i < CountItems(); i++)
    Item(i)->renommer_addressbook(old_path, new_path);
}

void AdressesList::update_favorite_list()
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  if (liste_favorite == nullptr)
    return;
  liste_favorite->MakeEmpty();
  for (int32 i = 0; i < CountItems(); i++)
    if (Item(i)->favorite_list != 0)
      liste_favorite->ajouter(Item(i)->nickname.Text());
}

void AdressesList::MakeEmpty(bool delete_items)
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  ParlecList::MakeEmpty(delete_items);
  Changed();
  update_favorite_list();
}

void AdressesList::PrintToStream()
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  for (int32 i = 0; i < CountItems(); i++)
    Item(i)->PrintToStream();
}

// Lookups

const AdressesList::Tables& AdressesList::Lookup() const
{
  if (!fDirty)
    return fTables;
  Tables tables;
  tables.nicknames.reserve((size_t)CountItems());
  tables.addresses.reserve((size_t)CountItems() * 2);
  for (int32 i = 0; i < CountItems(); i++) {
    Adresse* record = Item(i);
    Key nick{record->nickname.Text(), record, 0};
    (record->nickname.contient_UTF8_3bytes() ? tables.other_nicknames : tables.nicknames).push_back(nick);
    for (int32 a = 0; a < record->emails.CountItems(); a++) {
      const String& address = record->emails.Item(a)->email;
      Key key{address.Text(), record, a};
      (address.contient_UTF8_3bytes() ? tables.other_addresses : tables.addresses).push_back(key);
    }
  }
  auto less = [](const Key& a, const Key& b) { return FoldCompare(a.text, b.text) < 0; };
  std::sort(tables.nicknames.begin(), tables.nicknames.end(), less);
  std::sort(tables.addresses.begin(), tables.addresses.end(), less);
  fTables = std::move(tables);
  fDirty = false;
  return fTables;
}

std::vector<AdressesList::Key> AdressesList::Matching(bool addresses, const char* text, bool exact,
                                                      bool longer) const
{
  std::vector<Key> found;
  const Tables& tables = Lookup();
  const std::vector<Key>& sorted = addresses ? tables.addresses : tables.nicknames;
  const std::vector<Key>& other = addresses ? tables.other_addresses : tables.other_nicknames;
  size_t length = strlen(text);
  auto matches = [&](const Key& key) {
    if (exact)
      return strcasecmp(key.text, text) == 0;
    const String& field =
        addresses ? key.record->emails.Item(key.position)->email : key.record->nickname;
    return Begins(field, text) && (!longer || field.Length() > length);
  };
  // The sorted tables hold fields without 3-byte characters, for which the
  // string class's search is the byte search with A to Z folded: the range
  // of keys that begin with the text is exactly the fields that match.
  auto first = std::lower_bound(sorted.begin(), sorted.end(), text,
                                [](const Key& key, const char* t) { return FoldCompare(key.text, t) < 0; });
  for (auto it = first;
       it != sorted.end() && (exact ? FoldCompare(it->text, text) == 0 : FoldBegins(it->text, text)); ++it)
    if (exact || (it->text[0] != 0 && (!longer || strlen(it->text) > length)))
      found.push_back(*it);
  for (const Key& key : other)
    if (matches(key))
      found.push_back(key);
  std::sort(found.begin(), found.end(), [](const Key& a, const Key& b) {
    return a.record->order != b.record->order ? a.record->order < b.record->order : a.position < b.position;
  });
  return found;
}

Adresse* AdressesList::retourne(int32 position) const
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  return Item(position);
}

int32 AdressesList::recherche(entry_ref* ref) const
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  if (ref != nullptr)
    for (int32 i = 0; i < CountItems(); i++)
      if (*Item(i)->ref == *ref)
        return i;
  return -1;
}

int32 AdressesList::recherche(const char* name, const char* email) const
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  if (name == nullptr || name[0] == 0 || email == nullptr)
    return -1;
  for (const Key& key : Matching(false, name, true, false)) {
    int32 index = 0;
    if (key.record->emails.recherche(email, &index, true) != nullptr)
      return IndexOf(key.record);
  }
  return -1;
}

int32 AdressesList::recherche_people(const char* text, bool exact) const
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  if (text == nullptr || text[0] == 0)
    return -1;
  std::vector<Key> found = Matching(false, text, exact, false);
  return found.empty() ? -1 : IndexOf(found.front().record);
}

int32 AdressesList::recherche_email(const char* text, int32* index, bool exact) const
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  *index = 0;
  if (text == nullptr || text[0] == 0)
    return -1;
  std::vector<Key> found = Matching(true, text, exact, false);
  if (found.empty())
    return -1;
  *index = found.front().position;
  return IndexOf(found.front().record);
}

int32 AdressesList::recherche_email(const char* text, const char* book, int32* index, bool exact) const
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  *index = 0;
  if (text == nullptr || text[0] == 0 || book == nullptr || book[0] == 0)
    return -1;
  for (const Key& key : Matching(true, text, exact, false)) {
    const String& path = key.record->addressbook;
    bool in_book = exact ? strcasecmp(path.Text(), book) == 0 : Begins(path, book);
    if (in_book) {
      *index = key.position;
      return IndexOf(key.record);
    }
  }
  return -1;
}

bool AdressesList::appartient_group(const char* email, const char* group) const
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  if (email == nullptr || email[0] == 0 || group == nullptr)
    return false;
  for (const Key& key : Matching(true, email, true, false))
    if (key.record->contient_groupe(group))
      return true;
  return false;
}

bool AdressesList::appartient_addressbook(const char* email, const char* book) const
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  if (email == nullptr || email[0] == 0 || book == nullptr)
    return false;
  for (const Key& key : Matching(true, email, true, false))
    if (key.record->addressbook == book)
      return true;
  return false;
}

int32 AdressesList::recherche_people_liste(const char* text, BList* out, bool exact) const
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  if (text != nullptr && text[0] != 0)
    for (const Key& key : Matching(false, text, exact, !exact))
      out->AddItem(key.record);
  return out->CountItems();
}

int32 AdressesList::recherche_email_liste(const char* text, ParlecAdressesSearchList* out, bool exact) const
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  if (text != nullptr && text[0] != 0)
    for (const Key& key : Matching(true, text, exact, false))
      out->AddItem(new ParlecAdressesSearchListItem(key.record, key.position));
  return out->CountItems();
}
