// Publishing of the value gadgets' numbers and ranges.
#include "private/QVBoundValues.h"

#include <cstdint>

#include "Message.h"

namespace tessaline_detail {

// Keeps a gadget's float value and its truncated integer twin in step, and stores range limits as
// named fields of its data message. PublishValue and SendValue write both forms; ReceivedValue
// reads one back.
int64 TruncatedValue(double value)
{
  // Beyond the 64-bit range (or not a number) the nearest end stands in.
  if (!(value == value)) return 0;
  // The limit lies just below 2^63, so the final cast cannot overflow.
  if (value >= 9.2e18) return INT64_MAX;
  if (value <= -9.2e18) return INT64_MIN;
  return int64(value);
}

void PublishValue(QVDataSubscriber* gadget, float value)
{
  gadget->DS_SetFloatData(value, true);
  gadget->DS_SetIntegerData(TruncatedValue(value), true);
}

void SendValue(QVDataSubscriber* gadget, float value)
{
  gadget->DS_SetFloatData(value, false);
  gadget->DS_SetIntegerData(TruncatedValue(value), false);
  // One event announces both forms, after both are stored.
  gadget->DS_SendEvent(DS_INTEGER_DATA | DS_FLOAT_DATA);
}

bool ReceivedValue(QVDataSubscriber* gadget, uint32 events, float* value)
{
  // The integer wins when both bits are set: 2.7 sent by SendValue reads back as 2.
  if (events & DS_INTEGER_DATA) {
    *value = float(gadget->DS_IntegerData());
    return true;
  }
  if (events & DS_FLOAT_DATA) {
    *value = float(gadget->DS_FloatData());
    return true;
  }
  return false;
}

void PublishBound(QVDataSubscriber* gadget, const char* field, float value)
{
  BMessage message;
  gadget->DS_MessageData(&message);
  // Adding alone would append a second value under the same name; other fields stay.
  message.RemoveName(field);
  message.AddFloat(field, value);
  gadget->DS_SetMessageData(&message, true);
}

}  // namespace tessaline_detail
