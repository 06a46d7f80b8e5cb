// An animated colour: red, green, blue and alpha each by the integer rule
// between two keys, cyan, magenta, yellow and black recomputed; a key's own
// eight bytes are read back as stored.
#ifndef QV_ENVELOP_COLOR_H
#define QV_ENVELOP_COLOR_H

#include "QVEnvelopOf.h"
#include "QVKeyFrame.h"

class QVEnvelopColor : public QVEnvelopOf<QVEnvelopColor, QVKeyFrameColor> {
public:
	static constexpr int32 kType = 7;
	static constexpr const char* kClassName = "QVEnvelopColor";

	using QVEnvelopOf::QVEnvelopOf;
	using QVEnvelopOf::operator=;
};

#endif
