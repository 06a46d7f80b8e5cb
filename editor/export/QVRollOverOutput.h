// What the roll-over export writes, apart from its window: one GIF image per
// event ("Image_<event>.gif") from the frame tied to it, and the page that
// swaps them (QVJavaScriptGen) beside them. Failures are collected for the
// window to show instead of being dropped. Also the frames composed over
// the background and the thumbnail rectangle of the frame picker.
#ifndef QV_ROLL_OVER_OUTPUT_H
#define QV_ROLL_OVER_OUTPUT_H

#include <string>
#include <vector>

#include "QVRect.h"
#include "SupportDefs.h"

class QVMessage;
class QVRaster;
class QVRasterProgress;
class QVRasterStillIO;

namespace QVRollOverOutput {

struct Event {
	const char* name;
	// The event whose image the page shows first.
	bool isDefault;
	// The frame's composed picture; null writes no image.
	QVRaster* raster;
};

// Writes the images into `folder` with `gif` and the page at `pagePath`
// (virtual paths). True when everything was written; otherwise `failures`
// lists, one a line, the files that could not be written.
bool Generate(QVRasterStillIO* gif, const std::string& folder,
	const std::string& pagePath, const std::vector<Event>& events,
	QVMessage* params, QVRasterProgress* progress, std::string* failures);

// A new opaque raster at (0, 0): each pixel of `raster` composed over the
// ARGB `background` made opaque. Null for a null raster.
QVRaster* ComposeBackground(QVRaster* raster, uint32 background);

// The thumbnail of a frame whose bounds end at (right, bottom), within
// 200 x 50 with the frame's proportions: 50 high when it is at least as tall
// as wide, else 200 wide unless that is more than 50 high; placed at
// (5, 20). A frame of one pixel gets a one-pixel thumbnail.
QVRect<int32> ThumbnailRect(int32 right, int32 bottom);

}	// namespace QVRollOverOutput

#endif
