// The import and export looper: the two jobs, the duplicate question and
// the making of person files from the records of an import.
#include "ParlecImportExportAddressLooper.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "AddressBookLock.h"
#include "AdressesImportExportList.h"
#include "AdressesList.h"
#include "Alert.h"
#include "Application.h"
#include "AttributeBatch.h"
#include "Entry.h"
#include "Errors.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "Node.h"
#include "TypeConstants.h"
#include "ParlecAddress.h"
#include "ParlecMail.h"
#include "ParlecFolderViews.h"

const char* const kImportProgressTitles[11] = {
    "Importing Claris Emailer AddressBook…",
    "Importing Qualcomm Eudora AddressBook…",
    "Importing Netscape Navigator AddressBook…",
    "Importing Netscape Communicator AddressBook…",
    "Importing Microsoft Mail & News AddressBook…",
    "Importing Microsoft Outlook Express AddressBook…",
    "Importing Microsoft Outlook Express AddressBook…",
    "Importing Microsoft Outlook AddressBook…",
    "Importing Microsoft Outlook AddressBook…",
    "Importing ASCII file AddressBook…",
    "Importing VCard…",
};

const char kImportPrefix[] = ".importing-";

std::function<void(BMessage* notice)> ParlecImportExportAddressLooper::envoi_notice = [](BMessage* notice) {
  if (be_app != nullptr)
    be_app->PostMessage(notice);
};

namespace {

// How many person files are written in one attribute transaction: the
// contact manager waits for the index lock meanwhile.
const int32 kRecordsPerBatch = 500;

std::string Folded(const char* text)
{
  std::string folded = text != nullptr ? text : "";
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z')
      c = (char)(c + 32);
  return folded;
}

// The nicknames and names of the contact index with the addresses of each
// contact, for the duplicate question: a record is already there when a
// contact's nickname or name equals the record's name without case, and one
// of its addresses equals the record's first one, or, for a record without
// an address, when that contact has none either. A table made once per
// import; the contacts an import makes join it, so that cards met again
// (the same file imported twice, after a kill) are asked about.
class DuplicateTable {
public:
  void Add(const Adresse* contact)
  {
    std::vector<std::string> addresses;
    for (int32 i = 0; i < contact->emails.CountItems(); i++)
      addresses.push_back(contact->emails.Item(i)->email.Text());
    Add(contact->nickname.Text(), contact->name.Text(), std::move(addresses));
  }

  // A contact this import is making, known before its file is there.
  void Add(const char* nickname_text, const char* name_text, std::vector<std::string> addresses)
  {
    std::string nickname = Folded(nickname_text);
    std::string name = Folded(name_text);
    if (!nickname.empty())
      fByName[nickname].push_back(addresses);
    if (!name.empty() && name != nickname)
      fByName[name].push_back(addresses);
  }

  bool Contains(const char* name, const char* email) const
  {
    if (name == nullptr || name[0] == 0 || email == nullptr)
      return false;
    auto found = fByName.find(Folded(name));
    if (found == fByName.end())
      return false;
    for (const auto& addresses : found->second) {
      if (email[0] == 0 && addresses.empty())
        return true;
      for (const std::string& address : addresses)
        if (email[0] != 0 && ParlecEmailList::Matches(String(address.c_str()), email, true))
          return true;
    }
    return false;
  }

private:
  std::unordered_map<std::string, std::vector<std::vector<std::string>>> fByName;
};

}  // namespace

ParlecImportExportAddressLooper::ParlecImportExportAddressLooper() : BLooper("ParlecAddressLooper", 10, 100)
{
  Run();
}

ParlecImportExportAddressLooper::~ParlecImportExportAddressLooper() = default;

void ParlecImportExportAddressLooper::safe_quit()
{
  Lock();
  QuitRequested();
  Quit();
}

void ParlecImportExportAddressLooper::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'imad': {
      int32 format = 0;
      message->FindInt32("type", &format);
      entry_ref ref;
      bool has_ref = message->FindRef("ref", &ref) == B_OK;
      const char* book = nullptr;
      if (message->FindString("addressbook", &book) != B_OK)
        book = "";
      AdressesImportExportList list;
      if (format >= 0 && format < kImportExportFormats) {
        list.import_format(format, has_ref ? &ref : nullptr);
        init_progress(kImportProgressTitles[format], list.CountItems(), true, false);
      }
      import_liste(&list, book);
      return;
    }
    case 'exad': {
      int32 format = 0, platform = 0;
      message->FindInt32("type", &format);
      message->FindInt32("plateforme", &platform);
      entry_ref ref;
      const char* name = nullptr;
      const char* book = nullptr;
      if (message->FindRef("ref", &ref) != B_OK || message->FindString("name", &name) != B_OK ||
          message->FindString("addressbook", &book) != B_OK)
        return;
      if (format < 0 || format >= kImportExportFormats) {
        return;
      }
      if (platform < 0 || platform >= kImportExportPlatforms) {
        return;
      }
      AdressesImportExportList list;
      export_liste(&list, book);
      list.export_format(format, &ref, name, platform);
      return;
    }
    default: BLooper::MessageReceived(message); return;
  }
}

int32 ParlecImportExportAddressLooper::import_liste(AdressesImportExportList* list, const char* book)
{
  BMessage notice('maad');
  bool add_all = false;
  int32 made = 0, failed = 0;
  // The first failure that stops the import (the disk full among others),
  // said with the count of contacts not made.
  status_t stopped = B_OK;
  DuplicateTable duplicates;
  {
    ParlecAddressBookLocker hold(parlec_addressbook_lock());
    if (liste_adresse != nullptr)
      for (int32 i = 0; i < liste_adresse->CountItems(); i++)
        duplicates.Add(liste_adresse->Item(i));
  }
  // A contact is made whole or not at all: its file is made under a hidden
  // name, its fields are written in an attribute batch, and only once the
  // batch holds (committed) is the file renamed to the contact's name. A
  // kill or a full disk so leaves no person file without its fields; the
  // hidden files a kill leaves go at the next start (AdressesList's walk).
  struct Pending {
    entry_ref ref;
    std::string name;
  };
  std::vector<Pending> pending;
  // The index lock, then an attribute batch, held over runs of records and
  // let go before a question (the alert must not wait with them held).
  std::unique_ptr<ParlecAddressBookLocker> hold;
  std::unique_ptr<AttributeBatch> batch;
  status_t write_error = B_OK;
  auto release = [&]() {
    status_t committed = batch ? batch->Commit() : B_OK;
    batch.reset();
    if (committed == B_OK)
      committed = write_error;
    if (committed != B_OK) {
      for (const Pending& item : pending)
        BEntry(&item.ref).Remove();
      failed += static_cast<int32>(pending.size());
      pending.clear();
      if (stopped == B_OK)
        stopped = committed;
    }
    for (const Pending& item : pending) {
      BEntry entry(&item.ref);
      status_t renamed = B_FILE_EXISTS;
      for (int32 attempt = 1; attempt <= 100000 && renamed == B_FILE_EXISTS; attempt++)
        renamed = entry.Rename(ParlecMail::candidate_name(item.name.c_str(), attempt).Text(), false);
      entry_ref ref;
      if (renamed == B_OK)
        renamed = entry.GetRef(&ref);
      if (renamed != B_OK) {
        entry.Remove();
        failed++;
        if (stopped == B_OK)
          stopped = renamed;
        continue;
      }
      if (liste_adresse != nullptr)
        liste_adresse->ajouter(&ref, book);
      notice.AddRef("ref", &ref);
      notice.AddInt32("etat", 1);
      notice.AddInt32("type", 0);
      made++;
    }
    pending.clear();
    hold.reset();
    write_error = B_OK;
  };
  // The records the loop came to; the others are not made when it stops.
  int32 reached = 0;
  for (int32 position = 0; position < list->CountItems() && stopped == B_OK; position++) {
    reached = position + 1;
    ImportExportAdresse* record = list->Item(position);
    update_progress(position);
    if (record == nullptr)
      continue;
    // The name the contact would be known by: its name, else its
    // nickname, else its address.
    const char* known_as = record->name.Length() > 0       ? record->name.String()
                           : record->nickname.Length() > 0 ? record->nickname.String()
                                                           : record->email[0].String();
    if (!add_all && duplicates.Contains(known_as, record->email[0].String())) {
      release();
      if (stopped != B_OK) {
        reached = position;
        break;
      }
      std::string question = record->email[0].Length() > 0
                                 ? std::string("The address") + " " + record->email[0].String() + " "
                                 : std::string("The contact") + " " + known_as + " ";
      question += std::string("is already in the addressbook") + ". " + "Do you want to add it anyway?";
      auto* alert = new BAlert("", question.c_str(), "No", "All", "Yes");
      alert->SetShortcut(0, B_ESCAPE);
      int32 answer = alert->Go();
      if (answer == 0 || answer < 0)
        continue;
      if (answer == 1)
        add_all = true;
    }
    if (!hold) {
      hold = std::make_unique<ParlecAddressBookLocker>(parlec_addressbook_lock());
      batch = std::make_unique<AttributeBatch>();
    }
    // The file is named after the name, else the nickname, else the address.
    const char* file_name = record->name.Length() > 0       ? record->name.String()
                            : record->nickname.Length() > 0 ? record->nickname.String()
                                                            : record->email[0].String();
    if (file_name[0] == 0) {
      failed++;
      continue;
    }
    if (record->nickname.Length() == 0)
      record->nickname = record->name;
    if (record->nickname.Length() == 0) {
      record->nickname = record->email[0];
      record->name = record->email[0];
    }
    // The street and the postal address share the person file's field.
    const BString address = record->postal_address();
    // Every address of the record, the first being the default one.
    const BString emails = record->email_list();
    entry_ref ref;
    status_t written = B_OK;
    {
      ParlecAddress person(ParlecMail::temporary_name(kImportPrefix).Text(), book);
      if (!person.Exists()) {
        failed++;
        continue;
      }
      ref = person.GetRef();
      // The file is new, so each field is written once, without the
      // removal of an old value that the person file's setters make; an
      // empty text writes nothing, as there.
      const std::pair<const char*, const BString*> fields[] = {
          {"META:nickname", &record->nickname}, {"META:name", &record->name},
          {"META:email", &emails},              {"META:comments", &record->comments},
          {"META:address", &address},           {"META:city", &record->city},
          {"META:state", &record->state},       {"META:zip", &record->zip_code},
          {"META:country", &record->country},   {"META:hphone", &record->hphone},
          {"META:wphone", &record->wphone},     {"META:fax", &record->fax},
          {"META:cphone", &record->cphone},     {"META:company", &record->company},
          {"META:ctitle", &record->company_title}, {"META:url", &record->url},
          {"META:birthday", &record->birthday}, {"META:pager", &record->pager}};
      written = person.erreur_ecriture();
      BNode node(&ref);
      if (written == B_OK)
        written = node.InitCheck();
      for (const auto& field : fields) {
        if (written != B_OK || field.second->Length() == 0)
          continue;
        ssize_t result = node.WriteAttr(field.first, B_STRING_TYPE, 0, field.second->String(),
                                        (size_t)field.second->Length() + 1);
        if (result < 0)
          written = (status_t)result;
      }
    }
    pending.push_back({ref, file_name});
    // Later records of this import are asked about against it at once.
    std::vector<std::string> addresses;
    for (const BString& email : record->email)
      if (email.Length() > 0)
        addresses.push_back(email.String());
    duplicates.Add(record->nickname.String(), record->name.String(), std::move(addresses));
    if (written != B_OK) {
      // The batch is given up: none of its contacts is made.
      write_error = written;
      release();
      break;
    }
    if (static_cast<int32>(pending.size()) >= kRecordsPerBatch)
      release();
  }
  release();
  if (made > 0 && envoi_notice)
    envoi_notice(&notice);
  close_progress();
  int32 not_made = failed + (stopped != B_OK ? list->CountItems() - reached : 0);
  if (not_made > 0) {
    std::string text = std::to_string(not_made) + (not_made == 1 ? " contact" : " contacts") +
                       " could not be written to the address book \"" + (book != nullptr ? book : "") + "\"";
    if (stopped != B_OK)
      text += std::string(": ") + strerror_status(stopped);
    text += ".";
    AdressesImportExportList::alerte(text.c_str());
  }
  return made;
}

void ParlecImportExportAddressLooper::export_liste(AdressesImportExportList* list, const char* book)
{
  if (liste_adresse == nullptr || book == nullptr)
    return;
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  for (int32 i = 0; i < liste_adresse->CountItems(); i++) {
    Adresse* contact = liste_adresse->Item(i);
    if (contact->addressbook == book) {
      auto* record = new ImportExportAdresse;
      record->copy_data(contact);
      list->AddItem(record);
    }
  }
}
