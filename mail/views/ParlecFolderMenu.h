// The tree pickers: drop-down gadgets that show the whole folder tree or
// address book tree, expanded, and tell the chosen entry as a slash path.
// The list is filled again from the tree each time the drop-down opens, so
// that a folder or book added or renamed since shows without any call from
// the owner. The whole-tree index of a row equals the index of its entry
// in the tree's flat list.
#ifndef PARLEC_FOLDER_MENU_H
#define PARLEC_FOLDER_MENU_H

#include "CString.h"
#include "QVComboListItem.h"
#include "QVListItem.h"

class AddressBook;
class FolderData;
class ParlecLeveledList;
class ParlecLeveledListItem;

// A row of a tree picker: the entry's icon and name.
class ParlecTreeMenuItem : public QVListItem {
public:
  ParlecTreeMenuItem(ParlecLeveledListItem* entry, bool folder);

  // Adds `row` under this row, after its last child, without redraw.
  void ajouter_dessous(ParlecTreeMenuItem* row);

  QVListItem* ChildItem() override;
  void DrawItem(QVControl* control, QVRect<int32> rect, QVPoint<int32> point, QVListColumn* column,
                int32 flags) override;
  void RenderSetup(QVControl* control) override;

  ParlecLeveledListItem* entry;
  bool folder;
  int32 baseline = 0;
};

class ParlecFolderMenuItem : public ParlecTreeMenuItem {
public:
  explicit ParlecFolderMenuItem(FolderData* folder);
  FolderData* folder;
};

class ParlecAddressBookMenuItem : public ParlecTreeMenuItem {
public:
  explicit ParlecAddressBookMenuItem(AddressBook* book);
  AddressBook* address_book;
};

// What the two pickers share: filling from a tree, marking, reading.
class ParlecTreeMenu : public QVComboListItem {
public:
  ParlecTreeMenu();

  void init();
  void mark(const char* path);
  void mark(int32 index);
  void effacer();
  void MessageReceived(BMessage* message) override;

protected:
  // The tree shown, or null.
  virtual ParlecLeveledList* Tree() const = 0;
  virtual ParlecTreeMenuItem* MakeRow(int32 index) = 0;
  // The slash path of the chosen entry, or empty.
  void current(String* path);

private:
  void init(ParlecTreeMenuItem* parent, int32* index);
};

class ParlecFolderMenu : public ParlecTreeMenu {
public:
  ParlecFolderMenu() = default;
  void current_folder(String* path) { current(path); }

protected:
  ParlecLeveledList* Tree() const override;
  ParlecTreeMenuItem* MakeRow(int32 index) override;
};

class ParlecAddressBookMenu : public ParlecTreeMenu {
public:
  ParlecAddressBookMenu() = default;
  void current_addressbook(String* path) { current(path); }

protected:
  ParlecLeveledList* Tree() const override;
  ParlecTreeMenuItem* MakeRow(int32 index) override;
};

#endif
