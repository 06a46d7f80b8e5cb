// Shared patterns: name, occurrence count, saved flag and owned pattern.
#include "QVSharedBitmap.h"

#include <cstring>

#include "QVMessage.h"
#include "QVPattern.h"
#include "QVRaster.h"


QVSharedBitmap::QVSharedBitmap(const char* name, QVRaster* raster)
	:
	fOccurrences(1),
	fSaved(false),
	fPattern(nullptr)
{
	SetName(name);
	SetPattern(raster);
}


QVSharedBitmap::QVSharedBitmap(QVMessage* archive)
	:
	fOccurrences(1),
	fSaved(false),
	fPattern(nullptr)
{
	const char* name = nullptr;
	if (archive != nullptr)
		archive->FindString("shared_name", &name);
	SetName(name);
	// A null archive still gives a pattern object, one without pixels, so Pattern() is not null
	// after this constructor.
	fPattern = new QVPattern(archive);
}


QVSharedBitmap::QVSharedBitmap()
	:
	fOccurrences(1),
	fSaved(false),
	fPattern(nullptr)
{
	// The pattern stays null here, so ArchiveIn writes the name alone until SetPattern is called.
	SetName("Dummy");
}


QVSharedBitmap::~QVSharedBitmap()
{
	delete fPattern;
}


void
QVSharedBitmap::SetPattern(QVRaster* raster)
{
	delete fPattern;
	fPattern = new QVPattern(raster);
	// Only now may the raster go, as the pattern has copied its pixels; the caller must not use it
	// again.
	delete raster;
}


void
QVSharedBitmap::ArchiveIn(QVMessage* archive)
{
	if (archive == nullptr)
		return;
	archive->AddString("shared_name", fName);
	if (fPattern != nullptr)
		fPattern->ArchiveIn(archive);
	fSaved = true;
}


void
QVSharedBitmap::SetName(const char* name)
{
	fName[0] = '\0';
	if (name != nullptr) {
		std::strncpy(fName, name, kMaxNameLength);
		// strncpy writes no terminator when the name fills all 1023 characters.
		fName[kMaxNameLength] = '\0';
	}
}
