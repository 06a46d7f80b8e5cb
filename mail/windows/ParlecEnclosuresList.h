// The enclosure list: one row per enclosure of a message in three columns
// (name, type, size). Viewers, the message preview and the search results
// show the attachments of a stored message; the composer's enclosure pane
// shows what goes with the message being written. The list builds its rows
// from the message file, adds dropped or chosen files, opens, saves and
// deletes attached parts, keeps the temporary copies it opened until the
// next reload, and produces the '*'-separated path lists a draft stores.
// Everything runs in the thread of the list's window.
#ifndef PARLEC_ENCLOSURES_LIST_H
#define PARLEC_ENCLOSURES_LIST_H

#include <vector>

#include "CString.h"
#include "Entry.h"
#include "QVListView.h"
#include "ParlecEnclosureStringItem.h"

class BFilePanel;
class QVListColumn;
class ParlecPopUpMenu;

class ParlecEnclosuresList : public QVListView {
public:
  ParlecEnclosuresList(int32 load_mode, bool writer_mode, QVControl* owner);
  ParlecEnclosuresList(int32 load_mode, bool writer_mode, const entry_ref* message, QVControl* owner);
  ~ParlecEnclosuresList() override;

  void construction();
  // Empties the list and fills it from the message file (null keeps the
  // current one): files, forwarded and redirected messages, add-on files,
  // then the message's own parts.
  void reload(const entry_ref* message);
  // Appends a row for an existing file.
  void AddRef(const entry_ref* ref, int32 kind, bool flag);
  // Replaces the add-on rows of that file by one new row.
  void AddRefAddOn(const entry_ref* ref, int32 kind, bool flag);
  void AddItem(ParlecEnclosureStringItem* row, int32 index, bool flag);
  // Removes every row and every temporary file of opened parts.
  void effacer_tout();
  // The row count as the list's label (and the owner's).
  void affiche_nb_items();

  int32 compte_file() { return Count(ENCLOSURE_FILE); }
  int32 compte_addon() { return Count(ENCLOSURE_ADDON); }
  int32 compte_forward() { return Count(ENCLOSURE_FORWARD); }
  int32 compte_redirect() { return Count(ENCLOSURE_REDIRECT); }
  // Path lists of the rows of one kind, joined by '*' (paths escaped as the
  // message's lists read them). chaine_file empties `out` first; the others
  // append.
  void chaine_file(String* out);
  void chaine_forward(String* out);
  void chaine_redirect(String* out);
  void chaine_addon(String* out);
  // The path of the row at `index` when it has that kind, else empty.
  void chaine_forward(int32 index, String* out);
  void chaine_redirect(int32 index, String* out);
  // The position among the message's parts of the row at list position
  // `index` (unchanged for other rows and negative indexes).
  int32 enclosure_index(int32 index);
  // Cuts a path to its last component; false when it holds no '/' after
  // its first byte.
  static bool nom_court(String* path);

  ParlecEnclosureStringItem* RowAt(int32 index) { return static_cast<ParlecEnclosureStringItem*>(ItemAt(index)); }
  ParlecPopUpMenu* PopUp() const { return popup; }
  const std::vector<entry_ref>& OpenedParts() const { return opened_parts; }

  QVPoint<int32> MinSize() override { return QVPoint<int32>(0, 75); }
  QVPoint<int32> MaxSize() override { return QVPoint<int32>(65536, 65536); }
  void MessageReceived(BMessage* message) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  void MouseUp(QVPoint<int32> point) override;
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  bool MessageDropped(BMessage* message, QVPoint<int32> point) override;
  void DraggingRequested(QVPoint<int32> point, BMessage* drag) override;
  void SelectionChanged() override;

  // How long a drop target's answer to a dragged part is awaited (delivery
  // and reply each).
  static bigtime_t reply_timeout;

  bool writer_mode;
  entry_ref* message_ref = nullptr;
  entry_ref* add_folder = nullptr;
  int32 load_mode;
  BFilePanel* open_panel = nullptr;
  BFilePanel* save_panel = nullptr;
  entry_ref* save_folder = nullptr;
  QVControl* owner;

private:
  int32 Count(int32 kind);
  void Chaine(int32 kind, String* out);
  void PostModified();
  void AddReferences(BMessage* message);
  void OpenAddPanel();
  void OpenSelected();
  void OpenWith(BMessage* message);
  void OpenSavePanel();
  void SaveReply(BMessage* message);
  void DeleteParts();
  void RemoveSelected();
  void SaveDraggedParts(BMessage* message);

  ParlecPopUpMenu* popup = nullptr;
  QVListColumn* columns[3] = {nullptr, nullptr, nullptr};
  std::vector<entry_ref> opened_parts;
};

#endif
