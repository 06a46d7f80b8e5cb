// The message list's preview commands: the delayed preview of the current
// message (fetching an IMAP body or a news article the first time),
// marking as read, opening messages in the viewer or the composer, and the
// preview pane's own commands (showing and hiding it, the character set,
// the header format and Copy).
#include <stdio.h>

#include <string>

#include "AppDefs.h"
#include "Entry.h"
#include "File.h"
#include "InterfaceDefs.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "ParlecArchive.h"
#include "ParlecCharsets.h"
#include "ParlecDataCache.h"
#include "ParlecFolderViews.h"
#include "ParlecGlobals.h"
#include "ParlecIMAP.h"
#include "ParlecListOpeners.h"
#include "ParlecMail.h"
#include "ParlecMultiList.h"
#include "ParlecMultiListItem.h"
#include "ParlecNewsLooper.h"
#include "ParlecPreviewTextView.h"
#include "ParlecTempFiles.h"
#include "ParlecWrappers.h"
#include "PopUpMenu.h"
#include "Preferences.h"
#include "QVBTextView.h"
#include "QVContainer.h"
#include "QVGroupExpander.h"
#include "Window.h"

// Decides what the preview shows and which window a message opens in, fetching missing bodies on
// the way. MessagePreview dispatches the commands; PreviewCurrent handles the delayed display. An
// IMAP body is fetched on the spot by FetchIMAPBody, while a news article is requested from
// news_looper and comes back later through ArticleAnswer. The two halves of a news fetch share
// news_fetching, news_fetch_running and open_when_fetched, which must be set and cleared together.
// The table defined here holds the functions that open windows and reach the IMAP session and news
// folder.
ParlecListOpeners parlec_list_openers;

namespace {

// The header format chosen in the pop-up at the pointer.
BMenuItem* ChooseHeaderFormat(ParlecMultiList* list)
{
  if (list->popup_header_format == nullptr || list->Container() == nullptr)
    return nullptr;
  BPoint where;
  uint32 buttons = 0;
  list->Container()->GetMouse(&where, &buttons, true);
  where = list->Container()->ConvertToScreen(where);
  return list->popup_header_format->Go(where, true, true, false);
}

// Copies the fetched text over the message file's content; on a failed
// write the old content is put back.
bool ReplaceContent(BFile* file, BFile* fetched)
{
  if (file == nullptr)
    return false;
  // The whole old content is kept in memory before the file is cut to zero, since it is the only
  // copy to put back. If it cannot be read in full, the method gives up with the file untouched.
  off_t old_size = 0;
  file->GetSize(&old_size);
  std::string old(static_cast<size_t>(old_size), '\0');
  if (!old.empty() && file->ReadAt(0, &old[0], old.size()) != ssize_t(old.size()))
    return false;
  bool written = file->SetSize(0) == B_OK;
  char buffer[64 * 1024];
  off_t position = 0;
  while (written) {
    // Copies in blocks of 64 KB: 150000 bytes come as 65536, 65536 and 18928, and then a read of 0
    // ends the loop with `written` still true. A negative count is a read error and leads to the
    // restore below, as does a short write.
    ssize_t count = fetched->ReadAt(position, buffer, sizeof buffer);
    if (count < 0)
      written = false;
    if (count <= 0)
      break;
    written = file->WriteAt(position, buffer, size_t(count)) == count;
    position += count;
  }
  if (!written) {
    file->SetSize(0);
    if (!old.empty())
      file->WriteAt(0, old.data(), old.size());
  }
  // Leaves the position at the start, whichever content the file now holds.
  file->Seek(0, SEEK_SET);
  return written;
}

}  // namespace

BMenuItem* (*ParlecMultiList::choose_header_format)(ParlecMultiList*) = ChooseHeaderFormat;

ParlecMultiListItem* ParlecMultiList::CurrentRow()
{
  // The whole-tree selection with the thread-aware ItemAt: a collapsed
  // thread above the selection does not shift the row.
  const int32 current = FullCurrentSelection();
  return current >= 0 ? ItemAt(current) : nullptr;
}

bool ParlecMultiList::PreviewOpen()
{
  return expander != nullptr && expander->Value();
}

ParlecPreviewTextView* ParlecMultiList::PreviewText()
{
  // The cast gives null when the pane holds another kind of text view, so callers need one test
  // for both cases.
  return preview != nullptr ? dynamic_cast<ParlecPreviewTextView*>(preview->text()) : nullptr;
}

void ParlecMultiList::SelectPreviewText(bool all)
{
  ParlecPreviewTextView* text = PreviewText();
  if (text == nullptr)
    return;
  if (all)
    text->Select(0, text->TextLength());
  else
    text->Select(-1, -1);
}

int32 ParlecMultiList::PreviewHeaderLength()
{
  ParlecPreviewTextView* text = PreviewText();
  return text != nullptr ? text->displayed_header_length : 0;
}

void ParlecMultiList::UpdatePreviewScrollBar()
{
  ParlecPreviewTextView* text = PreviewText();
  if (text != nullptr && text->host_gadget != nullptr)
    text->host_gadget->UpdateScrollBar();
}

bool ParlecMultiList::PreviewShows(const entry_ref* ref)
{
  ParlecPreviewTextView* text = PreviewText();
  // Compares the refs by value, since the row and the text view may hold separate objects for the
  // same file.
  return text != nullptr && text->ref() != nullptr && ref != nullptr && *text->ref() == *ref;
}

// Moves a message from status 1 to 2 and leaves the others alone, so a replied or sent message
// does not lose its status. The file is changed first, then the windows and the folder are told. A
// status that cannot be read counts as 1.
void ParlecMultiList::MarkAsRead(ParlecMail* mail, entry_ref* ref)
{
  int32 status = 1;
  if (!mail->get_status(&status))
    status = 1;
  if (status != 1)
    return;
  mail->set_status(2);
  maj_fenetre_mail(*ref, 0);
  update_dossier(ref, -1, true);
}

// Stores the negative selection as the previewed index, turns the buttons off and empties the pane
// if it is open.
void ParlecMultiList::NoSelection()
{
  index_preview = CurrentSelection();
  boutons_selection(false);
  if (preview != nullptr && PreviewOpen())
    preview->clear(true);
}

// Returns true only when the complete body has replaced the stored header. On failure the mail is
// left as it was and its loaded flag is not set, so a later preview tries again.
bool ParlecMultiList::FetchIMAPBody(ParlecMultiListItem* row, ParlecMail* mail)
{
  ParlecIMAP* session = parlec_list_openers.imap_session(this);
  if (session == nullptr)
    return false;
  // The body comes into a temporary file and replaces the stored header
  // only once the whole message arrived: a refused fetch keeps the header.
  std::string folder;
  std::string path;
  if (!parlec_private_temp_folder(&folder) ||
      !parlec_create_exclusive(folder, "Parlec_imap.tmp", &path)) {
    return false;
  }
  bool loaded = false;
  {
    entry_ref temp_ref;
    if (get_ref_for_path(path.c_str(), &temp_ref) == B_OK) {
      ParlecMail fetched(&temp_ref);
      if (fetched.erreur() == B_OK && fetched.get_bfile() != nullptr) {
        // Empties the temporary file and goes back to its start before the session writes the
        // message into it.
        fetched.get_bfile()->SetSize(0);
        fetched.get_bfile()->Seek(0, SEEK_SET);
        // The row's number is the message's unique id in its mailbox.
        loaded = session->uid_content(static_cast<uint32>(row->number), &fetched) &&
                 ReplaceContent(mail->get_bfile(), fetched.get_bfile());
      }
    }
  }
  // Runs after a failed fetch too, and after the block above has ended the mail object that used
  // the file.
  BEntry(path.c_str()).Remove();
  if (!loaded)
    return false;
  // The mail was parsed when it held just the header, so it is parsed again before the flag and
  // the row are updated.
  mail->re_parse(true);
  mail->set_content_loaded(1);
  row->mise_a_jour(nullptr, -1);
  return true;
}

// Serves 'nclk' for news, 'iclk' for IMAP and 'carc' for the rest. The news branch returns early
// and may leave the display to ArticleAnswer; the other two load and show the message within this
// call.
void ParlecMultiList::PreviewCurrent(uint32 code)
{
  if (CurrentSelection() < 0) {
    NoSelection();
    return;
  }
  if (code == 'nclk') {
    for (int32 i : {kView, kReply, kForward, kRedirect, kFile, kSave, kTextAddOn, kHeaderFormat})
      if (boutons[i] != nullptr)
        boutons[i]->active(true);
    // A news article cannot be deleted from the list, so this button goes off while the others go
    // on; BatchCommand refuses 'dmai' for lists of type 3 as well.
    if (boutons[kDelete] != nullptr)
      boutons[kDelete]->active(false);
  } else {
    boutons_selection(true);
  }
  index_preview = FullCurrentSelection();
  ParlecMultiListItem* row = CurrentRow();
  if (row == nullptr || row->cache == nullptr || row->cache->ref == nullptr)
    return;
  entry_ref* ref = row->cache->ref;
  if (code == 'nclk') {
    if (!PreviewOpen() || preview == nullptr)
      return;
    // An article already on display is neither loaded nor requested again.
    if (PreviewShows(ref))
      return;
    bool reload = true;
    // With news_offline set nothing is requested and whatever the file holds is shown.
    if (preferences == nullptr || preferences->news_offline == 0) {
      ParlecMail mail(ref);
      int8 loaded = 1;
      if (!mail.get_content_loaded(&loaded))
        loaded = 1;
      const bool control = (modifiers() & B_CONTROL_KEY) != 0;
      // The Control key asks for the article again even when its content is already there.
      if (loaded == 0 || control) {
        void* folder = parlec_list_openers.news_folder(this);
        if (folder != nullptr && news_looper != nullptr) {
          // One request per article: the preview's timer and a double
          // click may both ask for the same one.
          if (!news_fetch_running || !(news_fetching == *ref)) {
            news_looper->target = fenetre_Parlec;
            BMessage request(kParlecNewsLoadArticle);
            request.AddPointer("pointer_folder", folder);
            request.AddRef("refs", ref);
            news_looper->PostMessage(&request);
            news_fetching = *ref;
            news_fetch_running = true;
          }
          // The pane is not refreshed now: ArticleAnswer does it when the answer arrives, whether
          // or not this call sent the request.
          reload = false;
        }
      }
      row->cache->content_loaded = 1;
      row->content_loaded = 1;
    }
    // Reached when offline, when the article is already loaded, or when there is no folder or news
    // looper to ask.
    if (reload) {
      preview->reload(ref, uint32(-1), false);
      UpdatePreviewScrollBar();
    }
    return;
  }
  if (expander == nullptr)
    return;
  ParlecMail mail(ref);
  if (PreviewOpen() && preview != nullptr) {
    if (!PreviewShows(ref)) {
      // The fetch comes before the reload so that the new body is what gets shown. Its result is
      // not needed: after a failure the reload shows the stored header.
      if (code == 'iclk') {
        int8 loaded = 1;
        if (mail.get_content_loaded(&loaded) && loaded == 0)
          FetchIMAPBody(row, &mail);
      }
      preview->reload(ref, uint32(-1), false);
      UpdatePreviewScrollBar();
    }
    // The preference is on at 0, not at 1. Marking is outside the test for a message already
    // shown, so it also happens when no reload was needed.
    if (preferences != nullptr && preferences->mark_mail_as_read == 0 &&
        mail.get_direction() == 1)
      MarkAsRead(&mail, ref);
  }
}

// Ends the pending fetch first and only then looks at the preview, so a waiting viewer opens even
// if the pane is closed or another row has become current.
void ParlecMultiList::ArticleAnswer(BMessage* message)
{
  index_preview = FullCurrentSelection();
  ParlecMultiListItem* row = CurrentRow();
  entry_ref answered;
  if (message->FindRef("refs", &answered) != B_OK)
    return;
  // The fetch asked for is over: a viewer waiting for it opens on what
  // came (the whole article, or the header alone after a failure).
  if (news_fetch_running && answered == news_fetching) {
    news_fetch_running = false;
    if (open_when_fetched)
      parlec_list_openers.start_viewer(answered, this);
    open_when_fetched = false;
  }
  if (expander == nullptr)
    return;
  // The selection may have moved on during the fetch; a late answer must not replace the message
  // now on display.
  if (row == nullptr || row->cache == nullptr || row->cache->ref == nullptr ||
      !(answered == *row->cache->ref))
    return;
  if (!PreviewOpen() || preview == nullptr)
    return;
  row->mise_a_jour(nullptr, -1);
  if (message->what == kParlecNewsArticleLoaded)
    preview->reload(row->cache->ref, uint32(-1), false);
  else
    preview->reload(nullptr, uint32(-1), true);
  UpdatePreviewScrollBar();
}

// Messages whose `sens` is 1 go to the viewer and the others to the composer, where `kind` becomes
// the request's type. A row without a file is ignored.
void ParlecMultiList::OpenRow(ParlecMultiListItem* row, int8 kind)
{
  if (row == nullptr || row->cache == nullptr || row->cache->ref == nullptr)
    return;
  const entry_ref& ref = *row->cache->ref;
  if (row->cache->sens == 1) {
    parlec_list_openers.start_viewer(ref, this);
    return;
  }
  // A message already being written is brought to the front, so that the same file is not opened
  // in two composers.
  BWindow* open = parlec_list_openers.find_writer(ref);
  if (open != nullptr) {
    open->Activate(true);
    return;
  }
  ParlecComposerRequest request;
  request.type = kind;
  request.existing = true;
  request.message = &ref;
  parlec_list_openers.open_writer(request);
}

void ParlecMultiList::MessagePreview(BMessage* message)
{
  switch (message->what) {
    case 'carc': case 'iclk': case 'nclk':
      PreviewCurrent(message->what);
      return;
    case 'nlcr': case 'nler':
      ArticleAnswer(message);
      return;
    case 'mard': {
      ParlecMultiListItem* row = CurrentRow();
      if (row == nullptr || row->cache == nullptr || row->cache->ref == nullptr)
        return;
      ParlecMail mail(row->cache->ref);
      if (mail.erreur() == B_OK)
        MarkAsRead(&mail, row->cache->ref);
      return;
    }
    case 'sfar': {
      if (!ask_confirmation())
        return;
      if (CurrentSelection() < 0) {
        boutons_selection(false);
        return;
      }
      ParlecMultiListItem* row = CurrentRow();
      if (row == nullptr || row->cache == nullptr || row->cache->ref == nullptr)
        return;
      // Read in a block of its own so that the mail object is gone before a window opens on the
      // same file.
      int8 location = 0;
      {
        ParlecMail mail(row->cache->ref);
        location = mail.get_location();
      }
      OpenRow(row, location != 0 ? 1 : 0);
      return;
    }
    case 'isel': {
      if (CurrentSelection() < 0)
        return;
      ParlecMultiListItem* row = CurrentRow();
      if (row == nullptr || row->cache == nullptr || row->cache->ref == nullptr)
        return;
      // Only a message whose body is present is opened; this command does not start a fetch.
      if (ContentLoaded(row))
        OpenRow(row, 0);
      return;
    }
    case 'nsel': {
      ParlecMultiListItem* row = CurrentRow();
      if (row == nullptr || row->cache == nullptr || row->cache->ref == nullptr || !ask_confirmation())
        return;
      // The article is fetched once: with the preview open the preview's
      // fetch serves the viewer too, which opens when it is over.
      PreviewCurrent('nclk');
      // The viewer waits only if the running fetch is for this very article. Otherwise it opens at
      // once on what the file holds, for example when the preview is closed and no request was
      // made.
      if (news_fetch_running && news_fetching == *row->cache->ref)
        open_when_fetched = true;
      else
        parlec_list_openers.start_viewer(*row->cache->ref, this);
      return;
    }
    case 'vmai': {
      if (!ask_confirmation())
        return;
      const int32 count = CountItems();
      const int32 current = FullCurrentSelection();
      for (int32 i = 0; i < count; i++) {
        ParlecMultiListItem* row = ItemAt(i);
        if (row == nullptr || (!FullIsItemSelected(i) && i != current))
          continue;
        // A list of type 1 skips the content check; in other lists rows that still lack their body
        // are passed over and the rest are opened.
        if (type == 1 || ContentLoaded(row))
          OpenRow(row, 0);
      }
      return;
    }
    case 'expp': {
      bool value = false;
      // "Value" has to be present, but the state acted on is the expander's own, read by
      // PreviewOpen below.
      if (message->FindBool("Value", &value) != B_OK || expander == nullptr ||
          preview == nullptr || FullCurrentSelection() < 0)
        return;
      ParlecMultiListItem* row = CurrentRow();
      if (PreviewOpen()) {
        if (row != nullptr && row->cache != nullptr)
          preview->reload(row->cache->ref, uint32(-1), false);
      } else {
        preview->clear(true);
      }
      UpdatePreviewScrollBar();
      return;
    }
    case 'chen': {
      int32 index = 0;
      if (FullCurrentSelection() < 0 || message->FindInt32("index", &index) != B_OK)
        return;
      // The chosen character set applies to this reload alone. It is not stored here, and the
      // other reloads pass uint32(-1) in its place.
      const uint32 set = text_charset_v2(index);
      ParlecMultiListItem* row = CurrentRow();
      if (PreviewOpen() && preview != nullptr && row != nullptr && row->cache != nullptr)
        preview->reload(row->cache->ref, set, false);
      return;
    }
    case 'chhf': {
      ParlecPreviewTextView* text = PreviewText();
      if (preview == nullptr || text == nullptr || FullCurrentSelection() < 0 ||
          popup_header_format == nullptr)
        return;
      // Marks the format now in use before the pop-up opens: a header length of 0 marks the second
      // item, anything else the first.
      BMenuItem* mark = popup_header_format->ItemAt(text->displayed_header_length == 0 ? 1 : 0);
      if (mark != nullptr)
        mark->SetMarked(true);
      BMenuItem* chosen = choose_header_format(this);
      // Looked up after the pop-up has closed, so the choice applies to the row that is current
      // then.
      ParlecMultiListItem* row = CurrentRow();
      if (row == nullptr || row->cache == nullptr || chosen == nullptr ||
          chosen->Message() == nullptr)
        return;
      if (chosen->Message()->what == 'hfal')
        text->reload(row->cache->ref, uint32(-1), 1);
      else if (chosen->Message()->what == 'hfnl')
        text->reload(row->cache->ref, uint32(-1), 0);
      return;
    }
    case 'COPY': {
      ParlecPreviewTextView* text = PreviewText();
      // Posted to the text view's own looper with the view as handler, so the view does the
      // copying in its window's thread. A view that is not attached has no looper and the command
      // is dropped.
      if (preview != nullptr && text != nullptr && text->Looper() != nullptr)
        text->Looper()->PostMessage(message, text);
      return;
    }
    default: return;
  }
}

// Opens the message file to read its flag, so the row must have a cache and a ref. A flag that
// cannot be read counts as loaded, which lets messages without one be opened.
bool ParlecMultiList::ContentLoaded(ParlecMultiListItem* row)
{
  ParlecMail mail(row->cache->ref);
  int8 loaded = 1;
  if (!mail.get_content_loaded(&loaded))
    loaded = 1;
  return loaded != 0;
}
