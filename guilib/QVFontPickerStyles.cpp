// The named font styles of the font picker: the styles file, and the
// commands of the styles section and of the "File" menu.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AtomicFile.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "FilePanel.h"
#include "Path.h"
#include "PathMapping.h"
#include "QVAlert.h"
#include "QVFilePanel.h"
#include "QVFontPicker.h"
#include "QVListView.h"
#include "QVSettingsText.h"
#include "QVString.h"
#include "ToolkitFiles.h"
#include "private/QVFontStyles.h"

namespace tessaline_detail {

// A result cut at the limit ends on a whole character. With the bytes 61 C3 A9 and a limit of 2,
// text[2] is A9, a continuation byte, so the length drops to 1; text[1] is C3, a lead byte, and
// the result is just "a". Null gives an empty string.
std::string CutUTF8(const char* text, size_t limit)
{
  if (text == nullptr) return std::string();
  size_t length = std::strlen(text);
  if (length <= limit) return std::string(text, length);
  length = limit;
  // Step back over continuation bytes to the start of the cut character.
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xc0) == 0x80) length--;
  return std::string(text, length);
}

namespace {

std::string Format(const char* format, const char* a, const char* b, const char* c, double size,
                   double shear, double rotation)
{
  // The first call only measures, so long names never meet a fixed buffer. The buffer needs one
  // byte more than the measured length for the terminator, which the resize then drops.
  const int needed = std::snprintf(nullptr, 0, format, a, b, c, size, shear, rotation);
  if (needed <= 0) return std::string();
  std::string text(size_t(needed) + 1, '\0');
  std::snprintf(&text[0], text.size(), format, a, b, c, size, shear, rotation);
  text.resize(size_t(needed));
  return text;
}

double Number(const std::string& text)
{
  // Text that doesn't begin with a number gives 0, and anything after the number is ignored, so a
  // bad field doesn't reject the line.
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

std::string FormatStyleLine(const char* name, const BFont& font)
{
  font_family family;
  font_style style;
  font.GetFamilyAndStyle(&family, &style);
  // The field order is a contract with ParseStyleLine, which picks the fields by position. A 12
  // point font with shear 90 and no rotation becomes "Body;Sans;Bold;12;90;0" and a newline. %g
  // keeps six significant digits.
  return Format("%s;%s;%s;%g;%g;%g\n", name != nullptr ? name : "", family, style, font.Size(),
                font.Shear(), font.Rotation());
}

bool ParseStyleLine(const std::string& line, FontStyleLine* style)
{
  std::vector<std::string> fields;
  size_t at = 0;
  while (at < line.size() && fields.size() < 6) {
    const size_t end = line.find_first_of(";\n", at);
    const size_t stop = end == std::string::npos ? line.size() : end;
    // Empty fields are skipped, not stored, so they don't count towards the six: "a;;b" gives two
    // fields, "a" and "b".
    if (stop > at) fields.push_back(line.substr(at, stop - at));
    at = stop + 1;
  }
  // Nothing has been written to the result at this point, so a rejected line leaves the caller's
  // struct as it was. Text after the sixth field is ignored.
  if (fields.size() < 6) return false;
  style->name = fields[0];
  style->family = CutUTF8(fields[1].c_str(), kFontNameBytes);
  style->style = CutUTF8(fields[2].c_str(), kFontNameBytes);
  style->size = Number(fields[3]);
  style->shear = Number(fields[4]);
  style->rotation = Number(fields[5]);
  return true;
}

std::vector<std::string> SplitLines(const std::string& contents)
{
  std::vector<std::string> lines;
  size_t at = 0;
  // A final newline adds no empty line: "a\nb\n" gives "a" and "b". A blank line in the middle
  // does come back as an empty string, which ParseStyleLine then rejects.
  while (at < contents.size()) {
    const size_t end = contents.find('\n', at);
    if (end == std::string::npos) {
      lines.push_back(contents.substr(at));
      break;
    }
    lines.push_back(contents.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

BFont FontOfStyleLine(const FontStyleLine& style)
{
  BFont font;
  // The size comes from a file that may hold any number, so it is bounded before it reaches the
  // font.
  font.SetSize(tessaline_detail::BoundedFontSize(float(style.size)));
  font.SetShear(float(style.shear));
  font.SetRotation(float(style.rotation));
  font_family family;
  font_style face;
  // snprintf cuts the names to the fixed arrays and terminates them, whatever length the strings
  // have.
  std::snprintf(family, sizeof family, "%s", style.family.c_str());
  std::snprintf(face, sizeof face, "%s", style.style.c_str());
  font.SetFamilyAndStyle(family, face);
  return font;
}

std::string GeneratedStyleName(const BFont& font)
{
  font_family family;
  font_style style;
  font.GetFamilyAndStyle(&family, &style);
  char size[64];
  std::snprintf(size, sizeof size, "%g", double(font.Size()));
  const std::string name = std::string(family) + " " + style + " " + size;
  // A 12 point font gives a name like "Sans Bold 12". The cut keeps the name within the byte limit
  // without splitting a character.
  return CutUTF8(name.c_str(), kStyleNameBytes);
}

std::string SizeText(float value)
{
  char text[64];
  std::snprintf(text, sizeof text, "%g", double(value));
  std::string result(text);
  // Zeros may go only when there is a decimal point; without this test "120" would shrink to "12".
  if (result.find('.') != std::string::npos) {
    while (!result.empty() && result.back() == '0') result.pop_back();
    if (!result.empty() && result.back() == '.') result.pop_back();
  }
  return result;
}

}  // namespace tessaline_detail

using namespace tessaline_detail;

void QVFontPicker::SaveStyles(const char* path)
{
  if (path == nullptr) return;
  // An empty list stops here with a warning, so it never replaces an existing file with an empty
  // one.
  if (fStylesList->CountItems() == 0) {
    auto* alert = new QVAlert("Nothing to save", "OK", nullptr, nullptr, nullptr, this);
    alert->SetTitle("Warning");
    alert->Go();
    return;
  }
  std::string contents;
  for (int32 i = 0; i < fStylesList->CountItems(); i++) {
    auto* entry = static_cast<QVFontPickerStyle*>(fStylesList->ItemAt(i));
    if (entry != nullptr) contents += FormatStyleLine(entry->String(), entry->font);
  }
  // The old styles file stays whole until the new one is on disk.
  std::string real;
  if (PathMapping::ToReal(path, &real) != B_OK) return;
  platform_detail::ReplaceFileContents(real, contents.data(), contents.size(), 0644);
}

void QVFontPicker::LoadStyles(const char* path)
{
  if (path == nullptr) return;
  std::string contents;
  // The file is read before the list is emptied, so an unreadable file leaves the current styles
  // in place.
  if (!ReadWholeFile(path, &contents)) return;
  if (fStylesList->CountItems() > 0) delete fStylesList->MakeEmpty(true);
  for (const std::string& line : SplitLines(contents)) {
    FontStyleLine style;
    // One malformed line costs only that style; the lines after it are still loaded.
    if (!ParseStyleLine(line, &style)) continue;
    auto* entry = new QVFontPickerStyle();
    entry->SetString(style.name.c_str());
    entry->font = FontOfStyleLine(style);
    fStylesList->AddItem(entry, -1, true);
  }
  // A freshly loaded list has no chosen style.
  fStylesList->DeselectAll(false);
}

void QVFontPicker::HandleStylesCommand(BMessage* message)
{
  switch (message->what) {
    case 'SNEW': NewStyle(); break;
    case 'SREM': RemoveStyle(); break;
    case 'SUP ': MoveStyle(-1); break;
    case 'SDOW': MoveStyle(1); break;
    case 'SNAM': RenameStyle(); break;
    case 'SSEL': StyleSelected(); break;
    case 'SDEF': SaveStyles(kStylesFile); break;
    // The menu commands only open a panel. The work follows when the panel sends back 'LOAD' or
    // 'SAVE', the codes that OpenPanel puts in its message.
    case 'LSTY': OpenPanel(false); break;
    case 'SSTY': OpenPanel(true); break;
    case 'LOAD': PanelLoad(message); break;
    case 'SAVE': PanelSave(message); break;
    default: break;
  }
}

void QVFontPicker::NewStyle()
{
  // The entry takes its own copy of the current font, so later changes in the picker don't alter
  // the stored style.
  auto* entry = new QVFontPickerStyle();
  entry->font = *fFont;
  entry->SetString(GeneratedStyleName(*fFont).c_str());
  fStylesList->AddItem(entry, -1, true);
  fStylesList->Select(fStylesList->IndexOfItem(entry), true);
  // Focus and a full selection let the user type a new name straight over the generated one.
  fStyleName->MakeFocus(true);
  fStyleName->SelectAll();
}

void QVFontPicker::RemoveStyle()
{
  const int32 index = fStylesList->CurrentSelection();
  if (index < 0) return;
  delete fStylesList->RemoveItem(index, true);
  // After the removal the same index stands for the entry that followed, so repeated removals work
  // down the list.
  fStylesList->Select(index, true);
}

void QVFontPicker::MoveStyle(int32 by)
{
  // The callers pass -1 or 1. The swap is always with the direct neighbour while the selection
  // moves by the given amount, so a larger step would select the wrong entry. No selection, the
  // first entry going up and the last going down all return early.
  const int32 index = fStylesList->CurrentSelection();
  if (by < 0) {
    if (index < 1) return;
    QVListItem* above = fStylesList->ItemAt(index - 1);
    QVListItem* selected = fStylesList->ItemAt(index);
    if (above != nullptr && selected != nullptr) fStylesList->ExchangeItems(above, selected, true);
  } else {
    if (index < 0 || index >= fStylesList->CountItems() - 1) return;
    QVListItem* selected = fStylesList->ItemAt(index);
    QVListItem* below = fStylesList->ItemAt(index + 1);
    if (selected != nullptr && below != nullptr) fStylesList->ExchangeItems(selected, below, true);
  }
  fStylesList->Select(fStylesList->CurrentSelection() + by, true);
}

void QVFontPicker::RenameStyle()
{
  auto* entry = static_cast<QVFontPickerStyle*>(fStylesList->ItemAt(fStylesList->CurrentSelection()));
  // Without a selection the index is negative, and the null check is what ends the rename.
  if (entry == nullptr) return;
  entry->SetString(fStyleName->Text());
  fStylesList->RedrawSelf();
}

void QVFontPicker::StyleSelected()
{
  const int32 index = fStylesList->CurrentSelection();
  // Losing the selection clears the name field but leaves the picker's font alone.
  if (index < 0) {
    fStyleName->SetText("", true);
    return;
  }
  auto* entry = static_cast<QVFontPickerStyle*>(fStylesList->ItemAt(index));
  if (entry == nullptr) return;
  fStyleName->SetText(entry->String() != nullptr ? entry->String() : "", true);
  // SetValue gets a local copy, so it doesn't work through a pointer into the list entry.
  const BFont font(entry->font);
  SetValue(&font);
}

void QVFontPicker::OpenPanel(bool save)
{
  QVFilePanel* panel = save ? SavePanel() : LoadPanel();
  // The message code decides which branch of HandleStylesCommand receives the panel's answer.
  BMessage message(save ? 'SAVE' : 'LOAD');
  panel->SetMessage(&message);
  panel->Show();
  if (BWindow* window = panel->Window()) {
    // The panel's window runs in its own thread, so its title may be changed only while it is
    // locked.
    if (window->Lock()) {
      window->SetTitle(save ? "Save styles..." : "Load styles...");
      window->Unlock();
    }
  }
}

void QVFontPicker::PanelLoad(BMessage* message)
{
  entry_ref ref;
  // Only the first file is used if the message carries several. Any failure up to LoadStyles
  // leaves the list unchanged.
  if (message->FindRef("refs", &ref) != B_OK) return;
  BEntry entry;
  if (entry.SetTo(&ref, false) != B_OK) return;
  BPath path;
  if (entry.GetPath(&path) != B_OK) return;
  LoadStyles(path.Path());
}

void QVFontPicker::PanelSave(BMessage* message)
{
  const char* name = nullptr;
  entry_ref directory;
  if (message->FindString("name", &name) != B_OK || name == nullptr ||
      message->FindRef("directory", &directory) != B_OK)
    return;
  BEntry entry;
  if (entry.SetTo(&directory, false) != B_OK) return;
  BPath path;
  if (entry.GetPath(&path) != B_OK) return;
  // The panel reports the directory and the typed name separately: "/boot/home" and "styles"
  // become "/boot/home/styles".
  const std::string full = std::string(path.Path()) + "/" + name;
  SaveStyles(full.c_str());
}
