// Address completion's candidates and the chooser that shows them when an
// entry typed into a recipient field matches more than one contact address
// or group. Go blocks its caller until the user picks a row or gives up;
// the window then quits by itself.
#ifndef PARLEC_DEST_WINDOW_H
#define PARLEC_DEST_WINDOW_H

#include "CString.h"
#include "OS.h"
#include "ParlecList.h"
#include "QVListColumn.h"
#include "QVListItem.h"
#include "QVListView.h"
#include "QVToolKit.h"
#include "QVWindow.h"

class Adresse;
class BBitmap;

// One candidate of a completion: a contact with one of its addresses, or a
// group.
class ParlecDestListItem : public ParlecListItem {
public:
  ParlecDestListItem(Adresse* contact, const char* nickname, const char* email, const char* addressbook,
                     int32 type, int32 index, bool complete);
  void PrintToStream() override;

  String nickname;     // the contact's nickname, or the group's name
  String email;        // the candidate's address, or the group's name again
  String addressbook;  // empty
  Adresse* contact;    // not owned; null for a group
  int32 type;          // 0 contact, 1 group
  int32 index;         // the address's number within the contact; 0 for a group
  bool complete;       // the candidate equals the entry rather than beginning with it
};

class ParlecDestList : public ParlecList {
public:
  ParlecDestList() = default;
  ParlecDestListItem* Item(int32 i) const { return static_cast<ParlecDestListItem*>(ItemAt(i)); }
  // Appends a candidate unless one of the same nickname, address and index
  // is there (byte for byte), or it is a contact without an address.
  void ajouter(Adresse* contact, const char* nickname, const char* email, const char* addressbook,
               int32 type, int32 index, bool complete);
};

// One row of the chooser: red text for a candidate equal to the entry,
// blue for one that only begins with it.
class ParlecDestListViewItem : public QVListItem {
public:
  // A contact row (index: the address shown) or a group row (index -1).
  ParlecDestListViewItem(Adresse* contact, int32 type, int32 index, bool complete);
  ParlecDestListViewItem(const char* group_name, const char* third_text, int32 type, bool complete);

  // The primary button selects (and opens on a double click); others do nothing.
  bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32> where, uint32 buttons) override;
  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override;
  // The height of "Test" in the list's font + 8, at least 17.
  void RenderSetup(QVControl* target) override;

  // The text the row shows in column `id` (the nickname or group name, the
  // address, the book or the group's third text).
  const char* ColumnText(uint32 id) const;

  Adresse* contact;
  String group_name;
  String third_text;
  int32 type;
  int32 index;
  bool complete;
  qv_text_style text_style;
  int32 baseline;
};

class ParlecDestListViewColumn : public QVListColumn {
public:
  ParlecDestListViewColumn(uint32 id, const char* label);
  // Sorts the rows by this column's text without case, in its order.
  void Sort() override;
};


// The list of a chooser: single selection, 'okad' on Enter or a double
// click, clicks below the last row ignored; Escape posts 'caad' to the
// window; the pointer's movement is ignored.
class ParlecChooserListView : public QVListView {
public:
  ParlecChooserListView();
  // Deletes the columns, which the list view leaves to their maker.
  ~ParlecChooserListView() override;
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
};

class ParlecDestListView : public ParlecChooserListView {
public:
  ParlecDestListView();
};

// A row's text style: red for a candidate equal to the entry, else blue.
qv_text_style parlec_chooser_row_style(bool complete);
// A row's height from the list's font ("Test" + 8, at least 17); the
// baseline in `baseline`.
int32 parlec_chooser_row_height(QVControl* target, int32* baseline);
// Draws one cell of a chooser row of height `height` after its
// background: in column 0 `icon` then `text` 22 pixels in, in the others
// `text` 5 pixels in, cut to the cell's width less 8.
void parlec_chooser_draw_cell(QVControl* target, QVRect<int32> cell, uint32 column, const BBitmap* icon,
                              const char* text, int32 height, int32 baseline, qv_text_style* style);

// Where a chooser of `window` goes once fitted to rows reaching `rows_bottom`
// (the last row's bottom in list coordinates) on a screen `screen`: its new
// height and, when it would pass the screen's right edge, its new left.
struct ParlecChooserFit {
  int32 height;
  bool move;
  int32 left;
};
ParlecChooserFit parlec_chooser_fit(QVRect<int32> window, int32 rows_bottom, QVRect<int32> screen);

// The window of a chooser: hidden until Go, which waits on `wait_sem`
// until OK ('okad'), Cancel ('caad') or a close ends the choice; then it
// quits by itself.
class ParlecChooserWindow : public QVWindow {
public:
  ParlecChooserWindow(QVListView* list);

  void MessageReceived(BMessage* message) override;
  // A close while waiting is a Cancel; the quit Go posts then succeeds.
  bool QuitRequested() override;
  // Ends the wait without an answer and quits.
  void ForceQuit();

  sem_id wait_sem;
  bool result;
  bool done;

protected:
  // Titles the window, sorts by the first column, places, fits and shows
  // it, selects the first row, and waits until the choice ends. The
  // selected row when OK ended it, else -1; the caller then posts the quit.
  int32 Wait(QVListView* list, const char* sem_name, QVPoint<int32> where, const char* typed);

  QVListView* chooser_list;

private:
  void Decide(bool ok);
};

class ParlecDestWindow : public ParlecChooserWindow {
public:
  ParlecDestWindow();

  void AddEntry(Adresse* contact, int32 type, int32 index, bool complete);
  void AddEntry(const char* group_name, const char* third_text, int32 type, bool complete);
  // Shows the chooser at `where` (screen) and waits for the user. On a
  // chosen contact row: `out` its nickname, `index` the row's address,
  // `contact` the contact; on a group row: `out` the name, `index` -1,
  // `contact` null. True then; false with `out` empty when the user gave
  // up. The window deletes itself afterwards: do not touch it again.
  bool Go(QVPoint<int32> where, const char* typed, String* out, int32* index, Adresse** contact);

  ParlecDestListView* list_view;
};

#endif
