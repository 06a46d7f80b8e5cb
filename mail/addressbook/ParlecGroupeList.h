// The names of the groups in use, collected from the person files of the
// contacts in the index (of one book, or of all), in order of first sight.
#ifndef PARLEC_GROUPE_LIST_H
#define PARLEC_GROUPE_LIST_H

#include "List.h"
#include "SupportDefs.h"

class ParlecGroupeList : public BList {
public:
  // The groups of the contacts of `book`, of every book when null.
  explicit ParlecGroupeList(const char* book);
  ~ParlecGroupeList() override;

  ParlecGroupeList(const ParlecGroupeList&) = delete;
  ParlecGroupeList& operator=(const ParlecGroupeList&) = delete;

  // Frees every name and empties the list.
  void MakeEmpty();
  // Appends a copy unless an equal name (byte for byte) is there.
  void ajouter(const char* group);
  // The first name equal to `text` (exact) or beginning with it, A to Z
  // without case; -1 when none.
  int32 recherche(const char* text, bool exact) const;
  // Appends new copies (new[]) of every matching name; the count of `found`.
  int32 recherche_liste(const char* text, BList* found, bool exact) const;
  const char* retourne(int32 index) const;
  void PrintToStream() const;
};

#endif
