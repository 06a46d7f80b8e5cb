// vellumix-brush OUTDIR: writes PNG pictures of the pencil brush: the tip of
// each shape at hardness 0, 0.5 and 1 ("stamp-<shape>-h<hardness>.png"), and
// one scripted 200-point stroke in each of the ten modes over a checkered
// bitmap ("stroke-mode<n>.png"). The random numbers are seeded, so the
// pictures are the same on every run.
#include <cmath>
#include <cstdio>
#include <string>

#include "Bitmap.h"
#include "DemoSnapshot.h"
#include "QVBitmap.h"
#include "QVBrushRenderer.h"

namespace {

const int32 kStampSize = 32;
const int32 kWidth = 160;
const int32 kHeight = 120;
const int32 kStrokePoints = 200;
const char* const kShapeNames[] = { "soft", "ring", "sphere" };

// Writes 32-bit pixels (alpha in the top byte) as a PNG file at a real path.
bool
WritePng(const std::string& path, const uint32* pixels, int32 width,
	int32 height)
{
	BBitmap* bitmap = new BBitmap(BRect(0, 0, width - 1, height - 1), B_RGBA32);
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	for (int32 y = 0; y < height; y++) {
		uint32* row = reinterpret_cast<uint32*>(bits + y * bitmap->BytesPerRow());
		for (int32 x = 0; x < width; x++)
			row[x] = pixels[y * width + x];
	}
	const bool written = demo_snapshot::WritePng(bitmap, path);
	delete bitmap;
	return written;
}


// The tip's coverage as opaque grey.
bool
WriteStamp(const std::string& folder, qv_brush_shape shape, double hardness)
{
	QVPencilBrushRenderer brush;
	brush.SetShape(shape);
	brush.SetHardness(hardness);
	brush.CreatePencil(kStampSize);
	uint32 pixels[kStampSize * kStampSize];
	for (int32 y = 0; y < kStampSize; y++) {
		for (int32 x = 0; x < kStampSize; x++) {
			uint32 s = brush.Stamp()[y * QVPencilBrushRenderer::kStampStride
				+ x];
			pixels[y * kStampSize + x] = 0xFF000000u | s << 16 | s << 8 | s;
		}
	}
	char name[64];
	snprintf(name, sizeof(name), "stamp-%s-h%03d.png", kShapeNames[shape],
		static_cast<int>(hardness * 100 + 0.5));
	return WritePng(folder + "/" + name, pixels, kStampSize, kStampSize);
}


// A wave across a checkerboard of two opaque colours with one transparent
// band, painted with a soft green brush at half pressure.
bool
WriteStroke(const std::string& folder, qv_brush_mode mode)
{
	QVBitmap bitmap;
	bitmap.InitFrame(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
	uint32 row[kWidth];
	for (int32 y = 0; y < kHeight; y++) {
		for (int32 x = 0; x < kWidth; x++) {
			bool light = ((x / 8) + (y / 8)) % 2 == 0;
			row[x] = light ? 0xFFC8C8C8u : 0xFF3C5A8Cu;
			if (y >= 96)
				row[x] = 0;
		}
		bitmap.SetLineAt(row, y, 0, kWidth - 1);
	}

	QVPencilBrushRenderer brush;
	brush.SetRandomSeed(20261213);
	brush.SetColor(qv_color(30, 160, 60, 255));
	brush.SetHardness(0.5);
	brush.SetPressure(0.5);
	brush.SetSpacing(2.0);
	brush.SetMode(mode);
	brush.CreatePencil(12.0);
	for (int32 i = 0; i < kStrokePoints; i++) {
		double t = static_cast<double>(i) / (kStrokePoints - 1);
		QVPoint<int32> point(static_cast<int32>(12 + 136 * t),
			static_cast<int32>(60 + 44 * std::sin(4 * M_PI * t)));
		brush.SetCineTime(static_cast<float>(i));
		brush.DrawBrush(&bitmap, point, nullptr);
	}

	static uint32 pixels[kWidth * kHeight];
	for (int32 y = 0; y < kHeight; y++)
		bitmap.GetLineAt(y, 0, kWidth - 1, false, pixels + y * kWidth);
	char name[64];
	snprintf(name, sizeof(name), "stroke-mode%d.png", static_cast<int>(mode));
	return WritePng(folder + "/" + name, pixels, kWidth, kHeight);
}

}	// namespace


int
main(int argc, char** argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: vellumix-brush OUTDIR\n");
		return 2;
	}
	const std::string folder = argv[1];
	bool ok = true;
	for (qv_brush_shape shape : { QV_BRUSH_SOFT, QV_BRUSH_RING,
			QV_BRUSH_SPHERE }) {
		for (double hardness : { 0.0, 0.5, 1.0 })
			ok = WriteStamp(folder, shape, hardness) && ok;
	}
	for (int32 mode = QV_BRUSH_COLOR; mode <= QV_BRUSH_BLUR; mode++)
		ok = WriteStroke(folder, static_cast<qv_brush_mode>(mode)) && ok;
	if (!ok) {
		fprintf(stderr, "vellumix-brush: cannot write the pictures to %s\n",
			argv[1]);
		return 1;
	}
	return 0;
}
