// ParlecGroupe: the members of one address-book group, found by a query on
// the person files' "META:group" attribute. The items are entry_ref
// pointers, owned by the list.
#ifndef PARLEC_GROUPE_H
#define PARLEC_GROUPE_H

#include <memory>

#include "List.h"
#include "SupportDefs.h"

class BQuery;

class ParlecGroupe : public BList {
public:
  explicit ParlecGroupe(const char* group);
  ~ParlecGroupe() override;

  ParlecGroupe(const ParlecGroupe&) = delete;
  ParlecGroupe& operator=(const ParlecGroupe&) = delete;

  // 0 when the group has members, -1 when it has none or the query failed.
  status_t erreur() const { return fStatus; }

private:
  std::unique_ptr<BQuery> fQuery;
  status_t fStatus = -1;
};

#endif
