// The summary records of a folder and the list that owns them.
#include "ParlecDataCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "AtomicFile.h"
#include "Autolock.h"
#include "DataIO.h"
#include "Directory.h"
#include "File.h"
#include "Message.h"
#include "OS.h"
#include "Path.h"
#include "PathMapping.h"
#include "TypeConstants.h"

// Keeps a folder's message summary records in a list, finds them by file reference, and converts
// them to flattened messages and back. Lookups scan a short list and use a key index for a long
// one; the index counts as current only while the item count and array address match those noted
// when it was built. Flatten writes a header and then one message per record; the readers walk the
// same bytes with a shared offset, header first. The public list operations take a lock made on
// first use, whereas FindByRef expects its caller to hold it.
int32 parlec_direction_of_status(int32 status)
{
  switch (status) {
    case 1:
    case 2:
    case 11:
    case 12:
    case 13:
      return 1;
    default:
      return 0;
  }
}

ParlecCacheList::ParlecCacheList() : modification_date((int32)real_time_clock()) {}

// The records are deleted by ParlecList's destructor, which takes no lock.
ParlecCacheList::~ParlecCacheList()
{
  delete fLock.load(std::memory_order_acquire);
}

// Two threads may both find no lock and make one. The exchange stores only the first; the loser
// deletes its own and returns the winner's, which the failed exchange has put into `lock`.
BLocker* ParlecCacheList::Locker() const
{
  BLocker* lock = fLock.load(std::memory_order_acquire);
  if (lock != nullptr)
    return lock;
  auto* made = new BLocker("summary list");
  if (fLock.compare_exchange_strong(lock, made, std::memory_order_acq_rel, std::memory_order_acquire))
    return made;
  delete made;
  return lock;
}

namespace {

// Lists shorter than this are searched record by record.
const int32 kIndexedList = 256;

// The name comes last, so a ":" inside it cannot blur the parts: device 3, directory 512 and name
// "a:b" give "3:512:a:b". A null name gives the same key as an empty one.
std::string RefKey(const entry_ref& ref)
{
  return std::to_string((long long)ref.device) + ":" + std::to_string((long long)ref.directory) + ":" +
         (ref.name != nullptr ? ref.name : "");
}

}  // namespace

// Records without a reference are never found. The caller must hold the lock, since a lookup in a
// long list may rebuild the index.
ParlecDataCache* ParlecCacheList::FindByRef(const entry_ref& ref)
{
  if (CountItems() < kIndexedList) {
    for (int32 i = 0; i < CountItems(); i++) {
      ParlecDataCache* held = Record(i);
      if (held->ref != nullptr && *held->ref == ref)
        return held;
    }
    return nullptr;
  }
  // A changed count or a moved item array means the list changed without the index following, so
  // it is rebuilt from all records.
  if (fIndexedCount != CountItems() || fIndexedItems != Items()) {
    fIndex.clear();
    for (int32 i = 0; i < CountItems(); i++) {
      ParlecDataCache* held = Record(i);
      if (held->ref != nullptr)
        fIndex[RefKey(*held->ref)].push_back(held);
    }
    fIndexedCount = CountItems();
    fIndexedItems = Items();
  }
  auto found = fIndex.find(RefKey(ref));
  if (found == fIndex.end())
    return nullptr;
  // The key only narrows the choice; the record's present reference decides.
  for (ParlecDataCache* held : found->second)
    if (held->ref != nullptr && *held->ref == ref)
      return held;
  return nullptr;
}

void ParlecCacheList::MakeEmpty(bool delete_items)
{
  BAutolock lock(Locker());
  // No list has -1 items, so this marks the index as outdated. Its pointers must go before the
  // records they point to may be deleted.
  fIndexedCount = -1;
  fIndex.clear();
  ParlecList::MakeEmpty(delete_items);
}

// Answers false for null and for a reference already in the list; the record is then not added and
// stays with the caller. A record without a reference is added with no check for duplicates.
bool ParlecCacheList::ajouter(ParlecDataCache* record)
{
  BAutolock lock(Locker());
  if (record == nullptr)
    return false;
  if (record->ref != nullptr) {
    ParlecDataCache* held = FindByRef(*record->ref);
    if (held != nullptr) {
      held->fichier = record->ref->name != nullptr ? record->ref->name : "";
      return false;
    }
  }
  // This must be tested before AddItem, which changes the count and may move the array. A current
  // index then gains just the new record; otherwise filling a long list would rebuild it for each
  // addition.
  bool indexed = fIndexedCount == CountItems() && fIndexedItems == Items();
  AddItem(record);
  if (indexed) {
    if (record->ref != nullptr)
      fIndex[RefKey(*record->ref)].push_back(record);
    fIndexedCount = CountItems();
    fIndexedItems = Items();
  }
  modification_date = (int32)real_time_clock();
  total = CountItems();
  return true;
}

bool ParlecCacheList::supprimer(ParlecDataCache* record)
{
  BAutolock lock(Locker());
  // The count alone would not reveal a removal followed by an addition: 300 records become 299,
  // then 300 again, with the removed record still in the index.
  fIndexedCount = -1;
  bool removed = RemoveItem(record);
  total = CountItems();
  return removed;
}

// A hit also sets the record's file name from the reference, so this lookup can change the record.
ParlecDataCache* ParlecCacheList::recherche_cache(const entry_ref* ref)
{
  BAutolock lock(Locker());
  if (ref == nullptr)
    return nullptr;
  ParlecDataCache* held = FindByRef(*ref);
  if (held != nullptr)
    held->fichier = ref->name != nullptr ? ref->name : "";
  return held;
}

// Summary records as messages

const char* const kParlecSummarySignature = "PARLEC2.1F1-M";
// parlec_is_summary_file takes its prefix from this name but spells out ".Parlec.cache.new"
// itself, so a new name has to be changed in both places.
const char* const kParlecSummaryFile = "Parlec.cache";

namespace {

// The text between the first "<" and the first ">" when both are there in
// that order; else the text unchanged.
void StripBrackets(String* text)
{
  // For "<a@b>" the positions are 0 and 4, leaving the three characters "a@b". "a> <b>" stays
  // whole, because its first ">" comes before its first "<".
  int32 open = text->Find('<', 0);
  int32 close = text->Find('>', 0);
  if (open >= 0 && close > open)
    text->Set(text->Text() + open + 1, (uint32)(close - open - 1));
}

void AddText(BMessage* message, const char* name, const String& value)
{
  if (value.Length() > 0)
    message->AddString(name, value.Text());
}

void TakeText(const BMessage* message, const char* name, String* value)
{
  const char* text;
  if (message->FindString(name, &text) == B_OK)
    *value = text;
}

// The exact size check keeps the copy within the field. A missing or differently sized value
// leaves the field as it was, so a field's width must match the type setup_message stores.
template <typename T>
void TakeValue(const BMessage* message, const char* name, type_code type, T* value)
{
  const void* data;
  ssize_t size;
  if (message->FindData(name, type, &data, &size) == B_OK && size == (ssize_t)sizeof(T))
    memcpy(value, data, sizeof(T));
}

}  // namespace

// Expects an empty message, as adding to a name already present would append a second value. The
// field names, including the spelling "DACA:timezoneroffset", must stay the same as in setup_data.
// The reference is not stored.
void ParlecDataCache::setup_message(BMessage* message) const
{
  message->what = kParlecRecordWhat;
  message->AddString("DACA:fichier", fichier.Text());
  AddText(message, "DACA:sujet", sujet);
  AddText(message, "DACA:from", adresse_from);
  AddText(message, "DACA:to", adresse_to);
  AddText(message, "DACA:account", account);
  message->AddInt32("DACA:comptage_dest", comptage_dest);
  message->AddInt32("DACA:sens", sens);
  message->AddInt32("DACA:status", status);
  message->AddInt8("DACA:priority", priority);
  message->AddInt8("DACA:label", label);
  message->AddInt32("DACA:enclosures", enclosures);
  message->AddInt64("DACA:size", size);
  message->AddInt32("DACA:date", (int32)date);
  message->AddInt32("DACA:timezoneroffset", timezoneoffset);
  AddText(message, "DACA:inreplyto", in_reply_to);
  AddText(message, "DACA:messageID", message_id);
  AddText(message, "DACA:references", references);
  message->AddInt8("DACA:content_loaded", content_loaded);
  message->AddInt32("DACA:number", number);
}

// Fields absent from the message keep their present values, so a record meant to mirror the
// message must be freshly made. This is also how texts left out for being empty come back empty.
void ParlecDataCache::setup_data(const BMessage* message)
{
  TakeText(message, "DACA:fichier", &fichier);
  TakeText(message, "DACA:sujet", &sujet);
  TakeText(message, "DACA:from", &adresse_from);
  TakeText(message, "DACA:to", &adresse_to);
  TakeText(message, "DACA:account", &account);
  TakeValue(message, "DACA:comptage_dest", B_INT32_TYPE, &comptage_dest);
  TakeValue(message, "DACA:sens", B_INT32_TYPE, &sens);
  TakeValue(message, "DACA:status", B_INT32_TYPE, &status);
  TakeValue(message, "DACA:priority", B_INT8_TYPE, &priority);
  TakeValue(message, "DACA:label", B_INT8_TYPE, &label);
  TakeValue(message, "DACA:enclosures", B_INT32_TYPE, &enclosures);
  TakeValue(message, "DACA:size", B_INT64_TYPE, &size);
  TakeValue(message, "DACA:date", B_INT32_TYPE, &date);
  TakeValue(message, "DACA:timezoneroffset", B_INT32_TYPE, &timezoneoffset);
  TakeText(message, "DACA:inreplyto", &in_reply_to);
  TakeText(message, "DACA:messageID", &message_id);
  TakeText(message, "DACA:references", &references);
  TakeValue(message, "DACA:content_loaded", B_INT8_TYPE, &content_loaded);
  TakeValue(message, "DACA:number", B_INT32_TYPE, &number);
  StripBrackets(&in_reply_to);
  StripBrackets(&message_id);
  // Runs after the brackets are stripped, so a reply to "<a@b>" with no references gets "a@b" in
  // both fields.
  if (references.Length() == 0 && in_reply_to.Length() > 0)
    references = in_reply_to;
}

void ParlecDataCache::PrintToStream(bool threading_only)
{
  if (!threading_only) {
    printf("ParlecDataCache : fichier : -%s-\n", fichier.Text());
    printf("ParlecDataCache : sujet : -%s-\n", sujet.Text());
    printf("ParlecDataCache : adresse_from : -%s-\n", adresse_from.Text());
    printf("ParlecDataCache : adresse_to : -%s-\n", adresse_to.Text());
    printf("ParlecDataCache : account : -%s-\n", account.Text());
    printf("ParlecDataCache : size : %lld\n", (long long)size);
    char when[64] = "";
    time_t seconds = (time_t)date;
    struct tm local;
    if (localtime_r(&seconds, &local) != nullptr)
      strftime(when, sizeof(when), "%b %d %H:%M:%S", &local);
    printf("ParlecDataCache : date : %lu\n", (unsigned long)date);
    printf("ParlecDataCache : date : %s\n", when);
    printf("ParlecDataCache : sens : %ld\n", (long)sens);
    printf("ParlecDataCache : status : %ld\n", (long)status);
    printf("ParlecDataCache : enclosures : %ld\n", (long)enclosures);
    printf("ParlecDataCache : timezoneoffset : %ld\n", (long)timezoneoffset);
    printf("ParlecDataCache : comptage_dest : %ld\n", (long)comptage_dest);
    printf("ParlecDataCache : priority : %d\n", (int)priority);
    printf("ParlecDataCache : label : %d\n", (int)label);
  }
  printf("ParlecDataCache : in_reply_to : -%s-\n", in_reply_to.Text());
  printf("ParlecDataCache : message_id : -%s-\n", message_id.Text());
  printf("ParlecDataCache : references : -%s-\n", references.Text());
  printf("ParlecDataCache : content_loaded : %d\n", (int)content_loaded);
  printf("ParlecDataCache : number : %ld\n", (long)number);
  printf("-----------------\n");
}

// The summary list

void ParlecCacheList::trier_nb()
{
  BAutolock lock(Locker());
  if (CountItems() < 1)
    return;
  // Only pointers are reordered, so the index stays usable. Records with equal numbers keep their
  // relative order.
  std::stable_sort(static_cast<ParlecDataCache**>(Items()),
                   static_cast<ParlecDataCache**>(Items()) + CountItems(),
                   [](const ParlecDataCache* a, const ParlecDataCache* b) {
                     return a != nullptr && b != nullptr && a->number < b->number;
                   });
}

// Needs the records sorted by number (trier_nb). It looks from the highest gap down and halves
// `wanted` when none is large enough. With numbers 1, 2, 3, 10, 11 and 10 wanted, the gap of 6
// fails for 10 but serves 5: start 4, count 5. Without any gap it answers false, with count 0.
bool ParlecCacheList::find_hole(int32 wanted, int32* start, int32* count)
{
  BAutolock lock(Locker());
  int32 records = CountItems();
  *start = records - 1;
  *count = 0;
  while (wanted > 0) {
    for (int32 i = records - 1; i >= 1; i--) {
      // The numbers between two neighbours are missing: after a run of
      // consecutive numbers, number(i) - number(i-1) - 1 of them, from
      // number(i-1) + 1 on.
      int64 previous = Record(i - 1)->number;
      // Computed in 64 bits because the difference of two int32 numbers can overflow. Equal
      // neighbours give -1, which never satisfies a positive `wanted`.
      int64 gap = (int64)Record(i)->number - previous - 1;
      if (gap >= wanted) {
        *start = (int32)(previous + 1);
        *count = wanted;
        return true;
      }
    }
    wanted /= 2;
  }
  return false;
}

// The lock is held throughout, so the count in the header agrees with the records that follow.
std::string ParlecCacheList::Flatten() const
{
  BAutolock lock(Locker());
  BMessage header(kParlecSummaryWhat);
  header.AddString("DOSE:signature", kParlecSummarySignature);
  header.AddInt32("DOSE:nb", CountItems());
  std::string data;
  parlec_append_flattened(&data, header);
  for (int32 i = 0; i < CountItems(); i++) {
    BMessage record;
    Record(i)->setup_message(&record);
    parlec_append_flattened(&data, record);
  }
  return data;
}

namespace {

bool ReadMessage(const std::string& data, size_t* offset, BMessage* message)
{
  if (*offset >= data.size())
    return false;
  BMemoryIO stream(data.data() + *offset, data.size() - *offset);
  if (message->Unflatten(&stream) != B_OK)
    return false;
  // When the stream reports no progress, the offset jumps to the end, so a reading loop cannot
  // meet the same bytes forever.
  off_t position = stream.Position();
  *offset += position > 0 ? (size_t)position : data.size() - *offset;
  return true;
}

}  // namespace

// Answers -1 when no message can be read, 0 for a message that is not a header with this
// signature, and 1 for a valid header, even one without a count. The offset moves past the message
// in the last two cases.
int32 parlec_read_summary_header(const std::string& data, size_t* offset, int32* count)
{
  BMessage header;
  *count = 0;
  if (!ReadMessage(data, offset, &header))
    return -1;
  const char* signature;
  if (header.what != kParlecSummaryWhat || header.FindString("DOSE:signature", &signature) != B_OK ||
      strcmp(signature, kParlecSummarySignature) != 0)
    return 0;
  if (header.FindInt32("DOSE:nb", count) != B_OK)
    *count = 0;
  return 1;
}

// Null means the end of the data or an unreadable message. The caller owns the record returned.
ParlecDataCache* parlec_read_summary_record(const std::string& data, size_t* offset)
{
  BMessage message;
  if (!ReadMessage(data, offset, &message))
    return nullptr;
  ParlecDataCache* record = new ParlecDataCache;
  record->setup_data(&message);
  return record;
}

// Files of flattened messages

void parlec_append_flattened(std::string* data, const BMessage& message)
{
  ssize_t size = message.FlattenedSize();
  if (size <= 0)
    return;
  // The old size is where the new message starts; the address is taken after the resize, which may
  // move the buffer.
  size_t at = data->size();
  data->resize(at + (size_t)size);
  message.Flatten(&(*data)[at], size);
}

// A failed or empty read gives an empty string, and a short read gives just the bytes obtained.
std::string parlec_read_whole(BFile* file)
{
  off_t size = 0;
  file->GetSize(&size);
  std::string data(size > 0 ? (size_t)size : 0, '\0');
  ssize_t read = data.empty() ? 0 : file->ReadAt(0, &data[0], data.size());
  data.resize(read > 0 ? (size_t)read : 0);
  return data;
}

bool parlec_replace_file(BDirectory* folder, const char* name, const std::string& data)
{
  BEntry entry(folder, name);
  BPath path;
  std::string real;
  if (entry.GetPath(&path) == B_OK && PathMapping::ToReal(path.Path(), &real) == B_OK &&
      platform_detail::ReplaceFileContents(real, data.data(), data.size(), 0644))
    return true;
  // On failure the old file is removed as well, so that outdated contents do not remain under this
  // name.
  entry.Remove();
  return false;
}

bool parlec_is_summary_file(const char* name)
{
  const size_t length = strlen(kParlecSummaryFile);
  // Matching the whole prefix guarantees that name[length] can be read. "Parlec.cache.a1b2c3"
  // passes with its six characters after the dot; "Parlec.cache.new" has three and does not.
  if (strncmp(name, kParlecSummaryFile, length) == 0)
    return name[length] == '\0' || (name[length] == '.' && strlen(name + length + 1) == 6);
  return strcmp(name, ".Parlec.cache.new") == 0;
}
