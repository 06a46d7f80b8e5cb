// ParlecFiltersList: the ordered filter rules of the client (the one
// instance is liste_filtres), kept in "ParlecFilters" in the settings
// folder. The order is the order the engine tries them in.
//
// The rules are shared between the engine's looper and the windows'
// threads: the list holds each rule by shared pointer under one lock, a
// change replaces a rule whole, and a reader takes a snapshot of the
// pointers. A rule held in a snapshot stays as it was for as long as the
// snapshot is kept.
#ifndef PARLEC_FILTERS_LIST_H
#define PARLEC_FILTERS_LIST_H

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "FilterDescription.h"
#include "ParlecListFile.h"

typedef std::shared_ptr<const FilterDescription> FilterRule;

class ParlecFiltersList {
public:
  // The format of the filters file.
  static const ParlecListFormat kFormat;

  // An empty list, then the file's rules.
  ParlecFiltersList();
  // Saves the list a last time.
  ~ParlecFiltersList();

  ParlecFiltersList(const ParlecFiltersList&) = delete;
  ParlecFiltersList& operator=(const ParlecFiltersList&) = delete;

  // Appends the rules of the file. False when there is no readable file.
  bool charge_liste();
  // Writes the whole list; the old file stays when the save fails.
  bool sauve_liste();
  // Points move and copy actions whose folder is gone to "in".
  void verifier_filtres();

  int32 CountItems() const;
  FilterRule ItemAt(int32 index) const;
  std::vector<FilterRule> Snapshot() const;

  void AddItem(const FilterDescription& rule);
  bool AddItem(const FilterDescription& rule, int32 index);
  bool ReplaceItem(int32 index, const FilterDescription& rule);
  bool RemoveItem(int32 index);
  void MakeEmpty();

  // The position of the rule with that identity, -1 when none has it.
  int32 IndexOf(uint64 identity) const;
  // Puts the rule in place of the one with its identity, or appends it
  // when that one was taken out meanwhile. True when it replaced one.
  bool Commit(const FilterDescription& rule);
  // Takes the rule at `from` out and puts it back at `to` (a position of
  // the list without it), in one step for the engine's readers.
  bool Move(int32 from, int32 to);
  // Exchanges two rules.
  bool Swap(int32 a, int32 b);
  // Applies change to a copy of the rule with that identity and puts the
  // copy in its place; false when no rule has it.
  bool Change(uint64 identity, const std::function<void(FilterDescription*)>& change);
  // Takes the rule with that identity out; false when none has it.
  bool RemoveRule(uint64 identity);

  // Applies change to a copy of every rule, in order; a rule for which it
  // answers true is replaced by its changed copy. When any was, saves the
  // list once. Answers the number of rules changed.
  int32 Modifier(const std::function<bool(FilterDescription*)>& change);

private:
  mutable std::mutex fLock;
  std::mutex fSaveLock;
  std::vector<FilterRule> fRules;
};

// The program's rule list; null until start-up makes it.
extern ParlecFiltersList* liste_filtres;

// The rule at a position (null outside the list), the number of rules and
// of active rules.
FilterRule get_filter(int32 index);
int32 count_filters();
int32 count_active_filters();

// Repoint the rules when an address book or a stationery is renamed (true,
// with its new name) or deleted (false). The folders' counterpart,
// check_filters_fileto, is the folder layer's hook, which the filters'
// start (parlec_filters_start) sets to filters_fileto.
void check_filters_addressbook(const char* old_name, const char* new_name, bool renamed);
void check_filters_stationery(const char* old_name, const char* new_name, bool renamed);
void filters_fileto(const char* old_path, const char* new_path, bool renamed);

#endif
