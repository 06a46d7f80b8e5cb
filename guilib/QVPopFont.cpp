// The font field: its text and button, the shared picker it opens and
// retargets, and its bound integer and float values.
#include "QVPopFont.h"

#include <cstdio>

#include "Message.h"
#include "QVFontPicker.h"
#include "QVSettingsText.h"
#include "QVStatusText.h"
#include "QVSymbol.h"
#include "private/QVPlacement.h"

QVPopFont::QVPopFont(const char* name, uint32 flags) : QVControl(name, flags)
{
  fButton = new QVSymbol(nullptr, 0);
  fButton->SetSymbol(QV_SYMBOL_POP_FONT);
  fButton->SetMessage(kButton);
  fButton->SetTarget(this, nullptr);
  fText = new QVStatusText(nullptr, 0);
  AddChild(fText, nullptr);
  AddChild(fButton, nullptr);
  SetSpace(0);
  SetBorder(QVRect<int32>(0, 0, 0, 0));
  SetValue(be_plain_font, true);
}

QVPopFont::~QVPopFont() = default;

void QVPopFont::RenderSetup(bool refresh) { QVControl::RenderSetup(refresh); }

bool QVPopFont::MessageDropped(BMessage*, QVPoint<int32>) { return false; }

const char* QVPopFont::GadgetType() { return "Pop"; }

std::string QVPopFont::Description(const BFont& font)
{
  font_family family;
  font_style style;
  font.GetFamilyAndStyle(&family, &style);
  char text[sizeof family + sizeof style + 64];
  std::snprintf(text, sizeof text, "%s %s %g", family, style, double(font.Size()));
  return text;
}

const char* QVPopFont::Text() const { return fText->Label(); }

void QVPopFont::SetText(const char* text) { fText->SetLabel(text, true); }

QVFontPicker* QVPopFont::FontPicker() const { return qv_font_picker; }

void QVPopFont::Publish()
{
  DS_SetIntegerData(int64(fFont.FamilyAndStyle()), false);
  DS_SetFloatData(fFont.Size(), false);
  DS_SendEvent(DS_INTEGER_DATA | DS_FLOAT_DATA);
}

void QVPopFont::SetValue(const BFont* font, bool redraw)
{
  if (font == nullptr) return;
  fFont = *font;
  fText->SetLabel(Description(fFont).c_str(), redraw);
  Publish();
}

void QVPopFont::FillDataMessage(BMessage*) { Publish(); }

void QVPopFont::DS_EventReceived(uint32 what)
{
  if (what & DS_FLOAT_DATA) fFont.SetSize(tessaline_detail::BoundedFontSize(float(DS_FloatData())));
  if (what & DS_INTEGER_DATA) fFont.SetFamilyAndStyle(uint32(DS_IntegerData()));
  if (what & (DS_INTEGER_DATA | DS_FLOAT_DATA)) fText->SetLabel(Description(fFont).c_str(), true);
}

void QVPopFont::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case kButton:
      OpenPicker();
      return;
    case kPicked:
      TakePickedFont();
      return;
    default:
      QVControl::MessageReceived(message);
      return;
  }
}

void QVPopFont::OpenPicker()
{
  QVFontPicker* picker = qv_make_font_picker();
  // The picker runs in its own thread: its font, target and message are
  // set under its lock, so its "OK" never sees half of them. They are set
  // before the picker is shown, because showing keeps the picker's font as
  // the one "Revert" returns to, and that must be this field's font.
  if (!picker->Lock()) return;
  picker->SetValue(&fFont);
  picker->SetTarget(this, nullptr);
  BMessage picked(kPicked);
  picker->SetMessage(&picked);
  // The button toggles the picker, which opens beside the field.
  if (picker->IsHidden()) {
    const QVRect<int32> frame = Frame();
    const QVPoint<int32> topLeft = ConvertToScreen(QVPoint<int32>(frame.left, frame.top));
    qv_place_beside(picker, QVRect<int32>(topLeft.x, topLeft.y,
                                          topLeft.x + (frame.right - frame.left),
                                          topLeft.y + (frame.bottom - frame.top)));
    picker->Show();
    // The picker takes the keys, so that Escape closes it at once.
    picker->Activate(true);
  } else
    picker->Hide();
  picker->Unlock();
}

void QVPopFont::TakePickedFont()
{
  QVFontPicker* picker = qv_font_picker;
  if (picker == nullptr || !picker->Lock()) return;
  fFont = *picker->Value();
  picker->Unlock();
  fText->SetLabel(Description(fFont).c_str(), true);
  QVControl::Invoke(nullptr);
}
