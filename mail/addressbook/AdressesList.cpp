// The contact index: the start-up walk, keeping records in step, and the
// searches with their sorted tables.
#include "AdressesList.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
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

// The people folder and its sub-folders as a tree, read by several
// threads: each takes a folder from the queue, lists it with its files'
// attributes (one call), queues its sub-folders at once and then makes the
// records of its person files. A folder's node belongs to the thread that
// took it until that thread is done with it: only the queue and the count
// of folders being read are shared. Once every folder is read, the walking
// thread visits the tree in name order (Walk).
struct AdressesList::ListingNode {
  std::string path;  // virtual path
  bool listed = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::vector<FolderEntry> entries;                    // in name order
  std::vector<std::unique_ptr<ListingNode>> children;  // one per folder entry, in that order
  Folder files;                                        // the person files, in node order, read
};

class AdressesList::Listing {
public:
  using Node = ListingNode;

  explicit Listing(const std::string& root)
  {
    fRoot.path = root;
    fQueue.push_back(&fRoot);
  }

  Node* Root() { return &fRoot; }

  // Reads folders until every folder of the tree is read.
  void Work()
  {
    for (;;) {
      Node* node = nullptr;
      {
        std::unique_lock<std::mutex> hold(fLock);
        fMore.wait(hold, [this] { return !fQueue.empty() || fBusy == 0; });
        if (fQueue.empty())
          return;  // nothing queued and no folder being read: the tree is read
        node = fQueue.front();
        fQueue.pop_front();
        fBusy++;
      }
      Read(node);
      {
        std::lock_guard<std::mutex> hold(fLock);
        fBusy--;
      }
      fMore.notify_all();
    }
  }

private:
  void Read(Node* node)
  {
    BDirectory folder(node->path.c_str());
    struct stat here;
    if (folder.InitCheck() != B_OK || folder.GetStat(&here) != B_OK ||
        read_folder_attributes(folder, &node->entries) != B_OK)
      return;
    node->listed = true;
    node->device = here.st_dev;
    node->inode = here.st_ino;
    // The sub-folders first, so that other threads read them meanwhile.
    std::vector<Node*> queued;
    for (const FolderEntry& item : node->entries) {
      if (item.kind != DT_DIR)
        continue;
      node->children.push_back(std::make_unique<Node>());
      node->children.back()->path = node->path + "/" + item.name;
      queued.push_back(node->children.back().get());
    }
    if (!queued.empty()) {
      {
        std::lock_guard<std::mutex> hold(fLock);
        fQueue.insert(fQueue.end(), queued.begin(), queued.end());
      }
      fMore.notify_all();
    }
    // Every entry's reference names this folder: it is made from the
    // folder's own identity rather than by looking the folder up again for
    // each one. The files an import left unfinished are left to Walk.
    struct File {
      ino_t inode;
      FolderEntry* entry;
    };
    std::vector<File> files;
    for (FolderEntry& item : node->entries)
      if (item.kind == DT_REG && !ParlecMail::is_temporary_name(item.name.c_str(), kImportPrefix))
        files.push_back({item.inode, &item});
    std::stable_sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.inode < b.inode; });
    Folder& listed = node->files;
    listed.files.reserve(files.size());
    listed.attributes.reserve(files.size());
    listed.read.reserve(files.size());
    for (File& file : files) {
      entry_ref ref(here.st_dev, here.st_ino, file.entry->name.c_str());
      ref.folder = node->path;
      listed.files.push_back(ref);
      listed.attributes.push_back(std::move(file.entry->attributes));
      listed.read.push_back(file.entry->status == B_OK);
    }
    listed.readings.resize(listed.files.size());
    for (size_t i = 0; i < listed.files.size(); i++)
      ReadOne(&listed, i);
  }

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
    ParlecAddress file(std::move(folder->attributes[at]));
    std::string type = file.opened_type();
    if (type.empty()) {
      reading->outcome = Reading::Outcome::OnThisThread;
    } else if (type != kPersonType) {
      reading->outcome = Reading::Outcome::NotAContact;
    } else {
      // The record takes the file's reference over: the walking thread
      // finds it there.
      reading->record = new Adresse(std::move(folder->files[at]));
      reading->outcome = reading->record->read(&file) ? Reading::Outcome::NicknameMended : Reading::Outcome::Read;
    }
  }

  Node fRoot;
  std::mutex fLock;
  std::condition_variable fMore;
  std::deque<Node*> fQueue;
  size_t fBusy = 0;  // folders taken and not yet read
};

void AdressesList::initialisation()
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  if (liste_addressbook != nullptr)
    liste_addressbook->ajouter(kMainAddressBook, -1, 0, -1, false);
  std::vector<entry_ref> unfinished;
  std::vector<Folder*> folders;
  std::unique_ptr<Listing> listing;
  if (dossier_adresses.InitCheck() == B_OK) {
    // The people folder and every folder below it are read by this thread
    // and the helpers. No attribute batch is open meanwhile: it would hold
    // the readers back until it ended.
    listing = std::make_unique<Listing>(dossier_adresses.VirtualPath());
    size_t helpers = kReaders - 1;
    unsigned cores = std::thread::hardware_concurrency();
    if (cores > 0)
      helpers = std::min<size_t>(helpers, cores - 1);
    std::vector<std::thread> threads;
    Listing* shared = listing.get();
    for (size_t t = 0; t < helpers; t++) {
      try {
        threads.emplace_back([shared] { shared->Work(); });
      } catch (const std::system_error&) {
        break;  // no more threads to be had: the others and this one read the rest
      }
    }
    listing->Work();
    for (std::thread& thread : threads)
      thread.join();
    Walk(listing->Root(), -1, nullptr, &folders, &unfinished);
  }
  {
    // One batch for the removals of unfinished imports and for the files
    // typed and the nicknames mended below.
    AttributeBatch batch;
    for (const entry_ref& ref : unfinished)
      BEntry(&ref).Remove();
    for (Folder* folder : folders) {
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
            ParlecAddress file(reading.record->ref, false);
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

void AdressesList::Walk(ListingNode* node, int32 level, const char* path, std::vector<Folder*>* folders,
                        std::vector<entry_ref>* unfinished)
{
  if (!node->listed)
    return;
  size_t child = 0;
  for (const FolderEntry& item : node->entries) {
    const char* name = item.name.c_str();
    // A contact an import was making when it was killed: never shown, and
    // removed (the import made it under a hidden name).
    if (item.kind == DT_REG && ParlecMail::is_temporary_name(name, kImportPrefix)) {
      entry_ref ref(node->device, node->inode, name);
      ref.folder = node->path;
      unfinished->push_back(ref);
    } else if (item.kind == DT_DIR) {
      if (liste_addressbook != nullptr)
        liste_addressbook->ajouter(name, -1, level + 1, -1, false);
      std::string below = path != nullptr ? std::string(path) + "/" + name : std::string(name);
      Walk(node->children[child++].get(), level + 1, below.c_str(), folders, unfinished);
    }
    // Links are neither followed nor indexed: one pointing at an ancestor
    // would otherwise walk for ever.
  }
  node->files.book = path != nullptr ? path : kMainAddressBook;
  folders->push_back(&node->files);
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
