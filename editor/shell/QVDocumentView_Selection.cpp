// The marching ants: the outline of the view's selection mask, traced once
// after each change of the mask or the zoom and replayed from the cache at
// every other drawing, and the selection shape being dragged.
#include "QVDocumentView.h"

#include <math.h>

#include <algorithm>
#include <vector>

#include "QVAppDocumentWindow.h"
#include "QVBitmap.h"
#include "QVLayerDocument.h"
#include "QVMerge.h"
#include "QVRaster.h"
#include "QVViewerLayer.h"


// Pulse steps fSelectionPhase through 0 to 7, and each phase selects its own 8 bytes of ant_data,
// so redrawing the same lines makes them march. The pattern stays set on the raster: each drawing
// method here that sets it ends with SetPattern(nullptr).
void
QVDocumentView::_SetPen()
{
	fScreenRaster->SetHighColor(255, 255, 255, 255);
	fScreenRaster->SetLowColor(0, 0, 0, 255);
	fScreenRaster->SetDrawingMode(QV_MODE_COPY);
	fScreenRaster->SetPattern(ant_data + 8 * (fSelectionPhase & 7));
}


void
QVDocumentView::_Stroke(int32 x0, int32 y0, int32 x1, int32 y1)
{
	fScreenRaster->StrokeLine(x0, y0, x1, y1);
}


// The argument types choose the overload: doubles also add the segment to the cache as two
// consecutive points, while the int32 version only draws. Replaying with doubles would make the
// cache grow while it is being read.
void
QVDocumentView::_Stroke(double x0, double y0, double x1, double y1)
{
	fSelectionOutline.AddItem(QVPoint<double>(x0, y0));
	fSelectionOutline.AddItem(QVPoint<double>(x1, y1));
	_Stroke(int32(x0), int32(y0), int32(x1), int32(y1));
}


void
QVDocumentView::DrawSelectionRectangle(QVRect<int32> rect, int32 shape)
{
	if (shape != 0 && shape != 1)
		return;
	QVRect<int32> r = rect;
	// Zoomed in, the right and bottom edges are the last screen pixel of the last document pixel.
	// At fZoom 1, columns 2 to 4 become 4 to 9: floor(2 * 2) is 4, and floor(2 * 5) - 1 is 9.
	if (fZoom > 0) {
		const double m = 1 + fZoom;
		r.left = int32(floor(m * rect.left));
		r.top = int32(floor(m * rect.top));
		r.right = int32(floor(m * (double(rect.right) + 1))) - 1;
		r.bottom = int32(floor(m * (double(rect.bottom) + 1))) - 1;
	} else if (fZoom < 0) {
		r = QVRect<int32>(int32(ApplyZoom(rect.left)), int32(ApplyZoom(rect.top)),
			int32(ApplyZoom(rect.right)), int32(ApplyZoom(rect.bottom)));
	}
	_SetPen();
	if (shape == 0)
		fScreenRaster->StrokeRect(r);
	else
		fScreenRaster->StrokeEllipse(r.left, r.top, r.right, r.bottom);
	fScreenRaster->SetPattern(nullptr);
}


// Joins neighbouring points without closing the path, so a single point draws nothing. The points
// are zoomed in a copy, leaving the caller's array as it was, and the int32 strokes keep this
// shape out of the cached outline.
void
QVDocumentView::DrawSelectionFreeHand(QVPoint<double>* points, int32 count)
{
	if (points == nullptr || count <= 0)
		return;
	std::vector<QVPoint<double> > zoomed(points, points + count);
	if (fZoom != 0) {
		for (QVPoint<double>& point : zoomed) {
			QVPoint<int32> z = ConvertToZoom(point);
			point = QVPoint<double>(z.x, z.y);
		}
	}
	_SetPen();
	for (int32 i = 0; i + 1 < count; i++) {
		_Stroke(int32(zoomed[i].x), int32(zoomed[i].y), int32(zoomed[i + 1].x),
			int32(zoomed[i + 1].y));
	}
	fScreenRaster->SetPattern(nullptr);
}


// The mean alpha of the pixels that are not fully transparent, rounded down: alphas 0, 100 and 255
// give 355 / 2 = 177. _TraceSelection uses it as the limit for "inside", so the outline of a soft
// edge runs within the fade and not around its faintest pixels.
uint32
QVDocumentView::GetSelectionAverage(QVBitmap* mask)
{
	if (mask == nullptr)
		return 0;
	const QVRect<int32> frame = mask->Frame();
	const QVPoint<int32> offset = mask->Offset();
	uint32 sum = 0;
	uint32 count = 0;
	for (int32 y = frame.top + offset.y; y <= frame.bottom + offset.y; y++) {
		const uint32* row = static_cast<const uint32*>(mask->GetLineAt(y,
			frame.left + offset.x, frame.right + offset.x, false, nullptr));
		if (row == nullptr)
			continue;
		for (int32 x = 0; x <= frame.right - frame.left; x++) {
			const uint32 alpha = row[x] >> 24;
			if (alpha != 0) {
				sum += alpha;
				count++;
			}
		}
	}
	return count == 0 ? 0 : sum / count;
}


void
QVDocumentView::DrawSelection()
{
	QVViewerLayer* viewer = _Viewer();
	if (viewer == nullptr || fWindow == nullptr)
		return;
	// The viewer is switched to this window's slot for the queries below; both ways out must put
	// the previous ID back.
	const int32 previous = viewer->ViewerID();
	const int32 slot = fWindow->ViewID();
	viewer->SetViewerID(slot);

	const bool changed = viewer->HasSelectionChanged(slot);
	if (!changed && fSelectionOutlineZoom == fZoom) {
		_SetPen();
		// Points lie in pairs, one pair per segment, hence the step of 2. They are already zoomed,
		// which is why a change of fZoom forces a new trace.
		for (int32 i = 0; i + 1 < fSelectionOutline.CountItems(); i += 2) {
			QVPoint<double> a = fSelectionOutline.ItemAt(i);
			QVPoint<double> b = fSelectionOutline.ItemAt(i + 1);
			_Stroke(int32(a.x), int32(a.y), int32(b.x), int32(b.y));
		}
		fScreenRaster->SetPattern(nullptr);
		viewer->SetViewerID(previous);
		return;
	}

	fSelectionOutlineZoom = fZoom;
	// Emptied before tracing because the strokes append to it. Without a mask it stays empty, and
	// later replays draw nothing.
	fSelectionOutline.MakeEmpty();
	_TraceSelection(viewer->GetSelection());
	viewer->SetViewerID(previous);
}


void
QVDocumentView::_TraceSelection(QVBitmap* mask)
{
	if (mask == nullptr)
		return;
	const QVRect<int32> frame = mask->Frame();
	const QVPoint<int32> offset = mask->Offset();
	const int32 left = frame.left + offset.x;
	const int32 top = frame.top + offset.y;
	const int32 right = frame.right + offset.x;
	const int32 bottom = frame.bottom + offset.y;
	if (right < left || bottom < top)
		return;
	fTraceCount++;
	const uint32 threshold = GetSelectionAverage(mask);
	const int32 width = right - left + 1;

	// Three rows at hand: above, current, below; a row is "inside" per
	// column. Rows outside the frame are all outside.
	std::vector<uint8> rows[3];
	for (std::vector<uint8>& row : rows)
		row.assign(size_t(width) + 1, 0);
	// Clears the row first, so a line beyond the frame or one that cannot be read counts as
	// outside instead of keeping what the reused buffer held.
	auto read = [&](std::vector<uint8>& row, int32 y) {
		std::fill(row.begin(), row.end(), 0);
		if (y < top || y > bottom)
			return;
		const uint32* pixels = static_cast<const uint32*>(
			mask->GetLineAt(y, left, right, false, nullptr));
		if (pixels == nullptr)
			return;
		for (int32 x = 0; x < width; x++)
			row[size_t(x)] = (pixels[x] >> 24) >= threshold ? 1 : 0;
	};
	std::vector<uint8>* above = &rows[0];
	std::vector<uint8>* current = &rows[1];
	std::vector<uint8>* below = &rows[2];
	read(*current, top);

	_SetPen();
	for (int32 y = top; y <= bottom; y++) {
		read(*below, y + 1);
		auto inside = [&](const std::vector<uint8>* row, int32 x) {
			return (*row)[size_t(x - left)] != 0;
		};
		int32 x = left;
		while (x <= right) {
			if (!inside(current, x)) {
				x++;
				continue;
			}
			// a and b are the first and last column of one unbroken run of inside pixels; each run
			// is outlined on its own.
			const int32 a = x;
			while (x + 1 <= right && inside(current, x + 1))
				x++;
			const int32 b = x;
			x++;

			// Zoomed in, a run gets its left and right sides, then its top and bottom wherever the
			// neighbouring row is outside. x1 and y1 are the last screen pixel before the next
			// document pixel begins, so the lines stay within the selection.
			if (fZoom > 0) {
				auto x0 = [&](int32 v) { return _Z(v); };
				auto x1 = [&](int32 v) { return _Z(double(v) + 1) - 1; };
				const double y0 = _Z(y);
				const double y1 = _Z(double(y) + 1) - 1;
				_Stroke(x0(a), y0, x0(a), y1);
				_Stroke(x1(b), y0, x1(b), y1);
				for (int32 pass = 0; pass < 2; pass++) {
					const std::vector<uint8>* other = pass == 0 ? above : below;
					const bool edgeRow = pass == 0 ? y == top : y == bottom;
					const double line = pass == 0 ? y0 : y1;
					int32 s = a;
					while (s <= b) {
						if (!edgeRow && inside(other, s)) {
							s++;
							continue;
						}
						int32 t = s;
						while (t + 1 <= b && (edgeRow || !inside(other, t + 1)))
							t++;
						_Stroke(x0(s), line, x1(t), line);
						s = t + 1;
					}
				}
				continue;
			}

			const double zy = _Z(y);
			auto p = [&](int32 v) { return _Z(v); };
			if (a == b) {
				_Stroke(p(a), zy, p(a), zy);
				continue;
			}
			// A column is exposed when the row above or below is outside there, or when the row is
			// the first or last of the frame.
			auto exposed = [&](int32 v) {
				if (v > b)
					return false;
				return y == top || y == bottom || !inside(above, v)
					|| !inside(below, v);
			};
			// At zoom 0 or below, a row is a single line, so only the run's ends and its exposed
			// stretches are stroked, each stretch reaching one column into its unexposed
			// neighbours. For a run from 0 to 5 with 2 and 3 exposed, this strokes a dot at 0, a
			// line from 1 to 4 and a dot at 5.
			int32 s = a;
			bool open = exposed(a);
			for (int32 e = a + 1; e <= b; e++) {
				if (exposed(e) || e == b) {
					open = true;
					continue;
				}
				if (open)
					_Stroke(p(s), zy, p(e), zy);
				else if (s == a)
					_Stroke(p(a), zy, p(a), zy);
				s = exposed(e + 1) ? e : e + 1;
				open = false;
			}
			_Stroke(p(s), zy, p(b), zy);
		}
		// The three buffers rotate, so each row is read from the mask once; the old upper row is
		// overwritten by the next read.
		std::vector<uint8>* old = above;
		above = current;
		current = below;
		below = old;
	}
	fScreenRaster->SetPattern(nullptr);
}
