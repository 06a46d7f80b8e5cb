// FolderData: one local mail folder of the folder tree, with the summary list
// of its messages and the marks by which the store knows to rewrite its
// summary file and refresh its row.
#ifndef PARLEC_FOLDER_DATA_H
#define PARLEC_FOLDER_DATA_H

#include "ParlecDataCache.h"
#include "ParlecLeveledList.h"

class FolderData : public ParlecLeveledListItem, public ParlecCacheList {
public:
  FolderData() = default;
  FolderData(const char* name, int32 level) : ParlecLeveledListItem(name, level) {}

  void PrintToStream() override {}

  int32 non_lu = 0;
  int32 selection = -1;
  int8 ouvert = 0;
  int8 tri = 0;
  bool interne = false;
  bool enfant_non_lu = false;
  bool tri_reverse = false;
  bool modifie = false;
  bool cache_perime = false;
};

#endif
