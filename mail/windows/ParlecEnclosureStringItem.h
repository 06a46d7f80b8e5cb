// One row of the enclosure list: a file on disk (attached file, add-on data
// file, forwarded or redirected message) or an attached part inside the
// message file. It draws its name with its type's icon, its type and its
// size, and on a secondary click fills and opens the list's pop-up menu
// with the applications that can open it.
#ifndef PARLEC_ENCLOSURE_STRING_ITEM_H
#define PARLEC_ENCLOSURE_STRING_ITEM_H

#include "CString.h"
#include "Entry.h"
#include "QVListItem.h"

class ParlecBitmap;
class ParlecPopUpMenu;

// Row kinds.
enum {
  ENCLOSURE_FILE = 0,
  ENCLOSURE_ADDON = 1,
  ENCLOSURE_MAIL = 2,
  ENCLOSURE_FORWARD = 3,
  ENCLOSURE_REDIRECT = 4,
  // The message's HTML text part, offered beside its attachments: it opens
  // in the browser and is saved as a page.
  ENCLOSURE_HTML = 5
};

// The name under which the list offers a message's HTML part.
extern const char kParlecHtmlPartName[];

// The size as the list shows it: bytes below 1024, whole KB up to
// 1022976, then MB with one decimal ("%4.1f").
String parlec_enclosure_size_text(int64 size);

class ParlecEnclosureStringItem : public QVListItem {
public:
  // An attached part of the message file.
  ParlecEnclosureStringItem(ParlecPopUpMenu* popup, const char* name, const char* type, int64 size,
                            bool flag);
  // A file of the given kind; the name is its full path, size and type are
  // read from the file ("-" and "application/octet-stream" when it cannot
  // be read).
  ParlecEnclosureStringItem(ParlecPopUpMenu* popup, const entry_ref* ref, int32 kind, bool flag);
  ~ParlecEnclosureStringItem() override;

  // A secondary click selects the row and opens the pop-up menu; any click
  // reaches the list item as a primary one.
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override;
  // Row height: the text height + 4, at least 18.
  void RenderSetup(QVControl* target) override;

  // Fills the "Open" submenu of the pop-up menu for this row and enables
  // "Save..." for a message part only (the work of a secondary click before
  // the menu opens).
  void PrepareMenu();
  // The text of the Name cell.
  String NameText() const;
  // Always none: the row's file carries no add-on signature.
  bool lire_signature(char* out);

  entry_ref* ref = nullptr;
  int32 kind;
  ParlecBitmap* icon = nullptr;
  String name;
  String type;
  String size_text;
  // The part index of an HTML row, -1 for other rows.
  int32 part = -1;
  bool flag;
  int32 baseline = 0;
  ParlecPopUpMenu* popup;
};

#endif
