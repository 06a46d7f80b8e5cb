// The recipients of one message being sent: every To, Cc and Bcc address
// and the members of the address groups it names, sorted by their domains
// read from the last label backwards, each address sent to once.
#ifndef PARLEC_SMTP_DEST_LIST_H
#define PARLEC_SMTP_DEST_LIST_H

#include "CString.h"
#include "ParlecList.h"

class ParlecSMTPDestListItem : public ParlecListItem {
public:
  explicit ParlecSMTPDestListItem(const char* address);
  void PrintToStream() override;

  String email;
  // The sort key: the domain with its labels in reverse order.
  String domain;
  // 1: a duplicate, not sent to.
  int8 dont_use = 0;
};

class ParlecSMTPDestList : public ParlecList {
public:
  ParlecSMTPDestList() = default;
  ~ParlecSMTPDestList() override;

  void ajouter(const char* address);
  void trier();
  void eliminate_duplicate();
  static int comp_nom(const ParlecSMTPDestListItem** a, const ParlecSMTPDestListItem** b);

  ParlecSMTPDestListItem* Item(int32 index) const
  {
    return static_cast<ParlecSMTPDestListItem*>(ItemAt(index));
  }
};

#endif
