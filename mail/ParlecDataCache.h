// ParlecDataCache: the summary record of one message in its folder's summary
// list, holding what the message list shows and threading needs, so that a
// folder opens without reading its message files. ParlecCacheList: the
// summary list of one folder, owning its records.
#ifndef PARLEC_DATA_CACHE_H
#define PARLEC_DATA_CACHE_H

#include "CString.h"
#include "Entry.h"
#include "ParlecList.h"
#include "SupportDefs.h"

class ParlecDataCache : public ParlecListItem {
public:
  ParlecDataCache() = default;
  ~ParlecDataCache() override { delete ref; }

  ParlecDataCache(const ParlecDataCache&) = delete;
  ParlecDataCache& operator=(const ParlecDataCache&) = delete;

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

// The direction of a summary record for a status: 1 (received) for new,
// read, replied, forwarded and redirected messages, 0 for the others.
int32 parlec_direction_of_status(int32 status);

class ParlecCacheList : public ParlecList {
public:
  ParlecCacheList();

  ParlecDataCache* Record(int32 index) const { return static_cast<ParlecDataCache*>(ItemAt(index)); }

  // Adds the record unless one for the same file is there already (that one
  // then takes the new record's file name); true when the list took it.
  bool ajouter(ParlecDataCache* record);
  // Takes the record out without deleting it; whether it was there.
  bool supprimer(ParlecDataCache* record);
  // The first record of the file, whose name is refreshed from ref; or null.
  ParlecDataCache* recherche_cache(const entry_ref* ref);
  void recalcul_total() { total = CountItems(); }

  int32 total = 0;
  int32 modification_date = -1;
};

#endif
