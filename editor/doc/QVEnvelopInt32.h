// An animated 32-bit integer: the weighted mean between two keys, truncated
// toward zero.
#ifndef QV_ENVELOP_INT32_H
#define QV_ENVELOP_INT32_H

#include "QVEnvelopOf.h"
#include "QVKeyFrame.h"

class QVEnvelopInt32 : public QVEnvelopOf<QVEnvelopInt32, QVKeyFrameInt32> {
public:
	static constexpr int32 kType = 6;
	static constexpr const char* kClassName = "QVEnvelopInt32";

	using QVEnvelopOf::QVEnvelopOf;
	using QVEnvelopOf::operator=;
};

#endif
