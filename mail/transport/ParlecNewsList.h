// The news model: one ParlecNewsListItem per news account, with the
// newsgroups of that account's server and, once one of its newsgroups has
// been read, the server's open NNTP session; all of them in one
// ParlecNewsList reached through liste_news_cache. Every server has a
// folder in the news folder, and every subscribed newsgroup a folder in its
// server's; names from the server or the account become path parts only
// through parlec_news_safe_name.
//
// The news cache file "ParlecNewsCache" in the settings' ParlecBox keeps the
// entries with every newsgroup and its settings: an 'NECA' header, then one
// 'NCAC' record per entry holding its newsgroup list flattened and packed
// with zlib.
#ifndef PARLEC_NEWS_LIST_H
#define PARLEC_NEWS_LIST_H

#include <string>
#include <vector>

#include "CString.h"
#include "List.h"
#include "ParlecList.h"
#include "SupportDefs.h"

class BDirectory;
class BMessage;
class ParlecNNTP;
class ParlecNewsGroupList;
class ParlecNewsGroupListItem;

const uint32 kParlecNewsCacheWhat = 'NECA';
const uint32 kParlecNewsServerWhat = 'NCAC';
extern const char* const kParlecNewsCacheSignature;
extern const char* const kParlecNewsCacheFile;
// The unpacked newsgroup list of one server is at most this long.
const int32 kParlecNewsGroupListLimit = 64 * 1024 * 1024;

// One entry of the newsgroup chooser of the composer: a subscribed group
// that a completion found.
class ParlecNewsDestListItem : public ParlecListItem {
public:
  ParlecNewsGroupListItem* group = nullptr;
  String nom;
  String server;
  bool exact = false;
};

// The newsgroup chooser's list, which the composer will show; until then it
// records what the completion search hands it.
class ParlecNewsDestList : public ParlecList {
public:
  ParlecNewsDestListItem* Entry(int32 index) const {
    return static_cast<ParlecNewsDestListItem*>(ItemAt(index));
  }
  // Adds the match unless that newsgroup of that server is there already.
  void ajouter(ParlecNewsGroupListItem* group, const char* nom, const char* server, bool exact);
};

class ParlecNewsListItem : public ParlecListItem {
public:
  explicit ParlecNewsListItem(const char* name);
  // Deletes the connection, then the newsgroups with their summaries.
  ~ParlecNewsListItem() override;

  void charge(BMessage* record);
  void sauve(BMessage* record);

  void creer_hierarchie();
  // Deletes the group's folder with everything in it; null: the server's.
  void nettoyer_hierarchie(ParlecNewsGroupListItem* group);
  // Empties the folder; with keep_folders only its files. Links are
  // removed, never followed.
  static void nettoyer_hierarchie(BDirectory dir, bool keep_folders);
  void charge_cache();
  // name + "/" + the group's safe name: its folder below the news folder.
  void chemin_newsgroup(ParlecNewsGroupListItem* group, String* path);
  // The subscribed newsgroups, in list order: those the folder tree and
  // the search window show below the server.
  std::vector<ParlecNewsGroupListItem*> subscribed_groups() const;

  // The windows of the server (ParlecNewsWindows.h), each waited for: the
  // subscription window (answers 1); a newsgroup's information (-1 for a
  // name the server's list lacks; *removed when its articles were removed,
  // whose summaries are then freed); the server's information; the news
  // account editor.
  int32 subscribe_folders();
  int32 group_info(const char* name, bool* removed);
  void server_info();
  void server_settings();

  void PrintToStream() override;

  String nom;
  int32 date = 0;
  ParlecNNTP* connection = nullptr;
  ParlecNewsGroupList* groups;
};

class ParlecNewsList : public ParlecList {
public:
  ParlecNewsList() = default;
  // Writes the summary file of every subscribed newsgroup, then deletes
  // the entries.
  ~ParlecNewsList() override;

  ParlecNewsListItem* Entry(int32 index) const { return static_cast<ParlecNewsListItem*>(ItemAt(index)); }

  void ajouter(const char* name);
  ParlecNewsListItem* recherche(const char* name);
  bool supprimer(const char* name);
  void deconnecter();
  // Completion of a newsgroup recipient: exact (ignoring case) or by
  // prefix; the number of entries of dest afterwards.
  int32 recherche(const char* text, ParlecNewsDestList* dest, bool exact);

  // The news cache file: loading fills existing entries only; saving
  // writes a temporary file and renames it over the old one, which stays
  // when anything fails.
  void charge_liste();
  bool sauve_liste();

  // The file's path (virtual): chemin_mail_etc + "ParlecBox/ParlecNewsCache".
  static std::string CachePath();
};

extern ParlecNewsList* liste_news_cache;

// Start-up: makes liste_news_cache when there is none, gives every news
// account of liste_news_accounts its entry, loads the news cache file, and
// hands the folder-loading looper's newsgroup requests to the news loader.
void parlec_news_start();
// Quit: saves the news cache file, then deletes liste_news_cache (which
// writes the newsgroups' summary files).
void parlec_news_quit();

#endif
