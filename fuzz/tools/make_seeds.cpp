// Writes the seed inputs of the archive and settings harnesses with the
// project's own writers, so that the kept corpus starts from real files:
//   fuzz_make_seeds <corpus folder>
// Run it again after a writer's format changes.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "File.h"
#include "Message.h"
#include "PathMapping.h"
#include "QVGammaCorrection.h"
#include "QVGradient.h"
#include "QVGradientContainer.h"
#include "QVMessage.h"
#include "QVPattern.h"
#include "QVRaster.h"
#ifdef SEEDS_WITH_LAYERS
#include "QVCacheLayer.h"
#include "QVObjectLayer.h"
#include "QVEnvelopManager.h"
#include "QVFontDataFreetype.h"
#include "QVOptionControl.h"
#include "QVRasterLayer.h"
#include "QVUserLayer.h"
#include "QVVectorTextBezier.h"
#endif

namespace {

// Set once in main, before anything is written. Names passed to the two writers below are relative
// to it.
std::string gCorpus;

// Makes only the last folder of the path, since mkdir does not create parents: for
// "pattern/plain-4x2.flat" it makes <corpus>/pattern, so the corpus folder itself must exist. The
// result of mkdir is ignored because the folder is often there already. A file that cannot be
// opened is reported and skipped, and the run goes on.
void WriteBytes(const std::string& name, const std::vector<char>& bytes)
{
	std::string path = gCorpus + "/" + name;
	mkdir(path.substr(0, path.rfind('/')).c_str(), 0755);
	FILE* file = fopen(path.c_str(), "wb");
	if (file == nullptr) {
		perror(name.c_str());
		return;
	}
	fwrite(bytes.data(), 1, bytes.size(), file);
	fclose(file);
}

void WriteFlat(const std::string& name, const QVMessage& message)
{
	std::vector<char> flat(message.FlattenedSize());
	// Goes into Flatten as the room in the buffer and is read back afterwards as the number of
	// bytes to write, so fwrite takes it and not flat.size().
	int32 size = static_cast<int32>(flat.size());
	message.Flatten(flat.data(), &size);
	std::string path = gCorpus + "/" + name;
	mkdir(path.substr(0, path.rfind('/')).c_str(), 0755);
	FILE* file = fopen(path.c_str(), "wb");
	if (file == nullptr) {
		perror(name.c_str());
		return;
	}
	fwrite(flat.data(), 1, size, file);
	fclose(file);
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
		return 2;
	}
	gCorpus = argv[1];
	// Files written through the virtual file system land in the corpus.
	PathMapping::SetRootForTesting(gCorpus.c_str());

	{
		// The edges are inclusive: columns 0 to 3 and rows 0 to 2 make the 4x3 raster of the
		// file's name.
		QVRaster raster(QVRect<int32>(0, 0, 3, 2), "seed");
		uint32* bits = static_cast<uint32*>(raster.Bits());
		// BitsLength counts bytes, hence the division by 4 for 32-bit pixels. The product stays
		// below the top byte up to i = 15, so the twelve pixels keep 0xff there: pixel 2 is
		// 0xff204060 and pixel 11 is 0xffb16210.
		for (int32 i = 0; i < raster.BitsLength() / 4; i++)
			bits[i] = 0xff000000u | (i * 0x102030u);
		QVMessage archive;
		raster.Archive(&archive);
		WriteFlat("qvraster/rgba-4x3.flat", archive);
	}
	{
		QVPattern plain(4, 2);
		QVMessage archive;
		plain.ArchiveIn(&archive);
		WriteFlat("pattern/plain-4x2.flat", archive);
		unsigned char* data = static_cast<unsigned char*>(malloc(3 * 3 * 4));
		// 36 is 3 x 3 pixels of 4 bytes. The largest value, 35 * 7 = 245, still fits a byte, so no
		// two bytes are equal.
		for (int i = 0; i < 36; i++)
			data[i] = static_cast<unsigned char>(i * 7);
		QVPattern turned(3, 3, 0.5, QVPoint<double>(1, 1), 2.0, 0.5, data);
		QVMessage turnedArchive;
		turned.ArchiveIn(&turnedArchive);
		WriteFlat("pattern/turned-3x3.flat", turnedArchive);
	}
	{
		QVGradientContainer container("seed");
		container.SetGradientType(GRADIENT_SQUARE);
		QVMessage archive;
		container.Archive(&archive);
		WriteFlat("gradient_archive/square.flat", archive);
		{
			// Opening a file does not create its folder. This call takes the real path, while the
			// BFile below takes the virtual one, which the root set at the start of main maps to
			// the same place.
			mkdir((gCorpus + "/gradient_file").c_str(), 0755);
			BFile file("/gradient_file/square.grad", B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
			container.Save(&file);
		}
		// Comes last because Archive and Save above still need the gradient.
		delete container.GetGradient();
	}
	{
		QVGammaCorrection gamma;
		gamma.SetRed(1.8);
		gamma.SetGreen(2.2);
		gamma.SetBlue(2.5);
		gamma.SaveToFile("/gamma/default.gamma");
	}
#ifdef SEEDS_WITH_LAYERS
	{
		// A user layer with effects, an object and a dedicated cache layer
		// holding another object.
		QVUserLayer user(2, "Seed");
		user.SetProcessMask(2 | 64);
		user.SetOuterShadowParam(3.0f, 2, 2, 256, 0xff000000u);
		user.AddChild(new QVObjectLayer(3, "Star", 0), false);
		QVCacheLayer* cache = new QVCacheLayer(4, (QVEnvelopInt32*)nullptr);
		cache->SetGlobalAlpha(128);
		cache->SetMergeMethod(1, nullptr);
		cache->AddChild(new QVObjectLayer(5, nullptr, 0), false);
		user.AddChild(cache, false);
		QVMessage archive;
		user.Archive(&archive, true);
		WriteFlat("layer_archive/user-layer.flat", archive);
	}
	{
		// One vector object of each kind, drawn with the mouse as a drawing
		// tool does; damaged copies of the rectangle's archive (no shape
		// type, an unknown kind, a huge point count, points missing); and a
		// user layer holding a line and a rectangle.
		struct {
			const char* file;
			int32 kind;
		} kinds[] = {
			{"vector-line", 0}, {"vector-bezier", 1}, {"vector-rectangle", 2},
			{"vector-ellipse", 3}, {"vector-polyline", 4}, {"vector-arc", 5},
			{"vector-text", 6}, {"vector-freehand", 7}, {"vector-roundrect", 8},
		};
		typedef QVPoint<double> Pt;
		// The clipboard's vector clip of the rectangle and the ellipse, and
		// the same clip beside text.
		BMessage clip;
		// Collects the layers of the loop below and keeps them alive while the clip and the
		// damaged copies are made; it is archived itself only at the end.
		QVUserLayer user(20, "Vectors");
		int32 id = 21;
		for (const auto& each : kinds) {
			// The table's file name serves twice, as the layer's name and as the stem of the seed
			// files.
			QVRasterLayer* layer = new QVRasterLayer(id++, each.file, each.kind);
			user.AddChild(layer, false);
			if (each.kind == 6) {
				// Text takes three steps: a click places it, an option message sets font and size,
				// and only then are keys sent, so that the letters are typed with those
				// attributes.
				layer->MouseDown(Pt(10, 40), 1, 1, 0);
				layer->MouseUp(Pt(10, 40), 0);
				attributes record[2];
				qv_init_attributes(record);
				record[0].fill_color_flag = 1;
				record[0].size_h = record[0].size_v = 20;
				snprintf(record[0].font, sizeof(record[0].font), "%s",
					"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
				QVMessage* options = new QVMessage('sOPT');
				layer->FillWithAttributes(options, record);
				// A direct call, not a posted message: the layer has handled the options when it
				// returns, so they can be released on the next line.
				layer->MessageReceived(options);
				QVOptionControl::FreeOptionMessage(options);
				layer->KeyDown("O", 0, 0, 0);
				layer->KeyDown("k", 0, 0, 0);
				layer->KeyDown("\x1b", 0, 0, 0);
			} else if (each.kind == 1 || each.kind == 4) {
				const Pt clicks[] = {Pt(10, 10), Pt(50, 12), Pt(30, 40)};
				for (const Pt& click : clicks) {
					// Each point is a move, a press and a release. For the bezier the release lies
					// 6 to the right of the press, a short drag from (10, 10) to (16, 10) for the
					// first point; the polyline is released where it was pressed.
					layer->MouseMoved(click, 0, 0);
					layer->MouseDown(click, 1, 1, 0);
					layer->MouseUp(click + Pt(each.kind == 1 ? 6 : 0, 0), 0);
				}
				// The closing press repeats the last point, (30, 40), and differs from the earlier
				// ones in its third argument, 2 instead of 1.
				layer->MouseDown(Pt(30, 40), 1, 2, 0);
				layer->MouseUp(Pt(30, 40), 0);
			} else {
				// The remaining kinds are one drag from (10, 10) to (60, 40), with a stop at (30,
				// 20) on the way.
				layer->MouseDown(Pt(10, 10), 1, 1, 0);
				layer->MouseHold(Pt(30, 20), 1, 0);
				layer->MouseHold(Pt(60, 40), 1, 0);
				layer->MouseUp(Pt(60, 40), 0);
			}
			QVMessage archive;
			layer->Archive(&archive, true);
			WriteFlat(std::string("layer_archive/") + each.file + ".flat",
				archive);
			if (each.kind == 2 || each.kind == 3) {
				std::vector<char> item(archive.FlattenedSize());
				int32 itemSize = static_cast<int32>(item.size());
				archive.Flatten(item.data(), &itemSize);
				// The last argument says that the items are not of a fixed size: the rectangle and
				// the ellipse go under the same name, and their archives may differ in length.
				clip.AddData("image/x-vellumix-vector-clip", B_MIME_TYPE,
					item.data(), itemSize, false);
				WriteBytes(std::string("clipboard_clip/") + each.file
					+ ".item", item);
			}
			if (each.kind == 2) {
				// Every damaged seed starts from a fresh copy of the intact archive, so each file
				// carries exactly one defect.
				QVMessage untyped(archive);
				untyped.RemoveName("object_type");
				WriteFlat("layer_archive/vector-no-shape.flat", untyped);
				QVMessage unknown(archive);
				unknown.ReplaceInt32("type_id", 99);
				WriteFlat("layer_archive/vector-bad-kind.flat", unknown);
				QVMessage huge(archive);
				// The largest int32, while the stored points stay as they are. Multiplying this
				// count by a point's size in 32 bits would overflow.
				huge.ReplaceInt32("pt_nbr", 0x7fffffff);
				WriteFlat("layer_archive/vector-huge-count.flat", huge);
				QVMessage pointless(archive);
				// The reverse case: the count is left as it was, but the x coordinates it speaks
				// of are gone.
				pointless.RemoveName("pt_x");
				WriteFlat("layer_archive/vector-no-points.flat", pointless);
			}
		}
		// The text on a path, which no tool draws: its curve and its text.
		{
			QVFontDataFreetype::SetDefaultFontFile(
				"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
			// Declared before the path that is given its address, so it is destroyed after it.
			QVEnvelopManager manager(static_cast<QVDocument*>(nullptr));
			Pt a0(10, 50), r0(110, 50), a1(310, 50);
			QVVectorTextBezier path(&a0, 40, &manager);
			path.nextPoint(&r0, 0);
			path.addPoint(&r0, 0);
			path.nextPoint(&a1, 0);
			path.addPoint(&a1, 0);
			// About 2.8 away from a1, which is less than the 5.0 passed to endCreationWithTol. It
			// is added without a nextPoint of its own, unlike the two points before it.
			Pt nudged = a1 + Pt(2, 2);
			path.addPoint(&nudged, 0);
			path.endCreationWithTol(5.0);
			path.beginEdit(nullptr);
			char letters[] = "Curve";
			for (char* p = letters; *p != '\0'; p++) {
				// insertChar gets a terminated string, so each letter is wrapped with its own zero
				// byte. This works one byte at a time and so suits ASCII text only.
				char one[2] = {*p, 0};
				path.insertChar(one);
			}
			QVRasterLayer layer(40, "Path", 9);
			QVMessage archive;
			layer.Archive(&archive, false);
			// Adds the path's fields to the message that already holds the layer's, so both end up
			// in one archive.
			path.ArchiveIn(&archive);
			WriteFlat("layer_archive/vector-text-on-bezier.flat", archive);
		}
		{
			std::vector<char> flat(clip.FlattenedSize());
			// BMessage takes the buffer size by value and reports no length back, unlike QVMessage
			// in WriteFlat; the whole vector is written.
			clip.Flatten(flat.data(), static_cast<ssize_t>(flat.size()));
			WriteBytes("clipboard_clip/vector-clip.msg", flat);
			// Added only after the first file is written, which must hold the vector clip alone.
			// The clip has grown, so the buffer is sized again. The 4 leaves out the string's
			// terminating zero.
			clip.AddData("text/plain", B_MIME_TYPE, "text", 4);
			flat.resize(clip.FlattenedSize());
			clip.Flatten(flat.data(), static_cast<ssize_t>(flat.size()));
			WriteBytes("clipboard_clip/vector-clip-and-text.msg", flat);
		}
		// Nine layers went in, so this runs seven times. A removed layer no longer belongs to the
		// user layer and must be deleted here.
		while (user.CountChildren() > 2)
			delete user.RemoveChild(int32(2), false);
		QVMessage archive;
		user.Archive(&archive, true);
		WriteFlat("layer_archive/user-vectors.flat", archive);
	}
#endif
	return 0;
}
