// QVColorScratchPad: a palette of 1024 colours in eight pages of 16 by 8
// cells. One cell is current; it is picked with the mouse or the arrow keys,
// takes dropped colours and drags its colour out. The palette is saved to
// and loaded from colour-set files through a pop-up menu and file panels.
#ifndef QVCOLORSCRATCHPAD_H
#define QVCOLORSCRATCHPAD_H

#include "QVColor.h"
#include "QVControl.h"

class BBitmap;
class BFilePanel;
class QVView;

class QVColorScratchPad : public QVControl {
public:
  QVColorScratchPad(const char* name, uint32 flags);
  ~QVColorScratchPad() override;

  // Adds the colours as "_reservoir"; answers 0.
  virtual status_t Archive(BMessage* archive, bool deep) const;
  void MessageReceived(BMessage* message) override;
  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  void FocusChanged(bool focused) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32> point, uint32 buttons) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  bool MessageDropped(BMessage* message, QVPoint<int32> point) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;

  // Takes the colours of an archive holding exactly 1024 of them as
  // "_reservoir", then shows them and invokes; any other archive changes
  // nothing. 0 when taken, B_BAD_VALUE otherwise.
  virtual status_t Unarchive(BMessage* archive);

  void SetColor(qv_color color);
  qv_color CurrentColor() const { return fColors[fCurrent]; }
  qv_color ColorAt(int32 index) const { return fColors[index & 1023]; }
  uint32 CurrentIndex() const { return fCurrent; }
  uint32 CurrentPage() const { return fPage; }
  void FillColors(uint32 page);
  const BBitmap* Bitmap() const { return fBitmap; }

  // Makes the program's colour picker when there is none and shows it.
  static void ShowColorPicker();

private:
  // Tells the colour picker the current colour when the pad is its target.
  void NotifyPicker();
  // Makes `index` current, shows its page and invokes.
  void Select(int32 index);

  BFilePanel* fSavePanel = nullptr;
  BFilePanel* fOpenPanel = nullptr;
  BBitmap* fBitmap;
  QVView* fView;
  QVRect<int32> fCellArea = QVRect<int32>(1, 1, -1, -1);
  uint32 fCurrent = 0;
  qv_color fColors[1024];
  uint32 fPage = 0;
  bool fDragging = false;
  QVPoint<int32> fPressPoint;
};

#endif
