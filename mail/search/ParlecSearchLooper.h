// The search engine: one looper per search. It reads the criteria of the
// search message ('seme'), answers them with one query of the attribute
// index when every criterion can be asked of it, or else walks the chosen
// folders and their sub-folders testing every message, and posts each hit
// ('ajou' with "refs") to the result window, then 'fini'; it quits after its
// one search. A newsgroup's articles listed without a file of their own are
// judged from their group's summaries on either path. The window stops it through the search token they share.
#ifndef PARLEC_SEARCH_LOOPER_H
#define PARLEC_SEARCH_LOOPER_H

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Directory.h"
#include "Entry.h"
#include "Looper.h"
#include "Message.h"
#include "Messenger.h"
#include "ParlecService.h"

class BQuery;
class ParlecSearcher;
class ParlecSearcherDescription;

// What engine and result window share: the running flag, cleared from the
// window's side to stop the search.
struct ParlecSearchToken {
  std::atomic<bool> running{false};
};

// The token of a running engine by its number ("token" of 'effa'); null once
// the engine has gone.
std::shared_ptr<ParlecSearchToken> search_token(int64 number);

// The outcome of one criterion while a message is judged: its result and how
// it joins the next (0 and, 1 or, -1 the last).
struct Searcher_and {
  bool result = false;
  int8 operateur = -1;
};

// Folds the outcomes, "and" before "or"; false without any.
bool fold_searchers(std::vector<Searcher_and> records);

class ParlecSearchLooper : public BLooper {
public:
  // The result window to refill (an invalid messenger: the engine makes a
  // window). The looper starts at once.
  explicit ParlecSearchLooper(BMessenger window = BMessenger());
  ~ParlecSearchLooper() override;

  void MessageReceived(BMessage* message) override;

  void recherche(BMessage* search);
  void recherche_dossier(BDirectory folder, ParlecSearcherDescription* criteria);
  bool execute_recherche(entry_ref* message, ParlecSearcherDescription* criteria);
  bool execute_test(ParlecSearcher* criterion, entry_ref* message);

  const std::shared_ptr<ParlecSearchToken>& token() const { return fToken; }
  int64 token_number() const { return fNumber; }

  // Makes the result window of an engine that has none: the frame from the
  // preferences, the engine, its token and the search message; answers the
  // window's messenger. The search layer installs the result window here
  // (install_search_windows), tests their own; unset, it is a missing
  // service and the search runs without a window.
  static ParlecService<BMessenger(ParlecSearchLooper* engine, BMessage* search)> make_window;

private:
  bool Running() const { return fToken->running.load(); }
  void Post(BMessage* message);
  bool Hit(const entry_ref& ref);
  // The criteria over one message, given by its reference or its virtual
  // path.
  bool Judge(entry_ref* message, const char* path, ParlecSearcherDescription* criteria);
  // A folder walked entry by entry through the kit.
  void WalkEntries(BDirectory& folder, ParlecSearcherDescription* criteria);
  void QueryPath(BMessage* search, ParlecSearcherDescription* criteria, BQuery* query);
  // Posts the articles of a newsgroup's folder (given by its virtual path)
  // that are listed from their header records without a file, which
  // neither the index nor the walk can find, when their summary records
  // meet the criteria.
  void ListedOnly(const std::string& virtual_folder, ParlecSearcherDescription* criteria);

  BMessenger fWindow;
  std::shared_ptr<ParlecSearchToken> fToken;
  int64 fNumber;
  bool fUsedQuery = false;
};

#endif
