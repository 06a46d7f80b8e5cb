// Mailbox import and export from the main window: the file panels with
// their pop-ups, and the requests built from their answers for the import
// and export looper, made with the first request.
#include <string>

#include "Entry.h"
#include "FolderData.h"
#include "Message.h"
#include "Messenger.h"
#include "ParlecFolderRows.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecImportExportMailLooper.h"
#include "ParlecMailFilePanel.h"
#include "ParlecMainLists.h"
#include "ParlecView_file.h"
#include "Path.h"
#include "PopUpMenu.h"

namespace {

// The panel's start folder, or the home folder.
entry_ref StartFolder(const std::string& path)
{
  entry_ref ref;
  // An empty path is caught first, so no entry is made from it; a path that no longer gives a ref
  // falls back the same way.
  if (path.empty() || BEntry(path.c_str()).GetRef(&ref) != B_OK)
    BEntry("/boot/home").GetRef(&ref);
  return ref;
}

// Returns an empty string when the ref has no path or the path no parent, which StartFolder later
// turns into the home folder.
std::string ParentOf(const entry_ref& ref)
{
  BPath path(&ref);
  if (path.InitCheck() != B_OK)
    return "";
  BPath parent;
  if (path.GetParent(&parent) != B_OK)
    return "";
  return parent.Path();
}

}  // namespace

// The looper is told to quit before the panels go, and each pointer is cleared, so a late 'rimm'
// or 'remm' finds no panel and is dropped.
void ParlecView_file::mailbox_quit()
{
  if (import_export != nullptr)
    import_export->safe_quit();
  import_export = nullptr;
  delete panel_import;
  delete panel_export;
  panel_import = panel_export = nullptr;
}

// Works in two rounds: 'imma' or 'exma' opens a panel, whose answer comes back here as 'rimm' or
// 'remm' and is turned into a request for the looper.
void ParlecView_file::mailbox_command(BMessage* message)
{
  switch (message->what) {
    case 'imma':
    case 'exma': {
      bool save = message->what == 'exma';
      // A reference to the member itself, so the delete and the new panel below act on
      // panel_export or panel_import and at most one panel of each kind exists.
      ParlecMailFilePanel*& panel = save ? panel_export : panel_import;
      delete panel;
      BMessenger target(this);
      entry_ref start = StartFolder(save ? dernier_export : dernier_import);
      BMessage reply(save ? 'remm' : 'rimm');
      panel = new ParlecMailFilePanel(save ? B_SAVE_PANEL : B_OPEN_PANEL, &target, &start, 0, false, &reply,
                                      nullptr, false, true);
      panel->init(save);
      panel->Show();
      return;
    }
    case 'rimm': {
      entry_ref mailbox;
      if (panel_import == nullptr || message->FindRef("refs", &mailbox) != B_OK)
        return;
      // Remembers the folder, not the file: choosing /boot/home/old/mbox makes the next import
      // panel start in /boot/home/old.
      dernier_import = ParentOf(mailbox);
      // Null when there is no list or the selected row is of another kind.
      auto* row = liste_dossiers != nullptr
                      ? dynamic_cast<ParlecStringItemLocalFolderFile*>(
                            liste_dossiers->ItemAt(liste_dossiers->CurrentSelection()))
                      : nullptr;
      BMessage request(kParlecImportMail);
      // The pop-ups belong to the panel, so their marked entries must be read before it is deleted
      // below.
      request.AddInt32("type", ParlecMailFilePanel::Marked(panel_import->menu_format));
      request.AddInt32("account", ParlecMailFilePanel::Marked(panel_import->menu_account));
      delete panel_import;
      panel_import = nullptr;
      // Without a local folder selected there is nowhere to import to.
      if (row == nullptr || liste_hierarchique == nullptr)
        return;
      String path;
      liste_hierarchique->chemin_inverse(row->folder, &path);
      request.AddRef("ref", &mailbox);
      request.AddString("path_dir", path.Text() != nullptr ? path.Text() : "");
      // Only the address travels in the message, so the list must outlive the looper's use of it.
      request.AddPointer("liste_archives", liste_archives);
      if (import_export == nullptr)
        import_export = new ParlecImportExportMailLooper;
      import_export->PostMessage(&request);
      return;
    }
    case 'remm': {
      entry_ref directory;
      const char* name = nullptr;
      if (panel_export == nullptr || message->FindRef("directory", &directory) != B_OK ||
          message->FindString("name", &name) != B_OK)
        return;
      // A save panel gives the folder and the name apart, so the folder is kept as it is, without
      // ParentOf; if it has no path, the earlier one stays.
      BPath folder(&directory);
      if (folder.InitCheck() == B_OK)
        dernier_export = folder.Path();
      BMessage request(kParlecExportMail);
      request.AddInt32("type", ParlecMailFilePanel::Marked(panel_export->menu_format));
      request.AddInt32("plateforme", ParlecMailFilePanel::Marked(panel_export->menu_plateforme));
      request.AddRef("ref", &directory);
      request.AddString("name", name);
      request.AddPointer("liste_archives", liste_archives);
      if (import_export == nullptr)
        import_export = new ParlecImportExportMailLooper;
      import_export->PostMessage(&request);
      return;
    }
    default:
      return;
  }
}
