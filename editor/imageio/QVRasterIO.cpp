// The image handler base classes, the frame list and the transparency
// helpers the writers share.
#include "QVRasterIO.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "FindDirectory.h"
#include "Looper.h"
#include "Message.h"
#include "Path.h"
#include "PathMapping.h"
#include "QVAlphaBlend.h"
#include "QVDocument.h"
#include "QVRaster.h"

namespace {

// Supplies what the format handlers share: unique ids, default and export parameters, pixel-wise
// transparency helpers, raster allocation and a size estimate made by really writing a temporary
// file. The still and animation bases refuse to read or write until a handler overrides them,
// while their GuessSize and ShowExport already route to the virtual Write. Ids, the looper told of
// finished exports and the installed export windows are process-wide; the first and last are
// atomic, the looper is guarded by a mutex. Neither the looper nor the windows object is owned
// here.
std::atomic<uint32> sNextId(1);
std::mutex sDispatcherLock;
BLooper* sDispatcher = nullptr;
std::atomic<QVExportWindows*> sExportWindows(nullptr);

// Runs `change` on every pixel of the raster, locked meanwhile.
template <typename Change>
void
for_each_pixel(QVRaster* raster, Change change)
{
	if (raster == nullptr || raster->Bits() == nullptr)
		return;
	raster->Lock();
	const int32 width = raster->Width();
	const int32 height = raster->Height();
	uint8* row = static_cast<uint8*>(raster->Bits());
	// The row pointer advances in bytes by BytesPerRow, not by width * 4, so padding at the end of
	// a row is neither read nor changed.
	for (int32 y = 0; y < height; y++, row += raster->BytesPerRow()) {
		uint32* pixel = reinterpret_cast<uint32*>(row);
		for (int32 x = 0; x < width; x++)
			pixel[x] = change(pixel[x]);
	}
	raster->Unlock();
}

}	// namespace


QVRasterProgress::~QVRasterProgress()
{
}


// #pragma mark - QVRasterList

QVRasterList::QVRasterList(QVRaster* defaultRaster, int32 step, int32 count,
	bool locked)
	:
	QVList<QVRaster*>(defaultRaster, step, count, locked)
{
}


QVRasterList::QVRasterList(const QVList<QVRaster*>& other, bool locked)
	:
	QVList<QVRaster*>(other.ItemAt(-1), 32, 0, locked)
{
	// The base's copy would share the rasters; a frame list owns its own.
	for (int32 i = 0; i < other.CountItems(); i++) {
		QVRaster* raster = other.ItemAt(i);
		// Null entries are left out, so the copy can be shorter than the source and later rasters
		// can move to lower indexes.
		if (raster != nullptr)
			AddItem(raster->DuplicateRaster(kRasterNativeDontChange));
	}
}


QVRasterList::~QVRasterList()
{
	DeleteRasters();
}


void
QVRasterList::DeleteRasters()
{
	if (!Lock())
		return;
	// Each raster leaves the list before it is deleted, so the list holds no pointer to a raster
	// already gone.
	for (int32 i = CountItems() - 1; i >= 0; i--)
		delete RemoveItem(i);
	Unlock();
}


// #pragma mark - QVRasterIO

QVRasterIO::QVRasterIO()
	:
	fDefaultParams(uint32(0)),
	fId(sNextId++)
{
}


QVRasterIO::~QVRasterIO()
{
	fLastFolder._free();
	fLastFileName._free();
}


uint32
QVRasterIO::DefaultInterfaceFlags()
{
	return 15;
}


void
QVRasterIO::SetExportDispatcher(BLooper* dispatcher)
{
	// ShowExportFinished posts under the same lock. Once this call returns, no post to the
	// previous looper is still running, so a looper must be replaced or set to null here before it
	// goes away.
	std::lock_guard<std::mutex> lock(sDispatcherLock);
	sDispatcher = dispatcher;
}


void
QVRasterIO::SetExportWindows(QVExportWindows* windows)
{
	sExportWindows = windows;
}


QVExportWindows*
QVRasterIO::ExportWindows()
{
	return sExportWindows;
}


QVExportWindows::~QVExportWindows()
{
}


bool
QVExportWindows::ShowRollOver(QVJavaScriptIO*, const char*, QVDocument*, int32,
	QVMessage* params)
{
	// Ownership of the parameters passes to this call even when no window is shown, so the caller
	// must not use or delete them after a false result.
	delete params;
	return false;
}


bool
QVExportWindows::ShowWizard(QVDocument*, int32)
{
	return false;
}


QVMessage*
QVRasterIO::_ExportParams(QVDocument* doc, QVMessage* params)
{
	QVMessage* copy = new QVMessage(params != nullptr ? *params
		: fDefaultParams);
	int32 colour;
	if (doc != nullptr
		&& (params == nullptr || !params->FindInt32("ra_back_col", &colour))) {
		const uint32 background
			= doc->BackgroundColor().ARGBPixel() | 0xFF000000u;
		// The copied defaults may still carry a colour from an earlier export. It is removed
		// first, so that the document's background is the one value under this name.
		copy->RemoveName("ra_back_col");
		copy->AddInt32("ra_back_col", int32(background));
	}
	return copy;
}


void
QVRasterIO::ShowExportFinished()
{
	std::lock_guard<std::mutex> lock(sDispatcherLock);
	if (sDispatcher == nullptr)
		return;
	BMessage message('eXfi');
	message.AddInt32("io_id", int32(Id()));
	sDispatcher->PostMessage(&message);
}


void
QVRasterIO::RemoveTransparency(QVRaster* raster, uint32 colour)
{
	// Most pixels of most pictures are opaque and stay as they are.
	for_each_pixel(raster, [colour](uint32 pixel) {
		return (pixel >> 24) == 255 ? pixel : QVAlphaBlend::Compose(pixel, colour);
	});
}


void
QVRasterIO::AdjustTransparency(QVRaster* raster, uint32 colour,
	bool keepAlpha)
{
	// Only the colour used for blending is made opaque; fully transparent pixels still take the
	// colour as given. With 0x00FFFFFF and no keepAlpha, a pixel of alpha 0 becomes 0x00FFFFFF,
	// while one of alpha 128 is composed over 0xFFFFFFFF.
	const uint32 blend = keepAlpha ? colour : (colour | 0xFF000000u);
	for_each_pixel(raster, [colour, blend](uint32 pixel) {
		const uint32 alpha = pixel >> 24;
		if (alpha == 0)
			return colour;
		if (alpha == 255)
			return pixel;
		return QVAlphaBlend::Compose(pixel, blend);
	});
}


QVRaster*
QVRasterIO::AllocRaster(QVRect<int32> frame, bool native)
{
	// The constructor that leaves the raster unlocked: readers lock it
	// around their own work.
	QVRaster* raster = new (std::nothrow) QVRaster(frame, nullptr,
		QV_RGBA_COLOR_SPACE, native);
	if (raster == nullptr)
		return nullptr;
	if (!raster->IsValid() || raster->Bits() == nullptr) {
		delete raster;
		return nullptr;
	}
	return raster;
}


int32
QVRasterIO::_GuessSize(bool (*write)(void* context, const char* path),
	void* context)
{
	BPath folder;
	if (find_directory(B_COMMON_TEMP_DIRECTORY, &folder, true) != B_OK)
		return -1;
	std::string realFolder = PathMapping::ToReal(std::string(folder.Path()));
	std::string pattern = realFolder + "/Vellumix.XXXXXX";
	std::vector<char> name(pattern.begin(), pattern.end());
	name.push_back('\0');
	// mkstemp works on the real path, whereas the writer is given the virtual one, so both names
	// of the file are kept. The descriptor only reserves a unique name and is closed before the
	// writer opens the file by path.
	int fd = mkstemp(name.data());
	if (fd < 0)
		return -1;
	close(fd);
	std::string virtualName;
	int32 size = -1;
	if (PathMapping::ToVirtual(name.data(), &virtualName)
		&& write(context, virtualName.c_str())) {
		struct stat info;
		// A file larger than an int32 can hold answers -1 rather than a wrapped size.
		if (stat(name.data(), &info) == 0 && info.st_size <= INT32_MAX)
			size = int32(info.st_size);
	}
	// Reached whether or not the write succeeded, so a failed estimate leaves no temporary file
	// behind.
	unlink(name.data());
	return size;
}


// #pragma mark - QVRasterStillIO

bool
QVRasterStillIO::CreateView(QVRasterView&)
{
	return false;
}


bool
QVRasterStillIO::Accept(const char*)
{
	return false;
}


QVRaster*
QVRasterStillIO::Read(const char*, QVMessage*, bool)
{
	return nullptr;
}


bool
QVRasterStillIO::Write(const char*, QVRaster*, QVDocument*, int32,
	QVMessage*, QVRasterProgress*)
{
	return false;
}


QVRaster*
QVRasterStillIO::Preview(QVRaster* raster, QVDocument* doc, int32 viewer,
	QVMessage* params, QVRasterProgress*, bool native)
{
	// Works on a copy in both cases, because the transparency is changed in place below and the
	// caller's raster must stay as it was. The caller owns the result.
	QVRaster* copy = raster != nullptr
		? raster->DuplicateRaster(native ? kRasterBBitmap : kRasterInMemory)
		: GetRaster(doc, viewer, native);
	if (copy == nullptr)
		return nullptr;
	int32 fill;
	// Without a background parameter the fill is white: opaque for a platform bitmap, with alpha 0
	// otherwise, so fully transparent pixels stay transparent in the in-memory preview.
	if (params == nullptr || !params->FindInt32("ra_back_col", &fill))
		fill = native ? int32(0xFFFFFFFFu) : 0x00FFFFFF;
	AdjustTransparency(copy, uint32(fill), false);
	return copy;
}


namespace {

// Carries the arguments of Write through the single context pointer of _GuessSize. It borrows
// everything and lives on the caller's stack, which suffices because _GuessSize calls the writer
// before it returns.
struct StillWrite {
	QVRasterStillIO* io;
	QVRaster* raster;
	QVDocument* doc;
	int32 viewer;
	QVMessage* params;
	QVRasterProgress* progress;
};

struct AnimWrite {
	QVRasterAnimIO* io;
	QVRasterList* frames;
	QVDocument* doc;
	int32 viewer;
	int32 first;
	int32 last;
	QVMessage* params;
	QVRasterProgress* progress;
};

}	// namespace


int32
QVRasterStillIO::GuessSize(QVRaster* raster, QVDocument* doc, int32 viewer,
	QVMessage* params, QVRasterProgress* progress)
{
	StillWrite context = { this, raster, doc, viewer, params, progress };
	// The lambda must capture nothing, since only then does it convert to the plain function
	// pointer _GuessSize takes. Write is virtual, so the estimate runs the format's own writer.
	return _GuessSize([](void* data, const char* path) {
		StillWrite* c = static_cast<StillWrite*>(data);
		return c->io->Write(path, c->raster, c->doc, c->viewer, c->params,
			c->progress);
	}, &context);
}


bool
QVRasterStillIO::ShowExport(char* path, QVDocument* doc, int32 viewer,
	QVMessage* params)
{
	return Write(path, nullptr, doc, viewer, params, nullptr);
}


QVRaster*
QVRasterStillIO::GetRaster(QVDocument* doc, int32 viewer, bool native)
{
	// View numbers run from 0 to 7; others give null instead of reaching the document.
	if (doc == nullptr || viewer < 0 || viewer > 7)
		return nullptr;
	QVRaster* raster = doc->ExportRaster(viewer);
	if (raster != nullptr && native) {
		QVRaster* duplicate = raster->DuplicateRaster(kRasterBBitmap);
		// The exported raster is owned here and is freed even if the duplicate could not be made,
		// in which case the caller gets null.
		delete raster;
		return duplicate;
	}
	return raster;
}


// #pragma mark - QVRasterAnimIO

bool
QVRasterAnimIO::CreateView(QVRasterView&)
{
	return false;
}


bool
QVRasterAnimIO::Accept(const char*, QVMessage*)
{
	return false;
}


bool
QVRasterAnimIO::Read(const char*, QVRasterList&, int32, int32, QVMessage*,
	bool)
{
	return false;
}


bool
QVRasterAnimIO::Write(const char*, QVRasterList*, QVDocument*, int32, int32,
	int32, QVMessage*, QVRasterProgress*)
{
	return false;
}


bool
QVRasterAnimIO::Preview(QVRasterList&, QVRasterList*, QVDocument*, int32,
	int32, int32, QVMessage*, QVRasterProgress*, bool)
{
	return false;
}


int32
QVRasterAnimIO::GuessSize(QVRasterList* frames, QVDocument* doc,
	int32 viewer, int32 first, int32 last, QVMessage* params,
	QVRasterProgress* progress)
{
	AnimWrite context = { this, frames, doc, viewer, first, last, params,
		progress };
	return _GuessSize([](void* data, const char* path) {
		AnimWrite* c = static_cast<AnimWrite*>(data);
		return c->io->Write(path, c->frames, c->doc, c->viewer, c->first,
			c->last, c->params, c->progress);
	}, &context);
}


bool
QVRasterAnimIO::ShowExport(char* path, QVDocument* doc, int32 viewer,
	QVMessage* params)
{
	return Write(path, nullptr, doc, viewer, -1, -1, params, nullptr);
}
