// The GIF decoder. The whole file is read into memory first; every read of
// it is bounded, a byte past the end reads as the end of the data and marks
// the file damaged.
#include "QVReadGif.h"

#include <cstring>

#include "QVImageFiles.h"
#include "QVMessage.h"
#include "QVRaster.h"
#include "QVRasterIO.h"

namespace {

// Colours of a file without a global colour table, entry i taking colour
// i modulo 16.
const uint8 kBuiltInColors[16][3] = {
	{ 0, 0, 0 }, { 0, 0, 128 }, { 0, 128, 0 }, { 0, 128, 128 },
	{ 128, 0, 0 }, { 128, 0, 128 }, { 128, 128, 0 }, { 200, 200, 200 },
	{ 100, 100, 100 }, { 100, 100, 255 }, { 100, 255, 100 },
	{ 100, 255, 255 }, { 255, 100, 100 }, { 255, 100, 255 },
	{ 255, 255, 100 }, { 255, 255, 255 }
};

inline uint32
opaque(uint8 red, uint8 green, uint8 blue)
{
	return 0xFF000000u | (uint32(red) << 16) | (uint32(green) << 8) | blue;
}

inline uint32*
row_of(QVRaster* raster, int32 y)
{
	// The offset is computed in 64 bits, so a large row number times the row length cannot
	// overflow an int32.
	return reinterpret_cast<uint32*>(static_cast<uint8*>(raster->Bits())
		+ int64(y) * raster->BytesPerRow());
}

void
fill_rect(QVRaster* raster, int32 left, int32 top, int32 right,
	int32 bottom, uint32 colour)
{
	// The right and bottom edges are exclusive and nothing is clipped here: callers must pass a
	// rectangle that lies inside the raster.
	for (int32 y = top; y < bottom; y++) {
		uint32* row = row_of(raster, y);
		for (int32 x = left; x < right; x++)
			row[x] = colour;
	}
}

}	// namespace


QVReadGif::QVReadGif()
	:
	fInfo(nullptr),
	fPosition(0),
	fNative(false),
	fDamaged(false),
	fWidth(0),
	fHeight(0),
	fHasGlobal(false),
	fGlobalCount(0),
	fBackgroundIndex(0),
	fGceFlags(0),
	fGceDelay(0),
	fGceTransparent(-1),
	fGceRead(false),
	fCanvas(nullptr),
	fPrevious(nullptr),
	fImageCount(0),
	fLoopFrame(0),
	fLoopPosition(-1),
	fLoopRaster(nullptr),
	fLoopCanvas(nullptr)
{
	std::memset(fGlobal, 0, sizeof(fGlobal));
}


QVReadGif::~QVReadGif()
{
	// Only the decoder's private copies are freed. Frames handed out by ReadNextImage belong to
	// the caller or to the list they were added to.
	delete fCanvas;
	delete fPrevious;
	delete fLoopRaster;
	delete fLoopCanvas;
}


// Reads the header, then images until none is left. True means only that the header was accepted:
// the list may have gained no frame, and damage is reported through the information message, not
// the result.
bool
QVReadGif::ReadAllFile(const char* path, QVRasterList& frames,
	QVMessage* info, bool native)
{
	if (!BeginRead(path, info, native))
		return false;
	while (ReadNextImage(frames)) {
	}
	if (fDamaged && fInfo != nullptr)
		fInfo->AddBool(kRasterInfoDamaged, true);
	return EndRead();
}


bool
QVReadGif::BeginRead(const char* path, QVMessage* info, bool native)
{
	fInfo = info;
	fNative = native;
	// Each decoded image appends one value to these names, so value i belongs to frame i. Values
	// left from an earlier read would shift that pairing.
	if (fInfo != nullptr) {
		fInfo->RemoveName("gce_flags");
		fInfo->RemoveName("gce_delay");
		fInfo->RemoveName("gce_transp");
	}
	fGceFlags = 0;
	fGceDelay = 0;
	fGceTransparent = -1;
	fImageCount = 0;
	fDamaged = false;
	delete fCanvas;
	fCanvas = nullptr;
	delete fPrevious;
	fPrevious = nullptr;
	// Keeps the chosen loop frame but drops the raster, canvas and position saved from the
	// previous file.
	SetLoopFrame(fLoopFrame);

	if (!qv_image::read_file(path, fBytes) || fBytes.size() < 1)
		return false;
	fPosition = 0;
	// The 6-byte signature and the 7-byte screen descriptor make 13 bytes, so the header reads
	// below cannot run past the end.
	if (fBytes.size() < 13 || (std::memcmp(fBytes.data(), "GIF87a", 6) != 0
			&& std::memcmp(fBytes.data(), "GIF89a", 6) != 0)) {
		return false;
	}
	fPosition = 6;
	fWidth = _Get16();
	fHeight = _Get16();
	if (!qv_image::size_allowed(fWidth, fHeight))
		return false;
	const int packed = _Get();
	fBackgroundIndex = _Get();
	_Get();
	fHasGlobal = (packed & 0x80) != 0;
	std::memset(fGlobal, 0, sizeof(fGlobal));
	if (fHasGlobal) {
		// The low three bits hold the table size as a power of two less one: 7 gives 1 << 8 = 256
		// colours, 0 gives 2. The count therefore never exceeds the 256 entries a byte can index.
		fGlobalCount = 1 << ((packed & 7) + 1);
		for (int32 i = 0; i < fGlobalCount; i++) {
			const int red = _Get();
			const int green = _Get();
			const int blue = _Get();
			// Once a read passes the end, all later ones do too, so testing the last of the three
			// bytes detects any missing one.
			if (blue < 0)
				fDamaged = true;
			fGlobal[i] = opaque(uint8(red < 0 ? 0 : red),
				uint8(green < 0 ? 0 : green), uint8(blue < 0 ? 0 : blue));
		}
	} else {
		fGlobalCount = 256;
		for (int32 i = 0; i < 256; i++) {
			const uint8* c = kBuiltInColors[i % 16];
			fGlobal[i] = opaque(c[0], c[1], c[2]);
		}
	}
	return true;
}


bool
QVReadGif::EndRead()
{
	return true;
}


void
QVReadGif::SetLoopFrame(int32 frame)
{
	// A negative number selects the first image. Changing the frame also discards the saved state,
	// which belongs to the old choice.
	fLoopFrame = frame < 0 ? 0 : frame;
	fLoopPosition = -1;
	delete fLoopRaster;
	fLoopRaster = nullptr;
	delete fLoopCanvas;
	fLoopCanvas = nullptr;
}


int
QVReadGif::_Get()
{
	if (fPosition >= fBytes.size())
		return -1;
	return fBytes[fPosition++];
}


int
QVReadGif::_Get16()
{
	const int low = _Get();
	const int high = _Get();
	if (low < 0 || high < 0)
		return 0;
	// GIF stores the low byte first: 0x2C, 0x01 gives 300. A value cut off by the end of the data
	// counts as 0.
	return low | (high << 8);
}


void
QVReadGif::_SkipSubBlocks()
{
	_ReadSubBlocks(nullptr);
}


void
QVReadGif::_ReadSubBlocks(std::vector<uint8>* data)
{
	while (true) {
		// Data comes as a length byte followed by that many bytes, ended by a length of 0. If a
		// block announces 255 bytes and 100 remain, those 100 are taken, the file is marked
		// damaged, and the next length read ends the loop.
		const int length = _Get();
		if (length < 0)
			fDamaged = true;
		if (length <= 0)
			return;
		const size_t available = fBytes.size() - fPosition;
		const size_t take = size_t(length) < available ? size_t(length)
			: available;
		if (take < size_t(length))
			fDamaged = true;
		if (data != nullptr) {
			data->insert(data->end(), fBytes.begin() + long(fPosition),
				fBytes.begin() + long(fPosition + take));
		}
		fPosition += take;
	}
}


bool
QVReadGif::ReadNextImage(QVRasterList& frames)
{
	QVRaster* frame = nullptr;
	if (!ReadNextImage(frame, false))
		return false;
	frames.AddItem(frame);
	return true;
}


bool
QVReadGif::ReadNextImage(QVRaster*& frame, bool loop)
{
	if (fWidth < 1 || fBytes.empty())
		return false;
	// A raster passed in is overwritten and must have exactly the canvas size; with a null pointer
	// a new one is made, which the caller then owns.
	if (frame != nullptr
		&& (frame->Width() != fWidth || frame->Height() != fHeight)) {
		return false;
	}
	if (loop && fImageCount == fLoopFrame && _RestartLoop(frame))
		return true;

	while (true) {
		const int byte = _Get();
		if (byte == 0x2C) {
			const ImageResult result = _ReadImage(frame);
			if (result == kImageRefused)
				break;
			if (result == kImageSkipped) {
				// A graphic control extension applies to the one image after it. Clearing it here
				// keeps a skipped image from passing its delay or transparent index to the next.
				fGceFlags = 0;
				fGceDelay = 0;
				fGceTransparent = -1;
				continue;
			}
			if (loop && fImageCount == fLoopFrame && fLoopRaster == nullptr) {
				// Saved after _ReadImage, so the canvas is already the one for the following image
				// and the position lies just behind this image's data. _RestartLoop can then
				// resume without decoding from the start.
				fLoopRaster = _Copy(frame);
				fLoopCanvas = fCanvas != nullptr ? _Copy(fCanvas) : nullptr;
				fLoopPosition = int64(fPosition);
			}
			fImageCount++;
			if (fInfo != nullptr) {
				fInfo->AddInt32("gce_flags", fGceFlags);
				fInfo->AddInt32("gce_delay", fGceDelay);
				fInfo->AddInt32("gce_transp", fGceTransparent);
			}
			fGceFlags = 0;
			fGceDelay = 0;
			fGceTransparent = -1;
			return true;
		}
		if (byte != 0x21)
			break;
		const int label = _Get();
		if (label == 0xF9) {
			// Skips the block's length byte. The block terminator, and any extra bytes before it,
			// are consumed by _SkipSubBlocks below.
			_Get();
			fGceFlags = _Get();
			fGceDelay = _Get16();
			fGceTransparent = _Get();
			// A missing byte reads as -1, which has all bits set and would otherwise switch on
			// transparency and a disposal method.
			if (fGceFlags < 0)
				fGceFlags = 0;
			_SkipSubBlocks();
		} else if (label == 0xFE) {
			while (true) {
				const int length = _Get();
				if (length < 0)
					fDamaged = true;
				if (length <= 0)
					break;
				const size_t available = fBytes.size() - fPosition;
				const size_t take = size_t(length) < available
					? size_t(length) : available;
				if (take < size_t(length))
					fDamaged = true;
				if (fInfo != nullptr) {
					// The block has no terminating zero, so it is copied by length first. Each
					// sub-block of a comment becomes a string of its own.
					std::string text(reinterpret_cast<const char*>(
						fBytes.data() + fPosition), take);
					fInfo->AddString("ra_descript", text.c_str());
				}
				fPosition += take;
			}
		} else if (label < 0) {
			fDamaged = true;
			break;
		} else
			_SkipSubBlocks();
	}
	// With looping on, running out of images goes back to the loop frame; this fails only when no
	// loop state was saved or the frame cannot be copied.
	if (loop && _RestartLoop(frame))
		return true;
	return false;
}


bool
QVReadGif::_RestartLoop(QVRaster*& frame)
{
	if (fLoopRaster == nullptr || fLoopPosition < 0)
		return false;
	fPosition = size_t(fLoopPosition);
	// The loop frame itself is delivered by this call, so the count continues behind it: for loop
	// frame 0 the next image decoded is number 1.
	fImageCount = fLoopFrame + 1;
	if (frame != nullptr)
		_CopyPixels(fLoopRaster, frame);
	else
		frame = _Copy(fLoopRaster);
	delete fCanvas;
	// A fresh copy is taken because _ReadImage deletes the current canvas after each image, while
	// the saved one must last for later rounds.
	fCanvas = fLoopCanvas != nullptr ? _Copy(fLoopCanvas) : nullptr;
	delete fPrevious;
	fPrevious = _Copy(fLoopRaster);
	return frame != nullptr;
}


QVRaster*
QVReadGif::_Copy(const QVRaster* source) const
{
	if (source == nullptr)
		return nullptr;
	QVRaster* copy = QVRasterIO::AllocRaster(source->Frame(), fNative);
	if (copy != nullptr)
		_CopyPixels(source, copy);
	return copy;
}


void
QVReadGif::_CopyPixels(const QVRaster* source, QVRaster* target)
{
	const int32 height = source->Height() < target->Height()
		? source->Height() : target->Height();
	const int32 width = source->Width() < target->Width()
		? source->Width() : target->Width();
	for (int32 y = 0; y < height; y++) {
		// Copied row by row because the two rasters may have different row lengths in bytes.
		std::memcpy(row_of(target, y),
			static_cast<const uint8*>(source->Bits())
				+ int64(y) * source->BytesPerRow(),
			size_t(width) * 4);
	}
}


QVReadGif::ImageResult
QVReadGif::_ReadImage(QVRaster*& frame)
{
	if (fBytes.size() - fPosition < 9) {
		fDamaged = true;
		return kImageRefused;
	}
	const int32 left = _Get16();
	const int32 top = _Get16();
	const int32 width = _Get16();
	const int32 height = _Get16();
	const int packed = _Get();

	uint32 local[256];
	const uint32* table = fGlobal;
	int32 tableCount = fGlobalCount;
	if ((packed & 0x80) != 0) {
		tableCount = 1 << ((packed & 7) + 1);
		std::memset(local, 0, sizeof(local));
		for (int32 i = 0; i < tableCount; i++) {
			const int red = _Get();
			const int green = _Get();
			const int blue = _Get();
			if (blue < 0)
				fDamaged = true;
			local[i] = opaque(uint8(red < 0 ? 0 : red),
				uint8(green < 0 ? 0 : green), uint8(blue < 0 ? 0 : blue));
		}
		table = local;
	}
	const int codeSize = _Get();
	if (codeSize < 0)
		fDamaged = true;
	// Codes wider than 12 bits cannot index the 4096-entry tables.
	if (codeSize > 11)
		return kImageRefused;
	std::vector<uint8> data;
	// The data is consumed before the size and position tests, so that a skipped image leaves the
	// reader at the next block.
	_ReadSubBlocks(&data);
	if (width < 1 || height < 1)
		return kImageSkipped;
	if (!qv_image::size_allowed(width, height))
		return kImageRefused;
	const int32 clipLeft = left;
	const int32 clipTop = top;
	// On a canvas 100 wide, an image at left 80 with width 50 is clipped at 100, so 20 of its
	// columns are drawn. The indexes are still decoded at full width, since the data runs on
	// through the hidden columns.
	const int32 clipRight = left + width < fWidth ? left + width : fWidth;
	const int32 clipBottom = top + height < fHeight ? top + height : fHeight;
	if (clipLeft >= fWidth || clipTop >= fHeight)
		return kImageSkipped;

	std::vector<uint8> indexes(size_t(width) * size_t(height), 0);
	std::vector<int32> decodedColumns;
	const int64 decoded = _Decode(codeSize < 0 ? 0 : codeSize, data, width,
		height, (packed & 0x40) != 0, uint32(tableCount - 1), indexes,
		decodedColumns);
	if (decoded < int64(width) * height)
		fDamaged = true;

	const uint32 background = fBackgroundIndex >= 0
		&& fBackgroundIndex < fGlobalCount ? fGlobal[fBackgroundIndex] : 0;
	// Transparency needs both the flag bit and an index inside the table in use. Otherwise -1 is
	// kept, which no pixel index can equal.
	const int32 transparent = (fGceFlags & 1) != 0 && fGceTransparent >= 0
		&& fGceTransparent < tableCount ? fGceTransparent : -1;

	// The starting canvas.
	QVRaster* canvas = nullptr;
	if (fCanvas == nullptr) {
		canvas = QVRasterIO::AllocRaster(QVRect<int32>(0, 0, fWidth - 1,
			fHeight - 1), fNative);
		if (canvas == nullptr)
			return kImageRefused;
		const bool covers = left <= 0 && top <= 0 && clipRight >= fWidth
			&& clipBottom >= fHeight;
		// The first image starts on the background colour with its own rectangle cleared to 0. The
		// fill is left out when the image covers the canvas, or when its transparent index is also
		// the background index.
		if ((transparent < 0 || fBackgroundIndex != transparent) && !covers) {
			canvas->Lock();
			fill_rect(canvas, 0, 0, fWidth, fHeight, background);
			fill_rect(canvas, clipLeft, clipTop, clipRight, clipBottom, 0);
			canvas->Unlock();
		}
	} else
		canvas = _Copy(fCanvas);
	if (canvas == nullptr)
		return kImageRefused;
	if (frame != nullptr) {
		_CopyPixels(canvas, frame);
		delete canvas;
	} else
		frame = canvas;

	// The image over it: only the pixels its data gave, so that what a
	// broken file lacks shows what lies below instead of colour 0.
	frame->Lock();
	for (int32 y = clipTop; y < clipBottom; y++) {
		uint32* row = row_of(frame, y);
		const uint8* source = indexes.data() + size_t(y - top) * size_t(width);
		// Limits the row to the columns really decoded: with left 10 and 30 decoded columns,
		// drawing stops before x = 40.
		const int32 rowRight = left + decodedColumns[size_t(y - top)];
		const int32 right = rowRight < clipRight ? rowRight : clipRight;
		for (int32 x = clipLeft; x < right; x++) {
			const uint8 index = source[x - left];
			if (int32(index) != transparent)
				row[x] = table[index];
		}
	}
	frame->Unlock();

	// The canvas of the next image, by this image's disposal method.
	QVRaster* next = nullptr;
	switch ((fGceFlags >> 2) & 3) {
		case 0:
			next = _Copy(frame);
			if (next != nullptr)
				fill_rect(next, 0, 0, fWidth, fHeight, background);
			break;
		case 1:
			next = _Copy(frame);
			break;
		case 2:
			next = _Copy(frame);
			if (next != nullptr) {
				// Only the clipped rectangle of this image is cleared. If the image used
				// transparency, the background's alpha is removed, so the area becomes see-through
				// instead of solid.
				fill_rect(next, clipLeft, clipTop, clipRight, clipBottom,
					transparent >= 0 ? (background & 0x00FFFFFFu)
						: background);
			}
			break;
		case 3:
			// The frame before this one, as a copy of the decoder's own:
			// the caller may overwrite the frames it was handed.
			next = _Copy(fPrevious != nullptr ? fPrevious : frame);
			break;
	}
	delete fCanvas;
	fCanvas = next;
	// Replaced only now because disposal method 3 above still needs the frame before this one.
	delete fPrevious;
	fPrevious = _Copy(frame);
	return kImageFrame;
}


int64
QVReadGif::_Decode(int codeSize, const std::vector<uint8>& data,
	int32 width, int32 height, bool interlaced, uint32 mask,
	std::vector<uint8>& out, std::vector<int32>& decodedColumns)
{
	// Rows in the order the data fills them.
	std::vector<int32> rows;
	rows.reserve(size_t(height));
	if (interlaced) {
		static const int32 kStart[4] = { 0, 4, 2, 1 };
		static const int32 kStep[4] = { 8, 8, 4, 2 };
		for (int pass = 0; pass < 4; pass++) {
			// Four passes fill an interlaced image. For a height of 10 they give rows 0, 8, then
			// 4, then 2, 6, then 1, 3, 5, 7, 9.
			for (int32 y = kStart[pass]; y < height; y += kStep[pass])
				rows.push_back(y);
		}
	} else {
		for (int32 y = 0; y < height; y++)
			rows.push_back(y);
	}

	static const int kMaxCodes = 4096;
	std::vector<uint16> prefix(kMaxCodes, 0);
	std::vector<uint16> suffix(kMaxCodes, 0);
	// One entry more than the code count: a chain may fill all 4096 places and its root value is
	// pushed after that.
	std::vector<uint16> stack(kMaxCodes + 1, 0);

	// With a code size of 8, values are 0 to 255, clear is 256, end is 257, the first free code is
	// 258 and codes start 9 bits wide.
	const int clear = 1 << codeSize;
	const int end = clear + 1;
	int next = clear + 2;
	int bits = codeSize + 1;
	int oldCode = -1;
	int firstValue = 0;

	const int64 total = int64(width) * height;
	int64 produced = 0;
	size_t bytePosition = 0;
	uint32 accumulator = 0;
	int accumulated = 0;

	auto emit = [&](uint32 value) {
		// The last string may be longer than the space left, so surplus values are dropped. The
		// mask is a power of two less one and keeps each index inside the colour table: with 16
		// colours, 18 becomes 2.
		if (produced >= total)
			return;
		const int32 row = rows[size_t(produced / width)];
		const int32 column = int32(produced % width);
		out[size_t(row) * size_t(width) + size_t(column)]
			= uint8(value & mask);
		produced++;
	};
	// Rows are filled whole in the data's order: every row before the one
	// being filled is complete.
	auto noteDecoded = [&]() {
		// With width 10 and 25 values produced, the first two rows in data order get 10 columns,
		// the third gets 5 and the rest 0.
		decodedColumns.assign(size_t(height), 0);
		const int64 whole = produced / width;
		for (int64 i = 0; i < whole; i++)
			decodedColumns[size_t(rows[size_t(i)])] = width;
		if (whole < height)
			decodedColumns[size_t(rows[size_t(whole)])] = int32(produced % width);
		return produced;
	};

	while (produced < total) {
		// Codes are packed from the lowest bit up and may span bytes. At most 19 bits are ever
		// held, so the 32-bit accumulator cannot overflow.
		while (accumulated < bits && bytePosition < data.size()) {
			accumulator |= uint32(data[bytePosition++]) << accumulated;
			accumulated += 8;
		}
		if (accumulated < bits)
			break;
		int code = int(accumulator & ((1u << bits) - 1));
		accumulator >>= bits;
		accumulated -= bits;

		if (code == clear) {
			bits = codeSize + 1;
			next = clear + 2;
			oldCode = -1;
			continue;
		}
		if (code == end)
			break;
		if (oldCode < 0) {
			// The first code after a clear names one value.
			if (code > clear)
				break;
			emit(uint32(code));
			oldCode = code;
			firstValue = code;
			continue;
		}
		// A code beyond the next free code cannot have been made yet.
		if (code > next)
			break;
		const int inCode = code;
		int depth = 0;
		// The code may name the entry about to be made. Its string is the previous one plus that
		// string's first value, so this value is pushed first and comes out last.
		if (code == next) {
			stack[depth++] = uint16(firstValue);
			code = oldCode;
		}
		// Each entry leads to a shorter string through its prefix, which yields the values from
		// last to first; the stack turns them round. The depth limit stops a chain that would
		// overrun it.
		while (code > clear) {
			if (depth >= kMaxCodes)
				return noteDecoded();
			stack[depth++] = suffix[code];
			code = prefix[code];
		}
		firstValue = code;
		stack[depth++] = uint16(code);
		while (depth > 0)
			emit(stack[--depth]);
		// A full table stays as it is until the next clear code.
		if (next < kMaxCodes) {
			// The new entry is the previous string extended by the first value of the current one.
			// When the next free code reaches 512, codes widen from 9 to 10 bits, and so on up to
			// 12.
			prefix[next] = uint16(oldCode);
			suffix[next] = uint16(firstValue);
			next++;
			if (next == (1 << bits) && bits < 12)
				bits++;
		}
		// The walk above changed the code, so the one read from the data is remembered for the
		// next entry's prefix.
		oldCode = inCode;
	}
	return noteDecoded();
}
