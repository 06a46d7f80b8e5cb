// parlec-contacts: imports another program's address book into one of the
// user's address books, or exports a book, through the import and export
// looper's own steps.
//
//   parlec-contacts import --format N [--root DIR] FILE BOOK
//   parlec-contacts export --format N [--platform P] [--root DIR] FILE BOOK
//
// The contacts are the person files of the user's people folder (~/people);
// with --root, those of the virtual root DIR instead (DIR/boot/home/people,
// made when missing). BOOK is a book path ("Main Address Book",
// "Work/Team"); formats 0 to 10 and platforms 0 to 2 as the file panel
// numbers them. Alerts (a duplicate question is answered "No") go to
// standard error, the count of contacts made or written to standard output.
// The status is 0 when the whole file was read and every contact written,
// 1 when something could not be (the message says what: a contact that
// could not be written says why, "No space left on device"), 2 for a wrong
// command line. An import makes each contact whole or not at all, and the
// start removes what an import killed on the way left.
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
#include "Directory.h"
#include "Entry.h"
#include "FavoriteList.h"
#include "ParlecAddress.h"
#include "ParlecGlobals.h"
#include "ParlecImportExportAddressLooper.h"
#include "PathMapping.h"

namespace {

const char* const kUsage =
    "usage: parlec-contacts import|export --format N [--platform P] [--root DIR] FILE BOOK\n";

bool gAlerted = false;

}  // namespace

int main(int argc, char** argv)
{
  if (argc < 2) {
    fputs(kUsage, stderr);
    return 2;
  }
  std::string command = argv[1];
  int32 format = -1, platform = 0;
  const char* root_option = nullptr;
  int first = 2;
  while (argc - first > 2) {
    if (strcmp(argv[first], "--format") == 0)
      format = atoi(argv[first + 1]);
    else if (strcmp(argv[first], "--platform") == 0)
      platform = atoi(argv[first + 1]);
    else if (strcmp(argv[first], "--root") == 0)
      root_option = argv[first + 1];
    else
      break;
    first += 2;
  }
  if ((command != "import" && command != "export") || argc - first != 2 || format < 0 ||
      format >= kImportExportFormats || platform < 0 || platform >= kImportExportPlatforms) {
    fputs(kUsage, stderr);
    return 2;
  }
  namespace fs = std::filesystem;
  // Absolute paths outside the suite's tree name the real files, so the
  // file is reached by its own path whatever root is used.
  fs::path file = fs::absolute(argv[first]);
  const char* book = argv[first + 1];
  std::error_code error;
  if (root_option != nullptr) {
    fs::path root = fs::absolute(root_option);
    fs::create_directories(root / "boot/home/people", error);
    PathMapping::SetRootForTesting(root.c_str());
  }
  AdressesImportExportList::alerte = [](const char* text) {
    gAlerted = true;
    fprintf(stderr, "alert: %s\n", text);
  };

  BDirectory people("/boot/home");
  if (people.InitCheck() == B_OK && !BEntry("/boot/home/people").Exists())
    people.CreateDirectory("people", nullptr);
  dossier_adresses.SetTo("/boot/home/people");
  BDirectory book_folder;
  if (dossier_adresses.InitCheck() != B_OK) {
    fprintf(stderr, "parlec-contacts: the people folder %s cannot be opened\n",
            PathMapping::ToReal("/boot/home/people").c_str());
    return 1;
  }
  if (parlec_book_folder(book, &book_folder) != B_OK) {
    fprintf(stderr, "parlec-contacts: there is no address book \"%s\" in %s\n", book,
            PathMapping::ToReal("/boot/home/people").c_str());
    dossier_adresses.Unset();
    return 1;
  }
  liste_addressbook = new AddressBookList;
  liste_favorite = new FavoriteList;
  liste_adresse = new AdressesList;
  liste_adresse->initialisation();

  int status = 0;
  {
    auto* steps = new ParlecImportExportAddressLooper;
    ParlecImportExportAddressLooper::envoi_notice = nullptr;
    AdressesImportExportList list;
    auto start = std::chrono::steady_clock::now();
    if (command == "import") {
      entry_ref ref;
      if (!fs::is_regular_file(file, error) || get_ref_for_path(file.c_str(), &ref) != B_OK) {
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
      std::string parent = file.parent_path().string();
      if (get_ref_for_path(parent.c_str(), &folder) != B_OK ||
          !list.export_format(format, &folder, file.filename().c_str(), platform)) {
        fprintf(stderr, "parlec-contacts: %s cannot be written\n", file.c_str());
        status = 1;
      } else {
        printf("%ld contacts written\n", (long)list.CountItems());
      }
    }
    steps->safe_quit();
  }
  if (gAlerted)
    status = 1;
  delete liste_adresse;
  delete liste_favorite;
  delete liste_addressbook;
  dossier_adresses.Unset();
  if (root_option != nullptr)
    PathMapping::SetRootForTesting(nullptr);
  return status;
}
