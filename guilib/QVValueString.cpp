// The number entry: a text entry limited to the characters of an
// arithmetic expression, publishing its value when invoked.
#include "QVValueString.h"

#include <cmath>

#include "Handler.h"
#include "Message.h"

QVValueString::QVValueString(const char* name, uint32 mode) : QVString(name, mode)
{
  SetAllowedChars("01234567890.-+()*/^%");
  SetText("0", true);
}

QVValueString::~QVValueString() = default;

void QVValueString::MessageReceived(BMessage* message)
{
  QVString::MessageReceived(message);
}

void QVValueString::FillDataMessage(BMessage* message)
{
  QVControl::FillDataMessage(message);
  double value = Value();
  DS_SetFloatData(value, true);
  double whole = std::trunc(value);
  int64 integer = 0;
  if (std::isfinite(whole) && whole < 9.2e18 && whole > -9.2e18) integer = int64(whole);
  DS_SetIntegerData(integer, true);
  DS_SetMessageData(message, true);
}

void QVValueString::SetValue(float value)
{
  SetFloatValue(value);
}
