// vellumix-objects: draws each kind of vector object as a drawing tool
// would, by a scripted press, holds and release in a layer tree (a
// rectangle from (10, 10) to (60, 40), a closed polyline, a Bézier path, a
// text, a rounded rectangle, an ellipse, an arc, a line and a free-hand
// path), gives it a paint through its option message and writes a PNG of
// the composed object ("<kind>-drawn.png"). Then it archives every object
// through the flattened bytes a document holds, restores it from them and
// writes a second PNG ("<kind>-restored.png"); the two must be identical.
//
// Usage: vellumix-objects OUTDIR
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "DemoSnapshot.h"
#include "LayerTestSupport.h"
#include "QVBitmap.h"
#include "QVBitmapRoster.h"
#include "QVDash.h"
#include "QVFontDataFreetype.h"
#include "QVMessage.h"
#include "QVOptionControl.h"
#include "QVRasterLayer.h"
#include "QVUserLayer.h"
#include "QVVectorEntity.h"

namespace {

typedef QVPoint<double> Pt;

const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Every picture covers the same frame of the document.
const QVRect<int32> kFrame(0, 0, 159, 99);

// One press, the holds, and the release.
void
gesture(QVRasterLayer* layer, Pt press, std::vector<Pt> holds, Pt release,
	uint32 clicks = 1)
{
	layer->MouseDown(press, 1, clicks, 0);
	for (const Pt& hold : holds)
		layer->MouseHold(hold, 1, 0);
	layer->MouseUp(release, 0);
}

// A click-by-click tool's click: the pointer moves there, presses and lets
// go without moving.
void
click(QVRasterLayer* layer, Pt at, uint32 clicks = 1)
{
	layer->MouseMoved(at, 0, 0);
	layer->MouseDown(at, 1, clicks, 0);
	layer->MouseUp(at, 0);
}

void
key(QVRasterLayer* layer, const char* bytes)
{
	layer->KeyDown(bytes, 0, 0, 0);
}

// The option message of the layer's kind with a dark red stroke three
// units wide and a blue fill, black text of size 24, sent as the panels do.
void
paint(QVRasterLayer* layer)
{
	attributes record[2];
	qv_init_attributes(record);
	for (attributes& each : record) {
		each.width = 3;
		each.stroke_color_flag = QV_PAINT_COLOR;
		each.stroke_color = qv_color(140, 20, 30, 255);
		each.fill_color_flag = QV_PAINT_COLOR;
		each.fill_color = qv_color(60, 110, 220, 255);
	}
	record[0].join = 1;
	record[0].first_cap = record[0].last_cap = 4;
	record[0].rx = record[0].ry = 8;
	record[0].size_h = record[0].size_v = 24;
	strcpy(record[0].font, kFontFile);
	if (layer->Kind() == QV_VECTOR_TEXT) {
		record[0].stroke_color_flag = QV_PAINT_NONE;
		record[0].fill_color = qv_color(20, 20, 20, 255);
	}
	QVMessage* message = new QVMessage('sOPT');
	layer->FillWithAttributes(message, record);
	layer->MessageReceived(message);
	QVOptionControl::FreeOptionMessage(message);
}

struct Kind {
	const char* name;
	int32 kind;
	std::function<void(QVRasterLayer*)> draw;
};

const Kind kKinds[] = {
	{"rectangle", QV_VECTOR_RECTANGLE, [](QVRasterLayer* layer) {
		gesture(layer, Pt(10, 10), {Pt(35, 25), Pt(60, 40)}, Pt(60, 40));
		paint(layer);
	}},
	{"polyline", QV_VECTOR_POLYLINE, [](QVRasterLayer* layer) {
		// The last click lands 3 units from the first point: the path
		// closes.
		click(layer, Pt(12, 12));
		click(layer, Pt(90, 20));
		click(layer, Pt(60, 80));
		click(layer, Pt(12, 15));
		click(layer, Pt(12, 15), 2);
		paint(layer);
	}},
	{"bezier", QV_VECTOR_BEZIER, [](QVRasterLayer* layer) {
		gesture(layer, Pt(10, 80), {}, Pt(30, 20));
		gesture(layer, Pt(80, 30), {Pt(95, 50)}, Pt(110, 70));
		gesture(layer, Pt(140, 20), {}, Pt(150, 10));
		layer->MouseDown(Pt(140, 20), 1, 2, 0);
		paint(layer);
	}},
	{"text", QV_VECTOR_TEXT, [](QVRasterLayer* layer) {
		gesture(layer, Pt(15, 60), {}, Pt(15, 60));
		paint(layer);
		for (const char* letter : {"H", "e", "l", "l", "o", "!"})
			key(layer, letter);
		key(layer, "\x1b");
	}},
	{"roundrect", QV_VECTOR_ROUNDRECT, [](QVRasterLayer* layer) {
		gesture(layer, Pt(20, 15), {Pt(80, 50), Pt(130, 85)}, Pt(130, 85));
		paint(layer);
	}},
	{"ellipse", QV_VECTOR_ELLIPSE, [](QVRasterLayer* layer) {
		gesture(layer, Pt(20, 15), {Pt(60, 40), Pt(120, 80)}, Pt(120, 80));
		paint(layer);
	}},
	{"arc", QV_VECTOR_ARC, [](QVRasterLayer* layer) {
		gesture(layer, Pt(20, 20), {Pt(60, 50), Pt(110, 85)}, Pt(110, 85));
		paint(layer);
	}},
	{"line", QV_VECTOR_LINE, [](QVRasterLayer* layer) {
		gesture(layer, Pt(10, 90), {Pt(70, 50), Pt(150, 10)}, Pt(150, 10));
		paint(layer);
	}},
	{"freehand", QV_VECTOR_FREEHAND, [](QVRasterLayer* layer) {
		std::vector<Pt> holds;
		for (int i = 1; i <= 40; i++)
			holds.push_back(Pt(10 + i * 3.5, 50 + 30 * std::sin(i * 0.3)));
		gesture(layer, Pt(10, 50), holds, holds.back());
		paint(layer);
	}},
};

// The object composed over an opaque white ground, written as a PNG; false
// when nothing was painted or the file cannot be written.
bool
write_png(QVLayer* layer, const std::string& path)
{
	QVBitmap bitmap;
	for (int32 y = kFrame.top; y <= kFrame.bottom; y++)
		bitmap.SetPixelAt(y, kFrame.left, kFrame.PixelWidth(), 0xFFFFFFFFu,
			QV_BITMAP_COPY);
	layer->ComposeLayer(&bitmap, kFrame);

	bool painted = false;
	std::vector<uint32> row(size_t(kFrame.PixelWidth()));
	for (int32 y = kFrame.top; y <= kFrame.bottom && !painted; y++) {
		bitmap.GetLineAt(y, kFrame.left, kFrame.right, false, row.data());
		for (uint32 pixel : row)
			painted = painted || pixel != 0xFFFFFFFFu;
	}
	if (!painted)
		return false;

	BBitmap* picture = new BBitmap(BRect(0, 0, kFrame.PixelWidth() - 1,
		kFrame.PixelHeight() - 1), B_RGBA32);
	for (int32 y = 0; y < kFrame.PixelHeight(); y++) {
		bitmap.GetLineAt(kFrame.top + y, kFrame.left, kFrame.right, false,
			reinterpret_cast<uint32*>(static_cast<uint8*>(picture->Bits())
				+ y * picture->BytesPerRow()));
	}
	const bool written = demo_snapshot::WritePng(picture, path);
	delete picture;
	return written;
}

// The object's archive as the bytes a document file holds, and the object
// restored from them.
QVRasterLayer*
archive_and_restore(QVRasterLayer* layer, QVEnvelopManager* manager)
{
	qv_bitmaproster->ResetForArchiving();
	QVMessage archive(uint32(0));
	layer->Archive(&archive, true);
	std::vector<char> flat(size_t(archive.FlattenedSize()));
	int32 size = 0;
	if (!archive.Flatten(flat.data(), &size))
		return nullptr;
	QVMessage read(uint32(0));
	if (!read.Unflatten(flat.data(), int32(flat.size())))
		return nullptr;
	QVRasterLayer* restored = new QVRasterLayer(&read, manager);
	if (!restored->IsValid()) {
		delete restored;
		return nullptr;
	}
	return restored;
}

}	// namespace


int
main(int argc, char** argv)
{
	if (argc != 2) {
		fprintf(stderr, "Usage: vellumix-objects OUTDIR\n");
		return 2;
	}
	const std::string folder = argv[1];
	QVDash::InitPredefDash();
	QVFontDataFreetype::SetDefaultFontFile(kFontFile);

	layer_test::TestRoot root;
	QVUserLayer* drawn = new QVUserLayer(2, "Drawn");
	QVUserLayer* restoredLayer = new QVUserLayer(3, "Restored");
	root.AddChild(drawn, false);
	root.AddChild(restoredLayer, false);

	int failures = 0;
	int32 id = 10;
	for (const Kind& kind : kKinds) {
		const std::string base = folder + "/" + kind.name;
		QVRasterLayer* layer = new QVRasterLayer(id++, kind.name, kind.kind);
		drawn->AddChild(layer, true);
		kind.draw(layer);
		if (!layer->IsValid() || layer->ObjectMode(-1) != QV_OBJECT_IDLE) {
			fprintf(stderr, "vellumix-objects: %s was not drawn\n", kind.name);
			failures++;
			continue;
		}
		QVRasterLayer* restored = archive_and_restore(layer, root.Manager());
		if (restored == nullptr) {
			fprintf(stderr, "vellumix-objects: %s was not restored\n",
				kind.name);
			failures++;
			continue;
		}
		restoredLayer->AddChild(restored, true);
		if (!write_png(layer, base + "-drawn.png")
			|| !write_png(restored, base + "-restored.png")) {
			fprintf(stderr, "vellumix-objects: cannot draw or write %s\n",
				base.c_str());
			failures++;
			continue;
		}
		printf("%s\n", kind.name);
	}
	return failures == 0 ? 0 : 1;
}
