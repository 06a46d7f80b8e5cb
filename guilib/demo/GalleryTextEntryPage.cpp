// The gallery's "Text" page: text entries of every kind, each beside a label
// that says what it does.
#include "GalleryPages.h"

#include "QVLabel.h"
#include "QVString.h"
#include "QVValueString.h"

namespace {

// One row of the page's grid: the label, then the entry.
void AddRow(QVControl* grid, const char* label, QVControl* entry)
{
  auto* name = new QVLabel(label, 0);
  name->SetLabel(label, false);
  name->SetAlignment(0x01);
  grid->AddChild(name, nullptr);
  grid->AddChild(entry, nullptr);
}

// Entries without a sizing sample are made wide enough that the texts of
// the page fit, all but the long one.
QVString* MakeEntry(const char* name, const char* text)
{
  auto* entry = new QVString(name, 0);
  entry->SetText(text, false);
  entry->SetUserMinSize(QVPoint<int32>(260, 0));
  return entry;
}

}  // namespace

QVControl* MakeTextEntryPage()
{
  auto* grid = new QVControl("text page", 0);
  grid->SetColumns(2);
  grid->SetOrientation(1);
  grid->SetSpace(4);
  grid->SetBorder(QVRect<int32>(6, 6, 6, 6));

  AddRow(grid, "Plain", MakeEntry(nullptr, ""));
  AddRow(grid, "Plain with text", MakeEntry(nullptr, "Some text to edit"));

  QVString* sized = MakeEntry(nullptr, "12:34");
  sized->SetUserMinSize(QVPoint<int32>(0, 0));
  sized->SetFixString("00:00:00");
  AddRow(grid, "Sized to a sample", sized);

  QVString* digits = MakeEntry(nullptr, "2026");
  digits->SetAllowedChars("0123456789");
  AddRow(grid, "Digits only", digits);

  QVString* password = MakeEntry(nullptr, "secret");
  password->SetPasswordMode(true);
  AddRow(grid, "Password", password);

  QVString* readOnly = MakeEntry(nullptr, "You can select and copy this, not change it");
  readOnly->SetEditable(false);
  AddRow(grid, "Read-only", readOnly);

  auto* number = new QVValueString(nullptr, 0);
  number->SetUserMinSize(QVPoint<int32>(260, 0));
  AddRow(grid, "Number", number);

  AddRow(grid, "Long text",
         MakeEntry(nullptr,
                   "A long text that does not fit in its entry: move the cursor to its end, or "
                   "drag a selection past the right edge, and the text scrolls to follow."));

  AddRow(grid, "Shared value", MakeEntry("gallery shared text", "Both entries show one value"));
  AddRow(grid, "Shared value too", MakeEntry("gallery shared text", "Both entries show one value"));
  return grid;
}
