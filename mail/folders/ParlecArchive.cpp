// Moving and copying message files; column layouts of folders.
#include "ParlecArchive.h"

#include <cstdio>
#include <string>

#include "Autolock.h"
#include "Directory.h"
#include "Message.h"
#include "ParlecEntry.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecMail.h"
#include "ParlecNode.h"

ParlecArchive archiveur;
ParlecService<void(const entry_ref& ref, int32 etat)> maj_fenetre_mail{"maj_fenetre_mail"};

namespace {

// The destination path: one the folder tree knows, else "in".
std::string Destination(const char* folder)
{
  if (folder != nullptr && liste_hierarchique != nullptr && liste_hierarchique->recherche_full(folder) >= 0)
    return folder;
  return "in";
}

BDirectory MailFolder()
{
  if (dossier_files.InitCheck() == B_OK)
    return dossier_files;
  return BDirectory("/boot/home/mail");
}

void Report(BMessage* batch, const entry_ref& ref, int32 etat)
{
  if (batch != nullptr) {
    batch->AddRef("refs", &ref);
    batch->AddInt32("etat", etat);
  } else {
    maj_fenetre_mail(ref, etat);
  }
}

int32 StatusOf(ParlecMail* message)
{
  int32 status = 1;
  if (!message->get_status(&status))
    status = 1;
  return status;
}

}  // namespace

ParlecService<void()> update_dossier_redraw{"update_dossier_redraw"};

void update_dossier(entry_ref* ref, int32 delta, bool redraw)
{
  if (liste_hierarchique == nullptr || ref == nullptr || delta == 0)
    return;
  // The message's status decides whether it counts: an unreadable one is
  // taken as new.
  int32 status = 1;
  {
    ParlecMail mail(ref);
    if (mail.erreur() != B_OK || !mail.get_status(&status))
      status = 1;
  }
  bool changed = false;
  {
    BAutolock lock(liste_hierarchique->Locker());
    FolderData* folder = liste_hierarchique->mail_folder(ref);
    if (folder == nullptr) {
      return;
    }
    if (delta == 1) {
      if (status == 1) {
        folder->non_lu++;
        changed = true;
      }
    } else if ((status == 1 || status == 2) && folder->non_lu >= 1) {
      folder->non_lu--;
      changed = true;
    }
    if (changed)
      folder->modifie = true;
    liste_hierarchique->mise_a_jour_dossier(folder);
  }
  if (changed && redraw)
    update_dossier_redraw();
}

entry_ref* ParlecArchive::archive_vers(entry_ref ref, const char* folder, bool remove_row, bool add_row,
                                       BMessage* batch, bool redraw, bool reception)
{
  std::string destination = Destination(folder);
  ParlecEntry entry(&ref);
  String current;
  entry.GetMailPath(&current, false);
  if (destination == current.Text())
    return nullptr;
  int32 status;
  {
    ParlecMail message(&ref);
    if (message.erreur() != B_OK)
      return nullptr;
    status = StatusOf(&message);
  }
  // The destination is opened first: when it cannot be, nothing changes.
  BDirectory mail = MailFolder();
  BDirectory target(&mail, destination.c_str());
  if (target.InitCheck() != B_OK) {
    return nullptr;
  }
  if ((!reception && status == 1) || (reception && current != "in"))
    update_dossier(&ref, -1, redraw);
  if (remove_row)
    Report(batch, ref, -1);
  entry_ref* moved = new entry_ref;
  if (!deplace_mail_unique(&entry, &target, moved, true)) {
    delete moved;
    return nullptr;
  }
  if (add_row)
    Report(batch, *moved, 1);
  update_dossier(moved, status == 1 ? 1 : 0, redraw);
  return moved;
}

entry_ref* ParlecArchive::copie_vers(entry_ref ref, const char* folder, bool, bool add_row, BMessage* batch,
                                     bool redraw, bool)
{
  std::string destination = Destination(folder);
  ParlecMail source(&ref);
  if (source.erreur() != B_OK)
    return nullptr;
  int32 status = StatusOf(&source);
  BDirectory mail = MailFolder();
  BDirectory target(&mail, destination.c_str());
  if (target.InitCheck() != B_OK) {
    return nullptr;
  }
  String subject;
  source.get_subject(&subject);
  entry_ref* copied;
  {
    ParlecMail copy(target, subject.Length() > 0 ? subject.Text() : nullptr);
    if (copy.erreur() != B_OK)
      return nullptr;
    copy.duplicate(&source, true);
    copied = new entry_ref(copy.GetRef());
  }
  if (add_row)
    Report(batch, *copied, 1);
  update_dossier(copied, status == 1 ? 1 : 0, redraw);
  return copied;
}

void ParlecColonneInfo::PrintToStream() const
{
  printf("%d : %d / %d\n", (int)id, (int)largeur, (int)cacher);
}

void ecrire_info_dossier(ParlecNode* node, int32 n, ParlecColonneInfo info)
{
  std::string number = std::to_string(n);
  node->ecrire_attr(("largeur_colonne_" + number).c_str(), info.largeur);
  node->ecrire_attr(("cacher_colonne_" + number).c_str(), info.cacher);
  node->ecrire_attr(("id_colonne_" + number).c_str(), info.id);
}

bool lire_info_dossier(ParlecNode* node, int32 n, ParlecColonneInfo* info)
{
  info->largeur = -1;
  info->cacher = -1;
  info->id = -1;
  std::string number = std::to_string(n);
  node->lire_attr(("largeur_colonne_" + number).c_str(), &info->largeur);
  node->lire_attr(("cacher_colonne_" + number).c_str(), &info->cacher);
  return node->lire_attr(("id_colonne_" + number).c_str(), &info->id);
}
