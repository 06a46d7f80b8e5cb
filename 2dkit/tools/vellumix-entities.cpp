// vellumix-entities: draws each vector entity kind by a scripted gesture,
// as the vector object layer would drive it, with colour, pattern, gradient
// and dashed paints, and writes a PNG of each ("<kind>-<paint>-drawn.png").
// Then it archives every entity through a flattened message, restores it
// from those bytes, draws it again and writes a second PNG
// ("<kind>-<paint>-restored.png"); the two must be identical.
//
// Usage: vellumix-entities OUTDIR
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "BitmapStream.h"
#include "DataIO.h"
#include "QVBitmap.h"
#include "QVBitmapRoster.h"
#include "QVDash.h"
#include "QVEnvelopManager.h"
#include "QVGradient.h"
#include "QVGradientContainer.h"
#include "QVMessage.h"
#include "QVRaster.h"
#include "QVSharedBitmap.h"
#include "QVVectorArc.h"
#include "QVVectorEllipse.h"
#include "QVVectorFreeHand.h"
#include "QVVectorPolyline.h"
#include "QVVectorRectangle.h"
#include "QVVectorRoundRect.h"
#include "QVZipSketcher.h"
#include "TranslatorRoster.h"

namespace {

typedef QVPoint<double> Pt;

const int32 kLayer = 1;
const char* kPattern = "vellumix-entities-checker";
// Every picture covers the same frame of the document.
const QVRect<int32> kFrame(-8, -8, 63, 55);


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
draw_png(QVVectorEntity* entity, const std::string& path)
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
	BBitmapStream source(picture);
	BMallocIO png;
	if (BTranslatorRoster::Default()->Translate(&source, nullptr, nullptr,
			&png, B_PNG_FORMAT) != B_OK)
		return false;
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(static_cast<const char*>(png.Buffer()),
		static_cast<std::streamsize>(png.BufferLength()));
	return out.good();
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
	delete gradient.GetGradient();
	return failures == 0 ? 0 : 1;
}
