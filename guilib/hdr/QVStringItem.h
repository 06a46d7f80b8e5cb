// QVStringItem: a list row that shows one text, the same in every column.
#ifndef QVSTRINGITEM_H
#define QVSTRINGITEM_H

#include "QVListItem.h"
#include "QVPreferences.h"

class QVStringItem : public QVListItem {
public:
  explicit QVStringItem(const char* text = nullptr);
  ~QVStringItem() override;

  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                QVListColumn* column, int32 flags) override;
  void RenderSetup(QVControl* target) override;
  // Keeps a copy of the text; null leaves the item without text.
  virtual void SetString(const char* text);

  const char* String() const { return fString; }
  int32 Baseline() const { return fBaseline; }

  // The text pen of a row drawn with these flags.
  static qv_pen TextPen(int32 flags);

private:
  int32 fBaseline = 0;
  char* fString = nullptr;
};

#endif
