// The message list's composing commands: a new message (plain, from a
// stationery, to a favourite contact), replies, forwards and redirects of
// the selected messages with the passage selected in the preview quoted,
// and resending a pending, sent or draft message.
#include <stdio.h>

#include <string>
#include <vector>

#include "AdressesList.h"
#include "Adresse.h"
#include "Directory.h"
#include "FavoriteList.h"
#include "FolderData.h"
#include "Message.h"
#include "ParlecArchive.h"
#include "ParlecDataCache.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecListOpeners.h"
#include "ParlecMail.h"
#include "ParlecMultiList.h"
#include "ParlecMultiListItem.h"
#include "ParlecPreviewTextView.h"
#include "ParlecSignatures.h"
#include "Window.h"

namespace {

// Turns the composing commands into requests and hands each to the composer through
// parlec_list_openers, the one way out to a window here. MessageCompose first serves the commands
// that need no source message, then checks the stationery or contact once, and last builds a fresh
// request for every row that SelectedRows returns. Requests carry pointers to refs owned by rows,
// stationery records or local variables, so those must stay alive during the call. An address is
// posted to the window after it has been opened.
BWindow* OpenWriter(const ParlecComposerRequest& request)
{
  return parlec_list_openers.open_writer(request);
}

// The address of the favourite contact at "index"; false when the message
// has no index or the contact cannot be found.
bool FavoriteAddress(BMessage* message, std::string* email)
{
  int32 index = 0;
  if (message->FindInt32("index", &index) != B_OK || liste_favorite == nullptr ||
      liste_adresse == nullptr)
    return false;
  // The index leads to a nickname in the favourites, and the nickname to a contact in the address
  // book, so a favourite with no matching contact fails here.
  const std::string name = liste_favorite->NicknameAt(index);
  const int32 position = liste_adresse->recherche_people(name.c_str(), true);
  Adresse* contact = position >= 0 ? liste_adresse->Item(position) : nullptr;
  if (contact == nullptr)
    return false;
  // A contact without an address still counts as found: the result is true with an empty string,
  // and PostAddress then sends its message without the "email" field.
  const char* address = contact->email(-1);
  *email = address != nullptr ? address : "";
  return true;
}

void PostAddress(BWindow* window, const std::string& email)
{
  if (window == nullptr)
    return;
  BMessage add('ajod');
  if (!email.empty())
    add.AddString("email", email.c_str());
  window->PostMessage(&add);
}

// The stationery file at "index", or null.
entry_ref* StationeryAt(BMessage* message)
{
  int32 index = -1;
  if (message->FindInt32("index", &index) != B_OK || index < 0)
    return nullptr;
  // The ref returned belongs to the stationery record, so callers must not delete it.
  StationeryData* data = get_stationery(index);
  return data != nullptr ? data->reference : nullptr;
}

}  // namespace

// Gives the passage to quote, or -1 and -1 when the preview is closed, has no text view or has
// nothing selected. An empty selection, such as 40 to 40, is a mere cursor and is turned into -1
// as well.
void ParlecMultiList::QuotedRange(int32* start, int32* end)
{
  *start = *end = -1;
  ParlecPreviewTextView* text = PreviewText();
  if (text == nullptr || !PreviewOpen())
    return;
  text->GetSelection(start, end);
  if (*start == *end) {
    *start = *end = -1;
    return;
  }
  ajuste_selection(start, end);
}

// Collects the selected rows from top to bottom, plus the current row even when it is not marked
// as selected. Rows without a message file are left out, so callers may use row->cache->ref
// unchecked. The pointers stay the list's.
std::vector<ParlecMultiListItem*> ParlecMultiList::SelectedRows()
{
  std::vector<ParlecMultiListItem*> rows;
  const int32 count = CountItems();
  const int32 current = FullCurrentSelection();
  for (int32 i = 0; i < count; i++) {
    ParlecMultiListItem* row = ItemAt(i);
    if (row == nullptr || (!FullIsItemSelected(i) && i != current))
      continue;
    if (row->cache != nullptr && row->cache->ref != nullptr)
      rows.push_back(row);
  }
  return rows;
}

// Copies the message into the outbox folder, adds a record of the copy to the "out" folder, tells
// the windows and opens the copy in the composer; the source stays as it is. The row must have a
// ref, which SelectedRows ensures. Messages with a status other than 3, 4 or 7 are passed over
// silently.
void ParlecMultiList::Resend(ParlecMultiListItem* row)
{
  ParlecMail source(row->cache->ref);
  int32 status = 0;
  if (source.erreur() != B_OK || !source.get_status(&status))
    return;
  if (status != 3 && status != 4 && status != 7)
    return;
  String subject;
  if (!source.get_subject(&subject))
    subject = "";
  // Declared outside the block so that the ref outlives the mail object, which is gone before the
  // windows and the composer are told of the new file.
  entry_ref made;
  {
    ParlecMail copy(dossier_outbox, subject.Text());
    if (copy.erreur() != B_OK)
      return;
    copy.duplicate(&source, true);
    auto* record = new ParlecDataCache;
    copy.remplit_cache(record);
    // Adds up the six recipient lists: two To addresses, one Cc and one Bcc group give 4.
    record->comptage_dest = copy.compte_to() + copy.compte_cc() + copy.compte_bcc() +
                            copy.compte_group_to() + copy.compte_group_cc() +
                            copy.compte_group_bcc();
    FolderData* out = liste_hierarchique != nullptr
                          ? static_cast<FolderData*>(liste_hierarchique->recherche_item_full("out"))
                          : nullptr;
    // The record belongs to the folder once `ajouter` accepts it. It is deleted here only when
    // there is no folder or it refuses.
    if (out == nullptr || !out->ajouter(record))
      delete record;
    made = copy.GetRef();
  }
  maj_fenetre_mail(made, 1);
  ParlecComposerRequest request;
  request.existing = true;
  // Points at a local variable that ends with this method, so the ref is valid only during the
  // OpenWriter call.
  request.message = &made;
  OpenWriter(request);
}

void ParlecMultiList::MessageCompose(BMessage* message)
{
  const uint32 code = message->what;
  if (code == 'amai') {
    int8 kind = 0;
    ParlecComposerRequest request;
    // The sender's "type_list" wins over the type of this list; in both, 3 means a news message
    // and gives request type 1.
    if (message->FindInt8("type_list", &kind) == B_OK)
      request.type = kind == 3 ? 1 : 0;
    else
      request.type = type == 3 ? 1 : 0;
    // Written from a newsgroup: to that group, through its account.
    if (type == 3 && request.type == 1)
      parlec_list_openers.news_group(this, &request.newsgroup, &request.news_account);
    OpenWriter(request);
    return;
  }
  if (!ask_confirmation())
    return;
  const int8 news = type == 3 ? 1 : 0;
  switch (code) {
    case 'nmwi': {
      entry_ref* stationery = StationeryAt(message);
      if (stationery == nullptr)
        return;
      ParlecComposerRequest request;
      request.stationery = stationery;
      OpenWriter(request);
      return;
    }
    case 'nmto': {
      std::string email;
      if (!FavoriteAddress(message, &email))
        return;
      PostAddress(OpenWriter(ParlecComposerRequest()), email);
      return;
    }
    case 'smaa':
      for (ParlecMultiListItem* row : SelectedRows())
        Resend(row);
      return;
    default: break;
  }
  entry_ref* stationery = nullptr;
  // Checked before the loop, so that a missing stationery opens no window at all rather than
  // failing row by row.
  if (code == 'rmaw' || code == 'rmwa' || code == 'fmaw' || code == 'rdmw') {
    stationery = StationeryAt(message);
    if (stationery == nullptr)
      return;
  }
  std::string email;
  if ((code == 'fmat' || code == 'rdmt') && !FavoriteAddress(message, &email))
    return;
  for (ParlecMultiListItem* row : SelectedRows()) {
    ParlecComposerRequest request;
    QuotedRange(&request.start, &request.end);
    request.message = row->cache->ref;
    request.stationery = stationery;
    switch (code) {
      case 'rmai': case 'rmaa': case 'rmaw': case 'rmwa':
        request.type = news;
        request.mode = 1;
        // The codes 'rmaa' and 'rmwa' differ from 'rmai' and 'rmaw' in this flag alone.
        request.extra = code == 'rmaa' || code == 'rmwa' ? 1 : 0;
        request.threaded = true;
        OpenWriter(request);
        break;
      case 'fmai': case 'fmaw':
        request.mode = 2;
        request.threaded = true;
        OpenWriter(request);
        break;
      case 'fmat':
        request.mode = 2;
        PostAddress(OpenWriter(request), email);
        break;
      case 'rdma': case 'rdmt': case 'rdmw': {
        request.mode = 3;
        entry_ref redirect;
        {
          // The redirected message is built as a file of its own, and its mail object is closed by
          // the end of the block before the composer gets the ref.
          ParlecMail made(dossier_redirect, "redirect");
          if (made.erreur() != B_OK)
            break;  // this row is skipped, the others go on
          made.redirect(row->cache->ref);
          redirect = made.GetRef();
        }
        request.redirect = &redirect;
        BWindow* window = OpenWriter(request);
        if (code == 'rdmt')
          PostAddress(window, email);
        break;
      }
      default: break;
    }
  }
}
