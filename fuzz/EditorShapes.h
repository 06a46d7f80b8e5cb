// Drawing a vector object costs time in proportion to its area, and an
// archive may give a shape of any size: the harnesses of editor archives keep
// to shapes of a few thousand pixels a side so that every input runs in a
// moment. Each archive holding an "object_type", at any depth of nested
// messages, is read as the entity the layers would make of it, and its
// bounds are measured before anything is drawn.
#ifndef SUITE_FUZZ_EDITOR_SHAPES_H
#define SUITE_FUZZ_EDITOR_SHAPES_H

#include <cmath>

#include "QVMessage.h"
#include "QVVectorEntity.h"

inline bool
fuzz_small_shapes(const QVMessage* archive, int depth = 0)
{
	constexpr double kLargestSide = 4096;
	constexpr uint32 kMessageType = 'BMSG';
	if (archive == nullptr || depth > 64)
		return false;
	int32 type = 0;
	if (archive->FindInt32("object_type", &type)) {
		QVMessage copy(*archive);
		QVVectorEntity* entity = QVInstantiateEntity(&copy, 0, nullptr);
		if (entity != nullptr) {
			entity->resetBox();
			entity->resetBounds();
			QVRect<double> bounds(1, 1, -1, -1);
			entity->getBounds(&bounds);
			delete entity;
			const double width = bounds.right - bounds.left;
			const double height = bounds.bottom - bounds.top;
			if (!std::isfinite(width) || !std::isfinite(height)
				|| width > kLargestSide || height > kLargestSide)
				return false;
		}
	}
	char* name = nullptr;
	uint32 found = 0;
	int32 count = 0;
	for (int32 i = 0; archive->GetInfo(kMessageType, i, &name, &found, &count);
			i++) {
		for (int32 j = 0; j < count; j++) {
			QVMessage nested;
			if (archive->FindMessage(name, j, &nested)
				&& !fuzz_small_shapes(&nested, depth + 1))
				return false;
		}
	}
	return true;
}

#endif
