// The event manager's drops: an archived platform bitmap becomes a bitmap
// clip object; dropped files become bitmap, animation and 3D objects, or
// one image-sequence object of all their frames. Drop messages come from
// outside the program, so the bitmap is checked before its rows are
// copied, and names are written with bounds.
#include "QVEventManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "AppDefs.h"
#include "Archivable.h"
#include "Bitmap.h"
#include "Entry.h"
#include "Message.h"
#include "Path.h"
#include "QV3DLayer.h"
#include "QVAlert.h"
#include "QVBitmapLayer.h"
#include "QVDocumentWindow.h"
#include "QVLayerDocument.h"
#include "QVMessage.h"
#include "QVObjectUndo.h"
#include "QVRaster.h"
#include "QVRasterFile.h"
#include "QVRasterIO.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"
#include "ShownPath.h"
#include "TypeConstants.h"
#include "private/EventFrame.h"

using event_manager::Bracket;
using event_manager::TreeLock;

namespace {

// Leaf names and the sequence's name are kept within the size the editor
// has always given them.
const size_t kNameSize = 256;

QVPoint<int32>
truncated(QVPoint<double> point)
{
	return QVPoint<int32>(int32(point.x), int32(point.y));
}

std::string
bounded(const char* text)
{
	std::string name = text != nullptr ? text : "";
	if (name.size() >= kNameSize) {
		size_t cut = kNameSize - 1;
		// Never ends the name in the middle of a character.
		while (cut > 0 && (uint8(name[cut]) & 0xC0) == 0x80)
			cut--;
		name.resize(cut);
	}
	return name;
}

// A raster of the bitmap's pixels, copied row by row with the bitmap's own
// row length; null for a bitmap that is not of a 32-bit colour space or
// whose rows do not hold its width.
QVRaster*
raster_from_bitmap(const BBitmap* bitmap)
{
	if (bitmap == nullptr || bitmap->InitCheck() != B_OK)
		return nullptr;
	const color_space space = bitmap->ColorSpace();
	if (space != B_RGB32 && space != B_RGBA32)
		return nullptr;
	const BRect bounds = bitmap->Bounds();
	const QVRect<int32> frame(int32(std::trunc(bounds.left)),
		int32(std::trunc(bounds.top)), int32(std::trunc(bounds.right)),
		int32(std::trunc(bounds.bottom)));
	if (!frame.IsValid())
		return nullptr;
	const int64 width = int64(frame.right) - frame.left + 1;
	const int64 height = int64(frame.bottom) - frame.top + 1;
	const int64 sourceRow = bitmap->BytesPerRow();
	if (sourceRow < width * 4 || sourceRow * height > bitmap->BitsLength())
		return nullptr;
	std::unique_ptr<QVRaster> raster(new QVRaster(frame, "Bitmap clip",
		QV_RGBA_COLOR_SPACE, false));
	if (!raster->IsValid() || raster->Bits() == nullptr
		|| raster->BytesPerRow() < width * 4) {
		return nullptr;
	}
	raster->Lock();
	const uint8* source = static_cast<const uint8*>(bitmap->Bits());
	uint8* target = static_cast<uint8*>(raster->Bits());
	for (int64 y = 0; y < height; y++) {
		uint8* row = target + y * raster->BytesPerRow();
		memcpy(row, source + y * sourceRow, size_t(width * 4));
		// The fourth byte of a bitmap without alpha is no transparency.
		if (space == B_RGB32) {
			for (int64 x = 0; x < width; x++)
				row[x * 4 + 3] = 255;
		}
	}
	raster->Unlock();
	return raster.release();
}

} // namespace


bool
QVEventManager::MessageDropped(BMessage* message, QVPoint<double> point)
{
	QVLayerDocument* document = _Document();
	if (message == nullptr || fRoot == nullptr
		|| (document != nullptr && document->PlayMode())) {
		return true;
	}
	FinishObject();
	switch (message->what) {
		case 'ARCV':
		{
			TreeLock lock(fRoot);
			if (lock.Held())
				_CheckCurrentLayer();
			if (lock.Held() && fCurrentLayer != nullptr)
				_DropBitmap(message, point);
			break;
		}
		case 'DATA':
		case '_RRC':
			// Takes the lock itself, so that it can give it back wholly
			// while an alert waits for the user.
			RefDropped(message, point);
			break;
		default:
			break;
	}
	return true;
}


bool
QVEventManager::_DropBitmap(BMessage* message, QVPoint<double> point)
{
	QVLayerDocument* document = _Document();
	if (document == nullptr)
		return false;
	Bracket bracket(fRoot);
	std::unique_ptr<BArchivable> object(instantiate_object(message));
	QVRaster* raster = raster_from_bitmap(dynamic_cast<BBitmap*>(object.get()));
	if (raster == nullptr)
		return false;
	char name[64];
	snprintf(name, sizeof(name), "Bitmap clip %d", int(document->GetObjectID()));
	QVBitmapLayer* layer = new QVBitmapLayer(int32(document->GetUniqueID()),
		raster, name, truncated(point));
	if (!layer->IsValid()) {
		delete layer;
		return false;
	}
	UnselectAllChildren(fCurrentLayer, nullptr);
	// Added as a dropped picture file is: listed in the Objects panel and
	// one step of the history, which marks the document changed, so that
	// Undo takes it away and closing asks to save it.
	QVUndoItem* last = nullptr;
	if (!_AddDropped(layer, &last))
		return false;
	last->SetTerminator();
	_PostSelectionChanged();
	return true;
}


bool
QVEventManager::_AddDropped(QVObjectLayer* object, QVUndoItem** last)
{
	if (!object->IsValid()) {
		delete object;
		return false;
	}
	fCurrentLayer->AddChild(object, true);
	object->SetObjectMode(8, false);
	if (QVLayerDocument* document = _Document()) {
		QVMessage added('oADD');
		added.AddPointer("Object", object);
		document->MessageReceived(object, &added);
	}
	QVUndoItem* step = new QVUndoCreateObject(object);
	fRoot->AddUndoItem(step, false);
	*last = step;
	_ClearClicks();
	return true;
}


void
QVEventManager::RefDropped(BMessage* message, QVPoint<double> point)
{
	QVLayerDocument* document = _Document();
	if (message == nullptr || document == nullptr || fRoot == nullptr)
		return;
	TreeLock lock(fRoot);
	if (!lock.Held())
		return;
	_CheckCurrentLayer();
	if (fCurrentLayer == nullptr)
		return;
	// The bracket is closed around the alert, which is shown without the
	// tree lock, so it is held by hand.
	fRoot->BeginInvalidate();
	type_code type = 0;
	int32 count = 0;
	if (message->GetInfo("refs", &type, &count) != B_OK || type != B_REF_TYPE
		|| count < 1) {
		fRoot->EndInvalidate();
		return;
	}
	QVLoadingStatus* status = count > 1
		? new QVLoadingStatus(QVRect<int32>(0, 0, 150, 30), count, nullptr)
		: nullptr;
	const uint32 keys = modifiers();
	bool sequence = (keys & kControl) != 0;
	bool forced = false;
	if (message->FindBool("force_image_sequence", &forced) == B_OK)
		sequence = forced;
	const QVPoint<double> cascade = (keys & kShift) != 0
		? QVPoint<double>(3, 3) : QVPoint<double>(0, 0);

	UnselectAllChildren(fCurrentLayer, nullptr);
	QVUndoItem* last = nullptr;
	std::string sequenceName = "image_sequence";
	bool firstName = true;
	std::unique_ptr<QVRasterList> frames(sequence
		? new QVRasterList(nullptr, 32, 0, false) : nullptr);
	// Damaged files of which only a part could be read and added.
	std::vector<std::string> damaged;

	for (int32 i = count - 1; i >= 0; i--) {
		if (status != nullptr)
			status->Step();
		entry_ref ref;
		if (message->FindRef("refs", i, &ref) != B_OK)
			continue;
		BEntry entry(&ref);
		BPath path;
		if (entry.GetPath(&path) != B_OK || path.Path() == nullptr)
			continue;
		const std::string file = path.Path();
		const std::string leaf = bounded(path.Leaf());

		if (QV3DLayer::Check(file.c_str())) {
			QV3DLayer* layer = new QV3DLayer(int32(document->GetUniqueID()),
				leaf.c_str());
			layer->Load(file.c_str(), truncated(point));
			_AddDropped(layer, &last);
			point = point + cascade;
			continue;
		}

		QVPictureFile picture(file.c_str());
		QVRasterList* animation = picture.DetachFrames();
		QVRaster* raster = picture.DetachRaster();
		if (picture.Damaged() && (animation != nullptr || raster != nullptr))
			damaged.push_back(file);

		if (animation == nullptr && raster == nullptr) {
			const std::string text = "\"" + ShownPath(file) + "\" cannot be loaded. "
				+ (picture.Damaged() ? "The file is damaged or incomplete."
					: "Unknown file format.");
			// Shown without the tree lock: a modal alert held over it froze
			// playback, export and the panels until it was answered.
			fRoot->EndInvalidate();
			fRoot->UnlockHirarchy();
			QVAlert* alert = i == 0
				? new QVAlert(text.c_str(), "OK", nullptr, nullptr, nullptr,
					nullptr)
				: new QVAlert(text.c_str(), "Abort All", "Continue", nullptr,
					nullptr, nullptr);
			alert->SetKind(QV_ALERT_ERROR);
			const int32 answer = alert->Go();
			const bool relocked = fRoot->LockHirarchy();
			fRoot->BeginInvalidate();
			if (!relocked || i == 0 || answer != 1)
				break;
			continue;
		}

		if (sequence) {
			if (animation != nullptr) {
				while (animation->CountItems() > 0)
					frames->AddItem(animation->RemoveItem(int32(0)));
				delete animation;
			} else
				frames->AddItem(raster);
			if (firstName) {
				sequenceName = leaf;
				firstName = false;
			}
		} else {
			const int32 id = int32(document->GetUniqueID());
			QVBitmapLayer* layer = animation != nullptr
				? new QVBitmapLayer(id, animation, leaf.c_str(), truncated(point))
				: new QVBitmapLayer(id, raster, leaf.c_str(), truncated(point));
			_AddDropped(layer, &last);
		}
		point = point + cascade;
	}

	if (frames != nullptr && frames->CountItems() > 0) {
		QVBitmapLayer* layer = new QVBitmapLayer(
			int32(document->GetUniqueID()), frames.release(),
			sequenceName.c_str(), truncated(point));
		_AddDropped(layer, &last);
	}
	if (status != nullptr)
		status->Quit();
	if (last != nullptr)
		last->SetTerminator();
	_PostSelectionChanged();
	fRoot->EndInvalidate();
	if (!damaged.empty()) {
		std::string text = damaged.size() == 1
			? "This picture is damaged or incomplete: only what could be read "
				"of it was added.\n"
			: "These pictures are damaged or incomplete: only what could be "
				"read of them was added.\n";
		for (const std::string& file : damaged)
			text += "\n" + ShownPath(file);
		// Shown without the tree lock, as above.
		fRoot->UnlockHirarchy();
		QVAlert* alert = new QVAlert(text.c_str(), "OK", nullptr, nullptr,
			nullptr, nullptr);
		alert->SetKind(QV_ALERT_ERROR);
		alert->Go();
		fRoot->LockHirarchy();
	}
}
