// Conversation threading of a folder's messages, on their summary records
// alone: each reply goes below the message it answers, one level deeper, and
// the threads follow one another by date. ParlecThreadListItem is one message
// of a thread list (its record and its row, neither owned); ParlecThreadList
// is a flat list of them in display order, each with its level.
#ifndef PARLEC_THREAD_LIST_H
#define PARLEC_THREAD_LIST_H

#include <string>
#include <vector>

#include "ParlecDataCache.h"
#include "ParlecLeveledList.h"

class ParlecMultiListItem;

// How a message was placed (etape).
enum {
  kThreadStart = 1,           // neither In-Reply-To nor References
  kThreadUnknownReference = 3,  // its single reference names no listed message
  kThreadInReplyTo = 4,       // below the message its In-Reply-To names
  kThreadReferences = 5,      // below the last listed message of its References
  kThreadOrphan = 6,          // no parent found
};

class ParlecThreadListItem : public ParlecLeveledListItem {
public:
  ParlecThreadListItem(ParlecMultiListItem* row, ParlecDataCache* record, int32 step, int32 depth)
      : ParlecLeveledListItem("", depth), cache(record), item(row), etape(step) {}

  void PrintToStream() override;

  ParlecDataCache* cache;
  ParlecMultiListItem* item;
  int32 etape;
};

class ParlecThreadList : public ParlecLeveledList {
public:
  ParlecThreadList() = default;

  ParlecThreadListItem* Thread(int32 index) const
  {
    return static_cast<ParlecThreadListItem*>(ItemAt(index));
  }

  // Inserts an item for the record at index (appends for -1); when the
  // record is there already, answers that item and adds nothing.
  ParlecThreadListItem* ajouter(ParlecMultiListItem* row, ParlecDataCache* record, int32 step,
                                int32 level, int32 index);
  // Inserts the other list's items, in order, from index on.
  void ajouter(ParlecThreadList* other, int32 index);
  // Inserts among the level's items of the branch below start (the top
  // level for start -1) directly before the first later-dated one; without
  // one, with force, at the end of that branch (so siblings stay in date
  // order); answers the index, or -1 when nothing was inserted.
  int32 ajouter_trier(ParlecMultiListItem* row, ParlecDataCache* record, int32 step, int32 level,
                      int32 start, bool force);

  // Threads every item of this list (all at level 0) into destination,
  // which starts empty; this list ends empty. Identifiers are found through
  // an index, so the cost grows with n log n, not with n squared.
  void thread_liste(ParlecThreadList* destination);
  // Whether one new message can be placed without threading again: 0 a
  // thread start, 1 a reply below *parent, -1 thread the whole list again.
  int32 thread_liste_prediction(ParlecThreadList* list, ParlecThreadListItem* item,
                                ParlecThreadListItem** parent);

  int32 recherche_in_reply_to(const char* text) const;
  int32 recherche_message_id(const char* text) const;
  int32 recherche_cache(const ParlecDataCache* record) const;
  static int comparaison(const void* a, const void* b);
  // Stable sort by date.
  void trier();
  void nettoyage();
  void PrintToStream() override;
};

// The identifiers of a References text: split at spaces, each reduced to
// what its angle brackets hold.
std::vector<std::string> parlec_reference_ids(const String& references);

#endif
