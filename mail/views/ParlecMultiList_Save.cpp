// The message list's commands that save the selected messages as text,
// make a filter from them and run a text add-on on the preview.
#include <stdio.h>

#include <string>

#include "Directory.h"
#include "File.h"
#include "FilePanel.h"
#include "List.h"
#include "Looper.h"
#include "MenuItem.h"
#include "Message.h"
#include "Messenger.h"
#include "NodeInfo.h"
#include "ParlecAddOn.h"
#include "ParlecAddOnLists.h"
#include "ParlecAddOnTextView.h"
#include "ParlecDataCache.h"
#include "ParlecGlobals.h"
#include "ParlecListOpeners.h"
#include "ParlecMail.h"
#include "ParlecMultiList.h"
#include "ParlecMultiListItem.h"
#include "ParlecPreviewTextView.h"
#include "ParlecPrint.h"
#include "PopUpMenu.h"
#include "Preferences.h"
#include "QVAlert.h"
#include "QVContainer.h"
#include "QVLocale.h"
#include "Window.h"

namespace {

// The text add-on chosen in the add-ons' pop-up at the pointer.
BMenuItem* ChooseTextAddOn(ParlecMultiList* list)
{
  if (liste_text_addons == nullptr || list->Container() == nullptr)
    return nullptr;
  // GetMouse gives the pointer in the container's own coordinates, while Go expects screen
  // coordinates, hence the conversion before the menu opens.
  BPoint where;
  uint32 buttons = 0;
  list->Container()->GetMouse(&where, &buttons, true);
  where = list->Container()->ConvertToScreen(where);
  liste_text_addons->construit_menu(1);
  if (liste_text_addons->popup_menu == nullptr)
    return nullptr;
  // The last argument, async, is false, so Go returns only when the menu has closed, with the
  // chosen item or null if nothing was picked.
  return liste_text_addons->popup_menu->Go(where, true, true, false);
}

void SaveFailed(const std::string& name)
{
  std::string text = "The file \"" + name + "\" could not be written.";
  QVAlert* alert = new QVAlert(text.c_str(), qv_locale_string(1, "OK"), nullptr, nullptr, nullptr,
                               nullptr);
  alert->Go();
}

// Appends each recipient of a list read by the message as a field value;
// the list's strings are freed.
void AddAll(BMessage* message, const char* field, BList* list, bool read)
{
  for (int32 i = 0; i < list->CountItems(); i++) {
    auto* text = static_cast<String*>(list->ItemAt(i));
    // When the read failed nothing is added to the message, but the loop still runs so that
    // strings already in the list are freed.
    if (read && text != nullptr)
      message->AddString(field, text->Text());
    delete text;
  }
  // BList does not own its items, so the pointers just deleted must be dropped. This also lets
  // 'mkfi' use the same list for "to" and then for "cc".
  list->MakeEmpty();
}

}  // namespace

// The 'adte' command calls through this pointer, so another function with the same signature can
// supply the item without opening a menu.
BMenuItem* (*ParlecMultiList::choose_text_addon)(ParlecMultiList*) = ChooseTextAddOn;

// Handles the 'ravm' answer of the panel opened by 'savm'. Several selected rows go one after
// another into a single file created here, while a single row is written by the mail itself under
// the typed name. An answer without both a directory and a name only frees the panel.
void ParlecMultiList::SaveSelected(BMessage* message)
{
  entry_ref directory;
  const char* typed = nullptr;
  if (message->FindRef("directory", &directory) != B_OK ||
      message->FindString("name", &typed) != B_OK || typed == nullptr) {
    delete save_panel;
    save_panel = nullptr;
    return;
  }
  delete save_panel;
  // The pointer is reset because 'savm' deletes save_panel again before it makes a new one.
  save_panel = nullptr;
  const std::string name = typed;
  if (CountSelectedItems() > 1) {
    String file_name(name.c_str());
    file_name.nettoyage_nom_fichier();
    BDirectory folder(&directory);
    // B_ERASE_FILE empties an existing file of that name at once, so its old content is gone even
    // if a later save fails.
    BFile out(&folder, file_name.Text(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
    bool written = folder.InitCheck() == B_OK && out.InitCheck() == B_OK;
    for (ParlecMultiListItem* row : SelectedRows()) {
      // The first failure ends the loop: if the second of three messages fails, the third is not
      // tried and the file keeps what was written before.
      if (!written)
        break;
      ParlecMail mail(row->cache->ref);
      written = mail.erreur() == B_OK && mail.save(&out);
    }
    // The type is set whenever the file could be opened, even if a message then failed, since the
    // partial file stays on disk.
    if (out.InitCheck() == B_OK) {
      BNodeInfo info(&out);
      info.SetType("text/plain");
    }
    if (!written)
      SaveFailed(file_name.Text());
    return;
  }
  ParlecMultiListItem* row = CurrentRow();
  if (row == nullptr || row->cache == nullptr || row->cache->ref == nullptr)
    return;
  ParlecMail mail(row->cache->ref);
  if (mail.erreur() != B_OK || !mail.save(directory, name.c_str()))
    SaveFailed(name);
}

// Both callers check the pane, the item's add-on and the row's record with its ref beforehand,
// because all of them are used here without a test.
void ParlecMultiList::RunTextAddOn(TextAddOnItem* item, ParlecMultiListItem* row)
{
  ParlecPreviewTextView* text = PreviewText();
  const uint32 set = preferences != nullptr ? uint32(preferences->text_charset) : 0;
  auto* facade = new ParlecAddOnTextView(item, text, set, row->cache->ref);
  // The pane owns the facade: it frees it when it shows another message.
  text->keep_facade(facade);
  // A returned looper is registered with the pane, which quits its loopers before it frees the
  // facades they work on. A null result means there is nothing to register.
  BLooper* looper = item->addon->Process(facade, &item->settings);
  if (looper != nullptr)
    text->AddLooper(looper);
}

void ParlecMultiList::MessageSave(BMessage* message)
{
  switch (message->what) {
    case 'savm': {
      delete save_panel;
      BMessage answer('ravm');
      save_panel = new BFilePanel(B_SAVE_PANEL, nullptr, nullptr, 0, false, &answer, nullptr,
                                  false, true);
      ParlecMultiListItem* row = CurrentRow();
      if (row == nullptr || row->cache == nullptr || row->cache->ref == nullptr)
        return;
      {
        ParlecMail mail(row->cache->ref);
        String subject;
        // A missing or empty subject falls back to "my email". The inner block destroys the mail
        // object before the panel is shown.
        if (mail.get_subject(&subject) && subject.Length() > 0) {
          subject.nettoyage_nom_fichier();
          save_panel->SetSaveText(subject.Text());
        } else {
          save_panel->SetSaveText("my email");
        }
      }
      // The panel was created without a target, so it is pointed at this list here. That is what
      // brings 'ravm' back to SaveSelected.
      BMessenger self(this);
      if (self.IsValid())
        save_panel->SetTarget(self);
      save_panel->Show();
      return;
    }
    case 'ravm': SaveSelected(message); return;
    case 'prse': printer.PageSetup("mail list"); return;
    case 'prin': {
      if (FullCurrentSelection() < 0)
        return;
      // The preview's character set while the pane is open, else the
      // preference's.
      ParlecPreviewTextView* text = PreviewText();
      const uint32 set = PreviewOpen() && text != nullptr
                             ? text->charset
                             : (preferences != nullptr ? uint32(preferences->text_charset) : 0);
      for (ParlecMultiListItem* row : SelectedRows())
        if (row->cache != nullptr && row->cache->ref != nullptr)
          printer.PrintMail(row->cache->ref, "mail list", set);
      return;
    }
    case 'mkfi': {
      if (!ask_confirmation() || CountSelectedItems() <= 0)
        return;
      BWindow* editor =
          parlec_list_openers.open_filter_editor();
      BMessage fields('mkfi');
      // "nb" counts the selected rows, not the values that follow. With three rows of which one
      // cannot be opened, "nb" is 3 but "subject" holds at most two values, and "to" may hold
      // more, as a mail can have several recipients. Each field has its own count.
      fields.AddInt32("nb", CountSelectedItems());
      for (ParlecMultiListItem* row : SelectedRows()) {
        ParlecMail mail(row->cache->ref);
        if (mail.erreur() != B_OK)
          continue;
        String value;
        if (mail.get_account(&value))
          fields.AddString("account", value.Text());
        if (mail.get_subject(&value))
          fields.AddString("subject", value.Text());
        if (mail.get_from(&value, true))
          fields.AddString("from", value.Text());
        BList list;
        if (mail.compte_to() > 0) {
          bool read = mail.get_to(&list, false, true);
          AddAll(&fields, "to", &list, read);
        }
        if (mail.compte_cc() > 0) {
          bool read = mail.get_cc(&list, false, true);
          AddAll(&fields, "cc", &list, read);
        }
      }
      // The editor was opened before the mails were read and gets all the fields in one message.
      // PostMessage copies it, so the local object may go out of scope.
      if (editor != nullptr)
        editor->PostMessage(&fields);
      return;
    }
    case 'adte': {
      ParlecPreviewTextView* text = PreviewText();
      if (text == nullptr || FullCurrentSelection() < 0 || liste_text_addons == nullptr)
        return;
      BMenuItem* chosen = choose_text_addon(this);
      if (chosen == nullptr)
        return;
      // The menu item serves only for its label, which is the key to the add-on's entry in the
      // list.
      TextAddOnItem* item = liste_text_addons->recherche_item(chosen->Label());
      if (item == nullptr || item->addon == nullptr)
        return;
      ParlecMultiListItem* row = CurrentRow();
      if (row == nullptr || row->cache == nullptr || row->cache->ref == nullptr)
        return;
      int32 start = 0;
      int32 end = 0;
      // The user's selection is noted before the add-on runs, because the marking and parsing
      // below start from an empty selection. It is put back at the end.
      text->GetSelection(&start, &end);
      RunTextAddOn(item, row);
      text->Select(0, 0);
      text->marque_reply();
      text->parse_hyper_links();
      text->parse_addresses();
      text->Select(start, end);
      return;
    }
    // Runs an add-on named in the message instead of one picked from the menu, and only while the
    // preview is open. A missing name leaves the pointer null, so no item is found and nothing
    // runs.
    case 'sead': {
      ParlecPreviewTextView* text = PreviewText();
      if (FullCurrentSelection() < 0 || !message->HasInt32("index") || text == nullptr)
        return;
      ParlecMultiListItem* row = CurrentRow();
      if (row == nullptr || row->cache == nullptr || row->cache->ref == nullptr || !PreviewOpen())
        return;
      const char* name = nullptr;
      message->FindString("name", &name);
      TextAddOnItem* item =
          liste_text_addons != nullptr && name != nullptr ? liste_text_addons->recherche_item(name)
                                                          : nullptr;
      if (item == nullptr || item->addon == nullptr) {
        return;
      }
      RunTextAddOn(item, row);
      // The text is made editable for the marking and parsing, then read-only again, as reload
      // does.
      text->MakeEditable(true);
      text->Select(0, 0);
      text->marque_reply();
      text->clear_hyper_links();
      text->parse_hyper_links();
      text->parse_addresses();
      text->MakeEditable(false);
      return;
    }
    default: return;
  }
}
