// A fresh virtual root with the people folder open as dossier_adresses, the
// three address book globals made empty, and helpers to write person files
// and read their attributes back.
#ifndef MAIL_ADDRESSBOOK_PEOPLE_FOLDER_H
#define MAIL_ADDRESSBOOK_PEOPLE_FOLDER_H

#include <filesystem>
#include <map>
#include <string>

#include "AddressBookList.h"
#include "AdressesList.h"
#include "Directory.h"
#include "Entry.h"
#include "FavoriteList.h"
#include "MailTestFiles.h"
#include "Node.h"
#include "NodeInfo.h"
#include "ParlecAddress.h"
#include "ParlecGlobals.h"
#include "TypeConstants.h"

class PeopleFolder : public MailTestFolder {
protected:
  static constexpr const char* kPeople = "/boot/home/people";

  void SetUp() override
  {
    MailTestFolder::SetUp();
    std::filesystem::create_directories(Real(kPeople));
    dossier_adresses.SetTo(kPeople);
    ASSERT_EQ(B_OK, dossier_adresses.InitCheck());
  }

  void TearDown() override
  {
    delete liste_adresse;
    liste_adresse = nullptr;
    delete liste_favorite;
    liste_favorite = nullptr;
    delete liste_addressbook;
    liste_addressbook = nullptr;
    dossier_adresses.Unset();
    MailTestFolder::TearDown();
  }

  // Makes the three globals and runs the start-up walk.
  void Load()
  {
    liste_addressbook = new AddressBookList;
    liste_favorite = new FavoriteList;
    liste_adresse = new AdressesList;
    liste_adresse->initialisation();
  }

  static std::string PeoplePath(const std::string& relative)
  {
    return relative.empty() ? std::string(kPeople) : std::string(kPeople) + "/" + relative;
  }

  static void Folder(const std::string& relative)
  {
    std::filesystem::create_directories(Real(PeoplePath(relative)));
  }

  // A person file at `relative` below the people folder with string
  // attributes ("name" stands for "META:name"), typed as a person file
  // unless `type` says otherwise ("" for none).
  static entry_ref Person(const std::string& relative, const std::map<std::string, std::string>& fields,
                          const char* type = "application/x-person")
  {
    std::string path = PeoplePath(relative);
    std::filesystem::create_directories(std::filesystem::path(Real(path)).parent_path());
    { std::ofstream(Real(path)) << ""; }
    BNode node(path.c_str());
    for (const auto& field : fields) {
      std::string name = "META:" + field.first;
      node.WriteAttr(name.c_str(), B_STRING_TYPE, 0, field.second.c_str(), field.second.size() + 1);
    }
    if (type[0] != 0) {
      BNodeInfo info(&node);
      info.SetType(type);
    }
    return RefOf(path);
  }

  static entry_ref RefOf(const std::string& path)
  {
    entry_ref ref;
    BEntry(path.c_str()).GetRef(&ref);
    return ref;
  }

  // The raw bytes of an attribute, or "<missing>".
  static std::string RawAttr(const std::string& path, const char* name)
  {
    BNode node(path.c_str());
    attr_info info;
    if (node.GetAttrInfo(name, &info) != B_OK)
      return "<missing>";
    std::string bytes((size_t)info.size, '\0');
    node.ReadAttr(name, info.type, 0, &bytes[0], bytes.size());
    return bytes;
  }

  static std::string TypeOf(const std::string& path)
  {
    BNode node(path.c_str());
    BNodeInfo info(&node);
    char type[256] = "";
    info.GetType(type);
    return type;
  }
};

#endif
