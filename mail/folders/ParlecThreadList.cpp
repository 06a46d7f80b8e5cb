// Conversation threading. thread_liste keeps the results of the threading
// passes (thread starts, replies by In-Reply-To pass by pass, replies by
// References, orphans) but finds identifiers through hash indexes and keeps
// the threads as a forest while it places replies, so that a large folder is
// threaded in n log n time instead of by repeated linear searches.
#include "ParlecThreadList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

// An item without a record counts as date 0, so it sorts ahead of dated ones instead of failing.
uint32 DateOf(const ParlecThreadListItem* item)
{
  return item != nullptr && item->cache != nullptr ? item->cache->date : 0;
}

bool Earlier(const ParlecThreadListItem* a, const ParlecThreadListItem* b)
{
  return DateOf(a) < DateOf(b);
}

std::string_view View(const String& text)
{
  return std::string_view(text.Text(), text.Length());
}

// The identifiers of a References text as views into it.
std::vector<std::string_view> ReferenceViews(const String& references)
{
  // The views point into the caller's String, so the result must not outlive that text or survive
  // a change to it.
  std::vector<std::string_view> ids;
  std::string_view text = View(references);
  size_t position = 0;
  while (position < text.size()) {
    size_t end = text.find(' ', position);
    if (end == std::string_view::npos)
      end = text.size();
    // Two spaces in a row leave an empty stretch, which is skipped. A token "<a@b>" becomes "a@b",
    // while one without a complete pair of brackets is kept whole.
    if (end > position) {
      std::string_view token = text.substr(position, end - position);
      size_t open = token.find('<');
      size_t close = token.find('>');
      if (open != std::string_view::npos && close != std::string_view::npos && close > open)
        token = token.substr(open + 1, close - open - 1);
      ids.push_back(token);
    }
    position = end + 1;
  }
  return ids;
}

// One placed message while the threads are built, by index.
struct Node {
  // -1 marks a root. Parent and children are positions in the date-ordered arrays of thread_liste,
  // not positions in a list.
  int32 parent = -1;
  int32 depth = 0;
  std::vector<int32> children;
};

}  // namespace

// Copies each view into a string of its own, so the result may outlive the text and each entry can
// be passed on as a C string, as thread_liste_prediction does.
std::vector<std::string> parlec_reference_ids(const String& references)
{
  std::vector<std::string> ids;
  for (std::string_view id : ReferenceViews(references))
    ids.emplace_back(id);
  return ids;
}

void ParlecThreadListItem::PrintToStream()
{
  printf("level = %ld\n", (long)level);
  printf("etape = %ld\n", (long)etape);
  if (cache != nullptr)
    cache->PrintToStream(true);
}

// The duplicate check compares record addresses in a linear search. A null record is matched too:
// the list takes one item without a record, and a second such call returns that first item with
// its row, step and level unchanged.
ParlecThreadListItem* ParlecThreadList::ajouter(ParlecMultiListItem* row, ParlecDataCache* record,
                                                int32 step, int32 level, int32 index)
{
  int32 held = recherche_cache(record);
  if (held >= 0)
    return Thread(held);
  auto* item = new ParlecThreadListItem(row, record, step, level);
  if (index < 0 || index > CountItems())
    AddItem(static_cast<ParlecLeveledListItem*>(item));
  else
    AddItem(static_cast<ParlecLeveledListItem*>(item), index);
  return item;
}

// Creates new items that share their records and rows with the other list, whose own items stay
// where they are.
void ParlecThreadList::ajouter(ParlecThreadList* other, int32 index)
{
  if (other == nullptr)
    return;
  for (int32 i = 0; i < other->CountItems(); i++) {
    ParlecThreadListItem* item = other->Thread(i);
    int32 before = CountItems();
    ajouter(item->item, item->cache, item->etape, item->level, index < 0 ? -1 : index);
    // The position moves on only when an item really went in, so skipped duplicates leave no gap
    // in the order. With index 2 and three items, the second already listed, the others land at 2
    // and 3.
    if (index >= 0 && CountItems() > before)
      index++;
  }
}

// A record that is already listed gives -1 even with force. A start at or past the end of the list
// searches nothing, so force then appends.
int32 ParlecThreadList::ajouter_trier(ParlecMultiListItem* row, ParlecDataCache* record, int32 step,
                                      int32 level, int32 start, bool force)
{
  if (recherche_cache(record) >= 0)
    return -1;
  uint32 date = record != nullptr ? record->date : 0;
  int32 count = CountItems();
  int32 at = -1;
  int32 end = count;
  if (start >= 0 && start < count) {
    // Among the parent's branch only.
    int32 parent_level = Item(start)->level;
    // A branch is the run of deeper items right after start. With levels 0,1,2,1,0 and start 0,
    // the scan covers 1 to 3 and stops at 4. Only items of the wanted level are compared, so a hit
    // lies after the whole subtree of the preceding sibling, and equal dates keep the newcomer
    // last.
    int32 i = start + 1;
    for (; i < count && Item(i)->level > parent_level; i++) {
      if (Item(i)->level == level && DateOf(Thread(i)) > date) {
        at = i;
        break;
      }
    }
    // Without a later sibling, the place is the first index past the branch, 4 in a list with
    // levels 0,1,2,1,0 and start 0.
    if (at < 0)
      end = i;
  } else if (start < 0) {
    for (int32 i = 0; i < count; i++) {
      if (Item(i)->level == level && DateOf(Thread(i)) > date) {
        at = i;
        break;
      }
    }
  }
  if (at < 0) {
    if (!force)
      return -1;
    at = end;
  }
  auto* item = new ParlecThreadListItem(row, record, step, level);
  AddItem(static_cast<ParlecLeveledListItem*>(item), at);
  return at;
}

// Works in phases on positions in date order: thread starts, In-Reply-To passes over a flat order,
// then a forest for the References passes and the orphans, and at last a depth-first walk that
// fills destination. Between emptying this list and filling destination only the source array
// holds the items, so each index must end up either in the forest or dropped by place.
void ParlecThreadList::thread_liste(ParlecThreadList* destination)
{
  // The items by date (stable), then worked on by their index in that order.
  std::vector<std::pair<uint32, int32>> by_date;
  by_date.reserve((size_t)CountItems());
  for (int32 i = 0; i < CountItems(); i++)
    by_date.emplace_back(DateOf(Thread(i)), i);
  std::stable_sort(by_date.begin(), by_date.end(),
                   [](const std::pair<uint32, int32>& a, const std::pair<uint32, int32>& b) {
                     return a.first < b.first;
                   });
  size_t count = by_date.size();
  std::vector<ParlecThreadListItem*> source(count);
  std::vector<uint32> date(count);
  for (size_t i = 0; i < count; i++) {
    source[i] = Thread(by_date[i].second);
    date[i] = by_date[i].first;
  }
  // The pointers are already in source and are used until the end, so the items must survive the
  // emptying.
  MakeEmpty(false);

  // Every Message-ID of the list gets a group number; identifiers are views
  // into the records' own texts, which outlive this.
  std::unordered_map<std::string_view, int32> groups;
  groups.reserve(count);
  std::vector<int32> group_of(count, -1);
  for (size_t i = 0; i < count; i++) {
    if (source[i]->cache == nullptr)
      continue;
    // The size is read before the insertion, so new identifiers are numbered 0, 1, 2 without gaps
    // and the numbers can index replies and members. A repeated Message-ID keeps the number of its
    // first holder.
    auto inserted = groups.emplace(View(source[i]->cache->message_id), (int32)groups.size());
    group_of[i] = inserted.first->second;
  }
  auto group = [&groups](std::string_view id) {
    auto found = groups.find(id);
    return found == groups.end() ? -1 : found->second;
  };

  std::unordered_set<const ParlecDataCache*> placed_records;
  // Records already in destination count as placed, so an item for one of them is dropped rather
  // than listed twice.
  placed_records.reserve(count + (size_t)destination->CountItems());
  for (int32 i = 0; i < destination->CountItems(); i++)
    placed_records.insert(destination->Thread(i)->cache);
  std::vector<int32> level(count, 0);
  // Takes the record's place, or answers false (and drops the item) when
  // an item for the record was placed before.
  auto place = [&](size_t i, int32 step, int32 depth) {
    // The insertion tests and claims the record in one step. After a refusal source[i] is null, so
    // the index must not enter the order, the forest or a later pass. Items without a record share
    // the null key, so only the first of them is kept.
    if (!placed_records.insert(source[i]->cache).second) {
      delete source[i];
      source[i] = nullptr;
      return false;
    }
    source[i]->etape = step;
    level[i] = depth;
    return true;
  };

  // Thread starts: without references, then with a single unknown one.
  std::vector<std::vector<std::string_view>> references(count);
  std::vector<int32> starts;
  std::vector<int32> unknown;
  std::vector<int32> remaining;
  for (size_t i = 0; i < count; i++) {
    ParlecDataCache* record = source[i]->cache;
    if (record == nullptr || (record->in_reply_to.Length() == 0 && record->references.Length() == 0)) {
      if (place(i, kThreadStart, 0))
        starts.push_back((int32)i);
      continue;
    }
    references[i] = ReferenceViews(record->references);
    // This test comes before any look at In-Reply-To: a message whose single reference is unknown
    // starts a thread even when its In-Reply-To names a listed message. thread_liste_prediction
    // applies the same rule.
    if (references[i].size() == 1 && group(references[i][0]) < 0) {
      if (place(i, kThreadUnknownReference, 0))
        unknown.push_back((int32)i);
    } else {
      remaining.push_back((int32)i);
    }
  }
  // Both kinds sorted by date; at equal dates the first kind goes first.
  std::vector<int32> order;
  order.reserve(count);
  // Each input is in date order because the loop above ran in that order, and merge takes from the
  // first range on a tie. Starts dated 10 and 30 with unknowns dated 10 and 20 give start 10,
  // unknown 10, unknown 20, start 30.
  std::merge(starts.begin(), starts.end(), unknown.begin(), unknown.end(), std::back_inserter(order),
             [&date](int32 a, int32 b) { return date[(size_t)a] < date[(size_t)b]; });

  // Replies by In-Reply-To, pass by pass: each pass gives every message
  // that was placed before it its direct replies, in date order (the
  // indexes are in date order already). The first message of a group
  // reached takes them all.
  std::vector<std::vector<int32>> replies(groups.size());
  size_t waiting = 0;
  for (int32 i : remaining) {
    const String& in_reply_to = source[(size_t)i]->cache->in_reply_to;
    // A message without In-Reply-To, or with one that names nothing listed, waits for the
    // References passes.
    int32 g = in_reply_to.Length() > 0 ? group(View(in_reply_to)) : -1;
    if (g >= 0) {
      replies[(size_t)g].push_back(i);
      waiting++;
    }
  }
  std::vector<char> taken(count, 0);
  std::vector<int32> next;
  bool changed = waiting > 0;
  // Children go right behind their parent, which keeps the order depth-first. If B answers A and C
  // answers B, the first pass gives A B, the second A B C at levels 0, 1, 2, and the third changes
  // nothing and ends the loop. Two messages that answer each other are never reached from a thread
  // start, so they stay for the later phases.
  while (changed) {
    changed = false;
    next.clear();
    next.reserve(order.size() + waiting);
    for (int32 parent : order) {
      next.push_back(parent);
      int32 g = group_of[(size_t)parent];
      if (g < 0 || replies[(size_t)g].empty() || source[(size_t)parent]->cache->message_id.Length() == 0)
        continue;
      for (int32 child : replies[(size_t)g]) {
        // Set before place is tried, and even if it refuses: the item is then deleted, and the
        // References passes would read its record through a null pointer.
        taken[(size_t)child] = 1;
        if (place((size_t)child, kThreadInReplyTo, level[(size_t)parent] + 1))
          next.push_back(child);
      }
      waiting -= replies[(size_t)g].size();
      // Emptying the group keeps a second message with the same Message-ID from handing out these
      // replies again.
      std::vector<int32>().swap(replies[(size_t)g]);
      changed = true;
    }
    order.swap(next);
  }

  // The threads as a forest, for replies found by their References.
  std::vector<Node> nodes(count);
  std::vector<int32> roots;
  std::vector<std::vector<int32>> members(groups.size());
  std::vector<int32> stack;
  for (int32 i : order) {
    Node& node = nodes[(size_t)i];
    node.depth = level[(size_t)i];
    // Rebuilds parents from the flat order: whatever is as deep or deeper cannot be the parent.
    // With depths 0,1,2,1 the fourth message pops the third and second and hangs below the first.
    while (!stack.empty() && nodes[(size_t)stack.back()].depth >= node.depth)
      stack.pop_back();
    if (stack.empty()) {
      roots.push_back(i);
    } else {
      node.parent = stack.back();
      nodes[(size_t)stack.back()].children.push_back(i);
    }
    stack.push_back(i);
    if (group_of[(size_t)i] >= 0)
      members[(size_t)group_of[(size_t)i]].push_back(i);
  }
  auto sibling_index = [&](int32 i) {
    const std::vector<int32>& siblings =
        nodes[(size_t)i].parent >= 0 ? nodes[(size_t)nodes[(size_t)i].parent].children : roots;
    return std::find(siblings.begin(), siblings.end(), i) - siblings.begin();
  };
  // Whether a comes before b in display (depth-first) order.
  auto before = [&](int32 a, int32 b) {
    // Compares the paths from the root. An ancestor comes before its descendants; otherwise the
    // first differing nodes share a parent, or are both roots, and their places among the siblings
    // decide. Paths 2,5 and 2,7,9 are settled by 5 and 7 among the children of 2.
    std::vector<int32> path_a;
    std::vector<int32> path_b;
    for (int32 n = a; n >= 0; n = nodes[(size_t)n].parent)
      path_a.push_back(n);
    for (int32 n = b; n >= 0; n = nodes[(size_t)n].parent)
      path_b.push_back(n);
    std::reverse(path_a.begin(), path_a.end());
    std::reverse(path_b.begin(), path_b.end());
    size_t k = 0;
    while (k < path_a.size() && k < path_b.size() && path_a[k] == path_b[k])
      k++;
    if (k == path_a.size())
      return k != path_b.size();
    if (k == path_b.size())
      return false;
    return sibling_index(path_a[k]) < sibling_index(path_b[k]);
  };

  std::vector<int32> unplaced;
  for (int32 i : remaining)
    if (!taken[(size_t)i])
      unplaced.push_back(i);
  changed = true;
  // A message placed in one pass can be the parent another was waiting for, so passes repeat until
  // one places nothing. Each pass that places something shortens the list, so the loop ends.
  while (changed && !unplaced.empty()) {
    changed = false;
    std::vector<int32> left;
    for (int32 i : unplaced) {
      const std::vector<std::string_view>& ids = references[(size_t)i];
      bool inserted = false;
      // Tested first because place would delete the item. A duplicate stays in the left-over list,
      // and the orphan loop drops it.
      bool duplicate = placed_records.count(source[(size_t)i]->cache) != 0;
      // Starts from the last identifier, the nearest ancestor, and falls back to earlier ones.
      // With references a, b, c, where c is unknown and b not yet placed, the message goes below a
      // and stays there even if b is placed later.
      for (size_t k = ids.size(); k-- > 0 && !inserted && !duplicate;) {
        int32 g = group(ids[k]);
        if (g < 0 || members[(size_t)g].empty())
          continue;
        // Later insertions join the end of members, so its first entry need not be the first on
        // display; all holders of the Message-ID are compared.
        int32 parent = members[(size_t)g].front();
        for (int32 other : members[(size_t)g])
          if (other != parent && before(other, parent))
            parent = other;
        place((size_t)i, kThreadReferences, nodes[(size_t)parent].depth + 1);
        Node& node = nodes[(size_t)i];
        node.parent = parent;
        node.depth = nodes[(size_t)parent].depth + 1;
        std::vector<int32>& siblings = nodes[(size_t)parent].children;
        // Siblings are kept in date order, and a newcomer goes behind those of equal date.
        auto later = std::find_if(siblings.begin(), siblings.end(),
                                  [&](int32 child) { return date[(size_t)child] > date[(size_t)i]; });
        siblings.insert(later, i);
        // From here on the message can itself be a parent, even within this pass.
        if (group_of[(size_t)i] >= 0)
          members[(size_t)group_of[(size_t)i]].push_back(i);
        inserted = true;
        changed = true;
      }
      if (!inserted)
        left.push_back(i);
    }
    unplaced.swap(left);
  }

  // What is left starts threads of its own.
  for (int32 i : unplaced) {
    // False here means a duplicate record, whose item place has just deleted.
    if (!place((size_t)i, kThreadOrphan, 0))
      continue;
    nodes[(size_t)i].depth = 0;
    // The binary search relies on the roots being in date order, which the merge set up and each
    // insertion here preserves.
    auto later = std::upper_bound(roots.begin(), roots.end(), date[(size_t)i],
                                  [&](uint32 when, int32 root) { return when < date[(size_t)root]; });
    roots.insert(later, i);
  }

  // Display order: depth first. The list grows by its block size: the
  // items are handed over in one block, not one by one.
  BList display((int32)std::max<size_t>(1, count));
  // The stack is filled in reverse, so the earliest root, and below it the earliest child, is
  // taken off first.
  std::vector<int32> walk(roots.rbegin(), roots.rend());
  while (!walk.empty()) {
    int32 i = walk.back();
    walk.pop_back();
    // The depth reaches the item only here; until then it lived in level and in the nodes.
    source[(size_t)i]->level = nodes[(size_t)i].depth;
    display.AddItem(static_cast<ParlecLeveledListItem*>(source[(size_t)i]));
    const std::vector<int32>& children = nodes[(size_t)i].children;
    for (auto child = children.rbegin(); child != children.rend(); ++child)
      walk.push_back(*child);
  }
  destination->AddList(&display);
}

int32 ParlecThreadList::thread_liste_prediction(ParlecThreadList* list, ParlecThreadListItem* item,
                                                ParlecThreadListItem** parent)
{
  // Cleared first, so the caller finds a parent only with the answer 1.
  if (parent != nullptr)
    *parent = nullptr;
  if (item == nullptr || item->cache == nullptr || item->cache->in_reply_to.Length() == 0)
    return 0;
  std::vector<std::string> ids = parlec_reference_ids(item->cache->references);
  if (ids.size() == 1 && list->recherche_message_id(ids[0].c_str()) < 0)
    return 0;
  int32 found = list->recherche_message_id(item->cache->in_reply_to.Text());
  if (found >= 0) {
    if (parent != nullptr)
      *parent = list->Thread(found);
    return 1;
  }
  // In-Reply-To names nothing in the list, so the place would depend on the References passes,
  // which need the whole list.
  return -1;
}

int32 ParlecThreadList::recherche_in_reply_to(const char* text) const
{
  for (int32 i = 0; i < CountItems(); i++) {
    ParlecDataCache* record = Thread(i)->cache;
    if (record != nullptr && strcmp(record->in_reply_to.Text(), text) == 0)
      return i;
  }
  return -1;
}

int32 ParlecThreadList::recherche_message_id(const char* text) const
{
  for (int32 i = 0; i < CountItems(); i++) {
    ParlecDataCache* record = Thread(i)->cache;
    if (record != nullptr && strcmp(record->message_id.Text(), text) == 0)
      return i;
  }
  return -1;
}

// Compares addresses, not contents: two records of the same message count as different.
int32 ParlecThreadList::recherche_cache(const ParlecDataCache* record) const
{
  for (int32 i = 0; i < CountItems(); i++)
    if (Thread(i)->cache == record)
      return i;
  return -1;
}

// A qsort-style comparison, whose arguments point to item pointers. The dates are compared rather
// than subtracted, since a difference of 32-bit dates may not fit an int.
int ParlecThreadList::comparaison(const void* a, const void* b)
{
  const auto* first = *static_cast<const ParlecThreadListItem* const*>(a);
  const auto* second = *static_cast<const ParlecThreadListItem* const*>(b);
  if (first == nullptr || second == nullptr || first->cache == nullptr || second->cache == nullptr)
    return 0;
  if (first->cache->date < second->cache->date)
    return -1;
  return first->cache->date > second->cache->date ? 1 : 0;
}

// Looks at dates alone and not at levels, so sorting a threaded list tears replies away from their
// parents.
void ParlecThreadList::trier()
{
  if (CountItems() == 0)
    return;
  auto** items = static_cast<ParlecThreadListItem**>(Items());
  std::stable_sort(items, items + CountItems(), Earlier);
}

void ParlecThreadList::nettoyage()
{
  MakeEmpty(true);
}

void ParlecThreadList::PrintToStream()
{
  printf("il y a %ld elements\n", (long)CountItems());
  for (int32 i = 0; i < CountItems(); i++) {
    ParlecThreadListItem* item = Thread(i);
    // A negative level is raised to 0 first, since the cast to size_t would turn it into a huge
    // length.
    std::string indent((size_t)std::max<int32>(0, item->level) * 4, ' ');
    printf("--\n");
    printf("%slevel = %ld\n", indent.c_str(), (long)item->level);
    printf("%setape = %ld\n", indent.c_str(), (long)item->etape);
    if (item->cache == nullptr)
      continue;
    ParlecDataCache* record = item->cache;
    char when[64] = "";
    time_t seconds = (time_t)record->date;
    struct tm local;
    // If the conversion fails, the text stays empty and the raw number is still printed.
    if (localtime_r(&seconds, &local) != nullptr)
      strftime(when, sizeof(when), "%b %d %H:%M:%S", &local);
    printf("%ssujet = %s\n", indent.c_str(), record->sujet.Text());
    printf("%sfrom = %s\n", indent.c_str(), record->adresse_from.Text());
    printf("%sdate = %s (%lu)\n", indent.c_str(), when, (unsigned long)record->date);
    if (record->message_id.Length() > 0)
      printf("%smessage_id = %s\n", indent.c_str(), record->message_id.Text());
    printf("%sin_reply_to = %s\n", indent.c_str(), record->in_reply_to.Text());
    printf("%sreferences = %s\n", indent.c_str(), record->references.Text());
  }
}
