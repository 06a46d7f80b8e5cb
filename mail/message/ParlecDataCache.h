// ParlecDataCache: the summary record of one message in its folder's summary
// list, holding what the message list shows and threading needs, so that a
// folder opens without reading its message files. ParlecCacheList: the
// summary list of one folder, owning its records.
#ifndef PARLEC_DATA_CACHE_H
#define PARLEC_DATA_CACHE_H

#include <atomic>
#include <string>
#include <unordered_map>
#include <vector>

#include "CString.h"
#include "Entry.h"
#include "Locker.h"
#include "ParlecList.h"
#include "SupportDefs.h"

class BMessage;

// The what code of a summary record in a folder summary file and the
// signature of the file's header.
const uint32 kParlecRecordWhat = 'DACA';
const uint32 kParlecSummaryWhat = 'DOSE';
extern const char* const kParlecSummarySignature;
// The summary file's name inside its folder.
extern const char* const kParlecSummaryFile;

class ParlecDataCache : public ParlecListItem {
public:
  ParlecDataCache() = default;
  ~ParlecDataCache() override { delete ref; }

  ParlecDataCache(const ParlecDataCache&) = delete;
  ParlecDataCache& operator=(const ParlecDataCache&) = delete;

  // The record as a 'DACA' message: empty texts are left out.
  void setup_message(BMessage* message) const;
  // Takes the fields the message holds with their types; identifiers lose
  // their angle brackets and empty References take In-Reply-To.
  void setup_data(const BMessage* message);
  void PrintToStream() override { PrintToStream(false); }
  void PrintToStream(bool threading_only);

  String fichier;
  String sujet;
  String adresse_from;
  String adresse_to;
  String account;
  String in_reply_to;
  String message_id;
  String references;
  int64 size = 0;
  entry_ref* ref = nullptr;  // owned
  uint32 date = 0;
  int32 sens = 0;
  int32 status = 2;
  int32 enclosures = 0;
  int32 timezoneoffset = 0;
  int32 comptage_dest = 0;
  int32 number = -1;
  int8 priority = 2;
  int8 label = 0;
  int8 content_loaded = 1;
};

// Reading a summary file's content from *offset on. The header: -1 when it
// is no message, 0 when it is not a summary header (what code or
// signature), else 1 with *count its record count (0 when absent). A
// record: null when the next message cannot be read.
int32 parlec_read_summary_header(const std::string& data, size_t* offset, int32* count);
ParlecDataCache* parlec_read_summary_record(const std::string& data, size_t* offset);

// Files of flattened messages (summary files, the folder-tree cache).
class BDirectory;
class BFile;
// Appends the message's flattened form to data.
void parlec_append_flattened(std::string* data, const BMessage& message);
// The whole content of an open file.
std::string parlec_read_whole(BFile* file);
// Replaces the file name in folder whole with data (a temporary file
// beside it, flushed to disk and renamed over it); false, with neither the
// old file nor a temporary one left, when any step fails.
bool parlec_replace_file(BDirectory* folder, const char* name, const std::string& data);
// Whether a name in a mail folder is its summary file or one of the summary
// file's temporary forms ("Parlec.cache.XXXXXX", ".Parlec.cache.new" of
// earlier versions): none of them is a message.
bool parlec_is_summary_file(const char* name);

// The direction of a summary record for a status: 1 (received) for new,
// read, replied, forwarded and redirected messages, 0 for the others.
int32 parlec_direction_of_status(int32 status);

class ParlecCacheList : public ParlecList {
public:
  ParlecCacheList();
  ~ParlecCacheList() override;

  ParlecDataCache* Record(int32 index) const { return static_cast<ParlecDataCache*>(ItemAt(index)); }

  // Adds the record unless one for the same file is there already (that one
  // then takes the new record's file name); true when the list took it.
  bool ajouter(ParlecDataCache* record);
  // Takes the record out without deleting it; whether it was there.
  bool supprimer(ParlecDataCache* record);
  // The first record of the file, whose name is refreshed from ref; or null.
  ParlecDataCache* recherche_cache(const entry_ref* ref);
  void recalcul_total() { total = CountItems(); }
  // Sorts the records by news article number, ascending.
  void trier_nb();
  // The first gap of at least wanted missing article numbers, searched from
  // the highest numbers down, wanted halved until one fits: start is the
  // first missing number and count how many of them (at most wanted).
  bool find_hole(int32 wanted, int32* start, int32* count);
  // The records as a summary file's content: the 'DOSE' header with the
  // record count, then one flattened 'DACA' message per record.
  std::string Flatten() const;

  // The list's lock: the folder loader, the incoming-mail looper, windows
  // and the message setters reach a summary list from different threads.
  // The list's own operations take it; a caller that walks the records
  // holds it for the walk. It may be taken again by the same thread. The
  // lock is made on first use: a server's newsgroups are summary lists too,
  // a hundred thousand of them from one LIST, and most are never locked.
  BLocker* Locker() const;

  void MakeEmpty(bool delete_items) override;
  using ParlecList::MakeEmpty;
  // To be called after a record's ref was changed in place.
  void RefChanged() { fIndexedCount = -1; }

  int32 total = 0;
  int32 modification_date = -1;

private:
  // The first record of the file, through an index of the records by file
  // for a long list (an import adds a hundred thousand); the index is
  // rebuilt whenever the list changed other than through ajouter.
  ParlecDataCache* FindByRef(const entry_ref& ref);

  // Made by the first Locker() call; when threads race, the first lock
  // installed is kept and the others are deleted.
  mutable std::atomic<BLocker*> fLock{nullptr};
  std::unordered_map<std::string, std::vector<ParlecDataCache*>> fIndex;
  void* fIndexedItems = nullptr;
  int32 fIndexedCount = -1;
};

#endif
