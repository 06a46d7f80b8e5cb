// The rows of the folder tree. Every row is a list item that points at a
// record of the mail store (or, for the IMAP and news kinds, of the
// transport) and never owns it. A local folder row shows the folder's icon,
// its name in a font that tells whether unread mail waits, and its unread
// and total counts in the two other columns. The IMAP and news kinds draw
// only their name, with the server icon (IMAP folder rows with a folder or
// mailbox icon); they cannot be dragged.
#ifndef PARLEC_FOLDER_ROWS_H
#define PARLEC_FOLDER_ROWS_H

#include <string>

#include "QVListItem.h"

class FolderData;
class ParlecIMAPListItem;
class ParlecIMAPFoldersListItem;
class ParlecNewsListItem;
class ParlecNewsGroupListItem;

// The height of a row for a list font whose text is `text_height` high:
// that height plus 6, never less than 17.
int32 parlec_folder_row_height(int32 text_height);

// The name a local folder row shows: "in" and "out" begin with a capital;
// with the unread column hidden, " (n)" follows when n mails are unread.
std::string parlec_folder_row_name(const char* name, bool unread_column_hidden, int32 unread);

// The font of a folder's name: 0 the list font, 1 bold (unread mail in the
// folder), 2 italic (unread mail in a folder below it, which wins).
int32 parlec_folder_row_font(const FolderData* folder);

// The width of the Unread and Total columns: a count of six digits in
// brackets in the list's bold font, with the margins of the cell.
int32 parlec_folder_count_width();

class ParlecStringListItem : public QVListItem {
public:
  ParlecStringListItem() = default;

  QVListItem* ChildItem() override { return QVListItem::ChildItem(); }
  // Only the primary button reaches the list item.
  bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) override;
  // Measures the list font: the row is its text height plus 6, at least 17.
  void RenderSetup(QVControl* target) override;

  // Adds `child` as the last row below this one.
  void ajouter_dessous(QVListItem* child);

  int32 baseline = 0;
};

class ParlecStringItemLocalFolderFile : public ParlecStringListItem {
public:
  explicit ParlecStringItemLocalFolderFile(FolderData* folder) : folder(folder) {}

  // Only a folder that is not one of the client's own starts a drag.
  void MouseHold(QVPoint<int32> where, uint32 buttons) override;
  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override;
  // Keeps the expanded state in the folder's record.
  void SetCollapsed(bool collapsed);

  FolderData* folder;
};

class ParlecStringItemIMAPServer : public ParlecStringListItem {
public:
  explicit ParlecStringItemIMAPServer(ParlecIMAPListItem* account) : account(account) {}
  void MouseHold(QVPoint<int32>, uint32) override {}
  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override;
  ParlecIMAPListItem* account;
};

class ParlecStringItemIMAPFolder : public ParlecStringListItem {
public:
  ParlecStringItemIMAPFolder(ParlecIMAPListItem* account, ParlecIMAPFoldersListItem* folder)
      : folder(folder), account(account) {}
  void MouseHold(QVPoint<int32>, uint32) override {}
  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override;
  // The IMAP server row above this folder, through IMAP folder rows only.
  ParlecStringItemIMAPServer* Server() const;
  ParlecIMAPFoldersListItem* folder;
  ParlecIMAPListItem* account;
};

class ParlecStringItemNewsServer : public ParlecStringListItem {
public:
  explicit ParlecStringItemNewsServer(ParlecNewsListItem* server) : server(server) {}
  void MouseHold(QVPoint<int32>, uint32) override {}
  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override;
  ParlecNewsListItem* server;
};

class ParlecStringItemNewsGroup : public ParlecStringListItem {
public:
  ParlecStringItemNewsGroup(ParlecNewsListItem* server, ParlecNewsGroupListItem* group)
      : group(group), server(server) {}
  void MouseHold(QVPoint<int32>, uint32) override {}
  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override;
  ParlecNewsGroupListItem* group;
  ParlecNewsListItem* server;
};

#endif
