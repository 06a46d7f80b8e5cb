// The filter engine: a looper of its own (the one instance is looper_filtres)
// that runs the rules of the filters list over each message of a 'mare'
// request (from the intake, from SMTP sending and from the user's "Filter
// Mail"), reports the request's messages to the main window in one
// collecting message, gives sent mail its after-sending treatment, and
// re-parses messages on 'marp'.
#ifndef PARLEC_FILTERS_ENGINE_H
#define PARLEC_FILTERS_ENGINE_H

#include <ctime>
#include <functional>
#include <map>
#include <regex.h>
#include <memory>
#include <string>
#include <vector>

#include "ParlecService.h"
#include "Entry.h"
#include "FilterDescription.h"
#include "Looper.h"
#include "Message.h"
#include "ParlecFiltersList.h"

class ParlecMail;

// One condition's outcome while a rule is folded: its result and how it
// joins the next (0 and, 1 or, -1 the last one).
struct Filtrer_and {
  uint8 result = 0;
  int8 operateur = -1;
  void PrintToStream() const;
};

// Folds the outcomes, "and" before "or"; an operator other than 0 or 1
// counts as "and". True when the rule matches (never without conditions).
bool fold_filtres(std::vector<Filtrer_and> records);

// What the engine asks of parts of the client that come later (the viewer,
// printing, the file manager, the alert windows and the sound player),
// which the program installs at its start.
struct ParlecFiltersServices {
  ParlecService<void(const entry_ref& ref)> start_viewer{"filter action Open"};
  ParlecService<void(const entry_ref& ref)> print_mail{"filter action Print"};
  ParlecService<void(const entry_ref& file)> execute{"filter action Execute"};
  // The three alerts of a rule, shown from the alert threads.
  ParlecService<void(const std::string& picture)> picture_alert{"filter picture alert"};
  ParlecService<void(const std::string& text)> text_alert{"filter text alert"};
  ParlecService<void(const std::string& sound)> sound_alert{"filter sound alert"};
  // The clock of "today", "yesterday" and ages (seconds since 1970).
  std::function<time_t()> now;
};

ParlecFiltersServices& filters_services();
// Takes every installed service away, the clock back to the real one.
void reset_filters_services();

// The date of a condition's value text: "today", "yesterday", or
// "[weekday] month/day/year" with "/" or "-" (midnight, local time). -1
// when the text is not such a date.
time_t filters_parse_date(const char* text, time_t now);

// The start of the local day after the one holding t.
time_t next_day_start(time_t t);

// What a condition reads of a message's field.
struct FilterFieldValue {
  bool read = false;
  bool found = false;
  String text;
  uint32 date = 0;
  int8 priority = 0;
  int8 label = 0;
  int32 status = 0;
  int32 count = 0;
  int64 size = 0;
};

// How one condition test runs: the clock of "today", "yesterday" and ages;
// the fields already read of the message (one per field, or null to read
// each anew); the regular expression runner (null: compiled for each test;
// it answers 1 matches, 0 not, -1 the expression does not compile). Filters
// test the header line by line; searches take it as one text
// (header_whole) and count "after" a written date from the next day
// (day_after).
struct FilterTestContext {
  time_t now = 0;
  FilterFieldValue* cache = nullptr;
  std::function<int(const char*, const char*)> match;
  bool header_whole = false;
  bool day_after = false;
};

// Whether the message meets the condition: field and test numbered as in
// the rules, value its text. A field or test outside the numbering, an
// unreadable date and an expression that does not compile never hold.
bool filter_condition_holds(int32 field, int32 test, const String& value, ParlecMail* mail,
                            FilterTestContext& context);

class ParlecFiltersLooper : public BLooper {
public:
  // Creates the looper and starts it.
  ParlecFiltersLooper();

  void MessageReceived(BMessage* message) override;
  void safe_quit();

  // Filters one message; *ref becomes its place after the actions, *removed
  // true when an action took it out of the lists.
  void execute_filtres(entry_ref* ref, int32 affiche, int32 manual, BMessage* collect,
                       bool reception, bool outgoing, bool* removed);
  bool execute_test(const Filter* condition, entry_ref* ref);
  // Runs the rule's actions on the message; *moved becomes true exactly
  // when the rule has "Archive Mail"; the answer is the message's new place
  // (the caller's to delete), null when it did not change folder.
  entry_ref* execute_action(const FilterDescription* rule, entry_ref* ref, int32 affiche,
                            bool* moved, BMessage* collect, bool reception);

  // Alert thread bodies; each takes ownership of its argument (a copy of
  // the rule's alert settings, a copy of the text).
  static int32 thread_alerts(void* alerts);
  static int32 start_alert(void* text);

private:
  void Filter(BMessage* message);
  // The regular expression against the text: 1 matches, 0 not, -1 the
  // expression does not compile.
  int Match(const char* expression, const char* text);
  void AfterSending(entry_ref* ref, BMessage* collect);
  bool Test(const ::Filter* condition, ParlecMail* mail);
  // The actions on the message open in `open` (opened when null); closed
  // when the rule copies or files it.
  entry_ref* Act(const FilterDescription* rule, entry_ref* ref, std::unique_ptr<ParlecMail>& open,
                 int32 affiche, bool* moved, BMessage* collect, bool reception);

  // The fields read for the message being filtered, and the expressions
  // compiled for the request being handled (the looper's thread only).
  bool fCaching = false;
  FilterFieldValue fFields[kFilterEnclosuresType + 1];
  std::map<std::string, std::shared_ptr<regex_t>> fExpressions;
};

// The program's filter engine (the folder layer's pointer).
extern BLooper* looper_filtres;

// Starts the filters: makes liste_filtres from the file, checks it and
// points the folder layer's repointing hook at it. Answers a new engine for
// the status bar to keep in looper_filtres.
BLooper* parlec_filters_start();
// Saves and deletes the list.
void parlec_filters_stop();

#endif
