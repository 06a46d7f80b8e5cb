// The composer's commands on the message as a whole (send, save as draft
// or stationery, resend, delete, save to a file, print, make a filter,
// the main window's commands passed on) and its close request.
#include <cstdio>
#include <filesystem>
#include <string>

#include "Application.h"
#include "Cursor.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "FilePanel.h"
#include "Message.h"
#include "Messenger.h"
#include "NodeInfo.h"
#include "OS.h"
#include "Path.h"
#include "ParlecAccounts.h"
#include "ParlecApp.h"
#include "ParlecArchive.h"
#include "ParlecDestString.h"
#include "ParlecEnclosuresList.h"
#include "ParlecFolderViews.h"
#include "ParlecGlobals.h"
#include "ParlecListOpeners.h"
#include "ParlecMail.h"
#include "ParlecNewsDestWindow.h"
#include "ParlecPrint.h"
#include "ParlecSignatures.h"
#include "ParlecWriterGadgets.h"
#include "ParlecWriter_Window.h"
#include "Preferences.h"
#include "QVAlert.h"
#include "QVLocale.h"

// Made on first use, so that it exists whenever the stationery windows
// install it.
ParlecService<int32(BWindow* composer, const char* proposed, std::string* name)>&
parlec_writer_stationery_name()
{
  static ParlecService<int32(BWindow*, const char*, std::string*)> service{"parlec_writer_stationery_name"};
  return service;
}

namespace {

// The folder's path in a form fit for comparing as text, or "" when the folder or its path can't
// be had. The caller skips a folder whose path is empty.
std::string VirtualPath(const BDirectory& folder)
{
  BEntry entry;
  BPath path;
  if (folder.InitCheck() != B_OK || folder.GetEntry(&entry) != B_OK || entry.GetPath(&path) != B_OK ||
      path.Path() == nullptr)
    return "";
  return std::filesystem::path(path.Path()).lexically_normal().string();
}

// Whether `file` lies inside one of the folders of temporary messages.
bool InTemporaryFolder(const std::string& file)
{
  // Normalising resolves ".." first. Otherwise "/tmp/fwd/../mail/x" would begin with "/tmp/fwd/"
  // and count as lying inside it.
  const std::string normal = std::filesystem::path(file).lexically_normal().string();
  for (const BDirectory* folder : {&dossier_enclosures, &dossier_redirect}) {
    std::string root = VirtualPath(*folder);
    if (root.empty())
      continue;
    // The closing slash makes the match end at a whole folder name: "/tmp/fwd2/x" is not inside
    // "/tmp/fwd".
    if (root.back() != '/')
      root += '/';
    // The path must be longer than the root, so the folder itself does not count as a file inside
    // it.
    if (normal.size() > root.size() && normal.compare(0, root.size(), root) == 0)
      return true;
  }
  return false;
}

}  // namespace

// Works only while origin still says forward or redirect. It must therefore run before origin
// becomes PARLEC_ORIGIN_DONE, after which it does nothing.
void ParlecWriter_Window::remove_temporary_messages()
{
  ParlecEnclosuresList* list = enclosures_view != nullptr ? enclosures_view->enclosures_list : nullptr;
  if (list == nullptr || (origin != PARLEC_ORIGIN_FORWARD && origin != PARLEC_ORIGIN_REDIRECT))
    return;
  const bool forward = origin == PARLEC_ORIGIN_FORWARD;
  // Every row is looked at: a plain file listed before a copy does not
  // hide it.
  const int32 rows = list->CountItems();
  for (int32 i = 0; i < rows; i++) {
    String path;
    if (forward)
      list->chaine_forward(i, &path);
    else
      list->chaine_redirect(i, &path);
    // Only a copy this program made: a path elsewhere (a stored list or
    // an 'inse' may name any file) is never deleted.
    if (path.Length() > 0 && InTemporaryFolder(path.Text()))
      BEntry(path.Text()).Remove();
  }
}

// The callers take 0 as cancelled and 2 as replacing the stationery that already has the name. Any
// other answer is a plain save under `name`.
int32 ParlecWriter_Window::ask_stationery_name(const char* proposed, std::string* name)
{
  return parlec_writer_stationery_name()(this, proposed != nullptr ? proposed : "", name);
}

// Deleting the semaphore wakes the thread that waits on it with an error, which is how it learns
// that this window stays open. A value of -1 means that nobody is waiting.
void ParlecWriter_Window::refuse_quit()
{
  if (my_app != nullptr) {
    const sem_id waiting = my_app->quit_semaphore.load();
    if (waiting != -1)
      delete_sem(waiting);
  }
}

// Decides whether the window may close. Returning false keeps it open, and each such path calls
// refuse_quit() first so that a waiting application quit is not left hanging.
bool ParlecWriter_Window::QuitRequested()
{
  for (QVControl* field : std::initializer_list<QVControl*>{subject_field, to_field, cc_field, bcc_field,
                                                            reply_to_field, newsgroups_field, followup_field})
    if (field != nullptr && field->IsFocus())
      field->MakeFocus(false);
  // The frame is stored before the early return below, so a window closed after sending leaves its
  // position too.
  if (origin != PARLEC_ORIGIN_UNFILLED && preferences != nullptr && preferences->keep_last_position_size != 0 &&
      !IsHidden())
    preferences->frame_writer_window = Frame();
  if (be_app != nullptr)
    be_app->SetCursor(B_HAND_CURSOR);
  // A window marked done closes without a question and without removing temporary copies. A
  // message just saved lists its forwarded and redirected enclosures by path and encodes them only
  // when sent, so those files must stay.
  if (origin == PARLEC_ORIGIN_UNFILLED || origin == PARLEC_ORIGIN_DONE)
    return true;
  if (modified && preferences != nullptr && preferences->deletion == 1) {
    Activate(true);
    const char* third = stationery_save ? qv_locale_string(2103, "Save as Stationery")
                                        : qv_locale_string(2102, "Save as draft");
    auto* alert = new QVAlert(qv_locale_string(2101, "Do you want to cancel this message?"),
                              qv_locale_string(3, "Yes"), qv_locale_string(4, "No"), third, nullptr, this);
    // The answers follow the button order: 0 is Yes and gives the message up, 2 is the third
    // button and saves, and anything else keeps the window open.
    switch (alert->Go()) {
      case 0: break;
      case 2: {
        bool saved = false;
        // Only a new stationery needs a name. One opened from a file is saved to that file again,
        // so the other branch passes none.
        if (stationery_save && origin == PARLEC_ORIGIN_NEW) {
          std::string name;
          if (ask_stationery_name(subject_field->Text(), &name) == 0) {
            // Cancelled: the window stays, and a quit in progress stops.
            refuse_quit();
            return false;
          }
          saved = sauve_message(true, true, name.c_str(), nullptr, nullptr);
        } else {
          saved = sauve_message(true, true, nullptr, nullptr, nullptr);
        }
        if (!saved) {
          // The save told the user; nothing is lost by closing.
          refuse_quit();
          return false;
        }
        break;
      }
      default: refuse_quit(); return false;
    }
  }
  // After a successful draft save origin is already PARLEC_ORIGIN_DONE, so this call removes
  // nothing and the draft keeps its copies. Only a message given up loses them.
  remove_temporary_messages();
  return true;
}

// Both fields are set before the quit is posted, since QuitRequested reads them and would
// otherwise ask about a message that is already dealt with.
void ParlecWriter_Window::close_done()
{
  modified = false;
  origin = PARLEC_ORIGIN_DONE;
  PostMessage(B_QUIT_REQUESTED);
}

// True means the command was recognised, not that it succeeded: a failed save or a missing file
// still returns true. False leaves the message to the caller.
bool ParlecWriter_Window::message_command(BMessage* message)
{
  switch (message->what) {
    case 'send':
    case 'senl': envoi_message(message->what == 'send'); return true;
    case 'sadr':
      if (test_encoding_message(false))
        sauve_message(true, true, nullptr, nullptr, nullptr);
      return true;
    case 'sast': save_stationery(); return true;
    case 'smaa': resend(); return true;
    case 'dmai': delete_message(); return true;
    case 'savm': {
      delete save_panel;
      BMessage answer('rsma');
      // The user's choice comes back to this window as 'rsma', handled below, with the folder and
      // the name in it.
      save_panel = new BFilePanel(B_SAVE_PANEL, nullptr, nullptr, 0, false, &answer, nullptr, false, true);
      save_panel->SetSaveText("my email");
      BMessenger self(this);
      if (self.IsValid())
        save_panel->SetTarget(self);
      save_panel->Show();
      return true;
    }
    case 'rsma': {
      delete save_panel;
      // Without this the next 'savm' would delete the same panel a second time.
      save_panel = nullptr;
      entry_ref folder;
      const char* name = nullptr;
      if (message->FindRef("directory", &folder) != B_OK || message->FindString("name", &name) != B_OK ||
          name == nullptr)
        return true;
      // A message that has a file is written out from that file, with its headers. Only one never
      // stored falls through to the plain text of the body.
      if (message_ref != nullptr) {
        ParlecMail stored(message_ref);
        if (stored.erreur() == B_OK)
          stored.save(folder, name);
        return true;
      }
      BDirectory directory(&folder);
      // The flags create the file or empty one of the same name, so no tail of a longer old text
      // remains.
      BFile file(&directory, name, B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
      if (file.InitCheck() != B_OK)
        return true;
      file.Write(text_view->Text(), size_t(text_view->TextLength()));
      BNodeInfo(&file).SetType("text/plain");
      return true;
    }
    case 'prse': printer.PageSetup("mail writer"); return true;
    case 'prin': printer.PrintMail(text_view->Text(), "mail writer", text_view->charset); return true;
    case 'mkfi': {
      BWindow* editor =
          parlec_list_openers.open_filter_editor();
      if (editor == nullptr)
        return true;
      BMessage fields('mkfi');
      if (subject_field->Text()[0] != 0)
        fields.AddString("subject", subject_field->Text());
      String account, email;
      if (get_default_mail_account(&account) && get_email(account.Text(), &email) && email.Length() > 0)
        fields.AddString("from", email.Text());
      BList addresses;
      String(to_field != nullptr ? to_field->Text() : "").transforme_liste(&addresses, ",");
      for (int32 i = 0; i < addresses.CountItems(); i++) {
        auto* address = static_cast<char*>(addresses.ItemAt(i));
        if (address != nullptr && address[0] != 0)
          fields.AddString("to", address);
        // The list holds bare character arrays that belong to this code. Each is freed with
        // delete[], the empty ones that were not added included.
        delete[] address;
      }
      editor->PostMessage(&fields);
      return true;
    }
    case 'amai':
    case 'nmto':
    case 'nmwi':
    case 'fmat':
    case 'fmaw':
    case 'rdmt':
    case 'rdmw':
    case 'rmaw':
      if (fenetre_Parlec != nullptr)
        fenetre_Parlec->PostMessage(message);
      return true;
    default: return false;
  }
}

// Saves the window as a stationery and closes it. A failed or cancelled save leaves the window
// open.
void ParlecWriter_Window::save_stationery()
{
  std::string name;
  int32 answer = 1;
  // An ordinary message opened from a file is asked for a name like a new one. A stationery
  // already on disk keeps its stored name, and answer stays at 1, a plain save.
  bool ask = origin == PARLEC_ORIGIN_NEW || (origin == PARLEC_ORIGIN_FILE && !stationery_save);
  if (!ask) {
    String stored;
    ParlecMail mail(message_ref);
    if (message_ref != nullptr && mail.erreur() == B_OK && mail.get_name(&stored) && stored.Length() > 0)
      name = stored.Text();
    else
      // A reply, forward or redirect whose message has no stored name is
      // named as a new message is.
      ask = true;
  }
  if (ask) {
    answer = ask_stationery_name("", &name);
    snooze(1000);
  }
  if (answer == 0)
    return;
  // A stationery replaced goes only once the new one is saved.
  std::string replaced;
  // The path is noted now, while the name still finds the old entry, as the save below adds an
  // entry of the same name to the list.
  if (answer == 2) {
    if (StationeryData* old = retourne_stationery(name.c_str()))
      if (old->reference != nullptr) {
        BPath path;
        if (BEntry(old->reference).GetPath(&path) == B_OK && path.Path() != nullptr)
          replaced = path.Path();
      }
  }
  const int8 old_origin = origin;
  const bool old_stationery = stationery_save;
  // Treated as new, the message gets a file of its own in the stationery folder. With the old
  // origin, sauve_message would write over the message that was opened.
  if (origin == PARLEC_ORIGIN_FILE && !stationery_save)
    origin = PARLEC_ORIGIN_NEW;
  stationery_save = true;
  if (!sauve_message(false, false, name.c_str(), nullptr, nullptr)) {
    // sauve_message has told the user. Putting both fields back lets the window go on as the kind
    // of message it was.
    origin = old_origin;
    stationery_save = old_stationery;
    return;
  }
  if (!replaced.empty()) {
    BPath saved;
    // When the new stationery was saved at the very path of the old one, removing that path would
    // delete what was just written.
    if (message_ref == nullptr || BEntry(message_ref).GetPath(&saved) != B_OK || saved.Path() == nullptr ||
        replaced != saved.Path())
      BEntry(replaced.c_str()).Remove();
    if (liste_stationery != nullptr)
      liste_stationery->charge_liste();
  }
  close_done();
}

// Copies the stored message to a new file in the outbox, under the subject now in the window, and
// opens a second composer on the copy.
void ParlecWriter_Window::resend()
{
  if (message_ref == nullptr)
    return;
  entry_ref copy;
  int8 location = 0;
  {
    // The inner block ends both message objects before the copy is opened, since a message object
    // writes its cache to the file as it goes.
    ParlecMail stored(message_ref);
    if (stored.erreur() != B_OK)
      return;
    location = stored.get_location();
    ParlecMail fresh(dossier_outbox, subject_field->Text());
    if (fresh.erreur() != B_OK || !fresh.duplicate(&stored, true))
      return;
    copy = fresh.GetRef();
  }
  ParlecApp::maj_fenetre_mail(copy, 1, false, false);
  // sauve_message stores location 2 for news and 0 for mail. A stored 2 therefore opens the
  // composer as kind 1, and any other value as kind 0.
  new ParlecWriter_Window(static_cast<signed char>(location == 2 ? 1 : 0), copy, false);
  // The window is not marked done, so QuitRequested still asks about changes that were not saved.
  PostMessage(B_QUIT_REQUESTED);
}

void ParlecWriter_Window::delete_message()
{
  if (stationery_save) {
    if (message_ref != nullptr)
      BEntry(message_ref).Remove();
    if (liste_stationery != nullptr)
      liste_stationery->charge_liste();
    close_done();
    return;
  }
  if (preferences != nullptr && preferences->deletion == 1) {
    // No comes first here, so 1 is Yes. In the question of QuitRequested Yes is 0.
    auto* alert = new QVAlert(qv_locale_string(2091, "Do you want to delete this message?"),
                              qv_locale_string(4, "No"), qv_locale_string(3, "Yes"), nullptr, nullptr, this);
    if (alert->Go() != 1)
      return;
  }
  switch (origin) {
    case PARLEC_ORIGIN_NEW:
    case PARLEC_ORIGIN_REPLY:
    case PARLEC_ORIGIN_FORWARD:
    case PARLEC_ORIGIN_REDIRECT:
      // Never stored: the message is given up, with its forwarded or
      // redirected copies.
      remove_temporary_messages();
      // This comes last because it changes origin, which remove_temporary_messages has to read.
      close_done();
      return;
    case PARLEC_ORIGIN_FILE:
      if (message_ref != nullptr) {
        // The message is filed in "Deleted Mail" rather than erased. The call's result is not
        // needed and is freed at once.
        delete archiveur.archive_vers(*message_ref, "Deleted Mail", true, false, nullptr, true, false);
        ParlecApp::maj_fenetre_mail(*message_ref, -1, false, false);
      }
      close_done();
      return;
    default: return;
  }
}
