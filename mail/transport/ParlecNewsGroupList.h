// ParlecNewsGroupListItem: one newsgroup of one news server: its name, the
// article numbers the server reported, the subscription and how the group
// is synchronised, the column layout of its message list, and the summaries
// of the articles stored in its folder, kept in the folder's "Parlec.cache"
// (an 'NDOE' header and one 'DACA' record per article). The summary file is
// trusted only while its modification time and its folder's are equal to
// the nanosecond, the record's stamp is the file's second, and the folder
// holds as many entries as the file counted. ParlecNewsGroupList: the newsgroups of one server,
// owning its records, with their flattened form (one ' NG ' message each)
// for the news cache file.
#ifndef PARLEC_NEWS_GROUP_LIST_H
#define PARLEC_NEWS_GROUP_LIST_H

#include "CString.h"
#include "ParlecDataCache.h"
#include "ParlecLeveledList.h"
#include "SupportDefs.h"

class BDirectory;
class BEntry;
class BMallocIO;
class BMessage;

const uint32 kParlecNewsGroupWhat = ' NG ';
const uint32 kParlecNewsSummaryWhat = 'NDOE';
extern const char* const kParlecNewsSummarySignature;
const int32 kParlecNewsColumns = 10;

// A name from a server or an account as one path part: "/" and ":" become
// "_", and so do control characters; "", "." and ".." become "_", "_." and
// "_.."; a name longer than 255 bytes is cut to 247.
String parlec_news_safe_name(const char* name);
// Whether a name read from a file is a plain file name of its folder.
bool parlec_news_plain_leaf(const char* name);

class ParlecMailHeader;
class ParlecNewsGroupListItem;

// A Message-ID without its angle brackets: the name of its article's file.
String parlec_news_bare_id(const char* id);
// Whether the article whose bare Message-ID (without its angle brackets)
// is `id` is in the group already: its file is in the folder, or the group
// lists it without one; one file or record per article, however often its
// headers come.
bool parlec_news_article_listed(ParlecNewsGroupListItem* group, const BDirectory& folder, const char* id);
// Lists one article of `group` from its header record alone, without a
// file: the summary record its file would give (ParlecMail::
// summarise_news_header), named after its bare Message-ID; its file is
// made when the article is first opened, changed or moved (the maker the
// news loader installs). An article listed already, or whose file is here,
// is not listed again; only one without a Message-ID takes the next free
// name. With a cutoff, an article dated before it is not listed. The
// record, which the group owns, or null.
ParlecDataCache* parlec_news_list_article(ParlecNewsGroupListItem* group, const BDirectory& folder,
                                          const ParlecMailHeader* header, const char* account, uint32 cutoff);
// The header record of an article from its header as HEAD gives it (lines
// ending in CR LF, folded lines joined): the fields an overview line holds,
// read as it holds them. `id` stands in for a missing Message-ID. False
// when the text holds no header field at all.
bool parlec_news_header_from_head(const char* text, int32 number, const char* id, ParlecMailHeader* header);
// The header record of an article listed without a file, rebuilt from its
// summary record: the fields the header its file is made with holds (its
// date written back as the record's time in the record's zone).
void parlec_news_record_header(const ParlecDataCache* record, ParlecMailHeader* header);
// Deletes an article's file; true when it is gone or never was (an article
// listed from its header has no file until it is opened).
bool parlec_news_discard_article(const entry_ref* ref);

class ParlecNewsGroupListItem : public ParlecLeveledListItem, public ParlecCacheList {
public:
  ParlecNewsGroupListItem();
  // From a LIST line: "name last first flag".
  explicit ParlecNewsGroupListItem(const char* line);
  // Every field but the summaries.
  explicit ParlecNewsGroupListItem(const ParlecNewsGroupListItem* other);
  ~ParlecNewsGroupListItem() override;

  void charge(const BMessage* record);
  void sauve(BMessage* record);

  // The summaries from "Parlec.cache" of the group's folder in the server
  // folder `server` of the news folder.
  void charge_cache(const char* server);
  void charge_cache(BEntry* folder);
  // Adds the summaries of the group's summary file whose article has no
  // file yet (an article listed from the overview and never opened), even
  // when the folder changed since the file was written: a rescan of the
  // folder's files keeps them. The number of records added.
  int32 charge_cache_absent(const char* server);
  int32 charge_cache_absent(BDirectory* folder);
  // Writes the summary file when it is out of date, or always with changed.
  void sauve_cache(const char* server, bool changed);

  void PrintToStream() override;

private:
  // The records of the summary file of `folder`; with absent_only those
  // whose article has no file, whatever the folder's time.
  int32 ReadSummaries(BDirectory* folder, bool absent_only);

public:
  int16 largeur[kParlecNewsColumns];
  int8 cacher[kParlecNewsColumns];
  int8 ID[kParlecNewsColumns];
  int32 index_first = 0;
  int32 index_last = 0;
  int32 article_max = 0;
  int32 selection = -1;
  int8 subscribed = 0;
  int8 options_synchro = 1;
  int8 tri = 0;
  int8 reverse = 0;
  // The summary file read last was found out of date (the folder changed
  // after it was written): its records are held, but the group's next load
  // scans the folder. Cleared by a save of the summaries.
  bool summary_stale = false;
  // The folder's entries the summary file counted when read or written
  // (-1: not known, the next save writes it again).
  int32 summary_entries = -1;
};

class ParlecNewsGroupList : public ParlecLeveledList {
public:
  ParlecNewsGroupList() = default;

  ParlecNewsGroupListItem* Group(int32 index) const {
    return static_cast<ParlecNewsGroupListItem*>(ItemAt(index));
  }

  // Adds a copy of group at index (-1: at the end); the caller keeps group.
  void ajouter(ParlecNewsGroupListItem* group, int32 index);
  int32 count_subscribed_newsgroup() const;
  void copier_liste_contient(ParlecNewsGroupList* dest, const char* text, bool subscribed_only);
  void copier_pointer_liste_contient(ParlecNewsGroupList* dest, const char* text, bool subscribed_only);
  void copier_pointer_liste_demarre(ParlecNewsGroupList* dest, const char* text, bool subscribed_only);

  void sauve(BMallocIO* buffer);
  // Reads count records from the buffer's start and appends them.
  void charge(BMallocIO* buffer, int32 count);
};

// The folder of a newsgroup of a server, made safe, below the news folder;
// with create, the server folder and the group folder are made when
// missing. False when it cannot be opened.
bool parlec_news_group_folder(const char* server, const char* group, BDirectory* folder, bool create);

#endif
