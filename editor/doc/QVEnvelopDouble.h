// An animated real number: the weighted mean between two keys.
#ifndef QV_ENVELOP_DOUBLE_H
#define QV_ENVELOP_DOUBLE_H

#include "QVEnvelopOf.h"
#include "QVKeyFrame.h"

class QVEnvelopDouble : public QVEnvelopOf<QVEnvelopDouble, QVKeyFrameDouble> {
public:
	static constexpr int32 kType = 5;
	static constexpr const char* kClassName = "QVEnvelopDouble";

	using QVEnvelopOf::QVEnvelopOf;
	using QVEnvelopOf::operator=;
};

#endif
