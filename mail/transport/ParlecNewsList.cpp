// The news servers and the news cache file.
#include "ParlecNewsList.h"

#include <strings.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "AtomicFile.h"
#include "DataIO.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "Message.h"
#include "OS.h"
#include "ParlecAccounts.h"
#include "ParlecDataCache.h"
#include "ParlecGlobals.h"
#include "ParlecNNTP.h"
#include "ParlecNewsFolderLoader.h"
#include "ParlecNewsGroupList.h"
#include "Path.h"
#include "PathMapping.h"

// Moves newsgroup lists between memory and disk. Saving goes from sauve_liste to each server's
// sauve, which flattens and packs its groups, and the joined records replace the old file in one
// step. Loading runs the other way through charge_liste and charge, which also makes the folders
// of subscribed groups and reads their summaries. Accounts must have their entries before the file
// is loaded, because records without a matching entry are passed over. The rest searches
// subscribed groups, closes sessions and deletes folder trees.
const char* const kParlecNewsCacheSignature = "PARLEC2.1F1-NC";
const char* const kParlecNewsCacheFile = "ParlecNewsCache";

ParlecNewsList* liste_news_cache = nullptr;

namespace {

// A news cache file larger than this is not read.
const off_t kCacheFileLimit = 256 * 1024 * 1024;
// The type code is part of the stored format: charge finds the packed list only under the same
// type that sauve gave it.
const type_code kDataType = 'data';

// The mutex is made at the first call, and C++ guarantees that this happens once even when two
// threads arrive together.
std::mutex& SaveLock()
{
  static std::mutex lock;
  return lock;
}

// Reads the message at *offset and moves *offset past it only on success. The stream starts at the
// offset, so its position is the length of the message: a 40-byte message read at 100 leaves
// *offset at 140. A read that consumes nothing counts as a failure, so each success brings a
// calling loop forward.
bool ReadMessage(const char* data, size_t length, size_t* offset, BMessage* message)
{
  if (*offset >= length)
    return false;
  BMemoryIO stream(data + *offset, length - *offset);
  if (message->Unflatten(&stream) != B_OK || stream.Position() <= 0)
    return false;
  *offset += static_cast<size_t>(stream.Position());
  return true;
}

}  // namespace

// --- The chooser's list ----------------------------------------------------------------

void ParlecNewsDestList::ajouter(ParlecNewsGroupListItem* group, const char* nom, const char* server, bool exact)
{
  // Both name and server must match for a duplicate, so the same newsgroup on two servers gives
  // two entries. The first match stays as it was, with its own exact flag.
  for (int32 i = 0; i < CountItems(); i++) {
    if (Entry(i)->nom == nom && Entry(i)->server == server)
      return;
  }
  auto* item = new ParlecNewsDestListItem;
  item->group = group;
  item->nom = nom;
  item->server = server;
  item->exact = exact;
  AddItem(item);
}

// --- A server entry ------------------------------------------------------------------------

ParlecNewsListItem::ParlecNewsListItem(const char* name)
    : nom(name), date(static_cast<int32>(real_time_clock())), groups(new ParlecNewsGroupList)
{
}

ParlecNewsListItem::~ParlecNewsListItem()
{
  delete connection;
  delete groups;
}

// Packs the flattened groups into one data field and stores the unpacked length beside it, which
// charge needs to size its buffer. A stored length of 0 means that nothing was packed, either
// because the list is empty or because compress failed; sauve_liste tells the two apart by the
// group count.
void ParlecNewsListItem::sauve(BMessage* record)
{
  record->AddString("NCAC:account_name", nom.Text());
  record->AddInt32("NCAC:nb_news_group", groups->CountItems());
  record->AddInt32("NCAC:account_date", date);
  BMallocIO flat;
  groups->sauve(&flat);
  uLong length = static_cast<uLong>(flat.BufferLength());
  // compressBound gives the worst-case size, so compress cannot run out of room; it then lowers
  // packed_length to the bytes really used.
  uLongf packed_length = compressBound(length);
  std::vector<Bytef> packed(packed_length > 0 ? packed_length : 1);
  if (length > 0 &&
      compress(packed.data(), &packed_length, static_cast<const Bytef*>(flat.Buffer()), length) != Z_OK)
    packed_length = 0;
  if (length == 0)
    packed_length = 0;
  record->AddData("NCAC:group_list", kDataType, packed.data(), static_cast<ssize_t>(packed_length), true, 1);
  record->AddInt32("NCAC:size_group_list", packed_length > 0 ? static_cast<int32>(length) : 0);
}

// Restores an entry from its record, giving up without touching the groups as soon as the packed
// list is absent or doesn't unpack to exactly its recorded length. The groups are appended to
// those already held. Folders are made before the summaries are read, since those live in the
// group folders.
void ParlecNewsListItem::charge(BMessage* record)
{
  const char* name;
  if (record->FindString("NCAC:account_name", &name) == B_OK)
    nom = name;
  record->FindInt32("NCAC:account_date", &date);
  const void* packed = nullptr;
  ssize_t packed_length = 0;
  int32 count = 0;
  if (record->FindData("NCAC:group_list", kDataType, &packed, &packed_length) != B_OK ||
      record->FindInt32("NCAC:nb_news_group", &count) != B_OK)
    return;
  int32 size = 0;
  record->FindInt32("NCAC:size_group_list", &size);
  // The size comes from the file, so it is bounded before it decides the allocation below. An
  // empty list was saved with size 0 and also ends here.
  if (packed_length <= 0 || size <= 0 || size > kParlecNewsGroupListLimit) {
    return;
  }
  // Left uninitialised: only what uncompress produced is read, and only
  // when it produced the whole length the record claims.
  std::unique_ptr<Bytef[]> flat(new Bytef[static_cast<size_t>(size)]);
  uLongf produced = static_cast<uLongf>(size);
  if (uncompress(flat.get(), &produced, static_cast<const Bytef*>(packed), static_cast<uLong>(packed_length)) !=
          Z_OK ||
      produced != static_cast<uLongf>(size)) {
    return;
  }
  BMallocIO buffer;
  buffer.Write(flat.get(), static_cast<size_t>(size));
  groups->charge(&buffer, count);
  creer_hierarchie();
  charge_cache();
}

void ParlecNewsListItem::creer_hierarchie()
{
  // A null group opens the server's own folder, made when missing; the subscribed groups' folders
  // are then made inside it.
  BDirectory server;
  if (!parlec_news_group_folder(nom.Text(), nullptr, &server, true))
    return;
  for (int32 i = 0; i < groups->CountItems(); i++) {
    ParlecNewsGroupListItem* group = groups->Group(i);
    if (group->subscribed != 0)
      server.CreateDirectory(parlec_news_safe_name(group->nom.Text()).Text(), nullptr);
  }
}

void ParlecNewsListItem::nettoyer_hierarchie(ParlecNewsGroupListItem* group)
{
  if (dossier_news.InitCheck() != B_OK)
    return;
  String server_name = parlec_news_safe_name(nom.Text());
  BEntry server_entry(&dossier_news, server_name.Text());
  // A link in the place of a folder is removed, never followed.
  if (server_entry.IsSymLink()) {
    if (group == nullptr)
      server_entry.Remove();
    return;
  }
  // With a null group the target stays the server's folder; otherwise it becomes the group's
  // folder inside it.
  BEntry target = server_entry;
  if (group != nullptr) {
    BDirectory server(&server_entry);
    if (server.InitCheck() != B_OK)
      return;
    target.SetTo(&server, parlec_news_safe_name(group->nom.Text()).Text());
  }
  if (!target.Exists())
    return;
  // A folder has to be emptied before Remove can delete it. A link skips this step, so only the
  // link itself goes and what it points to is kept.
  if (!target.IsSymLink() && target.IsDirectory())
    nettoyer_hierarchie(BDirectory(&target), false);
  target.Remove();
}

void ParlecNewsListItem::nettoyer_hierarchie(BDirectory dir, bool keep_folders)
{
  dir.Rewind();
  // The entries are gathered before the first deletion, so that removing files doesn't disturb the
  // directory iteration.
  std::vector<BEntry> entries;
  BEntry entry;
  while (dir.GetNextEntry(&entry, false) == B_OK)
    entries.push_back(entry);
  for (BEntry& item : entries) {
    if (item.IsSymLink() || item.IsFile()) {
      item.Remove();
      continue;
    }
    if (keep_folders)
      continue;
    // Reached only with keep_folders false, so a subfolder is emptied at every depth and then
    // removed itself.
    nettoyer_hierarchie(BDirectory(&item), false);
    item.Remove();
  }
}

void ParlecNewsListItem::charge_cache()
{
  for (int32 i = 0; i < groups->CountItems(); i++) {
    ParlecNewsGroupListItem* group = groups->Group(i);
    if (group->subscribed != 0)
      group->charge_cache(nom.Text());
  }
}

void ParlecNewsListItem::chemin_newsgroup(ParlecNewsGroupListItem* group, String* path)
{
  *path = parlec_news_safe_name(nom.Text());
  *path += "/";
  *path += parlec_news_safe_name(group->nom.Text());
}

std::vector<ParlecNewsGroupListItem*> ParlecNewsListItem::subscribed_groups() const
{
  // The pointers still belong to the server's group list and are valid only as long as their
  // groups are.
  std::vector<ParlecNewsGroupListItem*> subscribed;
  for (int32 i = 0; groups != nullptr && i < groups->CountItems(); i++)
    if (groups->Group(i)->subscribed != 0)
      subscribed.push_back(groups->Group(i));
  return subscribed;
}

void ParlecNewsListItem::PrintToStream()
{
  printf("--");
  printf("nom = -%s-\n", nom.Text());
  printf("date_last_modif = %ld\n", static_cast<long>(date));
  printf("nb = %ld\n", static_cast<long>(groups->CountItems()));
}

// --- The list ------------------------------------------------------------------------------

ParlecNewsList::~ParlecNewsList()
{
  // The summaries have to be written before MakeEmpty, while the groups and the server names that
  // locate their folders still exist. Passing false leaves files that are up to date alone.
  for (int32 i = 0; i < CountItems(); i++) {
    ParlecNewsListItem* server = Entry(i);
    for (int32 j = 0; j < server->groups->CountItems(); j++) {
      ParlecNewsGroupListItem* group = server->groups->Group(j);
      if (group->subscribed != 0)
        group->sauve_cache(server->nom.Text(), false);
    }
  }
  MakeEmpty(true);
}

// Doesn't look for an existing entry of that name; parlec_news_start calls recherche first to keep
// names unique.
void ParlecNewsList::ajouter(const char* name)
{
  AddItem(new ParlecNewsListItem(name));
  BDirectory server;
  parlec_news_group_folder(name, nullptr, &server, true);
}

ParlecNewsListItem* ParlecNewsList::recherche(const char* name)
{
  if (name == nullptr)
    return nullptr;
  for (int32 i = 0; i < CountItems(); i++) {
    // The comparison is case-sensitive, unlike the search for newsgroups by text.
    if (strcmp(Entry(i)->nom.Text(), name) == 0)
      return Entry(i);
  }
  return nullptr;
}

bool ParlecNewsList::supprimer(const char* name)
{
  ParlecNewsListItem* server = recherche(name);
  if (server == nullptr)
    return false;
  // The entry leaves the list first, but is deleted only after its folder, because the cleaning
  // needs its name to find that folder.
  RemoveItem(server);
  server->nettoyer_hierarchie(nullptr);
  delete server;
  return true;
}

void ParlecNewsList::deconnecter()
{
  for (int32 i = 0; i < CountItems(); i++) {
    ParlecNewsListItem* server = Entry(i);
    if (server->connection != nullptr) {
      server->connection->logout();
      delete server->connection;
      // The null pointer keeps the destructor from deleting the session again and makes the next
      // article load open a new one.
      server->connection = nullptr;
    }
  }
}

int32 ParlecNewsList::recherche(const char* text, ParlecNewsDestList* dest, bool exact)
{
  size_t length = text != nullptr ? strlen(text) : 0;
  for (int32 i = 0; text != nullptr && i < CountItems(); i++) {
    ParlecNewsListItem* server = Entry(i);
    for (int32 j = 0; j < server->groups->CountItems(); j++) {
      ParlecNewsGroupListItem* group = server->groups->Group(j);
      if (group->subscribed == 0)
        continue;
      // A prefix match must be strictly longer than the text: "comp.lang" finds "comp.lang.c" but
      // not "comp.lang" itself, which only an exact search returns.
      bool match = exact ? strcasecmp(group->nom.Text(), text) == 0
                         : group->nom.Length() > length && strncasecmp(group->nom.Text(), text, length) == 0;
      if (match)
        dest->ajouter(group, group->nom.Text(), server->nom.Text(), exact);
    }
  }
  // dest is not emptied first, so the count includes entries from earlier searches. A null text
  // adds nothing.
  return dest->CountItems();
}

std::string ParlecNewsList::CachePath()
{
  // The folder name is appended without a separator, so chemin_mail_etc has to end in a slash.
  return std::string(chemin_mail_etc.Text()) + "ParlecBox/" + kParlecNewsCacheFile;
}

void ParlecNewsList::charge_liste()
{
  std::string path = CachePath();
  BFile file(path.c_str(), B_READ_ONLY);
  if (file.InitCheck() != B_OK)
    return;
  off_t size = 0;
  if (file.GetSize(&size) != B_OK || size > kCacheFileLimit) {
    return;
  }
  std::string data = parlec_read_whole(&file);
  size_t offset = 0;
  BMessage header;
  // A file whose first message can't be read is deleted, whereas one with another signature or
  // type is left in place and ignored.
  if (!ReadMessage(data.data(), data.size(), &offset, &header)) {
    BEntry(path.c_str()).Remove();
    return;
  }
  int32 count = 0;
  const char* signature;
  if (header.what != kParlecNewsCacheWhat || header.FindInt32("NECA:nb", &count) != B_OK ||
      header.FindString("NECA:signature", &signature) != B_OK || strcmp(signature, kParlecNewsCacheSignature) != 0)
    return;
  // Stops at the recorded count or at the end of the data, whichever comes first, so a truncated
  // file still yields its leading records.
  for (int32 i = 0; i < count && offset < data.size(); i++) {
    BMessage record;
    if (!ReadMessage(data.data(), data.size(), &offset, &record))
      break;
    const char* name;
    if (record.FindString("NCAC:account_name", &name) != B_OK)
      continue;
    ParlecNewsListItem* server = recherche(name);
    // The offset is already past this record, so skipping an unknown account doesn't upset the
    // reading of the next one.
    if (server == nullptr) {
      continue;
    }
    server->charge(&record);
  }
}

bool ParlecNewsList::sauve_liste()
{
  std::lock_guard<std::mutex> hold(SaveLock());
  std::string data;
  BMessage header(kParlecNewsCacheWhat);
  header.AddString("NECA:signature", kParlecNewsCacheSignature);
  header.AddInt32("NECA:nb", CountItems());
  parlec_append_flattened(&data, header);
  for (int32 i = 0; i < CountItems(); i++) {
    BMessage record(kParlecNewsServerWhat);
    Entry(i)->sauve(&record);
    int32 packed_size = 0;
    record.FindInt32("NCAC:size_group_list", &packed_size);
    // Groups without a packed list mean that compression failed. The whole save is abandoned
    // before the file is touched, since writing the record would lose that server's newsgroups.
    if (packed_size == 0 && Entry(i)->groups->CountItems() > 0) {
      return false;
    }
    parlec_append_flattened(&data, record);
  }
  std::string folder_path = std::string(chemin_mail_etc.Text()) + "ParlecBox";
  BDirectory folder(folder_path.c_str());
  if (folder.InitCheck() != B_OK) {
    BDirectory etc(chemin_mail_etc.Text());
    if (etc.CreateDirectory("ParlecBox", &folder) != B_OK)
      return false;
  }
  // The new file is written whole beside the old one, flushed and renamed
  // over it: on any failure the old file stays as it was.
  BEntry entry(&folder, kParlecNewsCacheFile);
  BPath path;
  std::string real;
  if (entry.GetPath(&path) != B_OK || PathMapping::ToReal(path.Path(), &real) != B_OK ||
      !platform_detail::ReplaceFileContents(real, data.data(), data.size(), 0600)) {
    fprintf(stderr, "Parlec: %s could not be written\n", kParlecNewsCacheFile);
    return false;
  }
  return true;
}

// --- Start-up and quit ------------------------------------------------------------------

void parlec_news_start()
{
  parlec_install_news_folder_loader();
  if (liste_news_cache == nullptr)
    liste_news_cache = new ParlecNewsList;
  if (liste_news_accounts != nullptr) {
    liste_news_accounts->Lock();
    // Each account gets its entry here, before charge_liste, which fills only entries that exist.
    // The account list stays locked while its names are read.
    for (int32 i = 0; i < liste_news_accounts->CountItems(); i++) {
      const char* name = liste_news_accounts->Record(i)->account_name.Text();
      if (liste_news_cache->recherche(name) == nullptr)
        liste_news_cache->ajouter(name);
    }
    liste_news_accounts->Unlock();
  }
  liste_news_cache->charge_liste();
}

void parlec_news_quit()
{
  if (liste_news_cache == nullptr)
    return;
  // Saving has to precede the deletion, which frees the entries that the file is written from.
  liste_news_cache->sauve_liste();
  delete liste_news_cache;
  liste_news_cache = nullptr;
}
