// The toolkit's list view with 100,000 rows of three columns (name, size,
// date): sorting by the name column on four input shapes, a full redraw of
// a 1920 x 1080 list, scrolling by one row and by one page from row 50,000,
// a click on row 99,999, selecting everything and counting the selection,
// and filling the list; beside Qt 6's QTreeView over a QStandardItemModel on
// Qt's offscreen platform doing the same, when Qt 6 is found. Then, without
// a peer: one hold step of a column resize and of a column move, and one
// auto-scroll tick during a drag, each with the redraw it causes.
//
// Both sides do the same work in each pair: the click clears the selection
// and selects the last row again every pass, and scrolls to it; the count
// counts 100,000 selected rows; the fill adds all the rows in one batch
// (ours through AddListFast, Qt's with the model detached from the view,
// then attached) and lays out the view. What differs: Qt's model holds
// its texts as QStrings (UTF-16, converted from UTF-8 on the fill) and
// answers the view through its item-model interface; ours keeps C strings
// in the rows. The redraw and scroll passes draw with each side's own text
// engine (Qt shapes its text, ours draws its glyphs directly).
// links: tessaline platform
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "InterfaceDefs.h"
#include "QVColumnBar.h"
#include "QVContainer.h"
#include "QVSlider.h"
#include "QVControl.h"
#include "QVListColumn.h"
#include "QVListView.h"
#include "QVPreferences.h"
#include "QVStringItem.h"

#ifdef LIST_BENCH_QT_PEER
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#endif

namespace {

constexpr int32 kRows = 100000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

enum Shape { kRandom, kSorted, kReversed, kFewKeys };

// The names of the rows in list order for a shape.
std::vector<std::string> Names(Shape shape)
{
  std::vector<std::string> names(kRows);
  std::mt19937 random(7);
  for (int32 i = 0; i < kRows; i++) {
    char name[32];
    unsigned key = shape == kFewKeys ? unsigned(random() % 100) : unsigned(random() % 100000000);
    snprintf(name, sizeof(name), "row %08u", key);
    names[i] = name;
  }
  if (shape == kSorted) std::sort(names.begin(), names.end());
  if (shape == kReversed) std::sort(names.rbegin(), names.rend());
  return names;
}

// A row of three texts, drawn in the column of its kind.
class Row : public QVStringItem {
public:
  Row(const std::string& name, const std::string& size, const std::string& date)
      : QVStringItem(name.c_str()), fSize(size), fDate(date)
  {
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
    target->DrawStringFast(id == 'SIZE' ? fSize.c_str() : fDate.c_str(), at, &font, &color,
                           cell.right - cell.left - 8);
  }

private:
  std::string fSize;
  std::string fDate;
};

int32 ByName(const QVListItem* a, const QVListItem* b, bool ascending)
{
  int order = strcmp(static_cast<const Row*>(a)->String(), static_cast<const Row*>(b)->String());
  order = order < 0 ? -1 : (order > 0 ? 1 : 0);
  return ascending ? order : -order;
}

std::string SizeText(int32 i) { return std::to_string((i * 7919) % 1000000) + " bytes"; }
std::string DateText(int32 i)
{
  char text[32];
  snprintf(text, sizeof(text), "2026-%02d-%02d %02d:%02d", 1 + i % 12, 1 + i % 28, i % 24, i % 60);
  return text;
}

// A list view filling an off-screen bitmap of 1920 x 1080.
struct Canvas {
  Canvas()
      : bitmap(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32, true),
        container(new QVContainer(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1), "container"))
  {
    if (qv_preferences == nullptr) qv_preferences = new QVPreferences();
    bitmap.AddChild(container);
    root = new QVControl("root", 0);
    root->SetFrame(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    root->SetClipRect(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    container->SetContent(root);
    list = new QVListView(nullptr, 0);
    for (auto [label, id] : {std::pair<const char*, uint32>{"Name", 'NAME'}, {"Size", 'SIZE'}, {"Date", 'DATE'}}) {
      columns.push_back(std::make_unique<QVListColumn>());
      columns.back()->SetLabel(label);
      columns.back()->SetID(id);
      columns.back()->SetWidth(400);
      list->AddColumn(columns.back().get(), -1);
    }
    root->AddChild(list, nullptr);
    bitmap.Lock();
    list->RenderSetup(false);
    list->SetFrame(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    list->SetClipRect(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    bitmap.Unlock();
    list->FrameModified(list->Frame(), true);
  }

  ~Canvas()
  {
    // The list goes with the bitmap; its columns after it.
  }

  std::vector<QVListItem*> Fill(const std::vector<std::string>& names)
  {
    QVList<QVListItem*> items(nullptr, 4096);
    std::vector<QVListItem*> rows;
    for (int32 i = 0; i < int32(names.size()); i++) {
      Row* row = new Row(names[i], SizeText(i), DateText(i));
      items.AddItem(row);
      rows.push_back(row);
    }
    list->AddListFast(&items, false);
    list->UpdateScrollBars(false);
    return rows;
  }

  void Draw()
  {
    bitmap.Lock();
    list->Draw(list->Frame());
    bitmap.Unlock();
  }

  std::vector<std::unique_ptr<QVListColumn>> columns;
  BBitmap bitmap;
  QVContainer* container;
  QVControl* root;
  QVListView* list;
};

// Relinks the top level in the given order (the rows' original one).
void Relink(QVListView* list, const std::vector<QVListItem*>& rows)
{
  QVListItem* previous = nullptr;
  for (QVListItem* row : rows) {
    row->SetPreviousItem(previous);
    row->SetNextItem(nullptr);
    if (previous != nullptr) previous->SetNextItem(row);
    previous = row;
  }
  list->RootItem()->SetChildItem(rows.front());
}

void TessalineSort(benchmark::State& state)
{
  Shape shape = Shape(state.range(0));
  Canvas canvas;
  std::vector<QVListItem*> rows = canvas.Fill(Names(shape));
  for (auto _ : state) {
    state.PauseTiming();
    Relink(canvas.list, rows);
    state.ResumeTiming();
    canvas.list->SortItems(ByName, true, false, false);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(TessalineSort)->Arg(kRandom)->Arg(kSorted)->Arg(kReversed)->Arg(kFewKeys)->Unit(benchmark::kMillisecond);

void TessalineFullRedraw(benchmark::State& state)
{
  Canvas canvas;
  canvas.Fill(Names(kRandom));
  canvas.list->Select(3, false);
  for (auto _ : state) canvas.Draw();
}
BENCHMARK(TessalineFullRedraw)->Unit(benchmark::kMillisecond);

void TessalineScroll(benchmark::State& state)
{
  Canvas canvas;
  canvas.Fill(Names(kRandom));
  const int32 step = state.range(0) == 0 ? canvas.list->ItemAt(0)->Height()
                                         : canvas.list->ArrowSliderRight()->LargeStep();
  const int32 from = canvas.list->ItemRect(50000).top;
  canvas.bitmap.Lock();
  canvas.list->ScrollTo(QVPoint<int32>(0, from));
  canvas.bitmap.Unlock();
  canvas.Draw();
  bool down = true;
  for (auto _ : state) {
    canvas.bitmap.Lock();
    canvas.list->ScrollTo(QVPoint<int32>(0, down ? from + step : from));
    canvas.bitmap.Unlock();
    down = !down;
  }
}
BENCHMARK(TessalineScroll)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void TessalineSelection(benchmark::State& state)
{
  Canvas canvas;
  canvas.Fill(Names(kRandom));
  canvas.Draw();
  if (state.range(0) == 2) {
    // Something to count: every row selected.
    canvas.bitmap.Lock();
    canvas.list->SelectAll(true);
    canvas.bitmap.Unlock();
  }
  int64 counted = 0;
  for (auto _ : state) {
    canvas.bitmap.Lock();
    switch (state.range(0)) {
      case 0:
        canvas.list->DeselectAll(false);
        canvas.list->Select(kRows - 1, true);
        canvas.list->JumpToSelected();
        break;
      case 1:
        canvas.list->SelectAll(true);
        break;
      default:
        counted += canvas.list->CountSelectedItems();
    }
    canvas.bitmap.Unlock();
  }
  benchmark::DoNotOptimize(counted);
  if (state.range(0) == 2) state.counters["counted"] = double(counted) / double(state.iterations());
}
BENCHMARK(TessalineSelection)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The point of the column bar at column x.
QVPoint<int32> BarPoint(Canvas& canvas, int32 x)
{
  QVRect<int32> strip = canvas.list->ColumnBar()->ColumnStrip();
  return QVPoint<int32>(strip.left + x, strip.top + 4);
}

// One hold step of a column resize (range 0: the first column's border is
// dragged, its width changing by 20 pixels every step) or of a column move
// (range 1: the first column is dragged back and forth past the middle of
// its neighbour, exchanging them every step).
void TessalineColumnHold(benchmark::State& state)
{
  Canvas canvas;
  canvas.Fill(Names(kRandom));
  canvas.list->Select(50, false);
  canvas.Draw();
  const bool move = state.range(0) == 1;
  canvas.columns[0]->SetMaxWidth(1000);
  canvas.bitmap.Lock();
  canvas.list->MouseDown(BarPoint(canvas, move ? 200 : 400), B_PRIMARY_MOUSE_BUTTON, 1);
  canvas.bitmap.Unlock();
  const int32 there = move ? 700 : 380;
  const int32 back = move ? 100 : 400;
  bool out = true;
  for (auto _ : state) {
    canvas.bitmap.Lock();
    canvas.list->MouseHold(BarPoint(canvas, out ? there : back), B_PRIMARY_MOUSE_BUTTON);
    canvas.bitmap.Unlock();
    out = !out;
  }
  canvas.bitmap.Lock();
  canvas.list->MouseUp(BarPoint(canvas, back));
  canvas.bitmap.Unlock();
}
BENCHMARK(TessalineColumnHold)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One auto-scroll tick with the pointer on the bottom edge (16 pixels down)
// and then on the top edge (16 up), each followed by the scroll its bar's
// message makes in the window's thread.
void TessalineAutoScroll(benchmark::State& state)
{
  Canvas canvas;
  canvas.Fill(Names(kRandom));
  const int32 from = canvas.list->ItemRect(50000).top;
  canvas.bitmap.Lock();
  canvas.list->ArrowSliderRight()->Slider()->SetCurrentValue(float(from), false);
  canvas.list->ScrollTo(QVPoint<int32>(0, from));
  canvas.bitmap.Unlock();
  canvas.Draw();
  const QVRect<int32> I = canvas.list->ItemsArea();
  BMessage scroll(QVListView::kRightBar);
  bool down = true;
  for (auto _ : state) {
    canvas.bitmap.Lock();
    canvas.list->AutoScrollStep(QVPoint<int32>(I.left + 20, down ? I.bottom : I.top));
    canvas.list->MessageReceived(&scroll);
    canvas.bitmap.Unlock();
    down = !down;
  }
}
BENCHMARK(TessalineAutoScroll)->Unit(benchmark::kMillisecond);

void TessalineFill(benchmark::State& state)
{
  std::vector<std::string> names = Names(kRandom);
  for (auto _ : state) {
    state.PauseTiming();
    auto canvas = std::make_unique<Canvas>();
    state.ResumeTiming();
    if (state.range(0) == 0) {
      canvas->Fill(names);
    } else {
      for (int32 i = 0; i < kRows; i++)
        canvas->list->AddItem(new Row(names[i], SizeText(i), DateText(i)), -1, false);
    }
    state.PauseTiming();
    canvas.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(TessalineFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef LIST_BENCH_QT_PEER

QApplication* QtApplication()
{
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QApplication* application = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return application;
}

struct QtTree {
  QtTree()
  {
    QtApplication();
    model = std::make_unique<QStandardItemModel>(0, 3);
    model->setHorizontalHeaderLabels({"Name", "Size", "Date"});
    view = std::make_unique<QTreeView>();
    view->setModel(model.get());
    view->setUniformRowHeights(true);
    view->setRootIsDecorated(false);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->resize(kWidth, kHeight);
    view->header()->resizeSection(0, 400);
    view->header()->resizeSection(1, 400);
    view->header()->resizeSection(2, 400);
    view->show();
  }

  // All rows in one batch with the view detached, as ours takes its list
  // in one call: the model is sized once and filled, then shown again.
  void Fill(const std::vector<std::string>& names)
  {
    view->setModel(nullptr);
    const int32 first = model->rowCount();
    model->setRowCount(first + int32(names.size()));
    for (int32 i = 0; i < int32(names.size()); i++) {
      model->setItem(first + i, 0, new QStandardItem(QString::fromStdString(names[i])));
      model->setItem(first + i, 1, new QStandardItem(QString::fromStdString(SizeText(i))));
      model->setItem(first + i, 2, new QStandardItem(QString::fromStdString(DateText(i))));
    }
    view->setModel(model.get());
    for (int c = 0; c < 3; c++) view->header()->resizeSection(c, 400);
  }

  void Flush() { QApplication::processEvents(); }

  std::unique_ptr<QStandardItemModel> model;
  std::unique_ptr<QTreeView> view;
};

void QtSort(benchmark::State& state)
{
  Shape shape = Shape(state.range(0));
  std::vector<std::string> names = Names(shape);
  QtTree tree;
  tree.Fill(names);
  tree.Flush();
  for (auto _ : state) {
    state.PauseTiming();
    for (int32 i = 0; i < kRows; i++) tree.model->item(i, 0)->setText(QString::fromStdString(names[i]));
    tree.Flush();
    state.ResumeTiming();
    tree.model->sort(0, Qt::AscendingOrder);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(QtSort)->Arg(kRandom)->Arg(kSorted)->Arg(kReversed)->Arg(kFewKeys)->Unit(benchmark::kMillisecond);

void QtFullRedraw(benchmark::State& state)
{
  QtTree tree;
  tree.Fill(Names(kRandom));
  tree.view->setCurrentIndex(tree.model->index(3, 0));
  tree.Flush();
  for (auto _ : state) tree.view->viewport()->repaint();
}
BENCHMARK(QtFullRedraw)->Unit(benchmark::kMillisecond);

void QtScroll(benchmark::State& state)
{
  QtTree tree;
  tree.Fill(Names(kRandom));
  tree.view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  QScrollBar* bar = tree.view->verticalScrollBar();
  tree.Flush();
  const int row = tree.view->sizeHintForRow(0);
  const int step = state.range(0) == 0 ? row : bar->pageStep();
  const int from = 50000 * row;
  bar->setValue(from);
  tree.Flush();
  bool down = true;
  for (auto _ : state) {
    bar->setValue(down ? from + step : from);
    tree.Flush();
    down = !down;
  }
}
BENCHMARK(QtScroll)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void QtSelection(benchmark::State& state)
{
  QtTree tree;
  tree.Fill(Names(kRandom));
  tree.Flush();
  if (state.range(0) == 2) {
    tree.view->selectAll();
    tree.Flush();
  }
  int64 counted = 0;
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0:
        // As ours: the selection emptied, the last row selected and current,
        // the view scrolled to it.
        tree.view->selectionModel()->clearSelection();
        tree.view->selectionModel()->setCurrentIndex(
            tree.model->index(kRows - 1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        tree.view->scrollTo(tree.model->index(kRows - 1, 0));
        break;
      case 1:
        tree.view->selectAll();
        break;
      default:
        counted += tree.view->selectionModel()->selectedRows().count();
    }
    tree.Flush();
  }
  benchmark::DoNotOptimize(counted);
  if (state.range(0) == 2) state.counters["counted"] = double(counted) / double(state.iterations());
}
BENCHMARK(QtSelection)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void QtFill(benchmark::State& state)
{
  std::vector<std::string> names = Names(kRandom);
  for (auto _ : state) {
    state.PauseTiming();
    auto tree = std::make_unique<QtTree>();
    state.ResumeTiming();
    tree->Fill(names);
    tree->Flush();
    state.PauseTiming();
    tree.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(QtFill)->Unit(benchmark::kMillisecond)->Iterations(3);

#endif

}  // namespace
