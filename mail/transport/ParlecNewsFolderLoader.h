// The news transport's part of the folder-loading looper: 'lonf' loads a
// newsgroup (ParlecFoldersListLooper::mise_a_jour_news_folder and
// mise_a_jour_news_folder_next, defined in ParlecFoldersListLooper_News.cpp).
// The request names its group either with the pointers "server" (the news
// server entry) and "group" (the newsgroup record), or by its row of the
// folder tree ("index_reel"), which the resolver that the program installs
// with its newsgroup rows turns into both.
#ifndef PARLEC_NEWS_FOLDER_LOADER_H
#define PARLEC_NEWS_FOLDER_LOADER_H

#include "SupportDefs.h"

class ParlecNewsGroupListItem;
class ParlecNewsListItem;

typedef bool (*ParlecNewsRowResolver)(int32 index_reel, ParlecNewsListItem** server,
                                      ParlecNewsGroupListItem** group);
void parlec_set_news_row_resolver(ParlecNewsRowResolver resolver);

// Makes the folder-loading looper hand 'lonf' to the news loader.
void parlec_install_news_folder_loader();

#endif
