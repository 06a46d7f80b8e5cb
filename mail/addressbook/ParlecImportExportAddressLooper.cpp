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
#include "Entry.h"
#include "AttributeBatch.h"
#include "Message.h"
#include "Node.h"
#include "TypeConstants.h"
#include "ParlecAddress.h"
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

// The nicknames of the contact index with the addresses of each contact, for
// the duplicate question: the index's own test (a nickname equal to the
// record's name without case, one of its addresses equal to the record's
// first one) asked of a table made once per import.
class DuplicateTable {
public:
  void Add(const Adresse* contact)
  {
    std::vector<std::string> addresses;
    for (int32 i = 0; i < contact->emails.CountItems(); i++)
      addresses.push_back(contact->emails.Item(i)->email.Text());
    fByNickname[Folded(contact->nickname.Text())].push_back(std::move(addresses));
  }

  bool Contains(const char* name, const char* email) const
  {
    if (name == nullptr || name[0] == 0 || email == nullptr)
      return false;
    auto found = fByNickname.find(Folded(name));
    if (found == fByNickname.end())
      return false;
    for (const auto& addresses : found->second)
      for (const std::string& address : addresses)
        if (ParlecEmailList::Matches(String(address.c_str()), email, true))
          return true;
    return false;
  }

private:
  std::unordered_map<std::string, std::vector<std::vector<std::string>>> fByNickname;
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
      } else {
        printf("mauvais format du carnet d'adresses\n");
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
        printf("mauvais format du carnet d'adresses\n");
        return;
      }
      if (platform < 0 || platform >= kImportExportPlatforms) {
        printf("ParlecImportExportAddressLooper : plateforme %ld refusee\n", (long)platform);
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
  DuplicateTable duplicates;
  {
    ParlecAddressBookLocker hold(parlec_addressbook_lock());
    if (liste_adresse != nullptr)
      for (int32 i = 0; i < liste_adresse->CountItems(); i++)
        duplicates.Add(liste_adresse->Item(i));
  }
  // The index lock, then an attribute batch, held over runs of records and
  // let go before a question (the alert must not wait with them held).
  std::unique_ptr<ParlecAddressBookLocker> hold;
  std::unique_ptr<AttributeBatch> batch;
  int32 in_batch = 0;
  auto release = [&]() {
    batch.reset();
    hold.reset();
    in_batch = 0;
  };
  for (int32 position = 0; position < list->CountItems(); position++) {
    ImportExportAdresse* record = list->Item(position);
    update_progress(position);
    if (record == nullptr)
      continue;
    if (!add_all && duplicates.Contains(record->name.String(), record->email[0].String())) {
      release();
      std::string question = std::string("The address") + " " + record->email[0].String() + " " +
                             "is already in the addressbook" + ". " + "Do you want to add it anyway?";
      auto* alert = new BAlert("", question.c_str(), "No", "All", "Yes");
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
    bool written = false;
    {
      ParlecAddress person(file_name, book);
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
      BNode node(&ref);
      written = node.InitCheck() == B_OK;
      for (const auto& field : fields)
        if (written && field.second->Length() > 0)
          written = node.WriteAttr(field.first, B_STRING_TYPE, 0, field.second->String(),
                                   (size_t)field.second->Length() + 1) >= 0;
    }
    if (!written) {
      // A file without its attributes would come back as an empty contact.
      BEntry(&ref).Remove();
      failed++;
      continue;
    }
    if (liste_adresse != nullptr) {
      liste_adresse->ajouter(&ref, book);
      duplicates.Add(liste_adresse->Item(liste_adresse->CountItems() - 1));
    }
    notice.AddRef("ref", &ref);
    notice.AddInt32("etat", 1);
    notice.AddInt32("type", 0);
    made++;
    if (++in_batch >= kRecordsPerBatch)
      release();
  }
  release();
  if (made > 0 && envoi_notice)
    envoi_notice(&notice);
  close_progress();
  if (failed > 0) {
    std::string text = std::to_string(failed) + (failed == 1 ? " contact" : " contacts") +
                       " could not be written to the address book \"" + (book != nullptr ? book : "") + "\".";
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
