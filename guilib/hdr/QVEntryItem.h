// QVEntryItem: a list row for one file system entry: its name with its mini
// icon, its size ('SIZE' column) and its modification time ('DATE' column).
// A folder is collapsable and reads its entries the first time anybody asks
// for its children.
#ifndef QVENTRYITEM_H
#define QVENTRYITEM_H

#include <ctime>

#include "Entry.h"
#include "QVListItem.h"

class BBitmap;

class QVEntryItem : public QVListItem {
public:
  QVEntryItem();
  explicit QVEntryItem(const entry_ref& ref);
  ~QVEntryItem() override;

  QVListItem* ChildItem() override;
  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                QVListColumn* column, int32 flags) override;
  void RenderSetup(QVControl* target) override;
  virtual void SetRef(entry_ref ref);
  virtual const char* Name();

  entry_ref Ref() const { return fRef; }
  const char* SizeText() const { return fSizeText; }
  const char* DateText() const { return fDateText; }
  const BBitmap* Icon() const { return fIcon; }
  bool IsDirectory() const { return fDirectory; }

  // The texts of the two columns, written within `length` bytes: "%d bytes"
  // up to 1023 bytes, "%dK" up to 999K, then "%4.1f MB"; the local date and
  // time as "%Y-%m-%d %H:%M".
  static void FormatSize(int64 size, char* buffer, size_t length);
  static void FormatDate(time_t when, char* buffer, size_t length);

private:
  entry_ref fRef;
  BBitmap* fIcon = nullptr;
  int32 fBaseline = 0;
  char fName[256] = "";
  // Room for the largest size a 64-bit count gives in megabytes.
  char fSizeText[32] = "";
  char fDateText[64] = "";
  bool fDirectory = false;
};

#endif
