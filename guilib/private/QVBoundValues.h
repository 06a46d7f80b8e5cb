// Publishing of the value gadgets (sliders, progress bars): a number goes to
// the bound attribute as a float and as its truncation, and a range bound as
// a float field of the attribute's message value.
#ifndef TESSALINE_PRIVATE_QVBOUNDVALUES_H
#define TESSALINE_PRIVATE_QVBOUNDVALUES_H

#include "QVDataSubscriber.h"

namespace tessaline_detail {

// `value` truncated toward zero, held to the 64-bit range.
int64 TruncatedValue(double value);

// Both with notification.
void PublishValue(QVDataSubscriber* gadget, float value);

// Both stored quietly, then one notice of the two changes.
void SendValue(QVDataSubscriber* gadget, float value);

// The value a notice of `events` brings: the integer value when it changed,
// else the float value. False when neither changed.
bool ReceivedValue(QVDataSubscriber* gadget, uint32 events, float* value);

// Replaces the float field `field` of the attribute's message value and
// stores the message again, with notification.
void PublishBound(QVDataSubscriber* gadget, const char* field, float value);

}  // namespace tessaline_detail

#endif
