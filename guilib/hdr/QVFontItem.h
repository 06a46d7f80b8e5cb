// QVFontItem: a list row for a font family, whose children are its styles,
// each drawn in its own face at 13 points; shown alone (no column) it draws
// family and style side by side.
#ifndef QVFONTITEM_H
#define QVFONTITEM_H

#include "Font.h"
#include "QVListItem.h"

class BBitmap;

class QVFontItem : public QVListItem {
public:
  // A family item (styleItem false) gets one child for each of its styles.
  QVFontItem(const char* family, bool styleItem);
  ~QVFontItem() override;

  QVListItem* ChildItem() override;
  void MouseHold(QVPoint<int32> where, uint32 buttons) override;
  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                QVListColumn* column, int32 flags) override;
  void RenderSetup(QVControl* target) override;

  void SetFontStyle(const char* style);
  const char* FontFamily() const { return fFamily; }
  const char* FontStyle() const { return fStyle; }
  const char* DisplayName() const { return fDisplayName; }
  font_height FontHeight() const { return fFontHeight; }

private:
  font_height fFontHeight = {0, 0, 0};
  char fFamily[64] = "";
  char fStyle[64] = "";
  const char* fDisplayName = fFamily;
  BBitmap* fIcon = nullptr;
};

#endif
