// The gallery's "Forms" page: labelled strings whose entries line up in two
// sub-groups, spin boxes, a combo string with a dozen choices and a combo
// list item of coloured rows.
#include "GalleryPages.h"

#include "QVColor.h"
#include "QVComboListItem.h"
#include "QVComboString.h"
#include "QVLabel.h"
#include "QVLabeledString.h"
#include "QVListView.h"
#include "QVSpinBox.h"
#include "QVStringItem.h"
#include "QVTitleGroup.h"

namespace {

// A row of the colour picker: a swatch of its colour and the colour's name.
class ColourRow : public QVStringItem {
public:
  ColourRow(const char* name, uint8 red, uint8 green, uint8 blue)
      : QVStringItem(name), fRed(red), fGreen(green), fBlue(blue)
  {
  }

  // The swatch takes x offsets 3 to 26 of the cell and the text starts at 32, so a cell at left
  // 100 has its swatch from 103 to 126 and its name from 132. Changing one offset means checking
  // the others.
  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override
  {
    // The background comes first because it would otherwise cover the swatch and the name.
    DrawBackground(target, cell, origin, flags);
    target->SetHighColor(fRed, fGreen, fBlue, 255);
    target->FillRect(QVRect<int32>(cell.left + 3, cell.top + 3, cell.left + 26, cell.bottom - 3));
    // The outline uses the same rectangle as the fill, so it has to follow it; drawn earlier it
    // would be painted over.
    target->SetHighPen(QV_PEN_DARK);
    target->StrokeRect(QVRect<int32>(cell.left + 3, cell.top + 3, cell.left + 26, cell.bottom - 3));
    // The text pen depends on the row's flags and replaces the dark outline pen before the name is
    // drawn.
    target->SetHighPen(TextPen(flags));
    target->DrawString(String(), QVPoint<int32>(cell.left + 32, cell.top + Baseline() + 2), nullptr,
                       -1, 0, false);
    (void)column;
  }

private:
  uint8 fRed;
  uint8 fGreen;
  uint8 fBlue;
};

QVTitleGroup* Titled(const char* title)
{
  auto* group = new QVTitleGroup(title, 0);
  group->SetLabel(title, false);
  group->SetOrientation(1);
  group->SetSpace(4);
  return group;
}

// A column of labelled strings that line up their entries.
QVControl* Fields(const char* const* labels, int32 count)
{
  // The loop below trusts `count`, so `labels` must hold at least that many entries; a count of
  // zero gives an empty column.
  auto* column = new QVControl(nullptr, 0);
  column->SetOrientation(1);
  column->SetSpace(4);
  for (int32 i = 0; i < count; i++) {
    auto* row = new QVLabeledString(nullptr, 0);
    row->SetLabel(labels[i], false);
    column->AddChild(row, nullptr);
  }
  return column;
}

QVControl* SpinBoxes()
{
  QVTitleGroup* group = Titled("Spin boxes");
  // One table entry makes one box. "Line length" runs from 20 to 200 in steps of 2 and starts at
  // 76; a new entry should start inside its own limits.
  struct Box {
    const char* label;
    float minimum, maximum, step, modula, value;
  } boxes[] = {{"Port", 1, 65535, 1, 1, 110}, {"Line length", 20, 200, 2, 2, 76},
               {"Opacity", 0, 1, 0.05f, 0.05f, 0.75f}};
  auto* row = new QVControl(nullptr, 0);
  row->SetSpace(8);
  for (const Box& b : boxes) {
    // A cell stacks the label above its box, and the cells then share one row.
    auto* cell = new QVControl(nullptr, 0);
    cell->SetOrientation(1);
    cell->SetSpace(2);
    auto* label = new QVLabel(nullptr, 0);
    label->SetLabel(b.label, false);
    cell->AddChild(label, nullptr);
    auto* box = new QVSpinBox(nullptr, 0);
    // Limits and steps go in before the value, so that the start value meets the final range and
    // not the box's defaults.
    box->SetMinValue(b.minimum);
    box->SetMaxValue(b.maximum);
    box->SetStep(b.step);
    box->SetModulaValue(b.modula);
    box->SetValue(b.value);
    cell->AddChild(box, nullptr);
    row->AddChild(cell, nullptr);
  }
  group->AddChild(row, nullptr);
  return group;
}

QVControl* Combos()
{
  QVTitleGroup* group = Titled("Combos");
  auto* strings = new QVComboString(nullptr, 0);
  for (const char* name : {"January", "February", "March", "April", "May", "June", "July", "August",
                           "September", "October", "November", "December"})
    strings->ListView()->AddItem(new QVStringItem(name), -1, false);
  // This writes the entry's text directly and picks no row by index, so the word has to be kept in
  // step with the list by hand.
  strings->String()->SetText("March", true);
  group->AddChild(strings, nullptr);

  auto* colours = new QVComboListItem(nullptr, 0);
  // The table is local, but its names are string literals and outlive it, and the rows keep their
  // own colour bytes.
  struct Colour {
    const char* name;
    uint8 r, g, b;
  } palette[] = {{"Brick", 178, 34, 34},   {"Saffron", 244, 196, 48}, {"Moss", 138, 154, 91},
                 {"Teal", 0, 128, 128},    {"Indigo", 75, 0, 130},    {"Slate", 112, 128, 144}};
  for (const Colour& c : palette)
    colours->ListView()->AddItem(new ColourRow(c.name, c.r, c.g, c.b), -1, false);
  // Indexes start at 0, so 3 is "Teal". The rows must already be in the list, and reordering the
  // palette changes which colour is shown first.
  colours->SetListItem(colours->ListView()->ItemAt(3));
  group->AddChild(colours, nullptr);
  return group;
}

}  // namespace

QVControl* MakeFormsPage()
{
  auto* page = new QVControl(nullptr, 0);
  page->SetOrientation(1);
  page->SetSpace(8);
  page->SetBorder(QVRect<int32>(8, 8, 8, 8));

  const char* const account[] = {"Name:", "Mail address:", "Organisation:"};
  QVTitleGroup* accountGroup = Titled("Account");
  // The count must match the array above. Account and Server each get a column of their own from
  // Fields.
  accountGroup->AddChild(Fields(account, 3), nullptr);
  page->AddChild(accountGroup, nullptr);

  const char* const server[] = {"Host:", "Remote directory:"};
  QVTitleGroup* serverGroup = Titled("Server");
  serverGroup->AddChild(Fields(server, 2), nullptr);
  page->AddChild(serverGroup, nullptr);

  page->AddChild(SpinBoxes(), nullptr);
  page->AddChild(Combos(), nullptr);
  return page;
}
