// An animated on-off value: the earlier key's value holds until the next key.
#ifndef QV_ENVELOP_BOOL_H
#define QV_ENVELOP_BOOL_H

#include "QVEnvelopOf.h"
#include "QVKeyFrame.h"

class QVEnvelopBool : public QVEnvelopOf<QVEnvelopBool, QVKeyFrameBool> {
public:
	static constexpr int32 kType = 4;
	static constexpr const char* kClassName = "QVEnvelopBool";

	using QVEnvelopOf::QVEnvelopOf;
	using QVEnvelopOf::operator=;
};

#endif
