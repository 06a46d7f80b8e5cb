// QVSpinBox: a number field with up and down arrow buttons at its right
// ("SpinBox"). Its value stays between a minimum and a maximum, steps by a
// step size and snaps to a multiple of a modula value; it is published to
// the data registry as a float and as an integer truncated toward zero,
// and the spin box invokes its message after every change the user makes.
#ifndef QVSPINBOX_H
#define QVSPINBOX_H

#include "QVControl.h"
#include "QVValueString.h"

class QVSpinBox;
class QVSymbol;

// The number field of a spin box: arrow and page keys step the value, and
// the focus shows on the spin box's frame.
class QVSpinBoxString : public QVValueString {
public:
  QVSpinBoxString(const char* name, uint32 mode);
  ~QVSpinBoxString() override;

  void FocusChanged(bool focused) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;

  void SetSpinBox(QVSpinBox* box) { fSpinBox = box; }
  QVSpinBox* SpinBox() const { return fSpinBox; }

private:
  QVSpinBox* fSpinBox = nullptr;
};

class QVSpinBox : public QVControl {
public:
  QVSpinBox(const char* name, uint32 mode);
  ~QVSpinBox() override;

  void MessageReceived(BMessage* message) override;
  void RenderSetup(bool refresh) override;
  const char* GadgetType() override;
  void FillDataMessage(BMessage* message) override;
  void DS_EventReceived(uint32 what) override;

  virtual float Step();
  virtual void SetStep(float step);
  virtual float ModulaValue();
  virtual void SetModulaValue(float modula);
  virtual float MinValue();
  virtual void SetMinValue(float minimum);
  virtual float MaxValue();
  virtual void SetMaxValue(float maximum);
  // The number the field shows now, typed text included.
  virtual float Value();
  // Clamps, shows and publishes; does not invoke.
  virtual void SetValue(float value);
  virtual void IncValue();
  virtual void DecValue();
  virtual QVSpinBoxString* String();

  // The value stored by the last SetValue, after clamping.
  float StoredValue() const { return fValue; }
  QVSymbol* UpButton() const { return fUpButton; }
  QVSymbol* DownButton() const { return fDownButton; }

  // Command codes of the inner gadgets.
  static constexpr uint32 kUp = 'SPUP';
  static constexpr uint32 kDown = 'SPDN';
  static constexpr uint32 kString = 'STRG';

private:
  void Step(float delta);
  // Applies the registry's values in the window's thread, under its lock.
  void ApplySharedValue(uint32 what);

  QVSpinBoxString* fString = nullptr;
  QVSymbol* fUpButton = nullptr;
  QVSymbol* fDownButton = nullptr;
  float fValue = 0;
  float fStep = 1;
  float fModula = 1;
  float fMin = 0;
  float fMax = 100;
  // Set while values from the registry are applied: those are not
  // published back to the peers that sent them.
  bool fApplyingShared = false;
};

#endif
