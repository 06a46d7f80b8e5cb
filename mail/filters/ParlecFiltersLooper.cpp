// The filter engine: selection and folding of rules, the condition tests and
// the actions of a rule.
#include "ParlecFiltersLooper.h"

#include <regex.h>
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "AddressBookLock.h"
#include "AdressesList.h"
#include "ParlecAdressBookList.h"
#include "Directory.h"
#include "MailList.h"
#include "ParlecAddress.h"
#include "ParlecArchive.h"
#include "ParlecFolderViews.h"
#include "ParlecGlobals.h"
#include "ParlecLogWindow.h"
#include "ParlecMail.h"
#include "ParlecMailLooper.h"
#include "Path.h"
#include "PlaySound.h"
#include "QVAlert.h"
#include "Roster.h"
#include "Application.h"
#include "ParlecSmallWindows.h"
#include "PathMapping.h"
#include "Preferences.h"
#include "ShownPath.h"

namespace {

// Runs the filter rules over messages and carries out the actions of those that match. A request
// passes from MessageReceived to Filter and, message by message, to execute_filtres, which tests
// the conditions of each selected rule, folds the outcomes and calls Act. fFields caches the
// fields of one message until a rule acts on it, and fExpressions the compiled expressions of one
// request. Clock, alerts, printing, viewer and launching go through the callbacks in gServices.
// parlec_filters_start sets up alert callbacks, rule list and hooks before it makes the looper;
// parlec_filters_stop clears the hooks and deletes the list.
ParlecFiltersServices DefaultServices()
{
  ParlecFiltersServices services;
  services.now = [] { return time(nullptr); };
  return services;
}

// Read without a lock by the looper and by the alert threads, so the callbacks are to be set
// before the looper runs.
ParlecFiltersServices gServices = DefaultServices();

// The alert settings of one rule, copied for its alert thread.
struct AlertCopy {
  bool picture = false, sound = false, text = false;
  std::string picture_path, sound_path, text_value;
};

// Null and empty paths answer false before a BEntry is made of them.
bool EntryExists(const char* path)
{
  return path != nullptr && path[0] != '\0' && BEntry(path).Exists();
}

// Whether the message was made by an automatic action (ours or anyone's):
// an "Auto-Submitted" field other than "no".
bool AutoSubmitted(const String& header)
{
  const char* text = header.Text();
  const char* at = text;
  while ((at = strcasestr(at, "auto-submitted:")) != nullptr) {
    // A hit counts at the start of a line alone: "X-Auto-Submitted:" or the same words inside a
    // subject are passed over.
    if (at == text || at[-1] == '\n') {
      const char* value = at + strlen("auto-submitted:");
      while (*value == ' ' || *value == '\t')
        value++;
      // "no" must stand as a whole word: "no" and "no; x" are not automatic, "none" and "no-x"
      // are. The comparison comes first, so value[2] is read only after two letters were matched
      // and stays within the text.
      if (strncasecmp(value, "no", 2) != 0 || isalnum((unsigned char)value[2]) || value[2] == '-')
        return true;
    }
    // Moves one character past the start of this hit, or strcasestr would find it again without
    // end.
    at++;
  }
  return false;
}

// The record of automatic replies: one line "day<TAB>rule<TAB>address" per
// reply sent today, in the settings folder, so that a sender gets at most
// one automatic reply per rule and day.
std::mutex gRepliesLock;

// Empty when there is no settings folder; ReplyAllowed then allows the reply and keeps no record.
std::string RepliesPath()
{
  const std::string& folder = dossier_settings.VirtualPath();
  if (folder.empty())
    return std::string();
  return PathMapping::ToReal(folder + "/ParlecAutoReplies");
}

// Checks and records in one step: a true answer has already tried to write the reply down, so call
// it just when the reply is about to be made. A record that cannot be written does not hold the
// reply back.
bool ReplyAllowed(const String& rule, const String& address, time_t now)
{
  // Held from the read to the rename, so that two callers cannot both miss the same entry or lose
  // each other's line.
  std::lock_guard<std::mutex> hold(gRepliesLock);
  std::string path = RepliesPath();
  if (path.empty())
    return true;
  // Days are counted in UTC: 172805 / 86400 gives day 2, and the allowance renews at UTC midnight
  // whatever the local zone.
  long day = (long)(now / 86400);
  std::string key = std::to_string(day) + "\t" + rule.Text() + "\t" + address.Text();
  std::vector<std::string> kept;
  bool found = false;
  if (FILE* in = fopen(path.c_str(), "r")) {
    char line[2048];
    while (fgets(line, sizeof line, in) != nullptr) {
      std::string entry(line);
      if (!entry.empty() && entry.back() == '\n')
        entry.pop_back();
      // strtol stops at the tab, so it reads just the day in front of the line.
      if (strtol(entry.c_str(), nullptr, 10) != day)
        continue;  // an older day: dropped
      if (entry == key)
        found = true;
      kept.push_back(entry);
    }
    fclose(in);
  }
  if (found)
    return false;
  kept.push_back(key);
  // The new record is written beside the old one and renamed over it; when a write fails, the old
  // record stays whole.
  std::string temporary = path + ".tmp";
  if (FILE* out = fopen(temporary.c_str(), "w")) {
    bool ok = true;
    for (const std::string& entry : kept)
      ok = ok && fprintf(out, "%s\n", entry.c_str()) > 0;
    // fclose stands first so that the file is closed even after a failed print. Its result counts
    // because buffered text may fail to reach the disk just then.
    ok = (fclose(out) == 0) && ok;
    if (ok)
      rename(temporary.c_str(), path.c_str());
    else
      remove(temporary.c_str());
  }
  return true;
}

// A name for a received attachment: its own, reduced to a leaf, else the
// clock-made fallback.
String EnclosureName(const String& name)
{
  std::string leaf = name.Text();
  // Both kinds of slash separate folders here: "../a\b.txt" becomes "b.txt", so the name cannot
  // lead out of the chosen folder.
  size_t slash = leaf.find_last_of("/\\");
  if (slash != std::string::npos)
    leaf = leaf.substr(slash + 1);
  // These two name folders, not files, and take the fallback as an empty name does.
  if (leaf == "." || leaf == "..")
    leaf.clear();
  if (!leaf.empty())
    return String(leaf.c_str());
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  // Microseconds since 1970, printed as two 32-bit halves in hexadecimal. Each half is padded with
  // spaces to eight places, so the name has 21 characters.
  uint64 micro = (uint64)now.tv_sec * 1000000u + (uint64)now.tv_nsec / 1000u;
  char buffer[64];
  snprintf(buffer, sizeof buffer, "file_%8lx%8lx", (unsigned long)(micro >> 32),
           (unsigned long)(micro & 0xFFFFFFFFu));
  return String(buffer);
}

// Adds a message to the request's report, once: the same place with the
// same state tells the windows nothing new.
void AddReport(BMessage* collect, const entry_ref& ref, int32 etat)
{
  type_code type;
  int32 count = 0;
  collect->GetInfo("refs", &type, &count);
  // Compares with the last three entries at most: with five in the report, the indexes 4, 3 and 2.
  for (int32 i = count - 1; i >= 0 && i >= count - 3; i--) {
    entry_ref known;
    int32 known_etat;
    if (collect->FindRef("refs", i, &known) == B_OK && collect->FindInt32("etat", i, &known_etat) == B_OK &&
        known_etat == etat && known == ref)
      return;
  }
  // "refs" and "etat" are parallel arrays: both must be added each time, or the states would
  // belong to the wrong messages.
  collect->AddRef("refs", &ref);
  collect->AddInt32("etat", etat);
}

void LogFilter(const char* text, int32 kind)
{
  add_log("filter", text, kind);
}

// Ends with, letter case of ASCII ignored.
bool EndsWith(const String& text, const String& tail)
{
  // A longer tail would put the start of the comparison before the text. An empty tail fits every
  // text.
  if (tail.Length() > text.Length())
    return false;
  return strcasecmp(text.Text() + text.Length() - tail.Length(), tail.Text()) == 0;
}

// Runs the regular expression over the text: -1 when it does not compile.
int Matches(const char* expression, const char* text)
{
  regex_t compiled;
  // Without REG_EXTENDED these are basic regular expressions, so a bare "+" or "|" is an ordinary
  // character, and letter case counts. REG_NEWLINE lets ^ and $ match at each line and keeps "."
  // from crossing a line end.
  if (regcomp(&compiled, expression, REG_NEWLINE | REG_NOSUB) != 0) {
    return -1;
  }
  int result = regexec(&compiled, text, 0, nullptr, 0) == 0 ? 1 : 0;
  regfree(&compiled);
  return result;
}

// Compares local calendar days: 23:59 and 00:01 are two minutes apart and still different days.
bool SameDay(time_t a, time_t b)
{
  struct tm x, y;
  localtime_r(&a, &x);
  localtime_r(&b, &y);
  return x.tm_mday == y.tm_mday && x.tm_mon == y.tm_mon && x.tm_year == y.tm_year;
}

}  // namespace

ParlecFiltersServices& filters_services()
{
  return gServices;
}

// Drops the callbacks that were set and leaves just the clock.
void reset_filters_services()
{
  gServices = DefaultServices();
}

// Reads "today", "yesterday" or month/day/year, and answers -1 for anything else. The two words
// give a moment, now or 86400 seconds before it; a written date gives local midnight. "Thu,
// 3/14/2024" skips the weekday, without comparing it with the date, and yields tm_mon 2, tm_mday
// 14 and tm_year 124.
time_t filters_parse_date(const char* text, time_t now)
{
  if (text == nullptr)
    return -1;
  if (strcasecmp(text, "today") == 0)
    return now;
  if (strcasecmp(text, "yesterday") == 0)
    return now - 86400;
  const char* at = text;
  while (*at == ' ')
    at++;
  // An optional weekday name.
  if (isalpha((unsigned char)*at)) {
    while (isalpha((unsigned char)*at) || *at == '.' || *at == ',')
      at++;
    while (*at == ' ')
      at++;
  }
  int values[3];
  for (int i = 0; i < 3; i++) {
    if (!isdigit((unsigned char)*at))
      return -1;
    char* end;
    long value = strtol(at, &end, 10);
    // Refuses more than four digits, so the value fits an int.
    if (end - at > 4)
      return -1;
    values[i] = (int)value;
    at = end;
    if (i < 2) {
      if (*at != '/' && *at != '-')
        return -1;
      at++;
    }
  }
  while (*at == ' ')
    at++;
  // Nothing may follow the year, and a two-digit year fails the lower bound. The day is checked
  // against 31 alone; mktime carries 2/30/2023 on to March 2.
  if (*at != '\0' || values[0] < 1 || values[0] > 12 || values[1] < 1 || values[1] > 31 ||
      values[2] < 1970)
    return -1;
  struct tm day = {};
  day.tm_mon = values[0] - 1;
  day.tm_mday = values[1];
  day.tm_year = values[2] - 1900;
  // Leaves it to mktime whether summer time applies on that day.
  day.tm_isdst = -1;
  return mktime(&day);
}

time_t next_day_start(time_t t)
{
  struct tm day;
  localtime_r(&t, &day);
  // Raises the calendar day instead of adding 86400 seconds, so the result is midnight on days of
  // 23 or 25 hours too. mktime carries January 32 on to February 1.
  day.tm_mday += 1;
  day.tm_hour = day.tm_min = day.tm_sec = 0;
  day.tm_isdst = -1;
  return mktime(&day);
}

void Filtrer_and::PrintToStream() const
{
  printf("result = %d\noperateur = %d\n", result, operateur);
}

bool fold_filtres(std::vector<Filtrer_and> records)
{
  if (records.empty())
    return false;
  // "and" binds first: each run of conditions joined by "and" becomes one
  // outcome; the rule matches when any run holds.
  bool run = records[0].result != 0;
  // operateur of record i joins it to record i + 1; 1 means "or", another value "and", and that of
  // the last record is not read. For "A or B and C" with the results 0, 1, 1, the "or" drops A's
  // run and starts one with B, and C keeps it true. With 1, 0, 0 the first "or" already answers
  // true.
  for (size_t i = 0; i + 1 < records.size(); i++) {
    const Filtrer_and& next = records[i + 1];
    if (records[i].operateur == 1) {
      if (run)
        return true;
      run = next.result != 0;
    } else {
      run = run && next.result != 0;
    }
  }
  return run;
}


// The thread starts inside the constructor, so the services and the rule list must be ready by
// then. Priority is 10, and 100 messages fit the queue.
ParlecFiltersLooper::ParlecFiltersLooper() : BLooper("ParlecFiltersLooper", 10, 100)
{
  Run();
}

// Quit needs the looper locked and destroys the object, so nothing may touch it afterwards. The
// answer of QuitRequested is not asked for: the looper quits in any case.
void ParlecFiltersLooper::safe_quit()
{
  if (!Lock())
    return;
  QuitRequested();
  Quit();
}

void ParlecFiltersLooper::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case kParlecMailReceived:
      Filter(message);
      break;
    // Calls re_parse on each message named in "ref"; no rule runs.
    case 'marp': {
      entry_ref ref;
      for (int32 i = 0; message->FindRef("ref", i, &ref) == B_OK; i++) {
        ParlecMail mail(&ref);
        mail.re_parse(false);
      }
      break;
    }
    default:
      BLooper::MessageReceived(message);
  }
}

// "ref", "affiche" and "manual" are arrays read at the same index, while "outgoing_mail" and
// "reception" hold for the whole request. The windows get one report at the end instead of one per
// message.
void ParlecFiltersLooper::Filter(BMessage* message)
{
  entry_ref ref;
  if (message->FindRef("ref", &ref) != B_OK)
    return;
  type_code type;
  int32 count = 0;
  message->GetInfo("ref", &type, &count);
  BMessage collect('marc');
  int32 first_manual = 0;
  message->FindInt32("manual", 0, &first_manual);
  init_progress("Filtering…", count, true, first_manual == 1);
  bool outgoing = false, reception = false;
  message->FindBool("outgoing_mail", &outgoing);
  message->FindBool("reception", &reception);
  for (int32 i = 0; message->FindRef("ref", i, &ref) == B_OK; i++) {
    // A stop leaves the remaining messages unfiltered; those already handled are still reported
    // below.
    if (check_stop_progress())
      break;
    // Set to 0 for each message, because a missing entry must not take over the value of the one
    // before.
    int32 affiche = 0, manual = 0;
    message->FindInt32("affiche", i, &affiche);
    message->FindInt32("manual", i, &manual);
    bool removed = false;
    // Changes ref to the message's new place when a rule moves it, so AfterSending works on the
    // right file.
    execute_filtres(&ref, affiche, manual, &collect, reception, outgoing, &removed);
    if (outgoing && !removed)
      AfterSending(&ref, &collect);
    update_progress(i + 1);
  }
  // Compiled expressions are kept for one request, so the map does not grow with every edit of a
  // rule.
  fExpressions.clear();
  if (!collect.IsEmpty())
    maj_fenetre_mail_rapport(&collect);
  close_progress();
}

// Files a sent message that no rule has moved: in "Deleted Mail", in "Sent Mail", or, for the
// preference 2, nowhere, with a report that it is still there.
void ParlecFiltersLooper::AfterSending(entry_ref* ref, BMessage* collect)
{
  uint32 flags = 0;
  {
    // The inner block closes the message before its file is moved.
    ParlecMail mail(ref);
    if (!mail.get_flags(&flags))
      flags = 0;
  }
  // Without preferences the message goes to "Sent Mail".
  int32 after = preferences != nullptr ? preferences->after_sending_mails : 1;
  const char* folder = nullptr;
  // This bit overrules the preference. Act sets it with set_flags(1) on automatic messages that
  // are not to be kept.
  if (flags & 1)
    folder = "Deleted Mail";
  else if (after == 0)
    folder = "Deleted Mail";
  else if (after == 1)
    folder = "Sent Mail";
  if (folder != nullptr) {
    // The new place is allocated for this method, which copies and deletes it; null leaves ref as
    // it was.
    entry_ref* moved = archiveur.archive_vers(*ref, folder, true, true, collect, false, false);
    if (moved != nullptr) {
      *ref = *moved;
      delete moved;
    }
  } else if (after == 2) {
    collect->AddRef("refs", ref);
    collect->AddInt32("etat", 1);
  }
}

// Changes *ref when a rule moves the message and then sets *removed, which the caller must have
// set to false before.
void ParlecFiltersLooper::execute_filtres(entry_ref* ref, int32 affiche, int32 manual,
                                          BMessage* collect, bool reception, bool outgoing,
                                          bool* removed)
{
  // One snapshot serves the whole message, so an edit in a window takes effect from the next
  // message on.
  std::vector<FilterRule> rules = liste_filtres != nullptr ? liste_filtres->Snapshot()
                                                           : std::vector<FilterRule>();
  int32 status = 1;
  std::unique_ptr<ParlecMail> mail(new ParlecMail(ref));
  // Clears what was cached for the previous message before caching is switched on.
  for (FilterFieldValue& field : fFields)
    field.read = false;
  fCaching = true;
  // An unreadable status counts as 1, so the incoming rules apply.
  if (!mail->get_status(&status))
    status = 1;
  bool applied = false;
  bool have_result = false;
  entry_ref result;
  for (const FilterRule& rule : rules) {
    if (rule == nullptr || rule->active == 0)
      continue;
    bool selected;
    // A manual run looks at the rule's manual switch alone. Otherwise the status decides: 1 or 2
    // select incoming rules, 3 or 4 outgoing ones. The status was read before the loop, so a rule
    // that changes it does not alter which later rules are selected.
    if (manual != 0)
      selected = rule->manual != 0;
    else
      selected = (rule->incoming && (status == 1 || status == 2)) ||
                 (rule->outgoing && (status == 3 || status == 4));
    // A rule without conditions matches nothing, rather than everything.
    if (!selected || rule->conditions.empty())
      continue;
    // Opened again at *ref, which by now holds the new place if an earlier rule moved the message.
    if (mail == nullptr)
      mail.reset(new ParlecMail(ref));
    std::vector<Filtrer_and> records;
    for (size_t i = 0; i < rule->conditions.size(); i++) {
      Filtrer_and record;
      record.result = Test(&rule->conditions[i], mail.get()) ? 1 : 0;
      // The last condition has no successor to be joined to and gets -1.
      record.operateur = i + 1 < rule->conditions.size() ? rule->conditions[i].operateur : -1;
      records.push_back(record);
    }
    if (!fold_filtres(records))
      continue;
    // The actions go on with the same message object; one that files or
    // copies the message closes it first, and the next rule opens it again.
    bool moved = false;
    entry_ref* place = Act(rule.get(), ref, mail, affiche, &moved, collect, reception);
    // The actions may have changed subject, status or other fields; the next rule must read them
    // afresh.
    for (FilterFieldValue& field : fFields)
      field.read = false;
    // Only a real move takes the message out of the lists: a rule filing
    // it where it lies leaves it listed.
    if (place != nullptr)
      *removed = true;
    applied = true;
    // Act hands over an allocated place after a successful move. It becomes the starting point for
    // the following rules and is freed here.
    if (place != nullptr) {
      *ref = *place;
      delete place;
    }
    result = *ref;
    have_result = true;
    // A stopping rule ends the run after its own actions, and just when it matched.
    if (rule->stop)
      break;
  }
  // Closes the message before it is reported to the windows.
  mail.reset();
  fCaching = false;
  // With an empty list the message is reported in any case, except an outgoing one that is to be
  // shown. When there are rules but none applied, it is reported only if affiche asks for it.
  if (rules.empty()) {
    result = *ref;
    have_result = true;
    if (affiche != 0) {
      if (!*removed && !outgoing) {
        AddReport(collect, *ref, 1);
      }
    } else if (!*removed) {
      AddReport(collect, *ref, 0);
    }
  } else if (!applied) {
    if (affiche != 0) {
      result = *ref;
      have_result = true;
      if (!*removed && !outgoing) {
        AddReport(collect, *ref, 1);
      }
    }
  } else if (!*removed) {
    // A moved message gets no report here, since archive_vers was given collect for it.
    AddReport(collect, result, affiche != 0 ? 1 : 0);
  }
  if (have_result && !*removed)
    update_dossier(&result, 0, true);
}

// Tests one condition on a freshly opened message; outside a request fCaching is false, so the
// fields are read from the message itself.
bool ParlecFiltersLooper::execute_test(const ::Filter* condition, entry_ref* ref)
{
  ParlecMail mail(ref);
  return Test(condition, &mail);
}

// Answers 1 for a match, 0 for none and -1 for an expression that does not compile, as Matches
// does.
int ParlecFiltersLooper::Match(const char* expression, const char* text)
{
  if (!fCaching)
    return Matches(expression, text);
  // Each expression is compiled once per request.
  auto known = fExpressions.find(expression);
  if (known == fExpressions.end()) {
    regex_t* compiled = new regex_t;
    if (regcomp(compiled, expression, REG_NEWLINE | REG_NOSUB) != 0) {
      delete compiled;
      // The null entry remembers the failure, so a bad expression is not compiled again for each
      // message.
      known = fExpressions.emplace(expression, nullptr).first;
    } else {
      // The deleter calls regfree first, because a plain delete would lose the memory that regcomp
      // allocated.
      std::shared_ptr<regex_t> kept(compiled, [](regex_t* done) {
        regfree(done);
        delete done;
      });
      known = fExpressions.emplace(expression, kept).first;
    }
  }
  if (known->second == nullptr)
    return -1;
  return regexec(known->second.get(), text, 0, nullptr, 0) == 0 ? 1 : 0;
}

bool ParlecFiltersLooper::Test(const ::Filter* condition, ParlecMail* mail)
{
  FilterTestContext context;
  context.now = gServices.now ? gServices.now() : time(nullptr);
  // Null outside a request, which makes filter_condition_holds read the message directly.
  context.cache = fCaching ? fFields : nullptr;
  context.match = [this](const char* expression, const char* text) { return Match(expression, text); };
  return filter_condition_holds(condition->champ, condition->test, condition->comparaison, mail,
                                context);
}

// Answers true as soon as one enclosure or one line passes the test. With several of them this
// goes for negative tests too: one that passes is enough.
bool filter_condition_holds(int32 field, int32 test, const String& value, ParlecMail* mail,
                            FilterTestContext& context)
{
  // Text that does not begin with a number gives 0, and "12 KB" gives 12.
  const long n = strtol(value.Text(), nullptr, 10);
  const time_t now = context.now;

  int32 repeats = 1;
  // The type is tested enclosure by enclosure. A message without enclosures fails every test here,
  // the negative ones included.
  if (field == kFilterEnclosuresType) {
    repeats = mail->compte_mail_enclosures();
    if (repeats <= 0)
      return false;
  }
  // Also the bounds check for the index into context.cache below.
  if (field < 0 || field > kFilterEnclosuresType) {
    return false;
  }
  if (test < 0 || test > kTestLess) {
    return false;
  }
  // The criterion's date, read once for the tests that compare dates.
  const bool dated = field == kFilterDate || field == kFilterAge;
  // The criterion is parsed just for tests that compare dates; elsewhere wanted stays -1 and
  // date_ok false.
  const bool by_date = test == kTestBefore || test == kTestAfter ||
                       (field == kFilterDate && (test == kTestIs || test == kTestIsNot));
  const time_t wanted = by_date ? filters_parse_date(value.Text(), now) : (time_t)-1;
  const bool date_ok = wanted != (time_t)-1;
  bool result = false;
  for (int32 i = 0; i < repeats && !result; i++) {
    String own;
    // The field's text: the request's cached copy, or read now.
    const String* read_text = &own;
    String& text = own;
    bool found = false;
    uint32 date = 0;
    int8 priority = 0, label = 0;
    int32 status = 0, count = 0;
    int64 size = 0;
    int64 age = 0;
    // A request reads each field of a message once, until an action
    // changes the message.
    FilterFieldValue* cached =
        context.cache != nullptr && field != kFilterEnclosuresType ? &context.cache[field] : nullptr;
    // Enclosure types are not cached because they differ with each pass of the loop. Age has no
    // cached value of its own: it is worked out from the cached date further down.
    if (cached != nullptr && cached->read) {
      found = cached->found;
      read_text = &cached->text;
      date = cached->date;
      priority = cached->priority;
      label = cached->label;
      status = cached->status;
      count = cached->count;
      size = cached->size;
    } else switch (field) {
      // An empty sender counts as not found, which decides the "appears" tests.
      case kFilterFrom: found = mail->get_from(&text, false) && text.Length() > 0; break;
      case kFilterTo: found = mail->get_to(&text, true); break;
      case kFilterCc: found = mail->get_cc(&text, true); break;
      case kFilterReplyTo: found = mail->get_reply_to(&text, false); break;
      case kFilterSubject: found = mail->get_subject(&text); break;
      case kFilterBody: found = mail->get_content(&text, false); break;
      case kFilterAccount: found = mail->get_account(&text); break;
      case kFilterDate: found = mail->get_when(&date); break;
      case kFilterPriority: mail->get_priority(&priority); found = true; break;
      case kFilterStatus: found = mail->get_status(&status); break;
      case kFilterLabel: found = mail->get_label(&label); break;
      case kFilterAnyHeader: found = mail->get_header(&text); break;
      // Whole kilobytes, rounded down: 2047 bytes give 1.
      case kFilterSize: found = true; size = mail->get_size() / 1024; break;
      case kFilterAge: found = mail->get_when(&date); break;
      case kFilterEnclosuresCount:
        found = true;
        count = mail->compte_mail_enclosures() + mail->compte_addon_enclosures() +
                mail->compte_redirect_enclosures() + mail->compte_forward_enclosures() +
                mail->compte_enclosures();
        break;
      case kFilterBcc: found = mail->get_bcc(&text, true); break;
      case kFilterEnclosuresType: {
        String name;
        int64 bytes;
        found = mail->get_mail_enclosures(&name, &text, &bytes, i);
        break;
      }
    }
    if (cached != nullptr && !cached->read) {
      cached->read = true;
      cached->found = found;
      // The text is moved, not copied, so read_text must point to the cache from here on; own no
      // longer holds it.
      cached->text = std::move(own);
      read_text = &cached->text;
      cached->date = date;
      cached->priority = priority;
      cached->label = label;
      cached->status = status;
      cached->count = count;
      cached->size = size;
    }
    if (field == kFilterAge && found) {
      // A message dated ahead of the clock is 0 days old.
      int64 seconds = (int64)now - (int64)date;
      // Whole days: 172799 seconds give 1, 172800 give 2.
      age = seconds > 0 ? seconds / 86400 : 0;
    }
    // The lines to try: the header line by line, any other text whole;
    // the address alone for the address book and group tests.
    const bool address_test = test >= kTestInBook && test <= kTestNotInGroup;
    String reduced;
    if (address_test) {
      reduced = *read_text;
      reduced.coupure_email();
    }
    const String& source = address_test ? reduced : *read_text;
    std::vector<String> lines;
    if (field == kFilterAnyHeader && !context.header_whole && (test <= kTestNotMatches || address_test)) {
      String copy = source;
      copy.nettoyage_crlf();
      const char* start = copy.Text();
      while (true) {
        const char* end = strchr(start, '\n');
        // "A\nB" gives two lines. A text that ends with a line end gives an empty last line as
        // well.
        lines.emplace_back(start, end != nullptr ? (uint32)(end - start) : (uint32)strlen(start));
        if (end == nullptr)
          break;
        start = end + 1;
      }
    }
    // A text tried whole is not copied.
    std::vector<const String*> tried;
    // The pointers go into lines, which must not grow after this point.
    for (const String& line : lines)
      tried.push_back(&line);
    if (lines.empty())
      tried.push_back(&source);

    for (const String* tried_line : tried) {
      const String& line = *tried_line;
      bool holds = false;
      // -2 means not searched yet, -1 not found. The search runs when a test first needs it, and
      // an empty criterion counts as found at 0, so it is contained in every text and starts it.
      int32 at = -2;
      auto find = [&]() {
        if (at == -2)
          at = value.Length() == 0 ? 0 : line.Findn(value.Text(), 0, -1);
        return at;
      };
      switch (test) {
        case kTestIs:
        case kTestIsNot: {
          bool same;
          if (field == kFilterSize) same = test == kTestIs ? size == n : line == value;
          else if (field == kFilterPriority) same = priority == n;
          else if (field == kFilterEnclosuresCount) same = count == n;
          else if (field == kFilterAge) same = found && age == n;
          else if (field == kFilterDate) {
            // An unreadable date text or date proves nothing either way.
            if (!date_ok || !found)
              break;
            // The hour plays no part: a mail of that local day at any time is the same.
            same = SameDay((time_t)date, wanted);
          } else if (field == kFilterStatus) same = status == filter_condition_status((int32)n);
          else if (field == kFilterLabel) same = found && label == n;
          else same = line == value;
          holds = test == kTestIs ? same : !same;
          break;
        }
        case kTestContains: holds = find() != -1; break;
        case kTestNotContains: holds = find() == -1; break;
        case kTestStartsWith: holds = find() == 0; break;
        case kTestNotStartsWith: holds = find() != 0; break;
        case kTestEndsWith: holds = EndsWith(line, value); break;
        case kTestNotEndsWith: holds = !EndsWith(line, value); break;
        case kTestMatches:
        case kTestNotMatches: {
          // A context with its own matcher, such as the looper's, reuses compiled expressions;
          // without one the expression is compiled for each line.
          int matched = context.match ? context.match(value.Text(), line.Text())
                                        : Matches(value.Text(), line.Text());
          // An expression that does not compile gives -1 and fails both tests, so a typing error
          // cannot make "does not match" hold for every message.
          holds = matched >= 0 && (test == kTestMatches ? matched == 1 : matched == 0);
          break;
        }
        case kTestBefore:
        case kTestAfter:
          // Both tests need a date field, a readable criterion and a dated message. "after
          // 3/14/2024" holds from the first second past that midnight; with day_after it begins at
          // midnight of 3/15. "today" stands for the present moment.
          if (date_ok && dated && found) {
            holds = test == kTestBefore ? (int64)date < (int64)wanted
                                       : (int64)date > (int64)wanted;
            // Searches: "after" a written date begins with the next day.
            if (test == kTestAfter && context.day_after &&
                strcasecmp(value.Text(), "today") != 0 && strcasecmp(value.Text(), "yesterday") != 0)
              holds = (int64)date >= (int64)next_day_start(wanted);
          }
          break;
        case kTestAppears: holds = found; break;
        case kTestNotAppears: holds = !found; break;
        case kTestInBook:
        case kTestNotInBook:
        case kTestInGroup:
        case kTestNotInGroup: {
          bool in = false;
          // Without an address list nobody is in a book or group, so the negative tests hold.
          if (liste_adresse != nullptr) {
            ParlecAddressBookLocker hold(parlec_addressbook_lock());
            in = test <= kTestNotInBook ? liste_adresse->appartient_addressbook(line.Text(), value.Text())
                                        : liste_adresse->appartient_group(line.Text(), value.Text());
          }
          holds = (test == kTestInBook || test == kTestInGroup) ? in : !in;
          break;
        }
        // n counts days for an age, pieces for enclosures and kilobytes for a size. An equal value
        // satisfies neither "greater" nor "less", and an age needs a readable date.
        case kTestGreater:
          if (field == kFilterAge) holds = found && age > n;
          else if (field == kFilterEnclosuresCount) holds = count > n;
          else holds = size > n;
          break;
        case kTestLess:
          if (field == kFilterAge) holds = found && age < n;
          else if (field == kFilterEnclosuresCount) holds = count < n;
          else holds = size < n;
          break;
      }
      // result also ends the outer loop, so no further enclosure is read.
      if (holds) {
        result = true;
        break;
      }
    }
  }
  return result;
}

// Opens the message itself and runs the actions without testing conditions. The returned place
// belongs to the caller, as with Act.
entry_ref* ParlecFiltersLooper::execute_action(const FilterDescription* rule, entry_ref* ref,
                                               int32 affiche, bool* moved, BMessage* collect,
                                               bool reception)
{
  std::unique_ptr<ParlecMail> mail(new ParlecMail(ref));
  return Act(rule, ref, mail, affiche, moved, collect, reception);
}

// First come the actions that need the message open, then it is closed for the copy and the move,
// and last the viewer starts. Answers the new place, which the caller must delete, or null when
// the message was not moved. open may be null on return, and *ref is left for the caller to
// update.
entry_ref* ParlecFiltersLooper::Act(const FilterDescription* rule, entry_ref* ref,
                                    std::unique_ptr<ParlecMail>& open, int32 affiche, bool* moved,
                                    BMessage* collect, bool reception)
{
  const FilterAction& a = rule->actions;
  entry_ref place = *ref;
  bool open_viewer = false;
  *moved = a.archiver != 0;
  if (open == nullptr)
    open.reset(new ParlecMail(ref));
  {
    ParlecMail& mail = *open;

    // Save enclosures: every name made a leaf of the chosen folder.
    if (a.save_enclosures && EntryExists(a.save_enclosures_v.Text())) {
      BEntry folder(a.save_enclosures_v.Text());
      entry_ref folder_ref;
      if (folder.IsDirectory() && folder.GetRef(&folder_ref) == B_OK) {
        int32 count = mail.compte_mail_enclosures();
        for (int32 i = 0; i < count; i++) {
          String name, type, path;
          int64 size = 0;
          if (!mail.get_mail_enclosures(&name, &type, &size, i))
            continue;
          String leaf = EnclosureName(name);
          mail.extract_mail_enclosures(&folder_ref, leaf.Text(), &path, i);
        }
      }
    }

    if (a.disallow_opened_deskbar)
      mail.set_disallow_opened_deskbar(1);

    if (a.remove_sender_addressbook || a.add_sender_addressbook) {
      String from, name, address;
      if (mail.get_from(&from, false) && from.Length() > 0 && liste_adresse != nullptr) {
        from.coupure_addresse(&name, &address, false);
        const char* book = a.add_sender_addressbook_v.Text();
        // Held over search, removal and addition, so the index found stays valid until it is used.
        ParlecAddressBookLocker hold(parlec_addressbook_lock());
        int32 position = 0;
        // Removal comes first: with both switches on, the old contact is deleted and a new one
        // made from this message.
        if (a.remove_sender_addressbook) {
          int32 index = liste_adresse->recherche_email(address.Text(), book, &position, true);
          if (index >= 0) {
            Adresse* contact = liste_adresse->retourne(index);
            // Copied out of the contact because it is needed after the file is deleted, to take
            // the entry out of the list. Both the person's file and the list entry go.
            entry_ref person = *contact->ref;
            BEntry(&person).Remove();
            liste_adresse->enlever(&person);
            String text = address;
            text += " removed from ";
            text += book;
            LogFilter(text.Text(), 1);
          }
        }
        if (a.add_sender_addressbook) {
          int32 index = liste_adresse->recherche_email(address.Text(), book, &position, true);
          // A sender already in the book is not added twice, and one without an address is not
          // added at all. A missing name is replaced by the address.
          if (index < 0 && address.Length() > 0) {
            if (name.Length() == 0)
              name = address;
            ParlecAddress person(name.Text(), book);
            person.set_nickname(name.Text());
            person.set_name(name.Text());
            person.set_email(address.Text());
            entry_ref person_ref = person.GetRef();
            liste_adresse->ajouter(&person_ref, book);
          }
        }
      }
    }

    if (a.delete_server && liste_mails != nullptr) {
      int32 status = 0;
      if (mail.get_status(&status) &&
          (status == 1 || status == 2 || status == 11 || status == 12 || status == 13)) {
        String uidl, id, account;
        mail.get_UIDL(&uidl);
        mail.get_message_id(&id);
        mail.get_account(&account);
        long index = -1;
        bool found = false;
        // The lock covers the search and the change of the record, since index and pointer are
        // good just as long as the list stays still.
        liste_mails->Lock();
        // Only within the message's own account: a Message-ID is easily
        // forged.
        if (uidl.Length() > 0)
          found = liste_mails->recherche_uidl(uidl.Text(), account.Text(), &index, false);
        else if (id.Length() > 0)
          found = liste_mails->recherche_id(id.Text(), account.Text(), &index, false);
        if (found && index >= 0) {
          if (MailsData* record = liste_mails->retourne(index)) {
            record->dele = a.delete_server_value;
            // Released for the save and taken again afterwards, so that the Unlock after this
            // block has a lock to release on each path.
            liste_mails->Unlock();
            liste_mails->sauve_liste(true);
            liste_mails->Lock();
          }
        }
        liste_mails->Unlock();
      }
    }

    if (a.al_txt_log && a.al_txt_log_v.Length() > 0)
      LogFilter(a.al_txt_log_v.Text(), 3);

    // The alerts run on a thread of their own, so an open alert does not hold up the filtering.
    // They get copies because the rule may be gone by then, and thread_alerts deletes the copy.
    if (a.al_pict || a.al_snd || a.al_txt) {
      auto* copy = new AlertCopy;
      copy->picture = a.al_pict != 0;
      copy->sound = a.al_snd != 0;
      copy->text = a.al_txt != 0;
      copy->picture_path = a.al_pict_v.Text();
      copy->sound_path = a.al_snd_v.Text();
      copy->text_value = a.al_txt_v.Text();
      std::thread(thread_alerts, copy).detach();
    }

    if (a.status) {
      // The folder counts its new messages: it gains one when a message
      // becomes new and loses one when a new message becomes anything
      // else. A message that has the status already is left as it is.
      int32 status = filter_action_status(a.status_v);
      int32 before = 0;
      // 0 is neither new nor equal to a status to be set, so an unreadable status is overwritten
      // without counting a message out.
      if (!mail.get_status(&before))
        before = 0;
      // From 1 to 2 the folder loses one new message; from 2 to 1 it gains one; from 2 to 3 the
      // count stays.
      if (status > 0 && status != before) {
        // The folder list reads the status from the file: a new message is
        // counted out before it changes, and in after it became new.
        if (before == 1)
          update_dossier(ref, -1, true);
        mail.set_status(status);
        if (status == 1)
          update_dossier(ref, 1, true);
      }
    }

    if (a.print)
      gServices.print_mail(*ref);
    open_viewer = a.open != 0;

    int8 known = -1;
    // Written just when the value differs or cannot be read, which spares the message a needless
    // change.
    if (a.priority && !(mail.get_priority(&known) && known == a.priority_v))
      mail.set_priority(a.priority_v);
    if (a.label && !(mail.get_label(&known) && known == a.label_v))
      mail.set_label(a.label_v);
    if (a.signature)
      mail.set_signature(a.signature_v.Text());
    if (a.account)
      mail.set_account(a.account_v.Text());
    if (a.subject)
      mail.set_subject(a.subject_v.Text(), false);

    // Automatic messages: none for a message that is itself automatic.
    bool automatic = false;
    // The header is read only when the rule has an automatic action.
    if (a.autoreply || a.autoforward || a.autoredirect) {
      String header;
      mail.get_header(&header);
      automatic = AutoSubmitted(header);
    }
    if ((a.autoreply || a.autoforward || a.autoredirect) && automatic) {
      LogFilter("no automatic message for an automatic message", 1);
    } else if (a.autoreply || a.autoforward || a.autoredirect) {
      String subject;
      mail.get_subject(&subject);
      if (a.autoreply) {
        String sender;
        // Reply-To takes precedence; the sender is the fallback when it is missing or empty.
        if (!mail.get_reply_to(&sender, true) || sender.Length() == 0)
          mail.get_from(&sender, true);
        time_t now = gServices.now ? gServices.now() : time(nullptr);
        // Asked directly before the reply is made, because a true answer records it. The rule's
        // name is part of the key, so two rules may each answer the same sender once a day.
        if (ReplyAllowed(rule->nom, sender, now)) {
          ParlecMail reply(dossier_outbox, (subject + ":auto_reply").Text());
          reply.auto_reply(&mail, a.autoreply_mode, a.autoreply_use_stationery,
                           a.autoreply_stationery.Text(), a.autoreply_include, a.autoreply_quote);
          if (reply.erreur() == B_OK) {
            // Bit 1 makes AfterSending file the reply in "Deleted Mail" once it is sent.
            if (a.autoreply_delete_reply)
              reply.set_flags(1);
            maj_fenetre_mail(reply.GetRef(), 1);
          }
        }
      }
      if (a.autoforward) {
        ParlecMail forward(dossier_outbox, (subject + ":auto_forward").Text());
        // The field that AutoSubmitted looks for: a filter of this kind that receives the message
        // sends no automatic one in turn, which prevents loops.
        forward.set_optional_headers("Auto-Submitted: auto-generated");
        forward.auto_forward(&mail, a.autoforward_to.Text(), a.autoforward_cc.Text(),
                             a.autoforward_bcc.Text(), a.autoforward_use_stationery,
                             a.autoforward_stationery.Text(), a.autoforward_include_enclosures,
                             a.autoforward_quote);
        if (forward.erreur() == B_OK) {
          if (a.autoforward_delete_reply)
            forward.set_flags(1);
          maj_fenetre_mail(forward.GetRef(), 1);
        }
      }
      if (a.autoredirect) {
        ParlecMail redirect(dossier_outbox, (subject + ":auto_redirect").Text());
        // Marks the redirected message as automatic too, for the same check at the receiving end.
        redirect.set_optional_headers("Auto-Submitted: auto-generated");
        redirect.auto_redirect(&mail, a.autoredirect_to.Text(), a.autoredirect_cc.Text(),
                               a.autoredirect_bcc.Text(), a.autoredirect_use_stationery,
                               a.autoredirect_stationery.Text());
        if (redirect.erreur() == B_OK) {
          if (a.autoredirect_delete_reply)
            redirect.set_flags(1);
          maj_fenetre_mail(redirect.GetRef(), 1);
        }
      }
    }

    if (a.executer) {
      BEntry file(a.executer_v.Text());
      entry_ref file_ref;
      // A file that is missing brings up an alert instead of a launch.
      if (EntryExists(a.executer_v.Text()) && file.GetRef(&file_ref) == B_OK) {
        gServices.execute(file_ref);
      } else {
        gServices.text_alert(std::string("Impossible to find : ") + a.executer_v.Text());
      }
    }
  }
  // The message's changes are written before it is copied or moved.
  if (a.copier || a.archiver)
    open.reset();

  // The copy comes before the move, while the file is still at *ref.
  if (a.copier) {
    std::string root = dossier_files.InitCheck() == B_OK ? dossier_files.VirtualPath()
                                                         : std::string("/boot/home/mail");
    BEntry folder((root + "/" + a.copier_d.Text()).c_str());
    // An empty name is refused on its own, because root plus "/" is a folder and would pass the
    // second check.
    if (a.copier_d.Length() == 0 || !folder.IsDirectory()) {
      String text = "Copy to : ";
      text += a.copier_d;
      text += " is missing";
      LogFilter(text.Text(), 1);
    } else {
      // The place of the copy is not needed, so it is freed at once.
      delete archiveur.copie_vers(*ref, a.copier_d.Text(), false, true, collect, true, reception);
    }
  }

  entry_ref* result = nullptr;
  if (a.archiver) {
    result = archiveur.archive_vers(*ref, a.archiver_d.Text(), true, true, collect, true, reception);
    if (result != nullptr)
      place = *result;
    if (a.archiver_l) {
      String text = "Mail moved to : ";
      text += a.archiver_d;
      LogFilter(text.Text(), 1);
    }
  } else if (affiche != 0) {
    // Within a request the message joins the common report; a caller without one has the window
    // updated directly.
    if (collect != nullptr) {
      AddReport(collect, *ref, 1);
    } else {
      maj_fenetre_mail(*ref, 1);
    }
  }
  // The viewer opens the message where it now lies.
  if (open_viewer)
    gServices.start_viewer(place);
  return result;
}

// Takes over the AlertCopy and frees it at the end.
int32 ParlecFiltersLooper::thread_alerts(void* argument)
{
  std::unique_ptr<AlertCopy> alerts(static_cast<AlertCopy*>(argument));
  // An empty path tells the service that there is no picture to show, and it uses the alert window
  // instead.
  if (alerts->picture)
    gServices.picture_alert(EntryExists(alerts->picture_path.c_str()) ? alerts->picture_path
                                                                       : std::string());
  // On a thread of its own, so the sound does not wait until the text alert is closed. start_alert
  // frees the string.
  if (alerts->text && !alerts->text_value.empty())
    std::thread(start_alert, new std::string(alerts->text_value)).detach();
  if (alerts->sound) {
    if (EntryExists(alerts->sound_path.c_str())) {
      gServices.sound_alert(alerts->sound_path);
    } else {
      gServices.text_alert("Impossible to find : " + ShownPath(alerts->sound_path));
    }
  }
  return 0;
}

int32 ParlecFiltersLooper::start_alert(void* argument)
{
  std::unique_ptr<std::string> text(static_cast<std::string*>(argument));
  gServices.text_alert(*text);
  return 0;
}

namespace {

// The program's alerts: the new-mail notice with the rule's picture, else
// the alert picture window (shown again while one is there), a modal text
// alert, and the sound played in the background.
void InstallProgramServices()
{
  ParlecFiltersServices& services = filters_services();
  services.picture_alert = [](const std::string& picture) {
    if (!picture.empty()) {
      new ParlecYouHaveMailWindow(picture.c_str());
      return;
    }
    if (be_app != nullptr) {
      for (int32 i = 0; i < be_app->CountWindows(); i++) {
        auto* shown = dynamic_cast<ParlecAlertWindow*>(be_app->WindowAt(i));
        // The window belongs to another thread and must be locked before it is shown. The cast
        // gives null for other kinds of windows, which are passed over.
        if (shown != nullptr && shown->Lock()) {
          shown->Show();
          shown->Unlock();
          return;
        }
      }
    }
    new ParlecAlertWindow();
  };
  services.text_alert = [](const std::string& text) {
    (new QVAlert(text.c_str(), "OK", nullptr, nullptr, nullptr, nullptr))->Go();
  };
  services.sound_alert = [](const std::string& sound) {
    entry_ref ref;
    if (BEntry(sound.c_str()).GetRef(&ref) == B_OK)
      play_sound(&ref, true, true, true);
  };
  // "Execute" opens the file as a double click in the file manager would.
  services.execute = [](const entry_ref& file) {
    BMessage refs(B_REFS_RECEIVED);
    refs.AddRef("refs", &file);
    be_roster->Launch("application/x-vnd.Be-TRAK", &refs);
  };
}

}  // namespace

// The order matters: callbacks and rule list come before the looper, whose thread runs as soon as
// it is made. The rules' folders are checked just when the list is created here, and the folder
// list must be loaded by then. The caller gets the looper and ends it with safe_quit.
BLooper* parlec_filters_start()
{
  InstallProgramServices();
  if (liste_filtres == nullptr) {
    liste_filtres = new ParlecFiltersList;
    liste_filtres->verifier_filtres();
  }
  check_filters_fileto = filters_fileto;
  // The contact manager repoints the rules that name a book it renames,
  // moves or deletes.
  ParlecAdressBookList::check_filters_addressbook = check_filters_addressbook;
  return new ParlecFiltersLooper;
}

// The hooks are cleared before the list goes, so a later rename does not call into the filters.
// Deleting the list saves it one last time. End the looper first, because it reads liste_filtres
// from its own thread.
void parlec_filters_stop()
{
  check_filters_fileto = nullptr;
  ParlecAdressBookList::check_filters_addressbook = nullptr;
  delete liste_filtres;
  liste_filtres = nullptr;
}
