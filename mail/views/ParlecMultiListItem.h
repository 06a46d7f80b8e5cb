// ParlecMultiListItem: one row of a message list, one message file. The row
// points at the message's summary record (never owned: a folder's summary
// list owns it), keeps the texts of its Address, When and Size cells ready
// made and draws every cell of the message columns from them, so that
// drawing never reads a file.
#ifndef PARLEC_MULTI_LIST_ITEM_H
#define PARLEC_MULTI_LIST_ITEM_H

#include "CString.h"
#include "Entry.h"
#include "QVColor.h"
#include "QVListItem.h"
#include "Rect.h"
#include "SupportDefs.h"

class BPopUpMenu;
class ParlecDataCache;
class ParlecMail;

class ParlecMultiListItem : public QVListItem {
public:
  // An empty row without record or file reference (derived rows fill them).
  ParlecMultiListItem();
  // A row for a message file: its own copy of `ref` and a new empty summary
  // record holding another copy; the caller then calls mise_a_jour and
  // decides what becomes of the record.
  explicit ParlecMultiListItem(entry_ref* ref);
  ~ParlecMultiListItem() override;

  ParlecMultiListItem(const ParlecMultiListItem&) = delete;
  ParlecMultiListItem& operator=(const ParlecMultiListItem&) = delete;

  QVListItem* ChildItem() override;
  // A secondary click with a selection in the list selects the row and
  // opens the shared message pop-up menu; any other click is the toolkit's.
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  // Dragging starts only with the primary button alone.
  void MouseHold(QVPoint<int32> point, uint32 buttons) override;
  void DrawItem(QVControl* ctl, QVRect<int32> frame, QVPoint<int32> where, QVListColumn* column,
                int32 flags) override;
  void RenderSetup(QVControl* ctl) override;

  // Direction and Address text from the record alone, then update_cache.
  void mise_a_jour_cache();
  // Address text, sort date, text colour and the content-loaded flag from
  // the record; the Size and When texts follow from it when first asked.
  void update_cache(const char* address);
  // The Size and When texts of the cells; those of a row refreshed from its
  // record are made when first asked (a long folder's rows are made in one
  // go, while only those drawn need them).
  const String& size_text();
  const String& date_text();
  // Reads the message (`mail`, or one opened on the record's file) and
  // refreshes the record and the row: `what` -1 everything, 1 status,
  // 2 label, 3 priority, 4 account.
  void mise_a_jour(ParlecMail* mail, int32 what);
  // Stores the values into the record and the row as `what` selects.
  void update(int32 direction, int32 status, int32 attachments, const char* subject,
              const char* address, const char* account, uint32 when, int32 tz, int8 priority,
              int8 label, int64 size, int8 loaded, int32 what);
  // Inserts `child` under this row, after its last child, without redraw.
  void ajouter_dessous(ParlecMultiListItem* child);

  ParlecDataCache* cache = nullptr;
  String adresse;
  String dossier;
  entry_ref* ref = nullptr;  // owned
  int32 date_tri = 0;
  // The rank of the row's text in the last sort by a text column.
  int32 rang_tri = 0;
  int8 content_loaded = 1;
  int32 number = 0;
  int32 baseline = 0;
  qv_color couleur;

  // Opens the shared pop-up menu at a screen point, asynchronously; tests
  // replace it to see what would open.
  static void (*open_popup)(BPopUpMenu* menu, BPoint where, BRect area);

private:
  // Sort date, text colour, content-loaded flag and the texts due, from
  // the record.
  void RefreshFromRecord();
  // Makes the Size and When texts from the record when they are due.
  void MakeTexts();
  String date;
  String taille;
  bool fTextsDue = false;
};

// The Size texts: the short form of a row refreshed from its record
// ("< 1 KB", "12 KB", " 1.0 MB") and the two-decimal form of a row read
// from its message ("< 1 KB", "12.34 KB", "1.00 MB").
String parlec_size_text_cache(int64 size);
String parlec_size_text_mail(int64 size);
// The When sort key of a record's date and time-zone offset.
int32 parlec_sort_date(uint32 date, int32 offset);
// The When text of a record: by the "time_zone" and "date_format"
// preferences.
String parlec_date_text(uint32 date, int32 offset, int32 sort_date);

#endif
