// ParlecMultiListColumn: a column of the message list. Sorting by one of the
// message columns orders the rows with the comparison of its identifier;
// the "Threading" column (10) builds the conversation trees instead, and
// leaving it flattens them again.
#ifndef PARLEC_MULTI_LIST_COLUMN_H
#define PARLEC_MULTI_LIST_COLUMN_H

#include <string>

#include "QVListColumn.h"
#include "QVListView.h"
#include "SupportDefs.h"

class ParlecMultiListItem;

class ParlecMultiListColumn : public QVListColumn {
public:
  ParlecMultiListColumn() = default;
  ~ParlecMultiListColumn() override = default;

  void Sort() override;
};

// The row comparisons, one per column identifier 0 to 9: negative when a
// comes first in ascending order, positive when b does, 0 for equal keys;
// the opposite sign when `ascending` is false. Rows are ParlecMultiListItem
// (the toolkit hands them as list items).
int32 compare_mail_status(const QVListItem* a, const QVListItem* b, bool ascending);
int32 compare_mail_enclosure(const QVListItem* a, const QVListItem* b, bool ascending);
int32 compare_mail_priorite(const QVListItem* a, const QVListItem* b, bool ascending);
int32 compare_mail_sens(const QVListItem* a, const QVListItem* b, bool ascending);
int32 compare_mail_sujet(const QVListItem* a, const QVListItem* b, bool ascending);
int32 compare_mail_adresse(const QVListItem* a, const QVListItem* b, bool ascending);
int32 compare_mail_when(const QVListItem* a, const QVListItem* b, bool ascending);
int32 compare_mail_account(const QVListItem* a, const QVListItem* b, bool ascending);
int32 compare_mail_size(const QVListItem* a, const QVListItem* b, bool ascending);
int32 compare_mail_folder(const QVListItem* a, const QVListItem* b, bool ascending);

// The comparison of a column identifier (0 to 9), or null.
qv_list_compare parlec_multi_list_compare(int32 id);

// The subject as the smart sort compares it: without one leading "Re: " or
// "RE: " when the preference "smart_sort" is on.
std::string parlec_sort_subject(const char* subject);

#endif
