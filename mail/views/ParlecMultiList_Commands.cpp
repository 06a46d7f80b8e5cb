// The commands of the message list: the dispatcher, navigation and
// selection, batch changes, filing and deletion, and marking threads read.
#include <stdio.h>

#include "Autolock.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "ParlecDataCache.h"
#include "ParlecFolderViews.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecListOpeners.h"
#include "ParlecMail.h"
#include "ParlecMultiList.h"
#include "ParlecMultiListItem.h"
#include "ParlecMultiListThread.h"
#include "PopUpMenu.h"
#include "QVContainer.h"
#include "QVWindow.h"

namespace {

// The destination chosen in the folders pop-up at the pointer, shown with
// the main window locked so that the folder menu stays as it is meanwhile.
std::string ChooseFolderAtPointer(ParlecMultiList* list)
{
  if (popup_fileto == nullptr || list->Container() == nullptr)
    return "";
  bool locked = fenetre_Parlec != nullptr && fenetre_Parlec->Lock();
  BPoint where;
  uint32 buttons = 0;
  list->Container()->GetMouse(&where, &buttons, true);
  where = list->Container()->ConvertToScreen(where);
  BMenuItem* item = popup_fileto->Go(where, true, true, false);
  if (locked)
    fenetre_Parlec->Unlock();
  const char* text = nullptr;
  if (item != nullptr && item->Message() != nullptr &&
      item->Message()->FindString("texte", &text) == B_OK && text != nullptr)
    return text;
  return "";
}

// Whether a destination names a folder of the folder tree.
bool IsTreeFolder(const char* path)
{
  return path != nullptr && path[0] != '\0' && liste_hierarchique != nullptr &&
         liste_hierarchique->recherche_full(path) >= 0;
}

// The menu item of a code, at any depth of a menu.
BMenuItem* FindItem(BMenu* menu, uint32 code)
{
  if (menu == nullptr)
    return nullptr;
  for (int32 i = 0; i < menu->CountItems(); i++) {
    BMenuItem* item = menu->ItemAt(i);
    if (item == nullptr)
      continue;
    if (item->Message() != nullptr && item->Message()->what == code)
      return item;
    if (BMenuItem* found = FindItem(item->Submenu(), code))
      return found;
  }
  return nullptr;
}

// The messages of an IMAP folder are deleted, filed and copied on the
// server, not as the local files that only mirror their headers: whether
// the command was one of those (done or not).
bool ServerCommand(ParlecMultiList* list, uint32 code, const char* destination)
{
  if (list->type_liste() != 2 || (code != 'dmai' && code != 'fiai' && code != 'coai'))
    return false;
  parlec_list_openers.imap_messages(list, code, destination);
  return true;
}

}  // namespace

std::string (*ParlecMultiList::choose_folder)(ParlecMultiList*) = ChooseFolderAtPointer;

void ParlecMultiList::enable_thread_item(BPopUpMenu* popup)
{
  if (BMenuItem* item = FindItem(popup, 'sta='))
    item->SetEnabled(is_selection_threaded());
}

void ParlecMultiList::MessageReceived(BMessage* message)
{
  switch (parlec_list_family(message->what)) {
    case ParlecListFamily::kNavigation: NavigationCommand(message); return;
    case ParlecListFamily::kPreview: MessagePreview(message); return;
    case ParlecListFamily::kCompose: MessageCompose(message); return;
    case ParlecListFamily::kBatch: BatchCommand(message); return;
    case ParlecListFamily::kSave: MessageSave(message); return;
    case ParlecListFamily::kBase: break;
  }
  QVListView::MessageReceived(message);
}


entry_ref* ParlecMultiList::CurrentRef()
{
  const int32 current = FullCurrentSelection();
  ParlecMultiListItem* row = current >= 0 ? ItemAt(current) : nullptr;
  return row != nullptr && row->cache != nullptr ? row->cache->ref : nullptr;
}

void ParlecMultiList::NavigationCommand(BMessage* message)
{
  entry_ref* current = CurrentRef();
  switch (message->what) {
    case 'fime':
      // FullSelect takes the thread-aware index CountItems counts in.
      if (CountItems() > 0) {
        FullSelect(0, true);
        JumpToSelected();
      }
      break;
    case 'lame':
      if (CountItems() > 0) {
        FullSelect(CountItems() - 1, true);
        JumpToSelected();
      }
      break;
    case 'nxme': next_mail(current, current != nullptr, false, true); break;
    case 'nxum': next_mail(current, current != nullptr, true, true); break;
    case 'nxth': next_thread(current, current != nullptr, false, true); break;
    case 'nxut': next_thread(current, current != nullptr, true, true); break;
    case 'prme': previous_mail(current, current == nullptr, true); break;
    case 'prum': previous_mail(current, true, true); break;
    case 'prth': previous_thread(current, current == nullptr, true); break;
    case 'prut': previous_thread(current, true, true); break;
    case 'sela':
      if (IsFocus() || preview == nullptr) {
        SelectAll(false);
        boutons_selection(true);
      } else {
        SelectPreviewText(true);
      }
      break;
    case 'dela':
      if (IsFocus() || preview == nullptr) {
        FullDeselectAll(true);
        boutons_selection(false);
      } else {
        SelectPreviewText(false);
      }
      break;
    case 'rema': Sort(-1); break;
    case 'netr': case 'prtr': break;
    default: break;
  }
}

void ParlecMultiList::BatchCommand(BMessage* message)
{
  const uint32 code = message->what;
  if (code == 'sta=') {
    if (ask_confirmation())
      MarkThreadsRead();
    return;
  }
  if (code == 'fiai') {
    const char* given = nullptr;
    std::string destination;
    if (message->FindString("texte", &given) == B_OK && given != nullptr)
      destination = given;
    else
      destination = choose_folder(this);
    if (destination.empty())
      return;
    // Only a folder of the tree is a destination: a raw path could name any
    // folder of the disk.
    if (!IsTreeFolder(destination.c_str())) {
      return;
    }
    if (ask_confirmation() && !ServerCommand(this, code, destination.c_str()))
      batch->execute(code, destination.c_str());
    return;
  }
  if (!ask_confirmation())
    return;
  switch (code) {
    case 'chac': {
      const char* account = nullptr;
      if (message->FindString("account", &account) == B_OK && account != nullptr)
        batch->execute(code, account);
      return;
    }
    case 'coai': {
      const char* folder = nullptr;
      if (message->FindString("texte", &folder) != B_OK || folder == nullptr)
        return;
      if (!IsTreeFolder(folder)) {
        return;
      }
      if (!ServerCommand(this, code, folder))
        batch->execute(code, folder);
      return;
    }
    case 'dmai':
      if (type != 3 && !ServerCommand(this, code, nullptr))
        batch->execute(code, nullptr);
      return;
    default: batch->execute(code, nullptr); return;
  }
}

void ParlecMultiList::MarkThreadsRead()
{
  BMessage notice('marc');
  const int32 count = CountItems();
  int32 i = 0;
  while (i < count) {
    ParlecMultiListItem* row = ItemAt(i);
    if (row == nullptr || !FullIsItemSelected(i)) {
      i++;
      continue;
    }
    QVListItem* top = row;
    while (top->SuperItem() != nullptr && top->Level() > 0)
      top = top->SuperItem();
    int32 index = FullIndexOf(top);
    if (index < 0) {
      i++;
      continue;
    }
    // The top row, then every following row of its thread (level above 0).
    int32 j = index;
    for (;;) {
      auto* member = static_cast<ParlecMultiListItem*>(j == index ? top : QVListView::FullItemAt(j));
      if (member == nullptr || (j != index && member->Level() == 0))
        break;
      if (member->cache != nullptr && member->cache->ref != nullptr) {
        ParlecMail mail(member->cache->ref);
        int32 status = 0;
        if (mail.erreur() == B_OK && mail.get_status(&status) && status == 1) {
          mail.set_status(2);
          notice.AddRef("refs", member->cache->ref);
          notice.AddInt32("etat", 0);
        }
      }
      j++;
    }
    i = std::max(i + 1, j);
  }
  if (!notice.IsEmpty())
    maj_fenetre_mail_rapport(&notice);
}
