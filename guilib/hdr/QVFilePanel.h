// QVFilePanel: the platform's file panel (the open and save dialog) behind a
// lock that serialises the creation of all panels of the program.
#ifndef QVFILEPANEL_H
#define QVFILEPANEL_H

#include "FilePanel.h"

class BEntry;
class BMessage;
class BMessenger;
class BRefFilter;
class BWindow;
struct entry_ref;

class QVFilePanel {
public:
  QVFilePanel(file_panel_mode mode, BMessenger* target, entry_ref* directory, uint32 nodeFlavors,
              bool allowMultipleSelection, BMessage* message, BRefFilter* filter, bool modal,
              bool hideWhenDone);
  ~QVFilePanel();

  QVFilePanel(const QVFilePanel&) = delete;
  QVFilePanel& operator=(const QVFilePanel&) = delete;

  void Show();
  void Hide();
  bool IsShowing() const;
  void SetRefFilter(BRefFilter* filter);
  void SetSaveText(const char* text);
  void SetPanelDirectory(BEntry* entry);
  BWindow* Window() const;
  void SetMessage(BMessage* message);
  void SetTarget(BMessenger target);
  // The platform panel, for what the wrapper does not forward.
  BFilePanel* RealPanel() const { return fPanel; }

private:
  BFilePanel* fPanel;
};

#endif
