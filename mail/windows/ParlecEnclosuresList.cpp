#include "ParlecEnclosuresList.h"

#include <stdio.h>
#include <string.h>

#include "Entry.h"
#include "FilePanel.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Path.h"
#include "QVListColumn.h"
#include "QVLocale.h"
#include "ParlecMail.h"
#include "ParlecMenu.h"

bigtime_t ParlecEnclosuresList::reply_timeout = 5000000;

ParlecEnclosuresList::ParlecEnclosuresList(int32 mode, bool writer, QVControl* gadget)
    : QVListView(nullptr, 0), writer_mode(writer), load_mode(mode), owner(gadget)
{
  construction();
}

ParlecEnclosuresList::ParlecEnclosuresList(int32 mode, bool writer, const entry_ref* message,
                                           QVControl* gadget)
    : QVListView(nullptr, 0), writer_mode(writer), load_mode(mode), owner(gadget)
{
  if (message != nullptr)
    message_ref = new entry_ref(*message);
  construction();
}

ParlecEnclosuresList::~ParlecEnclosuresList()
{
  effacer_tout();
  for (QVListColumn*& column : columns) {
    RemoveColumn(column);
    delete column;
    column = nullptr;
  }
  delete popup;
  delete message_ref;
  delete add_folder;
  delete save_folder;
  delete open_panel;
  delete save_panel;
}

void ParlecEnclosuresList::construction()
{
  HideHideButton(true, true);
  struct {
    uint32 id;
    int32 catalog;
    const char* label;
    int32 width;
  } kinds[] = {
      {0, 1921, "Name", 200},
      {1, 1922, "Type", 180},
      {2, writer_mode ? 1923 : 1924, writer_mode ? "Size" : "Encoded Size", 100},
  };
  for (const auto& c : kinds) {
    QVListColumn* column = new QVListColumn();
    this->columns[c.id] = column;
    column->SetWidth(c.width);
    column->SetMinWidth(40);
    column->SetMaxWidth(500);
    column->SetID(c.id);
    column->SetLabel(qv_locale_string(c.catalog, c.label));
    AddColumn(column, -1);
  }
  SetMessage('slen');
  SetTarget(this, nullptr);

  popup = new ParlecPopUpMenu("popup");
  popup->target = this;
  ParlecMenu* open = new ParlecMenu(qv_locale_string(1925, "Open"), true);
  popup->AddItem(new BMenuItem(open, new BMessage('slen')));
  popup->AddItem(new BMenuItem(qv_locale_string(1926, "Save…"), new BMessage('exme')));
  if (!writer_mode)
    popup->AddItem(new BMenuItem(qv_locale_string(1927, "Delete…"), new BMessage('dele')));
  opened_parts.clear();
  affiche_nb_items();
}

void ParlecEnclosuresList::reload(const entry_ref* message)
{
  effacer_tout();
  if (message != nullptr) {
    delete message_ref;
    message_ref = new entry_ref(*message);
  }
  if (message_ref == nullptr || load_mode < 1)
    return;
  ParlecMail mail(message_ref);
  struct {
    int32 kind;
    int32 (ParlecMail::*count)();
    bool (ParlecMail::*get)(String*, String*, int32);
    const char* label;
  } lists[] = {
      {ENCLOSURE_FILE, &ParlecMail::compte_enclosures, &ParlecMail::get_enclosures, "ENCLOSURE_FILE"},
      {ENCLOSURE_FORWARD, &ParlecMail::compte_forward_enclosures, &ParlecMail::get_forward_enclosures,
       "ENCLOSURE_FORWARD"},
      {ENCLOSURE_REDIRECT, &ParlecMail::compte_redirect_enclosures,
       &ParlecMail::get_redirect_enclosures, "ENCLOSURE_REDIRECT"},
      {ENCLOSURE_ADDON, &ParlecMail::compte_addon_enclosures, &ParlecMail::get_addon_enclosures,
       "ENCLOSURE_ADDON"},
  };
  for (const auto& list : lists) {
    int32 count = (mail.*list.count)();
    for (int32 i = 0; i < count; i++) {
      String path, type;
      if (!(mail.*list.get)(&path, &type, i))
        continue;
      entry_ref ref;
      if (get_ref_for_path(path.Text(), &ref) == B_OK)
        AddRef(&ref, list.kind, true);
    }
  }
  int32 parts = mail.compte_mail_enclosures();
  for (int32 i = 0; i < parts; i++) {
    String name, type;
    int64 size = 0;
    if (mail.get_mail_enclosures(&name, &type, &size, i)) {
      QVListView::AddItem(new ParlecEnclosureStringItem(popup, name.Text(), type.Text(), size, writer_mode),
                          -1, false);
      affiche_nb_items();
    }
  }
  // A received message's HTML text is offered too: the text shown is its
  // plain alternative (or the page's text), the page itself opens in the
  // browser from here.
  const int32 html = writer_mode ? -1 : mail.is_html();
  if (html >= 0) {
    String page;
    uint32 charset = 0xFFFFFFFFu;
    int64 size = mail.get_content_bloc(html, &page, &charset, true) ? int64(page.Length()) : 0;
    auto* row = new ParlecEnclosureStringItem(popup, kParlecHtmlPartName, "text/html", size, false);
    row->kind = ENCLOSURE_HTML;
    row->part = html;
    QVListView::AddItem(row, -1, false);
    affiche_nb_items();
  }
}

void ParlecEnclosuresList::AddRef(const entry_ref* ref, int32 kind, bool flag)
{
  if (ref == nullptr || !BEntry(ref).Exists()) {
    return;
  }
  QVListView::AddItem(new ParlecEnclosureStringItem(popup, ref, kind, flag), -1, false);
  affiche_nb_items();
}

void ParlecEnclosuresList::AddRefAddOn(const entry_ref* ref, int32 kind, bool flag)
{
  if (ref == nullptr || !BEntry(ref).Exists())
    return;
  for (int32 i = CountItems() - 1; i >= 0; i--) {
    ParlecEnclosureStringItem* row = RowAt(i);
    if (row->kind == ENCLOSURE_ADDON && row->ref != nullptr && *row->ref == *ref) {
      delete RemoveItem(i, true);
    }
  }
  QVListView::AddItem(new ParlecEnclosureStringItem(popup, ref, kind, flag), -1, false);
  affiche_nb_items();
}

void ParlecEnclosuresList::AddItem(ParlecEnclosureStringItem* row, int32 index, bool flag)
{
  QVListView::AddItem(row, index, flag);
  affiche_nb_items();
}

void ParlecEnclosuresList::effacer_tout()
{
  for (const entry_ref& part : opened_parts) {
    BEntry entry(&part);
    entry.Remove();
  }
  opened_parts.clear();
  // The rows come back chained from the first; the first takes the others
  // with it.
  delete MakeEmpty(true);
}

void ParlecEnclosuresList::affiche_nb_items()
{
  int32 count = CountItems();
  char text[128];
  if (count <= 0)
    snprintf(text, sizeof text, "%s", qv_locale_string(2038, "No enclosure"));
  else
    snprintf(text, sizeof text, "%ld %s", (long)count,
             count == 1 ? qv_locale_string(2036, "enclosure") : qv_locale_string(2037, "enclosures"));
  SetLabel(text, true);
  if (owner != nullptr) {
    owner->SetLabel(text, true);
    owner->ResetLayout(true, false);
  }
}

int32 ParlecEnclosuresList::Count(int32 kind)
{
  int32 count = 0;
  for (int32 i = 0; i < CountItems(); i++)
    if (RowAt(i)->kind == kind)
      count++;
  return count;
}

void ParlecEnclosuresList::Chaine(int32 kind, String* out)
{
  bool any = false;
  for (int32 i = 0; i < CountItems(); i++) {
    ParlecEnclosureStringItem* row = RowAt(i);
    if (row->kind != kind || row->ref == nullptr)
      continue;
    BPath path;
    if (BEntry(row->ref).GetPath(&path) != B_OK)
      continue;
    if (any || out->Length() > 0)
      *out += "*";
    *out += ParlecMail::escape_enclosure_path(path.Path());
    any = true;
  }
}

void ParlecEnclosuresList::chaine_file(String* out)
{
  *out = "";
  Chaine(ENCLOSURE_FILE, out);
}

void ParlecEnclosuresList::chaine_forward(String* out) { Chaine(ENCLOSURE_FORWARD, out); }
void ParlecEnclosuresList::chaine_redirect(String* out) { Chaine(ENCLOSURE_REDIRECT, out); }
void ParlecEnclosuresList::chaine_addon(String* out) { Chaine(ENCLOSURE_ADDON, out); }

void ParlecEnclosuresList::chaine_forward(int32 index, String* out)
{
  *out = "";
  ParlecEnclosureStringItem* row = index >= 0 ? RowAt(index) : nullptr;
  BPath path;
  if (row != nullptr && row->kind == ENCLOSURE_FORWARD && row->ref != nullptr &&
      BEntry(row->ref).GetPath(&path) == B_OK)
    *out = path.Path();
}

void ParlecEnclosuresList::chaine_redirect(int32 index, String* out)
{
  *out = "";
  ParlecEnclosureStringItem* row = index >= 0 ? RowAt(index) : nullptr;
  BPath path;
  if (row != nullptr && row->kind == ENCLOSURE_REDIRECT && row->ref != nullptr &&
      BEntry(row->ref).GetPath(&path) == B_OK)
    *out = path.Path();
}

int32 ParlecEnclosuresList::enclosure_index(int32 index)
{
  if (index < 0)
    return index;
  ParlecEnclosureStringItem* row = RowAt(index);
  if (row == nullptr || row->kind != ENCLOSURE_MAIL)
    return index;
  int32 others = 0;
  for (int32 i = 0; i < index; i++)
    if (RowAt(i)->kind != ENCLOSURE_MAIL)
      others++;
  return index - others;
}

bool ParlecEnclosuresList::nom_court(String* path)
{
  const char* text = path->Text();
  for (int32 i = (int32)path->Length() - 1; i >= 1; i--) {
    if (text[i] == '/') {
      *path = String(text + i + 1);
      return true;
    }
  }
  return false;
}

void ParlecEnclosuresList::PostModified()
{
  if (Looper() != nullptr)
    Looper()->PostMessage('modi');
}
