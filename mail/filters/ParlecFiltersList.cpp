// The filters list, its file and the repointing of rules.
#include "ParlecFiltersList.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecLogWindow.h"

// Holds the filter rules in memory in their order, loads and saves them as one file, and repoints
// rules when a folder, address book or stationery they name is renamed or deleted. An edit makes a
// copy of the rule, changes it and swaps the pointer under fLock, so a Snapshot taken earlier
// keeps the old rule. The three hooks at the end build a log text and a lambda and hand the lambda
// to Modifier, which saves once if a rule changed. fSaveLock orders whole saves and is taken
// before fLock. Apart from Modifier, the editing methods change memory alone and leave the saving
// to a later sauve_liste.
const ParlecListFormat ParlecFiltersList::kFormat = {"ParlecFilters", 'FILE', "PARLEC1.0F1-F", true,
                                                     false, true};

ParlecFiltersList* liste_filtres = nullptr;

namespace {

typedef std::lock_guard<std::mutex> Guard;

void LogUpdate(const FilterDescription& rule, const String& text)
{
  String source = "Filter ";
  source += rule.nom;
  source += " updated";
  add_log(source.Text(), text.Text(), 2);
}

// Change("Folder", "a", "b", true) gives "Folder a is renamed to b"; with false it gives "Folder a
// is deleted" and new_name is not read.
String Change(const char* kind, const char* old_name, const char* new_name, bool renamed)
{
  String text = kind;
  text += " ";
  text += old_name;
  if (renamed) {
    text += " is renamed to ";
    text += new_name;
  } else {
    text += " is deleted";
  }
  return text;
}

// Answers false while liste_hierarchique is null, so verifier_filtres needs the folder list to be
// loaded before it runs.
bool FolderKnown(const String& path)
{
  return liste_hierarchique != nullptr && liste_hierarchique->recherche_full(path.Text()) >= 0;
}

}  // namespace

ParlecFiltersList::ParlecFiltersList()
{
  charge_liste();
}

ParlecFiltersList::~ParlecFiltersList()
{
  sauve_liste();
}

// The rules are read into a local vector, so fLock is not held during file access. Rules already
// in the list stay in front of the ones read. A count of 0 is still a success; a negative one is
// the failure.
bool ParlecFiltersList::charge_liste()
{
  const std::string& folder = dossier_settings.VirtualPath();
  if (folder.empty())
    return false;
  std::vector<FilterRule> read;
  int32 count = ParlecListFile::Load(folder, kFormat, "ParlecFiltersList", [&read](BMessage* record) {
    auto rule = std::make_shared<FilterDescription>("");
    rule->charge(record);
    read.push_back(rule);
  });
  Guard hold(fLock);
  fRules.insert(fRules.end(), read.begin(), read.end());
  return count >= 0;
}

bool ParlecFiltersList::sauve_liste()
{
  const std::string& folder = dossier_settings.VirtualPath();
  if (folder.empty())
    return false;
  // Taken before the snapshot: with two saves at once, the later writer also has the later
  // snapshot, and an older state cannot overwrite a newer one.
  std::lock_guard<std::mutex> saving(fSaveLock);
  std::vector<FilterRule> rules = Snapshot();
  // The count and the records both come from the snapshot, so they agree even when a window edits
  // the list during the write.
  return ParlecListFile::Save(folder, kFormat, (int32)rules.size(), [&rules](int32 i, BMessage* record) {
    record->what = 'FILT';
    rules[(size_t)i]->sauve(record);
  });
}

void ParlecFiltersList::verifier_filtres()
{
  Modifier([](FilterDescription* rule) {
    bool changed = false;
    FilterAction& action = rule->actions;
    // Each pair is an action's switch and its folder, which gives move and copy the same check.
    for (auto place : {std::make_pair(&action.archiver, &action.archiver_d),
                       std::make_pair(&action.copier, &action.copier_d)}) {
      // An action that is switched off keeps its folder name, even when that folder is gone.
      if (*place.first == 0 || FolderKnown(*place.second))
        continue;
      // Built before the folder is overwritten, so that the log names the missing folder and not
      // "in".
      String text = "Folder ";
      text += *place.second;
      text += " is missing";
      LogUpdate(*rule, text);
      *place.second = "in";
      changed = true;
    }
    return changed;
  });
}

int32 ParlecFiltersList::CountItems() const
{
  Guard hold(fLock);
  return (int32)fRules.size();
}

// The returned pointer keeps the rule alive after it is replaced or removed in the list. A
// position outside the list gives null, which can happen when the list shrinks after its items
// were counted.
FilterRule ParlecFiltersList::ItemAt(int32 index) const
{
  Guard hold(fLock);
  if (index < 0 || index >= (int32)fRules.size())
    return nullptr;
  return fRules[(size_t)index];
}

// Copies the pointers, not the rules, so the lock is held briefly.
std::vector<FilterRule> ParlecFiltersList::Snapshot() const
{
  Guard hold(fLock);
  return fRules;
}

void ParlecFiltersList::AddItem(const FilterDescription& rule)
{
  auto copy = std::make_shared<const FilterDescription>(rule);
  Guard hold(fLock);
  fRules.push_back(copy);
}

bool ParlecFiltersList::AddItem(const FilterDescription& rule, int32 index)
{
  auto copy = std::make_shared<const FilterDescription>(rule);
  Guard hold(fLock);
  // An index equal to the size is accepted here and appends.
  if (index < 0 || index > (int32)fRules.size())
    return false;
  fRules.insert(fRules.begin() + index, copy);
  return true;
}

bool ParlecFiltersList::ReplaceItem(int32 index, const FilterDescription& rule)
{
  // The copy is made before the lock is taken, to keep the locked part short.
  auto copy = std::make_shared<const FilterDescription>(rule);
  Guard hold(fLock);
  if (index < 0 || index >= (int32)fRules.size())
    return false;
  fRules[(size_t)index] = copy;
  return true;
}

bool ParlecFiltersList::RemoveItem(int32 index)
{
  Guard hold(fLock);
  if (index < 0 || index >= (int32)fRules.size())
    return false;
  fRules.erase(fRules.begin() + index);
  return true;
}

void ParlecFiltersList::MakeEmpty()
{
  Guard hold(fLock);
  fRules.clear();
}

// Positions shift when rules are moved or removed; the identity lets an editor find its rule
// again.
int32 ParlecFiltersList::IndexOf(uint64 identity) const
{
  Guard hold(fLock);
  for (size_t i = 0; i < fRules.size(); i++)
    if (fRules[i]->identity == identity)
      return (int32)i;
  return -1;
}

bool ParlecFiltersList::Commit(const FilterDescription& rule)
{
  auto copy = std::make_shared<const FilterDescription>(rule);
  Guard hold(fLock);
  for (FilterRule& held : fRules) {
    if (held->identity == rule.identity) {
      held = copy;
      return true;
    }
  }
  fRules.push_back(copy);
  return false;
}

// With the rules A B C, Move(0, 2) takes A out, leaving B C, and inserts it at 2: B C A. The
// bounds are checked against the full count, so the highest `to` is the end of the shortened list.
bool ParlecFiltersList::Move(int32 from, int32 to)
{
  Guard hold(fLock);
  const int32 count = (int32)fRules.size();
  if (from < 0 || from >= count || to < 0 || to >= count)
    return false;
  // Keeps the rule alive while the erase destroys its slot.
  FilterRule moved = fRules[(size_t)from];
  fRules.erase(fRules.begin() + from);
  fRules.insert(fRules.begin() + to, moved);
  return true;
}

bool ParlecFiltersList::Swap(int32 a, int32 b)
{
  Guard hold(fLock);
  const int32 count = (int32)fRules.size();
  if (a < 0 || a >= count || b < 0 || b >= count)
    return false;
  std::swap(fRules[(size_t)a], fRules[(size_t)b]);
  return true;
}

// The callback runs with fLock held, and std::mutex is not recursive: it must not call a method of
// this list that locks.
bool ParlecFiltersList::Change(uint64 identity,
                               const std::function<void(FilterDescription*)>& change)
{
  Guard hold(fLock);
  for (FilterRule& rule : fRules) {
    if (rule->identity != identity)
      continue;
    auto copy = std::make_shared<FilterDescription>(*rule);
    change(copy.get());
    rule = copy;
    return true;
  }
  return false;
}

bool ParlecFiltersList::RemoveRule(uint64 identity)
{
  Guard hold(fLock);
  for (size_t i = 0; i < fRules.size(); i++) {
    if (fRules[i]->identity == identity) {
      fRules.erase(fRules.begin() + (long)i);
      return true;
    }
  }
  return false;
}

// The callback runs under fLock and must not call back into the list. A copy for which it answers
// false is dropped, so whatever it changed there has no effect.
int32 ParlecFiltersList::Modifier(const std::function<bool(FilterDescription*)>& change)
{
  int32 changed = 0;
  {
    Guard hold(fLock);
    for (FilterRule& rule : fRules) {
      auto copy = std::make_shared<FilterDescription>(*rule);
      if (change(copy.get())) {
        rule = copy;
        changed++;
      }
    }
  }
  // Placed after the inner block because sauve_liste takes fLock again through Snapshot.
  if (changed > 0)
    sauve_liste();
  return changed;
}

FilterRule get_filter(int32 index)
{
  return liste_filtres != nullptr ? liste_filtres->ItemAt(index) : nullptr;
}

int32 count_filters()
{
  return liste_filtres != nullptr ? liste_filtres->CountItems() : 0;
}

// Counts over a snapshot, so the number belongs to one state of the list.
int32 count_active_filters()
{
  if (liste_filtres == nullptr)
    return 0;
  int32 count = 0;
  for (const FilterRule& rule : liste_filtres->Snapshot())
    if (rule->active)
      count++;
  return count;
}

void filters_fileto(const char* old_path, const char* new_path, bool renamed)
{
  if (liste_filtres == nullptr || old_path == nullptr)
    return;
  // A deletion, or a rename without a new name, sends the rules to "in".
  const char* target = renamed && new_path != nullptr ? new_path : "in";
  String text = Change("Folder", old_path, new_path != nullptr ? new_path : "", renamed);
  liste_filtres->Modifier([&](FilterDescription* rule) {
    bool changed = false;
    FilterAction& action = rule->actions;
    // The whole path is compared, so a rule for a folder below old_path is not changed by this
    // call.
    if (action.archiver && action.archiver_d == old_path) {
      action.archiver_d = target;
      changed = true;
    }
    if (action.copier && action.copier_d == old_path) {
      action.copier_d = target;
      changed = true;
    }
    if (changed)
      LogUpdate(*rule, text);
    return changed;
  });
}

void check_filters_addressbook(const char* old_name, const char* new_name, bool renamed)
{
  if (liste_filtres == nullptr || old_name == nullptr)
    return;
  // Rules of a deleted book fall back to this book instead of being switched off.
  const char* target = renamed && new_name != nullptr ? new_name : "Main Address Book";
  String text = Change("AddressBook", old_name, new_name != nullptr ? new_name : "", renamed);
  liste_filtres->Modifier([&](FilterDescription* rule) {
    bool changed = false;
    for (Filter& condition : rule->conditions) {
      // Conditions hold a book name in comparaison just for these two tests; under another test
      // the same text is ordinary text and must stay.
      if ((condition.test == kTestInBook || condition.test == kTestNotInBook) &&
          condition.comparaison == old_name) {
        condition.comparaison = target;
        LogUpdate(*rule, text);
        changed = true;
      }
    }
    FilterAction& action = rule->actions;
    // Adding and removing the sender share one book name, so either switch makes it count.
    if ((action.add_sender_addressbook || action.remove_sender_addressbook) &&
        action.add_sender_addressbook_v == old_name) {
      action.add_sender_addressbook_v = target;
      LogUpdate(*rule, text);
      changed = true;
    }
    return changed;
  });
}

// A deleted stationery has no substitute: the automatic action that used it is switched off whole,
// so no message goes out without its intended text.
void check_filters_stationery(const char* old_name, const char* new_name, bool renamed)
{
  if (liste_filtres == nullptr || old_name == nullptr)
    return;
  String text = Change("Stationery", old_name, new_name != nullptr ? new_name : "", renamed);
  liste_filtres->Modifier([&](FilterDescription* rule) {
    FilterAction& a = rule->actions;
    bool changed = false;
    // One row per automatic action: its switch, its use of a stationery and the stationery's name,
    // so that one loop serves the three.
    struct { int8* flag; int8* use; String* name; } automatic[] = {
        {&a.autoreply, &a.autoreply_use_stationery, &a.autoreply_stationery},
        {&a.autoforward, &a.autoforward_use_stationery, &a.autoforward_stationery},
        {&a.autoredirect, &a.autoredirect_use_stationery, &a.autoredirect_stationery}};
    for (auto& one : automatic) {
      if (*one.flag == 0 || *one.use == 0 || *one.name != old_name)
        continue;
      if (renamed && new_name != nullptr) {
        *one.name = new_name;
      } else {
        *one.flag = 0;
        *one.use = 0;
        *one.name = "";
      }
      changed = true;
    }
    if (changed)
      LogUpdate(*rule, text);
    return changed;
  });
}
