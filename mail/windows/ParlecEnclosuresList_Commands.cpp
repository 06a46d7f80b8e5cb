// The enclosure list's commands, keys, drops and drags.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "Deskbar.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "FilePanel.h"
#include "Menu.h"
#include "MenuItem.h"
#include "NodeInfo.h"
#include "Messenger.h"
#include "Path.h"
#include "QVAlert.h"
#include "QVLocale.h"
#include "Roster.h"
#include "ParlecBitmap.h"
#include "ParlecGlobals.h"
#include "ParlecEnclosuresList.h"
#include "ParlecMail.h"
#include "ParlecMenu.h"
#include "ParlecMimeTypesList.h"
#include "ParlecTempFiles.h"

namespace {

const char kFileManager[] = "application/x-vnd.Be-TRAK";

// Opens a file through the per-type settings (or an application), asking
// first when it is a program: a received program is never run; the user may
// have its folder shown instead.
void OpenChecked(const entry_ref* file, const char* application)
{
  BPath path;
  if (BEntry(file).GetPath(&path) != B_OK)
    return;
  if (parlec_is_program(path.Path())) {
    int32 answer = (new QVAlert(qv_locale_string(1929, "This enclosure is a program: it is not opened. "
                                                       "Show the folder that holds it?"),
                                qv_locale_string(2, "Cancel"), qv_locale_string(1934, "Show folder"),
                                nullptr, nullptr, nullptr))
                       ->Go();
    if (answer == 1) {
      BPath folder;
      entry_ref folder_ref;
      if (path.GetParent(&folder) == B_OK && get_ref_for_path(folder.Path(), &folder_ref) == B_OK) {
        // The file manager shows the folder; the program in it stays closed.
        BMessage show(B_REFS_RECEIVED);
        show.AddRef("refs", &folder_ref);
        be_roster->Launch(kFileManager, &show);
      }
    }
    return;
  }
  if (liste_mime != nullptr)
    liste_mime->ouvrir(const_cast<entry_ref*>(file), application);
}

// Writes the message's HTML part `part` as a page of the private temporary
// folder.
bool ExportPage(const entry_ref* message, int32 part, entry_ref* out)
{
  if (message == nullptr)
    return false;
  ParlecMail mail(message);
  uint32 charset = 0;
  return mail.export_as_html(part, out, &charset);
}

// Copies a page into `folder` under `name` (made a valid, unused file name):
// nothing there is replaced.
bool CopyPage(const entry_ref& page, const entry_ref* folder, const char* name)
{
  BPath folder_path;
  if (folder == nullptr || BEntry(folder).GetPath(&folder_path) != B_OK)
    return false;
  BFile in(&page, B_READ_ONLY);
  off_t size = 0;
  if (in.InitCheck() != B_OK || in.GetSize(&size) != B_OK)
    return false;
  std::string bytes((size_t)size, '\0');
  if (size > 0 && in.ReadAt(0, &bytes[0], bytes.size()) != (ssize_t)size)
    return false;
  std::string path;
  if (!parlec_create_exclusive(folder_path.Path(), name, &path))
    return false;
  BFile out(path.c_str(), B_WRITE_ONLY);
  if (out.InitCheck() == B_OK && out.Write(bytes.data(), bytes.size()) == (ssize_t)bytes.size()) {
    BNodeInfo(&out).SetType("text/html");
    return true;
  }
  BEntry(path.c_str()).Remove();
  return false;
}

// Decodes part `index` of the message into the private temporary folder.
bool ExtractPart(const entry_ref* message, int32 index, entry_ref* out)
{
  if (message == nullptr)
    return false;
  ParlecMail mail(message);
  String name, type;
  int64 size = 0;
  if (!mail.get_mail_enclosures(&name, &type, &size, index))
    return false;
  String path;
  if (!mail.extract_mail_enclosures(nullptr, name.Text(), &path, index))
    return false;
  return get_ref_for_path(path.Text(), out) == B_OK;
}

}  // namespace

void ParlecEnclosuresList::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'DATA':
      MessageDropped(message, QVPoint<int32>(0, 0));
      break;
    case 'RPLY':
      SaveDraggedParts(message);
      break;
    case B_REFS_RECEIVED:
    case 'ader':
    case 'inse':
      AddReferences(message);
      break;
    case 'adde':
      OpenAddPanel();
      break;
    case 'clen':
      // A selection change opens no menu: the row's own secondary click does.
      break;
    case 'dele':
      DeleteParts();
      break;
    case 'exme':
      OpenSavePanel();
      break;
    case 'rexm':
      SaveReply(message);
      break;
    case 'reme':
      RemoveSelected();
      break;
    case 'slen':
      OpenSelected();
      break;
    case 'slep':
      OpenWith(message);
      break;
    default:
      QVListView::MessageReceived(message);
      break;
  }
}

void ParlecEnclosuresList::AddReferences(BMessage* message)
{
  // Forwarded and redirected messages arrive from the composer's own steps;
  // the same kinds from any other sender are plain files, never messages
  // the composer would send on.
  const bool remote = message->what == 'inse' && message->IsSourceRemote();
  entry_ref ref;
  bool any = false;
  for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
    BEntry entry(&ref);
    BEntry parent;
    entry_ref parent_ref;
    if (entry.GetParent(&parent) == B_OK && parent.GetRef(&parent_ref) == B_OK) {
      delete add_folder;
      add_folder = new entry_ref(parent_ref);
    }
    bool flag;
    int32 kind = ENCLOSURE_FILE;
    if (message->FindBool("forward", &flag) == B_OK)
      kind = ENCLOSURE_FORWARD;
    else if (message->FindBool("redirect", &flag) == B_OK)
      kind = ENCLOSURE_REDIRECT;
    if (remote && kind != ENCLOSURE_FILE)
      continue;
    AddRef(&ref, kind, true);
    any = true;
  }
  if (any) {
    Select(CountItems() - 1, true);
    MakeFocus(true);
    PostModified();
  }
  delete open_panel;
  open_panel = nullptr;
  RedrawSelf();
}

void ParlecEnclosuresList::OpenAddPanel()
{
  BFilePanel* panel = new BFilePanel(B_OPEN_PANEL, nullptr, add_folder, 0, true, new BMessage('ader'),
                                     nullptr, false, true);
  BMessenger self(this);
  if (self.IsValid())
    panel->SetTarget(self);
  panel->Show();
  delete open_panel;
  open_panel = panel;
}

void ParlecEnclosuresList::OpenSelected()
{
  for (int32 i = 0; i < CountItems(); i++) {
    if (!IsItemSelected(i))
      continue;
    ParlecEnclosureStringItem* row = RowAt(i);
    if (row->ref != nullptr) {
      OpenChecked(row->ref, nullptr);
      continue;
    }
    if (row->kind == ENCLOSURE_HTML) {
      // The page goes to the browser through the platform's launcher.
      if (message_ref != nullptr)
        ParlecMail(message_ref).view_as_html(row->part);
      continue;
    }
    entry_ref part;
    if (!ExtractPart(message_ref, enclosure_index(i), &part))
      continue;
    opened_parts.push_back(part);
    OpenChecked(&part, nullptr);
  }
}

void ParlecEnclosuresList::OpenWith(BMessage* message)
{
  int32 index;
  BMenu* open = popup != nullptr ? popup->SubmenuAt(0) : nullptr;
  if (message->FindInt32("index", &index) != B_OK || open == nullptr || open->ItemAt(index) == nullptr)
    return;
  bool mail = false;
  message->FindBool("mail", &mail);
  int32 position = -1;
  message->FindInt32("index_enclosure", &position);
  const char* application = kFileManager;
  message->FindString("preferred_app", &application);
  if (strcmp(application, kFileManager) == 0)
    application = nullptr;
  if (mail) {
    // The copy stays: the chosen application may read it after a reload.
    entry_ref part;
    ParlecEnclosureStringItem* row = RowAt(position);
    if (row != nullptr && row->kind == ENCLOSURE_HTML) {
      if (ExportPage(message_ref, row->part, &part))
        OpenChecked(&part, application);
    } else if (ExtractPart(message_ref, enclosure_index(position), &part)) {
      OpenChecked(&part, application);
    }
    return;
  }
  const char* path = "";
  message->FindString("chaine_fichier", &path);
  entry_ref file;
  if (get_ref_for_path(path, &file) == B_OK)
    OpenChecked(&file, application);
}

void ParlecEnclosuresList::OpenSavePanel()
{
  int32 selected = CurrentSelection();
  if (selected < 0)
    return;
  BMessage* reply = new BMessage('rexm');
  reply->AddInt32("index", enclosure_index(selected));
  if (RowAt(selected) != nullptr && RowAt(selected)->kind == ENCLOSURE_HTML)
    reply->AddInt32("html", RowAt(selected)->part);
  BFilePanel* panel =
      new BFilePanel(B_SAVE_PANEL, nullptr, save_folder, 0, false, reply, nullptr, false, true);
  ParlecEnclosureStringItem* row = RowAt(selected);
  // The proposal is made a valid file name as the file will be.
  std::string proposal = row != nullptr ? row->name.Text() : "my enclosure";
  std::replace(proposal.begin(), proposal.end(), '/', '_');
  if (proposal.empty() || proposal == "." || proposal == "..")
    proposal = "my enclosure";
  panel->SetSaveText(proposal.c_str());
  BMessenger self(this);
  if (self.IsValid())
    panel->SetTarget(self);
  panel->Show();
  delete save_panel;
  save_panel = panel;
}

void ParlecEnclosuresList::SaveReply(BMessage* message)
{
  entry_ref folder;
  const char* name = nullptr;
  bool answered = message->FindRef("directory", &folder) == B_OK &&
                  message->FindString("name", &name) == B_OK;
  delete save_panel;
  save_panel = nullptr;
  if (!answered || message_ref == nullptr)
    return;
  int32 index = 0;
  message->FindInt32("index", &index);
  delete save_folder;
  save_folder = new entry_ref(folder);
  int32 html = -1;
  if (message->FindInt32("html", &html) == B_OK) {
    entry_ref page;
    if (ExportPage(message_ref, html, &page))
      CopyPage(page, &folder, name);
    return;
  }
  ParlecMail mail(message_ref);
  String path;
  mail.extract_mail_enclosures(&folder, name, &path, index);
}

void ParlecEnclosuresList::DeleteParts()
{
  int32 answer = (new QVAlert(qv_locale_string(1928, "Are you sure you want to delete this document?"),
                              qv_locale_string(4, "No"), qv_locale_string(3, "Yes"), nullptr, nullptr,
                              nullptr))
                     ->Go();
  if (answer != 1)
    return;
  if (message_ref != nullptr) {
    // Removing a part renumbers those after it: the highest goes first.
    std::vector<int32> parts;
    for (int32 i = 0; i < CountItems(); i++)
      if (IsItemSelected(i) && RowAt(i)->kind == ENCLOSURE_MAIL)
        parts.push_back(enclosure_index(i));
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
      // Each removal rewrites the file: the next one reads it afresh.
      ParlecMail mail(message_ref);
      mail.remove_mail_enclosures(*part);
    }
  }
  reload(nullptr);
  affiche_nb_items();
  RedrawSelf();
}

void ParlecEnclosuresList::RemoveSelected()
{
  bool addon = false;
  for (int32 i = 0; i < CountItems();) {
    if (!IsItemSelected(i)) {
      i++;
      continue;
    }
    ParlecEnclosureStringItem* row = static_cast<ParlecEnclosureStringItem*>(RemoveItem(i, true));
    if (row == nullptr)
      break;
    if (row->kind == ENCLOSURE_ADDON && row->ref != nullptr) {
      // Only a file the add-ons wrote in the enclosures folder is deleted.
      BPath file, folder;
      if (BEntry(row->ref).GetPath(&file) == B_OK && dossier_enclosures.InitCheck() == B_OK) {
        BEntry(&dossier_enclosures, ".").GetPath(&folder);
        std::string inside = std::string(folder.Path() != nullptr ? folder.Path() : "") + "/";
        if (folder.Path() != nullptr && strncmp(file.Path(), inside.c_str(), inside.size()) == 0 &&
            strchr(file.Path() + inside.size(), '/') == nullptr)
          BEntry(row->ref).Remove();
      }
      addon = true;
    }
    delete row;
  }
  if (addon && message_ref != nullptr) {
    String list;
    chaine_addon(&list);
    ParlecMail mail(message_ref);
    mail.set_addon_enclosures(list.Text(), false);
    mail.set_nb_addon_enclosures(compte_addon());
  }
  affiche_nb_items();
  PostModified();
}

void ParlecEnclosuresList::SaveDraggedParts(BMessage* message)
{
  BMessenger target;
  if (message->FindMessenger("result", &target) != B_OK || message_ref == nullptr)
    return;
  BMessage ask('PGET');
  add_specifier(&ask, "Path");
  BMessage answer;
  // A target that never answers must not hold the window.
  if (target.SendMessage(&ask, &answer, reply_timeout, reply_timeout) != B_OK)
    return;
  entry_ref folder;
  bool usable = false;
  for (int32 i = 0; answer.FindRef("result", i, &folder) == B_OK; i++) {
    BPath path;
    if (BEntry(&folder).GetPath(&path) == B_OK && strcmp(path.Path(), "/") != 0)
      usable = true;
  }
  if (!usable)
    return;
  ParlecMail mail(message_ref);
  for (int32 i = 0; i < CountItems(); i++) {
    ParlecEnclosureStringItem* row = RowAt(i);
    if (!IsItemSelected(i))
      continue;
    if (row->kind == ENCLOSURE_HTML) {
      entry_ref page;
      if (ExportPage(message_ref, row->part, &page))
        CopyPage(page, &folder, row->name.Text());
      continue;
    }
    if (row->kind != ENCLOSURE_MAIL)
      continue;
    String path;
    mail.extract_mail_enclosures(&folder, row->name.Text(), &path, enclosure_index(i));
  }
}

bool ParlecEnclosuresList::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (!writer_mode)
    return QVListView::KeyDown(bytes, modifiers, key);
  if ((modifiers & 0x42) != 0)
    return false;
  int32 selected = CurrentSelection();
  if ((bytes[0] == 127 || bytes[0] == 8) && selected >= 0) {
    delete RemoveItem(selected, true);
    affiche_nb_items();
    if (CountItems() > 0)
      Select(selected < CountItems() ? selected : CountItems() - 1, true);
    PostModified();
  }
  return QVListView::KeyDown(bytes, modifiers, key);
}

void ParlecEnclosuresList::MouseUp(QVPoint<int32> point)
{
  SetDragIsRunning(false);
  QVListView::MouseUp(point);
}

bool ParlecEnclosuresList::MouseMoved(QVPoint<int32>, int32, const BMessage*) { return false; }

bool ParlecEnclosuresList::MessageDropped(BMessage* message, QVPoint<int32> point)
{
  if (writer_mode && message->what == 'DATA' && message->HasData("refs", B_REF_TYPE)) {
    entry_ref ref;
    for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
      BEntry entry(&ref);
      if (entry.Exists() && entry.IsFile()) {
        AddRef(&ref, ENCLOSURE_FILE, true);
        Select(CountItems() - 1, true);
        MakeFocus(true);
        PostModified();
      } else {
        (new QVAlert(qv_locale_string(1920, "Only File !!!"), qv_locale_string(1, "OK"), nullptr, nullptr,
                     nullptr, nullptr))
            ->Go();
      }
    }
  }
  return QVListView::MessageDropped(message, point);
}

void ParlecEnclosuresList::DraggingRequested(QVPoint<int32>, BMessage* drag)
{
  if (DragIsRunning())
    return;
  SetDragIsRunning(true);
  ParlecEnclosureStringItem* row = RowAt(CurrentSelection());
  if (row == nullptr)
    return;
  BMessage message(*drag);
  if (row->ref != nullptr) {
    message.what = B_REFS_RECEIVED;
    message.AddRef("refs", row->ref);
  } else {
    message.what = 'PGET';
  }
  ParlecBitmap* icon = row->icon != nullptr ? new ParlecBitmap(row->icon->Bounds(), *row->icon) : nullptr;
  String text = row->NameText();
  BBitmap* image = generate_bitmap(icon, text.Text(), nullptr);
  delete icon;
  DragMessage(&message, image, QVPoint<int32>(10, 10), this);
}

void ParlecEnclosuresList::SelectionChanged()
{
  BMessage message('clen');
  message.AddInt32("index", CurrentSelection());
  Invoke(&message);
}
