// A batch of coloured lines drawn together into one view, the way the
// client's widgets draw their bevels and frames: lines are collected with
// their colours and stroked in order when the batch ends, after which the
// view's high colour is what it was before.
#ifndef DROVI_LINE_ARRAY_H
#define DROVI_LINE_ARRAY_H

#include <vector>

#include "GraphicsDefs.h"
#include "Point.h"
#include "View.h"

class LineArray {
public:
	explicit LineArray(BView* view, size_t expected = 16) : fView(view)
	{
		fLines.reserve(expected);
	}
	~LineArray() { End(); }

	void Add(BPoint from, BPoint to, rgb_color color) { fLines.push_back({from, to, color}); }
	void Add(float x0, float y0, float x1, float y1, rgb_color color)
	{
		Add(BPoint(x0, y0), BPoint(x1, y1), color);
	}

	// Strokes every line collected so far; the array is empty afterwards.
	void End()
	{
		if (fLines.empty())
			return;
		rgb_color high = fView->HighColor();
		for (const Line& line : fLines) {
			fView->SetHighColor(line.color);
			fView->StrokeLine(line.from, line.to);
		}
		fView->SetHighColor(high);
		fLines.clear();
	}

private:
	struct Line {
		BPoint from;
		BPoint to;
		rgb_color color;
	};
	BView* fView;
	std::vector<Line> fLines;
};

inline rgb_color MakeColor(uint8 r, uint8 g, uint8 b, uint8 a = 255)
{
	return rgb_color{r, g, b, a};
}

#endif
