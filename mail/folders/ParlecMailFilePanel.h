// The file panel of mailbox import and export: the platform's panel with
// the pop-ups that name the mailbox format, the account the imported
// messages belong to (import) and the line ends of the written file
// (export), all three below the file list.
#ifndef PARLEC_MAIL_FILE_PANEL_H
#define PARLEC_MAIL_FILE_PANEL_H

#include "FilePanel.h"

class BPopUpMenu;

class ParlecMailFilePanel : public BFilePanel {
public:
  ParlecMailFilePanel(file_panel_mode mode, BMessenger* target, entry_ref* directory, uint32 flavors,
                      bool multiple, BMessage* message, BRefFilter* filter, bool modal, bool hide_when_done);
  ~ParlecMailFilePanel() override;

  // Adds the pop-ups: Format and Plateforme for an export, Format and
  // Account for an import.
  void init(bool export_panel);

  // The index of a pop-up's marked entry, -1 when none is marked or the
  // pop-up is missing.
  static int32 Marked(BPopUpMenu* menu);

  // Owned by the panel's window through their fields; null until init.
  BPopUpMenu* menu_account = nullptr;
  BPopUpMenu* menu_format = nullptr;
  BPopUpMenu* menu_plateforme = nullptr;
};

#endif
