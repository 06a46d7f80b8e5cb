// The gadgets of the preferences pages that are more than a wrapper: the
// MimeTypes page's tree of file types (supertype rows holding one row per
// type record of the per-file-type settings) and the Replying page's
// address book picker.
#ifndef PARLEC_PREFS_MIME_TYPES_H
#define PARLEC_PREFS_MIME_TYPES_H

#include "CString.h"
#include "ParlecWidgets.h"
#include "QVListItem.h"
#include "QVListView.h"

class ParlecMimeTypesList;
class ParlecMimeTypesListItem;

// A row of the type tree: a supertype row ("image", no record) or a type
// row (its record of the settings list, not owned).
class ParlecPrefsMimeTypesListItem : public QVListItem {
public:
  explicit ParlecPrefsMimeTypesListItem(ParlecMimeTypesListItem* record);
  explicit ParlecPrefsMimeTypesListItem(const char* name);
  ~ParlecPrefsMimeTypesListItem() override;

  // Adds the row under this one, after its last child.
  void ajouter_dessous(ParlecPrefsMimeTypesListItem* child);

  // Only the primary button reaches the row's own handling (selection,
  // the expand sign); other buttons are taken without effect.
  bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32> where, uint32 buttons) override;
  // The subtype of a type row ("gif" for "image/gif"), the name of a
  // supertype row.
  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override;
  // Height: the font's height plus 4, at least 18.
  void RenderSetup(QVControl* target) override;

  // The text the row shows.
  String Text() const;

  ParlecMimeTypesListItem* record;
  String name;
  int32 ascent;
};

// The type tree: two levels, supertypes in the order they first occur in
// the settings list, their types below in list order, all collapsed once
// built. Selecting a row tells the window ('semt' with "index", the row's
// index over every row, or -1 for no type row).
class ParlecPrefsMimeTypesList : public QVListView {
public:
  explicit ParlecPrefsMimeTypesList(ParlecMimeTypesList* source);
  ~ParlecPrefsMimeTypesList() override;

  // Builds the rows from the source list (null keeps the current one).
  void construit_liste(ParlecMimeTypesList* source);
  // The index over every row of the first supertype row of that name, or -1.
  int32 recherche_supertype(const char* name);
  // The row at an index over every row, or null.
  ParlecPrefsMimeTypesListItem* Row(int32 index);

  void SelectionChanged() override;
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  // At least 175 wide; the width never grows beyond it.
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;

  ParlecMimeTypesList* source;
};

// The address book picker of the Replying page: one entry per book of the
// address book tree, by its path ("Main Address Book/Friends"). It stands
// for the client's address book menu until that exists and counts its
// fillings.
class ParlecAddressBookPicker : public ParlecCycle {
public:
  ParlecAddressBookPicker();

  // Empties the picker and adds the books of the tree, keeping the chosen
  // book when it is still there (the first entry otherwise).
  void init();
  void mark(int32 index);
  // Chooses the book of that path; nothing changes when no book has it.
  void mark(const char* name);
  // The chosen book's path, the empty string when none is chosen.
  void current_addressbook(String* name);

  int32 fillings;
};

#endif
