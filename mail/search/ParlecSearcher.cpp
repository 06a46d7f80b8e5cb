// Search criteria: the "SEAR:" message form, the case-free query pattern and
// the query predicate of a whole search.
#include "ParlecSearcher.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "FilterDescription.h"
#include "ParlecFiltersLooper.h"
#include "ParlecMail.h"
#include "Query.h"

namespace {

bool QueryCharacter(char c)
{
  return c == '*' || c == '?' || c == '[' || c == ']' || c == '\\';
}

// Whether the index can answer the criterion as the folder walk would.
// Fields the index does not hold, tests it cannot make, and the cases where a
// message without the attribute would be judged otherwise by the walk (a
// missing priority counts as normal; an empty text is in every text) go to
// the walk.
bool Expressible(const ParlecSearcher& c, time_t now)
{
  const int32 test = c.test;
  switch (c.champ) {
    case kFilterFrom:
    case kFilterTo:
    case kFilterCc:
    case kFilterReplyTo:
    case kFilterSubject:
      if (test < kTestIs || test > kTestNotEndsWith)
        return false;
      return test <= kTestIsNot || c.comparaison.Length() > 0;
    case kFilterDate:
      if (test != kTestIs && test != kTestIsNot && test != kTestBefore && test != kTestAfter)
        return false;
      return filters_parse_date(c.comparaison.Text(), now) != (time_t)-1;
    case kFilterPriority: {
      long p = strtol(c.comparaison.Text(), nullptr, 10);
      return test == kTestIs && p >= 0 && p <= 4 && p != 2;
    }
    case kFilterStatus: {
      long s = strtol(c.comparaison.Text(), nullptr, 10);
      return (test == kTestIs || test == kTestIsNot) && filter_condition_status((int32)s) != -1;
    }
    case kFilterSize:
      return test == kTestIs || test == kTestIsNot || test == kTestGreater || test == kTestLess;
    default:
      return false;
  }
}

void PushRange(BQuery* q, const char* attribute, int64 from, int64 to)
{
  q->PushAttr(attribute);
  q->PushInt64(from);
  q->PushOp(B_GE);
  q->PushAttr(attribute);
  q->PushInt64(to);
  q->PushOp(B_LT);
  q->PushOp(B_AND);
}

// Outside [from, to): only messages that hold the attribute, as the walk
// judges a message without a date or size.
void PushOutside(BQuery* q, const char* attribute, int64 from, int64 to)
{
  q->PushAttr(attribute);
  q->PushInt64(from);
  q->PushOp(B_LT);
  q->PushAttr(attribute);
  q->PushInt64(to);
  q->PushOp(B_GE);
  q->PushOp(B_OR);
}

void PushText(BQuery* q, const char* attribute, ParlecSearcher& c)
{
  q->PushAttr(attribute);
  switch (c.test) {
    case kTestIs:
    case kTestIsNot:
      // "is" compares byte for byte, case included.
      q->PushString(search_query_literal(c.comparaison.Text()).Text(), false);
      q->PushOp(B_EQ);
      // "is not" also holds for a message without the field.
      if (c.test == kTestIsNot)
        q->PushOp(B_NOT);
      return;
    default:
      break;
  }
  q->PushString(c.comparaison2.Text(), false);
  switch (c.test) {
    case kTestContains: q->PushOp(B_CONTAINS); break;
    case kTestNotContains: q->PushOp(B_CONTAINS); q->PushOp(B_NOT); break;
    case kTestStartsWith: q->PushOp(B_BEGINS_WITH); break;
    case kTestNotStartsWith: q->PushOp(B_BEGINS_WITH); q->PushOp(B_NOT); break;
    case kTestEndsWith: q->PushOp(B_ENDS_WITH); break;
    case kTestNotEndsWith: q->PushOp(B_ENDS_WITH); q->PushOp(B_NOT); break;
  }
}

void PushCriterion(BQuery* q, ParlecSearcher& c, time_t now)
{
  static const char* const kAttributes[] = {"MAIL:from", "MAIL:to", "MAIL:cc", "MAIL:reply",
                                            "MAIL:subject"};
  switch (c.champ) {
    case kFilterFrom:
    case kFilterTo:
    case kFilterCc:
    case kFilterReplyTo:
    case kFilterSubject:
      PushText(q, kAttributes[c.champ], c);
      return;
    case kFilterDate: {
      // The moment of the text; "is" is its local day, "before" the moment
      // (a written date's midnight), "after" the next day for a written date
      // and the moment itself for "today" and "yesterday".
      time_t moment = filters_parse_date(c.comparaison.Text(), now);
      struct tm day;
      localtime_r(&moment, &day);
      day.tm_hour = day.tm_min = day.tm_sec = 0;
      day.tm_isdst = -1;
      time_t start = mktime(&day);
      time_t end = next_day_start(moment);
      if (c.test == kTestIs) {
        PushRange(q, "MAIL:when", start, end);
      } else if (c.test == kTestIsNot) {
        PushOutside(q, "MAIL:when", start, end);
      } else if (c.test == kTestBefore) {
        q->PushAttr("MAIL:when");
        q->PushInt64(moment);
        q->PushOp(B_LT);
      } else {
        bool named = strcasecmp(c.comparaison.Text(), "today") == 0 ||
                     strcasecmp(c.comparaison.Text(), "yesterday") == 0;
        q->PushAttr("MAIL:when");
        q->PushInt64(named ? moment : end);
        q->PushOp(named ? B_GT : B_GE);
      }
      return;
    }
    case kFilterPriority: {
      long p = strtol(c.comparaison.Text(), nullptr, 10);
      q->PushAttr("MAIL:priority");
      q->PushString(bemail_priority((int8)p, true), false);
      q->PushOp(B_EQ);
      return;
    }
    case kFilterStatus: {
      long s = strtol(c.comparaison.Text(), nullptr, 10);
      q->PushAttr("MAIL:status");
      q->PushString(bemail_status(filter_condition_status((int32)s), true), false);
      q->PushOp(B_EQ);
      if (c.test == kTestIsNot)
        q->PushOp(B_NOT);
      return;
    }
    case kFilterSize: {
      // n KB is the sizes n * 1024 to (n + 1) * 1024 - 1 bytes.
      int64 n = strtol(c.comparaison.Text(), nullptr, 10);
      int64 from = n * 1024, to = (n + 1) * 1024;
      if (c.test == kTestIs) {
        PushRange(q, "size", from, to);
      } else if (c.test == kTestIsNot) {
        PushOutside(q, "size", from, to);
      } else {
        q->PushAttr("size");
        q->PushInt64(c.test == kTestGreater ? to : from);
        q->PushOp(c.test == kTestGreater ? B_GE : B_LT);
      }
      return;
    }
  }
}

}  // namespace

ParlecSearcher::ParlecSearcher(int8 field, int8 kind, int8 op, const char* value)
    : champ(field), test(kind), operateur(op), comparaison(value != nullptr ? value : "")
{
}

void ParlecSearcher::sauve(BMessage* m) const
{
  m->AddInt8("SEAR:champ", champ);
  m->AddInt8("SEAR:test", test);
  m->AddInt8("SEAR:operateur", operateur);
  m->AddString("SEAR:comparaison", comparaison.Text());
}

void ParlecSearcher::charge(BMessage* m, int32 index)
{
  int8 value;
  if (m->FindInt8("SEAR:champ", index, &value) == B_OK)
    champ = value;
  if (m->FindInt8("SEAR:test", index, &value) == B_OK)
    test = value;
  if (m->FindInt8("SEAR:operateur", index, &value) == B_OK)
    operateur = value;
  const char* text;
  if (m->FindString("SEAR:comparaison", index, &text) == B_OK)
    comparaison = text;
}

String search_query_literal(const char* text)
{
  String literal;
  for (const char* c = text; c != nullptr && *c != '\0'; c++) {
    if (QueryCharacter(*c))
      literal += '\\';
    literal += *c;
  }
  return literal;
}

void ParlecSearcher::transforme()
{
  comparaison2 = "";
  for (uint32 i = 0; i < comparaison.Length(); i++) {
    char c = comparaison[i];
    if ((signed char)c >= 0 && isalpha((unsigned char)c)) {
      comparaison2 += '[';
      comparaison2 += (char)tolower((unsigned char)c);
      comparaison2 += (char)toupper((unsigned char)c);
      comparaison2 += ']';
    } else {
      if (QueryCharacter(c))
        comparaison2 += '\\';
      comparaison2 += c;
    }
  }
}

void ParlecSearcher::PrintToStream()
{
  printf("champ : %d\n", champ);
  printf("test : %d\n", test);
  printf("operateur : %d\n", operateur);
  printf("comparaison : -%s-\n", comparaison.Text());
  printf("comparaison2 : -%s-\n", comparaison2.Text());
}

ParlecSearcherDescription::ParlecSearcherDescription(const char* name)
    : nom(name != nullptr ? name : "")
{
}

void ParlecSearcherDescription::charge(BMessage* m)
{
  const char* name;
  if (m->FindString("SEAR:nom", &name) == B_OK)
    nom = name;
  int32 count;
  if (m->FindInt32("SEAR:nb", &count) != B_OK)
    return;
  // A count beyond what the message can hold is capped by its values.
  int32 most = 0;
  for (const char* key : {"SEAR:champ", "SEAR:test", "SEAR:operateur", "SEAR:comparaison"}) {
    int32 values = 0;
    type_code type;
    if (m->GetInfo(key, &type, &values) == B_OK && values > most)
      most = values;
  }
  if (count > most + 1000)
    count = most + 1000;
  for (int32 i = 0; i < count; i++) {
    auto* s = new ParlecSearcher;
    s->charge(m, i);
    AddItem(s);
  }
}

void ParlecSearcherDescription::sauve(BMessage* m) const
{
  m->AddString("SEAR:nom", nom.Text());
  m->AddInt32("SEAR:nb", CountItems());
  for (int32 i = 0; i < CountItems(); i++)
    SearcherAt(i)->sauve(m);
}

bool ParlecSearcherDescription::verifier_champ_comparaison(int8 field, const char* value) const
{
  const char* wanted = value != nullptr ? value : "";
  for (int32 i = 0; i < CountItems(); i++) {
    const ParlecSearcher* s = SearcherAt(i);
    if (s != nullptr && s->champ == field && strcmp(s->comparaison.Text(), wanted) == 0)
      return false;
  }
  return true;
}

bool ParlecSearcherDescription::add_searcher(int8 field, int8 kind, int8 op, const char* value)
{
  if (!verifier_champ_comparaison(field, value))
    return false;
  AddItem(new ParlecSearcher(field, kind, op, value));
  return true;
}

void ParlecSearcherDescription::add_searcher(ParlecSearcher* s)
{
  if (s != nullptr)
    AddItem(s);
}

void ParlecSearcherDescription::PrintToStream()
{
  printf("nom : -%s-\n", nom.Text());
  for (int32 i = 0; i < CountItems(); i++)
    if (SearcherAt(i) != nullptr)
      SearcherAt(i)->PrintToStream();
}

bool ParlecSearcherDescription::Optimize(BQuery* q, time_t now)
{
  if (now == 0)
    now = filters_services().now ? filters_services().now() : time(nullptr);
  std::vector<ParlecSearcher*> criteria;
  for (int32 i = 0; i < CountItems(); i++)
    if (SearcherAt(i) != nullptr)
      criteria.push_back(SearcherAt(i));
  if (criteria.empty())
    return false;
  for (ParlecSearcher* c : criteria)
    if (!Expressible(*c, now))
      return false;

  q->Clear();
  // "and" binds first: each criterion joined by "and" folds into the run on
  // top of the stack at once; the runs are joined by "or" at the end.
  int32 pending_or = 0;
  for (size_t i = 0; i < criteria.size(); i++) {
    criteria[i]->transforme();
    PushCriterion(q, *criteria[i], now);
    if (i == 0)
      continue;
    if (criteria[i - 1]->operateur == 1)
      pending_or++;
    else
      q->PushOp(B_AND);
  }
  for (int32 i = 0; i < pending_or; i++)
    q->PushOp(B_OR);
  // Only mail files answer.
  q->PushAttr("BEOS:TYPE");
  q->PushString("text/x-email", false);
  q->PushOp(B_EQ);
  q->PushOp(B_AND);

  size_t length = q->PredicateLength();
  if (length == 0)
    return false;
  std::vector<char> buffer(length + 1, 0);
  if (q->GetPredicate(buffer.data(), buffer.size()) != B_OK)
    return false;
  q->Clear();
  q->SetPredicate(buffer.data());
  return true;
}
