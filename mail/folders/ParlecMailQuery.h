// ParlecMailQuery: the message files below a folder dated before a number of
// days ago, found by a query of the boot volume's attribute index. The items
// are entry_ref pointers, owned by the list; runs add to what earlier runs
// found.
#ifndef PARLEC_MAIL_QUERY_H
#define PARLEC_MAIL_QUERY_H

#include <memory>

#include "List.h"
#include "SupportDefs.h"

class BQuery;

class ParlecMailQuery : public BList {
public:
  ParlecMailQuery();
  ~ParlecMailQuery() override;

  ParlecMailQuery(const ParlecMailQuery&) = delete;
  ParlecMailQuery& operator=(const ParlecMailQuery&) = delete;

  // Appends the message files inside folder (a path; the folder itself or
  // any folder below it, never a folder whose name merely begins the same)
  // whose "MAIL:when" is before now less days.
  void calcul(const char* folder, int32 days);
  // 0 when made or when the last run found a file, -1 when it found none.
  int32 erreur() const { return fError; }

private:
  std::unique_ptr<BQuery> fQuery;
  int32 fError = 0;
};

#endif
