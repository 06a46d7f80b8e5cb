// The gallery's "Buttons" page: push buttons, symbols, switch buttons, check
// boxes, a radio area, a cycle, a picture button and tool-bar buttons in
// each mode.
#include "GalleryPages.h"

#include "QVButton.h"
#include "QVCheckBox.h"
#include "QVCycle.h"
#include "QVIconManager.h"
#include "QVPictureButton.h"
#include "QVRadioArea.h"
#include "QVRadioItem.h"
#include "QVSwitchButton.h"
#include "QVSymbol.h"
#include "QVTitleGroup.h"
#include "QVToolBarIcon.h"

namespace {

// Makes a plain container and attaches it to `parent` before returning, so callers fill a row that
// is already in the tree. It sets no orientation and so relies on the control's default, unlike
// the columns here, which ask for 1.
QVControl* Row(QVControl* parent)
{
  auto* row = new QVControl(nullptr, 0);
  row->SetSpace(6);
  parent->AddChild(row, nullptr);
  return row;
}

// Like Row(), this returns a group already attached to `parent`. The title is given both to the
// constructor and to SetLabel(). An `orientation` of 1 stacks the children, as in the spin arrow
// column below.
QVTitleGroup* Titled(QVControl* parent, const char* title, int32 orientation)
{
  auto* group = new QVTitleGroup(title, 0);
  group->SetLabel(title, false);
  group->SetOrientation(orientation);
  group->SetSpace(6);
  parent->AddChild(group, nullptr);
  return group;
}

// Returns the gadget with its own type rather than as a QVControl, so a caller can chain a call
// such as MakeDefault() or SetMode(). Such calls run after the gadget has joined its parent.
template <class Gadget>
Gadget* Labelled(QVControl* parent, Gadget* gadget, const char* label)
{
  gadget->SetLabel(label, false);
  parent->AddChild(gadget, nullptr);
  return gadget;
}

void AddPushButtons(QVControl* page)
{
  QVControl* row = Row(Titled(page, "Push buttons", 1));
  Labelled(row, new QVButton(nullptr, 0), "Apply");
  Labelled(row, new QVButton(nullptr, 0), "Revert")->SetEnabled(false, false);
  Labelled(row, new QVButton(nullptr, 0), "OK")->MakeDefault(true);
}

void AddSymbols(QVControl* page)
{
  QVControl* row = Row(Titled(page, "Symbols", 1));
  // The order here is the order in which the symbols join the row.
  const int32 ids[] = {QV_SYMBOL_ARROW_UP,    QV_SYMBOL_ARROW_DOWN,  QV_SYMBOL_ARROW_LEFT,
                       QV_SYMBOL_ARROW_RIGHT, QV_SYMBOL_POP_FONT,    QV_SYMBOL_POP_LIST,
                       QV_SYMBOL_POP_STRING,  QV_SYMBOL_POP_FILE,    QV_SYMBOL_STOP_SMALL,
                       QV_SYMBOL_EXPAND_LEFT, QV_SYMBOL_EXPAND_LEFT_DOUBLE,
                       QV_SYMBOL_EXPAND_RIGHT, QV_SYMBOL_EXPAND_RIGHT_DOUBLE};
  for (int32 id : ids) {
    auto* symbol = new QVSymbol(nullptr, 0);
    symbol->SetSymbol(id);
    row->AddChild(symbol, nullptr);
  }
  // The two spin arrows, one above the other.
  auto* spin = new QVControl(nullptr, 0);
  spin->SetOrientation(1);
  // No gap, unlike the 6 used elsewhere, so that the arrows form one pair.
  spin->SetSpace(0);
  for (int32 id : {QV_SYMBOL_SPIN_UP, QV_SYMBOL_SPIN_DOWN}) {
    auto* symbol = new QVSymbol(nullptr, 0);
    symbol->SetSymbol(id);
    spin->AddChild(symbol, nullptr);
  }
  // The pair joins as a single child, the fourteenth after the 13 symbols above.
  row->AddChild(spin, nullptr);
}

void AddSwitchesAndChecks(QVControl* page)
{
  // This row has no title of its own, because each of its four groups carries one.
  QVControl* row = Row(page);
  QVControl* switches = Titled(row, "Switch buttons", 1);
  Labelled(switches, new QVSwitchButton(nullptr, 0), "Bold");
  Labelled(switches, new QVSwitchButton(nullptr, 0), "Italic")->SetValue(true);

  QVControl* checks = Titled(row, "Check boxes", 1);
  Labelled(checks, new QVCheckBox(nullptr, 0), "Wrap long lines")->SetValue(true);
  Labelled(checks, new QVCheckBox(nullptr, 0), "Show hidden files");
  Labelled(checks, new QVCheckBox(nullptr, 0), "Disabled")->SetEnabled(false, false);

  QVControl* radios = Titled(row, "Radio area", 1);
  // The items go into the area, not straight into the titled group, so that the area holds them as
  // one set.
  auto* area = new QVRadioArea(nullptr, 0);
  for (const char* label : {"Small", "Medium", "Large"})
    Labelled(area, new QVRadioItem(nullptr, 0), label);
  radios->AddChild(area, nullptr);

  QVControl* cycles = Titled(row, "Cycle", 1);
  auto* cycle = new QVCycle(nullptr, 0);
  for (const char* label : {"Left", "Centre", "Right", "Justified"}) cycle->AddLabel(label);
  // Follows the loop because the index refers to labels already added.
  cycle->DisableLabel(3, true);
  cycles->AddChild(cycle, nullptr);
}

void AddPictureButtons(QVControl* page)
{
  QVControl* row = Row(Titled(page, "Picture and tool-bar buttons", 1));
  auto* button = new QVPictureButton(nullptr, 0);
  button->SetBitmap(QVIconManager::GetIcon("Open", QV_ICON_NORMAL));
  row->AddChild(button, nullptr);
  const struct {
    qv_toolbaricon_mode mode;
    const char* label;
    const char* picture;
  } icons[] = {{QV_TOOLBARICON_PICTURE, "Picture", "Save"},
               {QV_TOOLBARICON_TEXT, "Text", "Print"},
               {QV_TOOLBARICON_PICTURE_AND_TEXT, "Both", "Print"}};
  // Each entry gets both a label and a picture whatever its mode, so the mode alone decides what
  // shows: the "Text" entry is still given the "Print" picture.
  for (const auto& entry : icons) {
    auto* icon = Labelled(row, new QVToolBarIcon(nullptr, 0), entry.label);
    icon->SetMode(entry.mode);
    icon->SetBitmap(QVIconManager::GetIcon(entry.picture, QV_ICON_NORMAL));
  }
}

}  // namespace

// Returns the page without a parent, leaving the caller to place it. The sections appear in the
// order of the Add calls, each of which appends to the page.
QVControl* MakeButtonsPage()
{
  auto* page = new QVControl(nullptr, 0);
  page->SetLabel("Buttons", false);
  page->SetOrientation(1);
  page->SetSpace(6);
  page->SetBorder(QVRect<int32>(6, 6, 6, 6));
  AddPushButtons(page);
  AddSymbols(page);
  AddSwitchesAndChecks(page);
  AddPictureButtons(page);
  return page;
}
