// The MimeTypes page: the tree of file types and the settings area that
// edits the per-file-type record of the type shown; and the Replying page's
// address book picker.
#include "ParlecPrefsMimeTypes.h"

#include <stdio.h>
#include <string.h>

#include <initializer_list>
#include <string>
#include <unordered_map>

#include "AddressBookList.h"
#include "AddressBookLock.h"
#include "Autolock.h"
#include "Entry.h"
#include "Message.h"
#include "MimeType.h"
#include "ParlecAddOn.h"
#include "ParlecAddOnLists.h"
#include "ParlecMimeTypesList.h"
#include "ParlecPrefsWindow.h"
#include "ParlecWrappers.h"
#include "QVListColumn.h"
#include "QVLocale.h"
#include "QVPopFile.h"
#include "QVSeparator.h"
#include "Window.h"

namespace {

const int32 kLeft = 1;

const char* S(uint32 id, const char* text) { return qv_locale_string(id, text); }

QVControl* Spacer() { return new QVControl(nullptr, 0); }

// Takes the settings list's lock when there is a list.
class MimeGuard {
public:
  // The list must outlive the guard. The lock taken here is given back on every way out of the
  // scope, so a function holding a guard may return early.
  explicit MimeGuard(ParlecMimeTypesList* list) : fList(list) {
    if (fList != nullptr) fList->Lock();
  }
  ~MimeGuard() {
    if (fList != nullptr) fList->Unlock();
  }

private:
  ParlecMimeTypesList* fList;
};

// The text of the cycle's current entry, or false when it has none.
bool CurrentText(ParlecCycle* cycle, char* text) {
  if (cycle->CountLabels() == 0) return false;
  return cycle->GetLabel(cycle->CurrentSelection(), text);
}

}  // namespace

// --- Rows -----------------------------------------------------------------------

ParlecPrefsMimeTypesListItem::ParlecPrefsMimeTypesListItem(ParlecMimeTypesListItem* type)
    : record(type), ascent(0) {}

// A supertype row has a null record, and that is how the rest of the code tells it from a type
// row: it can't be stored, shown in the settings area or mistaken for a type.
ParlecPrefsMimeTypesListItem::ParlecPrefsMimeTypesListItem(const char* supertype)
    : record(nullptr), name(supertype), ascent(0) {}

ParlecPrefsMimeTypesListItem::~ParlecPrefsMimeTypesListItem() {}

// The row must already be in a list, because the child is added through that list; when it is in
// none, nothing is added.
void ParlecPrefsMimeTypesListItem::ajouter_dessous(ParlecPrefsMimeTypesListItem* child) {
  if (ListView() != nullptr) ListView()->AddItemUnder(this, child, -1, false);
}

// The comparison is with the whole button mask, so the primary button pressed together with
// another one (1 + 2 = 3) is refused as well.
bool ParlecPrefsMimeTypesListItem::MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) {
  // The list acts only on an answer of true: other buttons are taken here
  // so that they neither toggle the row nor open its menu.
  if (buttons != 1) return false;
  return QVListItem::MouseDown(where, buttons, clicks);
}

// Empty on purpose of behaviour: holding a button on a row does nothing, in place of whatever the
// base class would do.
void ParlecPrefsMimeTypesListItem::MouseHold(QVPoint<int32>, uint32) {}

// A supertype row shows its own name, a type row only what follows the first slash: "image/png"
// gives "png" under its "image" parent. A type without a slash is shown whole. The text is read
// from the record at each call, so no second copy has to be kept in step.
String ParlecPrefsMimeTypesListItem::Text() const {
  if (record == nullptr) return name;
  const char* type = record->signature.Text();
  const char* slash = strchr(type, '/');
  return String(slash != nullptr ? slash + 1 : type);
}

void ParlecPrefsMimeTypesListItem::DrawItem(QVControl* target, QVRect<int32> cell,
                                            QVPoint<int32> origin, QVListColumn* column,
                                            int32 flags) {
  String text = Text();
  DrawBackground(target, cell, origin, flags);
  QVListItem::DrawItem(target, cell, origin, column, flags);
  target->SetHighPen(QV_PEN_TEXT);
  // The text starts after the indentation of the row's level plus two more steps, then a
  // correction that centres a step in 16 pixels, then a gap of 5. With a step of 10, a row at
  // level 1 starts at 3 * 10 + 3 + 5 = 38 pixels from the cell's left edge.
  int32 x = cell.left + (Level() + 2) * IndentWidth() + (16 - IndentWidth()) / 2 + 5;
  int32 y = cell.top + ascent + 6;
  target->DrawString(text.Text(), QVPoint<int32>(x, y), nullptr, -1, 0, true);
}

// Must run before drawing, since DrawItem places the baseline with the ascent measured here. The
// height is the text height plus 4 but never under 18: a text of 12 gives 18, one of 15 gives 19.
void ParlecPrefsMimeTypesListItem::RenderSetup(QVControl* target) {
  int32 measured = 0;
  QVPoint<int32> size = target->StringSize("Test", &measured, nullptr, -1, 0, true);
  ascent = measured;
  SetHeight(size.y + 4 < 18 ? 18 : int32(size.y + 4));
}

// --- Tree -----------------------------------------------------------------------

ParlecPrefsMimeTypesList::ParlecPrefsMimeTypesList(ParlecMimeTypesList* list)
    : QVListView(nullptr, 0), source(list) {
  SetListMode(0);
  SetPersonalMode(0);
  HideColumnBar(true, false);
  HideHideButton(true, false);
  if (QVListColumn* column = ColumnAt(0)) {
    column->SetMinWidth(50);
    column->SetID(0);
  }
  // The source is already set by the initializer, so null here means "build from the list you
  // have".
  construit_liste(nullptr);
}

ParlecPrefsMimeTypesList::~ParlecPrefsMimeTypesList() {}

// Appends rows without removing the old ones, so a filled tree must be emptied first, as
// RebuildMimeTree does. A null argument keeps the earlier source. The source stays locked for the
// whole build, and the rows keep pointers to its records rather than copies, so the records must
// outlive the rows.
void ParlecPrefsMimeTypesList::construit_liste(ParlecMimeTypesList* list) {
  if (list != nullptr) source = list;
  if (source == nullptr) return;
  MimeGuard guard(source);
  // The supertype rows made so far, by name (case counts): the list is long
  // and the tree's own lookup walks every row.
  std::unordered_map<std::string, ParlecPrefsMimeTypesListItem*> supertypes;
  std::vector<ParlecPrefsMimeTypesListItem*> made;
  for (int32 i = 0; i < source->CountItems(); i++) {
    ParlecMimeTypesListItem* record = source->Record(i);
    const char* type = record->signature.Text();
    const char* slash = strchr(type, '/');
    auto* row = new ParlecPrefsMimeTypesListItem(record);
    if (slash == nullptr) {
      // A type without a supertype (from an edited file) is a row of its own.
      AddItem(row, -1, false);
      continue;
    }
    std::string supertype(type, size_t(slash - type));
    // This is a reference into the map, and a new entry starts as null. With "text/plain" then
    // "text/html", the first makes the "text" row and the assignment below files it in the map;
    // the second finds it and only adds its child.
    ParlecPrefsMimeTypesListItem*& parent = supertypes[supertype];
    if (parent == nullptr) {
      parent = new ParlecPrefsMimeTypesListItem(supertype.c_str());
      // The parent has to join the tree before any child is hung under it, because ajouter_dessous
      // works through the parent's list.
      AddItem(parent, -1, false);
      parent->SetCollapsable(true);
      parent->SetCollapsed(false);
      made.push_back(parent);
    }
    parent->ajouter_dessous(row);
  }
  // The parents stay open while they are filled and are folded only once all children are in
  // place.
  for (ParlecPrefsMimeTypesListItem* parent : made) Collapse(parent, true, false);
  RedrawSelf();
}

// The answer is a position among all rows, those hidden under folded parents included, so it suits
// Row(). Case counts, and type rows are passed over even if their text is the same. It is -1 for
// null or when nothing matches.
int32 ParlecPrefsMimeTypesList::recherche_supertype(const char* supertype) {
  if (supertype == nullptr) return -1;
  int32 count = FullCountItems();
  QVListItem* item = FullItemAt(0);
  for (int32 i = 0; i < count && item != nullptr; i++, item = item->CollapsedTraverse(true)) {
    auto* row = static_cast<ParlecPrefsMimeTypesListItem*>(item);
    if (row->record == nullptr && strcmp(row->name.Text(), supertype) == 0) return i;
  }
  return -1;
}

ParlecPrefsMimeTypesListItem* ParlecPrefsMimeTypesList::Row(int32 index) {
  return static_cast<ParlecPrefsMimeTypesListItem*>(FullItemAt(index));
}

// Posts the choice to the window rather than calling it. The index is a full one, counting folded
// rows, as Row() expects. A supertype row is reported as -1, the same as no selection, because it
// has no settings to edit.
void ParlecPrefsMimeTypesList::SelectionChanged() {
  int32 index = FullCurrentSelection();
  ParlecPrefsMimeTypesListItem* row = index >= 0 ? Row(index) : nullptr;
  BMessage message('semt');
  message.AddInt32("index", row != nullptr && row->record != nullptr ? index : -1);
  if (Window() != nullptr) Window()->PostMessage(&message);
}

bool ParlecPrefsMimeTypesList::MouseMoved(QVPoint<int32>, int32, const BMessage*) { return false; }

QVPoint<int32> ParlecPrefsMimeTypesList::MinSize() {
  QVPoint<int32> size = QVListView::MinSize();
  if (size.x < 175) size.x = 175;
  return size;
}

// The greatest width equals the least, so the tree keeps its width when the window is resized and
// grows in height alone.
QVPoint<int32> ParlecPrefsMimeTypesList::MaxSize() { return QVPoint<int32>(MinSize().x, 60000); }

// --- Address book picker --------------------------------------------------------------

ParlecAddressBookPicker::ParlecAddressBookPicker() : ParlecCycle(0, nullptr), fillings(0) {}

// Refills the labels from the address book list and may be called again whenever that list
// changes. The choice is remembered by its text, not its index, since books added or removed shift
// the positions.
void ParlecAddressBookPicker::init() {
  char chosen[1024] = "";
  bool had = CountLabels() > 0 && GetLabel(CurrentSelection(), chosen);
  ClearLabels();
  {
    // The lock covers just the reading of the shared list; the selection is restored after it is
    // released.
    ParlecAddressBookLocker hold(parlec_addressbook_lock());
    for (int32 i = 0; liste_addressbook != nullptr && i < liste_addressbook->CountItems(); i++)
      AddLabel(liste_addressbook->Path(i).Text());
  }
  if (had) SetCurrentSelection(chosen);
  fillings++;
}

void ParlecAddressBookPicker::mark(int32 index) { SetCurrentSelection(index); }

void ParlecAddressBookPicker::mark(const char* name) {
  if (name != nullptr) SetCurrentSelection(name);
}

// The name is emptied first, so the caller gets an empty string when there is no label or no
// selection.
void ParlecAddressBookPicker::current_addressbook(String* name) {
  *name = "";
  char text[1024];
  if (CountLabels() > 0 && CurrentSelection() >= 0 && GetLabel(CurrentSelection(), text))
    *name = text;
}

// --- The page -------------------------------------------------------------------

void ParlecPrefsWindow::BuildMimeTypes(ParlecTitleGroup* page) {
  page->SetOrientation(0);
  mime_tree = new ParlecPrefsMimeTypesList(liste_mime);
  page->AddChild(mime_tree, nullptr);

  auto* settings = new ParlecTitleGroup(S(2287, "Settings"), 1);
  page->AddChild(settings, nullptr);
  auto* row = new ParlecGroup(0);
  settings->AddChild(row, nullptr);
  row->AddChild(new ParlecLabel(S(2288, "MimeType Name : "), kLeft), nullptr);
  mime_name = new ParlecLabel("", kLeft);
  row->AddChild(mime_name, nullptr);
  row->AddChild(Spacer(), nullptr);
  settings->AddChild(new QVSeparator(nullptr, 0), nullptr);

  auto* opening = new ParlecTitleGroup(S(2289, "Opening options"), 1);
  opening->SetColumns(2);
  settings->AddChild(opening, nullptr);
  mime_open[0] = new ParlecRadioItem(S(2290, "Use BeOS MimeTypes settings"), 'smtb', this);
  mime_open[1] = new ParlecRadioItem(S(2291, "Use application (path)"), 'smta', this);
  mime_open[2] = new ParlecRadioItem(S(2292, "Use application (signature)"), 'smts', this);
  mime_app_file = new QVPopFile(nullptr, 0);
  // The choice tells the window when the user picks an entry, so that a
  // stored name it does not offer is kept until then.
  mime_app = new ParlecCycle('smtc', this);
  for (QVControl* choice : std::initializer_list<QVControl*>{mime_app_file, mime_app})
    choice->SetUserMinSize(QVPoint<int32>(180, 0));
  opening->AddChild(mime_open[0], nullptr);
  // Fills the cell beside the first radio, which has no field of its own, so that each following
  // radio stays paired with its field in the two columns.
  opening->AddChild(Spacer(), nullptr);
  opening->AddChild(mime_open[1], nullptr);
  opening->AddChild(mime_app_file, nullptr);
  opening->AddChild(mime_open[2], nullptr);
  opening->AddChild(mime_app, nullptr);
  for (ParlecRadioItem* radio : mime_open) {
    radio->SetQuietMode(true);
    radio->SetEnabled(false, false);
  }
  mime_open[0]->SetValue(true);
  mime_app_file->SetEnabled(false, false);
  mime_app->SetEnabled(false, false);

  auto* display = new ParlecTitleGroup(S(2293, "Display options"), 0);
  settings->AddChild(display, nullptr);
  mime_use_addon = new ParlecCheckBox(S(2294, "Use add-on"), 'smtd', this);
  mime_addon = new ParlecCycle('smtu', this);
  mime_addon->SetUserMinSize(QVPoint<int32>(180, 0));
  display->AddChild(mime_use_addon, nullptr);
  display->AddChild(mime_addon, nullptr);
  mime_use_addon->SetEnabled(false);
  mime_addon->SetEnabled(false, false);
  // Only add-ons that can show an attachment (bit 0 of their context mask).
  for (int32 i = 0; liste_enclosures_addons != nullptr && i < liste_enclosures_addons->CountItems();
       i++) {
    auto* item = static_cast<EnclosureAddOnItem*>(liste_enclosures_addons->ItemAt(i));
    if (item->addon != nullptr && (item->addon->Context() & 1) != 0)
      mime_addon->AddLabel(item->addon->Name());
  }
  settings->AddChild(Spacer(), nullptr);
  settings->AddChild(Spacer(), nullptr);
  mime_app_unmatched = mime_app_chosen = mime_addon_unmatched = mime_addon_chosen = false;
}

// The selection is dropped before the rows are destroyed. Afterwards the rows are new objects, so
// row pointers kept from before are invalid.
void ParlecPrefsWindow::RebuildMimeTree() {
  mime_tree->DeselectAll(false);
  // The first row of the emptied tree takes its followers and children
  // with it.
  delete mime_tree->MakeEmpty(false);
  mime_tree->RedrawSelf();
  mime_tree->construit_liste(liste_mime);
}

// The labels are the file names of the applications' hints, not their signatures; applications
// without a usable hint are left out. The old labels go first, so a failed query leaves the choice
// empty, and StoreMimeType then keeps the stored name.
void ParlecPrefsWindow::init_mimetype_popup(const char* type) {
  mime_app->ClearLabels();
  BMessage apps;
  if (BMimeType(type).GetSupportingApps(&apps) != B_OK) {
    return;
  }
  const char* app = nullptr;
  for (int32 i = 0; apps.FindString("applications", i, &app) == B_OK; i++) {
    entry_ref hint;
    if (BMimeType(app).GetAppHint(&hint) == B_OK && hint.name != nullptr && hint.name[0] != '\0')
      mime_app->AddLabel(hint.name);
  }
}

// Copies the controls into the record of the row at current_mimetype, so it must run while the
// controls still show that type. Does nothing for a supertype or when no type is current. Only the
// field of the chosen mode is written: going back to mode 0 leaves the stored path and application
// name in the record.
void ParlecPrefsWindow::StoreMimeType() {
  MimeGuard guard(liste_mime);
  ParlecPrefsMimeTypesListItem* row = current_mimetype >= 0 ? mime_tree->Row(current_mimetype)
                                                            : nullptr;
  if (row == nullptr || row->ChildItemPresent() || row->record == nullptr) return;
  ParlecMimeTypesListItem* record = row->record;
  char text[256];
  if (mime_open[0]->Value()) {
    record->open_mode = 0;
  } else if (mime_open[1]->Value()) {
    record->open_mode = 1;
    record->open_app_path = mime_app_file->Text();
  } else if (mime_open[2]->Value()) {
    record->open_mode = 2;
    // Say the record holds "Foo" and the choice doesn't offer it: unmatched is true and chosen
    // false, so "Foo" is kept although another label is displayed. Once the user picks an entry,
    // chosen is true and the label replaces it. When the stored name was found, the current label
    // is written either way.
    if ((mime_app_chosen || !mime_app_unmatched) && CurrentText(mime_app, text))
      record->open_app_signature = text;
  }
  if (mime_use_addon->Value()) {
    record->display_mode = 1;
    if ((mime_addon_chosen || !mime_addon_unmatched) && CurrentText(mime_addon, text))
      record->display_addon = text;
  } else {
    record->display_mode = 0;
  }
}

// Moves the settings area from the current type to the one at index. The store comes first because
// it reads current_mimetype and the controls, both of which are overwritten below. With noStore
// the controls' contents are discarded.
void ParlecPrefsWindow::gestion_mimetypes(int32 index, bool noStore) {
  if (!noStore) StoreMimeType();
  current_mimetype = index;
  ParlecPrefsMimeTypesListItem* row = index >= 0 ? mime_tree->Row(index) : nullptr;
  if (row == nullptr || row->ChildItemPresent() || row->record == nullptr) return;
  ParlecMimeTypesListItem shown("");
  {
    MimeGuard guard(liste_mime);
    // Works on a copy, so the list is locked only while copying and not during the control and
    // MIME database calls that follow.
    shown = ParlecMimeTypesListItem(row->record);
  }
  mime_name->SetLabel(shown.signature.Text(), true);
  init_mimetype_popup(shown.signature.Text());
  // Cleared after the choice is refilled and before the stored names are looked up, as those
  // lookups set the unmatched flags for this type.
  mime_app_unmatched = mime_app_chosen = mime_addon_unmatched = mime_addon_chosen = false;
  switch (shown.open_mode) {
    case 0:
      mime_app_file->SetEnabled(false, true);
      mime_app_file->SetText("", true);
      mime_app->SetEnabled(false, true);
      mime_open[0]->SetValue(true);
      break;
    case 1:
      mime_app_file->SetText(shown.open_app_path.Text(), true);
      mime_app_file->SetEnabled(true, true);
      mime_app->SetEnabled(false, true);
      mime_open[1]->SetValue(true);
      break;
    case 2:
      mime_app_file->SetEnabled(false, true);
      mime_app_file->SetText("", true);
      if (!mime_app->SetCurrentSelection(shown.open_app_signature.Text()))
        mime_app_unmatched = true;
      mime_app->SetEnabled(true, true);
      mime_open[2]->SetValue(true);
      break;
    default: break;
  }
  if (shown.display_mode != 0) {
    // The box stays ticked even when the stored add-on isn't offered; the flag then protects its
    // name in the record, as with the application above.
    if (!mime_addon->SetCurrentSelection(shown.display_addon.Text())) mime_addon_unmatched = true;
    mime_addon->SetEnabled(true, true);
    mime_use_addon->SetValue(true);
  } else {
    mime_addon->SetEnabled(false, true);
    mime_use_addon->SetValue(false);
  }
}

// Answers true when the message belonged to this page, so that false tells the caller to handle it
// elsewhere.
bool ParlecPrefsWindow::MimeTypesMessage(BMessage* message) {
  switch (message->what) {
    case 'semt': {
      int32 index = 0;
      if (message->FindInt32("index", &index) != B_OK) return true;
      if (index >= 0) {
        // The radios and the box are enabled first; gestion_mimetypes then sets the fields beside
        // them to suit the record's modes.
        for (ParlecRadioItem* radio : mime_open) radio->SetEnabled(true, true);
        mime_use_addon->SetEnabled(true);
        gestion_mimetypes(index, false);
        return true;
      }
      // The edits of the type being left are saved before its index is forgotten and the fields
      // are cleared; in another order they would be lost or stored empty.
      StoreMimeType();
      current_mimetype = -1;
      for (ParlecRadioItem* radio : mime_open) radio->SetEnabled(false, true);
      mime_app_file->SetEnabled(false, true);
      mime_app->SetEnabled(false, true);
      mime_use_addon->SetEnabled(false);
      mime_addon->SetEnabled(false, true);
      mime_app_file->SetText("", true);
      mime_app->ClearLabels();
      mime_name->SetLabel("", true);
      return true;
    }
    case 'smtb':
      // The three radio messages only switch which field can be edited. The choice itself reaches
      // the record at the next StoreMimeType.
      mime_app_file->SetEnabled(false, true);
      mime_app->SetEnabled(false, true);
      return true;
    case 'smta':
      mime_app_file->SetEnabled(true, true);
      mime_app->SetEnabled(false, true);
      return true;
    case 'smts':
      mime_app_file->SetEnabled(false, true);
      mime_app->SetEnabled(true, true);
      return true;
    case 'smtd': mime_addon->SetEnabled(mime_use_addon->Value(), true); return true;
    case 'smtc': mime_app_chosen = true; return true;
    case 'smtu': mime_addon_chosen = true; return true;
    default: return false;
  }
}
