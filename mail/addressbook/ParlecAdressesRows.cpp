/*
 * Orders, measures and draws the rows of the contact list. One lookup from column number to
 * contact field serves both the drawn cells and the comparisons, so the column numbers must agree
 * between that lookup and the comparator table. A column's sort picks a comparator and hands it to
 * the list; all comparators end in one shared function that applies the direction. Drawing relies
 * on the text ascent that the row's render setup stored, so setup has to run first. A row whose
 * contact record is null falls back to its own stored name when compared.
 */
#include "ParlecAdressesRows.h"

#include <strings.h>

#include "Adresse.h"
#include "Bitmap.h"
#include "ParlecBitmap.h"
#include "AppDefs.h"
#include "InterfaceDefs.h"
#include "ParlecGlobals.h"
#include "Preferences.h"
#include "QVControl.h"
#include "QVListView.h"
#include "QVStringItem.h"

namespace {

const char* Text(const String& text)
{
  // A null text becomes "", because strcasecmp and the text[0] tests below need a real string.
  return text.Text() != nullptr ? text.Text() : "";
}

// The text compared for one row: the row's name, or the contact's field
// (read in place: sorting compares each row many times).
const char* CompareText(const QVListItem* item, uint32 id)
{
  auto* row = static_cast<const ParlecListItemAddress*>(item);
  // Groups, and contact rows without a record, compare by the row's name whatever the column, so
  // groups sort in among the contacts.
  if (row->type != 0 || row->adresse == nullptr)
    return Text(row->nom);
  // A contact without an address sorts by its row name here, although its e-mail cell is drawn
  // empty.
  if (id == 2) {
    const char* email = row->adresse->email(-1);
    return email != nullptr ? email : Text(row->nom);
  }
  return parlec_contact_field(row->adresse, id);
}

// The domain order's text: the default address's domain, labels from the
// top level down; the row's name without an address.
String DomainText(const QVListItem* item)
{
  auto* row = static_cast<const ParlecListItemAddress*>(item);
  String text = row->nom;
  if (row->type == 0 && row->adresse != nullptr) {
    if (const char* email = row->adresse->email(-1)) {
      text = email;
      text.reverse_domain();
    }
  }
  return text;
}

// With `ordre` true a negative result puts `a` first; otherwise the sign is turned round. "anna"
// against "Bob" is negative, so anna comes first, and last when `ordre` is false. Equal texts give
// 0 both ways.
int32 Compare(const QVListItem* a, const QVListItem* b, bool ordre, uint32 id, bool domaine)
{
  int32 r;
  if (domaine) {
    // Named locals keep both strings alive while strcasecmp reads the pointers taken from them.
    String left = DomainText(a);
    String right = DomainText(b);
    r = strcasecmp(Text(left), Text(right));
  } else {
    r = strcasecmp(CompareText(a, id), CompareText(b, id));
  }
  return ordre ? r : -r;
}

const BFont* ListFont()
{
  // Null until the preferences exist; callers then use the target control's font.
  return preferences != nullptr ? &preferences->font_liste : nullptr;
}

}  // namespace

// Answers "" rather than null for a missing record, an absent address or an unknown column, so
// callers may read the first character unchecked. The text fields are handed out in place: the
// pointer is good only as long as the record and that field stay unchanged.
const char* parlec_contact_field(const Adresse* c, uint32 id)
{
  if (c == nullptr)
    return "";
  switch (id) {
    case 0: return Text(c->nickname);
    case 1: return Text(c->name);
    case 2: {
      const char* email = c->email(-1);
      return email != nullptr ? email : "";
    }
    case 3: return Text(c->comments);
    case 4: return Text(c->company);
    case 5: return Text(c->address);
    case 6: return Text(c->city);
    case 7: return Text(c->state);
    case 8: return Text(c->zip_code);
    case 9: return Text(c->country);
    case 10: return Text(c->hphone);
    case 11: return Text(c->wphone);
    case 12: return Text(c->fax);
    case 13: return Text(c->url);
    case 14: return Text(c->cphone);
    case 15: return Text(c->company_title);
    case 16: return Text(c->pager);
    case 17: return Text(c->birthday);
    case 18: return Text(c->pgp_key);
    case 19: return Text(c->icq);
    default: return "";
  }
}

// The sort callback has no parameter for the column, so each column gets its own function with its
// number fixed inside.
#define PARLEC_COMPARATOR(function, id)                                      \
  int32 function(const QVListItem* a, const QVListItem* b, bool ordre)       \
  {                                                                          \
    return Compare(a, b, ordre, id, false);                                  \
  }
PARLEC_COMPARATOR(compare_adresse_nickname, 0)
PARLEC_COMPARATOR(compare_adresse_name, 1)
PARLEC_COMPARATOR(compare_adresse_email, 2)
PARLEC_COMPARATOR(compare_adresse_comments, 3)
PARLEC_COMPARATOR(compare_adresse_company, 4)
PARLEC_COMPARATOR(compare_adresse_address, 5)
PARLEC_COMPARATOR(compare_adresse_city, 6)
PARLEC_COMPARATOR(compare_adresse_state, 7)
PARLEC_COMPARATOR(compare_adresse_zip_code, 8)
PARLEC_COMPARATOR(compare_adresse_country, 9)
PARLEC_COMPARATOR(compare_adresse_hphone, 10)
PARLEC_COMPARATOR(compare_adresse_wphone, 11)
PARLEC_COMPARATOR(compare_adresse_fax, 12)
PARLEC_COMPARATOR(compare_adresse_url, 13)
PARLEC_COMPARATOR(compare_adresse_cphone, 14)
PARLEC_COMPARATOR(compare_adresse_company_title, 15)
PARLEC_COMPARATOR(compare_adresse_pager, 16)
PARLEC_COMPARATOR(compare_adresse_birthday, 17)
PARLEC_COMPARATOR(compare_adresse_pgp_key, 18)
PARLEC_COMPARATOR(compare_adresse_icq, 19)
#undef PARLEC_COMPARATOR

int32 compare_adresse_email_domaine(const QVListItem* a, const QVListItem* b, bool ordre)
{
  return Compare(a, b, ordre, 2, true);
}

parlec_contact_compare parlec_contact_comparator(uint32 id, bool domaine)
{
  // Entry n must compare field n of parlec_contact_field; a new field needs the same place in
  // both.
  static const parlec_contact_compare table[20] = {
      compare_adresse_nickname, compare_adresse_name,     compare_adresse_email,
      compare_adresse_comments, compare_adresse_company,  compare_adresse_address,
      compare_adresse_city,     compare_adresse_state,    compare_adresse_zip_code,
      compare_adresse_country,  compare_adresse_hphone,   compare_adresse_wphone,
      compare_adresse_fax,      compare_adresse_url,      compare_adresse_cphone,
      compare_adresse_company_title, compare_adresse_pager, compare_adresse_birthday,
      compare_adresse_pgp_key,  compare_adresse_icq};
  // `domaine` counts for column 2 alone; other columns ignore it.
  if (id == 2 && domaine)
    return compare_adresse_email_domaine;
  return id < 20 ? table[id] : nullptr;
}

int32 parlec_contact_row_height(int32 text_height)
{
  // A text height of 14 gives 22; a height of 8 would give 16 and is raised to 17.
  int32 height = text_height + 8;
  return height < 17 ? 17 : height;
}

ParlecListItemAddress::ParlecListItemAddress(const char* name)
    : type(1), nom(name != nullptr ? name : ""), adresse(nullptr), hauteur_texte(0)
{
}

// The nickname is taken once, here. Later changes to the record reach the drawn cell but not
// `nom`.
ParlecListItemAddress::ParlecListItemAddress(Adresse* record)
    : type(0), nom(record != nullptr ? Text(record->nickname) : ""), adresse(record), hauteur_texte(0)
{
}

bool ParlecListItemAddress::MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks)
{
  if (buttons != 1)
    return true;
  return QVListItem::MouseDown(where, 1, clicks);
}

void ParlecListItemAddress::RenderSetup(QVControl* target)
{
  // Every row measures the same text in the same font: a book of many
  // contacts measures it once.
  static BFont measured_font;
  // Tells a first call from a font that happens to equal the default-constructed `measured_font`.
  static bool measured = false;
  static QVPoint<int32> size;
  static int32 ascent = 0;
  const BFont* font = ListFont();
  BFont current = font != nullptr ? *font : BFont(target->Font());
  if (!measured || !(current == measured_font)) {
    qv_text_style style{};
    style.pen = QV_PEN_TEXT;
    style.fontObject = const_cast<BFont*>(font);
    size = target->StringSize("Test", &ascent, font != nullptr ? &style : nullptr, -1, 0, false);
    measured_font = current;
    measured = true;
  }
  // Kept in each row, measured or reused, since DrawItem places its baseline from it.
  hauteur_texte = ascent;
  SetHeight(parlec_contact_row_height(size.y));
}

void ParlecListItemAddress::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                                     QVListColumn* column, int32 flags)
{
  // Painted before the column test, so the background appears even without a column.
  DrawBackground(target, cell, origin, flags);
  if (column == nullptr)
    return;
  const int32 room = cell.right - cell.left - 8;
  BFont font = ListFont() != nullptr ? *ListFont() : BFont(target->Font());
  target->SetHighPen(QVStringItem::TextPen(flags));
  qv_color color = target->HighColor();
  const uint32 id = column->ID();
  if (id == 0) {
    const BBitmap* icon = type == 0 ? icone_person : icone_group;
    if (icon != nullptr) {
      int32 h = int32(icon->Bounds().bottom - icon->Bounds().top);
      // Centres the icon: a row height of 22 and an `h` of 15 put it int32(3.5) = 3 pixels below
      // the cell's top.
      target->DrawBitmap(icon, QVPoint<int32>(cell.left + 5, cell.top + int32((Height() - h) * 0.5)));
    }
    const char* text = type == 0 ? (adresse != nullptr ? Text(adresse->nickname) : nullptr) : Text(nom);
    // The 4 is half of the 8 pixels that the row height adds to the text, so an ascent of 11 puts
    // the baseline 15 pixels below the top.
    QVPoint<int32> at(cell.left + 22, cell.top + hauteur_texte + 4);
    if (room > 0 && text != nullptr && text[0] != 0)
      target->DrawStringFast(text, at, &font, &color, room);
    return;
  }
  // Groups show something in the first column only.
  if (id > 19 || type != 0 || adresse == nullptr || room <= 0)
    return;
  const char* text = parlec_contact_field(adresse, id);
  QVPoint<int32> at(cell.left + 5, cell.top + hauteur_texte + 4);
  if (text[0] != 0)
    target->DrawStringFast(text, at, &font, &color, room);
}

ParlecAdressesListColumn::ParlecAdressesListColumn() : alternatif(false), alternatif_bloque(false)
{
  SetWidth(100);
  SetMaxWidth(500);
  SetMinWidth(50);
}

void ParlecAdressesListColumn::Sort()
{
  // Shift is read at the moment of the call. A caller that sorts without a click can set
  // `alternatif_bloque` first, which keeps the order and header bitmap chosen earlier whatever key
  // is down.
  if (ID() == 2 && !alternatif_bloque) {
    if ((modifiers() & B_SHIFT_KEY) != 0) {
      SetBitmap(icones_barre_tri_domaine);
      alternatif = true;
    } else {
      SetBitmap(nullptr);
      alternatif = false;
    }
  }
  parlec_contact_compare compare = parlec_contact_comparator(ID(), alternatif);
  // Null for a column number of 20 or more; a column not yet in a list has nothing to sort.
  if (compare == nullptr || ListView() == nullptr)
    return;
  ListView()->SortItems(compare, SortOrder(), false, true);
}
