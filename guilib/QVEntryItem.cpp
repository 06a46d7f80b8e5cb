// The file entry row: reads the entry's name, size, time and mini icon once
// when it is given, and a folder's entries when its children are first asked
// for.
#include "QVEntryItem.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "Bitmap.h"
#include "Directory.h"
#include "Font.h"
#include "Node.h"
#include "NodeInfo.h"
#include "QVControl.h"
#include "QVListColumn.h"
#include "QVStringItem.h"
#include "private/QVScreenPictures.h"

// Shows one file system entry as a list row. SetRef reads name, size, time and icon into the row's
// own buffers, so DrawItem paints from these without going to the disk. Folders start collapsed
// and get a child row for each entry when ChildItem is first asked. Date and size columns are
// painted here directly, while other columns get the base drawing plus icon and name.
QVEntryItem::QVEntryItem() {}

QVEntryItem::QVEntryItem(const entry_ref& ref) { SetRef(ref); }

QVEntryItem::~QVEntryItem() { delete fIcon; }

// The switch to MB comes at 999 * 1024 bytes, which keeps the K form to three digits: 1022976
// gives "999K", one byte more gives " 1.0 MB". Below that, 1023 stays in bytes and 1024 becomes
// "1K".
void QVEntryItem::FormatSize(int64 size, char* buffer, size_t length)
{
  if (size > 1022976)
    snprintf(buffer, length, "%4.1f MB", double(size) / 1048576.0);
  else if (size > 1023)
    snprintf(buffer, length, "%dK", int(size / 1024));
  else
    snprintf(buffer, length, "%d bytes", int(size));
}

void QVEntryItem::FormatDate(time_t when, char* buffer, size_t length)
{
  struct tm local;
  // Without room for even the closing zero there is nothing to write.
  if (length == 0) return;
  // A time that cannot be converted, or a text that does not fit, ends up as a dash.
  if (localtime_r(&when, &local) == nullptr || strftime(buffer, length, "%Y-%m-%d %H:%M", &local) == 0)
    snprintf(buffer, length, "-");
}

void QVEntryItem::SetRef(entry_ref ref)
{
  fRef = ref;
  // The false keeps a symbolic link from being followed, so the row describes the link itself.
  BEntry entry(&ref, false);
  if (entry.InitCheck() != B_OK) return;
  char name[B_FILE_NAME_LENGTH];
  if (entry.GetName(name) == B_OK)
    snprintf(fName, sizeof(fName), "%s", name);
  else
    snprintf(fName, sizeof(fName), "...");
  fDirectory = entry.IsDirectory();
  off_t size = 0;
  if (fDirectory || entry.GetSize(&size) != B_OK)
    snprintf(fSizeText, sizeof(fSizeText), "-");
  else
    FormatSize(size, fSizeText, sizeof(fSizeText));
  if (fDirectory) {
    SetCollapsable(true);
    SetCollapsed(true);
  }
  time_t when = 0;
  if (entry.GetModificationTime(&when) != B_OK)
    snprintf(fDateText, sizeof(fDateText), "-");
  else
    FormatDate(when, fDateText, sizeof(fDateText));
  BNode node(&ref);
  BNodeInfo info(&node);
  if (node.InitCheck() == B_OK && info.InitCheck() == B_OK) {
    // SetRef may run again on the same row, so the earlier icon is released first.
    delete fIcon;
    fIcon = new BBitmap(BRect(0, 0, 15, 15), B_CMAP8);
    if (info.GetTrackerIcon(fIcon, B_MINI_ICON) != B_OK) {
      delete fIcon;
      // DrawItem takes a null icon to mean that there is nothing to paint.
      fIcon = nullptr;
    } else if (BBitmap* screenIcon =
                   tessaline_detail::PixelArtForScreen(fIcon, tessaline_detail::ScreenScale())) {
      // On a high-density screen the icon's slants step by the screen's
      // pixels.
      delete fIcon;
      fIcon = screenIcon;
    }
  }
}

const char* QVEntryItem::Name() { return fName; }

QVListItem* QVEntryItem::ChildItem()
{
  if (!ChildrenRequested() && fDirectory) {
    BDirectory directory(&fRef);
    if (directory.InitCheck() == B_OK) {
      directory.Rewind();
      entry_ref ref;
      while (directory.GetNextRef(&ref) == B_OK) AddChildItem(new QVEntryItem(ref), -1);
    }
  }
  return QVListItem::ChildItem();
}

void QVEntryItem::RenderSetup(QVControl* target)
{
  int32 baseline = 0;
  QVPoint<int32> size = target->StringSize("Test", &baseline, nullptr, -1, 0, true);
  fBaseline = baseline;
  // The minimum of 18 leaves a pixel above and below the 16 pixel icon: a text height of 12 gives
  // 18, one of 20 gives 24.
  SetHeight(size.y + 4 > 18 ? size.y + 4 : 18);
}

void QVEntryItem::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                           QVListColumn* column, int32 flags)
{
  uint32 id = column != nullptr ? column->ID() : 0;
  const int32 width = cell.right - cell.left;
  if (id == 'DATE' || id == 'SIZE') {
    DrawBackground(target, cell, origin, flags);
    target->SetHighPen(QV_PEN_TEXT);
    if (width <= 8) return;
    qv_color color = target->HighColor();
    BFont font(target->Font());
    QVPoint<int32> at(cell.left + 8, cell.top + fBaseline + 2);
    if (id == 'SIZE') {
      // File names and sizes come from outside: measured and drawn without tags.
      QVPoint<int32> size = target->StringSize(fSizeText, nullptr, nullptr, width - 8, 0, false);
      // Sizes are set against the right edge of the column, 8 pixels in, so their ends line up.
      at.x = cell.left + column->Width() - size.x - 8;
      target->DrawStringFast(fSizeText, at, &font, &color, width - 8);
    } else {
      target->DrawStringFast(fDateText, at, &font, &color, width - 8);
    }
    return;
  }
  QVListItem::DrawItem(target, cell, origin, column, flags);
  target->SetHighPen(QVStringItem::TextPen(flags));
  const int32 a = (16 - IndentWidth()) / 2;
  // The name starts 20 pixels after `a`, past the 16 pixel icon and a gap of 4; the other 8 of the
  // 28 stay free at the right.
  const int32 room = width - GetLeftOffset() - (a + 28);
  if (room > 0) {
    qv_color color = target->HighColor();
    BFont font(target->Font());
    QVPoint<int32> at(cell.left + GetLeftOffset() + a + 20, cell.top + fBaseline + 2);
    target->DrawStringFast(fName, at, &font, &color, room);
  }
  if (fIcon != nullptr)
    target->DrawBitmap(fIcon, QVPoint<int32>(cell.left + GetLeftOffset() + a, cell.top + 1));
}
