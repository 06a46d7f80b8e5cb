// MailList: the database of messages fetched from POP3 servers (the global
// liste_mails), kept in the list file ParlecDataBase of ParlecBox. A record
// names a server message by its unique-id or Message-ID, the account that
// fetched it, when, and the action the user wants on the server: 0 nothing,
// 1 delete from the server, 2 fetch again, 3 fetch again and delete.
//
// A message is recorded as fetched the moment it is stored (enregistrer),
// not when the check ends: the record is appended to the journal
// "ParlecDataBase.journal" beside the list file, one flattened record
// message each, which the next load folds into the list. A killed check so
// loses none of the records of the messages it stored.
//
// The POP3 thread, the connection scheduler, the trash thread, windows and the
// filters looper all use the one database: every operation takes its lock,
// and a caller that walks the records holds it with Lock()/Unlock().
//
// Look-ups go through an index of the records by their keys, kept in step
// with the list by every method that adds, replaces or removes a record:
// records change only through these methods (a caller may change a
// record's action, never its keys or account).
#ifndef PARLEC_MAIL_LIST_H
#define PARLEC_MAIL_LIST_H

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "CString.h"
#include "Message.h"
#include "ParlecList.h"

class MailsData : public ParlecListItem {
public:
  MailsData() = default;
  MailsData(const char* id, const char* uidl, const char* account, long long date,
            signed char dele);

  void charge(BMessage* record);
  void sauve(BMessage* record) const;

  String ID;
  String UIDL;
  String account;
  int32 date = 0;
  int8 dele = 0;

private:
  friend class MailList;
  // The record's place in its MailList, kept by the list as records come
  // and go, so that a look-up through the index needs no walk to learn it.
  int32 fPosition = -1;
};

class MailList : public ParlecList {
public:
  MailList() = default;
  ~MailList() override;

  void Lock() { fLock.lock(); }
  void Unlock() { fLock.unlock(); }

  // Reads the list file, then the journal; a journal that held records is
  // folded into a new list file and removed.
  void charge_liste();
  // Writes the file when the list changed or `force` is set (or records
  // wait in the journal), and then empties the journal. False when the
  // file could not be written (the journal then stays).
  bool sauve_liste(bool force);
  // Drops records that have neither a Message-ID nor a unique-id.
  void verification();

  MailsData* retourne(long index);
  bool recherche_id(const char* id, const char* account, long* index, bool any_account);
  bool recherche_uidl(const char* uidl, const char* account, long* index, bool any_account);
  bool recherche_id(const char* id, const char* account, unsigned long* date);
  bool recherche_uidl(const char* uidl, const char* account, unsigned long* date);
  // Marks the record for deletion on the server (or removes it with
  // `remove_now`) when `force` is set or the account removes deleted mail
  // from its server.
  void enlever_id(const char* id, const char* account, bool remove_now, bool force);
  void enlever_uidl(const char* uidl, const char* account, bool remove_now, bool force);
  // The same for many messages at once, in one pass over the records (the
  // emptying of Deleted Mail): each key marks the first record it names.
  struct Removal {
    bool by_uidl;
    std::string key;
    std::string account;
  };
  void enlever_lot(const std::vector<Removal>& removals);
  void ajouter(MailsData* record);
  void ajouter(const char* id, const char* uidl, const char* account, signed char dele);
  // Records the message as fetched now (action 0), replacing the record of
  // the same key and account (a message fetched again), and appends it to
  // the journal. False, with errno telling why (a full disk) and the
  // records unchanged, when the journal could not take it.
  bool enregistrer(const char* id, const char* uidl, const char* account);
  // Flushes the journal to the disk: before a message goes from its server,
  // its record must outlive a power cut. False with errno on failure.
  bool sync_journal();
  // Deletes every record of the account (every record for null).
  void MakeEmpty(const char* account);
  void MakeEmpty(bool delete_items) override;
  using ParlecList::MakeEmpty;

  bool IsModified() const { return modified; }
  void PrintToStream(bool) {}

private:
  MailsData* Record(int32 index) const { return static_cast<MailsData*>(ItemAt(index)); }
  int32 Find(bool by_uidl, const char* key, const char* account, bool any_account) const;
  bool FindIndex(bool by_uidl, const char* key, const char* account, long* index,
                 bool any_account);
  bool FindDate(bool by_uidl, const char* key, const char* account, unsigned long* date);
  void Remove(bool by_uidl, const char* key, const char* account, bool remove_now, bool force);

  // The index: a key of `Bucket` names the records of one unique-id or
  // Message-ID, of one account or of any. Empty keys are not indexed. Each
  // record also knows its position in the list (MailsData::fPosition).
  using Index = std::unordered_map<std::string, std::vector<MailsData*>>;
  // Writes the bucket's key into `out`, reusing its storage.
  static void Bucket(std::string* out, bool by_uidl, const char* key, const char* account);
  void AddItemIndexed(MailsData* record);
  MailsData* RemoveIndexed(int32 index);
  // Removes and deletes every record `doomed` names, in one pass that
  // closes the gaps and numbers the records that stay.
  template <typename Doomed>
  bool RemoveRecords(Doomed doomed);
  void IndexRecord(MailsData* record);
  void UnindexRecord(MailsData* record);

  // The journal's real path ("" without a settings folder).
  std::string JournalPath() const;
  void CloseJournal();
  // Applies one journal record: replaces the record of its key and account,
  // or adds it.
  void Upsert(const MailsData& record);

  std::recursive_mutex fLock;
  Index fIndex;
  // The bucket key of the look-up under way (under fLock): a look-up then
  // allocates nothing once keys of that length were seen.
  mutable std::string fKey;
  bool modified = false;
  // The journal, open for appending once a record was written; and whether
  // it holds records that the list file does not.
  int fJournal = -1;
  bool fJournalPending = false;
};

#endif
