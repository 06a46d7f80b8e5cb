// vellumix-entities: draws each vector entity kind by a scripted gesture,
// as the vector object layer would drive it, with colour, pattern, gradient
// and dashed paints, and writes a PNG of each ("<kind>-<paint>-drawn.png").
// Then it archives every entity through a flattened message, restores it
// from those bytes, draws it again and writes a second PNG
// ("<kind>-<paint>-restored.png"); the two must be identical. The same is
// done for a Bézier path, a text "Hello, wörld" and a text on that path
// ("bezier", "text", "textbezier").
//
// Usage: vellumix-entities OUTDIR
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "DemoSnapshot.h"
#include "QVBitmap.h"
#include "QVBitmapRoster.h"
#include "QVDash.h"
#include "QVEnvelopManager.h"
#include "QVGradient.h"
#include "QVGradientContainer.h"
#include "QVMessage.h"
#include "QVRaster.h"
#include "QVSharedBitmap.h"
#include "QVFontDataFreetype.h"
#include "QVVectorArc.h"
#include "QVVectorBezier.h"
#include "QVVectorEllipse.h"
#include "QVVectorFreeHand.h"
#include "QVVectorPolyline.h"
#include "QVVectorRectangle.h"
#include "QVVectorRoundRect.h"
#include "QVVectorText.h"
#include "QVVectorTextBezier.h"
#include "QVZipSketcher.h"

namespace {

typedef QVPoint<double> Pt;

const int32 kLayer = 1;
const char* kPattern = "vellumix-entities-checker";
// Every picture of the shapes covers the same frame of the document; the
// paths and texts a larger one.
const QVRect<int32> kFrame(-8, -8, 63, 55);
const QVRect<int32> kTextFrame(-8, -8, 239, 111);
const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";


// A tool drag: press at `from`, move to `to`, release.
template <class Kind>
QVVectorEntity*
drag(QVEnvelopManager* manager, Pt from, Pt to)
{
	Kind* shape = new Kind(&from, kLayer, manager);
	shape->nextPoint(&to, 0);
	return shape->endCreationWithTol(5.0);
}


QVVectorEntity*
polyline(QVEnvelopManager* manager)
{
	// Three clicks after the press, the last 3 pixels from the first point:
	// the path closes.
	Pt clicks[] = { Pt(8, 8), Pt(46, 12), Pt(34, 44), Pt(8, 11) };
	QVVectorPolyline* path = new QVVectorPolyline(&clicks[0], kLayer, manager);
	for (int i = 1; i < 4; i++) {
		path->nextPoint(&clicks[i], 0);
		path->addPoint(&clicks[i], 0);
	}
	return path->endCreationWithTol(5.0);
}


QVVectorEntity*
free_hand(QVEnvelopManager* manager)
{
	// Hold events along a wave, then the release one pixel off the last.
	Pt press(2, 30);
	QVVectorFreeHand* path = new QVVectorFreeHand(&press, kLayer, manager);
	const Pt holds[] = { Pt(8, 18), Pt(16, 10), Pt(24, 14), Pt(30, 26),
		Pt(38, 36), Pt(46, 30), Pt(52, 16) };
	for (Pt hold : holds)
		path->addPoint(&hold, 0);
	Pt release(52, 16);
	release += Pt(1, 0);
	path->addPoint(&release, 0);
	return path->endCreationWithTol(5.0);
}


// The Bézier path of two curves: A0 dragged to r0, A1 dragged to r1, a
// double click at A2. `Path` is the Bézier or the text on a Bézier.
template <class Path>
Path*
bezier_path(QVEnvelopManager* manager)
{
	Pt a0(10, 60), r0(40, 10), a1(110, 70), r1(150, 100), a2(220, 40);
	Path* path = new Path(&a0, kLayer, manager);
	path->nextPoint(&r0, 0);
	path->addPoint(&r0, 0);
	path->nextPoint(&a1, 0);
	path->addPoint(&a1, 0);
	path->nextPoint(&r1, 0);
	path->addPoint(&r1, 0);
	path->nextPoint(&a2, 0);
	path->addPoint(&a2, 0);
	Pt nudged = a2 + Pt(2, 2);
	path->addPoint(&nudged, 0);
	if (path->endCreationWithTol(5.0) == nullptr) {
		delete path;
		return nullptr;
	}
	path->setWidth(2);
	path->setStrokeAndColor(qv_color(20, 40, 150, 255), QV_PAINT_COLOR,
		nullptr, 255, false, "Default");
	return path;
}


attributes
text_attributes()
{
	attributes a = {};
	a.stroke_color_flag = QV_PAINT_COLOR;
	a.stroke_color = qv_color(150, 20, 20, 255);
	a.stroke_pattern_alpha = 255;
	a.width = 1;
	a.fill_color_flag = QV_PAINT_COLOR;
	a.fill_color = qv_color(250, 170, 40, 255);
	a.fill_pattern_alpha = 255;
	std::snprintf(a.font, sizeof(a.font), "%s DejaVu Book", kFontFile);
	a.size_h = 24;
	a.size_v = 24;
	a.direction = true;
	return a;
}


QVVectorEntity*
text(QVEnvelopManager* manager)
{
	Pt origin(10, 70);
	QVVectorText* text = new QVVectorText(&origin, kLayer, manager);
	attributes a = text_attributes();
	text->setAttributes(&a);
	text->beginEdit(nullptr);
	char typed[] = "Hello, w\xC3\xB6rld";
	text->insertString(typed);
	text->setAttributes(&a);
	return text->endTextEdit();
}


QVVectorEntity*
text_on_path(QVEnvelopManager* manager)
{
	QVVectorTextBezier* path = bezier_path<QVVectorTextBezier>(manager);
	if (path == nullptr)
		return nullptr;
	attributes a[2] = { text_attributes(), text_attributes() };
	path->getAttributes(a);
	a[0].flip_h = a[0].flip_v = false;
	std::snprintf(a[0].font, sizeof(a[0].font), "%s", kFontFile);
	path->setAttributes(a);
	path->beginEdit(nullptr);
	for (const char* c : { "H", "e", "l", "l", "o", ",", " ", "w", "\xC3\xB6",
			"r", "l", "d" }) {
		char bytes[5] = {};
		std::snprintf(bytes, sizeof(bytes), "%s", c);
		path->insertChar(bytes);
	}
	return path->endTextEdit();
}


struct Kind {
	const char* name;
	std::function<QVVectorEntity*(QVEnvelopManager*)> make;
};

const Kind kKinds[] = {
	{ "rectangle", [](QVEnvelopManager* m) {
		return drag<QVVectorRectangle>(m, Pt(10, 10), Pt(40, 30)); } },
	{ "polyline", polyline },
	{ "freehand", free_hand },
	{ "roundrect", [](QVEnvelopManager* m) {
		return drag<QVVectorRoundRect>(m, Pt(6, 6), Pt(50, 40)); } },
	{ "ellipse", [](QVEnvelopManager* m) {
		return drag<QVVectorEllipse>(m, Pt(6, 6), Pt(50, 40)); } },
	{ "arc", [](QVEnvelopManager* m) {
		return drag<QVVectorArc>(m, Pt(0, 0), Pt(40, 20)); } },
};


struct Paint {
	const char* name;
	std::function<void(QVVectorEntity*, QVGradientContainer*)> apply;
};

const Paint kPaints[] = {
	{ "colour", [](QVVectorEntity* e, QVGradientContainer*) {
		e->setWidth(3);
		e->setCapJoin(QV_ROUND_CAP, QV_ROUND_CAP, QV_ROUND_JOIN);
		e->setStrokeAndColor(qv_color(20, 40, 150, 255), QV_PAINT_COLOR,
			nullptr, 255, false, "Default");
		e->setFillAndColor(qv_color(250, 170, 40, 255), QV_PAINT_COLOR,
			nullptr, 255, false, "Default");
	} },
	{ "pattern", [](QVVectorEntity* e, QVGradientContainer*) {
		e->setWidth(2);
		e->setStrokeAndColor(qv_color(0, 0, 0, 255), QV_PAINT_PATTERN,
			nullptr, 255, true, kPattern);
		e->setFillAndColor(qv_color(0, 0, 0, 255), QV_PAINT_PATTERN,
			nullptr, 200, true, kPattern);
		Pt centre(24, 20);
		e->setGlobalRotation(0.2, &centre);
	} },
	{ "gradient", [](QVVectorEntity* e, QVGradientContainer* g) {
		e->setWidth(4);
		e->setStrokeAndColor(qv_color(0, 0, 0, 255), QV_PAINT_GRADIENT, g,
			255, false, "Default");
		e->setFillAndColor(qv_color(0, 0, 0, 255), QV_PAINT_GRADIENT, g,
			255, false, "Default");
	} },
	{ "dashed", [](QVVectorEntity* e, QVGradientContainer*) {
		e->setWidth(2);
		e->setDash(TabDash[3]);
		e->setCapJoin(QV_BUTT_CAP, QV_ARROW1_CAP, QV_MITER_JOIN);
		e->setStrokeAndColor(qv_color(150, 20, 20, 255), QV_PAINT_COLOR,
			nullptr, 255, false, "Default");
		e->setFillAndColor(qv_color(200, 230, 250, 255), QV_PAINT_COLOR,
			nullptr, 255, false, "Default");
	} },
};


void
register_pattern()
{
	QVRaster* raster = new QVRaster(QVRect<int32>(0, 0, 7, 7), nullptr,
		QV_RGBA_COLOR_SPACE, false);
	uint32* bits = static_cast<uint32*>(raster->Bits());
	for (int y = 0; y < 8; y++) {
		for (int x = 0; x < 8; x++)
			bits[y * 8 + x] = ((x / 4 + y / 4) % 2) != 0 ? 0xFF2050B0u
				: 0xFFF0E0A0u;
	}
	qv_bitmaproster->AddBitmap(raster, kPattern);
}


// Draws the entity as the layer redraws it, on an opaque white ground, and
// writes the frame as a PNG.
bool
draw_png(QVVectorEntity* entity, const std::string& path,
	const QVRect<int32>& kFrame = ::kFrame)
{
	entity->resetBox();
	entity->resetBounds();
	entity->resetKnobs();
	QVBitmap bitmap;
	for (int32 y = kFrame.top; y <= kFrame.bottom; y++)
		bitmap.SetPixelAt(y, kFrame.left, kFrame.PixelWidth(), 0xFFFFFFFFu,
			QV_BITMAP_COPY);
	QVZipSketcher sketcher;
	sketcher.SetBuffer(&bitmap);
	sketcher.SetFrame(kFrame);
	sketcher.SetOverlapStroke(false);
	entity->SetDisplay(QV_PREVIEW_FULL);
	entity->drawIn(&sketcher, true);

	// A picture without a single painted pixel means nothing was drawn.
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


// The entity's archive as the bytes a document file holds, and the entity
// the layer restores from them.
QVVectorEntity*
archive_and_restore(QVVectorEntity* entity, QVEnvelopManager* manager)
{
	qv_bitmaproster->ResetForArchiving();
	QVMessage archive;
	entity->ArchiveIn(&archive);
	std::vector<char> flat(size_t(archive.FlattenedSize()));
	int32 size = 0;
	if (!archive.Flatten(flat.data(), &size))
		return nullptr;
	QVMessage read;
	if (!read.Unflatten(flat.data(), int32(flat.size())))
		return nullptr;
	return QVInstantiateEntity(&read, kLayer, manager);
}

}	// namespace


int
main(int argc, char** argv)
{
	if (argc != 2) {
		fprintf(stderr, "Usage: vellumix-entities OUTDIR\n");
		return 2;
	}
	const std::string folder = argv[1];
	QVDash::InitPredefDash();
	register_pattern();
	QVEnvelopManager manager(static_cast<QVDocument*>(nullptr));
	QVGradientContainer gradient;
	gradient.SetGradientType(GRADIENT_RADIAL);

	int failures = 0;
	for (const Kind& kind : kKinds) {
		for (const Paint& paint : kPaints) {
			const std::string base = folder + "/" + kind.name + "-" + paint.name;
			std::unique_ptr<QVVectorEntity> entity(kind.make(&manager));
			if (entity == nullptr) {
				fprintf(stderr, "vellumix-entities: %s was refused\n",
					base.c_str());
				failures++;
				continue;
			}
			paint.apply(entity.get(), &gradient);
			std::unique_ptr<QVVectorEntity> restored(
				archive_and_restore(entity.get(), &manager));
			if (restored == nullptr) {
				fprintf(stderr, "vellumix-entities: %s was not restored\n",
					base.c_str());
				failures++;
				continue;
			}
			if (!draw_png(entity.get(), base + "-drawn.png")
				|| !draw_png(restored.get(), base + "-restored.png")) {
				fprintf(stderr, "vellumix-entities: cannot draw or write %s\n",
					base.c_str());
				failures++;
				continue;
			}
			printf("%s-%s\n", kind.name, paint.name);
		}
	}

	// The paths and texts, each in its own paint.
	QVFontDataFreetype::SetDefaultFontFile(kFontFile);
	const Kind kTexts[] = {
		{ "bezier", [](QVEnvelopManager* m) {
			return static_cast<QVVectorEntity*>(
				bezier_path<QVVectorBezier>(m)); } },
		{ "text", text },
		{ "textbezier", text_on_path },
	};
	for (const Kind& kind : kTexts) {
		const std::string base = folder + "/" + kind.name;
		std::unique_ptr<QVVectorEntity> entity(kind.make(&manager));
		std::unique_ptr<QVVectorEntity> restored(entity != nullptr
			? archive_and_restore(entity.get(), &manager) : nullptr);
		if (restored == nullptr
			|| !draw_png(entity.get(), base + "-drawn.png", kTextFrame)
			|| !draw_png(restored.get(), base + "-restored.png", kTextFrame)) {
			fprintf(stderr, "vellumix-entities: cannot make, restore or draw "
				"%s\n", base.c_str());
			failures++;
			continue;
		}
		printf("%s\n", kind.name);
	}

	delete gradient.GetGradient();
	return failures == 0 ? 0 : 1;
}
