// The threading passes written out as first described: linear searches over
// the lists and passes repeated until nothing changes. Slow (quadratic), and
// kept only as the reference that ParlecThreadList::thread_liste must equal:
// the same order, levels and steps.
#ifndef MAIL_THREADING_ORACLE_H
#define MAIL_THREADING_ORACLE_H

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "List.h"
#include "ParlecThreadList.h"

namespace threading_oracle {

// Threads mail records by plain repeated searches and generates the random folders used to check
// the real threading. MakeConversations creates the records, Fill puts pointers to them into a
// source list in shuffled order, and Thread moves the items to a destination list until the source
// is empty. The order of Thread's passes matters, since each works on what the earlier ones left
// behind. Conversations owns the records and has to outlive the lists that point to them. Ids
// supplies bare identifiers in listed order: "<F> <second>" gives F and second, and "<>" gives an
// empty identifier.
inline std::vector<std::string> Ids(const String& references)
{
  BList tokens;
  references.transforme_liste(&tokens, " ");
  std::vector<std::string> ids;
  for (int32 i = 0; i < tokens.CountItems(); i++) {
    char* token = static_cast<char*>(tokens.ItemAt(i));
    std::string id = token;
    delete[] token;
    size_t open = id.find('<');
    size_t close = id.find('>');
    if (open != std::string::npos && close != std::string::npos && close > open)
      id = id.substr(open + 1, close - open - 1);
    ids.push_back(id);
  }
  return ids;
}

// Called after the record has been handed on, because the item is deleted here. The next item then
// moves into the same index, which is why the loops in Thread do not advance after a Take.
inline void Take(ParlecThreadList* list, int32 index)
{
  ParlecThreadListItem* item = list->Thread(index);
  list->RemoveItem(index);
  delete item;
}

inline void Thread(ParlecThreadList* list, ParlecThreadList* destination)
{
  // Sorting first fixes the order in which the passes below meet the messages, whatever order the
  // source was filled in.
  list->trier();
  for (int32 i = 0; i < list->CountItems();) {
    ParlecThreadListItem* item = list->Thread(i);
    if (item->cache->in_reply_to.Length() == 0 && item->cache->references.Length() == 0) {
      destination->ajouter_trier(item->item, item->cache, kThreadStart, 0, -1, true);
      Take(list, i);
    } else {
      i++;
    }
  }
  for (int32 i = 0; i < list->CountItems();) {
    ParlecThreadListItem* item = list->Thread(i);
    std::vector<std::string> ids = Ids(item->cache->references);
    // Both lists are searched because messages already placed have left the source. In-Reply-To is
    // not looked at here: a lone unknown reference is enough to put the message at level 0.
    if (ids.size() == 1 && destination->recherche_message_id(ids[0].c_str()) < 0 &&
        list->recherche_message_id(ids[0].c_str()) < 0) {
      destination->ajouter_trier(item->item, item->cache, kThreadUnknownReference, 0, -1, true);
      Take(list, i);
    } else {
      i++;
    }
  }
  // Everything placed so far is at level 0, so this sort cannot pull a reply away from its parent.
  // The later passes insert at chosen positions instead.
  destination->trier();
  bool changed = true;
  while (changed) {
    changed = false;
    for (int32 p = 0; p < destination->CountItems(); p++) {
      ParlecThreadListItem* parent = destination->Thread(p);
      ParlecThreadList replies;
      for (int32 i = 0; i < list->CountItems();) {
        ParlecThreadListItem* item = list->Thread(i);
        // The length test keeps a message without In-Reply-To from matching a parent whose
        // Message-ID is empty, as strcmp would find the two equal.
        if (item->cache->in_reply_to.Length() > 0 &&
            strcmp(item->cache->in_reply_to.Text(), parent->cache->message_id.Text()) == 0) {
          replies.ajouter(item->item, item->cache, kThreadInReplyTo, parent->level + 1, -1);
          Take(list, i);
          changed = true;
        } else {
          i++;
        }
      }
      if (replies.CountItems() > 0) {
        replies.trier();
        int32 before = destination->CountItems();
        destination->ajouter(&replies, p + 1);
        // Steps over the replies just inserted; they get their turn as parents in the next round.
        // With a parent at 0 and two replies, p becomes 2 and the loop goes on at 3.
        p += destination->CountItems() - before;
      }
    }
  }
  changed = true;
  // Another round is needed after a placement, since a message skipped earlier may list the
  // identifier of one placed after it.
  while (changed) {
    changed = false;
    for (int32 i = 0; i < list->CountItems();) {
      ParlecThreadListItem* item = list->Thread(i);
      std::vector<std::string> ids = Ids(item->cache->references);
      bool placed = false;
      // Tries the last listed identifier first and works back to the first. The test comes before
      // the decrement, so the unsigned k ends cleanly after index 0.
      for (size_t k = ids.size(); k-- > 0 && !placed;) {
        int32 q = destination->recherche_message_id(ids[k].c_str());
        // A negative result from the insertion does not count as placed, and the next earlier
        // identifier is tried.
        if (q >= 0 && destination->ajouter_trier(item->item, item->cache, kThreadReferences,
                                                 destination->Item(q)->level + 1, q, true) >= 0)
          placed = true;
      }
      if (placed) {
        Take(list, i);
        changed = true;
      } else {
        i++;
      }
    }
  }
  // What is left fits no earlier pass and goes in by sort order among the threads at level 0. Take
  // shrinks the list, so index 0 is the next message until none remain.
  while (list->CountItems() > 0) {
    ParlecThreadListItem* item = list->Thread(0);
    destination->ajouter_trier(item->item, item->cache, kThreadOrphan, 0, -1, true);
    Take(list, 0);
  }
}

// Summary records of a folder's conversations: about 60 % replies to an
// earlier message (threads up to depth 8), one reply in ten with References
// only, some replies to messages that are not in the folder, some equal
// dates. parent[i] is the index of the message i answers, or -1.
struct Conversations {
  std::vector<std::unique_ptr<ParlecDataCache>> records;
  std::vector<int32> parent;
};

// The same count and seed give the same folder, as the numbers come from unsigned arithmetic that
// wraps. A parent has a lower index than its reply, so its record and depth already exist when
// they are read.
inline Conversations MakeConversations(size_t count, uint32 seed)
{
  Conversations folder;
  std::vector<int32> depth;
  uint32 state = seed * 2654435761u + 1;
  auto next = [&state](uint32 range) {
    state = state * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so they are shifted out before
    // the remainder is taken.
    return (state >> 8) % range;
  };
  uint32 date = 1700000000;
  for (size_t i = 0; i < count; i++) {
    auto record = std::make_unique<ParlecDataCache>();
    record->message_id = ("m" + std::to_string(i) + "@example.org").c_str();
    date += next(4) == 0 ? 0 : next(600);
    record->date = date;
    int32 parent = -1;
    if (i > 0 && next(10) < 6) {
      // Parents come from the 3000 messages before this one: message 4000 chooses among 1000 to
      // 3999. As i is above 0 here, the range passed to next is at least 1.
      size_t low = i > 3000 ? i - 3000 : 0;
      int32 candidate = (int32)(low + next((uint32)(i - low)));
      if (depth[(size_t)candidate] < 8)
        parent = candidate;
    }
    std::string references;
    if (parent >= 0) {
      const ParlecDataCache* above = folder.records[(size_t)parent].get();
      references = std::string(above->references.Text());
      if (!references.empty())
        references += " ";
      references += "<" + std::string(above->message_id.Text()) + ">";
      // One reply in ten keeps References alone, so it can reach its parent only through the
      // References pass.
      if (next(10) != 0)
        record->in_reply_to = above->message_id;
    } else if (next(20) == 0) {
      // A reply to a message of another folder.
      references = "<elsewhere" + std::to_string(i) + "@example.org>";
      record->in_reply_to = ("elsewhere" + std::to_string(i) + "@example.org").c_str();
    }
    record->references = references.c_str();
    depth.push_back(parent >= 0 ? depth[(size_t)parent] + 1 : 0);
    folder.parent.push_back(parent);
    folder.records.push_back(std::move(record));
  }
  return folder;
}

// A thread list holding every record at level 0, in a shuffled order.
inline void Fill(ParlecThreadList* list, const Conversations& folder, uint32 seed)
{
  std::vector<ParlecDataCache*> records;
  for (const auto& record : folder.records)
    records.push_back(record.get());
  uint32 state = seed;
  // Shuffles from the end, swapping each place with one at or before it. Two lists filled with the
  // same seed get the same order, which a comparison of results with equal dates relies on.
  for (size_t i = records.size(); i > 1; i--) {
    state = state * 1103515245u + 12345u;
    std::swap(records[i - 1], records[(state >> 8) % i]);
  }
  for (ParlecDataCache* record : records)
    list->AddItem(static_cast<ParlecLeveledListItem*>(new ParlecThreadListItem(nullptr, record, 0, 0)));
}

}  // namespace threading_oracle

#endif
