// The fetched-message database and its list file.
#include "MailList.h"

#include <stdio.h>
#include <time.h>

#include <unordered_map>
#include <unordered_set>

#include "Entry.h"
#include "OS.h"
#include "ParlecAccounts.h"
#include "ParlecGlobals.h"
#include "ParlecListFile.h"

namespace {

const ParlecListFormat kDataBase = {"ParlecDataBase", 'MAIE', "PARLEC1.0F1-B", true, false, true};

std::string parlec_box() {
  const std::string& settings = dossier_settings.VirtualPath();
  return settings.empty() ? std::string() : settings + "/ParlecBox";
}

typedef std::lock_guard<std::recursive_mutex> Guard;

}  // namespace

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

void MailsData::sauve(BMessage* record) const {
  if (UIDL.Length() > 0) record->AddString("MAIL:UIDL", UIDL.Text());
  if (ID.Length() > 0) record->AddString("MAIL:ID", ID.Text());
  record->AddString("MAIL:account", account.Text());
  record->AddInt32("MAIL:date", date);
  record->AddInt8("MAIL:dele", dele);
}

void MailList::charge_liste() {
  Guard guard(fLock);
  std::string folder = parlec_box();
  BEntry file((folder + "/ParlecDataBase").c_str());
  if (folder.empty() || !file.Exists()) {
    printf("MailList::charge_liste : -%s- non trouve\n", (folder + "/ParlecDataBase").c_str());
  } else {
    ParlecListFile::Load(folder, kDataBase, "MailList", [this](BMessage* record) {
      MailsData* data = new MailsData;
      data->charge(record);
      AddItem(data);
    });
  }
  modified = false;
  verification();
}

void MailList::sauve_liste(bool force) {
  Guard guard(fLock);
  if (!modified && !force) return;
  std::string folder = parlec_box();
  if (folder.empty()) return;
  create_directory(folder.c_str(), 0755);
  ParlecListFile::Save(folder, kDataBase, CountItems(), [this](int32 i, BMessage* record) {
    record->what = 'MAIL';
    Record(i)->sauve(record);
  });
}

void MailList::verification() {
  Guard guard(fLock);
  bool removed = false;
  for (int32 i = CountItems() - 1; i >= 0; i--) {
    MailsData* data = Record(i);
    if (data->ID.Length() == 0 && data->UIDL.Length() == 0) {
      RemoveItem(i);
      delete data;
      removed = true;
    }
  }
  if (removed) {
    modified = true;
    sauve_liste(true);
  }
}

MailsData* MailList::retourne(long index) {
  Guard guard(fLock);
  return index >= 0 && index < CountItems() ? Record(int32(index)) : nullptr;
}

int32 MailList::Find(bool by_uidl, const char* key, const char* account, bool any_account) const {
  for (int32 i = 0; i < CountItems(); i++) {
    MailsData* data = Record(i);
    if ((by_uidl ? data->UIDL : data->ID) == key && (any_account || data->account == account))
      return i;
  }
  return -1;
}

bool MailList::FindIndex(bool by_uidl, const char* key, const char* account, long* index,
                         bool any_account) {
  Guard guard(fLock);
  *index = -1;
  if (key == nullptr || account == nullptr) return false;
  *index = Find(by_uidl, key, account, any_account);
  return *index >= 0;
}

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

void MailList::Remove(bool by_uidl, const char* key, const char* account, bool remove_now,
                      bool force) {
  if (key == nullptr || account == nullptr) return;
  bool permanent = force;
  if (!force) {
    signed char setting = 0;
    permanent = get_remove_permanently_on_server(account, &setting) && setting != 0;
  }
  Guard guard(fLock);
  int32 index = Find(by_uidl, key, account, false);
  if (index < 0 || !permanent) return;
  if (remove_now)
    delete static_cast<MailsData*>(RemoveItem(index));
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
  if (uidls.empty() && ids.empty()) return;
  Guard guard(fLock);
  for (int32 i = 0; i < CountItems() && !(uidls.empty() && ids.empty()); i++) {
    MailsData* data = Record(i);
    const std::string owner = data->account.Text() != nullptr ? data->account.Text() : "";
    for (auto* keys : {&uidls, &ids}) {
      const String& key = keys == &uidls ? data->UIDL : data->ID;
      auto found = keys->find(owner + '\n' + (key.Text() != nullptr ? key.Text() : ""));
      if (found == keys->end()) continue;
      keys->erase(found);
      data->dele = 1;
      modified = true;
    }
  }
}

void MailList::ajouter(MailsData* record) {
  if (record == nullptr) return;
  Guard guard(fLock);
  AddItem(record);
  modified = true;
}

void MailList::ajouter(const char* id, const char* uidl, const char* account, signed char dele) {
  ajouter(new MailsData(id, uidl, account, (long long)real_time_clock(), dele));
}

void MailList::MakeEmpty(const char* account) {
  Guard guard(fLock);
  for (int32 i = CountItems() - 1; i >= 0; i--) {
    MailsData* data = Record(i);
    if (account == nullptr || data->account == account) {
      RemoveItem(i);
      delete data;
    }
  }
  modified = true;
}
