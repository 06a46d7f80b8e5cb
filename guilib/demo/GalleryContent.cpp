// The gallery's window content, built from the toolkit's gadgets and the
// gallery's own swatches and pads.
#include "GalleryContent.h"

#include <string>

#include "GalleryGadgets.h"
#include "GalleryPages.h"
#include "QVBox.h"
#include "QVFlexLabel.h"
#include "QVGroupExpander.h"
#include "QVIconManager.h"
#include "QVLabel.h"
#include "QVOpenGroup.h"
#include "QVPicture.h"
#include "QVSeparator.h"
#include "QVStatusText.h"
#include "QVTabGroup.h"
#include "QVTitleGroup.h"

namespace {

const char* const kFrameNames[] = {"none",        "groove",   "button", "field",  "blank",
                                   "thin sunken", "outlined", "thin raised", "list", "focus",
                                   "paint",       "custom",   "flat",   "header", "field button"};

QVBox* MakeBox(const char* name, int32 orientation, int32 space, int32 border,
               qv_frame_type frame = QV_FRAME_NONE, qv_pen background = -2)
{
  auto* box = new QVBox(name, 0);
  box->SetOrientation(orientation);
  box->SetSpace(space);
  box->SetFrameType(frame);
  QVRect<int32> insets = box->FrameRect();
  box->SetBorder(QVRect<int32>(insets.left + border, insets.top + border, insets.right + border,
                               insets.bottom + border));
  box->SetBackgroundPen(background);
  return box;
}

QVTitleGroup* MakeTitled(const char* title, int32 orientation)
{
  auto* group = new QVTitleGroup(title, 0);
  group->SetLabel(title, false);
  group->SetOrientation(orientation);
  group->SetSpace(6);
  return group;
}

// Empty room that may grow without bound in both directions; with no
// weight it takes only what its neighbours cannot.
class Room : public QVControl {
public:
  Room() : QVControl(nullptr, 0) { SetWeight(QVPoint<int32>(0, 0)); }
  QVPoint<int32> MaxSize() override { return QVPoint<int32>(65536, 65536); }
};

// A tab page that does not limit the window's size: the page grows up to
// its own largest size and empty room takes what is left, so that
// choosing a page with a small maximum does not shrink the window. The
// wrapper carries the page's label, which names the tab.
QVControl* Roomy(QVControl* page)
{
  auto* row = new QVControl(nullptr, 0);
  row->AddChild(page, nullptr);
  row->AddChild(new Room(), nullptr);
  auto* column = new QVControl(nullptr, 0);
  column->SetOrientation(1);
  column->AddChild(row, nullptr);
  column->AddChild(new Room(), nullptr);
  column->SetLabel(page->Label(), false);
  return column;
}

// A centred line of text that stretches with its row.
QVFlexLabel* MakeLabel(const char* text, qv_font font)
{
  auto* label = new QVFlexLabel(text, 0);
  label->SetLabel(text, false);
  label->SetFont(font);
  label->SetAlignment(0);
  return label;
}

// Every frame type, five to a row, each a swatch numbered by its position
// (which is its type) with the type's name below.
QVControl* FrameTypes()
{
  QVTitleGroup* group = MakeTitled("Frame types", 1);
  group->SetColumns(5);
  for (int32 type = QV_FRAME_NONE; type <= QV_FRAME_FIELD_BUTTON; type++) {
    QVBox* cell = MakeBox("frame cell", 1, 2, 0);
    cell->AddChild(new GallerySwatch(std::to_string(type).c_str(), type, QV_PEN_BG_HIGH, true),
                   nullptr);
    cell->AddChild(MakeLabel(kFrameNames[type], QV_FONT_SMALL), nullptr);
    group->AddChild(cell, nullptr);
  }
  return group;
}

// Push pads with bubble help, a separator, and an expander that shows or
// hides the group below it.
QVControl* Controls(GalleryParts* parts)
{
  QVTitleGroup* group = MakeTitled("Controls", 1);
  parts->firstPad =
      new GalleryPad("First", "The first pad: press it to see the status line change.", false);
  group->AddChild(parts->firstPad, nullptr);
  group->AddChild(new GalleryPad("Second", "Tab and Shift-Tab move between the pads.", false),
                  nullptr);
  group->AddChild(new GalleryPad("Toggle", "This pad stays on until it is pressed again.", true),
                  nullptr);
  auto* disabled = new GalleryPad("Disabled", "A disabled pad takes no clicks.", false);
  disabled->SetEnabled(false, false);
  group->AddChild(disabled, nullptr);
  group->AddChild(new QVSeparator("separator", 0), nullptr);

  auto* expander = new QVGroupExpander("Details", 0);
  expander->SetLabel("Details", false);
  expander->SetBubbleHelp("Shows or hides the details below.");
  group->AddChild(expander, nullptr);
  QVBox* details = MakeBox("details", 1, 2, 4, QV_FRAME_THIN_SUNKEN, QV_PEN_BG_EDIT);
  const char* lines[] = {"Labels left,", "centred", "and right."};
  for (int32 i = 0; i < 3; i++) {
    auto* line = new QVFlexLabel(lines[i], 0);
    line->SetLabel(lines[i], false);
    line->SetAlignment(i == 0 ? 1 : i == 1 ? 0 : 2);
    details->AddChild(line, nullptr);
  }
  group->AddChild(details, nullptr);
  expander->AddTarget(details);
  parts->details = expander;
  return group;
}

// Groups inside groups: a column, a row, a two-column grid and three levels
// of nesting, each with its own border and background.
QVControl* Groups()
{
  QVBox* group = MakeBox("groups page", 0, 6, 6);

  QVBox* column = MakeBox("column", 1, 3, 4, QV_FRAME_GROOVE, QV_PEN_BG_HIGH);
  for (const char* name : {"A1", "A2", "A3"})
    column->AddChild(new GallerySwatch(name, QV_FRAME_FLAT, QV_PEN_PAINTSHINE, true), nullptr);
  group->AddChild(column, nullptr);

  QVBox* row = MakeBox("row", 0, 3, 4, QV_FRAME_THIN_SUNKEN, QV_PEN_BG_LOW);
  for (const char* name : {"B1", "B2", "B3"})
    row->AddChild(new GallerySwatch(name, QV_FRAME_THIN_RAISED, QV_PEN_BG_BUTTON, true), nullptr);
  group->AddChild(row, nullptr);

  QVBox* grid = MakeBox("grid", 1, 3, 4, QV_FRAME_OUTLINED, QV_PEN_BG_READ);
  grid->SetColumns(2);
  for (const char* name : {"C1", "C2", "C3", "C4"})
    grid->AddChild(new GallerySwatch(name, QV_FRAME_FIELD, QV_PEN_BG_EDIT, true), nullptr);
  group->AddChild(grid, nullptr);

  QVBox* outer = MakeBox("outer", 0, 3, 6, QV_FRAME_BLANK, QV_PEN_BG_SLIDER);
  QVBox* middle = MakeBox("middle", 1, 3, 6, QV_FRAME_THIN_RAISED, QV_PEN_BG_HIGH);
  QVBox* inner = MakeBox("inner", 0, 3, 6, QV_FRAME_THIN_SUNKEN, QV_PEN_BG_EDIT);
  inner->AddChild(new GallerySwatch("D1", QV_FRAME_FLAT, QV_PEN_PAINT, true), nullptr);
  inner->AddChild(new GallerySwatch("D2", QV_FRAME_FLAT, QV_PEN_PAINT, true), nullptr);
  middle->AddChild(inner, nullptr);
  middle->AddChild(new GallerySwatch("D3", QV_FRAME_FLAT, QV_PEN_PAINTSHINE, true), nullptr);
  outer->AddChild(middle, nullptr);
  outer->AddChild(new GallerySwatch("D4", QV_FRAME_FLAT, QV_PEN_PAINTSHINE, true), nullptr);
  group->AddChild(outer, nullptr);
  return group;
}

// An open group: a row that may be narrower than its tiles, which it clips.
// It draws only inside its inner area, so the field frame around it belongs
// to a plain group that holds it.
QVControl* OpenRow()
{
  auto* row = new QVOpenGroup("open row", 0);
  row->SetOrientation(0);
  row->SetSpace(3);
  row->SetBorder(QVRect<int32>(4, 4, 4, 4));
  row->SetBackgroundPen(QV_PEN_BG_LIST);
  for (int32 i = 1; i <= 12; i++) {
    std::string name = "E" + std::to_string(i);
    row->AddChild(new GallerySwatch(name.c_str(), QV_FRAME_THIN_RAISED, QV_PEN_BG_BUTTON, false),
                  nullptr);
  }
  auto* field = new QVControl("open row field", 0);
  field->SetFrameType(QV_FRAME_FIELD);
  field->SetBackgroundPen(QV_PEN_BG_LIST);
  field->AddChild(row, nullptr);
  return field;
}

// The toolkit's fonts and a few of its icons.
QVControl* TextAndPictures()
{
  QVBox* page = MakeBox("text page", 1, 4, 6);
  const struct {
    const char* text;
    qv_font font;
  } samples[] = {{"The normal font", QV_FONT_NORMAL},
                 {"The fixed font", QV_FONT_FIXED},
                 {"The title font", QV_FONT_TITLE},
                 {"The small font", QV_FONT_SMALL},
                 {"The large font", QV_FONT_LARGE}};
  for (const auto& sample : samples) page->AddChild(MakeLabel(sample.text, sample.font), nullptr);
  // Pictures keep their own size; empty stretching swatches on both sides
  // let the row, and so the window, grow.
  QVBox* icons = MakeBox("icons", 0, 8, 4, QV_FRAME_THIN_SUNKEN, QV_PEN_BG_EDIT);
  icons->AddChild(new GallerySwatch("", QV_FRAME_NONE, -2, true), nullptr);
  for (const char* name : {"ArrowLeft", "ArrowUp", "ArrowDown", "ArrowRight", "Checkmark",
                           "Crystal", "Cycle"}) {
    auto* picture = new QVPicture(name, 0);
    picture->SetBitmap(QVIconManager::GetIcon(name, QV_ICON_NORMAL));
    picture->SetBubbleHelp(name);
    icons->AddChild(picture, nullptr);
  }
  icons->AddChild(new GallerySwatch("", QV_FRAME_NONE, -2, true), nullptr);
  page->AddChild(icons, nullptr);
  page->AddChild(new GallerySwatch("", QV_FRAME_NONE, -2, true), nullptr);
  return page;
}

// Pages under tabs: the layout demonstrations, an open group, and text.
QVControl* Tabs()
{
  auto* tabs = new QVTabGroup("tabs", 0);
  tabs->SetBubbleHelp("Click a tab, or use the arrow keys while the tabs have the focus. "
                      "Drag a tab away to tear its page off into a window of its own.");
  tabs->EnableTabDragging(true);
  QVControl* groups = Groups();
  groups->SetLabel("Groups and borders", false);
  tabs->AddChild(groups, nullptr);
  QVBox* open = MakeBox("open page", 1, 6, 6);
  open->SetLabel("Open group", false);
  open->AddChild(MakeLabel("This row may be made narrower than its tiles; it clips them.",
                           QV_FONT_NORMAL),
                 nullptr);
  open->AddChild(OpenRow(), nullptr);
  open->AddChild(new GallerySwatch("", QV_FRAME_NONE, -2, true), nullptr);
  tabs->AddChild(open, nullptr);
  QVControl* text = TextAndPictures();
  text->SetLabel("Fonts and icons", false);
  tabs->AddChild(text, nullptr);
  struct GadgetPage {
    QVControl* (*make)();
    const char* title;
  };
  const GadgetPage pages[] = {{MakeTextEntryPage, "Text"},
                              {MakeButtonsPage, "Buttons"},
                              {MakeValuesPage, "Values"},
                              {MakeFilesAndTextPage, "Files and text"},
                              {MakeNativePage, "Native"},
                              {MakeListsPage, "Lists"},
                              {MakeColoursPage, "Colours"},
                              {MakeFormsPage, "Forms"},
                              {MakeFontsDatesPage, "Fonts and dates"}};
  for (const GadgetPage& entry : pages) {
    QVControl* page = entry.make();
    if (page == nullptr) continue;
    page->SetLabel(entry.title, false);
    tabs->AddChild(Roomy(page), nullptr);
  }
  return tabs;
}

}  // namespace

QVControl* MakeGalleryContent(GalleryParts* parts)
{
  QVBox* root = MakeBox("gallery", 1, 6, 8, QV_FRAME_NONE, QV_PEN_BG_MED);
  root->AddChild(MakeLabel("Tessaline gallery", QV_FONT_LARGE), nullptr);
  QVBox* top = MakeBox("top", 0, 8, 0);
  top->AddChild(FrameTypes(), nullptr);
  top->AddChild(Controls(parts), nullptr);
  root->AddChild(top, nullptr);
  QVControl* tabs = Tabs();
  parts->tabs = static_cast<QVTabGroup*>(tabs);
  root->AddChild(tabs, nullptr);
  QVBox* statusRow = MakeBox("status row", 0, 4, 0);
  auto* statusLabel = new QVLabel("status label", 0);
  statusLabel->SetLabel("Status:", false);
  statusRow->AddChild(statusLabel, nullptr);
  parts->status = new QVStatusText("status", 0);
  parts->status->SetLabel("Ready. Resize the window to see the layout follow.", false);
  statusRow->AddChild(parts->status, nullptr);
  root->AddChild(statusRow, nullptr);
  return root;
}
