// Filter rules: the archive of every action, a new rule's exact keys, the
// alert text limit, duplicate conditions, the readable text, and the fold
// of "and" before "or".
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "FilterDescription.h"
#include "ParlecFiltersLooper.h"

namespace {

std::set<std::string> Keys(const BMessage& archive)
{
  std::set<std::string> keys;
  char* name;
  type_code type;
  int32 count;
  for (int32 i = 0; archive.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++)
    keys.insert(name);
  return keys;
}

// Every action on, each value distinct from its default.
FilterDescription Everything()
{
  FilterDescription rule("all");
  rule.active = 0;
  rule.stop = 0;
  rule.incoming = 0;
  rule.outgoing = 1;
  rule.manual = 0;
  rule.unread = 1;
  rule.add_filter(kFilterSubject, kTestContains, 1, "invoice");
  rule.add_filter(kFilterFrom, kTestInBook, 0, "Work");
  FilterAction& a = rule.actions;
  int8 n = 1;
  for (int8* flag : {&a.archiver, &a.copier, &a.status, &a.priority, &a.label, &a.signature,
                     &a.account, &a.subject, &a.al_pict, &a.al_snd, &a.al_txt, &a.al_txt_log,
                     &a.autoreply, &a.autoforward, &a.autoredirect, &a.print, &a.executer,
                     &a.save_enclosures, &a.open, &a.delete_server, &a.add_sender_addressbook,
                     &a.remove_sender_addressbook, &a.disallow_opened_deskbar})
    *flag = 1;
  for (int8* value : {&a.status_v, &a.priority_v, &a.label_v, &a.autoreply_mode,
                      &a.autoreply_use_stationery, &a.autoreply_include, &a.autoreply_quote,
                      &a.autoreply_delete_reply, &a.autoforward_use_stationery,
                      &a.autoforward_quote, &a.autoforward_delete_reply,
                      &a.autoredirect_use_stationery, &a.autoredirect_delete_reply,
                      &a.delete_server_value})
    *value = n++ % 4 + 1;
  a.archiver_l = 0;
  a.autoforward_include_enclosures = 0;
  int i = 0;
  for (String* text : {&a.archiver_d, &a.copier_d, &a.signature_v, &a.account_v, &a.subject_v,
                       &a.al_pict_v, &a.al_snd_v, &a.al_txt_v, &a.al_txt_log_v,
                       &a.autoreply_stationery, &a.autoforward_to, &a.autoforward_cc,
                       &a.autoforward_bcc, &a.autoforward_stationery, &a.autoredirect_to,
                       &a.autoredirect_cc, &a.autoredirect_bcc, &a.autoredirect_stationery,
                       &a.executer_v, &a.save_enclosures_v, &a.add_sender_addressbook_v})
    *text = ("text " + std::to_string(i++)).c_str();
  return rule;
}

std::string Archived(const FilterDescription& rule)
{
  BMessage archive('FILT');
  rule.sauve(&archive);
  ssize_t size = archive.FlattenedSize();
  std::string bytes((size_t)size, '\0');
  archive.Flatten(&bytes[0], size);
  return bytes;
}

FilterDescription Loaded(const FilterDescription& rule)
{
  BMessage archive('FILT');
  rule.sauve(&archive);
  FilterDescription back("");
  back.charge(&archive);
  return back;
}

TEST(FilterRules, EveryActionSurvivesItsArchive)
{
  FilterDescription rule = Everything();
  FilterDescription back = Loaded(rule);
  EXPECT_EQ(Archived(rule), Archived(back));
  String a, b;
  rule.FilterString(&a);
  back.FilterString(&b);
  EXPECT_STREQ(a.Text(), b.Text());
  EXPECT_EQ(0, back.actions.archiver_l);
  EXPECT_EQ(0, back.actions.autoforward_include_enclosures);
  ASSERT_EQ(2, back.CountItems());
  EXPECT_STREQ("Work", back.ItemAt(1)->comparaison.Text());
  EXPECT_EQ(kTestInBook, back.ItemAt(1)->test);
  EXPECT_EQ(1, back.ItemAt(0)->operateur);
}

TEST(FilterRules, ANewRuleWritesExactlyItsFixedKeys)
{
  BMessage archive('FILT');
  FilterDescription("new").sauve(&archive);
  EXPECT_EQ((std::set<std::string>{"FILT:nom", "FILT:active", "FILT:stop", "FILT:incoming",
                                   "FILT:outgoing", "FILT:manual", "FILT:unread",
                                   "FILT:nb_filtres", "FILT:open", "FILT:print",
                                   "FILT:remove_sender_addressbook",
                                   "FILT:disallow_opened_deskbar"}),
            Keys(archive));
  int8 value = -1;
  for (auto key : {std::make_pair("FILT:active", 1), std::make_pair("FILT:stop", 1),
                   std::make_pair("FILT:incoming", 1), std::make_pair("FILT:outgoing", 0),
                   std::make_pair("FILT:manual", 1), std::make_pair("FILT:unread", 0)}) {
    ASSERT_EQ(B_OK, archive.FindInt8(key.first, &value));
    EXPECT_EQ(key.second, value) << key.first;
  }
  int32 count = -1;
  EXPECT_EQ(B_OK, archive.FindInt32("FILT:nb_filtres", &count));
  EXPECT_EQ(0, count);
}

TEST(FilterRules, FlagsOffKeepTheirValuesThroughTheArchive)
{
  FilterDescription rule("r");
  rule.actions.autoreply = 1;
  rule.actions.autoreply_delete_reply = 1;
  rule.actions.autoredirect_delete_reply = 0;
  FilterDescription back = Loaded(rule);
  EXPECT_EQ(1, back.actions.archiver_l);  // not written, still the default
  EXPECT_EQ(1, back.actions.autoreply_delete_reply);
  // "Remove sender" keeps its book although "Add sender" is off.
  FilterDescription remover("remove");
  remover.actions.remove_sender_addressbook = 1;
  remover.actions.add_sender_addressbook_v = "Work";
  FilterDescription loaded = Loaded(remover);
  EXPECT_STREQ("Work", loaded.actions.add_sender_addressbook_v.Text());
  EXPECT_EQ(0, loaded.actions.add_sender_addressbook);
}

TEST(FilterRules, AnAlertTextOverTheLimitTurnsItsAlertOff)
{
  for (size_t length : {4094u, 4095u}) {
    FilterDescription rule("alert");
    rule.actions.al_txt = 1;
    rule.actions.al_txt_v = std::string(length, 'x').c_str();
    rule.actions.al_txt_log = 1;
    rule.actions.al_txt_log_v = "short";
    FilterDescription back = Loaded(rule);
    // With its terminating null, 4094 bytes fit and 4095 do not.
    EXPECT_EQ(length == 4094u ? 1 : 0, back.actions.al_txt) << length;
    EXPECT_EQ(length == 4094u ? length : 0u, back.actions.al_txt_v.Length()) << length;
    EXPECT_EQ(1, back.actions.al_txt_log);
  }
}

TEST(FilterRules, AddFilterRefusesTheSameFieldAndValue)
{
  FilterDescription rule("dup");
  EXPECT_TRUE(rule.add_filter(0, 0, 0, "x"));
  EXPECT_FALSE(rule.add_filter(0, 2, 0, "x"));
  EXPECT_TRUE(rule.add_filter(0, 2, 0, "X"));
  EXPECT_TRUE(rule.add_filter(4, 2, 0, "x"));
  EXPECT_EQ(3, rule.CountItems());
}

TEST(FilterRules, ReadableTextMatchesItsGolden)
{
  FilterDescription rule("Invoices");
  rule.add_filter(kFilterSubject, kTestContains, 1, "invoice");
  rule.add_filter(kFilterFrom, kTestEndsWith, 0, "@shop.example");
  rule.actions.archiver = 1;
  rule.actions.archiver_d = "Work";
  rule.actions.subject = 1;
  rule.actions.subject_v = "[bill]";
  rule.actions.status = 1;
  rule.actions.status_v = 2;
  rule.actions.autoforward = 1;
  rule.actions.autoforward_to = "me@home.example";
  rule.actions.autoforward_use_stationery = 1;
  rule.actions.autoforward_stationery = "Plain";
  rule.actions.al_txt_log = 1;
  rule.actions.al_txt_log_v = "an invoice";
  String text;
  rule.FilterString(&text);
  EXPECT_STREQ("Filter Name: Invoices\n"
               "Filter parameters : \n"
               "\tActive\n"
               "\tIgnore subsequent filters after action applied\n"
               "\tIncoming mail\n"
               "\tManual\n"
               "Filter criteria : 2\n"
               "\tIf : Subject contains invoice or\n"
               "\tIf : From ends with @shop.example\n"
               "Filter Actions :\n"
               "\tArchive Mail : WorkDisplay File to Log\n"
               "\tSet Attributes : Replied\n"
               "\tSet subject : [bill]\n"
               "\tAuto-forward :\n"
               "\t\tTo : me@home.example\n"
               "\t\tUse Stationery : Plain\n"
               "\t\tInclude Enclosures\n"
               "\tText alert in Log Window : an invoice\n"
               "\n",
               text.Text());
}

// One row per fold: the outcomes, the operators between them, the answer.
TEST(FilterRules, AndBindsBeforeOr)
{
  struct Row {
    std::vector<int> results;
    std::vector<int> ops;  // between neighbours
    bool matches;
  } rows[] = {
      {{}, {}, false},
      {{1}, {}, true},
      {{0}, {}, false},
      // A or B and C
      {{1, 0, 0}, {1, 0}, true},
      {{0, 1, 1}, {1, 0}, true},
      {{0, 1, 0}, {1, 0}, false},
      // A and B or C
      {{1, 1, 0}, {0, 1}, true},
      {{0, 1, 1}, {0, 1}, true},
      {{1, 0, 0}, {0, 1}, false},
      // A and B or C and D
      {{1, 0, 1, 1}, {0, 1, 0}, true},
      {{1, 0, 1, 0}, {0, 1, 0}, false},
      {{1, 1, 1, 1}, {0, 0, 0}, true},
      {{1, 1, 0, 1}, {0, 0, 0}, false},
      {{0, 0, 0, 1}, {1, 1, 1}, true},
      // An operator other than 0 or 1 counts as "and".
      {{1, 0}, {7}, false},
      {{1, 1}, {-3}, true},
  };
  for (const Row& row : rows) {
    std::vector<Filtrer_and> records;
    for (size_t i = 0; i < row.results.size(); i++) {
      Filtrer_and record;
      record.result = (uint8)row.results[i];
      record.operateur = i < row.ops.size() ? (int8)row.ops[i] : -1;
      records.push_back(record);
    }
    std::string shown;
    for (size_t i = 0; i < row.results.size(); i++)
      shown += std::to_string(row.results[i]) + (i < row.ops.size() ? "/" + std::to_string(row.ops[i]) + " " : "");
    EXPECT_EQ(row.matches, fold_filtres(records)) << shown;
  }
}

}  // namespace
