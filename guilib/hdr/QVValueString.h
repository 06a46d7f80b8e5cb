// QVValueString: a text entry for numbers. Its text is an arithmetic
// expression (only digits, the decimal point, signs, parentheses and the
// operators * / ^ % can be typed); it starts as "0" and, when invoked,
// publishes its value as float, integer and message.
#ifndef QVVALUESTRING_H
#define QVVALUESTRING_H

#include "QVString.h"

class QVValueString : public QVString {
public:
  QVValueString(const char* name, uint32 mode);
  ~QVValueString() override;

  void MessageReceived(BMessage* message) override;
  void FillDataMessage(BMessage* message) override;

  virtual void SetValue(float value);
  float Value() { return FloatValue(); }
};

#endif
