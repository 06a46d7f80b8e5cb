// Filter rules: defaults, the "FILT:" archive and the readable text.
#include "FilterDescription.h"

#include <algorithm>
#include <atomic>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ParlecGlobals.h"
#include "ParlecMail.h"
#include "Preferences.h"

namespace {

// Indexed by Filter::champ, so the order must match the kFilter enum of the header: kFilterBcc is
// 15 and finds "Bcc" here. A rule stores only the number, so moving an entry would change the text
// shown for rules already saved.
const char* const kFields[] = {"From", "To", "Cc", "Reply-To", "Subject", "Message-body",
                               "Account", "Date", "Priority", "Status", "Label", "Any header",
                               "Size", "Age", "Enclosures Count", "Bcc", "Enclosures Type"};
// Indexed by Filter::test in the order of the kTest enum, from kTestIs at 0 to kTestLess at 19. As
// with the fields, saved rules hold the number, so a new test belongs at the end of both lists.
const char* const kTests[] = {"is", "is not", "contains", "does not contain", "starts with",
                              "does not start with", "ends with", "does not end with",
                              "matches regexp", "does not match regexp", "before", "after",
                              "appears", "does not appear", "matches addressbook",
                              "does not match addressbook", "matches group",
                              "does not match group", "greater than", "less than"};
// The index is the entry's place in the list and the value its status number; they follow no
// formula: index 2 gives 11 and index 5 gives 3. FilterAction::status_v holds the index, so the
// entries must keep their places.
const int32 kActionStatus[] = {1, 2, 11, 12, 13, 3, 4, 7};
const int32 kConditionStatus[] = {1, 2, 3, 4, 7};

// An alert text larger than this (with its terminating null) is not read.
const size_t kAlertTextMax = 4095;

// Copies the value only when the lookup succeeds: a missing key, or one stored with another type,
// leaves *field as it was. The charge methods rely on this to keep the defaults of the header for
// whatever an archive lacks.
void Int8(BMessage* archive, const char* key, int8* field)
{
  int8 value;
  if (archive->FindInt8(key, &value) == B_OK)
    *field = value;
}

// The text counterpart of Int8, with the same rule: without a string under the key, the field
// keeps its text.
void Text(BMessage* archive, const char* key, String* field)
{
  const char* value;
  if (archive->FindString(key, &value) == B_OK)
    *field = value;
}

// The flag (kept as it is for a null key: not in the archive), then its
// text when the flag is on; a text over the limit turns the alert off.
void AlertText(BMessage* archive, const char* flag_key, int8* flag, const char* key, String* field)
{
  // With a null key the flag still has the value the object held before the read, so an alert that
  // was already on goes on to have its text read below.
  if (flag_key != nullptr)
    Int8(archive, flag_key, flag);
  if (*flag == 0)
    return;
  const char* value;
  // A missing text does not turn the alert off: the flag stays on and the field keeps its earlier
  // text.
  if (archive->FindString(key, &value) != B_OK)
    return;
  // The terminating null counts, so a text of 4094 bytes is kept and one of 4095 is refused. Only
  // the flag in memory changes; the archive is left alone, and the field keeps the text it had.
  if (strlen(value) + 1 > kAlertTextMax) {
    *flag = 0;
    return;
  }
  *field = value;
}

// Appends one indented line. A null value gives the label alone, as "Print"; an empty value still
// gets the separator, as "Set label : ", so callers pass null for actions that have no value and
// "" for a value that is unknown.
void Line(String* text, const char* label, const char* value = nullptr)
{
  *text += "\t";
  *text += label;
  if (value != nullptr) {
    *text += " : ";
    *text += value;
  }
  *text += "\n";
}

// Adds one tab before the one Line writes, so the details of a reply, forward or redirect stand
// two tabs deep under their heading.
void SubLine(String* text, const char* label, const char* value = nullptr)
{
  *text += "\t";
  Line(text, label, value);
}

}  // namespace

const char* filter_field_label(int32 field)
{
  // The upper bound is the last constant of the enum, not the size of the table: a field added
  // after kFilterEnclosuresType needs its label in kFields and this bound moved. Negative numbers,
  // possible since champ is a signed int8, give null.
  return field >= 0 && field <= kFilterEnclosuresType ? kFields[field] : nullptr;
}

const char* filter_test_label(int32 test)
{
  // Bounded by kTestLess in the same way, so a later test would have no label until this bound and
  // kTests both include it.
  return test >= 0 && test <= kTestLess ? kTests[test] : nullptr;
}

int32 filter_action_status(int32 index)
{
  // The 8 is the length of kActionStatus and has to change with it. Compose tests for the -1 and
  // prints an empty value instead of asking for the name of a status that does not exist.
  return index >= 0 && index < 8 ? kActionStatus[index] : -1;
}

int32 filter_condition_status(int32 index)
{
  // The 5 is the length of kConditionStatus. The two lists part at index 2, where this one gives 3
  // and the action list 11, so an index of one must not be looked up in the other.
  return index >= 0 && index < 5 ? kConditionStatus[index] : -1;
}

// Filter

void Filter::charge(BMessage* archive, int32 index)
{
  // All conditions of a rule share the same four keys, and the value at position `index` under
  // each key belongs to the same condition. One local serves the three numbers, since it is only
  // copied after a successful lookup.
  int8 value;
  if (archive->FindInt8("FILT:champ", index, &value) == B_OK)
    champ = value;
  if (archive->FindInt8("FILT:test", index, &value) == B_OK)
    test = value;
  if (archive->FindInt8("FILT:operateur", index, &value) == B_OK)
    operateur = value;
  const char* text;
  if (archive->FindString("FILT:comparaison", index, &text) == B_OK)
    comparaison = text;
}

// Writes all four values even when they are zero or empty. Skipping one would shift the later
// values under that key, and charge would then give condition 2 a value meant for condition 3.
void Filter::sauve(BMessage* archive) const
{
  archive->AddInt8("FILT:champ", champ);
  archive->AddInt8("FILT:test", test);
  archive->AddInt8("FILT:operateur", operateur);
  archive->AddString("FILT:comparaison", comparaison.Text());
}

// For champ 4, test 2, the text "news" and operateur 1, this appends "If : Subject contains news
// or" when another condition follows, and the same without " or" for the last one. No newline is
// added; FilterString does that.
void Filter::Compose(String* text, bool more) const
{
  // A number outside the tables, as a damaged archive may hold, gives null here and is printed as
  // an empty word below.
  const char* field = filter_field_label(champ);
  const char* how = filter_test_label(test);
  *text += "If :";
  *text += " ";
  *text += field != nullptr ? field : "";
  *text += " ";
  *text += how != nullptr ? how : "";
  *text += " ";
  *text += comparaison;
  if (more) {
    // The operator joins this condition to the next one, which is why the last condition shows
    // none. A value other than 0 or 1 adds no word.
    if (operateur == 0)
      *text += " and";
    else if (operateur == 1)
      *text += " or";
  }
}

void Filter::PrintToStream() const
{
  printf("champ : %d\ntest : %d\noperateur : %d\ncomparaison : -%s-\n", champ, test, operateur,
         comparaison.Text());
}

// FilterAction

#define PUT_INT8(name) archive->AddInt8("FILT:" #name, name)
// The key is built from the member's own name: PUT_TEXT(copier_d) adds copier_d.Text() under
// "FILT:copier_d". Renaming a member therefore renames its key, which must still match the table
// in ActionFields or the saved value is no longer read.
#define PUT_TEXT(name) archive->AddString("FILT:" #name, name.Text())

namespace {

// The action's plain fields by their names in the archive: a number or a
// text each. The four alert flags are listed too (neither member set, their
// number in `alert`): their texts are read after the pass, once the flag is
// known.
struct ActionField {
  int8 FilterAction::*number;
  String FilterAction::*text;
  // -1 for a plain field, else 0 to 3, the alert's place in the arrays of FilterAction::charge.
  int8 alert;
};

const int kAlerts = 4;

// Looked up by the archive's own name bytes, so that no key is copied.
const std::unordered_map<std::string_view, ActionField>& ActionFields()
{
  // Built once, on the first call, and only read afterwards; C++ makes that first construction
  // safe when several threads arrive together. The keys are views of string literals, which live
  // as long as the program, so the map never points at freed names.
  static const std::unordered_map<std::string_view, ActionField> fields = [] {
    // Each row sets exactly one of the two member pointers. A new action field needs a row here as
    // well as its line in sauve; without the row its value would be written but skipped on
    // reading.
    const struct {
      const char* name;
      int8 FilterAction::*number;
      String FilterAction::*text;
    } table[] = {
      {"FILT:archiver", &FilterAction::archiver, nullptr},
      {"FILT:archiver_d", nullptr, &FilterAction::archiver_d},
      {"FILT:archiver_l", &FilterAction::archiver_l, nullptr},
      {"FILT:copier", &FilterAction::copier, nullptr},
      {"FILT:copier_d", nullptr, &FilterAction::copier_d},
      {"FILT:status", &FilterAction::status, nullptr},
      {"FILT:status_v", &FilterAction::status_v, nullptr},
      {"FILT:priority", &FilterAction::priority, nullptr},
      {"FILT:priority_v", &FilterAction::priority_v, nullptr},
      {"FILT:label", &FilterAction::label, nullptr},
      {"FILT:label_v", &FilterAction::label_v, nullptr},
      {"FILT:signature", &FilterAction::signature, nullptr},
      {"FILT:signature_v", nullptr, &FilterAction::signature_v},
      {"FILT:account", &FilterAction::account, nullptr},
      {"FILT:account_v", nullptr, &FilterAction::account_v},
      {"FILT:subject", &FilterAction::subject, nullptr},
      {"FILT:subject_v", nullptr, &FilterAction::subject_v},
      {"FILT:autoreply", &FilterAction::autoreply, nullptr},
      {"FILT:autoreply_mode", &FilterAction::autoreply_mode, nullptr},
      {"FILT:autoreply_use_stationery", &FilterAction::autoreply_use_stationery, nullptr},
      {"FILT:autoreply_stationery", nullptr, &FilterAction::autoreply_stationery},
      {"FILT:autoreply_include", &FilterAction::autoreply_include, nullptr},
      {"FILT:autoreply_quote", &FilterAction::autoreply_quote, nullptr},
      {"FILT:autoreply_delete_reply", &FilterAction::autoreply_delete_reply, nullptr},
      {"FILT:autoforward", &FilterAction::autoforward, nullptr},
      {"FILT:autoforward_to", nullptr, &FilterAction::autoforward_to},
      {"FILT:autoforward_cc", nullptr, &FilterAction::autoforward_cc},
      {"FILT:autoforward_bcc", nullptr, &FilterAction::autoforward_bcc},
      {"FILT:autoforward_use_stationery", &FilterAction::autoforward_use_stationery, nullptr},
      {"FILT:autoforward_stationery", nullptr, &FilterAction::autoforward_stationery},
      {"FILT:autoforward_include_enclosures", &FilterAction::autoforward_include_enclosures, nullptr},
      {"FILT:autoforward_quote", &FilterAction::autoforward_quote, nullptr},
      {"FILT:autoforward_delete_reply", &FilterAction::autoforward_delete_reply, nullptr},
      {"FILT:autoredirect", &FilterAction::autoredirect, nullptr},
      {"FILT:autoredirect_to", nullptr, &FilterAction::autoredirect_to},
      {"FILT:autoredirect_cc", nullptr, &FilterAction::autoredirect_cc},
      {"FILT:autoredirect_bcc", nullptr, &FilterAction::autoredirect_bcc},
      {"FILT:autoredirect_use_stationery", &FilterAction::autoredirect_use_stationery, nullptr},
      {"FILT:autoredirect_stationery", nullptr, &FilterAction::autoredirect_stationery},
      {"FILT:autoredirect_delete_reply", &FilterAction::autoredirect_delete_reply, nullptr},
      {"FILT:open", &FilterAction::open, nullptr},
      {"FILT:print", &FilterAction::print, nullptr},
      {"FILT:executer", &FilterAction::executer, nullptr},
      {"FILT:executer_v", nullptr, &FilterAction::executer_v},
      {"FILT:save_enclosures", &FilterAction::save_enclosures, nullptr},
      {"FILT:save_enclosures_v", nullptr, &FilterAction::save_enclosures_v},
      {"FILT:delete_server", &FilterAction::delete_server, nullptr},
      {"FILT:delete_server_value", &FilterAction::delete_server_value, nullptr},
      {"FILT:add_sender_addressbook", &FilterAction::add_sender_addressbook, nullptr},
      {"FILT:add_sender_addressbook_v", nullptr, &FilterAction::add_sender_addressbook_v},
      {"FILT:remove_sender_addressbook", &FilterAction::remove_sender_addressbook, nullptr},
      {"FILT:disallow_opened_deskbar", &FilterAction::disallow_opened_deskbar, nullptr},
    };
    // The order must be that of the `alerts` array in FilterAction::charge, because the place
    // found here selects the entry there. The four text keys, such as "FILT:al_pict_v", are left
    // out on purpose: the pass skips them and AlertText reads them.
    static const char* const alerts[kAlerts] = {"FILT:al_pict", "FILT:al_snd", "FILT:al_txt",
                                                "FILT:al_txt_log"};
    std::unordered_map<std::string_view, ActionField> map;
    for (const auto& field : table)
      map.emplace(field.name, ActionField{field.number, field.text, -1});
    for (int8 a = 0; a < kAlerts; a++)
      map.emplace(alerts[a], ActionField{nullptr, nullptr, a});
    return map;
  }();
  return fields;
}

}  // namespace

// A rule's archive holds only the fields of the actions it takes, a few of
// the sixty an action has: the fields present are read in their order, each
// found by its name, rather than each of the sixty names looked for in turn.
// Reading them in their order lets the message find each one at once; a
// name looked for that is not there costs a look at every field, so the
// alert flags, which most rules lack, are only read when the pass met them.
void FilterAction::charge(BMessage* archive)
{
  const auto& fields = ActionFields();
  // Records which alert flags the pass met. Their reading waits until the pass is over, since an
  // alert's text is wanted only if its flag is on and fits only up to a limit.
  bool alert_present[kAlerts] = {};
  char* name = nullptr;
  type_code type = 0;
  // Walks the fields by position whatever their type, and ends when GetInfo has no field at i. A
  // known name with an unexpected type does no harm, as the lookup by type then fails and the
  // member keeps its value.
  for (int32 i = 0; archive->GetInfo(B_ANY_TYPE, i, &name, &type) == B_OK; i++) {
    auto found = fields.find(std::string_view(name));
    // Other names are expected here: the same archive also holds the rule's name, its flags and
    // its conditions, which FilterDescription::charge reads itself.
    if (found == fields.end())
      continue;
    const ActionField& field = found->second;
    if (field.number != nullptr)
      Int8(archive, name, &(this->*field.number));
    else if (field.text != nullptr)
      Text(archive, name, &(this->*field.text));
    else
      alert_present[field.alert] = true;
  }
  struct Alert {
    const char* flag_key;
    int8* flag;
    const char* key;
    String* text;
  } alerts[kAlerts] = {{"FILT:al_pict", &al_pict, "FILT:al_pict_v", &al_pict_v},
                       {"FILT:al_snd", &al_snd, "FILT:al_snd_v", &al_snd_v},
                       {"FILT:al_txt", &al_txt, "FILT:al_txt_v", &al_txt_v},
                       {"FILT:al_txt_log", &al_txt_log, "FILT:al_txt_log_v", &al_txt_log_v}};
  // An alert whose flag was not met gets a null key, which spares the search for it. On a newly
  // made action that flag is 0, so AlertText returns at once without looking for the text either.
  for (int a = 0; a < kAlerts; a++)
    AlertText(archive, alert_present[a] ? alerts[a].flag_key : nullptr, alerts[a].flag,
              alerts[a].key, alerts[a].text);
}

// Stores the details of an action only when the action is on, so turning one off and saving drops
// its details: with copier at 0, the folder in copier_d is not written, and a new action reading
// the archive has an empty one.
void FilterAction::sauve(BMessage* archive) const
{
  // archiver_l starts at 1 in a new action, so it is written even when 0; left out, it would come
  // back as 1. The same holds for autoforward_include_enclosures below.
  if (archiver) { PUT_INT8(archiver); PUT_TEXT(archiver_d); PUT_INT8(archiver_l); }
  if (copier) { PUT_INT8(copier); PUT_TEXT(copier_d); }
  if (status) { PUT_INT8(status); PUT_INT8(status_v); }
  if (priority) { PUT_INT8(priority); PUT_INT8(priority_v); }
  if (label) { PUT_INT8(label); PUT_INT8(label_v); }
  if (signature) { PUT_INT8(signature); PUT_TEXT(signature_v); }
  if (account) { PUT_INT8(account); PUT_TEXT(account_v); }
  if (subject) { PUT_INT8(subject); PUT_TEXT(subject_v); }
  if (al_pict) { PUT_INT8(al_pict); PUT_TEXT(al_pict_v); }
  if (al_snd) { PUT_INT8(al_snd); PUT_TEXT(al_snd_v); }
  if (al_txt) { PUT_INT8(al_txt); PUT_TEXT(al_txt_v); }
  if (al_txt_log) { PUT_INT8(al_txt_log); PUT_TEXT(al_txt_log_v); }
  if (autoreply) {
    PUT_INT8(autoreply); PUT_INT8(autoreply_mode); PUT_INT8(autoreply_use_stationery);
    PUT_TEXT(autoreply_stationery); PUT_INT8(autoreply_include); PUT_INT8(autoreply_quote);
    PUT_INT8(autoreply_delete_reply);
  }
  if (autoforward) {
    PUT_INT8(autoforward); PUT_TEXT(autoforward_to); PUT_TEXT(autoforward_cc);
    PUT_TEXT(autoforward_bcc); PUT_INT8(autoforward_use_stationery);
    PUT_TEXT(autoforward_stationery); PUT_INT8(autoforward_include_enclosures);
    PUT_INT8(autoforward_quote); PUT_INT8(autoforward_delete_reply);
  }
  if (autoredirect) {
    PUT_INT8(autoredirect); PUT_TEXT(autoredirect_to); PUT_TEXT(autoredirect_cc);
    PUT_TEXT(autoredirect_bcc); PUT_INT8(autoredirect_use_stationery);
    PUT_TEXT(autoredirect_stationery); PUT_INT8(autoredirect_delete_reply);
  }
  // These two have no details and are written even when off, as are the two flags on the last
  // line.
  PUT_INT8(open); PUT_INT8(print);
  if (executer) { PUT_INT8(executer); PUT_TEXT(executer_v); }
  if (save_enclosures) { PUT_INT8(save_enclosures); PUT_TEXT(save_enclosures_v); }
  if (delete_server) { PUT_INT8(delete_server); PUT_INT8(delete_server_value); }
  // The book is also where "Remove sender" looks, so it is kept whenever
  // either of the two is on.
  if (add_sender_addressbook || remove_sender_addressbook) {
    // A rule that only removes senders thus stores add_sender_addressbook as 0 next to the name of
    // the book.
    PUT_INT8(add_sender_addressbook); PUT_TEXT(add_sender_addressbook_v);
  }
  PUT_INT8(remove_sender_addressbook); PUT_INT8(disallow_opened_deskbar);
}

// Appends one line for each action that is on, in an order of its own that differs from that of
// the archive. Actions that are off leave no trace in the text.
void FilterAction::Compose(String* text) const
{
  if (archiver) {
    String value = archiver_d;
    if (archiver_l)
      value += "Display File to Log";
    Line(text, "Archive Mail", value.Text());
  }
  if (copier) Line(text, "Copy to", copier_d.Text());
  if (status) {
    // status_v is an index, not a status: 3 becomes status number 12 before ch_status is asked for
    // its name.
    int32 number = filter_action_status(status_v);
    Line(text, "Set Attributes", number >= 0 ? ch_status(number) : "");
  }
  if (priority) Line(text, "Set priority", ch_priority(priority_v));
  if (label) {
    // The name stays empty when the preferences are not there or the rule's label number is
    // outside the list of labels, so the line is still printed without reading past color_label.
    const char* name = "";
    if (preferences != nullptr && label_v >= 0 && label_v < Preferences::kLabels)
      name = preferences->color_label[label_v].Text();
    Line(text, "Set label", name);
  }
  if (signature) Line(text, "Set signature", signature_v.Text());
  if (account) Line(text, "Set account", account_v.Text());
  if (subject) Line(text, "Set subject", subject_v.Text());
  if (autoreply) {
    *text += "\tAuto-reply :\n";
    SubLine(text, "Reply", autoreply_mode ? "To All" : "To Sender");
    if (autoreply_use_stationery) SubLine(text, "Use Stationery", autoreply_stationery.Text());
    // Quoting is only shown together with the included original; with autoreply_include off,
    // autoreply_quote has no effect on the text.
    if (autoreply_include)
      SubLine(text, autoreply_quote ? "Include Original Message (Quote text)" : "Include Original Message");
    if (autoreply_delete_reply) SubLine(text, "Delete reply after sending");
  }
  if (autoforward) {
    *text += "\tAuto-forward :\n";
    // Recipient lines depend on the text itself, having no flag of their own, so an empty Cc or
    // Bcc is left out.
    if (autoforward_to.Length()) SubLine(text, "To", autoforward_to.Text());
    if (autoforward_cc.Length()) SubLine(text, "Cc", autoforward_cc.Text());
    if (autoforward_bcc.Length()) SubLine(text, "Bcc", autoforward_bcc.Text());
    if (autoforward_use_stationery) SubLine(text, "Use Stationery", autoforward_stationery.Text());
    if (autoforward_include_enclosures) SubLine(text, "Include Enclosures");
    if (autoforward_quote) SubLine(text, "Quote Message");
    if (autoforward_delete_reply) SubLine(text, "Delete reply after sending");
  }
  if (autoredirect) {
    *text += "\tAuto-redirect :\n";
    if (autoredirect_to.Length()) SubLine(text, "To", autoredirect_to.Text());
    if (autoredirect_cc.Length()) SubLine(text, "Cc", autoredirect_cc.Text());
    if (autoredirect_bcc.Length()) SubLine(text, "Bcc", autoredirect_bcc.Text());
    if (autoredirect_use_stationery) SubLine(text, "Use Stationery", autoredirect_stationery.Text());
    if (autoredirect_delete_reply) SubLine(text, "Delete reply after sending");
  }
  if (al_pict) Line(text, "Screen alert", al_pict_v.Text());
  if (al_snd) Line(text, "Sound alert", al_snd_v.Text());
  if (al_txt) Line(text, "Text alert", al_txt_v.Text());
  if (al_txt_log) Line(text, "Text alert in Log Window", al_txt_log_v.Text());
  if (print) Line(text, "Print");
  if (executer) Line(text, "Execute", executer_v.Text());
  if (save_enclosures) Line(text, "Save enclosures", save_enclosures_v.Text());
  if (open) Line(text, "Open");
  if (delete_server) Line(text, "Change Server Status", ch_server_status(delete_server_value));
  if (add_sender_addressbook) Line(text, "Add sender to address book", add_sender_addressbook_v.Text());
  if (remove_sender_addressbook) Line(text, "Remove sender from address book");
  if (disallow_opened_deskbar) Line(text, "Disallow mail to be read from deskbar");
}

// Prints a temporary archive filled by sauve, so it shows what would be stored: the details of
// actions that are off do not appear.
void FilterAction::PrintToStream() const
{
  BMessage archive;
  sauve(&archive);
  archive.PrintToStream();
}

// FilterDescription

uint64 FilterDescription::NextIdentity()
{
  // Atomic, so that rules made on different threads at once still get different numbers. Counting
  // starts at 1, which leaves 0 unused, and restarts with each run of the program.
  static std::atomic<uint64> next{1};
  return next++;
}

// Reads over the present values without resetting them: missing keys keep what the rule has, and
// conditions are added to those already there. A rule meant to equal its archive must be newly
// made. The identity is not touched.
void FilterDescription::charge(BMessage* archive)
{
  Text(archive, "FILT:nom", &nom);
  Int8(archive, "FILT:active", &active);
  Int8(archive, "FILT:stop", &stop);
  Int8(archive, "FILT:incoming", &incoming);
  Int8(archive, "FILT:outgoing", &outgoing);
  Int8(archive, "FILT:manual", &manual);
  Int8(archive, "FILT:unread", &unread);
  int32 count;
  if (archive->FindInt32("FILT:nb_filtres", &count) == B_OK) {
    // No more conditions than the record holds values for, and never a
    // count a damaged file could make huge.
    int32 kept = std::min(count, (int32)1000);
    // A negative count from the archive must not reach reserve, where the cast to size_t would
    // make it enormous; the loop below then runs zero times too. A count of 5000 is cut to 1000.
    if (kept > 0)
      conditions.reserve(conditions.size() + (size_t)kept);
    for (int32 i = 0; i < kept; i++) {
      // The new condition starts with zeros and an empty text, and charge replaces the values
      // found at position i.
      conditions.emplace_back();
      conditions.back().charge(archive, i);
    }
  }
  actions.charge(archive);
}

void FilterDescription::sauve(BMessage* archive) const
{
  archive->AddString("FILT:nom", nom.Text());
  archive->AddInt8("FILT:active", active);
  archive->AddInt8("FILT:stop", stop);
  archive->AddInt8("FILT:incoming", incoming);
  archive->AddInt8("FILT:outgoing", outgoing);
  archive->AddInt8("FILT:manual", manual);
  archive->AddInt8("FILT:unread", unread);
  // charge reads no condition without this count. The conditions follow in list order, which is
  // what gives each one its position under the shared keys.
  archive->AddInt32("FILT:nb_filtres", CountItems());
  for (const Filter& condition : conditions)
    condition.sauve(archive);
  actions.sauve(archive);
}

void FilterDescription::FilterString(String* text) const
{
  *text += "Filter Name: ";
  *text += nom;
  *text += "\nFilter parameters : \n";
  // The order of the rows is the order of the printed lines; flags that are off are left out.
  const struct { int8 flag; const char* label; } flags[] = {
      {active, "Active"}, {stop, "Ignore subsequent filters after action applied"},
      {incoming, "Incoming mail"}, {outgoing, "Outgoing mail"}, {manual, "Manual"},
      {unread, "Filter unread mail only"}};
  for (const auto& flag : flags)
    if (flag.flag)
      Line(text, flag.label);
  *text += "Filter criteria : ";
  *text += CountItems();
  *text += "\n";
  for (int32 i = 0; i < CountItems(); i++) {
    *text += "\t";
    // With three conditions, `more` is true for the first two and false for the last, so the text
    // never ends in a dangling "and" or "or".
    conditions[(size_t)i].Compose(text, CountItems() > 1 && i < CountItems() - 1);
    *text += "\n";
  }
  *text += "Filter Actions :\n";
  actions.Compose(text);
  *text += "\n";
}

// Writes to standard output: flags and conditions as raw numbers, the actions as the message they
// would be saved as.
void FilterDescription::PrintToStream() const
{
  printf("filter_name : -%s-\nactive : %d\nstop : %d\nincoming : %d\noutgoing : %d\nmanual : %d\n"
         "unread_only : %d\n",
         nom.Text(), active, stop, incoming, outgoing, manual, unread);
  for (const Filter& condition : conditions)
    condition.PrintToStream();
  actions.PrintToStream();
}

// Looks only at the field and the text, not at the test or operator: with "From is ann" present,
// "From contains ann" counts as taken. Case matters, and a null value is compared as an empty
// text.
bool FilterDescription::verifier_champ_comparaison(int8 field, const char* value) const
{
  const char* wanted = value != nullptr ? value : "";
  for (const Filter& condition : conditions)
    if (condition.champ == field && strcmp(condition.comparaison.Text(), wanted) == 0)
      return false;
  return true;
}

// Adds nothing and returns false for a field and text already present. The overload taking a
// Filter, and charge, append without this check.
bool FilterDescription::add_filter(int8 field, int8 test, int8 op, const char* value)
{
  if (!verifier_champ_comparaison(field, value))
    return false;
  conditions.emplace_back(field, test, op, value);
  return true;
}
