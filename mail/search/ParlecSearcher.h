// A search of mail: ParlecSearcher is one criterion (a field, a test, a value
// text and how it joins the next criterion, numbered as the conditions of
// filter rules), ParlecSearcherDescription a named list of them. Both travel
// in the search message under "SEAR:" keys; Optimize turns the criteria into
// a query of the attribute index when every criterion can be written as one.
#ifndef PARLEC_SEARCHER_H
#define PARLEC_SEARCHER_H

#include <ctime>

#include "CString.h"
#include "Message.h"
#include "ParlecList.h"
#include "SupportDefs.h"

class BQuery;

class ParlecSearcher : public ParlecListItem {
public:
  ParlecSearcher() = default;
  ParlecSearcher(int8 champ, int8 test, int8 operateur, const char* comparaison);

  // Appends the four values under "SEAR:champ", "SEAR:test",
  // "SEAR:operateur" and "SEAR:comparaison".
  void sauve(BMessage* m) const;
  // Takes the values at position `index`; missing ones keep the members.
  void charge(BMessage* m, int32 index);
  // Makes comparaison2, the case-free query pattern of comparaison: the
  // query's own characters are escaped, each ASCII letter becomes the class
  // of its two cases ("Joe 2" gives "[jJ][oO][eE] 2").
  void transforme();
  void PrintToStream() override;

  int8 champ = 0;
  int8 test = 0;
  int8 operateur = 0;
  String comparaison;
  String comparaison2;
};

// The text with the query's pattern characters (* ? [ ] \) escaped, so that
// the query compares it as it stands.
String search_query_literal(const char* text);

class ParlecSearcherDescription : public ParlecList {
public:
  explicit ParlecSearcherDescription(const char* nom);

  void charge(BMessage* m);
  void sauve(BMessage* m) const;
  bool verifier_champ_comparaison(int8 champ, const char* comparaison) const;
  bool add_searcher(int8 champ, int8 test, int8 operateur, const char* comparaison);
  // Takes ownership of s.
  void add_searcher(ParlecSearcher* s);
  ParlecSearcher* SearcherAt(int32 index) const
  {
    return static_cast<ParlecSearcher*>(ItemAt(index));
  }
  void PrintToStream() override;

  // Builds the query predicate of the criteria into q and answers true, or
  // answers false and leaves q untouched when a criterion cannot be asked of
  // the index. "and" binds before "or", as in the folder walk. Dates are read
  // against `now` (0: the clock).
  bool Optimize(BQuery* q, time_t now = 0);

  String nom;
};

#endif
