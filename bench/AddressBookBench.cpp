// Speed of the address book model over generated contacts in 50 books:
//
// - completion: the four searches the composer makes on each keystroke
//   (recherche_people_liste and recherche_email_liste, exact and prefix)
//   over 100,000 contacts for 1 to 4 typed characters, against the peer,
//   SQLite FTS5 prefix and exact queries on a table of the same nicknames,
//   names and addresses (addresses kept whole as one token each), in
//   memory, every answer read (BM_Fts5Completion);
// - the start-up walk (AdressesList::initialisation) over 10,000 and
//   100,000 person files, against one hand-written SQL statement reading
//   the same attributes from the attribute store's own database (a floor:
//   the least a walk over that database can cost); the walk reads on
//   several threads, so its processor time is that of the whole process;
// - the members of a group of 500 among 100,000 (ParlecGroupe, its query).
//
// The "load1" counter is the machine's one-minute load average at the end
// of each benchmark: the machine is shared, so figures are read against it.
// links: parlec_addressbook PkgConfig::SQLITE3
#include <benchmark/benchmark.h>

#include <ftw.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AddressBookList.h"
#include "AdressesList.h"
#include "AttributeBatch.h"
#include "Directory.h"
#include "FavoriteList.h"
#include "File.h"
#include "NodeInfo.h"
#include "ParlecAddress.h"
#include "ParlecGlobals.h"
#include "ParlecGroupe.h"
#include "PathMapping.h"
#include "TypeConstants.h"
#include "private/AttributeStore.h"

namespace {

const int kBooks = 50;

void Load(benchmark::State& state)
{
  double load[1] = {0};
  if (getloadavg(load, 1) == 1)
    state.counters["load1"] = load[0];
}

int RemoveOne(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

struct Contact {
  std::string nickname, name, email;
};

// Names made of syllables, so that prefixes of 1 to 4 characters spread
// over the contacts as people's names do.
std::vector<Contact> Contacts(int count)
{
  static const char* const kSyllables[] = {"ka", "ro", "mi", "an", "ne", "lu", "sa", "to", "be", "da",
                                           "el", "fi", "go", "ha", "jo", "ki", "li", "ma", "no", "pa",
                                           "ri", "si", "ta", "vi", "yo", "ze", "bru", "cla", "dre", "gri"};
  const int kCount = sizeof(kSyllables) / sizeof(kSyllables[0]);
  std::vector<Contact> contacts;
  uint32 seed = 2026;
  auto next = [&seed] {
    seed = seed * 1103515245 + 12345;
    return (seed >> 8) & 0xFFFF;
  };
  for (int i = 0; i < count; i++) {
    std::string first, last;
    for (int s = 0; s < 2 + (int)(next() % 2); s++)
      first += kSyllables[next() % kCount];
    for (int s = 0; s < 2 + (int)(next() % 3); s++)
      last += kSyllables[next() % kCount];
    Contact c;
    c.nickname = first + std::to_string(i % 97);
    c.name = first + " " + last;
    c.name[0] = (char)toupper(c.name[0]);
    c.email = first + "." + last + "@" + kSyllables[next() % kCount] + "mail.org";
    if (next() % 10 < 3)
      c.email += ", " + last + std::to_string(i) + "@work.example.com";
    contacts.push_back(c);
  }
  return contacts;
}

void WriteText(BFile* file, const char* name, const std::string& value)
{
  file->WriteAttr(name, B_STRING_TYPE, 0, value.c_str(), value.size() + 1);
}

// A virtual root with two people folders of generated person files: the
// 100,000 in /boot/home/people and 10,000 in /boot/home/small/people, each
// spread over 50 books. In the large one, 500 contacts are in "Team".
class People {
public:
  static People& Get()
  {
    static People people;
    return people;
  }

  const std::vector<Contact>& Large() const { return fLarge; }
  sqlite3* Database() const { return fDatabase; }

  // Opens `folder` as the people folder and builds the index from it.
  static void Index(const char* folder)
  {
    delete liste_adresse;
    delete liste_favorite;
    delete liste_addressbook;
    dossier_adresses.SetTo(folder);
    liste_addressbook = new AddressBookList;
    liste_favorite = new FavoriteList;
    liste_adresse = new AdressesList;
    liste_adresse->initialisation();
  }

  static void Drop()
  {
    // The tree's destructor writes the books' flags; keep the timing to the
    // index by emptying the tree first.
    delete liste_adresse;
    liste_adresse = nullptr;
    delete liste_favorite;
    liste_favorite = nullptr;
    if (liste_addressbook != nullptr)
      liste_addressbook->MakeEmpty(true);
    delete liste_addressbook;
    liste_addressbook = nullptr;
  }

private:
  People()
  {
    const char* tmp = getenv("TMPDIR");
    fRoot = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/addressbook-bench-XXXXXX";
    if (mkdtemp(&fRoot[0]) == nullptr)
      abort();
    PathMapping::SetRootForTesting(fRoot.c_str());
    fLarge = Contacts(100000);
    Write("/boot/home/people", fLarge, true);
    Write("/boot/home/small/people", std::vector<Contact>(fLarge.begin(), fLarge.begin() + 10000), false);
    // The index takes the writes in on its own thread: done here, so that
    // the first timed walk does not pay for it.
    storage_detail::attribute_store::SettleForReading(PathMapping::Root());
    std::string database = storage_detail::attribute_store::DatabasePath();
    if (sqlite3_open_v2(database.c_str(), &fDatabase, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      abort();
  }

  ~People()
  {
    Drop();
    dossier_adresses.Unset();
    sqlite3_close_v2(fDatabase);
    PathMapping::SetRootForTesting(nullptr);
    nftw(fRoot.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
  }

  static void Write(const std::string& folder, const std::vector<Contact>& contacts, bool team)
  {
    create_directory(folder.c_str(), 0755);
    for (int b = 1; b < kBooks; b++)
      create_directory((folder + "/book" + std::to_string(b)).c_str(), 0755);
    for (size_t i = 0; i < contacts.size(); i += 2000) {
      AttributeBatch batch;
      for (size_t k = i; k < i + 2000 && k < contacts.size(); k++) {
        const Contact& c = contacts[k];
        int book = (int)(k % kBooks);
        std::string path = folder + (book == 0 ? "" : "/book" + std::to_string(book)) + "/p" + std::to_string(k);
        BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
        BNodeInfo(&file).SetType(kPersonType);
        WriteText(&file, "META:nickname", c.nickname);
        WriteText(&file, "META:name", c.name);
        WriteText(&file, "META:email", c.email);
        WriteText(&file, "META:company", "Example");
        WriteText(&file, "META:city", "Lyon");
        if (team && k % 200 == 7)
          WriteText(&file, "META:group", "Friends,Team");
        else if (k % 7 == 0)
          WriteText(&file, "META:group", "Friends,Teams");
        int8 favourite = k % 1000 == 0 ? 1 : 0;
        file.WriteAttr("META:favorite", B_INT8_TYPE, 0, &favourite, 1);
      }
    }
  }

  std::string fRoot;
  std::vector<Contact> fLarge;
  sqlite3* fDatabase = nullptr;
};

// The typed texts: the first characters of the nicknames and addresses of
// 64 contacts spread over the index.
std::vector<std::string> Typed(int characters)
{
  const std::vector<Contact>& contacts = People::Get().Large();
  std::vector<std::string> texts;
  for (int i = 0; i < 64; i++) {
    const Contact& c = contacts[(size_t)i * 1543 % contacts.size()];
    const std::string& source = i % 2 == 0 ? c.nickname : c.email;
    texts.push_back(source.substr(0, (size_t)characters));
  }
  return texts;
}

void BM_Completion(benchmark::State& state)
{
  People& people = People::Get();
  (void)people;
  if (liste_adresse == nullptr || liste_adresse->CountItems() != 100000)
    People::Index("/boot/home/people");
  std::vector<std::string> texts = Typed((int)state.range(0));
  size_t turn = 0;
  int64_t answers = 0;
  for (auto _ : state) {
    const char* text = texts[turn++ % texts.size()].c_str();
    BList exact, prefix;
    ParlecAdressesSearchList mails_exact, mails_prefix;
    answers += liste_adresse->recherche_people_liste(text, &exact, true);
    answers += liste_adresse->recherche_people_liste(text, &prefix, false);
    answers += liste_adresse->recherche_email_liste(text, &mails_exact, true);
    answers += liste_adresse->recherche_email_liste(text, &mails_prefix, false);
  }
  state.counters["answers"] = benchmark::Counter((double)answers, benchmark::Counter::kAvgIterations);
  Load(state);
}

// The same contacts in an FTS5 table in memory.
class Fts {
public:
  static Fts& Get()
  {
    static Fts fts;
    return fts;
  }
  sqlite3* db = nullptr;
  sqlite3_stmt* statements[4] = {};

private:
  Fts()
  {
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db,
                 "CREATE VIRTUAL TABLE contacts USING fts5(nickname, name, email, "
                 "tokenize = \"unicode61 tokenchars '@._-'\")",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO contacts VALUES (?1, ?2, ?3)", -1, &insert, nullptr);
    for (const Contact& c : People::Get().Large()) {
      sqlite3_bind_text(insert, 1, c.nickname.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 2, c.name.c_str(), -1, SQLITE_STATIC);
      std::string addresses = c.email;
      for (char& ch : addresses)
        if (ch == ',')
          ch = ' ';
      sqlite3_bind_text(insert, 3, addresses.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const char* sql[4] = {
        "SELECT rowid, nickname FROM contacts WHERE contacts MATCH ?1",
        "SELECT rowid, nickname FROM contacts WHERE contacts MATCH ?1",
        "SELECT rowid, email FROM contacts WHERE contacts MATCH ?1",
        "SELECT rowid, email FROM contacts WHERE contacts MATCH ?1",
    };
    for (int i = 0; i < 4; i++)
      sqlite3_prepare_v2(db, sql[i], -1, &statements[i], nullptr);
  }
};

void BM_Fts5Completion(benchmark::State& state)
{
  Fts& fts = Fts::Get();
  std::vector<std::string> texts = Typed((int)state.range(0));
  size_t turn = 0;
  int64_t answers = 0;
  for (auto _ : state) {
    const std::string& text = texts[turn++ % texts.size()];
    // Quoted, so that "." and "@" stay inside the phrase.
    std::string queries[4] = {"nickname: \"" + text + "\"", "nickname: \"" + text + "\" *",
                              "email: \"" + text + "\"", "email: \"" + text + "\" *"};
    for (int i = 0; i < 4; i++) {
      sqlite3_stmt* statement = fts.statements[i];
      sqlite3_bind_text(statement, 1, queries[i].c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(statement) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
        answers++;
      }
      sqlite3_reset(statement);
    }
  }
  state.counters["answers"] = benchmark::Counter((double)answers, benchmark::Counter::kAvgIterations);
  Load(state);
}

void BM_Initialisation(benchmark::State& state)
{
  People::Get();
  const char* folder = state.range(0) == 10000 ? "/boot/home/small/people" : "/boot/home/people";
  // One walk untimed, so that both sides are timed warm: the statement's
  // own runs to find its count of iterations warm its connection.
  People::Index(folder);
  People::Drop();
  for (auto _ : state) {
    People::Index(folder);
    state.PauseTiming();
    if (liste_adresse->CountItems() != state.range(0))
      state.SkipWithError("not every contact was indexed");
    People::Drop();
    state.ResumeTiming();
  }
  Load(state);
}

// The same attributes read in one statement from the store's database:
// every row's value, or its key where the value is kept there.
void BM_SqlAttributes(benchmark::State& state)
{
  sqlite3* db = People::Get().Database();
  // Paths are stored as blobs: the folder's rows are the range between
  // "<folder>/" and "<folder>0" ('0' follows '/').
  std::string folder = state.range(0) == 10000 ? "/boot/home/small/people" : "/boot/home/people";
  std::string low = folder + "/", high = folder + "0";
  int64_t rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT n.path, a.name, a.type, a.value, a.key FROM nodes n JOIN attrs a ON a.node = n.id "
                       "WHERE n.path >= ?1 AND n.path < ?2 AND "
                       "(CAST(a.name AS TEXT) GLOB 'META:*' OR CAST(a.name AS TEXT) = 'BEOS:TYPE')",
                       -1, &statement, nullptr);
    sqlite3_bind_blob(statement, 1, low.data(), (int)low.size(), SQLITE_TRANSIENT);
    sqlite3_bind_blob(statement, 2, high.data(), (int)high.size(), SQLITE_TRANSIENT);
    rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      // A value the index keys whole is stored as a mark, the value itself
      // being the key: both are read, as the walk reads them.
      benchmark::DoNotOptimize(sqlite3_column_blob(statement, 3));
      benchmark::DoNotOptimize(sqlite3_column_blob(statement, 4));
      rows++;
    }
    sqlite3_finalize(statement);
  }
  state.counters["rows"] = (double)rows;
  Load(state);
}

void BM_GroupMembers(benchmark::State& state)
{
  People::Get();
  dossier_adresses.SetTo("/boot/home/people");
  int64_t members = 0;
  for (auto _ : state) {
    ParlecGroupe group("Team");
    members = group.CountItems();
  }
  state.counters["members"] = (double)members;
  if (members != 500)
    state.SkipWithError("the group does not have its 500 members");
  Load(state);
}

BENCHMARK(BM_Completion)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fts5Completion)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Initialisation)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_SqlAttributes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupMembers)->Unit(benchmark::kMillisecond);

}  // namespace
