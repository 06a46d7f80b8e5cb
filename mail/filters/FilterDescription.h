// A filter rule: FilterDescription (name, flags, conditions, actions), its
// conditions (Filter: field, test, operator, value text) and its actions
// (FilterAction). The rule archive under "FILT:" keys is the record of the
// filters file; FilterString gives the readable text printed for the user.
//
// Rules are plain values: the filters list holds them by shared pointer and
// replaces a rule whole when it changes, so the engine and the alert threads
// can keep the copy they started with.
#ifndef PARLEC_FILTER_DESCRIPTION_H
#define PARLEC_FILTER_DESCRIPTION_H

#include <vector>

#include "CString.h"
#include "Message.h"
#include "SupportDefs.h"

// Condition fields (Filter::champ).
enum {
  kFilterFrom = 0, kFilterTo, kFilterCc, kFilterReplyTo, kFilterSubject, kFilterBody,
  kFilterAccount, kFilterDate, kFilterPriority, kFilterStatus, kFilterLabel, kFilterAnyHeader,
  kFilterSize, kFilterAge, kFilterEnclosuresCount, kFilterBcc, kFilterEnclosuresType
};

// Condition tests (Filter::test).
enum {
  kTestIs = 0, kTestIsNot, kTestContains, kTestNotContains, kTestStartsWith, kTestNotStartsWith,
  kTestEndsWith, kTestNotEndsWith, kTestMatches, kTestNotMatches, kTestBefore, kTestAfter,
  kTestAppears, kTestNotAppears, kTestInBook, kTestNotInBook, kTestInGroup, kTestNotInGroup,
  kTestGreater, kTestLess
};

// The labels of fields, tests and operators; null outside their tables.
const char* filter_field_label(int32 field);
const char* filter_test_label(int32 test);

// Status numbers of the "Set Attributes" entries (index 0 to 7), and of the
// status condition's entries (index 0 to 4); -1 outside the lists.
int32 filter_action_status(int32 index);
int32 filter_condition_status(int32 index);

class Filter {
public:
  Filter() = default;
  Filter(int8 field, int8 test, int8 op, const char* value)
      : comparaison(value != nullptr ? value : ""), champ(field), test(test), operateur(op) {}

  // The values at position `index` of the rule archive; missing ones keep
  // the fields.
  void charge(BMessage* archive, int32 index);
  void sauve(BMessage* archive) const;
  // Appends the readable text; `more` when another condition follows.
  void Compose(String* text, bool more) const;
  void PrintToStream() const;

  String comparaison;
  int8 champ = 0;
  int8 test = 0;
  int8 operateur = 0;
};

class FilterAction {
public:
  FilterAction() = default;

  void charge(BMessage* archive);
  void sauve(BMessage* archive) const;
  void Compose(String* text) const;
  void PrintToStream() const;

  String archiver_d, copier_d, signature_v, account_v, subject_v, al_pict_v, al_snd_v, al_txt_v,
      al_txt_log_v, autoreply_stationery, autoforward_to, autoforward_cc, autoforward_bcc,
      autoforward_stationery, autoredirect_to, autoredirect_cc, autoredirect_bcc,
      autoredirect_stationery, executer_v, save_enclosures_v, add_sender_addressbook_v;
  int8 archiver = 0, archiver_l = 1, copier = 0, status = 0, status_v = 0, priority = 0,
       priority_v = 0, label = 0, label_v = 0, signature = 0, account = 0, subject = 0, al_pict = 0,
       al_snd = 0, al_txt = 0, al_txt_log = 0, autoreply = 0, autoreply_mode = 0,
       autoreply_use_stationery = 0, autoreply_include = 0, autoreply_quote = 0,
       autoreply_delete_reply = 0, autoforward = 0, autoforward_use_stationery = 0,
       autoforward_include_enclosures = 1, autoforward_quote = 0, autoforward_delete_reply = 0,
       autoredirect = 0, autoredirect_use_stationery = 0, autoredirect_delete_reply = 0,
       print = 0, executer = 0, save_enclosures = 0, open = 0, delete_server = 0,
       delete_server_value = 0, add_sender_addressbook = 0, remove_sender_addressbook = 0,
       disallow_opened_deskbar = 0;
};

class FilterDescription {
public:
  explicit FilterDescription(const char* name = "")
      : nom(name != nullptr ? name : ""), identity(NextIdentity())
  {
  }

  void charge(BMessage* archive);
  void sauve(BMessage* archive) const;
  void FilterString(String* text) const;
  void PrintToStream() const;

  // False when a condition has this field and exactly this value text.
  bool verifier_champ_comparaison(int8 field, const char* value) const;
  bool add_filter(int8 field, int8 test, int8 op, const char* value);
  void add_filter(const Filter& condition) { conditions.push_back(condition); }

  int32 CountItems() const { return (int32)conditions.size(); }
  const Filter* ItemAt(int32 index) const
  {
    return index >= 0 && index < CountItems() ? &conditions[(size_t)index] : nullptr;
  }

  std::vector<Filter> conditions;
  String nom;
  FilterAction actions;
  int8 active = 1;
  int8 stop = 1;
  int8 incoming = 1;
  int8 outgoing = 0;
  int8 manual = 1;
  int8 unread = 0;
  // Which rule this is, kept by its copies and never stored: a window
  // editing a copy finds the rule again in the list by it, whatever moved.
  uint64 identity;

private:
  static uint64 NextIdentity();
};

#endif
