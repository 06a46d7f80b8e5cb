// The GIF encoder. The LZW compressor matches strings through a 5003-entry
// open-addressed hash table and starts over with a clear code whenever the
// 4096 codes are used up.
#include "QVWriteGif.h"

#include <cstring>

#include "QVColor.h"
#include "QVImageFiles.h"
#include "QVMessage.h"

namespace {

// Turns indexed pixels into a GIF stream. Calls run CreateFile, AddFrame8 for each picture, then
// CloseFile to keep the result or AbandonFile to drop it. The screen header waits for the first
// frame, and fFirstFrame records whether it is still due. A frame's pixels pass through _Compress,
// whose codes _Output packs into bytes; _PutByte gathers these and _FlushBlock writes them as
// length-prefixed blocks. Everything lands in an AtomicFile held in memory, so the target changes
// only at CloseFile's commit.
const int kHashSize = 5003;
const int kMaxBits = 12;
const int kMaxMaxCode = 1 << kMaxBits;

inline int
max_code(int bits)
{
	return (1 << bits) - 1;
}

}	// namespace


QVWriteGif::QVWriteGif()
	:
	fFirstFrame(true),
	fBackground(0xFFFFFFFFu),
	fBlockLength(0),
	fHash(kHashSize, -1),
	fCodes(kHashSize, 0),
	fAccumulator(0),
	fAccumulated(0),
	fBits(0),
	fInitialBits(0),
	fMaxCode(0),
	fFreeCode(0),
	fClearCode(0),
	fEndCode(0),
	fClearFlag(false)
{
}


// Destroying the writer with a file open commits it, so a caller that gives up has to call
// AbandonFile first.
QVWriteGif::~QVWriteGif()
{
	if (fFile != nullptr)
		CloseFile();
}


bool
QVWriteGif::CreateFile(const char* path, SGlobalInfo& global,
	QVMessage* params)
{
	// A file still open is dropped: it never got its trailer.
	AbandonFile();
	fFile.reset(new qv_image::AtomicFile());
	if (!fFile->Create(path)) {
		// With fFile null again, AddFrame8 and CloseFile answer false instead of writing.
		fFile.reset();
		return false;
	}
	fGlobal = global;
	const int32 count = global.numColors < 0 ? 0
		: (global.numColors > 256 ? 256 : global.numColors);
	fGlobalColors.assign(global.colors != nullptr ? global.colors
		: fGlobalColors.data(), global.colors != nullptr
			? global.colors + count * 3 : fGlobalColors.data());
	// Missing colours become black: a null table with a count of 4 ends up as 12 zero bytes.
	fGlobalColors.resize(size_t(count) * 3, 0);
	fGlobal.numColors = count;
	// The table is written only with the first frame, so fGlobal must point at the copy kept here
	// and not at the caller's array.
	fGlobal.colors = fGlobalColors.data();
	fFirstFrame = true;
	SetBackgroundColor(nullptr, params);
	return true;
}


void
QVWriteGif::AbandonFile()
{
	if (fFile != nullptr)
		fFile->Abandon();
	fFile.reset();
}


bool
QVWriteGif::CloseFile()
{
	if (fFile == nullptr)
		return false;
	// The result needs no check, because Commit refuses a file in which any write failed.
	fFile->Put8(0x3B);
	const bool ok = fFile->Commit();
	fFile.reset();
	return ok;
}


// The first source present wins: the colour given, then "ra_back_col" of the message, then opaque
// white.
void
QVWriteGif::SetBackgroundColor(qv_color* colour, QVMessage* params)
{
	int32 value;
	if (colour != nullptr)
		fBackground = colour->ARGBPixel();
	else if (params != nullptr && params->FindInt32("ra_back_col", &value))
		fBackground = uint32(value);
	else
		fBackground = 0xFFFFFFFFu;
}


// Finds the smallest width from 1 to 8 bits whose table holds `count` entries: 5 colours need 3
// bits, a table of 8.
int
QVWriteGif::_TableBits(int32 count)
{
	int bits = 1;
	while (bits < 8 && (1 << bits) < count)
		bits++;
	return bits;
}


void
QVWriteGif::_WriteTable(const uint8* colors, int32 count, int bits)
{
	const int32 entries = 1 << bits;
	// A GIF table has a power-of-two length, so unused entries are padded with black: 5 colours at
	// 3 bits make 24 bytes, the last 9 of them zero.
	std::vector<uint8> table(size_t(entries) * 3, 0);
	if (colors != nullptr && count > 0) {
		std::memcpy(table.data(), colors,
			size_t(count < entries ? count : entries) * 3);
	}
	fFile->Write(table.data(), table.size());
}


bool
QVWriteGif::AddFrame8(const uint8* pixels, SLocalInfo& frame)
{
	if (fFile == nullptr || pixels == nullptr)
		return false;
	// The interlace buffer and the screen bound every frame.
	if (frame.width < 1 || frame.height < 1 || frame.left < 0 || frame.top < 0
		|| int64(frame.left) + frame.width > fGlobal.width
		|| int64(frame.top) + frame.height > fGlobal.height) {
		return false;
	}
	const int32 count = frame.width * frame.height;
	const uint8* data = pixels;
	if ((frame.flags & kGifInterlaced) != 0) {
		if (fInterlaced.empty())
			fInterlaced.resize(size_t(fGlobal.width) * size_t(fGlobal.height));
		// Rows are stored in four passes; a frame 8 rows high is sent as 0, 4, 2, 6, 1, 3, 5, 7.
		static const int32 kStart[4] = { 0, 4, 2, 1 };
		static const int32 kStep[4] = { 8, 8, 4, 2 };
		uint8* target = fInterlaced.data();
		for (int pass = 0; pass < 4; pass++) {
			for (int32 y = kStart[pass]; y < frame.height; y += kStep[pass]) {
				std::memcpy(target, pixels + size_t(y) * size_t(frame.width),
					size_t(frame.width));
				target += frame.width;
			}
		}
		data = fInterlaced.data();
	}

	const int32 localCount = frame.numColors < 0 ? 0
		: (frame.numColors > 256 ? 256 : frame.numColors);
	const int bits = _TableBits(localCount > 0 ? localCount
		: fGlobal.numColors);
	// GIF allows no LZW code size under 2, so a two-colour table of 1 bit is still coded with size
	// 2.
	const int codeSize = bits < 2 ? 2 : bits;

	if (fFirstFrame) {
		fFile->Write("GIF89a", 6);
		fFile->Put16(uint16(fGlobal.width));
		fFile->Put16(uint16(fGlobal.height));
		uint8 packed = 0x70;
		if (fGlobal.numColors > 0)
			packed |= 0x80 | uint8(bits - 1);
		fFile->Put8(packed);
		fFile->Put8(uint8(fGlobal.backgroundIndex));
		fFile->Put8(0);
		if (fGlobal.numColors > 0)
			_WriteTable(fGlobal.colors, fGlobal.numColors, bits);
		if (fGlobal.loopCount >= 0 && fGlobal.loopCount <= 65535) {
			const uint8 loop[] = { 0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C',
				'A', 'P', 'E', '2', '.', '0', 3, 1 };
			fFile->Write(loop, sizeof(loop));
			fFile->Put16(uint16(fGlobal.loopCount));
			fFile->Put8(0);
		}
		fFirstFrame = false;
	}

	// A frame with no flags and no transparent index gets no control extension, so its delay is
	// not stored either.
	if (frame.flags != 0 || frame.transparentIndex >= 0) {
		uint8 packed = 0;
		if (frame.transparentIndex >= 0)
			packed |= 1;
		// The disposal method sits from bit 2 up: leave in place with transparency gives 4 + 1 =
		// 5. The values are OR-ed, so setting both leave-in-place and restore-background would
		// read as restore-previous (4 | 8 = 12).
		if ((frame.flags & kGifLeaveInPlace) != 0)
			packed |= 1 << 2;
		if ((frame.flags & kGifRestoreBackground) != 0)
			packed |= 2 << 2;
		if ((frame.flags & kGifRestorePrevious) != 0)
			packed |= 3 << 2;
		const uint8 head[] = { 0x21, 0xF9, 4, packed };
		fFile->Write(head, sizeof(head));
		fFile->Put16(uint16(frame.delay & 0xFFFF));
		fFile->Put8(uint8(frame.transparentIndex >= 0
			? frame.transparentIndex : 0));
		fFile->Put8(0);
	}

	fFile->Put8(0x2C);
	fFile->Put16(uint16(frame.left));
	fFile->Put16(uint16(frame.top));
	fFile->Put16(uint16(frame.width));
	fFile->Put16(uint16(frame.height));
	uint8 packed = 0;
	if ((frame.flags & kGifInterlaced) != 0)
		packed |= 0x40;
	if (localCount > 0)
		packed |= 0x80 | uint8(bits - 1);
	fFile->Put8(packed);
	if (localCount > 0)
		_WriteTable(frame.colors, localCount, bits);

	fFile->Put8(uint8(codeSize));
	// Codes start one bit wider than the pixel size, to leave room for the clear and end codes.
	_Compress(data, count, codeSize + 1);
	fFile->Put8(0);
	// Write failures stick in the AtomicFile, so this one check covers every write above.
	return !fFile->Failed();
}


void
QVWriteGif::_PutByte(uint8 byte)
{
	fBlock[fBlockLength++] = byte;
	// The length byte allows 255 at most; flushing at 254 stays below that and within fBlock.
	if (fBlockLength >= 254)
		_FlushBlock();
}


void
QVWriteGif::_FlushBlock()
{
	// An empty block must not be written: a zero length ends the image data, and AddFrame8 writes
	// that byte itself.
	if (fBlockLength > 0) {
		fFile->Put8(uint8(fBlockLength));
		fFile->Write(fBlock, size_t(fBlockLength));
		fBlockLength = 0;
	}
}


void
QVWriteGif::_Output(int code)
{
	// Codes are packed low bits first. Pixels 1, 1, 1 at 3 bits give the codes 4, 1, 6, 5, which
	// come out as the bytes 0x8C and 0x0B. At most 7 bits wait here, so a 12-bit code fits easily.
	fAccumulator |= uint32(code) << fAccumulated;
	fAccumulated += fBits;
	while (fAccumulated >= 8) {
		_PutByte(uint8(fAccumulator & 0xFF));
		fAccumulator >>= 8;
		fAccumulated -= 8;
	}
	// The width grows once the next free code no longer fits it; after a
	// clear code it starts over.
	if (fFreeCode > fMaxCode || fClearFlag) {
		if (fClearFlag) {
			fBits = fInitialBits;
			fMaxCode = max_code(fBits);
			fClearFlag = false;
		} else {
			fBits++;
			// At 12 bits the limit is 4096 rather than 4095, so fFreeCode, which stops at 4096,
			// cannot push the width to 13.
			fMaxCode = fBits == kMaxBits ? kMaxMaxCode : max_code(fBits);
		}
	}
}


void
QVWriteGif::_ClearTable()
{
	std::fill(fHash.begin(), fHash.end(), -1);
	fFreeCode = fClearCode + 2;
	// The flag must be set before _Output: the clear code still goes out in the old width, and
	// only then does the width drop back.
	fClearFlag = true;
	_Output(fClearCode);
}


void
QVWriteGif::_Compress(const uint8* pixels, int32 count, int initialBits)
{
	fInitialBits = initialBits;
	fBits = initialBits;
	fMaxCode = max_code(fBits);
	fClearCode = 1 << (initialBits - 1);
	fEndCode = fClearCode + 1;
	fFreeCode = fClearCode + 2;
	fClearFlag = false;
	fAccumulator = 0;
	fAccumulated = 0;
	fBlockLength = 0;
	std::fill(fHash.begin(), fHash.end(), -1);

	_Output(fClearCode);
	if (count <= 0) {
		_Output(fEndCode);
	} else {
		// Indexes beyond the table would read as codes of their own.
		const int valueMask = fClearCode - 1;
		int prefix = pixels[0] & valueMask;
		for (int32 i = 1; i < count; i++) {
			const int pixel = pixels[i] & valueMask;
			// The key joins pixel and prefix without overlap, since a prefix is below 4096. It is
			// never negative, which leaves -1 free to mark an empty slot.
			const int32 key = (int32(pixel) << kMaxBits) + prefix;
			int index = (pixel << 4) ^ prefix;
			bool found = false;
			if (fHash[size_t(index)] == key) {
				prefix = fCodes[size_t(index)];
				continue;
			}
			if (fHash[size_t(index)] >= 0) {
				// The table size is prime, so any step reaches every slot. Fewer than 4096 entries
				// are stored in 5003 slots, so the probe meets an empty one.
				const int step = index == 0 ? 1 : kHashSize - index;
				do {
					index -= step;
					if (index < 0)
						index += kHashSize;
					if (fHash[size_t(index)] == key) {
						prefix = fCodes[size_t(index)];
						found = true;
						break;
					}
				} while (fHash[size_t(index)] >= 0);
			}
			if (found)
				continue;
			// The longer string is unknown: its prefix goes out, and the string takes the next
			// code in the empty slot the probe ended on.
			_Output(prefix);
			prefix = pixel;
			if (fFreeCode < kMaxMaxCode) {
				fCodes[size_t(index)] = uint16(fFreeCode++);
				fHash[size_t(index)] = key;
			} else
				_ClearTable();
		}
		_Output(prefix);
		_Output(fEndCode);
	}
	// Bits left over go out as a last byte filled up with zeros.
	while (fAccumulated > 0) {
		_PutByte(uint8(fAccumulator & 0xFF));
		fAccumulator >>= 8;
		fAccumulated -= 8;
	}
	fAccumulated = 0;
	_FlushBlock();
}
