// The GIF handlers: reading through QVReadGif, and the still and animated
// writers that reduce pictures to a palette and write them through
// QVWriteGif.
#include "QVGifIO.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "OctreeQuantizer.h"
#include "QVDocument.h"
#include "QVEnvelopManager.h"
#include "QVImageFiles.h"
#include "QVMessage.h"
#include "QVRaster.h"
#include "QVRasterFilters.h"
#include "QVReadGif.h"
#include "QVWriteGif.h"

namespace {

// Turns documents into GIF files and GIF files into rasters. Both writers work alike: Reduction
// holds the settings and makes a quantizer, MakePalette gives it a palette, Quantize turns 32-bit
// pixels into indexes, CmapCompactor shrinks the map and QVWriteGif stores the result. The palette
// must be final before pixels are indexed, and all pixels must be counted before the map is
// compacted. The animated writer first cuts its frames down with getFrameDiff and keeps the pieces
// in FrameRecords, because one palette serves them all.
bool
has_gif_signature(const char* path)
{
	std::string real = qv_image::real_path(path);
	FILE* file = real.empty() ? nullptr : std::fopen(real.c_str(), "rb");
	if (file == nullptr)
		return false;
	char signature[6];
	const bool ok = std::fread(signature, 1, 6, file) == 6
		&& (std::memcmp(signature, "GIF87a", 6) == 0
			|| std::memcmp(signature, "GIF89a", 6) == 0);
	std::fclose(file);
	return ok;
}

// Steps by BytesPerRow, not by the width, because rows may be padded. The offset is worked out in
// 64 bits so that a tall raster cannot overflow it.
inline uint32*
row_of(QVRaster* raster, int32 y)
{
	return reinterpret_cast<uint32*>(static_cast<uint8*>(raster->Bits())
		+ int64(y) * raster->BytesPerRow());
}

Pixmap<uint32>
pixmap_of(QVRaster* raster)
{
	return Pixmap<uint32>(raster->Width(), raster->Height(),
		raster->BytesPerRow(), static_cast<uint32*>(raster->Bits()));
}

// The colour reduction settings of an export.
struct Reduction {
	int32 colors = 256;
	int32 quantizerId = 0;
	bool dither = false;
	bool fixedPalette = false;
	int32 paletteNumber = 0;
	uint32 background = 0xFFFFFFFFu;

	explicit Reduction(QVMessage* params)
	{
		int32 value;
		if (params != nullptr) {
			params->FindInt32("ra_nb_colors", &colors);
			params->FindInt32("24to8_quant_id", &quantizerId);
			params->FindBool("24to8_dithering", &dither);
			params->FindBool("24to8_isfixedpal", &fixedPalette);
			params->FindInt32("24to8_fix_palette", &paletteNumber);
			if (params->FindInt32("ra_back_col", &value))
				background = uint32(value);
		}
		// The quantizers take 2 to 256 colours only.
		colors = colors < 2 ? 2 : (colors > 256 ? 256 : colors);
		// A built-in map outside 1 to 4 names none: the palette is then
		// adaptive.
		if (paletteNumber < 1 || paletteNumber > Quantizer::Cmap::NumCmaps())
			fixedPalette = false;
	}

	// Alpha is the top byte: 0xFFFFFFFF is opaque white, while 0x00FFFFFF asks for a transparent
	// background.
	bool TransparentBackground() const { return (background >> 24) == 0; }

	// The quantizer of the chosen description, or null when there is none
	// or it cannot make the chosen kind of palette.
	Quantizer* MakeQuantizer(int32 width, int32 height, int32 images) const
	{
		QVRasterFilters* filters = QVRasterFilters::Instantiate();
		QuantizerInfo* info = filters != nullptr
			? filters->QuantizerInfoForId(uint32(quantizerId)) : nullptr;
		if (info == nullptr)
			return nullptr;
		if (fixedPalette ? !info->DoesFixed() : !info->DoesAdaptative())
			return nullptr;
		return info->CreateQuantizer(colors, width, height, images);
	}

	// Builds the palette from the pictures: submitted and reduced, or the
	// built-in map (reduced to the nearest colours of the map when it has
	// too many). False when cancelled between pictures.
	bool MakePalette(Quantizer* quantizer, std::vector<QVRaster*>& images,
		QVRasterProgress* progress, const char* format) const
	{
		const bool transparent = TransparentBackground();
		if (!fixedPalette) {
			for (size_t i = 0; i < images.size(); i++) {
				if (progress != nullptr && format != nullptr) {
					if (progress->CancelRequested())
						return false;
					char text[64];
					std::snprintf(text, sizeof(text), format, int(i));
					progress->SetProgress(-1, text);
				}
				// All pictures are submitted before the single Reduce, so the palette takes
				// account of each of them.
				quantizer->Submit(pixmap_of(images[i]), transparent);
			}
			quantizer->Reduce();
			return true;
		}
		const Quantizer::Cmap& map
			= Quantizer::Cmap::GetCmap(paletteNumber - 1);
		Quantizer::Cmap palette = map;
		// The map can be used whole when it leaves room for a transparent entry within the colour
		// limit, or fills the limit and already has one. Say it has 216 entries, none transparent:
		// with 256 colours allowed, entry 216 is added in the background colour and the count
		// becomes 217. With 16 allowed the map is too big and the other branch runs.
		if (map.count < colors
			|| (map.count == colors && map.transparent >= 0)) {
			if (palette.transparent < 0 && palette.count < 256) {
				Quantizer::Cmap::Color& entry = palette.entries[palette.count];
				entry.r = uint8(background >> 16);
				entry.g = uint8(background >> 8);
				entry.b = uint8(background);
				palette.transparent = palette.count++;
			}
		} else {
			// A separate octree finds the colours that suit the pictures, and each is then moved
			// to its nearest colour in the built-in map. The quantizer passed in only receives the
			// finished palette. Two entries may end up with the same colour; CmapCompactor merges
			// those that are used.
			OctreeQuantizer octree(colors, images.empty() ? 1
				: images[0]->Width(), images.empty() ? 1
				: images[0]->Height(), int(images.size()));
			for (QVRaster* image : images) {
				if (progress != nullptr && format != nullptr
					&& progress->CancelRequested()) {
					break;
				}
				octree.Submit(pixmap_of(image), transparent);
			}
			octree.Reduce();
			palette = octree.GetCmap();
			for (int32 i = 0; i < palette.count; i++) {
				// The transparent entry stands for no visible colour, so it is not matched, and
				// the map's own transparent entry is no candidate either.
				if (i == palette.transparent)
					continue;
				Quantizer::Cmap::Color& entry = palette.entries[i];
				int best = 0;
				// -1 means that nothing has been measured yet. On a tie the lower index wins,
				// because only a smaller distance replaces the best.
				int bestDistance = -1;
				for (int32 j = 0; j < map.count; j++) {
					if (j == map.transparent)
						continue;
					const int distance = Quantizer::RGBDistance(entry,
						map.entries[j]);
					if (bestDistance < 0 || distance < bestDistance) {
						bestDistance = distance;
						best = j;
					}
				}
				entry = map.entries[best];
			}
		}
		quantizer->SetCmap(palette);
		return true;
	}
};

// The palette of a compacted map as three bytes an entry.
std::vector<uint8>
palette_bytes(const Quantizer::Cmap& cmap)
{
	std::vector<uint8> bytes;
	for (int32 i = 0; i < cmap.count; i++) {
		bytes.push_back(cmap.entries[i].r);
		bytes.push_back(cmap.entries[i].g);
		bytes.push_back(cmap.entries[i].b);
	}
	return bytes;
}

}	// namespace


// #pragma mark - CmapCompactor

CmapCompactor::CmapCompactor(Quantizer::Cmap& cmap)
	:
	fCmap(cmap)
{
	std::memset(fUse, 0, sizeof(fUse));
	// Starts as the identity, so CompactPixmap changes nothing until CompactCmap has run.
	for (int32 i = 0; i < 256; i++)
		fRemap[i] = uint8(i);
}


// Adds to the counts, so it can be called for one frame after another. All calls must come before
// CompactCmap, which drops entries still at zero, apart from the transparent one.
void
CmapCompactor::Stat(const uint8* indexes, int32 count)
{
	for (int32 i = 0; i < count; i++)
		fUse[indexes[i]]++;
}


// Moves the entries in use to the front, merges equal colours and notes each new index in fRemap.
// Take four entries with 2 transparent, 1 unused and 3 the same colour as 0: 0 stays 0, 2 becomes
// 1 and 3 becomes 0. The map ends with two entries, and its transparent index is 1.
void
CmapCompactor::CompactCmap()
{
	Quantizer::Cmap compacted = fCmap;
	int32 kept = 0;
	int32 transparent = -1;
	const int32 count = fCmap.count > 256 ? 256 : fCmap.count;
	for (int32 old = 0; old < count; old++) {
		// Kept even when no pixel was counted for it, so a map that had a transparent index still
		// has one afterwards.
		if (old == fCmap.transparent) {
			transparent = kept;
			compacted.entries[kept] = fCmap.entries[old];
			fRemap[old] = uint8(kept++);
			continue;
		}
		// The fRemap value of a dropped entry stays as it was; no counted pixel looks it up.
		if (fUse[old] == 0)
			continue;
		const Quantizer::Cmap::Color& colour = fCmap.entries[old];
		int32 same = -1;
		for (int32 i = 0; i < kept; i++) {
			// The transparent entry may have the same red, green and blue as a visible one.
			// Merging the two would make visible pixels disappear.
			if (i != transparent && compacted.entries[i].r == colour.r
				&& compacted.entries[i].g == colour.g
				&& compacted.entries[i].b == colour.b) {
				same = i;
				break;
			}
		}
		if (same >= 0) {
			fRemap[old] = uint8(same);
			continue;
		}
		compacted.entries[kept] = colour;
		fRemap[old] = uint8(kept++);
	}
	compacted.count = kept;
	compacted.transparent = transparent;
	fCmap = compacted;
}


// Run it once for each buffer: a second pass would take the new indexes for old ones.
void
CmapCompactor::CompactPixmap(uint8* indexes, int32 count) const
{
	for (int32 i = 0; i < count; i++)
		indexes[i] = fRemap[indexes[i]];
}


// #pragma mark - QVSimpleGifIO

bool
QVSimpleGifIO::Accept(const char* path)
{
	return has_gif_signature(path);
}


QVRaster*
QVSimpleGifIO::Read(const char* path, QVMessage* info, bool native)
{
	if (info != nullptr)
		info->MakeEmpty();
	QVRasterList frames(nullptr, 32);
	QVReadGif reader;
	reader.ReadAllFile(path, frames, info, native);
	// The list decides, not the reader's answer: the first frame is the picture, and an empty list
	// gives null. RemoveItem takes the frame off the list, as it now goes to the caller.
	return frames.CountItems() > 0 ? frames.RemoveItem(0) : nullptr;
}


// Finds the smallest rectangle around the pixels that differ from colour, alpha included. Its
// edges are inclusive: differing pixels at (3, 2) and (7, 5) give 3, 2, 7, 5, which is 5 wide and
// 4 high.
QVRect<int32>
QVSimpleGifIO::cropFrame(uint32 colour, QVRaster* raster)
{
	raster->Lock();
	const int32 width = raster->Width();
	const int32 height = raster->Height();
	int32 left = width;
	int32 top = height;
	int32 right = -1;
	int32 bottom = -1;
	for (int32 y = 0; y < height; y++) {
		const uint32* row = row_of(raster, y);
		for (int32 x = 0; x < width; x++) {
			if (row[x] != colour) {
				if (x < left)
					left = x;
				if (x > right)
					right = x;
				if (y < top)
					top = y;
				bottom = y;
			}
		}
	}
	raster->Unlock();
	// A picture of nothing but the background has no bounds. One pixel in the corner stands for
	// it, since cropRaster refuses a size below 1.
	if (right < 0)
		return QVRect<int32>(0, 0, 0, 0);
	return QVRect<int32>(left, top, right, bottom);
}


// Returns a new raster that the caller must delete, or null when rect is not wholly inside the
// picture or no raster could be allocated. The edges are inclusive, hence the + 1.
QVRaster*
QVSimpleGifIO::cropRaster(QVRaster* raster, QVRect<int32> rect)
{
	const int32 width = rect.right - rect.left + 1;
	const int32 height = rect.bottom - rect.top + 1;
	if (width < 1 || height < 1 || rect.left < 0 || rect.top < 0
		|| rect.right >= raster->Width() || rect.bottom >= raster->Height()) {
		return nullptr;
	}
	QVRaster* copy = QVRasterIO::AllocRaster(
		QVRect<int32>(0, 0, width - 1, height - 1), false);
	if (copy == nullptr)
		return nullptr;
	raster->Lock();
	for (int32 y = 0; y < height; y++) {
		std::memcpy(row_of(copy, y), row_of(raster, rect.top + y) + rect.left,
			size_t(width) * 4);
	}
	raster->Unlock();
	return copy;
}


bool
QVSimpleGifIO::Write(const char* path, QVRaster* raster, QVDocument* doc,
	int32 viewer, QVMessage* params, QVRasterProgress* progress)
{
	// Owns the raster only when it was rendered here; one that was passed in remains the caller's.
	std::unique_ptr<QVRaster> rendered;
	if (raster == nullptr) {
		rendered.reset(GetRaster(doc, viewer, false));
		raster = rendered.get();
	}
	if (raster == nullptr || path == nullptr)
		return false;
	if (raster->Bits() == nullptr || raster->Width() < 1)
		return false;
	if (progress != nullptr) {
		progress->StartProgress(5);
		progress->SetProgress(0, "Gathering Raster Info…");
	}
	const Reduction reduction(params);
	bool interlace = false;
	if (params != nullptr)
		params->FindBool("ra_interlace", &interlace);
	std::unique_ptr<Quantizer> quantizer(reduction.MakeQuantizer(
		raster->Width(), raster->Height(), 1));
	if (quantizer == nullptr)
		return false;

	// A cancel stops the write before the file is made; the answer is still
	// true (the export window keeps its own cancel flag).
	auto cancelled = [progress] {
		return progress != nullptr && progress->CancelRequested();
	};
	auto finish = [progress](const char* text) {
		if (progress != nullptr) {
			progress->SetProgress(5, text);
			progress->TerminateProgress();
		}
	};
	if (cancelled())
		return true;
	if (progress != nullptr)
		progress->SetProgress(1, "Adjusting Transparency…");
	// Comes before cropFrame, which compares whole 32-bit pixels with this same background value.
	AdjustTransparency(raster, reduction.background, false);

	// The GIF screen keeps the full size while the frame may shrink, and left and top put the
	// frame back in its place. A 100 by 80 picture drawn on only from (10, 20) to (29, 49) becomes
	// a 20 by 30 frame at 10, 20.
	const int32 screenWidth = raster->Width();
	const int32 screenHeight = raster->Height();
	QVRaster* image = raster;
	std::unique_ptr<QVRaster> cropped;
	int32 left = 0;
	int32 top = 0;
	if (reduction.TransparentBackground()) {
		QVRect<int32> rect = cropFrame(reduction.background, raster);
		if (rect.right - rect.left + 1 < screenWidth
			|| rect.bottom - rect.top + 1 < screenHeight) {
			cropped.reset(cropRaster(raster, rect));
			if (cropped == nullptr)
				return false;
			image = cropped.get();
			left = rect.left;
			top = rect.top;
		}
	}

	std::vector<QVRaster*> images(1, image);
	if (!reduction.fixedPalette) {
		if (cancelled())
			return true;
		if (progress != nullptr)
			progress->SetProgress(2, "Computing Color Palette…");
	}
	// With no progress passed there is no cancel inside, so the answer is true in any case and is
	// not checked.
	reduction.MakePalette(quantizer.get(), images, nullptr, nullptr);

	if (cancelled())
		return true;
	if (progress != nullptr)
		progress->SetProgress(3, "Dithering Image…");
	const int32 width = image->Width();
	const int32 height = image->Height();
	std::vector<uint8> indexes(size_t(width) * size_t(height));
	image->Lock();
	// The row length of the index buffer equals its width, so the indexes lie without gaps and
	// Stat and CompactPixmap can treat them as one run of width * height bytes.
	quantizer->Quantize(pixmap_of(image), Pixmap<uint8>(width, height, width,
		indexes.data()), reduction.dither ? Quantizer::kFloydSteinberg
			: Quantizer::kNoDither);
	image->Unlock();
	Quantizer::Cmap cmap = quantizer->GetCmap();
	CmapCompactor compactor(cmap);
	compactor.Stat(indexes.data(), width * height);
	compactor.CompactCmap();
	compactor.CompactPixmap(indexes.data(), width * height);

	if (cancelled())
		return true;
	if (progress != nullptr)
		progress->SetProgress(4, "Writing Image…");
	// Taken after compacting, so that the bytes agree with cmap.count. global.colors points into
	// this vector, which must therefore outlive the writing.
	std::vector<uint8> colors = palette_bytes(cmap);
	SGlobalInfo global;
	global.width = screenWidth;
	global.height = screenHeight;
	global.numColors = cmap.count;
	global.colors = colors.data();
	global.backgroundIndex = 0;
	global.loopCount = -1;
	SLocalInfo frame;
	frame.width = width;
	frame.height = height;
	frame.left = left;
	frame.top = top;
	// Read after compacting, which may have moved the entry; -1 means that there is none.
	frame.transparentIndex = cmap.transparent;
	frame.delay = 0;
	frame.flags = interlace ? kGifInterlaced : 0;
	QVWriteGif writer;
	if (!writer.CreateFile(path, global, params)) {
		finish("Error while writing !");
		return false;
	}
	if (!writer.AddFrame8(indexes.data(), frame)) {
		writer.AbandonFile();
		finish("Error while writing !");
		return false;
	}
	if (!writer.CloseFile()) {
		finish("Error while writing !");
		return false;
	}
	finish("Done !");
	return true;
}


// #pragma mark - QVAnimGifIO

bool
QVAnimGifIO::Accept(const char* path, QVMessage*)
{
	return has_gif_signature(path);
}


bool
QVAnimGifIO::Read(const char* path, QVRasterList& list, int32, int32,
	QVMessage* info, bool native)
{
	if (info != nullptr)
		info->MakeEmpty();
	QVReadGif reader;
	return reader.ReadAllFile(path, list, info, native);
}


// Returns a new raster with the part of current that must be drawn over previous, and its position
// in left and top. disposal tells how the previous frame has to be left for this to work, so the
// caller stores it with that frame. The answer is null when there is no current picture, when the
// sizes differ or when no raster could be allocated.
QVRaster*
QVAnimGifIO::getFrameDiff(QVRaster* previous, QVRaster* current,
	int32& left, int32& top, uint32 background, bool netPositive,
	int32& disposal)
{
	if (current == nullptr)
		return nullptr;
	if (previous == nullptr) {
		left = 0;
		top = 0;
		disposal = 0;
		// The first frame is taken whole, as a copy, because the caller's record deletes its piece
		// while the source picture belongs elsewhere.
		return current->DuplicateRaster(kRasterInMemory);
	}
	const int32 width = current->Width();
	const int32 height = current->Height();
	if (previous->Width() != width || previous->Height() != height)
		return nullptr;

	previous->Lock();
	current->Lock();
	bool restore = false;
	// With netPositive the pixels are not scanned; a transparent background alone decides for
	// clearing.
	if (netPositive)
		restore = (background >> 24) == 0;
	else {
		// A transparent GIF pixel lets whatever is below it show, so drawing over a frame left in
		// place cannot erase anything. One pixel that goes from visible to fully transparent is
		// therefore enough to ask for clearing.
		for (int32 y = 0; y < height && !restore; y++) {
			const uint32* before = row_of(previous, y);
			const uint32* now = row_of(current, y);
			for (int32 x = 0; x < width; x++) {
				if ((before[x] >> 24) != 0 && (now[x] >> 24) == 0) {
					restore = true;
					break;
				}
			}
		}
	}
	disposal = restore ? kGifRestoreBackground : kGifLeaveInPlace;

	int32 boxLeft = width;
	int32 boxTop = height;
	int32 boxRight = 0;
	int32 boxBottom = 0;
	for (int32 y = 0; y < height; y++) {
		const uint32* before = row_of(previous, y);
		const uint32* now = row_of(current, y);
		for (int32 x = 0; x < width; x++) {
			// After clearing, whatever is not background has to be drawn again; over a frame left
			// in place only the changed pixels count.
			const bool qualifies = restore ? now[x] != background
				: now[x] != before[x];
			if (qualifies) {
				if (x < boxLeft)
					boxLeft = x;
				if (x > boxRight)
					boxRight = x;
				if (y < boxTop)
					boxTop = y;
				if (y > boxBottom)
					boxBottom = y;
			}
		}
	}
	// When no pixel qualified, the box is still inside out: for a 100 by 80 picture, left is 100
	// and right 0. Both starts drop to 0, which gives a 1 by 1 piece in the corner, so the frame
	// still exists and keeps its delay.
	if (boxLeft > boxRight)
		boxLeft = boxRight;
	if (boxTop > boxBottom)
		boxTop = boxBottom;
	left = boxLeft;
	top = boxTop;

	QVRaster* result = QVRasterIO::AllocRaster(QVRect<int32>(0, 0,
		boxRight - boxLeft, boxBottom - boxTop), false);
	if (result != nullptr) {
		// The background with its alpha removed, such as 0x00FFFFFF for 0xFFFFFFFF. Unchanged
		// pixels inside the box get this value, so that the earlier frame shows through them.
		const uint32 clear = background & 0x00FFFFFFu;
		for (int32 y = boxTop; y <= boxBottom; y++) {
			const uint32* before = row_of(previous, y);
			const uint32* now = row_of(current, y);
			uint32* target = row_of(result, y - boxTop);
			for (int32 x = boxLeft; x <= boxRight; x++) {
				uint32 pixel = now[x];
				if (!restore) {
					if (now[x] == before[x])
						pixel = clear;
					else if ((before[x] >> 24) != 0 && (now[x] >> 24) == 0)
						pixel = background;
				}
				target[x - boxLeft] = pixel;
			}
		}
	}
	current->Unlock();
	previous->Unlock();
	return result;
}


namespace {

// One frame of an animated export.
struct FrameRecord {
	std::unique_ptr<QVRaster> image;
	// Filled in stages: place and delay while collecting, the disposal flag once the next frame
	// has been compared, and the transparent index after the map is compacted.
	SLocalInfo info;
};

// The result is held to 0 to 65,535, as a GIF stores the delay in 16 bits. Fractions are cut off,
// so 12.9 gives 12, and 70,000 gives 65,535. The negated test also turns a duration that is not a
// number into 0.
int32
frame_delay(QVEnvelopManager* manager, int32 frame, bool useSpeed,
	int32 speed)
{
	if (useSpeed)
		return speed < 0 ? 0 : (speed > 65535 ? 65535 : speed);
	const double duration = std::trunc(double(manager->FrameDuration(frame)));
	if (!(duration > 0))
		return 0;
	return duration > 65535 ? 65535 : int32(duration);
}

}	// namespace


bool
QVAnimGifIO::Write(const char* path, QVRasterList* frames, QVDocument* doc,
	int32 viewer, int32 first, int32 last, QVMessage* params,
	QVRasterProgress* progress)
{
	if (path == nullptr || doc == nullptr)
		return false;
	QVEnvelopManager* manager = doc->EnvelopManager();
	if (manager == nullptr)
		return false;
	if (first < 1)
		first = 1;
	// A last frame before the first means up to the end: first 3 and last 0 with a MaxFrame of 10
	// gives frames 3 to 10, a count of 8.
	if (last < first)
		last = manager->MaxFrame();
	if (last < first)
		return false;
	const int32 count = last - first + 1;
	const QVRect<int32> canvas = doc->CanvasFrame();
	const int32 screenWidth = canvas.right - canvas.left + 1;
	const int32 screenHeight = canvas.bottom - canvas.top + 1;
	if (screenWidth < 1 || screenHeight < 1)
		return false;

	const Reduction reduction(params);
	bool interlace = false;
	bool netPositive = false;
	bool useSpeed = false;
	int32 loop = -1;
	int32 speed = 0;
	if (params != nullptr) {
		params->FindBool("ra_interlace", &interlace);
		params->FindBool("24to8_netposcomp", &netPositive);
		params->FindBool("gif_use_speed", &useSpeed);
		params->FindInt32("gif_loop", &loop);
		params->FindInt32("gif_speed", &speed);
	}
	auto cancelled = [progress] {
		return progress != nullptr && progress->CancelRequested();
	};
	if (progress != nullptr)
		progress->StartProgress(5 * count);
	if (cancelled())
		return true;
	std::unique_ptr<Quantizer> quantizer(reduction.MakeQuantizer(
		screenWidth, screenHeight, count));
	if (quantizer == nullptr)
		return false;

	// Frames of the caller are used when it holds exactly the range; else
	// the list receives the rendered frames.
	const bool given = frames != nullptr && frames->CountItems() == count;
	// Rasters of some other range are removed first, or they would stand in front of the rendered
	// ones.
	if (frames != nullptr && !given)
		frames->DeleteRasters();

	const bool wasPlaying = doc->PlayMode();
	if (!wasPlaying)
		doc->SetPlayMode(true);
	const int32 remembered = manager->CurrentFrame();
	int32 lastSwitched = remembered;

	std::vector<FrameRecord> records;
	std::vector<std::unique_ptr<QVRaster>> ownedImages;
	QVRaster* previous = nullptr;
	int32 lastDisposal = 0;
	int32 handled = 0;
	bool stopped = false;
	for (int32 f = first; f <= last && !stopped; f++) {
		if (cancelled()) {
			stopped = true;
			break;
		}
		if (progress != nullptr) {
			char text[64];
			std::snprintf(text, sizeof(text),
				"Frame #%d -- Gathering Raster…", int(f));
			progress->SetProgress(handled, text);
		}
		handled++;
		if (!manager->FrameUsable(f))
			continue;
		QVRaster* image = nullptr;
		// A list passed in has a slot for each frame number, usable or not. With first at 3, frame
		// 5 is item 2.
		if (given)
			image = frames->ItemAt(f - first);
		else {
			// The manager gets the new frame first; the viewer is then told which frame it was on
			// before, which is what lastSwitched records.
			manager->SetCurrentFrame(f);
			doc->SwitchViewerToFrame(lastSwitched);
			lastSwitched = f;
			image = doc->ExportRaster(viewer);
			if (image != nullptr) {
				// The full picture has to outlive this turn of the loop, because previous points
				// to it for the next comparison. Either the caller's list or ownedImages keeps it.
				if (frames != nullptr)
					frames->AddItem(image);
				else
					ownedImages.emplace_back(image);
			}
		}
		if (image == nullptr)
			break;
		AdjustTransparency(image, reduction.background, false);
		FrameRecord record;
		record.info.delay = frame_delay(manager, f, useSpeed, speed);
		// Unusable frames that follow give their time to this one.
		while (f + 1 <= last && !manager->FrameUsable(f + 1)) {
			// Moving f itself makes the outer loop carry on after the skipped run, and handled
			// keeps the progress count in step.
			f++;
			handled++;
			record.info.delay = frame_delay(manager, f, useSpeed, speed);
		}
		int32 left = 0;
		int32 top = 0;
		int32 disposal = 0;
		QVRaster* part = nullptr;
		// The first frame has nothing to be compared with. On a transparent background its empty
		// border can be cropped away; otherwise getFrameDiff gets a null previous and returns the
		// whole picture.
		if (records.empty() && reduction.TransparentBackground()) {
			QVRect<int32> rect = QVSimpleGifIO::cropFrame(
				reduction.background, image);
			part = QVSimpleGifIO::cropRaster(image, rect);
			left = rect.left;
			top = rect.top;
		} else {
			part = getFrameDiff(previous, image, left, top,
				reduction.background, netPositive, disposal);
		}
		if (part == nullptr)
			break;
		// The canvas sets the screen size, but the pictures may be larger. The piece is in no
		// record yet, so it is deleted by hand.
		if (left + part->Width() > screenWidth
			|| top + part->Height() > screenHeight) {
			delete part;
			break;
		}
		record.image.reset(part);
		record.info.width = part->Width();
		record.info.height = part->Height();
		record.info.left = left;
		record.info.top = top;
		record.info.flags = interlace ? kGifInterlaced : 0;
		// In a GIF, disposal says what happens to a frame after it was shown, and that is known
		// only when the next one has been compared. If frame 3 needs cleared ground, the flag goes
		// to frame 2.
		if (!records.empty())
			records.back().info.flags |= disposal;
		lastDisposal = disposal;
		records.push_back(std::move(record));
		// The next comparison needs the full picture, not the piece cut from it.
		previous = image;
	}
	// The last frame has no successor to settle its disposal, so it takes the same one as the
	// frame before it. A single frame gets none.
	if (!records.empty() && records.size() > 1)
		records.back().info.flags |= lastDisposal;
	manager->SetCurrentFrame(remembered);
	doc->SwitchViewerToFrame(lastSwitched);
	doc->SetPlayMode(false);
	// A cancelled export leaves no file behind and answers true.
	if (stopped)
		return true;
	if (records.empty())
		return false;

	// One palette over every frame.
	std::vector<QVRaster*> images;
	for (FrameRecord& record : records)
		images.push_back(record.image.get());
	if (!reduction.MakePalette(quantizer.get(), images, progress,
			reduction.fixedPalette ? nullptr
				: "Frame #%d -- Grabbing Colors…")) {
		// MakePalette answers false only for a cancel, so this is not a failure.
		return true;
	}

	// The indexes of all frames stay in memory until the last one is counted. A colour unused in
	// the first frame may be needed in the fifth, so compacting after each frame would drop it.
	std::vector<std::vector<uint8>> indexes(records.size());
	Quantizer::Cmap cmap = quantizer->GetCmap();
	CmapCompactor compactor(cmap);
	size_t quantized = 0;
	for (; quantized < records.size(); quantized++) {
		if (cancelled())
			break;
		if (progress != nullptr) {
			char text[64];
			std::snprintf(text, sizeof(text), "Frame #%d -- Dithering…",
				int(quantized));
			progress->SetProgress(-1, text);
		}
		QVRaster* image = records[quantized].image.get();
		const int32 width = image->Width();
		const int32 height = image->Height();
		indexes[quantized].resize(size_t(width) * size_t(height));
		quantizer->Quantize(pixmap_of(image), Pixmap<uint8>(width, height,
			width, indexes[quantized].data()), reduction.dither
				? Quantizer::kFloydSteinberg : Quantizer::kNoDither);
		compactor.Stat(indexes[quantized].data(), width * height);
	}
	// A cancelled export leaves no file behind.
	if (quantized < records.size())
		return true;
	compactor.CompactCmap();

	std::vector<uint8> colors = palette_bytes(cmap);
	SGlobalInfo global;
	global.width = screenWidth;
	global.height = screenHeight;
	global.numColors = cmap.count;
	global.colors = colors.data();
	global.backgroundIndex = 0;
	global.loopCount = loop;
	QVWriteGif writer;
	// The file is made only now, so a cancel in the earlier passes has nothing to remove.
	if (!writer.CreateFile(path, global, params))
		return false;
	for (size_t i = 0; i < records.size(); i++) {
		if (cancelled()) {
			writer.AbandonFile();
			return true;
		}
		if (progress != nullptr) {
			char text[64];
			std::snprintf(text, sizeof(text), "Frame #%d -- Saving…", int(i));
			progress->SetProgress(-1, text);
		}
		SLocalInfo& info = records[i].info;
		// The index and the pixels must both refer to the compacted map before AddFrame8 gets
		// them, or they would point at entries that have moved.
		info.transparentIndex = cmap.transparent;
		compactor.CompactPixmap(indexes[i].data(), info.width * info.height);
		if (!writer.AddFrame8(indexes[i].data(), info)) {
			writer.AbandonFile();
			return false;
		}
	}
	if (!writer.CloseFile())
		return false;
	if (progress != nullptr) {
		progress->SetProgress(-1, "Done !");
		progress->TerminateProgress();
	}
	return true;
}
