// The levels the filter's tests and benchmarks set: every channel moved,
// up or down, alpha switched on and lowered, so that no table is the
// identity and a channel mixed up with another shows.
#ifndef LEVELS_SAMPLE_LEVELS_H
#define LEVELS_SAMPLE_LEVELS_H

#include "LevelsFilter.h"

struct SampleLevels {
	float red;
	float green;
	float blue;
	float alpha;
};

constexpr SampleLevels kSampleLevels = {50, -30, 10, -100};

// Sets the sample levels on `filter` and builds its tables.
inline void
set_sample_levels(LevelsFilter& filter)
{
	filter.fRedLevel = kSampleLevels.red;
	filter.fGreenLevel = kSampleLevels.green;
	filter.fBlueLevel = kSampleLevels.blue;
	filter.fAlpha = true;
	filter.fAlphaLevel = kSampleLevels.alpha;
	filter.ProcessLUT();
}

#endif
