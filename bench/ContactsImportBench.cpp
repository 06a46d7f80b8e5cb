// Speed of the address book's import:
//
// - parsing a generated file of 10,000 vCards (3.0: FN, N, one to three
//   EMAIL, ORG, TITLE, TEL, ADR, a small PHOTO on every tenth) into records,
//   against python3-vobject's readComponents reading the same file
//   (BM_ParseVCards);
// - parsing a generated 10,000-row file of comma-separated values (the
//   90 columns of an Outlook export, some values quoted) into records,
//   against Python's csv module reading the same file (BM_ParseCsv);
// - the whole import of those 10,000 cards (person files, index, notice)
//   into a book of a people folder that holds 100,000 contacts
//   (BM_ImportIntoLargeBook, one iteration).
//
// The peers run once per benchmark in a child process, timed by themselves
// (best of three); "peer_s" is their time and "ratio" ours divided by
// theirs. "load1" is the machine's one-minute load average at the end.
// links: parlec_addressbook
#include <benchmark/benchmark.h>

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "AddressBookList.h"
#include "AdressesImportExportList.h"
#include "AdressesList.h"
#include "AttributeBatch.h"
#include "FavoriteList.h"
#include "File.h"
#include "NodeInfo.h"
#include "ParlecGlobals.h"
#include "ParlecImportExportAddressLooper.h"
#include "PathMapping.h"
#include "TypeConstants.h"

namespace {

// The counter is left out when getloadavg yields no sample, so a missing load1 is not mistaken for
// an idle machine.
void Load(benchmark::State& state)
{
  double load[1] = {0};
  if (getloadavg(load, 1) == 1)
    state.counters["load1"] = load[0];
}

// Callback for nftw. A non-zero result ends the walk, so the first entry that cannot be removed
// leaves the rest in place.
int RemoveOne(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

// Makes the scratch folder on the first call and returns the same one afterwards. The card file,
// the table, the peer script and the large book's root all live under it, so one removal at exit
// covers them.
std::string Folder()
{
  static std::string folder;
  if (folder.empty()) {
    // A relative TMPDIR is ignored in favour of /tmp, so the path stays absolute.
    const char* tmp = getenv("TMPDIR");
    folder = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/contacts-bench-XXXXXX";
    // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer.
    if (mkdtemp(&folder[0]) == nullptr)
      abort();
    // Registered after the static string is constructed, so the handler runs before that string is
    // destroyed. FTW_DEPTH visits a folder's contents before the folder, which remove() needs
    // because it deletes only empty folders; FTW_PHYS keeps the walk from following symbolic
    // links.
    atexit([] { nftw(folder.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS); });
  }
  return folder;
}

// Builds a repeatable "First last" name. It holds exactly one space, where the file writers split
// it, and ends in the index, so two indexes never share a name.
std::string Name(int i)
{
  static const char* const kSyllables[] = {"ka", "ro", "mi", "an", "ne", "lu", "sa", "to", "be", "da",
                                           "el", "fi", "go", "ha", "jo", "ki", "li", "ma", "no", "pa"};
  std::string name;
  // Reads the index as three base-20 digits, lowest first. For 27 they are 7, 1 and 0, giving
  // "Toroka"; 27 / 7 = 3 then picks "an", so the whole name is "Toroka anson27". First names alone
  // repeat after 8,000.
  for (int n = i, k = 0; k < 3; k++, n /= 20)
    name += kSyllables[n % 20];
  name[0] = (char)toupper(name[0]);
  return name + " " + kSyllables[(i / 7) % 20] + "son" + std::to_string(i);
}

// Writes the cards on the first call only; later calls return the path. The stream closes at the
// end of the if block, so the data is flushed before a caller reads the file.
const std::string& VCardFile()
{
  static std::string path;
  if (path.empty()) {
    path = Folder() + "/cards.vcf";
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 10000; i++) {
      std::string name = Name(i);
      out << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" << name.substr(name.find(' ') + 1) << ";"
          << name.substr(0, name.find(' ')) << ";;;\r\nFN:" << name << "\r\n";
      // Card i gets i % 3 + 1 addresses, the first marked PREF: card 5 has p5.0, p5.1 and p5.2.
      for (int e = 0; e <= i % 3; e++)
        out << "EMAIL;TYPE=INTERNET" << (e == 0 ? ",PREF" : "") << ":p" << i << "." << e << "@example.org\r\n";
      // The comma in the company name is escaped with a backslash, as vCard text requires, while
      // the bare semicolon separates the company from its unit.
      out << "ORG:Company " << i % 300 << "\\, Ltd.;Sales\r\nTITLE:Manager\r\nTEL;TYPE=WORK,VOICE:+1 555 "
          << 1000 + i << "\r\nADR;TYPE=WORK:;;" << i << " Main Street;Town;ST;" << 10000 + i << ";Land\r\n";
      if (i % 10 == 0)
        out << "PHOTO;ENCODING=b;TYPE=GIF:R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=\r\n";
      out << "END:VCARD\r\n";
    }
  }
  return path;
}

// Written once, like the cards. The heading row comes on top of the 10,000 contacts, which is why
// the peer script expects 10,001 rows and the import 10,000 records.
const std::string& CsvFile()
{
  static std::string path;
  if (path.empty()) {
    path = Folder() + "/contacts.csv";
    std::ofstream out(path, std::ios::binary);
    for (int n = 1; n <= 90; n++)
      out << (n > 1 ? "," : "") << "\"Column " << n << "\"";
    out << "\r\n";
    for (int i = 0; i < 10000; i++) {
      std::string name = Name(i);
      for (int n = 1; n <= 90; n++) {
        if (n > 1)
          out << ",";
        // Column 5 holds a comma and column 8 a line break, both inside quotes, so a parser that
        // splits on bare commas or line ends miscounts. Column 57 must be tested before the n % 3
        // rule, because 57 is a multiple of 3 and would otherwise get "v57". Columns matching no
        // test stay empty, such as 7.
        if (n == 2)
          out << name.substr(0, name.find(' '));
        else if (n == 4)
          out << name.substr(name.find(' ') + 1);
        else if (n == 5)
          out << "\"Company " << i % 300 << ", Ltd.\"";
        else if (n == 8)
          out << "\"" << i << " Main Street\nFloor 2\"";
        else if (n == 57)
          out << "p" << i << "@example.org";
        else if (n % 3 == 0)
          out << "v" << n;
      }
      out << "\r\n";
    }
  }
  return path;
}

std::string ReadAll(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The peer's best time of three in seconds, -1 when it could not run.
double PeerSeconds(const char* script, const std::string& file)
{
  std::string path = Folder() + "/peer.py";
  // The temporary stream is destroyed at the end of this statement, so the script is complete on
  // disk before Python starts.
  std::ofstream(path) << script;
  std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  FILE* pipe = popen((python + " " + path + " " + file).c_str(), "r");
  if (pipe == nullptr)
    return -1;
  double seconds = -1;
  // popen succeeds even when the shell cannot start Python or the script stops on a missing
  // module. Nothing is then printed, and the failed read is what reveals it.
  if (fscanf(pipe, "%lf", &seconds) != 1)
    seconds = -1;
  pclose(pipe);
  return seconds;
}

// A ratio below 1 means the import code is faster. Without a valid peer time the ratio is omitted
// and peer_s shows -1.
void Report(benchmark::State& state, double ours, double peer)
{
  state.counters["peer_s"] = peer;
  if (peer > 0)
    state.counters["ratio"] = ours / peer;
  Load(state);
}

// The file is read before the loop and the peer runs after it, so neither disk reading nor the
// child process falls into the measured time.
void BM_ParseVCards(benchmark::State& state)
{
  AdressesImportExportList::alerte = [](const char*) {};
  std::string text = ReadAll(VCardFile());
  double best = 1e9;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    AdressesImportExportList list;
    list.import_data(10, text.data(), text.size(), "cards.vcf");
    if (list.CountItems() != 10000)
      state.SkipWithError("cards lost");
    // Taken while the list still exists, so freeing the records is not part of this figure, though
    // it is part of the time the library reports.
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  // readComponents is a generator, so the cards are parsed as the loop consumes them. The script
  // prints -1 on a wrong count, which drops the ratio.
  const char* peer =
      "import sys, time, vobject\n"
      "text = open(sys.argv[1], encoding='utf-8').read()\n"
      "best = 1e9\n"
      "for _ in range(3):\n"
      "    t = time.perf_counter(); n = 0\n"
      "    for card in vobject.readComponents(text):\n"
      "        card.fn.value; card.email.value; n += 1\n"
      "    best = min(best, time.perf_counter() - t)\n"
      "print(best if n == 10000 else -1)\n";
  Report(state, best, PeerSeconds(peer, VCardFile()));
}
BENCHMARK(BM_ParseVCards)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ParseCsv(benchmark::State& state)
{
  AdressesImportExportList::alerte = [](const char*) {};
  std::string text = ReadAll(CsvFile());
  double best = 1e9;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    AdressesImportExportList list;
    list.import_data(7, text.data(), text.size(), "contacts.csv");
    if (list.CountItems() != 10000)
      state.SkipWithError("rows lost");
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  const char* peer =
      "import csv, sys, time\n"
      "best = 1e9\n"
      "for _ in range(3):\n"
      "    t = time.perf_counter()\n"
      "    with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
      "        rows = list(csv.reader(f))\n"
      "    best = min(best, time.perf_counter() - t)\n"
      "print(best if len(rows) == 10001 else -1)\n";
  Report(state, best, PeerSeconds(peer, CsvFile()));
}
BENCHMARK(BM_ParseCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportIntoLargeBook(benchmark::State& state)
{
  // Alerts go to stderr here instead of being swallowed, so a complaint during the long import can
  // be seen.
  AdressesImportExportList::alerte = [](const char* text) { fprintf(stderr, "alert: %s\n", text); };
  ParlecImportExportAddressLooper::envoi_notice = nullptr;
  std::string text = ReadAll(VCardFile());
  std::string root = Folder() + "/root";
  mkdir(root.c_str(), 0755);
  // Set before the first /boot path is used, so that the people folder lands in the scratch
  // folder.
  PathMapping::SetRootForTesting(root.c_str());
  create_directory("/boot/home/people/Imported", 0755);
  // 100,000 contacts in 50 books.
  for (int i = 0; i < 100000; i += 2000) {
    AttributeBatch batch;
    for (int k = i; k < i + 2000; k++) {
      std::string folder = "/boot/home/people/book" + std::to_string(k % 50);
      // The first 50 values of k meet each book once, so every folder exists before its first file
      // is created. Each book ends up with 2,000 contacts.
      if (k < 50)
        create_directory(folder.c_str(), 0755);
      BFile file((folder + "/p" + std::to_string(k)).c_str(), B_READ_WRITE | B_CREATE_FILE);
      // Indexes from 20,000 up and the "q" prefix keep names and addresses apart from the imported
      // cards, which use 0 to 9,999 and "p".
      std::string name = Name(k + 20000), email = "q" + std::to_string(k) + "@example.org";
      file.WriteAttr("META:name", B_STRING_TYPE, 0, name.c_str(), name.size() + 1);
      file.WriteAttr("META:nickname", B_STRING_TYPE, 0, name.c_str(), name.size() + 1);
      file.WriteAttr("META:email", B_STRING_TYPE, 0, email.c_str(), email.size() + 1);
      BNodeInfo(&file).SetType("application/x-person");
    }
  }
  dossier_adresses.SetTo("/boot/home/people");
  liste_addressbook = new AddressBookList;
  liste_favorite = new FavoriteList;
  liste_adresse = new AdressesList;
  // All of this setup stands before the loop and is therefore not timed.
  liste_adresse->initialisation();
  auto* looper = new ParlecImportExportAddressLooper;
  for (auto _ : state) {
    AdressesImportExportList list;
    list.import_data(10, text.data(), text.size(), "cards.vcf");
    int32 made = looper->import_liste(&list, "Imported");
    if (made != 10000)
      state.SkipWithError("contacts lost");
  }
  // The looper is told to quit before the global lists are deleted and their pointers cleared.
  looper->safe_quit();
  state.counters["contacts_before"] = 100000;
  delete liste_adresse;
  liste_adresse = nullptr;
  delete liste_favorite;
  liste_favorite = nullptr;
  liste_addressbook->MakeEmpty(true);
  delete liste_addressbook;
  liste_addressbook = nullptr;
  dossier_adresses.Unset();
  PathMapping::SetRootForTesting(nullptr);
  Load(state);
}
// The single fixed iteration matters: a second pass would import into a book already holding the
// same 10,000 cards, and letting the library choose the count could rerun the costly setup.
BENCHMARK(BM_ImportIntoLargeBook)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
