// The newsgroup field of the composer (Newsgroups and Followup-To) and the
// chooser it opens when a typed entry matches several subscribed
// newsgroups. The field completes against the groups subscribed on every
// news server; the chooser works as the address chooser does.
#ifndef PARLEC_NEWS_DEST_WINDOW_H
#define PARLEC_NEWS_DEST_WINDOW_H

#include "CString.h"
#include "OS.h"
#include "ParlecDestWindow.h"
#include "QVListColumn.h"
#include "QVListItem.h"
#include "QVListView.h"
#include "QVString.h"
#include "QVToolKit.h"
#include "QVWindow.h"

class ParlecNewsGroupListItem;

class ParlecNewsString : public QVString {
public:
  ParlecNewsString();

  // Appends one group as given.
  void AddEntry(const char* group);
  // Completes every entry; false when the user cancelled a chooser.
  bool auto_complete(bool force);
  void GetSelectedText(String* out);

  void FocusChanged(bool focused) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  // A drop adds nothing and is refused.
  bool MessageDropped(BMessage* message, QVPoint<int32> point) override;
  void Hide(bool hidden) override;

  bool completed;
  bool no_blur_completion;

private:
  QVPoint<int32> ChooserPoint();
};

class ParlecNewsDestListViewItem : public QVListItem {
public:
  ParlecNewsDestListViewItem(ParlecNewsGroupListItem* newsgroup, const char* serveur, bool complete);

  bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32> where, uint32 buttons) override;
  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override;
  void RenderSetup(QVControl* target) override;

  // The newsgroup's name (column 0) or the server's (column 1).
  const char* ColumnText(uint32 id) const;

  ParlecNewsGroupListItem* newsgroup;  // not owned
  String serveur;
  bool complete;
  qv_text_style text_style;
  int32 baseline;
};

class ParlecNewsDestListViewColumn : public QVListColumn {
public:
  ParlecNewsDestListViewColumn(uint32 id, const char* label);
  void Sort() override;
};


class ParlecNewsDestListView : public ParlecChooserListView {
public:
  ParlecNewsDestListView();
};

class ParlecNewsDestWindow : public ParlecChooserWindow {
public:
  ParlecNewsDestWindow();

  // Adds a row unless one of the same newsgroup name and server is there.
  void AddEntry(ParlecNewsGroupListItem* newsgroup, const char* serveur, bool complete);
  // As the address chooser's Go: on a chosen row `out` receives the
  // newsgroup's name and `newsgroup` the group. The window deletes itself
  // afterwards.
  bool Go(QVPoint<int32> where, const char* typed, String* out, ParlecNewsGroupListItem** newsgroup);

  ParlecNewsDestListView* list_view;
};

#endif
