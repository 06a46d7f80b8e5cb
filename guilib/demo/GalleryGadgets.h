// The gallery's own sample gadgets: a swatch that shows one frame type (or a
// coloured tile of a layout demonstration) with a short text in its middle,
// and a push pad, a small navigable control with a label that invokes its
// message when clicked or when Enter or the space bar is pressed on it.
#ifndef TESSALINE_GALLERY_GADGETS_H
#define TESSALINE_GALLERY_GADGETS_H

#include <string>

#include "QVControl.h"

// A leaf of a given frame type and background pen with a text centred in
// it; it may stretch horizontally when `stretch` is set.
class GallerySwatch : public QVControl {
public:
  GallerySwatch(const char* text, qv_frame_type type, qv_pen background, bool stretch);

  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;

private:
  std::string fText;
  bool fStretch;
  QVPoint<int32> fTextSize{0, 0};
  int32 fAscent = 0;
  qv_text_style fStyle;
};

// A push button drawn by the gallery itself. A toggling pad stays on after
// a click until the next one.
class GalleryPad : public QVControl {
public:
  GalleryPad(const char* label, const char* help, bool toggles);

  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseUp(QVPoint<int32> point) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  void FocusChanged(bool focused) override;
  void FillDataMessage(BMessage* message) override;

  // The what code of the message a pad sends; it carries "pad" (the label)
  // and "on" (the state of a toggling pad).
  static constexpr uint32 kPressed = 'gPad';

private:
  void Press();
  void SetStateBit(qv_frame_state bit, bool set);

  bool fToggles;
  QVPoint<int32> fTextSize{0, 0};
  int32 fAscent = 0;
  qv_text_style fStyle;
};

class QVBTextView;

// A platform text view holding `text`, hosted by the toolkit's text view
// wrapper; the text keeps a small margin and wraps at the view's width.
QVBTextView* MakeGalleryTextView(const char* name, const char* text);

#endif
