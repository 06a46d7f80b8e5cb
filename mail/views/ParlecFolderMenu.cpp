// The folder and address book pickers.
#include "ParlecFolderMenu.h"

#include "AddressBookList.h"
#include "FolderData.h"
#include "Message.h"
#include "ParlecBitmap.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "QVListView.h"

// The row points to the tree's own entry and copies nothing, so it is good only while that entry
// lives.
ParlecTreeMenuItem::ParlecTreeMenuItem(ParlecLeveledListItem* shown, bool is_folder)
    : entry(shown), folder(is_folder)
{
}

void ParlecTreeMenuItem::ajouter_dessous(ParlecTreeMenuItem* row)
{
  // Adds nothing while this row is in no list, so a parent must be put in the list before its
  // children.
  if (ListView() != nullptr)
    ListView()->AddItemUnder(this, row, -1, false);
}

QVListItem* ParlecTreeMenuItem::ChildItem() { return QVListItem::ChildItem(); }

void ParlecTreeMenuItem::RenderSetup(QVControl* control)
{
  int32 ascent = 0;
  QVPoint<int32> size = control->StringSize("Test", &ascent, nullptr, -1, 0, true);
  baseline = ascent;
  // At least 18 high: text of 13 gives 17 and is raised to 18, text of 15 gives 19. The baseline
  // is kept for DrawItem.
  int32 height = size.y + 4;
  SetHeight(height < 18 ? 18 : height);
}

void ParlecTreeMenuItem::DrawItem(QVControl* control, QVRect<int32> rect, QVPoint<int32> point,
                                  QVListColumn* column, int32 flags)
{
  QVListItem::DrawItem(control, rect, point, column, flags);
  control->SetHighPen(folder && !IsEnabled() ? QV_PEN_DISABLEDTEXT : QV_PEN_TEXT);
  // Centres a 16-pixel icon in the indent: an indent of 20 moves it 2 pixels to the left. The name
  // starts 20 pixels after the icon's left edge.
  const int32 x0 = rect.left + GetLeftOffset() + (16 - IndentWidth()) / 2;
  const char* name = entry != nullptr && entry->nom.Text() != nullptr ? entry->nom.Text() : "";
  // Names come from folder and book names: drawn without tags.
  control->DrawString(name, QVPoint<int32>(x0 + 20, rect.top + baseline + 4), nullptr, -1, 0,
                      false);
  const BBitmap* icon = nullptr;
  if (folder) {
    // The cast relies on the flag: ParlecFolderMenuItem passes true along with a FolderData.
    auto* data = static_cast<FolderData*>(entry);
    icon = data != nullptr && data->bitmap32 != nullptr ? data->bitmap32
           : data != nullptr && data->interne            ? icone_petit_dossier_bleu
                                                         : icone_petit_dossier;
  } else {
    icon = icone_petit_adressbook;
  }
  if (icon != nullptr)
    control->DrawBitmap(icon, QVPoint<int32>(x0, rect.top + int32((Height() - 15) * 0.5)));
}

// The member set here is the FolderData itself; the base class's flag of the same name is set by
// the true.
ParlecFolderMenuItem::ParlecFolderMenuItem(FolderData* shown)
    : ParlecTreeMenuItem(shown, true), folder(shown)
{
}

ParlecAddressBookMenuItem::ParlecAddressBookMenuItem(AddressBook* book)
    : ParlecTreeMenuItem(book, false), address_book(book)
{
}

ParlecTreeMenu::ParlecTreeMenu() : QVComboListItem(nullptr, 0)
{
  ListView()->SetListMode(0);
  ListView()->SetPersonalMode(1);
}

void ParlecTreeMenu::effacer()
{
  delete ListView()->MakeEmpty(true);
}

// Rebuilds every row from the tree, which also drops the selection and the shown item. Without a
// tree the list stays empty.
void ParlecTreeMenu::init()
{
  QVListView* list = ListView();
  list->FullDeselectAll(true);
  list->RedrawSelf();
  // The shown item is one of the rows about to go.
  SetListItem(nullptr);
  effacer();
  ParlecLeveledList* tree = Tree();
  if (tree == nullptr)
    return;
  int32 index = 0;
  const int32 roots = tree->compte_level(0);
  for (int32 i = 0; i < roots; i++)
    init(nullptr, &index);
}

// Adds the entry at the index and its whole branch, leaving the index after the branch. Rows must
// follow the order of the tree's entries, because mark and current use one index for both.
void ParlecTreeMenu::init(ParlecTreeMenuItem* parent, int32* index)
{
  ParlecLeveledList* tree = Tree();
  auto* entry = static_cast<ParlecLeveledListItem*>(tree->ItemAt(*index));
  if (entry == nullptr) {
    (*index)++;
    return;
  }
  const int32 children = tree->meme_level(entry->level + 1, *index + 1, false);
  ParlecTreeMenuItem* row = MakeRow(*index);
  if (children > 0) {
    row->SetCollapsable(true);
    row->SetCollapsed(false);
  }
  // The row joins the list before the recursion below, which can add children only under a row
  // already listed.
  if (parent != nullptr)
    parent->ajouter_dessous(row);
  else
    ListView()->AddItem(row, -1, false);
  (*index)++;
  for (int32 i = 0; i < children; i++)
    init(row, index);
}

void ParlecTreeMenu::mark(const char* path)
{
  ParlecLeveledList* tree = Tree();
  if (tree == nullptr || path == nullptr)
    return;
  const int32 index = tree->recherche_full(path);
  // A path that is not in the tree leaves the selection as it was.
  if (index >= 0)
    mark(index);
}

void ParlecTreeMenu::mark(int32 index)
{
  QVListView* list = ListView();
  QVListItem* row = list->FullItemAt(index);
  if (row == nullptr)
    return;
  SetListItem(row);
  list->Select(index, false);
  list->JumpToSelected();
}

// The path comes back empty when there is no tree or no selection.
void ParlecTreeMenu::current(String* path)
{
  *path = "";
  QVListView* list = ListView();
  ParlecLeveledList* tree = Tree();
  if (tree == nullptr || list->CurrentSelection() < 0)
    return;
  const int32 index = list->FullCurrentSelection();
  // The rows may be older than the tree, so the index is checked against its present length.
  if (index >= 0 && index < tree->CountItems())
    tree->chemin_inverse(index, path);
}

void ParlecTreeMenu::MessageReceived(BMessage* message)
{
  // The rows are rebuilt before the base class handles the message, so the picker opens on the
  // tree as it is now.
  if (message->what == kPopUp) {
    init();
    if (Lock()) {
      ListView()->UpdateScrollBars(true);
      Unlock();
    }
  }
  QVComboListItem::MessageReceived(message);
}

ParlecLeveledList* ParlecFolderMenu::Tree() const { return liste_hierarchique; }

ParlecTreeMenuItem* ParlecFolderMenu::MakeRow(int32 index)
{
  // init has already found Tree non-null when it asks for rows, so the list is not tested again
  // here.
  return new ParlecFolderMenuItem(liste_hierarchique->Folder(index));
}

ParlecLeveledList* ParlecAddressBookMenu::Tree() const { return liste_addressbook; }

ParlecTreeMenuItem* ParlecAddressBookMenu::MakeRow(int32 index)
{
  return new ParlecAddressBookMenuItem(liste_addressbook->Book(index));
}
