// An animated integer point: each coordinate between two keys by the integer
// rule (weighted, truncated toward zero).
#ifndef QV_ENVELOP_QVPOINT_INT32_H
#define QV_ENVELOP_QVPOINT_INT32_H

#include "QVEnvelopOf.h"
#include "QVKeyFrame.h"

class QVEnvelopQVPointInt32 : public QVEnvelopOf<QVEnvelopQVPointInt32, QVKeyFrameQVPointInt32> {
public:
	static constexpr int32 kType = 1;
	static constexpr const char* kClassName = "QVEnvelopQVPointInt32";

	using QVEnvelopOf::QVEnvelopOf;
	using QVEnvelopOf::operator=;

	// Moves every key; each coordinate of the offset is truncated toward
	// zero first.
	void AllOffsetBy(QVPoint<double> offset);
};

#endif
