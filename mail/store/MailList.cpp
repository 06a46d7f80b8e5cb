// The fetched-message database and its list file.
#include "MailList.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <unordered_map>
#include <unordered_set>

#include "DataIO.h"
#include "Entry.h"
#include "OS.h"
#include "ParlecAccounts.h"
#include "ParlecGlobals.h"
#include "ParlecListFile.h"
#include "PathMapping.h"

namespace {

// Keeps the records of fetched messages in a list with a hash index beside it, and stores them in
// a list file and an append-only journal. enregistrer writes a record to the journal first and
// then to memory; charge_liste reads the list file, replays the journal over it and lets
// sauve_liste write both into one list file and drop the journal. Lookups go through Find. The
// list, the index and each record's fPosition have to change together, which AddItemIndexed,
// RemoveIndexed and RemoveRecords see to.
const ParlecListFormat kDataBase = {"ParlecDataBase", 'MAIE', "PARLEC1.0F1-B", true, false, true};

// Empty while no settings folder is set; callers take that as having nowhere to load from or store
// to.
std::string parlec_box() {
  const std::string& settings = dossier_settings.VirtualPath();
  return settings.empty() ? std::string() : settings + "/ParlecBox";
}

// Recursive because locked methods call each other: charge_liste calls verification, which may
// call sauve_liste, and each takes fLock.
typedef std::lock_guard<std::recursive_mutex> Guard;

}  // namespace

// A null text becomes an empty one, which later code reads as not having that key. The time is
// narrowed to the 32 bits a record stores.
MailsData::MailsData(const char* id, const char* uidl, const char* account_name, long long when,
                     signed char action)
    : ID(id != nullptr ? id : ""),
      UIDL(uidl != nullptr ? uidl : ""),
      account(account_name != nullptr ? account_name : ""),
      date(int32(when)),
      dele(action) {}

void MailsData::charge(BMessage* record) {
  const char* text;
  if (record->FindString("MAIL:ID", &text) == B_OK) ID = text;
  if (record->FindString("MAIL:UIDL", &text) == B_OK) UIDL = text;
  if (record->FindString("MAIL:account", &text) == B_OK) account = text;
  record->FindInt32("MAIL:date", &date);
  record->FindInt8("MAIL:dele", &dele);
}

// An empty UIDL or ID is left out; charge then does not find it and the fresh record's field stays
// empty, so the record comes back without that key.
void MailsData::sauve(BMessage* record) const {
  if (UIDL.Length() > 0) record->AddString("MAIL:UIDL", UIDL.Text());
  if (ID.Length() > 0) record->AddString("MAIL:ID", ID.Text());
  record->AddString("MAIL:account", account.Text());
  record->AddInt32("MAIL:date", date);
  record->AddInt8("MAIL:dele", dele);
}

// Only the descriptor is closed. The journal file stays, and the next charge_liste replays it.
MailList::~MailList() { CloseJournal(); }

std::string MailList::JournalPath() const {
  std::string folder = parlec_box();
  return folder.empty() ? std::string() : PathMapping::ToReal(folder + "/ParlecDataBase.journal");
}

void MailList::CloseJournal() {
  if (fJournal >= 0) close(fJournal);
  fJournal = -1;
}

// Looks for the message by its UIDL if it has one, otherwise by its ID, within its own account. A
// match is overwritten in its place, anything else is added as a copy, so replaying a record the
// list file already holds makes no duplicate. The caller holds fLock.
void MailList::Upsert(const MailsData& record) {
  bool by_uidl = record.UIDL.Length() > 0;
  int32 index = Find(by_uidl, by_uidl ? record.UIDL.Text() : record.ID.Text(), record.account.Text(),
                     false);
  if (index >= 0) {
    MailsData* replaced = Record(index);
    // Has to come before the assignment: the buckets are worked out from the record's present
    // keys, and the old ones could not be found afterwards.
    UnindexRecord(replaced);
    *replaced = record;
    // Set again because the record assigned from was not itself in the list and has no place
    // there.
    replaced->fPosition = index;
    IndexRecord(replaced);
  } else {
    AddItemIndexed(new MailsData(record));
  }
  modified = true;
}

void MailList::charge_liste() {
  Guard guard(fLock);
  std::string folder = parlec_box();
  BEntry file((folder + "/ParlecDataBase").c_str());
  if (!folder.empty() && file.Exists()) {
    ParlecListFile::Load(folder, kDataBase, "MailList", [this](BMessage* record) {
      MailsData* data = new MailsData;
      data->charge(record);
      AddItemIndexed(data);
    });
  }
  // The list now matches its file; Upsert and verification set the flag again if they change it.
  modified = false;
  // The records of the messages stored since the list file was written,
  // in the order they were stored; a record cut short by a power cut ends
  // the journal.
  bool replayed = false;
  std::string journal = JournalPath();
  int fd = journal.empty() ? -1 : open(journal.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    std::string bytes;
    char chunk[65536];
    for (;;) {
      ssize_t got = read(fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      bytes.append(chunk, size_t(got));
    }
    close(fd);
    BMemoryIO stream(bytes.data(), bytes.size());
    BMessage message;
    while (message.Unflatten(&stream) == B_OK) {
      MailsData record;
      record.charge(&message);
      // A record with neither key could not be told from another, so it is passed over.
      if (record.ID.Length() > 0 || record.UIDL.Length() > 0) Upsert(record);
      replayed = true;
      message.MakeEmpty();
    }
    // Set even when no record could be read, so that an empty or broken journal is cleared away
    // too.
    fJournalPending = true;
  }
  verification();
  // The journal is folded into the list file at once, so that it stays
  // short; it goes only once the list file holds its records.
  if (fJournalPending) sauve_liste(replayed);
}

// Writes the whole list and then drops the journal; true also when there was nothing to write.
// After a failure the flags and the journal are as they were, so a later call tries again.
bool MailList::sauve_liste(bool force) {
  Guard guard(fLock);
  if (!modified && !force && !fJournalPending) return true;
  std::string folder = parlec_box();
  if (folder.empty()) return false;
  create_directory(folder.c_str(), 0755);
  bool saved = ParlecListFile::Save(folder, kDataBase, CountItems(), [this](int32 i, BMessage* record) {
    record->what = 'MAIL';
    Record(i)->sauve(record);
  });
  // Until the list file is written, the journal may be the only stored copy of the newest records,
  // so a failure leaves before it is touched.
  if (!saved) return false;
  modified = false;
  // Closed as well as unlinked: a descriptor kept open would send later records into a file that
  // no longer has a name.
  CloseJournal();
  std::string journal = JournalPath();
  if (!journal.empty()) unlink(journal.c_str());
  fJournalPending = false;
  return true;
}

// Stores one message in the journal, then in memory. Every failure returns false with the list
// unchanged. True means the record was written, not that it has reached the disk; sync_journal is
// for that.
bool MailList::enregistrer(const char* id, const char* uidl, const char* account) {
  MailsData record(id, uidl, account, (long long)real_time_clock(), 0);
  if (record.ID.Length() == 0 && record.UIDL.Length() == 0) {
    errno = EINVAL;
    return false;
  }
  // The record is made into bytes before fLock is taken, so the lock covers just the file and the
  // list.
  BMessage message('MAIL');
  record.sauve(&message);
  ssize_t size = message.FlattenedSize();
  std::string bytes(size > 0 ? size_t(size) : 0, '\0');
  if (size <= 0 || message.Flatten(&bytes[0], size) != B_OK) {
    errno = EINVAL;
    return false;
  }
  Guard guard(fLock);
  if (fJournal < 0) {
    std::string folder = parlec_box();
    std::string journal = JournalPath();
    if (journal.empty()) {
      errno = ENOENT;
      return false;
    }
    create_directory(folder.c_str(), 0755);
    // Appending keeps the records of an earlier journal that is not yet folded in, and puts the
    // next write at the new end after a cut.
    fJournal = open(journal.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fJournal < 0) return false;
  }
  // One write a record; a record the disk took only in part is cut off
  // again, so that the records after it can still be read.
  off_t end = lseek(fJournal, 0, SEEK_END);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = write(fJournal, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // The error is kept because ftruncate may change errno, and a write of 0 bytes sets none.
      // Example: with a journal of 300 bytes and 50 bytes of a 120-byte record written, the file
      // is cut from 350 back to 300.
      int error = written < 0 ? errno : ENOSPC;
      if (end >= 0) (void)!ftruncate(fJournal, end);
      errno = error;
      return false;
    }
    done += size_t(written);
  }
  fJournalPending = true;
  Upsert(record);
  return true;
}

// True at once with no journal open: enregistrer opens it before its first write, so nothing
// written through this object is waiting there.
bool MailList::sync_journal() {
  Guard guard(fLock);
  return fJournal < 0 || fdatasync(fJournal) == 0;
}

void MailList::verification() {
  Guard guard(fLock);
  bool removed = RemoveRecords(
      [](const MailsData* data) { return data->ID.Length() == 0 && data->UIDL.Length() == 0; });
  if (removed) {
    modified = true;
    // With a journal pending, the save is left to charge_liste, which makes it right after this
    // call, so the file is not written twice.
    if (!fJournalPending) sauve_liste(true);
  }
}

// Null for an index outside the list. The record still belongs to the list, and the pointer is
// good only until the record is removed.
MailsData* MailList::retourne(long index) {
  Guard guard(fLock);
  return index >= 0 && index < CountItems() ? Record(int32(index)) : nullptr;
}

// For UIDL 42 of account Home the result is "u=Home", a NUL, "42"; with a null account it is "u*",
// a NUL, "42".
void MailList::Bucket(std::string* out, bool by_uidl, const char* key, const char* account) {
  // "u" or "i", then "*" for any account or "=" and the account, a NUL, the
  // key: no account or key holds a NUL, so two buckets never mix.
  out->assign(by_uidl ? "u" : "i");
  if (account == nullptr) {
    *out += '*';
  } else {
    *out += '=';
    *out += account;
  }
  *out += '\0';
  *out += key != nullptr ? key : "";
}

// Puts the record into up to four buckets: its UIDL and its ID, each under its account and under
// any account. An empty key gets none.
void MailList::IndexRecord(MailsData* record) {
  for (bool by_uidl : {true, false}) {
    const String& key = by_uidl ? record->UIDL : record->ID;
    if (key.Length() == 0) continue;
    for (const char* account : {record->account.Text(), static_cast<const char*>(nullptr)}) {
      // fKey is one buffer shared by all index work, the const Find included, so even a lookup
      // needs fLock.
      Bucket(&fKey, by_uidl, key.Text(), account);
      fIndex[fKey].push_back(record);
    }
  }
}

// The keys and the account must still be those the record was indexed with.
void MailList::UnindexRecord(MailsData* record) {
  for (bool by_uidl : {true, false}) {
    const String& key = by_uidl ? record->UIDL : record->ID;
    if (key.Length() == 0) continue;
    for (const char* account : {record->account.Text(), static_cast<const char*>(nullptr)}) {
      Bucket(&fKey, by_uidl, key.Text(), account);
      auto found = fIndex.find(fKey);
      if (found == fIndex.end()) continue;
      std::vector<MailsData*>& records = found->second;
      for (auto at = records.begin(); at != records.end(); ++at) {
        if (*at == record) {
          records.erase(at);
          break;
        }
      }
      // Dropping an emptied bucket keeps the index from growing with keys the list no longer has.
      if (records.empty()) fIndex.erase(found);
    }
  }
}

void MailList::AddItemIndexed(MailsData* record) {
  // The count before adding is the new record's index: with five records in the list it gets 5.
  record->fPosition = CountItems();
  AddItem(record);
  IndexRecord(record);
}

// Takes the record out of the list and the index and hands it to the caller, who deletes it. Null
// if there is none at that index.
MailsData* MailList::RemoveIndexed(int32 index) {
  MailsData* record = static_cast<MailsData*>(RemoveItem(index));
  if (record == nullptr) return nullptr;
  UnindexRecord(record);
  // The records after it moved up one place; the list moved their
  // pointers just now, so this walk costs no more than the removal.
  for (int32 i = index; i < CountItems(); i++) Record(i)->fPosition = i;
  record->fPosition = -1;
  return record;
}

// Deletes all records the test picks in one walk, instead of moving up the rest for each. With 1
// and 3 of the records 0 to 4 doomed, 0, 2 and 4 get the positions 0, 1 and 2.
template <typename Doomed>
bool MailList::RemoveRecords(Doomed doomed) {
  std::vector<MailsData*> kept;
  kept.reserve(size_t(CountItems()));
  bool removed = false;
  for (int32 i = 0; i < CountItems(); i++) {
    MailsData* data = Record(i);
    if (doomed(data)) {
      UnindexRecord(data);
      delete data;
      removed = true;
    } else {
      data->fPosition = int32(kept.size());
      kept.push_back(data);
    }
  }
  if (!removed) return false;
  // BList's own version just drops the pointers; this class's would also clear the index, which
  // already fits the kept records.
  BList::MakeEmpty();
  for (MailsData* data : kept) AddItem(data);
  return true;
}

void MailList::MakeEmpty(bool delete_items) {
  Guard guard(fLock);
  // The index holds plain pointers to the records, so it is emptied before they may be deleted.
  fIndex.clear();
  ParlecList::MakeEmpty(delete_items);
}

// Gives the list index of the first match, or -1. The caller holds fLock.
int32 MailList::Find(bool by_uidl, const char* key, const char* account, bool any_account) const {
  if (key == nullptr || key[0] == 0) {
    // Empty keys are not indexed: the records without this key, by a walk.
    for (int32 i = 0; i < CountItems(); i++) {
      MailsData* data = Record(i);
      if ((by_uidl ? data->UIDL : data->ID).Length() == 0 && (any_account || data->account == account))
        return i;
    }
    return -1;
  }
  Bucket(&fKey, by_uidl, key, any_account ? nullptr : (account != nullptr ? account : ""));
  auto found = fIndex.find(fKey);
  if (found == fIndex.end()) return -1;
  // The first of the records in the list's order (a bucket holds more than
  // one only where the list file had the same message twice).
  int32 first = -1;
  // Upsert puts a changed record back at the end of its buckets, so the order within a bucket says
  // nothing about the list's.
  for (const MailsData* record : found->second) {
    if (first < 0 || record->fPosition < first) first = record->fPosition;
  }
  return first;
}

// A null key or account is refused, even with any_account, while an empty key looks for a record
// lacking it. `*index` is -1 whenever the answer is false.
bool MailList::FindIndex(bool by_uidl, const char* key, const char* account, long* index,
                         bool any_account) {
  Guard guard(fLock);
  *index = -1;
  if (key == nullptr || account == nullptr) return false;
  *index = Find(by_uidl, key, account, any_account);
  return *index >= 0;
}

// The stored date passes through uint32, so a time past the signed range comes back whole:
// 2147483648 is kept as -2147483648 and read as 2147483648 again, with no sign carried into a
// wider long.
bool MailList::FindDate(bool by_uidl, const char* key, const char* account, unsigned long* date) {
  Guard guard(fLock);
  *date = 0;
  if (key == nullptr || account == nullptr) return false;
  int32 index = Find(by_uidl, key, account, false);
  if (index < 0) return false;
  *date = uint32(Record(index)->date);
  return true;
}

bool MailList::recherche_id(const char* id, const char* account, long* index, bool any_account) {
  return FindIndex(false, id, account, index, any_account);
}

bool MailList::recherche_uidl(const char* uidl, const char* account, long* index,
                              bool any_account) {
  return FindIndex(true, uidl, account, index, any_account);
}

bool MailList::recherche_id(const char* id, const char* account, unsigned long* date) {
  return FindDate(false, id, account, date);
}

bool MailList::recherche_uidl(const char* uidl, const char* account, unsigned long* date) {
  return FindDate(true, uidl, account, date);
}

// Without `force` the account's setting decides, and a setting that cannot be read counts as no.
// With remove_now the record is deleted; otherwise it stays in the list with dele at 1.
void MailList::Remove(bool by_uidl, const char* key, const char* account, bool remove_now,
                      bool force) {
  if (key == nullptr || account == nullptr) return;
  bool permanent = force;
  // The setting is asked for before fLock is taken, so the list is not held up meanwhile.
  if (!force) {
    signed char setting = 0;
    permanent = get_remove_permanently_on_server(account, &setting) && setting != 0;
  }
  Guard guard(fLock);
  int32 index = Find(by_uidl, key, account, false);
  if (index < 0 || !permanent) return;
  if (remove_now)
    delete RemoveIndexed(index);
  else
    Record(index)->dele = 1;
  modified = true;
}

void MailList::enlever_id(const char* id, const char* account, bool remove_now, bool force) {
  Remove(false, id, account, remove_now, force);
}

void MailList::enlever_uidl(const char* uidl, const char* account, bool remove_now, bool force) {
  Remove(true, uidl, account, remove_now, force);
}

// Does for many messages what Remove does with remove_now and force both false, but in one walk
// over the list.
void MailList::enlever_lot(const std::vector<Removal>& removals) {
  // The accounts' setting is asked once each; the keys of the accounts
  // that remove deleted mail from their server are looked up by hash.
  std::unordered_map<std::string, bool> permanent;
  std::unordered_set<std::string> uidls, ids;
  for (const Removal& removal : removals) {
    auto known = permanent.find(removal.account);
    if (known == permanent.end()) {
      signed char setting = 0;
      bool yes = get_remove_permanently_on_server(removal.account.c_str(), &setting) && setting != 0;
      known = permanent.emplace(removal.account, yes).first;
    }
    if (known->second)
      (removal.by_uidl ? uidls : ids).insert(removal.account + '\n' + removal.key);
  }
  // Accounts that keep their mail on the server added no keys, so there may be nothing to look
  // for.
  if (uidls.empty() && ids.empty()) return;
  Guard guard(fLock);
  // Ends early once every key has met its record.
  for (int32 i = 0; i < CountItems() && !(uidls.empty() && ids.empty()); i++) {
    MailsData* data = Record(i);
    const std::string owner = data->account.Text() != nullptr ? data->account.Text() : "";
    for (auto* keys : {&uidls, &ids}) {
      const String& key = keys == &uidls ? data->UIDL : data->ID;
      auto found = keys->find(owner + '\n' + (key.Text() != nullptr ? key.Text() : ""));
      if (found == keys->end()) continue;
      // A key is used up by its first match, so a second record with the same key stays unmarked,
      // as it would with Find.
      keys->erase(found);
      data->dele = 1;
      modified = true;
    }
  }
}

// The list takes over the record. No look is taken for one with the same keys, so duplicates can
// arise here, and nothing goes to the journal: the record is stored by the next sauve_liste.
void MailList::ajouter(MailsData* record) {
  if (record == nullptr) return;
  Guard guard(fLock);
  AddItemIndexed(record);
  modified = true;
}

void MailList::ajouter(const char* id, const char* uidl, const char* account, signed char dele) {
  ajouter(new MailsData(id, uidl, account, (long long)real_time_clock(), dele));
}

// Deletes the records of one account, or all of them for a null account. Unlike the bool form it
// marks the list modified, even if nothing matched.
void MailList::MakeEmpty(const char* account) {
  Guard guard(fLock);
  RemoveRecords([account](const MailsData* data) { return account == nullptr || data->account == account; });
  modified = true;
}
