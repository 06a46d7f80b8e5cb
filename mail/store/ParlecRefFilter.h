// ParlecRefFilter: lets a file panel show only files of one MIME type (or type
// prefix such as "image/"), keeping folders and volumes visible for browsing.
#ifndef PARLEC_REF_FILTER_H
#define PARLEC_REF_FILTER_H

#include <sys/stat.h>

#include "Entry.h"
#include "FilePanel.h"
#include "Node.h"

class ParlecRefFilter : public BRefFilter {
public:
  explicit ParlecRefFilter(const char* type);

  bool Filter(const entry_ref* ref, BNode* node, struct stat* st, const char* filetype) override;

  char type[240];
};

#endif
