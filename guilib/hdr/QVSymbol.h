// QVSymbol: a small frameless button showing one of the toolkit's built-in
// symbols (arrows, check and radio marks, pop-up marks, media marks, expand
// marks and two drawn spin arrows). By its symbol it is a push button that
// may repeat while held, a check or radio mark, or a two-state toggle.
#ifndef QVSYMBOL_H
#define QVSYMBOL_H

#include "QVControl.h"

class QVRaster;

// Symbol ids.
enum {
  QV_SYMBOL_ARROW_UP = 0,
  QV_SYMBOL_ARROW_DOWN = 1,
  QV_SYMBOL_ARROW_LEFT = 2,
  QV_SYMBOL_ARROW_RIGHT = 3,
  QV_SYMBOL_CHECKMARK = 4,
  QV_SYMBOL_RADIO = 5,
  QV_SYMBOL_POP_FONT = 6,
  QV_SYMBOL_POP_LIST = 7,
  QV_SYMBOL_SPIN_UP = 8,
  QV_SYMBOL_SPIN_DOWN = 9,
  QV_SYMBOL_PLAY = 10,
  QV_SYMBOL_STOP = 11,
  QV_SYMBOL_PAUSE = 12,
  QV_SYMBOL_REWIND = 13,
  QV_SYMBOL_FORWARD = 14,
  QV_SYMBOL_FAST_REWIND = 15,
  QV_SYMBOL_FAST_FORWARD = 16,
  QV_SYMBOL_POP_STRING = 20,
  QV_SYMBOL_POP_FILE = 21,
  QV_SYMBOL_TOGGLE = 23,
  QV_SYMBOL_VIEW = 24,
  QV_SYMBOL_EDIT = 25,
  QV_SYMBOL_STOP_SMALL = 26,
  QV_SYMBOL_EXPAND_LEFT = 27,
  QV_SYMBOL_EXPAND_LEFT_DOUBLE = 28,
  QV_SYMBOL_EXPAND_RIGHT = 29,
  QV_SYMBOL_EXPAND_RIGHT_DOUBLE = 30
};

class QVSymbol : public QVControl {
public:
  QVSymbol(const char* name, uint32 flags);
  ~QVSymbol() override;

  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  void FocusChanged(bool focused) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32> point, uint32 buttons) override;
  void MouseUp(QVPoint<int32> point) override;
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  bool KeyUp(const char* bytes, uint32 modifiers, uint32 key) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
  void FillDataMessage(BMessage* message) override;
  void DS_EventReceived(uint32 events) override;

  // Check and radio marks: whether they are on; toggles: whether they are
  // in; false for every other symbol.
  virtual bool Value();
  // Toggles only: shows and publishes the value without invoking.
  virtual void SetValue(bool on);

  // Changes the symbol shown and asks for a new layout.
  void SetSymbol(int32 id);
  int32 Symbol() const { return fSymbol; }
  // Fetches the pictures of the symbol from the icon manager.
  void SetIcon();

private:
  enum class Kind { kPush, kCheck, kRadio, kToggle, kNone };
  Kind SymbolKind() const;
  bool Repeats() const;
  bool TakesKeys() const;
  bool IsSpinArrow() const { return fSymbol == QV_SYMBOL_SPIN_UP || fSymbol == QV_SYMBOL_SPIN_DOWN; }
  int32 PressField() const { return int32(FrameState() & QV_STATE_LEVEL_MASK); }
  void SetPressField(int32 level);
  void InvokePush();
  QVPoint<int32> ComputeSize(QVPoint<int32> base);

  bool fPressByte = false;
  int32 fSymbol = QV_SYMBOL_ARROW_LEFT;
  QVPoint<int32> fSize;
  QVPoint<int32> fPictureSize;
  QVRaster* fSelected = nullptr;
  QVRaster* fNormal = nullptr;
  QVRaster* fSelectedDisabled = nullptr;
  QVRaster* fNormalDisabled = nullptr;
};

#endif
