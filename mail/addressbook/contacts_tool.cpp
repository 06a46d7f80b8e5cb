// parlec-contacts: imports another program's address book into a book of a
// virtual root, or exports a book of it, through the import and export
// looper's own steps.
//
//   parlec-contacts import --format N ROOT FILE BOOK
//   parlec-contacts export --format N [--platform P] ROOT FILE BOOK
//
// ROOT is a real directory used as the virtual root (made when missing); the
// contacts are the person files below ROOT/boot/home/people, BOOK is a book
// path ("Main Address Book", "Work/Team"). Formats 0 to 10 and platforms 0
// to 2 as the file panel numbers them. Alerts (a duplicate question is
// answered "No") and the count of contacts made or written go to standard
// error and standard output.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "AddressBookList.h"
#include "AdressesImportExportList.h"
#include "AdressesList.h"
#include "Entry.h"
#include "FavoriteList.h"
#include "ParlecGlobals.h"
#include "ParlecImportExportAddressLooper.h"
#include "PathMapping.h"

int main(int argc, char** argv)
{
  if (argc < 2) {
    fprintf(stderr, "usage: parlec-contacts import|export --format N [--platform P] ROOT FILE BOOK\n");
    return 2;
  }
  std::string command = argv[1];
  int32 format = -1, platform = 0;
  int first = 2;
  while (argc - first > 3) {
    if (strcmp(argv[first], "--format") == 0)
      format = atoi(argv[first + 1]);
    else if (strcmp(argv[first], "--platform") == 0)
      platform = atoi(argv[first + 1]);
    else
      break;
    first += 2;
  }
  if ((command != "import" && command != "export") || argc - first != 3 || format < 0 ||
      format >= kImportExportFormats || platform < 0 || platform >= kImportExportPlatforms) {
    fprintf(stderr, "usage: parlec-contacts import|export --format N [--platform P] ROOT FILE BOOK\n");
    return 2;
  }
  namespace fs = std::filesystem;
  fs::path root = fs::absolute(argv[first]);
  fs::path file = fs::absolute(argv[first + 1]);
  const char* book = argv[first + 2];
  std::error_code error;
  fs::create_directories(root / "boot/home/people", error);
  // The file's folder is reached from inside the root through a link.
  fs::path link = root / "boot/home/contacts-files";
  fs::remove(link, error);
  fs::create_directory_symlink(file.parent_path(), link, error);
  if (error) {
    fprintf(stderr, "parlec-contacts: cannot reach %s from the root\n", file.parent_path().c_str());
    return 1;
  }
  PathMapping::SetRootForTesting(root.c_str());
  AdressesImportExportList::alerte = [](const char* text) { fprintf(stderr, "alert: %s\n", text); };

  dossier_adresses.SetTo("/boot/home/people");
  liste_addressbook = new AddressBookList;
  liste_favorite = new FavoriteList;
  liste_adresse = new AdressesList;
  liste_adresse->initialisation();

  int status = 0;
  {
    auto* steps = new ParlecImportExportAddressLooper;
    ParlecImportExportAddressLooper::envoi_notice = nullptr;
    AdressesImportExportList list;
    std::string virtual_folder = "/boot/home/contacts-files";
    auto start = std::chrono::steady_clock::now();
    if (command == "import") {
      entry_ref ref;
      std::string path = virtual_folder + "/" + file.filename().string();
      if (get_ref_for_path(path.c_str(), &ref) != B_OK) {
        fprintf(stderr, "parlec-contacts: no file %s\n", file.c_str());
        status = 1;
      } else {
        list.import_format(format, &ref);
        int32 read = list.CountItems();
        int32 made = steps->import_liste(&list, book);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        printf("%ld records read, %ld contacts made in %.3f s\n", (long)read, (long)made, seconds);
      }
    } else {
      entry_ref folder;
      steps->export_liste(&list, book);
      if (get_ref_for_path(virtual_folder.c_str(), &folder) != B_OK ||
          !list.export_format(format, &folder, file.filename().c_str(), platform)) {
        status = 1;
      } else {
        printf("%ld contacts written\n", (long)list.CountItems());
      }
    }
    steps->safe_quit();
  }
  delete liste_adresse;
  delete liste_favorite;
  delete liste_addressbook;
  dossier_adresses.Unset();
  fs::remove(link, error);
  PathMapping::SetRootForTesting(nullptr);
  return status;
}
