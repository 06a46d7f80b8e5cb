// The GIF decoder: reads GIF87a and GIF89a files and turns every image into
// a full-screen 32-bit frame composed over what the previous image left by
// that image's disposal method. It reports each frame's graphic control
// values ("gce_flags", "gce_delay", "gce_transp") and the comments
// ("ra_descript") in the information message. A file that breaks off or
// whose image data is broken gives what was read, and says so with
// kRasterInfoDamaged in the information message.
#ifndef QV_READ_GIF_H
#define QV_READ_GIF_H

#include <vector>

#include "SupportDefs.h"

class QVMessage;
class QVRaster;
class QVRasterList;

class QVReadGif {
public:
	QVReadGif();
	virtual ~QVReadGif();

	QVReadGif(const QVReadGif&) = delete;
	QVReadGif& operator=(const QVReadGif&) = delete;

	// True when the header could be read, even without any image.
	bool ReadAllFile(const char* path, QVRasterList& frames, QVMessage* info,
		bool native);
	// Reads the header, the logical screen and the global colour table.
	// Screens with a side over 32,768 or over 2^27 pixels are refused.
	bool BeginRead(const char* path, QVMessage* info, bool native);
	// Appends the next image as a new frame; false when there is none.
	bool ReadNextImage(QVRasterList& frames);
	// The next frame into `frame` (made when null; else it must have the
	// screen's size). With `loop`, the frames after the loop frame repeat.
	bool ReadNextImage(QVRaster*& frame, bool loop);
	void SetLoopFrame(int32 frame);
	bool EndRead();

	// Whether the file broke off, or an image's data ended, before every
	// pixel of the images read so far was decoded.
	bool Damaged() const { return fDamaged; }

	int32 ScreenWidth() const { return fWidth; }
	int32 ScreenHeight() const { return fHeight; }

private:
	enum ImageResult { kImageFrame, kImageSkipped, kImageRefused };

	int _Get();
	int _Get16();
	void _SkipSubBlocks();
	// Gathers data sub-blocks up to the empty one; notes a file that ends
	// before it.
	void _ReadSubBlocks(std::vector<uint8>* data);
	ImageResult _ReadImage(QVRaster*& frame);
	// Decodes into `out` and answers how many pixels, in the data's order,
	// were decoded; `decodedColumns` gets for each row the columns decoded
	// from its left.
	int64 _Decode(int codeSize, const std::vector<uint8>& data, int32 width,
		int32 height, bool interlaced, uint32 mask, std::vector<uint8>& out,
		std::vector<int32>& decodedColumns);
	bool _RestartLoop(QVRaster*& frame);
	QVRaster* _Copy(const QVRaster* source) const;
	static void _CopyPixels(const QVRaster* source, QVRaster* target);

	QVMessage* fInfo;
	std::vector<uint8> fBytes;
	size_t fPosition;
	bool fNative;
	bool fDamaged;

	int32 fWidth;
	int32 fHeight;
	bool fHasGlobal;
	int32 fGlobalCount;
	int32 fBackgroundIndex;
	uint32 fGlobal[256];

	int32 fGceFlags;
	int32 fGceDelay;
	int32 fGceTransparent;
	bool fGceRead;

	QVRaster* fCanvas;
	QVRaster* fPrevious;
	int32 fImageCount;

	int32 fLoopFrame;
	int64 fLoopPosition;
	QVRaster* fLoopRaster;
	QVRaster* fLoopCanvas;
};

#endif
