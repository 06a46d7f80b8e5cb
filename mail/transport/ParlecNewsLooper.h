// ParlecNewsLooper: fetches single news articles in the background for a
// message list that shows a newsgroup. A newsgroup's messages first hold
// only what the overview gave; when one is opened, the list asks with
// 'nlca' for the whole article, which the looper fetches through the open
// session of the group's news server (connecting it when needed) and
// answers its target with 'nlcr' (fetched) or 'nler' (failed). The article
// arrives in a temporary file and replaces the message's content only when
// it came whole: a failure leaves the message as it was.
#ifndef PARLEC_NEWS_LOOPER_H
#define PARLEC_NEWS_LOOPER_H

#include "Entry.h"
#include "Looper.h"
#include "SupportDefs.h"

class ParlecNewsListItem;

const uint32 kParlecNewsLoadArticle = 'nlca';
const uint32 kParlecNewsArticleLoaded = 'nlcr';
const uint32 kParlecNewsArticleFailed = 'nler';

// How the looper finds the news server entry of the folder tree's row named
// by "pointer_folder". The tree's rows live above the transport; the
// program installs the mapping with its rows. Until then the pointer is
// the server entry itself.
typedef ParlecNewsListItem* (*ParlecNewsRowServer)(void* row);
void parlec_set_news_row_server(ParlecNewsRowServer resolver);

class ParlecNewsLooper : public BLooper {
public:
  explicit ParlecNewsLooper(BLooper* target);

  void MessageReceived(BMessage* message) override;
  bool charge_article(ParlecNewsListItem* server, entry_ref* ref);
  void safe_quit();

  BLooper* target;
};

#endif
