/*
 * Draws the rows of the folder tree and answers their mouse events. RenderSetup measures the list
 * font and leaves the row height and the text ascent in the row; the drawing code then places its
 * text from that stored baseline, so the measuring has to come first. Local folder rows pick font,
 * icon and counts from their record, while the IMAP and news rows share one helper that draws a
 * name and an icon. Names and counts are read from the record at draw time, so a changed record
 * needs just a redraw, not a new row.
 */
#include "ParlecFolderRows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Bitmap.h"
#include "Font.h"
#include "FolderData.h"
#include "ParlecBitmap.h"
#include "ParlecGlobals.h"
#include "Preferences.h"
#include "QVListColumn.h"
#include "QVListView.h"
#include "QVStringItem.h"
#include "ParlecIMAPFoldersList.h"
#include "ParlecIMAPList.h"
#include "ParlecNewsGroupList.h"
#include "ParlecNewsList.h"

// A text height of 12 gives a row of 18; a text height of 10 gives 16, which is raised to 17.
int32 parlec_folder_row_height(int32 text_height)
{
  int32 height = text_height + 6;
  return height < 17 ? 17 : height;
}

// The match on "in" and "out" is exact, so "inbox" stays as it is. With the unread column hidden,
// "in" with 3 unread becomes "In (3)"; a null name counts as empty.
std::string parlec_folder_row_name(const char* name, bool unread_column_hidden, int32 unread)
{
  std::string text = name != nullptr ? name : "";
  if (text == "in")
    text = "In";
  else if (text == "out")
    text = "Out";
  if (unread_column_hidden && unread > 0)
    text += " (" + std::to_string(unread) + ")";
  return text;
}

// The folders below are tested first, so a folder with unread mail both in itself and further down
// gets 2, not 1. A null folder gets the list font.
int32 parlec_folder_row_font(const FolderData* folder)
{
  if (folder == nullptr)
    return 0;
  if (folder->enfant_non_lu)
    return 2;
  return folder->non_lu > 0 ? 1 : 0;
}

// The whole button mask is compared, so the primary button pressed together with another one is
// swallowed too. Returning true without calling the base class leaves selection and expansion
// untouched by such clicks.
bool ParlecStringListItem::MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks)
{
  if (buttons != 1)
    return true;
  return QVListItem::MouseDown(where, 1, clicks);
}

// "Test" is a sample: its width is ignored, and just its height and ascent are used. The ascent
// becomes the baseline from which the DrawItem methods place their text.
void ParlecStringListItem::RenderSetup(QVControl* target)
{
  int32 ascent = 0;
  QVPoint<int32> size;
  if (preferences != nullptr) {
    qv_text_style style{};
    style.pen = QV_PEN_TEXT;
    style.fontObject = &preferences->font_liste;
    size = target->StringSize("Test", &ascent, &style, -1, 0, false);
  } else {
    size = target->StringSize("Test", &ascent, nullptr, -1, 0, false);
  }
  baseline = ascent;
  SetHeight(parlec_folder_row_height(size.y));
}

// This row must already be in a list. Without one the child is not added and remains the caller's
// to deal with, which is why callers add the parent first.
void ParlecStringListItem::ajouter_dessous(QVListItem* child)
{
  if (ListView() != nullptr)
    ListView()->AddItemUnder(this, child, -1, false);
}

void ParlecStringItemLocalFolderFile::MouseHold(QVPoint<int32> where, uint32 buttons)
{
  if (folder != nullptr && !folder->interne)
    QVListItem::MouseHold(where, buttons);
}

void ParlecStringItemLocalFolderFile::SetCollapsed(bool collapsed)
{
  if (folder != nullptr)
    folder->ouvert = collapsed ? 0 : 1;
  QVListItem::SetCollapsed(collapsed);
}

// The sample is measured in both the bold and the plain font and the wider one wins. A text width
// of 50.2 is rounded up to 51 and gives a column of 64.
int32 parlec_folder_count_width()
{
  BFont font = preferences != nullptr ? preferences->font_liste_bold : BFont(be_bold_font);
  BFont plain = preferences != nullptr ? preferences->font_liste : BFont(be_plain_font);
  float text = std::max(font.StringWidth("(999999)"), plain.StringWidth("(999999)"));
  // The count starts 5 pixels in and the cell keeps 8 pixels free.
  return int32(std::ceil(text)) + 5 + 8;
}

void ParlecStringItemLocalFolderFile::DrawItem(QVControl* target, QVRect<int32> cell,
                                               QVPoint<int32> origin, QVListColumn* column,
                                               int32 flags)
{
  DrawBackground(target, cell, origin, flags);
  if (folder == nullptr || column == nullptr)
    return;
  // The width text may take: a cell from 0 to 100 leaves 92. In a cell of 8 or less no text is
  // drawn, but the name column still gets its icon.
  const int32 room = cell.right - cell.left - 8;
  BFont font;
  if (preferences != nullptr) {
    switch (parlec_folder_row_font(folder)) {
      case 2: font = preferences->font_liste_italic; break;
      case 1: font = preferences->font_liste_bold; break;
      default: font = preferences->font_liste; break;
    }
  } else {
    font = BFont(target->Font());
  }
  // The pen has to be set first: HighColor then reads back the real colour for this row's flags,
  // which DrawStringFast is given.
  target->SetHighPen(QVStringItem::TextPen(flags));
  qv_color color = target->HighColor();
  switch (column->ID()) {
    case 0: {
      QVListItem::DrawItem(target, cell, origin, column, flags);
      // Half of what the indent leaves of 16 pixels: an indent width of 10 shifts the icon by 3.
      // The name starts 20 pixels right of the icon.
      const int32 indent = (16 - IndentWidth()) / 2;
      const int32 icon_x = cell.left + GetLeftOffset() + indent;
      if (room > 0) {
        QVListView* list = ListView();
        bool hidden = list != nullptr && list->CountColumns() > 1 && list->ColumnAt(1) != nullptr &&
                      list->ColumnAt(1)->IsHidden();
        std::string text = parlec_folder_row_name(folder->nom.Text(), hidden, folder->non_lu);
        QVPoint<int32> at(icon_x + 20, cell.top + baseline + 3);
        target->DrawStringFast(text.c_str(), at, &font, &color, room);
      }
      // A folder's own bitmap comes before the stock icons, and its dark form is used under the
      // mouse only if there is one. Otherwise the client's own folders get the blue icon and the
      // rest the plain one.
      const BBitmap* icon = nullptr;
      if (folder->bitmap32 != nullptr)
        icon = RollOvered() && folder->bitmap32_sombre != nullptr ? folder->bitmap32_sombre
                                                                  : folder->bitmap32;
      else if (folder->interne)
        icon = RollOvered() ? icone_petit_dossier_bleu_fonce : icone_petit_dossier_bleu;
      else
        icon = RollOvered() ? icone_petit_dossier_fonce : icone_petit_dossier;
      if (icon != nullptr) {
        // The blue icon's height centres whichever icon was chosen, with 15 as the stand-by. In a
        // row 19 high, 15 leaves 4, so the icon starts 2 pixels down.
        int32 h = 15;
        if (icone_petit_dossier_bleu != nullptr)
          h = int32(icone_petit_dossier_bleu->Bounds().Height());
        target->DrawBitmap(icon, QVPoint<int32>(icon_x, cell.top + int32((Height() - h) * 0.5)));
      }
      return;
    }
    case 1:
    case 2: {
      // A count of zero or less leaves the cell empty instead of showing "(0)".
      int32 count = column->ID() == 1 ? folder->non_lu : folder->total;
      if (room <= 0 || count <= 0)
        return;
      char text[32];
      std::snprintf(text, sizeof text, "(%ld)", long(count));
      QVPoint<int32> at(cell.left + 5, cell.top + baseline + 2);
      target->DrawStringFast(text, at, &font, &color, room);
      return;
    }
    default: return;
  }
}

// The climb ends at the first ancestor that is neither a server row nor an IMAP folder row, and a
// row without a parent gives null. vide_imap depends on this to tell one server's rows from
// another's.
ParlecStringItemIMAPServer* ParlecStringItemIMAPFolder::Server() const
{
  for (QVListItem* up = SuperItem(); up != nullptr; up = up->SuperItem()) {
    if (auto* server = dynamic_cast<ParlecStringItemIMAPServer*>(up))
      return server;
    if (dynamic_cast<ParlecStringItemIMAPFolder*>(up) == nullptr)
      return nullptr;
  }
  return nullptr;
}

namespace {

// The name column of an IMAP or news row: the row's own drawing (the
// expand sign), the name in the plain list font, the icon.
void DrawServerKind(ParlecStringListItem* row, QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                    QVListColumn* column, int32 flags, const char* name, const BBitmap* icon)
{
  // The background is painted in whichever column is asked for, but the rest is for column 0, so
  // the count columns of these rows stay blank.
  row->DrawBackground(target, cell, origin, flags);
  if (column == nullptr || column->ID() != 0)
    return;
  // The qualified name bypasses virtual dispatch. A plain DrawItem call would enter the row's own
  // override, which calls this helper again without end.
  row->QVListItem::DrawItem(target, cell, origin, column, flags);
  BFont font = preferences != nullptr ? preferences->font_liste : BFont(target->Font());
  target->SetHighPen(QVStringItem::TextPen(flags));
  qv_color color = target->HighColor();
  const int32 icon_x = cell.left + row->GetLeftOffset() + (16 - row->IndentWidth()) / 2;
  const int32 room = cell.right - cell.left - 8;
  if (room > 0) {
    QVPoint<int32> at(icon_x + 20, cell.top + row->baseline + 3);
    target->DrawStringFast(name != nullptr ? name : "", at, &font, &color, room);
  }
  if (icon != nullptr) {
    // Unlike in local rows, the icon is centred by its own height.
    int32 h = int32(icon->Bounds().Height());
    target->DrawBitmap(icon, QVPoint<int32>(icon_x, cell.top + int32((row->Height() - h) * 0.5)));
  }
}

}  // namespace

void ParlecStringItemIMAPServer::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                                          QVListColumn* column, int32 flags)
{
  DrawServerKind(this, target, cell, origin, column, flags, account != nullptr ? account->nom.Text() : "",
                 icone_petit_serveur_imap);
}

void ParlecStringItemIMAPFolder::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                                          QVListColumn* column, int32 flags)
{
  // A row with child rows looks like a folder even if its record is not marked as one.
  // menu_serveur makes the same test, so icon and menu agree.
  bool holder = ChildItem() != nullptr || (folder != nullptr && folder->is_folder);
  const BBitmap* icon = holder ? (RollOvered() ? icone_petit_dossier_fonce : icone_petit_dossier)
                               : (RollOvered() ? icone_petit_dossier_imap_fonce : icone_petit_dossier_imap);
  DrawServerKind(this, target, cell, origin, column, flags, folder != nullptr ? folder->nom.Text() : "", icon);
}

void ParlecStringItemNewsServer::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                                          QVListColumn* column, int32 flags)
{
  DrawServerKind(this, target, cell, origin, column, flags, server != nullptr ? server->nom.Text() : "",
                 icone_petit_serveur_imap);
}

void ParlecStringItemNewsGroup::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                                         QVListColumn* column, int32 flags)
{
  DrawServerKind(this, target, cell, origin, column, flags, group != nullptr ? group->nom.Text() : "",
                 icone_petit_serveur_imap);
}
