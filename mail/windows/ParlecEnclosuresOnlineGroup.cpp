#include "ParlecEnclosuresOnlineGroup.h"

#include <stdio.h>

#include "Bitmap.h"
#include "Message.h"
#include "NodeInfo.h"
#include "QVBView.h"
#include "QVView.h"
#include "ParlecAddOn.h"
#include "ParlecAddOnLists.h"
#include "ParlecEnclosureStringItem.h"
#include "ParlecEnclosuresList.h"
#include "ParlecMail.h"
#include "ParlecMimeTypesList.h"
#include "QVScrollPicture.h"

ParlecEnclosureAddOn* parlec_enclosure_addon(const char* name, BMessage** settings)
{
  if (liste_enclosures_addons == nullptr || name == nullptr || name[0] == 0)
    return nullptr;
  EnclosureAddOnItem* item = liste_enclosures_addons->recherche_item(name);
  if (item == nullptr)
    return nullptr;
  if (settings != nullptr)
    *settings = &item->settings;
  return item->addon;
}

ParlecEnclosureAddOn* parlec_inline_addon(const char* type, uint32 context_bits)
{
  if (liste_mime == nullptr)
    return nullptr;
  String addon_name;
  bool shown = false;
  liste_mime->Lock();
  const int32 found = liste_mime->recherche_type(type);
  if (ParlecMimeTypesListItem* record = found >= 0 ? liste_mime->Record(found) : nullptr) {
    shown = record->display_mode == 1;
    addon_name = record->display_addon;
  }
  liste_mime->Unlock();
  ParlecEnclosureAddOn* addon = shown ? parlec_enclosure_addon(addon_name.Text(), nullptr) : nullptr;
  return addon != nullptr && (addon->Context() & context_bits) != 0 ? addon : nullptr;
}

namespace {

BMessage* SettingsOf(ParlecEnclosureAddOn* addon)
{
  EnclosureAddOnItem* item =
      liste_enclosures_addons != nullptr ? liste_enclosures_addons->recherche_addon(addon) : nullptr;
  return item != nullptr ? &item->settings : nullptr;
}

}  // namespace

ParlecEnclosuresOnlineGroup::ParlecEnclosuresOnlineGroup(const char* label) : QVControl(label, 0)
{
  Init(nullptr, label);
}

ParlecEnclosuresOnlineGroup::ParlecEnclosuresOnlineGroup(const entry_ref* ref, const char* label, int32 part)
    : QVControl(label, 0)
{
  Init(ref, label);
  part_index = part;
}

ParlecEnclosuresOnlineGroup::ParlecEnclosuresOnlineGroup(const entry_ref* ref, const char* label,
                                                         ParlecEnclosureStringItem* shown)
    : QVControl(label, 0)
{
  Init(ref, label);
  row = shown;
}

void ParlecEnclosuresOnlineGroup::Init(const entry_ref* ref, const char* label)
{
  // The tab strip shows the label.
  SetLabel(label != nullptr ? label : "", false);
  SetOrientation(1);

  if (ref != nullptr)
    file_ref = new entry_ref(*ref);
}

ParlecEnclosuresOnlineGroup::~ParlecEnclosuresOnlineGroup() { delete file_ref; }

bool ParlecEnclosuresOnlineGroup::Build(ParlecEnclosureAddOn* candidate, BMessage* settings, entry_ref* file)
{
  if (candidate == nullptr)
    return false;
  switch (candidate->Type()) {
    case 1: {
      BBitmap* bitmap = candidate->BitmapData(file, settings, 0);
      if (bitmap == nullptr)
        return false;
      picture = new QVScrollPicture(nullptr, 0);
      picture->SetBitmap(bitmap);
      AddChild(picture, nullptr);
      break;
    }
    case 2: {
      QVView* view = dynamic_cast<QVView*>(candidate->get_view_data(file, settings, 0));
      if (view == nullptr)
        return false;
      view_holder = new QVBView(nullptr, 0);
      AddChild(view_holder, nullptr);
      view_holder->SetView(view);
      break;
    }
    case 3: {
      QVControl* gadget = candidate->GadgetData(file, settings, 0);
      if (gadget == nullptr)
        return false;
      AddChild(gadget, nullptr);
      break;
    }
    default:
      return false;
  }
  addon = candidate;
  loaded = true;
  return true;
}

bool ParlecEnclosuresOnlineGroup::charger_fichier(entry_ref* file)
{
  if (file == nullptr || liste_mime == nullptr)
    return false;
  char type[4096] = "";
  BNode node(file);
  if (BNodeInfo(&node).GetType(type) != B_OK || type[0] == 0)
    return false;
  String chosen;
  liste_mime->Lock();
  int32 index = liste_mime->recherche_type(type);
  ParlecMimeTypesListItem* record = index >= 0 ? liste_mime->Record(index) : nullptr;
  if (record != nullptr)
    chosen = record->display_addon;
  liste_mime->Unlock();
  if (record == nullptr)
    return false;

  BMessage* settings = nullptr;
  ParlecEnclosureAddOn* first = parlec_enclosure_addon(chosen.Text(), &settings);
  if (first != nullptr && first->CanHandleFile(file) && Build(first, settings, file))
    return true;

  ParlecEnclosureAddOn* made_for = nullptr;
  ParlecEnclosureAddOn* second = nullptr;
  for (int32 i = 0; liste_enclosures_addons != nullptr && i < liste_enclosures_addons->CountItems(); i++) {
    ParlecEnclosureAddOn* candidate = liste_enclosures_addons->Item(i)->addon;
    if (candidate == nullptr)
      continue;
    int8 answer = candidate->SupportsType(type);
    if (answer == 1)
      made_for = candidate;
    else if (answer == -1)
      second = candidate;
  }
  for (ParlecEnclosureAddOn* candidate : {made_for, second})
    if (candidate != nullptr && candidate->CanHandleFile(file) && Build(candidate, SettingsOf(candidate), file))
      return true;
  return false;
}

bool ParlecEnclosuresOnlineGroup::load_data()
{
  if (row == nullptr)
    return false;
  switch (row->kind) {
    case ENCLOSURE_FILE:
    case ENCLOSURE_ADDON:
    case ENCLOSURE_FORWARD:
    case ENCLOSURE_REDIRECT:
      return row->ref != nullptr && charger_fichier(row->ref);
    case ENCLOSURE_MAIL: {
      if (file_ref == nullptr)
        return false;
      ParlecEnclosuresList* list = dynamic_cast<ParlecEnclosuresList*>(row->ListView());
      int32 position = row->ListView() != nullptr ? row->ListView()->IndexOfItem(row) : -1;
      int32 part = list != nullptr ? list->enclosure_index(position) : position;
      ParlecMail mail(file_ref);
      String path;
      if (!mail.extract_mail_enclosures(nullptr, Label(), &path, part))
        return false;
      entry_ref extracted;
      if (get_ref_for_path(path.Text(), &extracted) != B_OK)
        return false;
      return charger_fichier(&extracted);
    }
    default:
      return false;
  }
}

bool ParlecEnclosuresOnlineGroup::load_data_html()
{
  if (file_ref == nullptr)
    return false;
  ParlecMail mail(file_ref);
  entry_ref page;
  uint32 charset = 0;
  if (!mail.export_as_html(part_index, &page, &charset))
    return false;
  BMessage* settings = nullptr;
  ParlecEnclosureAddOn* html = parlec_enclosure_addon("HTML", &settings);
  if (html == nullptr)
    return false;
  if (!html->CanHandleFile(&page)) {
    return false;
  }
  if (html->Type() != 2) {
    return false;
  }
  settings->RemoveName("encoding");
  settings->AddInt32("encoding", 258);
  QVView* view = dynamic_cast<QVView*>(html->get_view_data(&page, settings, 0));
  if (view == nullptr) {
    return false;
  }
  view_holder = new QVBView(nullptr, 0);
  AddChild(view_holder, nullptr);
  view_holder->SetView(view);
  addon = html;
  loaded = true;
  return true;
}

bool ParlecEnclosuresOnlineGroup::load_outgoing_data(const char* addon_name)
{
  BMessage* settings = nullptr;
  ParlecEnclosureAddOn* named = parlec_enclosure_addon(addon_name, &settings);
  if (named == nullptr)
    return false;
  addon = named;
  return Build(named, settings, nullptr);
}
