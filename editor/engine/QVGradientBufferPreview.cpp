// Gradient previews: the colour bar and the shape picture, with transparent
// colours shown over a checkerboard.
#include "QVGradientBufferPreview.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "QVGradient.h"
#include "QVGradientItem.h"
#include "QVRaster.h"

namespace {

// A channel 0..255 from a component, rounded (colour bar) or cut (shape
// picture); out-of-range components are held to the channel's range.
inline int32
Channel(double component, bool round)
{
	double v = 255.0 * component;
	if (round)
		v = floor(v + 0.5);
	// Written as selections (NaN takes the 0) so that no branch is taken
	// per channel.
	v = v > 0.0 ? v : 0.0;
	v = v < 255.0 ? v : 255.0;
	return static_cast<int32>(v);
}


// The stored pixel: opaque colours as they are, the others composed over
// a checkerboard of cells `cell` pixels wide.
inline uint32
CheckerPixel(int32 r, int32 g, int32 b, int32 a, bool opaque, int32 x,
	int32 y, int32 cell)
{
	if (!opaque) {
		bool white = ((x / cell) & 1) == ((y / cell) & 1);
		int32 base = white ? ((255 - a) * 255 >> 8) : 0;
		r = base + (r * a >> 8);
		g = base + (g * a >> 8);
		b = base + (b * a >> 8);
	}
	return static_cast<uint32>(a) << 24 | static_cast<uint32>(r) << 16
		| static_cast<uint32>(g) << 8 | static_cast<uint32>(b);
}


// Both lists hold the same segments, every number the same down to the
// sign of a zero.
bool
SameSegments(const QVGradient& a, const QVGradient& b)
{
	if (a.Size() != b.Size())
		return false;
	const QVGradientItem* s = a.get_first_item();
	const QVGradientItem* t = b.get_first_item();
	for (; s != nullptr && t != nullptr; s = s->Next(), t = t->Next()) {
		double u[11], v[11];
		s->GetBounds(&u[0], &u[1], &u[2]);
		s->GetColor(&u[3], &u[4], &u[5], &u[6], &u[7], &u[8], &u[9], &u[10]);
		t->GetBounds(&v[0], &v[1], &v[2]);
		t->GetColor(&v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10]);
		if (memcmp(u, v, sizeof(u)) != 0 || s->GetType() != t->GetType()
			|| s->GetColorType() != t->GetColorType())
			return false;
	}
	return s == nullptr && t == nullptr;
}

}	// namespace


QVGradientBufferPreview::QVGradientBufferPreview(QVRect<int32> frame,
	QVRect<int32> preview, const char* name)
	:
	QVGradientBuffer(frame, name, true),
	fPreview(nullptr),
	fCopyHint(-1)
{
	int32 width = preview.right - preview.left;
	int32 height = preview.bottom - preview.top;
	fSx = preview.left + 0.5 * width;
	fSy = preview.top + 0.5 * height;
	fEx = preview.left + static_cast<double>(width);
	fEy = preview.top + 0.5 * height;
	CalcDistance();

	fPreview = new QVRaster(preview, nullptr, QV_RGBA_COLOR_SPACE, false);
	SetHalfBuffer(new QVRaster(QVRect<int32>(preview.left, preview.top,
			static_cast<int32>(preview.left + 0.5 * width),
			static_cast<int32>(preview.top + 0.5 * height)),
		nullptr, QV_RGBA_COLOR_SPACE, false));
}


QVGradientBufferPreview::~QVGradientBufferPreview()
{
	delete fPreview;
}


QVRaster*
QVGradientBufferPreview::GetBuffer()
{
	QVRaster* buffer = QVGradientBuffer::GetBuffer();
	if (buffer == nullptr)
		return nullptr;
	Geometry saved = SaveGeometry();
	QVRect<int32> bounds = buffer->Bounds();
	fOffset = 0.0;
	fShape = GRADIENT_LINEAR;
	fSx = bounds.right / 2;
	fSy = 0.0;
	fEx = bounds.right;
	fEy = 0.0;
	CalcDistance();
	Draw(nullptr);
	RestoreGeometry(saved);
	return buffer;
}


QVRaster*
QVGradientBufferPreview::GetBufferPreview()
{
	Draw(fPreview);
	return fPreview;
}


void
QVGradientBufferPreview::Draw(QVRaster* target)
{
	// A fresh copy, so the picture shows the segments as they are now even
	// when the list's own sample table was filled earlier.
	QVGradient* list = nullptr;
	if (fList != nullptr) {
		const int32 hint = fList->hint_index();
		if (fCopy == nullptr || hint != fCopyHint
			|| !SameSegments(*fCopy, *fList)) {
			fCopy.reset(new QVGradient());
			fCopy->Copy(fList);
			fCopyHint = hint;
		}
		list = fCopy.get();
	}
	if (target == nullptr)
		_DrawBar(QVGradientBuffer::GetBuffer(), list);
	else
		_DrawShape(GetBiliInterp() ? HalfBuffer() : target, list);
}


void
QVGradientBufferPreview::_DrawBar(QVRaster* raster, QVGradient* list)
{
	if (raster == nullptr || raster->Bits() == nullptr)
		return;
	uint8* bits = static_cast<uint8*>(raster->Bits());
	int32 bytesPerRow = raster->BytesPerRow();
	QVRect<int32> bounds = raster->Bounds();
	int32 width = bounds.right + 1;
	int32 height = bounds.bottom + 1;
	const int32 cell = 4;

	bool transparent = false;
	for (int32 y = 0; y <= 4 && y < height; y += 4) {
		uint32* row = reinterpret_cast<uint32*>(bits
			+ static_cast<size_t>(y) * bytesPerRow);
		for (int32 x = 0; x < width; x++) {
			double r = 0.0, g = 0.0, b = 0.0, a = 0.0;
			render_pixel(list, x, y, &r, &g, &b, &a);
			int32 alpha = Channel(a, true);
			bool opaque = alpha == 255;
			if (!opaque)
				transparent = true;
			row[x] = CheckerPixel(Channel(r, true), Channel(g, true),
				Channel(b, true), alpha, opaque, x, y, cell);
		}
	}

	size_t rowBytes = static_cast<size_t>(width) * 4;
	auto rowAt = [&](int32 y) {
		return bits + static_cast<size_t>(y) * bytesPerRow;
	};
	if (!transparent) {
		for (int32 y = 1; y < height; y++)
			memcpy(rowAt(y), rowAt(0), rowBytes);
		return;
	}
	for (int32 y = 1; y < 8 && y < height; y++) {
		if (y == 4)
			continue;
		memcpy(rowAt(y), rowAt(y < 4 ? 0 : 4), rowBytes);
	}
	for (int32 y = 8; y < height; y++)
		memcpy(rowAt(y), rowAt(y % 8), rowBytes);
}


void
QVGradientBufferPreview::_FindRepeats(int32 count, double centre,
	double direction, std::vector<int32>& first) const
{
	// The number a column (row) contributes to a pixel's colour: for the
	// linear shapes its offset times the direction (the shapes add the two
	// and then the distance, so a zero of either sign is the same), for
	// the radial one its offset squared. Other shapes have no such number.
	const GradientType shape = GetGradientType();
	const bool linear = shape == GRADIENT_LINEAR
		|| shape == GRADIENT_BILINEAR;
	const bool radial = shape == GRADIENT_RADIAL;
	first.resize(static_cast<size_t>(count));
	std::vector<double>& keys = fKeys;
	keys.resize(static_cast<size_t>(count));
	for (int32 i = 0; i < count; i++) {
		first[i] = i;
		if (!linear && !radial)
			continue;
		const double offset = static_cast<double>(i) - centre;
		keys[i] = linear ? direction * offset : offset * offset;
		// A repeat is the same number as the one before (a direction of 0)
		// or, for the radial shape, as the mirror image across the centre
		// (the linear shape's mirror images differ in sign); NaN never
		// matches. A repeat missed only costs a column computed again.
		if (i > 0 && keys[i] == keys[i - 1]) {
			first[i] = first[i - 1];
			continue;
		}
		if (!radial)
			continue;
		const double mirror = 2.0 * centre - i;
		if (mirror >= 0.0 && mirror < i) {
			const int32 m = static_cast<int32>(mirror + 0.5);
			if (m < i && keys[i] == keys[m])
				first[i] = first[m];
		}
	}
}


void
QVGradientBufferPreview::_DrawShape(QVRaster* raster, QVGradient* list)
{
	CalcDistance();
	if (raster == nullptr || raster->Bits() == nullptr)
		return;
	uint8* bits = static_cast<uint8*>(raster->Bits());
	const int32 bytesPerRow = raster->BytesPerRow();
	const QVRect<int32> bounds = raster->Bounds();
	const int32 width = bounds.right + 1;
	const int32 height = bounds.bottom + 1;
	if (width <= 0 || height <= 0)
		return;
	const int32 cell = GetBiliInterp() ? 2 : 4;

	// Columns and rows whose colours repeat an earlier one's are computed
	// once; a row's stored pixels then depend only on its colours and on
	// which checkerboard cells it crosses, so equal rows are copied.
	_FindRepeats(width, GetSx(), DirectionX(), fColumnFirst);
	_FindRepeats(height, GetSy(), DirectionY(), fRowFirst);
	const size_t size = static_cast<size_t>(width) * height;
	fColours.resize(size);
	fOpaque.resize(size);
	fRowDrawn.assign(static_cast<size_t>(height) * 2, -1);

	const size_t rowBytes = static_cast<size_t>(width) * 4;
	// When every row shows the same colours (a shape across the X axis),
	// the rows repeat with the checkerboard's period of two cells: past the
	// first period the picture is copied onto itself in doubling blocks.
	const int32 period = 2 * cell;
	int32 rows = height;
	if (height > period && std::all_of(fRowFirst.begin(), fRowFirst.end(),
			[&](int32 first) { return first == fRowFirst[0]; }))
		rows = period;
	for (int32 y = 0; y < rows; y++) {
		uint32* row = reinterpret_cast<uint32*>(bits
			+ static_cast<size_t>(y) * bytesPerRow);
		const int32 source = fRowFirst[y];
		const int32 band = (y / cell) & 1;
		int32& drawn = fRowDrawn[static_cast<size_t>(source) * 2 + band];
		if (drawn >= 0) {
			memcpy(row, bits + static_cast<size_t>(drawn) * bytesPerRow,
				rowBytes);
			continue;
		}
		drawn = y;
		uint32* colours = &fColours[static_cast<size_t>(source) * width];
		uint8* opaque = &fOpaque[static_cast<size_t>(source) * width];
		if (source == y) {
			// The linear shape's coefficients for the whole row first (the
			// numbers render_pixel finds, without its dispatch for every
			// pixel), then its colours straight from the list.
			const bool linear = list != nullptr
				&& GetGradientType() == GRADIENT_LINEAR;
			if (linear) {
				fCoefs.resize(static_cast<size_t>(width));
				LinearCoefRow(y, width, fCoefs.data());
			}
			for (int32 x = 0; x < width; x++) {
				const int32 column = fColumnFirst[x];
				if (column != x) {
					colours[x] = colours[column];
					opaque[x] = opaque[column];
					continue;
				}
				double r = 0.0, g = 0.0, b = 0.0, a = 0.0;
				if (linear) {
					list->get_buffered_color_at(fCoefs[x], &r, &g, &b, &a);
				} else {
					render_pixel(list, x, y, &r, &g, &b, &a);
				}
				opaque[x] = 255.0 * a == 255.0;
				colours[x] = static_cast<uint32>(Channel(a, false)) << 24
					| static_cast<uint32>(Channel(r, false)) << 16
					| static_cast<uint32>(Channel(g, false)) << 8
					| static_cast<uint32>(Channel(b, false));
			}
		}
		// Cells alternate along the row, starting white where the row's
		// band is white; opaque colours are kept as they are. Every pixel
		// is composed and the stored one selected, without branches.
		const int32 cellShift = cell == 2 ? 1 : 2;
		for (int32 i = 0; i < width; i++) {
			const uint32 c = colours[i];
			const uint32 a = c >> 24;
			const bool white = ((i >> cellShift) & 1) == band;
			const uint32 base = white ? (255 - a) * 255 >> 8 : 0;
			const uint32 mixed = a << 24
				| (base + ((c >> 16 & 0xFF) * a >> 8)) << 16
				| (base + ((c >> 8 & 0xFF) * a >> 8)) << 8
				| (base + ((c & 0xFF) * a >> 8));
			row[i] = opaque[i] ? c : mixed;
		}
	}
	// `done` stays a whole number of periods, so row y + done is row y.
	const bool packed = static_cast<size_t>(bytesPerRow) == rowBytes;
	for (int32 done = rows; done < height;) {
		const int32 count = std::min(done, height - done);
		uint8* to = bits + static_cast<size_t>(done) * bytesPerRow;
		if (packed) {
			memcpy(to, bits, rowBytes * count);
		} else {
			for (int32 y = 0; y < count; y++) {
				memcpy(to + static_cast<size_t>(y) * bytesPerRow,
					bits + static_cast<size_t>(y) * bytesPerRow, rowBytes);
			}
		}
		done += count;
	}
}
