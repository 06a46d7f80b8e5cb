// QVPopFont: a compact font field, a sunken text showing the font as
// family, style and size followed by a small button that opens the shared
// font picker on the field's font. "OK" in the picker gives the field the
// picker's font and invokes the field's message. The field publishes the
// font's family-and-style code as its integer value and the size as its
// float value, and follows both.
#ifndef QVPOPFONT_H
#define QVPOPFONT_H

#include <string>

#include "Font.h"
#include "QVControl.h"

class QVFontPicker;
class QVStatusText;
class QVSymbol;

class QVPopFont : public QVControl {
public:
  QVPopFont(const char* name, uint32 flags);
  ~QVPopFont() override;

  void MessageReceived(BMessage* message) override;
  void RenderSetup(bool refresh) override;
  // Nothing can be dropped on the field.
  bool MessageDropped(BMessage* message, QVPoint<int32> point) override;
  const char* GadgetType() override;
  void FillDataMessage(BMessage* message) override;
  void DS_EventReceived(uint32 what) override;

  virtual void SetValue(const BFont* font, bool redraw);
  virtual void SetText(const char* text);

  const BFont* Value() const { return &fFont; }
  const char* Text() const;
  QVFontPicker* FontPicker() const;

  QVSymbol* Button() const { return fButton; }
  QVStatusText* TextGadget() const { return fText; }

  // "family style size", the size in "%g" form.
  static std::string Description(const BFont& font);

  // The codes of the button's message and of the picker's "OK".
  static constexpr uint32 kButton = 'POPI';
  static constexpr uint32 kPicked = 'FONT';

private:
  void Publish();
  void OpenPicker();
  void TakePickedFont();

  QVSymbol* fButton = nullptr;
  QVStatusText* fText = nullptr;
  BFont fFont;
};

#endif
