// The image loaders: the registry's readers first, then the platform's
// translators.
#include "QVRasterFile.h"

#include <cstdlib>
#include <cstring>

#include "Bitmap.h"
#include "QVRaster.h"
#include "QVRasterFilters.h"
#include "QVRasterIO.h"
#include "File.h"
#include "TranslationUtils.h"
#include "TranslatorRoster.h"

namespace {

// A raster from a platform bitmap. Translators give B_RGB32 bitmaps; the
// buffer is copied row by row, never more than either side holds.
QVRaster*
raster_from_bitmap(BBitmap* bitmap, bool native)
{
	// In native mode the raster is built on the bitmap itself, which is therefore not deleted
	// here, unlike in the copying path.
	if (native)
		return new QVRaster(bitmap);
	BRect bounds = bitmap->Bounds();
	// Both rectangles include their right and bottom edges: a 640 by 480 bitmap has the bounds 0,
	// 0, 639, 479.
	QVRect<int32> frame(int32(bounds.left), int32(bounds.top),
		int32(bounds.right), int32(bounds.bottom));
	QVRaster* raster = QVRasterIO::AllocRaster(frame, false);
	if (raster != nullptr) {
		const uint8* source = static_cast<const uint8*>(bitmap->Bits());
		uint8* target = static_cast<uint8*>(raster->Bits());
		const int32 sourceRow = bitmap->BytesPerRow();
		const int32 targetRow = raster->BytesPerRow();
		const int32 rowBytes = sourceRow < targetRow ? sourceRow : targetRow;
		// The row count comes from the buffer's real length, with a guard against dividing by
		// zero. A buffer of 1,228,800 bytes with 2,560 per row holds 480 rows.
		const int32 sourceRows = sourceRow > 0
			? int32(bitmap->BitsLength() / sourceRow) : 0;
		const int32 rows = sourceRows < raster->Height() ? sourceRows
			: raster->Height();
		if (source != nullptr && rowBytes > 0) {
			for (int32 y = 0; y < rows; y++) {
				std::memcpy(target + int64(y) * targetRow,
					source + int64(y) * sourceRow, size_t(rowBytes));
			}
		}
	}
	// The bitmap is released even when no raster could be allocated, so the caller never has to
	// free it.
	delete bitmap;
	return raster;
}


// A picture whose alphas are all 0 had no alpha at all: it is made opaque.
void
repair_alpha(QVRaster* raster)
{
	raster->Lock();
	const int32 width = raster->Width();
	const int32 height = raster->Height();
	uint8* bits = static_cast<uint8*>(raster->Bits());
	bool anyAlpha = false;
	// A single pixel with a nonzero alpha ends the search and leaves the whole picture as it is.
	for (int32 y = 0; y < height && !anyAlpha; y++) {
		const uint32* row = reinterpret_cast<const uint32*>(
			bits + int64(y) * raster->BytesPerRow());
		for (int32 x = 0; x < width; x++) {
			if ((row[x] >> 24) != 0) {
				anyAlpha = true;
				break;
			}
		}
	}
	if (!anyAlpha) {
		for (int32 y = 0; y < height; y++) {
			uint32* row = reinterpret_cast<uint32*>(
				bits + int64(y) * raster->BytesPerRow());
			// Only the top byte changes: 0x00336699 becomes 0xFF336699.
			for (int32 x = 0; x < width; x++)
				row[x] |= 0xFF000000u;
		}
	}
	raster->Unlock();
}

}	// namespace


// #pragma mark - QVRasterFile

QVRasterFile::QVRasterFile(const char* path, bool native)
	:
	fRaster(nullptr),
	fPath(path != nullptr ? strdup(path) : nullptr),
	fInfo(uint32(0)),
	fError(0),
	fOwnsRaster(false),
	fNative(native)
{
}


QVRasterFile::~QVRasterFile()
{
	// The path was copied with strdup, so it has to go back through free and not delete.
	std::free(fPath);
	if (fOwnsRaster)
		delete fRaster;
}


// The file is loaded on the first call, not in the constructor. The pointer is kept after
// ownership is given up, so later calls return the same raster and WriteToFile can still use it;
// the new owner must keep it alive for that long.
QVRaster*
QVRasterFile::DetachRaster()
{
	if (fRaster == nullptr)
		_Load();
	fOwnsRaster = false;
	return fRaster;
}


// The given raster stays the caller's property; only one that this object loaded and still owns is
// deleted.
void
QVRasterFile::SetRaster(QVRaster* raster)
{
	if (fOwnsRaster)
		delete fRaster;
	fRaster = raster;
	fOwnsRaster = false;
}


void
QVRasterFile::_Load()
{
	SetRaster(nullptr);
	fError = 0;
	fOwnsRaster = false;
	if (fPath == nullptr) {
		fError = -1;
		return;
	}
	QVRasterFilters* filters = QVRasterFilters::Instantiate();
	if (filters == nullptr)
		return;
	QVRaster* raster = nullptr;
	// Whether a reader took the file for one of its format.
	bool known = false;
	// The search ends at the first raster. A handler that accepts the file but fails to read it
	// does not stop the later ones, or the translators, from trying.
	for (uint32 i = 0; i < filters->CountFilters() && raster == nullptr;
			i++) {
		QVRasterIO* handler = filters->FilterAt(i);
		const uint32 capabilities = handler->Capabilities();
		QVRasterStillIO* still = dynamic_cast<QVRasterStillIO*>(handler);
		if ((capabilities & kRasterIOReadsStill) != 0 && still != nullptr
			&& still->Accept(fPath)) {
			known = true;
			raster = still->Read(fPath, &fInfo, fNative);
		}
		QVRasterAnimIO* anim = dynamic_cast<QVRasterAnimIO*>(handler);
		// An animation reader is asked only if the same handler gave no still picture, and then
		// just for frame 0.
		if (raster == nullptr && (capabilities & kRasterIOReadsAnim) != 0
			&& anim != nullptr && anim->Accept(fPath, &fInfo)) {
			known = true;
			QVRasterList frames(nullptr, 32);
			if (anim->Read(fPath, frames, 0, 0, &fInfo, fNative)
				&& frames.CountItems() > 0) {
				// The frame is taken out of the list because the list itself is destroyed at the
				// end of this block.
				raster = frames.RemoveItem(0);
			}
		}
	}
	if (raster == nullptr) {
		BBitmap* bitmap = BTranslationUtils::GetBitmap(fPath);
		if (bitmap != nullptr) {
			raster = raster_from_bitmap(bitmap, fNative);
			// Only pictures from the translators are repaired; the registry's readers deliver
			// their alphas as they are.
			if (raster != nullptr && raster->Bits() != nullptr)
				repair_alpha(raster);
		} else if (!known) {
			// The roster is asked only when nothing has recognised the file yet, and its answer
			// serves solely to choose the error code below.
			BFile file(fPath, B_READ_ONLY);
			translator_info format;
			known = file.InitCheck() == B_OK
				&& BTranslatorRoster::Default()->Identify(&file, nullptr,
					&format) == B_OK;
		}
	}
	if (raster == nullptr) {
		// The code is -4 when a reader accepted the file or the roster identified it, and -3
		// otherwise; -1 above means there was no path.
		fError = known ? -4 : -3;
		return;
	}
	fRaster = raster;
	fOwnsRaster = true;
}


// Damage shows in two ways: a recognised file gave no raster, or a reader delivered one but marked
// it in the info. The answer has meaning only after DetachRaster has loaded the file.
bool
QVRasterFile::Damaged() const
{
	bool damaged = false;
	return fError == -4
		|| (fInfo.FindBool(kRasterInfoDamaged, &damaged) && damaged);
}


// Nothing is loaded here, so a raster must already be present from DetachRaster or SetRaster. An
// id without a handler falls back to the path's extension, from the last dot on: "a.b.png" looks
// up ".png".
bool
QVRasterFile::WriteToFile(uint32 handlerId, const char* path)
{
	QVRasterFilters* filters = QVRasterFilters::Instantiate();
	if (fRaster == nullptr || filters == nullptr || path == nullptr)
		return false;
	QVRasterIO* handler = filters->FilterForId(handlerId);
	if (handler == nullptr) {
		const char* extension = std::strrchr(path, '.');
		uint32 id;
		if (extension == nullptr
			|| !filters->FilterIdForExtension(extension, id)) {
			return false;
		}
		handler = filters->FilterForId(id);
	}
	QVRasterStillIO* still = dynamic_cast<QVRasterStillIO*>(handler);
	if (still == nullptr
		|| (handler->Capabilities() & kRasterIOWritesStill) == 0) {
		return false;
	}
	// The handler gets a duplicate that is deleted right after the write, so fRaster itself is
	// never handed to it.
	QVRaster* duplicate = fRaster->DuplicateRaster(kRasterNativeDontChange);
	if (duplicate == nullptr)
		return false;
	// The info gathered while loading doubles as the handler's parameters.
	bool written = still->Write(path, duplicate, nullptr, 0, &fInfo, nullptr);
	delete duplicate;
	// The MIME type is set only on a file that was written, and a failure to set it also makes the
	// result false.
	return written && QVRasterFilters::SetMimeType(path, handler->MimeType());
}


// #pragma mark - QVRasterAnimFile

QVRasterAnimFile::QVRasterAnimFile(const char* path, bool native)
	:
	fValid(false),
	fNative(native),
	fFrames(nullptr),
	fInfo(uint32(0))
{
	if (path != nullptr)
		fPath.use(path);
	fValid = path != nullptr && _Load();
}


QVRasterAnimFile::~QVRasterAnimFile()
{
	fPath._free();
	delete fFrames;
}


bool
QVRasterAnimFile::_Load()
{
	if (fPath.length == 0 || fPath.data == nullptr)
		return false;
	delete fFrames;
	fFrames = nullptr;
	fInfo.MakeEmpty();
	QVRasterFilters* filters = QVRasterFilters::Instantiate();
	if (filters == nullptr)
		return false;
	fFrames = new QVRasterList(nullptr, 32, 0, false);
	const char* path = fPath.data;
	for (uint32 i = 0; i < filters->CountFilters(); i++) {
		QVRasterIO* handler = filters->FilterAt(i);
		QVRasterAnimIO* anim = dynamic_cast<QVRasterAnimIO*>(handler);
		if ((handler->Capabilities() & kRasterIOReadsAnim) == 0
			|| anim == nullptr) {
			continue;
		}
		// If a handler accepts the file but cannot read it, the next one is tried.
		if (anim->Accept(path, &fInfo)
			&& anim->Read(path, *fFrames, -1, -1, &fInfo, fNative)) {
			return true;
		}
	}
	return false;
}


// The list is missing after DetachList, so calling this then reads the file again. After a load
// that tried the handlers in vain the empty list remains, and the failure is not retried.
bool
QVRasterAnimFile::IsValid()
{
	if (fFrames == nullptr)
		fValid = _Load();
	return fValid;
}


bool
QVRasterAnimFile::Damaged() const
{
	bool damaged = false;
	return fValid && fInfo.FindBool(kRasterInfoDamaged, &damaged) && damaged;
}


// This never loads: after DetachList it gives 0 until another call has brought the list back.
int32
QVRasterAnimFile::CountFrames() const
{
	return fValid && fFrames != nullptr ? fFrames->CountItems() : 0;
}


QVRaster*
QVRasterAnimFile::DuplicateRaster(int32 index)
{
	if (fFrames == nullptr)
		fValid = _Load();
	if (!fValid || fFrames == nullptr || index < 0
		|| index >= fFrames->CountItems()) {
		return nullptr;
	}
	QVRaster* frame = fFrames->ItemAt(index);
	return frame != nullptr
		? frame->DuplicateRaster(kRasterNativeDontChange) : nullptr;
}


// Ownership of the list moves to the caller. fValid stays as it was, so Damaged still answers for
// the frames handed out.
QVRasterList*
QVRasterAnimFile::DetachList()
{
	if (fFrames == nullptr)
		fValid = _Load();
	if (!fValid)
		return nullptr;
	QVRasterList* frames = fFrames;
	fFrames = nullptr;
	return frames;
}


// #pragma mark - QVPictureFile

QVPictureFile::QVPictureFile(const char* path)
	:
	fFrames(nullptr),
	fRaster(nullptr),
	fDamaged(false)
{
	{
		QVRasterAnimFile animation(path, false);
		if (animation.IsValid() && animation.CountFrames() > 0) {
			fDamaged = animation.Damaged();
			QVRasterList* list = animation.DetachList();
			// A GIF of 12 frames ends up in fFrames, while one with a single frame is treated as a
			// still. At most one of the two members is ever set.
			if (list != nullptr && list->CountItems() > 1)
				fFrames = list;
			else if (list != nullptr) {
				// The frame must leave the list before the list is deleted.
				fRaster = list->RemoveItem(0);
				delete list;
			}
		}
	}
	if (fFrames == nullptr && fRaster == nullptr) {
		QVRasterFile still(path, false);
		// DetachRaster performs the load, so it has to come before Damaged is asked.
		fRaster = still.DetachRaster();
		fDamaged = still.Damaged();
	}
}


// Only what was never detached is deleted here, since the detaching methods leave null behind.
QVPictureFile::~QVPictureFile()
{
	delete fFrames;
	delete fRaster;
}


QVRasterList*
QVPictureFile::DetachFrames()
{
	QVRasterList* frames = fFrames;
	fFrames = nullptr;
	return frames;
}


// Ownership passes to the caller, and a second call returns null. Null on the first call means
// either an animation, held in fFrames, or a file that could not be loaded.
QVRaster*
QVPictureFile::DetachRaster()
{
	QVRaster* raster = fRaster;
	fRaster = nullptr;
	return raster;
}
