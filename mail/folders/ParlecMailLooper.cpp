// The incoming-mail looper.
#include "ParlecMailLooper.h"

#include <cstdio>

#include "Autolock.h"
#include "Message.h"
#include "ParlecDataCache.h"
#include "ParlecHierarchieList.h"
#include "ParlecMail.h"

ParlecMailLooper* looper_mail = nullptr;
BLooper* looper_filtres = nullptr;

ParlecMailLooper::ParlecMailLooper() : BLooper("ParlecMailLooper", 10, 100)
{
  Run();
}

void ParlecMailLooper::MessageReceived(BMessage* message)
{
  if (message->what != kParlecMailArrived) {
    BLooper::MessageReceived(message);
    return;
  }
  entry_ref ref;
  int32 index_header;
  if (message->FindRef("ref", &ref) != B_OK || message->FindInt32("index_header", &index_header) != B_OK)
    return;
  traitement_mail(&ref, index_header);
}

entry_ref parlec_finish_message(const entry_ref* ref, int32 index_header, FolderData* folder, bool* finished)
{
  if (finished != nullptr)
    *finished = false;
  ParlecMail mail(ref);
  mail.preload_cache(nullptr);
  // Reads the header lines into the attributes and the parts into the
  // parse cache; a header length given by the caller is the one stored.
  mail.re_parse(true);
  if (index_header >= 0)
    mail.set_header(index_header);
  int32 status = 0;
  if (mail.get_status(&status) && status == 10)
    mail.set_status(1);
  mail.flush_cache();
  // The rename to the subject comes last: it shows the message, so it must
  // find every field written. A message whose fields did not all reach the
  // disk (a full disk) keeps its name and is not listed; the fetched mail's
  // next start finishes it again.
  if (mail.erreur() != B_OK || mail.write_error() != B_OK) {
    fprintf(stderr, "Parlec: the fields of the message %s could not be written\n", ref->name);
    return mail.GetRef();
  }
  String subject;
  mail.get_subject(&subject);
  mail.rename(subject.Text());
  entry_ref location = mail.GetRef();
  auto* record = new ParlecDataCache;
  mail.remplit_cache(record);
  record->comptage_dest = 1;
  if (folder == nullptr && liste_hierarchique != nullptr) {
    BAutolock lock(liste_hierarchique->Locker());
    folder = static_cast<FolderData*>(liste_hierarchique->recherche_item_full("in"));
  }
  if (folder == nullptr || !folder->ajouter(record))
    delete record;
  if (finished != nullptr)
    *finished = true;
  return location;
}

void ParlecMailLooper::traitement_mail(entry_ref* ref, int32 index_header)
{
  bool finished = false;
  entry_ref location = parlec_finish_message(ref, index_header, nullptr, &finished);
  if (finished && looper_filtres != nullptr) {
    BMessage report(kParlecMailReceived);
    report.AddRef("ref", &location);
    report.AddInt32("affiche", 1);
    report.AddBool("reception", true);
    report.AddInt32("manual", 0);
    looper_filtres->PostMessage(&report);
  }
}

void ParlecMailLooper::safe_quit()
{
  Lock();
  QuitRequested();
  Quit();
}
