// The file panel of the contact manager's import and export: the platform's
// panel with a "Format" pop-up naming the program whose address book is
// read or written and, for export, a "Plateforme" pop-up choosing the line
// ends. The positions of the marked items are the format and platform
// numbers of the import and export looper (AdressesImportExportList.h).
#ifndef PARLEC_ADDRESS_BOOK_FILE_PANEL_H
#define PARLEC_ADDRESS_BOOK_FILE_PANEL_H

#include "FilePanel.h"

class BPopUpMenu;

class AddressBookFilePanel : public BFilePanel {
public:
  AddressBookFilePanel(file_panel_mode mode, BMessenger* target, entry_ref* directory, uint32 node_flavors,
                       bool allow_multiple, BMessage* message, BRefFilter* filter, bool modal,
                       bool hide_when_done);
  ~AddressBookFilePanel() override;

  // Adds the pop-ups below the file list under the panel's window lock;
  // `plateforme` (export) also adds the line-end pop-up and takes its room
  // from the file list.
  void init(bool plateforme);

  // The positions of the marked items: the format and platform numbers
  // (0 before init, or with nothing marked).
  int32 format() const;
  int32 plateforme() const;

  BPopUpMenu* menu_format;
  BPopUpMenu* menu_plateforme;
};

#endif
