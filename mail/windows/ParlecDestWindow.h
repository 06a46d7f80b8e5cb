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

int32 compare_mail_nickname(const QVListItem* a, const QVListItem* b, bool ascending);
int32 compare_mail_email(const QVListItem* a, const QVListItem* b, bool ascending);
int32 compare_mail_addressbook(const QVListItem* a, const QVListItem* b, bool ascending);

class ParlecDestListView : public QVListView {
public:
  ParlecDestListView();
  // Deletes the columns, which the list view leaves to their maker.
  ~ParlecDestListView() override;
  // The list ignores the pointer's movement.
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  // Escape cancels the choice ('caad' to the window); other keys as a list.
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
};

// Where a chooser of `window` goes once fitted to rows reaching `rows_bottom`
// (the last row's bottom in list coordinates) on a screen `screen`: its new
// height and, when it would pass the screen's right edge, its new left.
struct ParlecChooserFit {
  int32 height;
  bool move;
  int32 left;
};
ParlecChooserFit parlec_chooser_fit(QVRect<int32> window, int32 rows_bottom, QVRect<int32> screen);

// The part of Go shared by both choosers: titles the window, sorts by the
// first column, places, fits and shows it, selects the first row, waits
// until the window deletes `*wait_sem`.
void parlec_chooser_run(QVWindow* window, QVListView* list, QVListColumn* first_column, sem_id* wait_sem,
                        const char* sem_name, QVPoint<int32> where, const char* typed);

class ParlecDestWindow : public QVWindow {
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

  void MessageReceived(BMessage* message) override;
  bool QuitRequested() override;
  // Ends the wait without an answer and quits.
  void ForceQuit();

  ParlecDestListView* list_view;
  sem_id wait_sem;
  bool result;
  bool done;

private:
  void Decide(bool ok);
};

#endif
