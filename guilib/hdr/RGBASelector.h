// RGBASelector: a fixed strip of four toggle cells, red, green, blue and
// grey for alpha, each showing a check mark while its channel is selected.
// A press toggles the cell under the pointer and invokes the gadget.
#ifndef RGBASELECTOR_H
#define RGBASELECTOR_H

#include "QVControl.h"

class BBitmap;
class QVView;

class RGBASelector : public QVControl {
public:
  RGBASelector();
  ~RGBASelector() override;

  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;

  // Red, green, blue, alpha. Setting repaints and sends nothing.
  void SetRGBA(bool red, bool green, bool blue, bool alpha);
  void GetRGBA(bool& red, bool& green, bool& blue, bool& alpha);
  void UpdateBitmap();

  const BBitmap* EnabledBitmap() const { return fBitmap; }
  const BBitmap* DisabledBitmap() const { return fDisabledBitmap; }

private:
  BBitmap* fCheckMark;
  BBitmap* fBitmap;
  BBitmap* fDisabledBitmap;
  QVView* fView;
  bool fRed = true;
  bool fGreen = true;
  bool fBlue = true;
  bool fAlpha = true;
  QVRect<int32> fRedRect;
  QVRect<int32> fGreenRect;
  QVRect<int32> fBlueRect;
  QVRect<int32> fAlphaRect;
};

#endif
