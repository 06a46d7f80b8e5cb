// ParlecMimeTypesList: the per-file-type settings for opening received
// files. Until the settings exist every type opens the platform's way: the
// desktop's default application for the document.
#ifndef PARLEC_MIME_TYPES_LIST_H
#define PARLEC_MIME_TYPES_LIST_H

#include "Entry.h"
#include "ParlecList.h"

class ParlecMimeTypesList : public ParlecList {
public:
  // Opens the file with the application the settings of its type choose.
  status_t ouvrir(entry_ref* ref, const char* type);
};

extern ParlecMimeTypesList* liste_mime;

#endif
