/*
 * Fills and empties a row of tabs for one message at a time: reload clears the old content, then
 * refills the text, the list, the HTML tab and the enclosure tabs in that order. The inline tabs
 * start as empty shells; tab_selected leads through select_inline to load_data, which is reached
 * only while a tab's loaded flag is unset. Release takes a built view out again, resets that flag
 * and tells the add-on. Positions matter throughout, since indexes 0 and 1 are taken to be the
 * text and the list.
 */
#include "ParlecEnclosuresTabGroup.h"

#include "AppDefs.h"
#include "Message.h"
#include "NodeInfo.h"
#include "ParlecAddOn.h"
#include "ParlecAddOnLists.h"
#include "ParlecEnclosureStringItem.h"
#include "ParlecEnclosuresList.h"
#include "ParlecEnclosuresOnlineGroup.h"
#include "ParlecGlobals.h"
#include "ParlecMail.h"
#include "ParlecMimeTypesList.h"
#include "QVBTextView.h"
#include "QVBView.h"

ParlecEnclosuresTabGroup::ParlecEnclosuresTabGroup()
    : QVTabGroup(nullptr, 0), ParlecPreviewPane(nullptr, nullptr)
{
  SetMessage('seta');
  SetNavigable(false);
}

// Runs while the child tabs are still attached, so their add-ons hear of the release. The text,
// the text tab and the list are used by clear, so each must still be alive here or be null.
ParlecEnclosuresTabGroup::~ParlecEnclosuresTabGroup() { clear(false); }

ParlecEnclosuresOnlineGroup* ParlecEnclosuresTabGroup::Tab(int32 index) const
{
  if (index < 2 || index >= CountChilds())
    return nullptr;
  return dynamic_cast<ParlecEnclosuresOnlineGroup*>(ChildAt(index));
}

void ParlecEnclosuresTabGroup::Release(ParlecEnclosuresOnlineGroup* tab)
{
  if (tab == nullptr || tab->addon == nullptr)
    return;
  // The holder lets go of the add-on's view before the add-on is told, so
  // that a view the add-on frees is never shown again; the tab builds
  // anew when it is next selected.
  if (tab->view_holder != nullptr) {
    tab->view_holder->SetView(nullptr);
    tab->RemoveChild(tab->view_holder);
    delete tab->view_holder;
    tab->view_holder = nullptr;
    tab->loaded = false;
  }
  // The HTML tab counts as a view (2) whatever its add-on's Type() says; a type other than 2 or 3
  // gets no release call.
  const int32 type = tab->part_index >= 0 ? 2 : tab->addon->Type();
  if (type == 2)
    tab->addon->ViewReleased();
  else if (type == 3)
    tab->addon->GadgetReleased();
}

void ParlecEnclosuresTabGroup::clear(bool destroy)
{
  if (CountChilds() > 2) {
    ParlecEnclosuresOnlineGroup* html = Tab(2);
    if (html != nullptr && html->part_index >= 0) {
      Release(html);
      if (destroy) {
        RemoveChild(html);
        delete html;
      }
    }
  }
  // Goes backwards because a removal shifts the tabs behind it: with enclosure tabs at 2, 3 and 4,
  // removing 4 leaves 2 and 3 where they were. The part_index test passes over an HTML tab that
  // was released above but not destroyed.
  for (int32 index = CountChilds() - 1; index >= 2; index--) {
    ParlecEnclosuresOnlineGroup* tab = Tab(index);
    if (tab == nullptr || tab->part_index != -1)
      continue;
    Release(tab);
    if (destroy) {
      RemoveChild(tab);
      delete tab;
    }
  }
  if (fText != nullptr)
    fText->clear();
  if (text_tab != nullptr)
    text_tab->ResetLayout(true, false);
  if (enclosure_list != nullptr) {
    enclosure_list->effacer_tout();
    enclosure_list->affiche_nb_items();
  }
  ResetLayout(true, false);
  if (CurrentSelection() != 0)
    Select(0);
}

void ParlecEnclosuresTabGroup::reload(const entry_ref* ref, uint32 charset, bool error)
{
  if (fLog != nullptr)
    fLog->Add(error ? "reload error" : std::string("reload ") + (ref != nullptr && ref->name != nullptr ? ref->name : ""));
  // The old enclosure tabs hold pointers to list rows, so they are destroyed before the list is
  // refilled.
  clear(true);
  Select(0);
  if (fText != nullptr) {
    if (error)
      fText->reload_error();
    else
      fText->reload(ref, charset, 0);
  }
  if (text_tab != nullptr)
    text_tab->ResetLayout(true, false);
  if (enclosure_list != nullptr) {
    enclosure_list->reload(ref);
    enclosure_list->affiche_nb_items();
  }
  reload_HTML_tab(ref);
  if (enclosure_list != nullptr)
    reload_enclosures_tabs(ref);
}

void ParlecEnclosuresTabGroup::reload_HTML_tab(const entry_ref* ref)
{
  if (ref == nullptr)
    return;
  int32 part = -1;
  {
    // The message object lives only in this block and is gone before the tab is made. Part 0 is a
    // valid HTML part, hence -1 as the start value and a test for below zero.
    ParlecMail mail(ref);
    if (mail.erreur() == B_OK)
      part = mail.is_html();
  }
  if (part < 0 || liste_enclosures_addons == nullptr || liste_enclosures_addons->recherche("HTML") == nullptr)
    return;
  // The HTML tab always comes right after the list.
  QVControl* before = CountChilds() > 2 ? ChildAt(2) : nullptr;
  AddChild(new ParlecEnclosuresOnlineGroup(ref, "HTML", part), before);
}

void ParlecEnclosuresTabGroup::reload_enclosures_tabs(const entry_ref* ref)
{
  if (enclosure_list == nullptr || liste_mime == nullptr)
    return;
  for (int32 i = 0; i < enclosure_list->CountItems(); i++) {
    ParlecEnclosureStringItem* row = enclosure_list->RowAt(i);
    if (row == nullptr || row->kind == ENCLOSURE_ADDON)
      continue;
    // The record belongs to a shared list, so it is read only under the lock and just the yes or
    // no is kept. A type that is not found counts as not shown inline.
    liste_mime->Lock();
    const int32 found = liste_mime->recherche_type(row->type.Text());
    ParlecMimeTypesListItem* record = found >= 0 ? liste_mime->Record(found) : nullptr;
    const bool inline_shown = record != nullptr && record->display_mode == 1;
    liste_mime->Unlock();
    if (!inline_shown)
      continue;
    // An ENCLOSURE_MAIL row takes its label from the message, looked up by the row's enclosure
    // index, and its tab gets the message's ref. Other rows are labelled with their own file's
    // name and pass a null ref.
    if (row->kind == ENCLOSURE_MAIL) {
      if (ref == nullptr)
        continue;
      String name, type;
      int64 size = 0;
      {
        ParlecMail mail(ref);
        mail.get_mail_enclosures(&name, &type, &size, enclosure_list->enclosure_index(i));
      }
      ajouter(ref, name.Text() != nullptr ? name.Text() : "", row);
    } else if (row->ref != nullptr) {
      ajouter(nullptr, row->ref->name != nullptr ? row->ref->name : "", row);
    }
  }
  ResetLayout(true, false);
}

ParlecEnclosuresOnlineGroup* ParlecEnclosuresTabGroup::ajouter(const EnclosureAddOnItem* item)
{
  if (item == nullptr || item->addon == nullptr)
    return nullptr;
  auto* tab = new ParlecEnclosuresOnlineGroup(item->addon->Name());
  AddChild(tab, nullptr);
  ResetLayout(true, false);
  return tab;
}

ParlecEnclosuresOnlineGroup* ParlecEnclosuresTabGroup::ajouter(const entry_ref* ref, const char* label,
                                                               ParlecEnclosureStringItem* row)
{
  auto* tab = new ParlecEnclosuresOnlineGroup(ref, label, row);
  AddChild(tab, nullptr);
  return tab;
}

bool ParlecEnclosuresTabGroup::generate_data(int32 index, entry_ref* file)
{
  ParlecEnclosuresOnlineGroup* tab = Tab(index);
  if (tab == nullptr || tab->addon == nullptr || file == nullptr)
    return false;
  char type[4096] = "";
  // Zero means success here. The add-on fills the buffer, and its last byte is then forced to zero
  // so that SetType finds an end within the 4096 bytes.
  if (tab->addon->GenerateData(&dossier_enclosures, file, type) != 0)
    return false;
  type[sizeof(type) - 1] = 0;
  BNode node(file);
  BNodeInfo(&node).SetType(type);
  return true;
}

void ParlecEnclosuresTabGroup::supprimer(int32 index)
{
  if (index < 0 || index >= CountChilds())
    return;
  QVControl* tab = ChildAt(index);
  if (auto* inline_tab = dynamic_cast<ParlecEnclosuresOnlineGroup*>(tab))
    if (inline_tab->view_holder != nullptr)
      inline_tab->view_holder->SetView(nullptr);
  RemoveChild(tab);
  delete tab;
  // With four tabs and the selection still at 3 after the last one is removed, 3 >= 3 holds and
  // tab 0 is selected, so the selection does not point past the end.
  if (CurrentSelection() >= CountChilds())
    Select(0);
  ResetLayout(true, false);
}

bool ParlecEnclosuresTabGroup::data_loaded(int32 index)
{
  ParlecEnclosuresOnlineGroup* tab = Tab(index);
  return tab != nullptr && tab->loaded;
}

bool ParlecEnclosuresTabGroup::load_data(int32 index)
{
  ParlecEnclosuresOnlineGroup* tab = Tab(index);
  if (tab == nullptr)
    return false;
  if (tab->part_index >= 0)
    return tab->load_data_html();
  return tab->load_data();
}

void ParlecEnclosuresTabGroup::notify_change(int32 index)
{
  ParlecEnclosuresOnlineGroup* tab = Tab(index);
  if (tab == nullptr || tab->addon == nullptr || !tab->loaded)
    return;
  switch (tab->addon->Context()) {
    case 1: tab->addon->BitmapChanged(); break;
    case 2: tab->addon->ViewChanged(); break;
    case 3: tab->addon->GadgetChanged(); break;
    default: break;
  }
}

// The add-on of the tab left is told before the new content is built, and a tab already built is
// not built again. The layout is reset even when building failed; the result tells the caller
// which it was.
bool ParlecEnclosuresTabGroup::select_inline(int32 index, int32 left)
{
  if (index < 2)
    return true;
  notify_change(left);
  if (data_loaded(index))
    return true;
  const bool built = load_data(index);
  ResetLayout(true, true);
  return built;
}

void ParlecEnclosuresTabGroup::tab_selected(int32 index) { select_inline(index, OldSelection()); }

bool ParlecEnclosuresTabGroup::RollOverTab(int32 index, const BMessage* drag)
{
  entry_ref dragged;
  return index == 1 && enclosure_list != nullptr && enclosure_list->writer_mode && drag != nullptr &&
         drag->what == B_SIMPLE_DATA && drag->FindRef("refs", &dragged) == B_OK;
}

void ParlecEnclosuresTabGroup::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'finw':
    case 'fiwn':
    case 'fiws': {
      if (text_tab == nullptr)
        return;
      text_tab->MakeFocus(true);
      // The text is known here only as a ParlecPreviewShown, so the cast finds out whether it is
      // also a handler. Without a looper there is nothing to post to and the message is dropped.
      if (BHandler* text = dynamic_cast<BHandler*>(fText))
        if (text->Looper() != nullptr)
          text->Looper()->PostMessage(message, text);
      return;
    }
    default: QVTabGroup::MessageReceived(message);
  }
}

void parlec_enclosures_tab_group_install()
{
  // The page must be added before the list, since the adding order gives them indexes 0 and 1.
  // When no page is given, the text gadget itself becomes tab 0; text_tab stays null if that
  // gadget is not a QVBTextView.
  parlec_make_preview_pane = [](ParlecPreviewShown* text, QVControl* text_gadget,
                                QVControl* page) -> ParlecPreviewPane* {
    auto* group = new ParlecEnclosuresTabGroup;
    group->set_text(text);
    group->text_tab = dynamic_cast<QVBTextView*>(text_gadget);
    if (page == nullptr)
      page = text_gadget;
    if (page != nullptr)
      group->AddChild(page, nullptr);
    group->enclosure_list = new ParlecEnclosuresList(4, false, nullptr);
    group->AddChild(group->enclosure_list, nullptr);
    return group;
  };
}
