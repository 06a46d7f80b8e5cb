// BFilePanel: the window in which the user picks files to open or a folder
// and a name to save under. It lists the entries of one folder of the
// virtual file system, sorted by name with their size and date, and moves
// through folders with a path menu, a parent and a home button, and by
// opening folders in the list. Confirming sends B_REFS_RECEIVED with "refs"
// (open) or B_SAVE_REQUESTED with "directory" and "name" (save), or the
// panel's own message with the same fields, to the panel's target; closing
// or cancelling sends B_CANCEL. The panel goes to any folder the user can
// read, following links wherever they lead, and shows entries whose names
// start with a dot only when asked.
#ifndef PLATFORM_FILE_PANEL_H
#define PLATFORM_FILE_PANEL_H

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "Entry.h"
#include "Messenger.h"
#include "StorageDefs.h"
#include "SupportDefs.h"

class BDirectory;
class BMessage;
class BNode;
class BWindow;

namespace storage_private {
class FilePanelWindow;
}

enum file_panel_mode {
  B_OPEN_PANEL,
  B_SAVE_PANEL
};

enum file_panel_button {
  B_CANCEL_BUTTON,
  B_DEFAULT_BUTTON
};

// Decides which entries a panel lists. `filetype` is the entry's type
// ("application/x-vnd.Be-directory" for folders, else the file's type or an
// empty text).
class BRefFilter {
public:
  virtual ~BRefFilter() = default;
  virtual bool Filter(const entry_ref* ref, BNode* node, struct stat* st,
                      const char* filetype) = 0;
};

class BFilePanel {
public:
  // A panel starting in `directory` (the home folder when NULL) that
  // answers `target` (the application when NULL). `nodeFlavors` are the
  // kinds of node an open panel hands out (B_FILE_NODE when 0).
  BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BMessenger* target = nullptr,
             const entry_ref* directory = nullptr, uint32 nodeFlavors = 0,
             bool allowMultipleSelection = true, BMessage* message = nullptr,
             BRefFilter* filter = nullptr, bool modal = false, bool hideWhenDone = true);
  virtual ~BFilePanel();

  void Show();
  void Hide();
  bool IsShowing() const;
  // Hooks: the panel was hidden; the selection changed.
  virtual void WasHidden();
  virtual void SelectionChanged();
  // Sends the panel's answer; the default sends `message` to `target`.
  virtual void SendMessage(const BMessenger* target, BMessage* message);

  BWindow* Window() const;
  BMessenger Messenger() const;
  file_panel_mode PanelMode() const;
  BRefFilter* RefFilter() const;
  void GetPanelDirectory(entry_ref* ref) const;
  bool HidesWhenDone() const;

  void SetTarget(BMessenger target);
  // The panel keeps a copy of the message.
  void SetMessage(BMessage* message);
  // The panel does not own the filter.
  void SetRefFilter(BRefFilter* filter);
  void SetSaveText(const char* text);
  void SetButtonLabel(file_panel_button button, const char* label);
  void SetPanelDirectory(const BEntry* entry);
  void SetPanelDirectory(const BDirectory* directory);
  void SetPanelDirectory(const entry_ref* ref);
  void SetPanelDirectory(const char* path);
  void SetHideWhenDone(bool hideWhenDone);
  // Entries whose names start with a dot are listed only when this is on.
  void SetShowsHiddenFiles(bool shown);
  bool ShowsHiddenFiles() const;
  // Reads the folder again.
  void Refresh();

  // The selected entries, one per call after Rewind; B_ENTRY_NOT_FOUND past
  // the last.
  void Rewind();
  status_t GetNextSelectedRef(entry_ref* ref);

  // For tests and the panel's own views: what the panel shows and does.
  // The folder shown, as a virtual path.
  std::string _Directory() const;
  // The names listed, in order, and the text of each row ("name|size|date").
  std::vector<std::string> _Names() const;
  // Selects the listed entries with these names (none when empty).
  void _SelectNames(const std::vector<std::string>& names);
  // The save name field's text.
  std::string _SaveText() const;
  // Presses the default button, or the cancel button.
  void _Confirm();
  void _Cancel();
  // Goes to the parent folder, or the home folder.
  void _Parent();
  void _Home();

  // A test's answerer: called when a panel is shown, in the thread that
  // shows it, instead of showing the window; it answers through the
  // panel's own steps (_SelectNames, SetSaveText, _Confirm, _Cancel). It
  // must never block. An empty function restores the real panels.
  typedef std::function<void(BFilePanel& panel)> Answerer;
  static void SetAnswerer(Answerer answerer);

  BFilePanel(const BFilePanel&) = delete;
  BFilePanel& operator=(const BFilePanel&) = delete;

private:
  friend class storage_private::FilePanelWindow;

  storage_private::FilePanelWindow* fWindow;
  int32 fNextSelected;
};

#endif
