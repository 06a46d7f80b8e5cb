// Speed of the filter engine and of the filters file:
//
// - BM_FilterRequest: one 'mare' (a manual run) over 10,000 messages already
//   in "in" (2 to 20 KB, five of 1 MB), with 20 rules of 1 to 5 conditions
//   (contains, starts with, a regular expression, a date, a size, an address
//   book, a group; the tenth rule with a body test) whose actions set the
//   status, the label or file the message into "Work" (the filed ones are
//   put back between iterations, outside the timing);
// - BM_SieveFilter: the peer, dovecot's sieve-filter, with the same rules
//   written as a Sieve script over the same messages as a maildir, run as a
//   program (a dry run: it evaluates every rule on every message and stores
//   nothing);
// - BM_LoadRules / BM_SaveRules: the filters file with 1,000 rules.
//
// The "load1" counter is the machine's one-minute load average at the end
// of each benchmark: the machine is shared, so figures are read against it.
// links: parlec_filters
#include <benchmark/benchmark.h>

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "AddressBookList.h"
#include "AdressesList.h"
#include "Directory.h"
#include "FavoriteList.h"
#include "Node.h"
#include "NodeInfo.h"
#include "ParlecArchive.h"
#include "ParlecFiltersList.h"
#include "ParlecFiltersLooper.h"
#include "ParlecFolderViews.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecMail.h"
#include "ParlecMailLooper.h"
#include "Path.h"
#include "PathMapping.h"
#include "Preferences.h"
#include "TypeConstants.h"

namespace {

// The share of large messages hangs on this count: one in every 2,000 is made 1 MB, which gives
// five for 10,000.
const int kMessages = 10000;
const int kSenders = 200;
// Contact i has the address of sender i * 3, so the highest is sender 147. Keep 3 * kContacts
// within kSenders, or some contacts never write a message and the book and group tests match less
// often.
const int kContacts = 50;

void Load(benchmark::State& state)
{
  // getloadavg returns the number of samples it filled in, so on failure the counter is left out
  // instead of showing a false 0.
  double load[1] = {0};
  if (getloadavg(load, 1) == 1)
    state.counters["load1"] = load[0];
}

// Callback for nftw. remove() takes both files and empty folders, and a result other than 0 would
// end the walk.
int RemoveOne(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

std::string Sender(int n) { return "sender" + std::to_string(n) + "@mail" + std::to_string(n % 7) + ".example"; }

// The condition kinds of the rules, in turn.
enum Kind { kContains, kStarts, kRegexp, kDate, kSize, kBook, kGroup, kKinds };

// The mail world the benchmarks share: a scratch root holding the messages twice, once as the
// engine's "in" folder and once as a maildir, and the rules twice, as FilterDescription objects
// and as Sieve text. Each pair is written from the same values in the same step, so a change to
// one side must be made to the other, or the two benchmarks no longer measure the same work.
struct World {
  std::string root;
  std::string maildir;  // the same messages for sieve-filter
  std::vector<entry_ref> refs;
  std::vector<FilterDescription> rules;
  std::string sieve;

  // The order matters: the root is mapped before any "/boot" path is used, the folders exist
  // before files are written into them, and Rules() fills the vector before it is copied into
  // liste_filtres.
  World()
  {
    root = "/tmp/filters-bench-XXXXXX";
    // mkdtemp replaces the X's in place, so root holds the real folder name from here on.
    if (mkdtemp(&root[0]) == nullptr)
      abort();
    PathMapping::SetRootForTesting(root.c_str());
    // The standard library knows nothing of the mapping, so it gets the real path under the
    // scratch root, while the kit classes below get "/boot/...".
    std::string real = root + "/boot";
    for (const char* folder : {"home/mail/in", "home/mail/Work", "home/people/Customers",
                               "home/config/settings/Vandoral/Parlec"})
      std::filesystem::create_directories(real + "/" + folder);
    maildir = root + "/maildir";
    for (const char* sub : {"new", "cur", "tmp"})
      std::filesystem::create_directories(maildir + "/" + sub);
    dossier_settings.SetTo("/boot/home/config/settings/Vandoral/Parlec");
    dossier_files.SetTo("/boot/home/mail");
    dossier_adresses.SetTo("/boot/home/people");
    preferences = new Preferences;
    liste_hierarchique = new ParlecHierarchieList;
    liste_hierarchique->ajouter("in", 0);
    liste_hierarchique->ajouter("Work", 0);
    Contacts();
    Messages();
    Rules();
    liste_filtres = new ParlecFiltersList;
    for (const FilterDescription& rule : rules)
      liste_filtres->AddItem(rule);
  }

  void Contacts()
  {
    for (int i = 0; i < kContacts; i++) {
      std::string path = "/boot/home/people/Customers/c" + std::to_string(i);
      // BNode opens an existing file and does not create one, so an empty file is made first,
      // through its real path.
      std::ofstream(PathMapping::ToReal(path)) << "";
      BNode node(path.c_str());
      std::string email = Sender(i * 3);
      std::string group = i % 2 == 0 ? "VIP" : "Other";
      // The size counts the closing null, as is usual for string attributes.
      node.WriteAttr("META:email", B_STRING_TYPE, 0, email.c_str(), email.size() + 1);
      node.WriteAttr("META:group", B_STRING_TYPE, 0, group.c_str(), group.size() + 1);
      BNodeInfo(&node).SetType("application/x-person");
    }
    liste_addressbook = new AddressBookList;
    liste_favorite = new FavoriteList;
    liste_adresse = new AdressesList;
    liste_adresse->initialisation();
  }

  void Messages()
  {
    // A fixed seed, so that runs can be compared with each other.
    std::mt19937 random(87);
    const char* words[] = {"invoice", "order", "meeting", "report", "urgent", "lunch", "news", "hello"};
    for (int i = 0; i < kMessages; i++) {
      std::string subject = std::string(i % 4 == 0 ? "Re: " : "") + words[random() % 8] + " " +
                            words[random() % 8] + " " + std::to_string(i);
      // Rules that file look for "urgent " with the space. In about 49 of 50 subjects with the
      // word, its first occurrence becomes "urgently", which that test does not match, so few
      // messages are moved and put back.
      if (random() % 50 != 0 && subject.find("urgent") != std::string::npos)
        subject.replace(subject.find("urgent"), 6, "urgently");  // few really urgent
      int day = 1 + (int)(random() % 28);
      char date[64];
      snprintf(date, sizeof date, "%s, %02d Mar 20%02d 10:%02d:00 +0000", "Mon", day,
               18 + (int)(random() % 8), (int)(random() % 60));
      std::string text = "From: Person <" + Sender((int)(random() % kSenders)) + ">\r\n" +
                         "To: me@home.example\r\nSubject: " + subject + "\r\nDate: " + date +
                         "\r\nMessage-ID: <b" + std::to_string(i) + "@bench.example>\r\n\r\n";
      // Messages 7, 2007, 4007, 6007 and 8007 get 1 MB, the others 2,048 to 20,479 bytes. The loop
      // below adds whole lines, so a text can run over by part of a line.
      size_t size = i % 2000 == 7 ? 1024 * 1024 : 2048 + random() % (18 * 1024);
      std::string line = "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do.\r\n";
      while (text.size() < size)
        text += (random() % 500 == 0) ? "the needle is here\r\n" : line;
      std::string name = "m" + std::to_string(i);
      std::string path = "/boot/home/mail/in/" + name;
      std::ofstream(PathMapping::ToReal(path), std::ios::binary) << text;
      // The maildir form of a name in "cur": the part after ":2," lists the flags, and here there
      // are none.
      std::ofstream(maildir + "/cur/" + std::to_string(1000000 + i) + ".M" + std::to_string(i) +
                        ".bench:2,",
                    std::ios::binary)
          << text;
      entry_ref ref;
      BEntry(path.c_str()).GetRef(&ref);
      ParlecMail mail(&ref);
      mail.re_parse(true);
      mail.set_status(1);
      refs.push_back(ref);
    }
  }

  // 20 rules and the same rules as a Sieve script.
  void Rules()
  {
    std::string vip, book;
    for (int i = 0; i < kContacts; i++) {
      std::string address = "\"" + Sender(i * 3) + "\"";
      book += (book.empty() ? "" : ", ") + address;
      if (i % 2 == 0)
        vip += (vip.empty() ? "" : ", ") + address;
    }
    // Sieve extensions must be named before use, so a test or action of a new kind below may need
    // its extension added here.
    sieve = "require [\"fileinto\", \"imap4flags\", \"regex\", \"date\", \"relational\", \"body\"];\n";
    int kind = 0;
    // Rule r gets 1 + r % 5 conditions, 60 in all, and r % 3 picks its action: 0 the status, 1 the
    // label, 2 filing.
    for (int r = 0; r < 20; r++) {
      FilterDescription rule(("rule " + std::to_string(r)).c_str());
      // The script has no stop command either, so each of its 20 "if" blocks is evaluated for
      // every message.
      rule.stop = 0;
      std::vector<std::string> tests;
      int count = 1 + r % 5;
      bool filing = r % 3 == 2;
      for (int c = 0; c < count; c++) {
        std::string test;
        if (filing && c == 0) {
          rule.add_filter(kFilterSubject, kTestContains, 0, "urgent ");
          test = "header :contains \"subject\" \"urgent \"";
        } else if (r == 9 && c == count - 1) {
          rule.add_filter(kFilterBody, kTestContains, 0, "needle");
          test = "body :raw :contains \"needle\"";
        } else {
          // The counter runs on from rule to rule and moves only when this switch is reached, so
          // the seven kinds are spread over the rules whatever their lengths.
          switch (kind++ % kKinds) {
            case kContains:
              rule.add_filter(kFilterSubject, kTestContains, 0, "invoice");
              test = "header :contains \"subject\" \"invoice\"";
              break;
            case kStarts:
              rule.add_filter(kFilterFrom, kTestStartsWith, 0, "Person <sender1");
              // Sieve has no "starts with" test, so a wildcard pattern ending in * takes its
              // place.
              test = "header :matches \"from\" \"Person <sender1*\"";
              break;
            case kRegexp:
              // Matches a quarter of the messages: those with i % 4 == 0 start with "Re: ", and
              // every subject ends in its number.
              rule.add_filter(kFilterSubject, kTestMatches, 0, "^Re: .*[0-9]$");
              test = "header :regex \"subject\" \"^Re: .*[0-9]$\"";
              break;
            case kDate:
              rule.add_filter(kFilterDate, kTestAfter, 0, "01/01/2022");
              // The date part is text in the form year-month-day, so comparing it as text also
              // orders it by time. The messages lie in March of 2018 to 2025, so about half pass.
              test = "date :value \"gt\" \"date\" \"date\" \"2022-01-01\"";
              break;
            case kSize:
              rule.add_filter(kFilterSize, kTestGreater, 0, "15");
              // 15K is 15,360 bytes, which a little over a quarter of the messages exceed.
              test = "size :over 15K";
              break;
            case kBook:
              rule.add_filter(kFilterFrom, kTestInBook, 0, "Customers");
              // The script cannot look into the address book, so the contacts' addresses are
              // written out in the test.
              test = "address :is \"from\" [" + book + "]";
              break;
            case kGroup:
              rule.add_filter(kFilterFrom, kTestInGroup, 0, "VIP");
              test = "address :is \"from\" [" + vip + "]";
              break;
          }
        }
        tests.push_back(test);
      }
      // The last two conditions of a rule of four or more are joined by "or".
      std::string condition;
      if (count >= 4) {
        // With four conditions, conditions[2] carries the "or", and the script reads
        // anyof(allof(t0, t1, t2), t3).
        rule.conditions[(size_t)count - 2].operateur = 1;
        std::string first = "allof(";
        for (int c = 0; c < count - 1; c++)
          first += (c ? ", " : "") + tests[(size_t)c];
        condition = "anyof(" + first + "), " + tests[(size_t)count - 1] + ")";
      } else {
        condition = "allof(";
        for (int c = 0; c < count; c++)
          condition += (c ? ", " : "") + tests[(size_t)c];
        condition += ")";
      }
      std::string action;
      if (r % 3 == 0) {
        rule.actions.status = 1;
        rule.actions.status_v = 1;
        // Escaped twice: the C++ literal puts \\Seen into the script, which Sieve reads as the
        // flag \Seen.
        action = "addflag \"\\\\Seen\";";
      } else if (r % 3 == 1) {
        rule.actions.label = 1;
        rule.actions.label_v = (int8)(r % 8);
        action = "addflag \"$label" + std::to_string(r % 8) + "\";";
      } else {
        rule.actions.archiver = 1;
        rule.actions.archiver_d = "Work";
        rule.actions.archiver_l = 0;
        action = "fileinto \"Work\";";
      }
      sieve += "if " + condition + " {\n  " + action + "\n}\n";
      rules.push_back(rule);
    }
  }

  // Puts what the rules filed back into "in".
  void PutBack()
  {
    // The names are collected first and the messages moved afterwards, so the folder does not
    // change while it is being read.
    BDirectory work("/boot/home/mail/Work");
    entry_ref ref;
    std::vector<entry_ref> filed;
    while (work.GetNextRef(&ref) == B_OK)
      filed.push_back(ref);
    // The call hands back an object that the caller must delete.
    for (const entry_ref& one : filed)
      delete archiveur.archive_vers(one, "in", false, false, nullptr, false, false);
    // Read anew from the folder, so that the next request names the messages as they now stand in
    // "in".
    refs.clear();
    BDirectory in("/boot/home/mail/in");
    while (in.GetNextRef(&ref) == B_OK)
      refs.push_back(ref);
  }
};

// Global because an atexit handler takes no argument. It stays empty until the world is made, and
// then nothing is removed.
std::string gRoot;

void RemoveRoot()
{
  // FTW_DEPTH visits a folder after its contents, so it is empty when removed; FTW_PHYS keeps the
  // walk from following symbolic links out of the scratch folder.
  if (!gRoot.empty())
    nftw(gRoot.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

// Made once and kept to the end: only its scratch folder is removed at exit,
// after the loopers are gone.
World& TheWorld()
{
  // The first benchmark to call this pays for the setup, so each one calls it before its timed
  // loop.
  static World* world = [] {
    World* made = new World;
    gRoot = made->root;
    atexit(RemoveRoot);
    return made;
  }();
  return *world;
}

// Sends all messages in one request to the engine's looper and waits until it has been handled.
// Building the request is part of the time.
void BM_FilterRequest(benchmark::State& state)
{
  World& world = TheWorld();
  auto* engine = new ParlecFiltersLooper;
  for (auto _ : state) {
    BMessage request(kParlecMailReceived);
    for (const entry_ref& ref : world.refs) {
      request.AddRef("ref", &ref);
      request.AddInt32("affiche", 0);
      request.AddInt32("manual", 1);
    }
    BMessage reply;
    BMessenger(engine).SendMessage(&request, (BHandler*)nullptr);
    // The first send does not wait. A looper takes its messages in order, so the reply to this
    // second one comes only after the request has been dealt with.
    BMessage ping('ping');
    BMessenger(engine).SendMessage(&ping, &reply);
    state.PauseTiming();
    world.PutBack();
    state.ResumeTiming();
  }
  // Quit() needs the looper locked and also deletes it, so no delete follows.
  engine->Lock();
  engine->Quit();
  state.counters["messages"] = (double)world.refs.size();
  Load(state);
}
// Real time, because the work is done in the looper's thread and would not show in this thread's
// CPU time.
BENCHMARK(BM_FilterRequest)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SieveFilter(benchmark::State& state)
{
  World& world = TheWorld();
  std::string folder = world.root + "/sieve";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/rules.sieve") << world.sieve;
  // sieve-filter reads mail as a user other than root: "nobody" when the
  // benchmark runs as root.
  std::string user = "nobody", group = "nogroup";
  if (getuid() == 0) {
    // mkdtemp makes the folder for its owner alone, so without this "nobody" could not reach the
    // maildir inside it.
    chmod(world.root.c_str(), 0755);
    system(("chown -R nobody:nogroup " + world.maildir).c_str());
  } else {
    user = getenv("USER") != nullptr ? getenv("USER") : "nobody";
    group = user;
  }
  std::ofstream(folder + "/dovecot.conf") << "mail_location = maildir:" << world.maildir << "\n"
                                          << "base_dir = " << folder << "\n"
                                          << "log_path = " << folder << "/log\n"
                                          << "mail_uid = " << user << "\nmail_gid = " << group << "\n";
  // Without the -e option sieve-filter only reports what it would do, so each iteration finds the
  // same maildir.
  std::string command = "sieve-filter -c " + folder + "/dovecot.conf -o mail_location=maildir:" +
                        world.maildir + " " + folder + "/rules.sieve INBOX > " + folder +
                        "/out 2>&1";
  if (system("command -v sieve-filter > /dev/null") != 0) {
    state.SkipWithError("sieve-filter is not installed (tools/setup installs dovecot-sieve)");
    return;
  }
  for (auto _ : state) {
    if (system(command.c_str()) != 0) {
      state.SkipWithError(("sieve-filter failed: see " + folder + "/out").c_str());
      // SkipWithError does not leave the loop by itself.
      break;
    }
  }
  state.counters["messages"] = kMessages;
  Load(state);
}
BENCHMARK(BM_SieveFilter)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A rule with 1 to 5 subject conditions and two actions; 1,000 of them in a row hold 3,000
// conditions.
FilterDescription Typical(int i)
{
  FilterDescription rule(("rule " + std::to_string(i)).c_str());
  for (int c = 0; c < 1 + i % 5; c++)
    rule.add_filter(kFilterSubject, kTestContains, 0, ("word " + std::to_string(c)).c_str());
  rule.actions.archiver = 1;
  rule.actions.archiver_d = "Work";
  rule.actions.label = 1;
  rule.actions.label_v = 3;
  return rule;
}

void BM_SaveRules(benchmark::State& state)
{
  // Called for its effects: it maps "/boot" into the scratch folder and sets the folder globals
  // before the list is used.
  TheWorld();
  ParlecFiltersList list;
  // Drops whatever the constructor may have put in, so that exactly 1,000 rules are saved.
  list.MakeEmpty();
  for (int i = 0; i < 1000; i++)
    list.AddItem(Typical(i));
  for (auto _ : state)
    list.sauve_liste();
  Load(state);
}
BENCHMARK(BM_SaveRules)->Unit(benchmark::kMillisecond);

void BM_LoadRules(benchmark::State& state)
{
  TheWorld();
  ParlecFiltersList list;
  list.MakeEmpty();
  for (int i = 0; i < 1000; i++)
    list.AddItem(Typical(i));
  // Saved once outside the timing, so that there is a file to load.
  list.sauve_liste();
  for (auto _ : state) {
    // Emptied in each pass, so that the count checked after the loop is that of the last load
    // alone.
    list.MakeEmpty();
    list.charge_liste();
    benchmark::DoNotOptimize(list.CountItems());
  }
  if (list.CountItems() != 1000)
    state.SkipWithError("the rules did not load");
  Load(state);
}
BENCHMARK(BM_LoadRules)->Unit(benchmark::kMillisecond);

}  // namespace
