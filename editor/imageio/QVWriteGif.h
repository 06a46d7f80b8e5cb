// The GIF encoder: writes GIF89a files from pictures already reduced to at
// most 256 colour indexes, with one global colour table, an optional
// NETSCAPE2.0 loop extension and LZW-compressed frames. The file is written
// under a temporary name and replaces its target only when closed whole.
#ifndef QV_WRITE_GIF_H
#define QV_WRITE_GIF_H

#include <memory>
#include <vector>

#include "SupportDefs.h"

class QVMessage;
class qv_color;
namespace qv_image { class AtomicFile; }

struct SGlobalInfo {
	int32 width = 0;
	int32 height = 0;
	int32 numColors = 0;
	// numColors entries of three bytes: red, green, blue.
	const uint8* colors = nullptr;
	int32 reserved = 0;
	int32 backgroundIndex = 0;
	// -1 or 65536 and more: no loop extension; 0 repeats forever.
	int32 loopCount = -1;
};

enum {
	kGifInterlaced = 1,
	kGifLeaveInPlace = 32,
	kGifRestoreBackground = 64,
	kGifRestorePrevious = 128
};

struct SLocalInfo {
	int32 width = 0;
	int32 height = 0;
	int32 numColors = 0;
	const uint8* colors = nullptr;
	int32 left = 0;
	int32 top = 0;
	int32 transparentIndex = -1;
	int32 delay = 0;
	int32 flags = 0;
};

class QVWriteGif {
public:
	QVWriteGif();
	virtual ~QVWriteGif();

	QVWriteGif(const QVWriteGif&) = delete;
	QVWriteGif& operator=(const QVWriteGif&) = delete;

	bool CreateFile(const char* path, SGlobalInfo& global, QVMessage* params);
	// False when the frame does not fit the screen or a write failed.
	bool AddFrame8(const uint8* pixels, SLocalInfo& frame);
	// Writes the trailer and puts the file in place; false when any write
	// failed (the target is then left as it was).
	bool CloseFile();
	// Drops the file being written; the target stays as it was.
	void AbandonFile();

	void SetBackgroundColor(qv_color* colour, QVMessage* params);
	void SetBackgroundColor(uint32 argb) { fBackground = argb; }
	uint32 GetBackgroundColor() const { return fBackground; }

private:
	void _Compress(const uint8* pixels, int32 count, int initialBits);
	void _Output(int code);
	void _ClearTable();
	void _PutByte(uint8 byte);
	void _FlushBlock();
	static int _TableBits(int32 count);
	void _WriteTable(const uint8* colors, int32 count, int bits);

	std::unique_ptr<qv_image::AtomicFile> fFile;
	SGlobalInfo fGlobal;
	std::vector<uint8> fGlobalColors;
	bool fFirstFrame;
	uint32 fBackground;
	std::vector<uint8> fInterlaced;

	uint8 fBlock[256];
	int32 fBlockLength;

	std::vector<int32> fHash;
	std::vector<uint16> fCodes;
	uint32 fAccumulator;
	int fAccumulated;
	int fBits;
	int fInitialBits;
	int fMaxCode;
	int fFreeCode;
	int fClearCode;
	int fEndCode;
	bool fClearFlag;
};

#endif
