// An animated real point: each coordinate between two keys by the weighted
// mean, then, with an interpolation step, put on the step's grid (an object's
// "Position" uses 1.0). Between two keys of equal coordinate the value is
// that coordinate.
#ifndef QV_ENVELOP_QVPOINT_DOUBLE_H
#define QV_ENVELOP_QVPOINT_DOUBLE_H

#include "QVEnvelopOf.h"
#include "QVKeyFrame.h"

class QVEnvelopQVPointDouble : public QVEnvelopOf<QVEnvelopQVPointDouble, QVKeyFrameQVPointDouble> {
public:
	static constexpr int32 kType = 2;
	static constexpr const char* kClassName = "QVEnvelopQVPointDouble";

	using QVEnvelopOf::QVEnvelopOf;
	using QVEnvelopOf::operator=;

	// Moves every key by the offset.
	void AllOffsetBy(QVPoint<double> offset);
};

#endif
