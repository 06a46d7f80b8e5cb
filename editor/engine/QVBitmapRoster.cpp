// The pattern roster: a list of shared bitmaps searched from the first.
#include "QVBitmapRoster.h"

#include <cstring>

#include "QVMessage.h"
#include "QVRaster.h"
#include "QVSharedBitmap.h"

// Keeps shared bitmaps by name with a count of their uses: adding a name already present raises
// the count, and deleting lowers it until the last use frees the entry. Additions and deletions by
// name both go through the linear search in Bitmap. The roster owns its entries and deletes them
// with itself.
QVBitmapRoster* qv_bitmaproster = new QVBitmapRoster();


QVBitmapRoster::QVBitmapRoster()
	:
	fList(new QVList<QVSharedBitmap*>(nullptr))
{
}


QVBitmapRoster::QVBitmapRoster(QVRaster* raster, const char* name)
	:
	fList(new QVList<QVSharedBitmap*>(nullptr))
{
	fList->AddItem(new QVSharedBitmap(name, raster));
}


QVBitmapRoster::~QVBitmapRoster()
{
	for (int32 i = 0; i < fList->CountItems(); i++)
		delete fList->ItemAt(i);
	delete fList;
}


void
QVBitmapRoster::AddBitmap(QVRaster* raster, const char* name)
{
	// A null name matches nothing, so it appends a new entry each time.
	QVSharedBitmap* existing = Bitmap(name);
	if (existing != nullptr) {
		existing->IncOccurrence();
		delete raster;
		return;
	}
	fList->AddItem(new QVSharedBitmap(name, raster));
}


void
QVBitmapRoster::AddBitmap(QVMessage* archive, const char* name)
{
	QVSharedBitmap* existing = Bitmap(name);
	if (existing != nullptr) {
		existing->IncOccurrence();
		return;
	}
	QVSharedBitmap* bitmap = new QVSharedBitmap(archive);
	// Registered under the name asked for, so later look-ups find it.
	bitmap->SetName(name);
	fList->AddItem(bitmap);
}


QVSharedBitmap*
QVBitmapRoster::Bitmap(const char* name) const
{
	if (name == nullptr)
		return nullptr;
	for (int32 i = 0; i < fList->CountItems(); i++) {
		QVSharedBitmap* bitmap = fList->ItemAt(i);
		// Only the first kMaxNameLength characters count, so names that differ later share one
		// entry.
		if (std::strncmp(bitmap->Name(), name, QVSharedBitmap::kMaxNameLength)
				== 0)
			return bitmap;
	}
	return nullptr;
}


void
QVBitmapRoster::DeleteBitmap(const char* name)
{
	DeleteBitmap(Bitmap(name));
}


void
QVBitmapRoster::DeleteBitmap(QVSharedBitmap* bitmap)
{
	// A null pointer or one the list does not hold ends here, before the bitmap is touched.
	int32 index = bitmap != nullptr ? fList->IndexOf(bitmap) : -1;
	if (index < 0)
		return;
	if (bitmap->NbrOccurrence() != 1) {
		bitmap->DecOccurrence();
		return;
	}
	fList->RemoveItem(index);
	delete bitmap;
}


void
QVBitmapRoster::ResetForArchiving()
{
	for (int32 i = 0; i < fList->CountItems(); i++)
		fList->ItemAt(i)->ResetSaved();
}
