// The frames of an envelope's keys, in list order, for comparing in tests.
#ifndef VELLUMIX_DOC_TESTS_KEY_FRAME_LIST_H
#define VELLUMIX_DOC_TESTS_KEY_FRAME_LIST_H

#include <vector>

#include "QVEnvelop.h"
#include "QVKeyFrame.h"

typedef std::vector<int32> Frames;

inline Frames
KeyFrames(QVEnvelop& envelope)
{
	Frames frames;
	for (int32 i = 0; i < envelope.CountKeyFrames(); i++)
		frames.push_back(envelope.KeyFrameList()->ItemAt(i)->FrameNumber());
	return frames;
}

#endif
