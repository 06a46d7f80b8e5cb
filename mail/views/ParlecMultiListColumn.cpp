// Column sorting of the message list and its ten row comparisons.
#include "ParlecMultiListColumn.h"

#include <string.h>
#include <strings.h>

#include "ParlecDataCache.h"
#include "ParlecMultiList.h"
#include "ParlecMultiListItem.h"
#include "Preferences.h"
#include "ParlecGlobals.h"

namespace {

// The cast is unchecked, so each comparison below relies on its list holding ParlecMultiListItem
// rows and nothing else.
const ParlecMultiListItem* Row(const QVListItem* item)
{
  return static_cast<const ParlecMultiListItem*>(item);
}

template <typename T>
int32 Order(T a, T b, bool ascending)
{
  // Compared with < and > rather than by subtraction, so a wide difference cannot overflow the
  // result: sizes 5000000000 and 1 give 1. The result is -1, 0 or 1, which makes the negation
  // below exact.
  int32 c = a < b ? -1 : (a > b ? 1 : 0);
  return ascending ? c : -c;
}

int32 TextOrder(const char* a, const char* b, bool ascending)
{
  // A null text counts as an empty one, since strcasecmp must not be given null. Texts that differ
  // only in case compare as equal.
  int c = strcasecmp(a != nullptr ? a : "", b != nullptr ? b : "");
  // strcasecmp promises only the sign of its result, so it is reduced to -1, 0 or 1 here.
  int32 r = c < 0 ? -1 : (c > 0 ? 1 : 0);
  return ascending ? r : -r;
}

// Compares by a key of the records; a row without a record comes first.
template <typename Key>
int32 ByRecord(const QVListItem* a, const QVListItem* b, bool ascending, Key key)
{
  const ParlecDataCache* ra = Row(a)->cache;
  const ParlecDataCache* rb = Row(b)->cache;
  // false orders before true, so ascending with only `a` lacking a record gives -1 and two such
  // rows give 0. Descending turns this round and puts the rows without a record last.
  if (ra == nullptr || rb == nullptr)
    return Order(ra != nullptr, rb != nullptr, ascending);
  // The key receives the direction and applies it itself; negating its result here would undo a
  // descending sort.
  return key(*ra, *rb, ascending);
}

// The subject from where the smart sort compares it: past one leading
// "Re: " or "RE: " (exactly these four characters).
const char* SortText(const char* subject, bool smart)
{
  if (subject == nullptr)
    return "";
  // The match is case-sensitive and removes one prefix only: "Re: Re: x" compares as "Re: x",
  // while "re: x" stays whole. The result points into `subject` and lives no longer than it.
  if (smart && (strncmp(subject, "Re: ", 4) == 0 || strncmp(subject, "RE: ", 4) == 0))
    return subject + 4;
  return subject;
}

}  // namespace

std::string parlec_sort_subject(const char* subject)
{
  // SortText turns null into an empty text, which std::string needs because it cannot be built
  // from null.
  return SortText(subject, preferences != nullptr && preferences->smart_sort != 0);
}

int32 compare_mail_status(const QVListItem* a, const QVListItem* b, bool ascending)
{
  return ByRecord(a, b, ascending, [](const ParlecDataCache& x, const ParlecDataCache& y,
                                      bool up) { return Order(x.status, y.status, up); });
}

int32 compare_mail_enclosure(const QVListItem* a, const QVListItem* b, bool ascending)
{
  return ByRecord(a, b, ascending, [](const ParlecDataCache& x, const ParlecDataCache& y,
                                      bool up) { return Order(x.enclosures, y.enclosures, up); });
}

int32 compare_mail_priorite(const QVListItem* a, const QVListItem* b, bool ascending)
{
  return ByRecord(a, b, ascending, [](const ParlecDataCache& x, const ParlecDataCache& y,
                                      bool up) { return Order(x.priority, y.priority, up); });
}

int32 compare_mail_sens(const QVListItem* a, const QVListItem* b, bool ascending)
{
  return ByRecord(a, b, ascending, [](const ParlecDataCache& x, const ParlecDataCache& y,
                                      bool up) { return Order(x.sens, y.sens, up); });
}

int32 compare_mail_sujet(const QVListItem* a, const QVListItem* b, bool ascending)
{
  // The prefix is skipped in place: the comparison copies nothing.
  const bool smart = preferences != nullptr && preferences->smart_sort != 0;
  // The preference is read once and captured, so both subjects of a comparison are treated alike.
  return ByRecord(a, b, ascending, [smart](const ParlecDataCache& x, const ParlecDataCache& y,
                                           bool up) {
    return TextOrder(SortText(x.sujet.Text(), smart), SortText(y.sujet.Text(), smart), up);
  });
}

int32 compare_mail_adresse(const QVListItem* a, const QVListItem* b, bool ascending)
{
  // The Address text belongs to the row, not to its record, so this comparison needs no ByRecord
  // and works on rows without a record.
  return TextOrder(Row(a)->adresse.Text(), Row(b)->adresse.Text(), ascending);
}

int32 compare_mail_when(const QVListItem* a, const QVListItem* b, bool ascending)
{
  // Uses the shifted key that parlec_sort_date made for the row, not the raw date of the record.
  return Order(Row(a)->date_tri, Row(b)->date_tri, ascending);
}

int32 compare_mail_account(const QVListItem* a, const QVListItem* b, bool ascending)
{
  return ByRecord(a, b, ascending, [](const ParlecDataCache& x, const ParlecDataCache& y,
                                      bool up) { return TextOrder(x.account.Text(), y.account.Text(), up); });
}

int32 compare_mail_size(const QVListItem* a, const QVListItem* b, bool ascending)
{
  return ByRecord(a, b, ascending, [](const ParlecDataCache& x, const ParlecDataCache& y,
                                      bool up) { return Order(int64(x.size), int64(y.size), up); });
}

int32 compare_mail_folder(const QVListItem* a, const QVListItem* b, bool ascending)
{
  return TextOrder(Row(a)->dossier.Text(), Row(b)->dossier.Text(), ascending);
}

// The case numbers are column identifiers and must stay in step with them. The threading column,
// 10, gets null like any unknown identifier, so the result must be tested before it is called.
qv_list_compare parlec_multi_list_compare(int32 id)
{
  switch (id) {
    case 0: return compare_mail_status;
    case 1: return compare_mail_enclosure;
    case 2: return compare_mail_priorite;
    case 3: return compare_mail_sens;
    case 4: return compare_mail_sujet;
    case 5: return compare_mail_adresse;
    case 6: return compare_mail_when;
    case 7: return compare_mail_account;
    case 8: return compare_mail_size;
    case 9: return compare_mail_folder;
    default: return nullptr;
  }
}

void ParlecMultiListColumn::Sort()
{
  // The cast gives null both for a column outside a list and for one in another kind of list;
  // sorting then does nothing.
  auto* list = dynamic_cast<ParlecMultiList*>(ListView());
  if (list == nullptr)
    return;
  list->sort_by_column(this);
}
