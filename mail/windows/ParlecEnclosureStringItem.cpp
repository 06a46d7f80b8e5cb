/*
 * Represents one enclosure as a list row with an icon, a name, a type and a size, and builds the
 * menu for opening it. One constructor describes a part inside a message and leaves ref null; the
 * other copies a file's entry_ref and reads the details from disk. That null or set ref later
 * decides what PrepareMenu puts into its messages and whether saving is offered. RenderSetup must
 * run before DrawItem, which relies on the stored baseline. A secondary click goes through
 * MouseDown, which refills the shared pop-up menu for this row before opening it.
 */
#include "ParlecEnclosureStringItem.h"

#include <stdio.h>
#include <string.h>

#include "Bitmap.h"
#include "File.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "MimeType.h"
#include "NodeInfo.h"
#include "Path.h"
#include "PopUpMenu.h"
#include "QVListColumn.h"
#include "QVListView.h"
#include "QVLocale.h"
#include "QVStringItem.h"
#include "ParlecBitmap.h"
#include "ParlecIconMenuItem.h"
#include "ParlecMenu.h"

// 1023 gives "1023 bytes" and 1536 gives "1 KB", as the division drops the rest. 1022976 is 999 *
// 1024 and still shows as "999 KB"; one byte more is 0.976 MB, shown as 1.0 after rounding. The
// factor is 1 / 1048576.
String parlec_enclosure_size_text(int64 size)
{
  char text[64];
  if (size > 1022976)
    snprintf(text, sizeof text, "%4.1f %s", (double)size * 9.5367431640625e-7, qv_locale_string(1930, "MB"));
  else if (size >= 1024)
    snprintf(text, sizeof text, "%ld %s", (long)(size / 1024), qv_locale_string(1931, "KB"));
  else
    snprintf(text, sizeof text, "%ld %s", (long)size, qv_locale_string(1933, "bytes"));
  return String(text);
}

const char kParlecHtmlPartName[] = "message.html";

ParlecEnclosureStringItem::ParlecEnclosureStringItem(ParlecPopUpMenu* menu, const char* part_name,
                                                     const char* part_type, int64 size, bool given)
    : kind(ENCLOSURE_MAIL), name(part_name != nullptr ? part_name : ""),
      type(part_type != nullptr ? part_type : ""), size_text(parlec_enclosure_size_text(size)),
      flag(given), popup(menu)
{
  icon = generate_mimetype_bitmap(type.Text());
}

ParlecEnclosureStringItem::ParlecEnclosureStringItem(ParlecPopUpMenu* menu, const entry_ref* file,
                                                     int32 given_kind, bool given)
    : kind(given_kind), size_text("-"), flag(given), popup(menu)
{
  if (file != nullptr)
    ref = new entry_ref(*file);
  // Each lookup may fail by itself and then leaves its default: an empty name, "-" for the size,
  // or the generic type set below.
  BEntry entry(ref);
  BPath path;
  if (entry.GetPath(&path) == B_OK)
    name = path.Path();
  BFile data(ref, B_READ_ONLY);
  if (data.InitCheck() == B_OK) {
    off_t size = 0;
    if (data.GetSize(&size) == B_OK)
      size_text = parlec_enclosure_size_text((int64)size);
    char mime[B_MIME_TYPE_LENGTH] = "";
    if (BNodeInfo(&data).GetType(mime) == B_OK && mime[0] != 0)
      type = mime;
  }
  // The fallback has to precede the icon, which is made from the final type.
  if (type.Length() == 0)
    type = "application/octet-stream";
  icon = generate_mimetype_bitmap(type.Text());
}

ParlecEnclosureStringItem::~ParlecEnclosureStringItem()
{
  // The row owns its copy of the ref and its icon; the menu is only borrowed and must outlive the
  // row's use of it.
  delete ref;
  delete icon;
}

bool ParlecEnclosureStringItem::lire_signature(char* out)
{
  if (out != nullptr)
    out[0] = 0;
  return false;
}

void ParlecEnclosureStringItem::RenderSetup(QVControl* target)
{
  // A text height of 13 gives 17 and is raised to 18; a height of 15 gives 19.
  int32 ascent = 0;
  QVPoint<int32> size = target->StringSize("Test", &ascent, nullptr, -1, 0, false);
  baseline = ascent;
  SetHeight(size.y + 4 < 18 ? 18 : size.y + 4);
}

String ParlecEnclosureStringItem::NameText() const
{
  if (kind != ENCLOSURE_FORWARD && kind != ENCLOSURE_REDIRECT)
    return name;
  // A forwarded or redirected file is named after its part with a time
  // stamp of 16 characters (blanks first); the stamp but its first blank
  // is left out. A shorter last component is shown whole.
  const char* text = name.Text();
  const char* slash = strrchr(text, '/');
  String last(slash != nullptr ? slash + 1 : text);
  // "note" plus a stamp of 16 is 20 long, so the first 5 characters remain: the name and one
  // blank.
  if (last.Length() >= 16)
    return String(last.Text(), last.Length() - 15);
  return last;
}

void ParlecEnclosureStringItem::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                                         QVListColumn* column, int32 flags)
{
  DrawBackground(target, cell, origin, flags);
  if (column == nullptr)
    return;
  const int32 room = cell.right - cell.left - 8;
  BFont font(target->Font());
  // The pen is set first because the colour read back from it is what DrawStringFast receives.
  target->SetHighPen(QVStringItem::TextPen(flags));
  qv_color color = target->HighColor();
  switch (column->ID()) {
    case 0: {
      if (icon != nullptr)
        target->DrawBitmap(icon, QVPoint<int32>(cell.left + 2, cell.top + 1));
      if (room > 0) {
        String text = NameText();
        QVPoint<int32> at(cell.left + 25, cell.top + baseline + 4);
        target->DrawStringFast(text.Text(), at, &font, &color, room);
      }
      break;
    }
    case 1:
    case 2:
      if (room > 0) {
        QVPoint<int32> at(cell.left + 5, cell.top + baseline + 4);
        target->DrawStringFast(column->ID() == 1 ? type.Text() : size_text.Text(), at, &font, &color,
                               room);
      }
      break;
    default:
      break;
  }
}

void ParlecEnclosureStringItem::PrepareMenu()
{
  if (popup == nullptr)
    return;
  // The menu must keep its layout: the submenu of applications at place 0 and the save item at
  // place 1.
  BMenu* open = popup->SubmenuAt(0);
  if (open != nullptr) {
    // The menu is shared by the rows, so the entries of the previous row are deleted before new
    // ones are added.
    open->RemoveItems(0, open->CountItems(), true);
    BMessage signatures;
    if (BMimeType(type.Text()).GetSupportingApps(&signatures) == B_OK) {
      // The row's place is taken when the menu is built and travels in each message; it is -1 for
      // a row outside a list.
      const int32 position = ListView() != nullptr ? ListView()->IndexOfItem(this) : -1;
      const char* signature = nullptr;
      for (int32 i = 0; signatures.FindString("applications", i, &signature) == B_OK; i++) {
        entry_ref app;
        // An application that the system cannot locate is left out.
        if (BMimeType(signature).GetAppHint(&app) != B_OK)
          continue;
        const char* app_name = app.name != nullptr ? app.name : "";
        // A message part also skips an application without a name; a file row still lists it.
        if (ref == nullptr && app_name[0] == 0)
          continue;
        BMessage* message = new BMessage('slep');
        message->AddInt32("index_enclosure", position);
        if (ref != nullptr) {
          message->AddRef("ref", ref);
          message->AddBool("mail", false);
          message->AddString("chaine", app_name);
          message->AddString("chaine_fichier", name.Text());
        } else {
          message->AddBool("mail", true);
          message->AddString("chaine_fichier", "");
          message->AddString("chaine", app_name);
        }
        message->AddString("type", type.Text());
        message->AddString("preferred_app", signature);
        ParlecIconMenuItem* item = new ParlecIconMenuItem(app_name, message);
        // B_MINI_ICON needs a bitmap of 16 by 16, which these inclusive bounds give. Without an
        // icon the entry is still added.
        ParlecBitmap small(BRect(0, 0, 15, 15), -1, B_CMAP8, false);
        BNode node(&app);
        if (BNodeInfo(&node).GetTrackerIcon(&small, B_MINI_ICON) == B_OK)
          item->SetBitmap(&small);
        open->AddItem(item);
      }
    }
  }
  // Set both ways each time, since the last row may have left the shared item in the other state.
  if (BMenuItem* save = popup->ItemAt(1))
    save->SetEnabled(ref == nullptr);
}

bool ParlecEnclosureStringItem::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
  // Passing 1 in place of the real buttons lets a secondary click select the row before its menu
  // opens.
  bool result = QVListItem::MouseDown(point, 1, clicks);
  if ((buttons & 2) == 0 || popup == nullptr || ListView() == nullptr)
    return result;
  PrepareMenu();
  // The press is in the row's own coordinates: the menu opens under the
  // pointer, at the same place in the list's view on the screen.
  QVListView* list = ListView();
  // For a row at (0, 40), a press at (12, 5) becomes (12, 45) before the two conversions to screen
  // coordinates.
  QVRect<int32> row = list->ItemRect(this);
  QVPoint<int32> screen =
      list->ConvertToScreen(list->ConvertToListView(QVPoint<int32>(row.left + point.x, row.top + point.y)));
  // Targets are set after PrepareMenu, because the submenu's items have only just been created.
  popup->target = list;
  parlec_menu_target_submenus(popup, list);
  popup->Go(BPoint(screen.x, screen.y), true, true, false);
  return result;
}
