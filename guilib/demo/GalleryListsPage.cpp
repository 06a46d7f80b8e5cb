// The gallery's "Lists" page: a three-column tree of 100,000 rows (name,
// size, date) whose headers sort it and whose columns resize, move and hide
// from the column bar, a list that takes rows dragged from the tree, the
// files of the home folder, and the installed font families with their
// styles.
#include "GalleryPages.h"
#include "GalleryListsPage.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Directory.h"
#include "Entry.h"
#include "Font.h"
#include "Message.h"
#include "QVEntryItem.h"
#include "QVFontItem.h"
#include "QVListColumn.h"
#include "QVListView.h"
#include "QVStringItem.h"

namespace {

constexpr int32 kFolders = 1000;
constexpr int32 kPerFolder = 99;  // with its folder, 100 rows a folder

// A row with a name, a size and a time, drawn in the column of its kind.
class GalleryRow : public QVStringItem {
public:
  GalleryRow(const std::string& name, int64 size, int64 when)
      : QVStringItem(name.c_str()), fSize(size), fWhen(when)
  {
    QVEntryItem::FormatSize(size, fSizeText, sizeof(fSizeText));
    QVEntryItem::FormatDate(time_t(when), fDateText, sizeof(fDateText));
  }

  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override
  {
    uint32 id = column != nullptr ? column->ID() : 0;
    if (id != 'SIZE' && id != 'DATE') return QVStringItem::DrawItem(target, cell, origin, column, flags);
    DrawBackground(target, cell, origin, flags);
    target->SetHighPen(TextPen(flags));
    QVPoint<int32> at(cell.left + 8, cell.top + Baseline() + 2);
    qv_color color = target->HighColor();
    BFont font(target->Font());
    target->DrawStringFast(id == 'SIZE' ? fSizeText : fDateText, at, &font, &color,
                           cell.right - cell.left - 8);
  }

  int64 Size() const { return fSize; }
  int64 When() const { return fWhen; }
  // A row of the same name, size and time, without children.
  GalleryRow* Copy() const { return new GalleryRow(String(), fSize, fWhen); }

private:
  int64 fSize;
  int64 fWhen;
  char fSizeText[32];
  char fDateText[64];
};

int32 Sign(int64 value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

int32 ByName(const QVListItem* a, const QVListItem* b, bool ascending)
{
  int32 order = Sign(strcmp(static_cast<const GalleryRow*>(a)->String(),
                            static_cast<const GalleryRow*>(b)->String()));
  return ascending ? order : -order;
}

int32 BySize(const QVListItem* a, const QVListItem* b, bool ascending)
{
  int32 order = Sign(static_cast<const GalleryRow*>(a)->Size() - static_cast<const GalleryRow*>(b)->Size());
  return ascending ? order : -order;
}

int32 ByDate(const QVListItem* a, const QVListItem* b, bool ascending)
{
  int32 order = Sign(static_cast<const GalleryRow*>(a)->When() - static_cast<const GalleryRow*>(b)->When());
  return ascending ? order : -order;
}

// A header that sorts its list, every chain of it, with its compare.
class SortingColumn : public QVListColumn {
public:
  SortingColumn(const char* label, uint32 id, int32 width, qv_list_compare compare)
      : fCompare(compare)
  {
    SetLabel(label);
    SetPopUpLabel(label);
    SetID(id);
    SetWidth(width);
  }
  void Sort() override
  {
    if (ListView() != nullptr && fCompare != nullptr)
      ListView()->SortItems(fCompare, SortOrder(), true, true);
  }

private:
  qv_list_compare fCompare;
};

// Columns belong to whoever made them: this list keeps its own and deletes
// them with itself.
class GalleryList : public QVListView {
public:
  GalleryList() : QVListView(nullptr, 0) {}
  void Add(const char* label, uint32 id, int32 width, qv_list_compare compare)
  {
    fColumns.push_back(std::make_unique<SortingColumn>(label, id, width, compare));
    AddColumn(fColumns.back().get(), -1);
  }

private:
  std::vector<std::unique_ptr<SortingColumn>> fColumns;
};

// Takes rows dragged from a list of this program: copies of them go in at
// the insertion mark (at the end when there is none).
class DropList : public GalleryList {
public:
  DropList()
  {
    EnableMarking(true);
    SetMarkingOffset(3);
  }

  bool MessageDropped(BMessage* message, QVPoint<int32> point) override
  {
    QVListView* source = QVListView::DropSource(message);
    if (source == nullptr || source == this) {
      MarkItem(-1, nullptr);
      return GalleryList::MessageDropped(message, point);
    }
    int32 at = MarkedItem() > -1 ? MarkedItem() : CountItems();
    MarkItem(-1, nullptr);
    QVList<QVListItem*> rows(nullptr, 16);
    void* pointer = nullptr;
    int32 index = -1;
    for (int32 i = 0; message->FindPointer("item", i, &pointer) == B_OK &&
                      message->FindInt32("itemindex", i, &index) == B_OK;
         i++) {
      // A row the source no longer shows where the drag found it is left
      // out: its pointer may be gone.
      if (source->ItemAt(index) != pointer) continue;
      if (auto* row = dynamic_cast<GalleryRow*>(static_cast<QVListItem*>(pointer)))
        rows.AddItem(row->Copy());
    }
    if (rows.CountItems() > 0) AddList(&rows, std::min(at, CountItems()), true);
    return true;
  }
};

QVListView* DropTarget()
{
  auto* list = new DropList();
  list->Add("Dropped rows", 'NAME', 150, ByName);
  list->Add("Size", 'SIZE', 90, BySize);
  list->SetUserMinSize(QVPoint<int32>(160, 120));
  return list;
}

QVListView* BigTree()
{
  auto* list = new GalleryList();
  list->Add("Name", 'NAME', 220, ByName);
  list->Add("Size", 'SIZE', 90, BySize);
  list->Add("Date", 'DATE', 140, ByDate);
  list->ColumnAt(0)->Threaded(true);
  list->ColumnAt(0)->SetMinWidth(80);
  list->ColumnAt(0)->SetMaxWidth(400);
  // The name column always shows.
  list->ColumnAt(0)->Hideable(false);
  // A fixed pseudo-random sequence, so that every run shows the same rows.
  uint32 seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFFFF;
  };
  QVList<QVListItem*> folders(nullptr, 1024);
  for (int32 f = 0; f < kFolders; f++) {
    char name[32];
    snprintf(name, sizeof(name), "folder %06u", unsigned(next() % 1000000));
    auto* folder = new GalleryRow(name, int64(next()) * 4, 1600000000 + int64(next()));
    folders.AddItem(folder);
  }
  list->AddListFast(&folders, false);
  for (int32 f = 0; f < kFolders; f++) {
    QVList<QVListItem*> files(nullptr, 128);
    for (int32 i = 0; i < kPerFolder; i++) {
      char name[32];
      snprintf(name, sizeof(name), "file %06u", unsigned(next() % 1000000));
      files.AddItem(new GalleryRow(name, int64(next()), 1600000000 + int64(next())));
    }
    list->AddListUnder(folders.ItemAt(f), &files, -1, false);
  }
  // The first folder open, one of its rows the current one, the name column
  // the sort column.
  list->Collapse(folders.ItemAt(0), false, false);
  list->Select(2, false);
  list->ColumnAt(0)->ColumnClicked(false);
  list->ColumnAt(0)->SetSortOrder(true);
  list->SetUserMinSize(QVPoint<int32>(400, 220));
  return list;
}

QVListView* HomeFiles()
{
  auto* list = new GalleryList();
  list->Add("Name", 'NAME', 150, nullptr);
  list->Add("Size", 'SIZE', 70, nullptr);
  list->Add("Date", 'DATE', 120, nullptr);
  BDirectory home("/boot/home");
  entry_ref ref;
  if (home.InitCheck() == B_OK)
    while (home.GetNextRef(&ref) == B_OK) list->AddItem(new QVEntryItem(ref), -1, false);
  list->SetUserMinSize(QVPoint<int32>(200, 120));
  return list;
}

QVListView* Fonts()
{
  auto* list = new QVListView(nullptr, 0);
  int32 families = count_font_families();
  for (int32 i = 0; i < families; i++) {
    font_family family;
    if (get_font_family(i, &family) == B_OK) list->AddItem(new QVFontItem(family, false), -1, false);
  }
  list->SetUserMinSize(QVPoint<int32>(160, 120));
  return list;
}

// Whether the chain starting at `first`, and every chain below it, keeps the
// order of `compare`; counts the rows walked into `rows`.
bool ChainInOrder(QVListItem* first, qv_list_compare compare, bool ascending, int32* rows)
{
  for (QVListItem* item = first; item != nullptr; item = item->NextItem()) {
    (*rows)++;
    QVListItem* next = item->NextItem();
    if (next != nullptr && compare(item, next, ascending) > 0) return false;
    if (item->ChildItemPresent() && !ChainInOrder(item->ChildItem(), compare, ascending, rows))
      return false;
  }
  return true;
}

}  // namespace

int32 GalleryTreeRowsInOrder(QVListView* list)
{
  QVListColumn* column = list->ColumnAt(list->SelectedColumn());
  if (column == nullptr) return -1;
  qv_list_compare compare = column->ID() == 'SIZE' ? BySize : column->ID() == 'DATE' ? ByDate : ByName;
  int32 rows = 0;
  if (!list->LockItems()) return -1;
  bool ordered = ChainInOrder(list->RootItem()->ChildItem(), compare, column->SortOrder(), &rows);
  list->UnlockItems();
  return ordered ? rows : -1;
}

QVControl* MakeListsPage()
{
  auto* page = new QVControl(nullptr, 0);
  page->SetOrientation(1);
  page->SetSpace(6);
  page->SetBorder(QVRect<int32>(6, 6, 6, 6));
  page->AddChild(BigTree(), nullptr);
  auto* row = new QVControl(nullptr, 0);
  row->SetOrientation(0);
  row->SetSpace(6);
  row->AddChild(DropTarget(), nullptr);
  row->AddChild(HomeFiles(), nullptr);
  row->AddChild(Fonts(), nullptr);
  page->AddChild(row, nullptr);
  return page;
}
