// The default palette of the scratch pads, their cell grid, and the
// colour-set file with its type.
#include "private/QVColorSet.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Alert.h"
#include "Bitmap.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "MenuItem.h"
#include "PopUpMenu.h"
#include "QVControl.h"
#include "QVToolKit.h"
#include "private/QVColorDrag.h"
#include "FilePanel.h"
#include "Screen.h"
#include "Window.h"
#include "Message.h"
#include "MimeType.h"
#include "NodeInfo.h"
#include "SystemPalette.h"
#include "View.h"

namespace tessaline_detail {

// Saving writes this type and IsColorSetFile compares against it. If it changes, set files already
// on disk are no longer recognised when dropped on a pad.
const char kColorSetType[] = "application/x-vnd.Vandoral-ColorSet";

namespace {

// Rows of the table given as RRGGBB words; the ramps are made below.
const uint32 kTableRows[][16] = {
    {0xCCCCCC, 0x000000, 0xFFFFFF, 0x888888, 0xAA2200, 0xDD5500, 0xEEBB00, 0x008800, 0x66BB00,
     0x117700, 0x55BBCC, 0x336677, 0x0077BB, 0x004488, 0xEE8888, 0xBB5555},
    {0xEE7722, 0xCC6644, 0x882200, 0xFFBB77, 0x9900FF, 0x6600CC, 0xBB7700, 0x995500, 0xFFAA55,
     0xDD8844, 0x99BB99, 0x668866, 0x44AA77, 0x117755, 0x333333, 0xEEEEEE},
    {0x666666, 0x000000, 0x777777, 0x224400, 0x662200, 0x551100, 0x775500, 0x554400, 0x335500,
     0x003300, 0x225566, 0x113333, 0x003355, 0x002244, 0x774444, 0x552222},
    {0x773311, 0x663322, 0x441100, 0x775533, 0x440077, 0x330066, 0x553300, 0x442200, 0x775522,
     0x664422, 0x445544, 0x334433, 0x225533, 0x003322, 0x111111, 0x777777},
};
// These four rows go to cells 192 to 255, the lower half of the second page, below the last four
// ramps.
const uint32 kSecondPageRows[][16] = {
    {0xFF7777, 0xFF8877, 0xFFAA77, 0xFFBB77, 0xFFCC77, 0xFFDD77, 0xFFFF77, 0xEEFF77, 0xDDFF77,
     0xBBFF77, 0xAAFF77, 0x99FF77, 0x88FF77, 0x77FF88, 0x77FF99, 0x77FFAA},
    {0x77FFCC, 0x77FFDD, 0x77FFEE, 0x77EEFF, 0x77DDFF, 0x77CCFF, 0x77BBFF, 0x7799FF, 0x7788FF,
     0x7777FF, 0x9977FF, 0xAA77FF, 0xBB77FF, 0xCC77FF, 0xEE77FF, 0xFF77FF},
    {0xFF0000, 0xFF2200, 0xFF5500, 0xFF7700, 0xFFAA00, 0xFFCC00, 0xFFEE00, 0xDDFF00, 0xBBFF00,
     0x88FF00, 0x66FF00, 0x33FF00, 0x11FF00, 0x00FF11, 0x00FF44, 0x00FF66},
    {0x00FF99, 0x00FFBB, 0x00FFDD, 0x00EEFF, 0x00BBFF, 0x0099FF, 0x0077FF, 0x0044FF, 0x0022FF,
     0x0000FF, 0x3300FF, 0x5500FF, 0x8800FF, 0xAA00FF, 0xCC00FF, 0xFF00FF},
};
// The ramps' channel masks (which of red, green, blue carry k), in table
// order: page 0 rows 4 to 7, then page 1 rows 0 to 3 (row 2 keeps red and
// green at FF).
const uint32 kRampMasks[8] = {0xFFFF00, 0xFF0000, 0x00FF00, 0x0000FF,
                              0x00FFFF, 0xFF00FF, 0x0000FF, 0xFFFFFF};

// Each cast keeps the low byte, so 0xAA2200 becomes red 170, green 34, blue 0, with alpha fully
// opaque.
qv_color FromWord(uint32 word)
{
  return qv_color(uint8(word >> 16), uint8(word >> 8), uint8(word), 255);
}

}  // namespace

void DefaultPalette(qv_color colors[kSetColors])
{
  // The tables and ramps below fill cells 0 to 255, the first two pages. Every later cell keeps
  // bytes of 127 from this fill.
  std::memset(static_cast<void*>(colors), 127, size_t(kSetBytes));
  for (int32 row = 0; row < 4; row++) {
    for (int32 column = 0; column < 16; column++) {
      colors[row * 16 + column] = FromWord(kTableRows[row][column]);
      colors[192 + row * 16 + column] = FromWord(kSecondPageRows[row][column]);
    }
  }
  for (int32 ramp = 0; ramp < 8; ramp++) {
    // The ramps fill the gap between the two tables. Ramp 2 starts at 64 + 32 = 96 and ramp 5 at
    // 128 + 16 = 144, so together they cover cells 64 to 191.
    const int32 first = ramp < 4 ? 64 + ramp * 16 : 128 + (ramp - 4) * 16;
    for (int32 column = 0; column < 16; column++) {
      // k falls from 0xFF to 0 in sixteen even steps. In column 3 it is 0xCC, and the mask
      // 0xFFFF00 turns the grey 0xCCCCCC into 0xCCCC00.
      const uint32 k = 0xFF - 0x11 * uint32(column);
      uint32 word = (k << 16 | k << 8 | k) & kRampMasks[ramp];
      if (ramp == 6) word |= 0xFFFF00;
      colors[first + column] = FromWord(word);
    }
  }
}

void PaintCells(BBitmap* bitmap, BView* view, const qv_color* colors, int32 rows, int32 current)
{
  // The bitmap must be locked before its view can draw. If the lock fails, the previous picture
  // stays.
  if (!bitmap->Lock()) return;
  for (int32 r = 0; r < rows; r++) {
    for (int32 c = 0; c < 16; c++) {
      const qv_color& color = colors[r * 16 + c];
      // A cell covers 11 pixels each way and shares its border lines with its neighbours, so 16
      // columns need 161 pixels.
      const BRect cell(10 * c, 10 * r, 10 * c + 10, 10 * r + 10);
      view->SetHighColor(color.R(), color.G(), color.B(), color.A());
      view->FillRect(cell);
      view->SetHighColor(0, 0, 0, 255);
      view->StrokeRect(cell);
    }
  }
  // The white mark is drawn after all the cells, since a neighbour painted later would cover its
  // shared right and bottom lines with black. Cell 35 is column 3, row 2, so its mark runs from
  // (30, 20) to (40, 30).
  if (current >= 0 && current < rows * 16) {
    view->SetHighColor(255, 255, 255, 255);
    view->StrokeRect(BRect(10 * (current % 16), 10 * (current / 16), 10 * (current % 16) + 10,
                           10 * (current / 16) + 10));
  }
  // Drawing is buffered, so wait until it has reached the bitmap before the caller copies from it.
  view->Sync();
  bitmap->Unlock();
}

int32 CellAt(int32 dx, int32 dy, int32 rows)
{
  // The closing border lines at 160 and rows * 10 still count as inside. They would divide to one
  // column or row too many, so the results are capped. A point at (47, 23) is column 4, row 2,
  // cell 36.
  if (dx < 0 || dy < 0 || dx > 160 || dy > rows * 10) return -1;
  const int32 column = std::min(dx / 10, int32(15));
  const int32 row = std::min(dy / 10, rows - 1);
  return row * 16 + column;
}

bool ReadColorSet(const BMessage& archive, const char* name, qv_color colors[kSetColors])
{
  const void* data = nullptr;
  ssize_t size = 0;
  // The size must match exactly, and the array is touched only after that test. The data still
  // belongs to the message, so it is copied out.
  if (archive.FindData(name, B_RAW_TYPE, &data, &size) != B_OK || size != kSetBytes) return false;
  std::memcpy(static_cast<void*>(colors), data, size_t(kSetBytes));
  return true;
}

void AddColorSet(BMessage* archive, const char* name, const qv_color colors[kSetColors])
{
  archive->AddData(name, B_RAW_TYPE, colors, kSetBytes, true, 1);
}

BFilePanel* MakeSetPanel(bool save, BMessenger* target, uint32 code, const char* title,
                         const char* button)
{
  BMessage message(code);
  // The caller owns the panel. It is not modal and hides itself when done, which lets the pad show
  // the same one again.
  auto* panel = new BFilePanel(save ? B_SAVE_PANEL : B_OPEN_PANEL, target, nullptr, 0, true,
                               &message, nullptr, false, true);
  panel->SetButtonLabel(B_CANCEL_BUTTON, "Cancel");
  panel->SetButtonLabel(B_DEFAULT_BUTTON, button);
  ShapeSetPanel(panel->Window(), title);
  return panel;
}

void ShapeSetPanel(BWindow* window, const char* title)
{
  // The window runs in its own thread, so it must be locked while it is changed.
  if (window == nullptr || !window->Lock()) return;
  window->SetTitle(title);
  window->SetFeel(B_FLOATING_ALL_WINDOW_FEEL);
  const BRect frame = window->Frame();
  const BRect screen = BScreen().Frame();
  // The width is kept and the height becomes four fifths of the screen's: a screen running from 0
  // to 1000 gives 800.
  window->ResizeTo(float(int32(frame.right) - int32(frame.left)),
                   (screen.bottom - screen.top) / 5 * 4);
  window->Unlock();
}

void RunSetMenu(QVToolKit* pad, QVPoint<int32> point)
{
  // The menu lives on the stack and owns the items added to it, and they own their messages, so
  // everything is freed on return.
  BPopUpMenu menu("ScratchFile");
  auto* load = new BMenuItem("Load Set...", new BMessage('LOAD'));
  auto* save = new BMenuItem("Save Set...", new BMessage('SAVE'));
  load->SetTarget(pad);
  save->SetTarget(pad);
  menu.AddItem(load);
  menu.AddItem(save);
  // The lock is needed only to convert the point. It is released before Go, which blocks until the
  // menu closes and would otherwise hold up the pad's window.
  if (!pad->Lock()) return;
  const QVPoint<int32> where = pad->ConvertToScreen(point);
  pad->Unlock();
  // The first flag makes the chosen item send its message to the pad. The last one keeps the call
  // synchronous, which the stack menu depends on.
  menu.Go(BPoint(where.x, where.y), true, false, false);
}

void DragAfterMove(QVToolKit* pad, QVPoint<int32> point, QVPoint<int32> press,
                   const qv_color& color, bool* dragging)
{
  // Small movements during a click do not start a drag. From a press at (50, 50), moving to (52,
  // 48) does nothing, while (53, 50) starts one.
  if (std::abs(point.x - press.x) <= 2 && std::abs(point.y - press.y) <= 2) return;
  if (*dragging) return;
  // The flag is set only when the drag really started, so after a failure the next hold call tries
  // again. The pad clears it at each press.
  if (StartColorDrag(pad, color)) *dragging = true;
}

// Go waits for the answer, so the caller continues only after the alert is closed. The alert then
// deletes itself, so nothing is freed here.
void ShowProblem(const char* text)
{
  (new BAlert("Problem...", text, "Too bad...", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT))
      ->Go();
}

bool LoadColorSetFile(const BMessage* message, const char* name, qv_color colors[kSetColors])
{
  entry_ref ref;
  // Only the first ref is used, although the panel allows several files to be selected.
  if (message->FindRef("refs", &ref) != B_OK) return false;
  BFile file(&ref, B_READ_ONLY);
  if (file.InitCheck() != B_OK) {
    ShowProblem("Could not open file! Probaly a deleted file...");
    return false;
  }
  // At most kSetFileLimit bytes are read, so a saved set has to flatten to no more than that or it
  // will not load again.
  std::vector<char> buffer(kSetFileLimit);
  const ssize_t length = file.Read(buffer.data(), buffer.size());
  if (length <= 0) {
    ShowProblem("File is empty!");
    return false;
  }
  // Only the bytes read are unflattened; a foreign or broken file gives no
  // message, or one without the colours, and leaves the palette alone.
  BMessage archive;
  if (archive.Unflatten(buffer.data(), length) != B_OK) return false;
  return ReadColorSet(archive, name, colors);
}

void SaveColorSetFile(const BMessage* message, const BMessage& archive)
{
  entry_ref directoryRef;
  const char* name = nullptr;
  // Both the folder and the name must be present, otherwise nothing is written. The name points
  // into the message and is valid only as long as the message is.
  if (message->FindRef("directory", &directoryRef) != B_OK ||
      message->FindString("name", &name) != B_OK)
    return;
  BDirectory directory(&directoryRef);
  if (directory.InitCheck() != B_OK) {
    ShowProblem("Could not open directory! That's a serious one...");
    return;
  }
  // Written over from the start without erasing, as before: a longer old
  // file keeps its tail, which the reader never looks at.
  BFile file(&directory, name, B_WRITE_ONLY | B_CREATE_FILE);
  if (file.InitCheck() != B_OK) {
    ShowProblem("Could not create file! Probaly Read-Only media!");
    return;
  }
  BNodeInfo info(&file);
  if (info.InitCheck() != B_OK) return;
  // Dropping the file on a pad works only with this type, because IsColorSetFile looks at nothing
  // else.
  info.SetType(kColorSetType);
  const ssize_t size = archive.FlattenedSize();
  if (size <= 0) return;
  std::vector<char> buffer(size_t(size), 0);
  if (archive.Flatten(buffer.data(), size) != B_OK) return;
  file.Write(buffer.data(), buffer.size());
}

bool IsColorSetFile(const entry_ref* ref)
{
  // The decision rests on the stored type alone. The contents are checked later, when
  // LoadColorSetFile reads them.
  BFile file(ref, B_READ_ONLY);
  if (file.InitCheck() != B_OK) return false;
  BNodeInfo info(&file);
  char type[B_MIME_TYPE_LENGTH];
  return info.InitCheck() == B_OK && info.GetType(type) == B_OK &&
         std::strcmp(type, kColorSetType) == 0;
}

namespace {
// The type's icon: a palette of four by four coloured cells with dark
// borders on a transparent ground.
BBitmap* MakeSetIcon(int32 side)
{
  auto* icon = new BBitmap(BRect(0, 0, side - 1, side - 1), B_CMAP8);
  uint8* bits = static_cast<uint8*>(icon->Bits());
  // Rows may be padded, so pixels are addressed by the bitmap's own row length and not by side.
  const int32 stride = icon->BytesPerRow();
  const uint32 cells[16] = {0xCCCCCC, 0x000000, 0xFFFFFF, 0x888888, 0xFF0000, 0xFFAA00,
                            0xFFFF00, 0x00FF00, 0x00FFFF, 0x0077FF, 0x0000FF, 0xAA00FF,
                            0xFF00FF, 0xEE8888, 0x77FFAA, 0x7777FF};
  const uint8 border = SystemPalette::IndexForColor(40, 40, 40);
  // A cell is 8 pixels wide in the large icon and 4 in the small one. The side must be a multiple
  // of four: with 18, y / cell would reach 4 and index past the sixteen colours.
  const int32 cell = side / 4;
  for (int32 y = 0; y < side; y++) {
    for (int32 x = 0; x < side; x++) {
      const bool edge = x % cell == 0 || y % cell == 0 || x == side - 1 || y == side - 1;
      // In the large icon, x 20 and y 9 fall in column 2, row 1, so entry 6, 0xFFFF00, is used.
      const uint32 word = cells[(y / cell) * 4 + x / cell];
      bits[y * stride + x] =
          edge ? border
               : SystemPalette::IndexForColor(uint8(word >> 16), uint8(word >> 8), uint8(word));
    }
  }
  return icon;
}
}  // namespace

void InstallColorSetType()
{
  BMimeType type(kColorSetType);
  // An installed type is left as it is, so repeated calls are cheap and do not overwrite its icons
  // or descriptions.
  if (type.IsInstalled()) return;
  type.Install();
  std::unique_ptr<BBitmap> large(MakeSetIcon(32));
  std::unique_ptr<BBitmap> mini(MakeSetIcon(16));
  type.SetIcon(large.get(), B_LARGE_ICON);
  type.SetIcon(mini.get(), B_MINI_ICON);
  type.SetShortDescription("QV ColorSet");
  type.SetLongDescription("Vandoral\xe2\x84\xa2 ColorSet for ColorPicker");
}

int32 DroppedCell(QVControl* pad, BMessage* message, QVPoint<int32> point, int32 rows,
                  qv_color* color)
{
  entry_ref ref;
  // File refs are looked at before colours, and a message that has them ends with -1 whether or
  // not the file is a set.
  if (message->FindRef("refs", &ref) == B_OK) {
    if (IsColorSetFile(&ref)) {
      // The dropped message already carries the "refs" that LoadColorSetFile reads, so changing
      // its code to that of the open panel's answer is enough.
      message->what = 'PLOA';
      pad->Invoke(message);
    }
    return -1;
  }
  if (!FindDroppedColor(message, color)) return -1;
  const QVRect<int32> inner = pad->CutFrame(pad->Frame());
  // A colour dropped on the frame also gives -1, as the point is taken relative to the area inside
  // it.
  return CellAt(point.x - inner.left, point.y - inner.top, rows);
}

}  // namespace tessaline_detail
