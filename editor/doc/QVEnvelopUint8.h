// An animated byte (0 to 255): the integer rule between two keys.
#ifndef QV_ENVELOP_UINT8_H
#define QV_ENVELOP_UINT8_H

#include "QVEnvelopOf.h"
#include "QVKeyFrame.h"

class QVEnvelopUint8 : public QVEnvelopOf<QVEnvelopUint8, QVKeyFrameUint8> {
public:
	static constexpr int32 kType = 3;
	static constexpr const char* kClassName = "QVEnvelopUint8";

	using QVEnvelopOf::QVEnvelopOf;
	using QVEnvelopOf::operator=;
};

#endif
