// The event manager's keys: keys go to the object being drawn or edited
// locally, or act on the selected objects of the current layer (Tab to the
// next object, Delete, arrows to move or resize, h to halve or double, z
// and x to turn, t to switch the handle set); the release records what the
// keys changed since the previous release as one group of "Move" steps.
#include "QVEventManager.h"

#include "QVDocumentWindow.h"
#include "QVEnvelopManager.h"
#include "QVLayerDocument.h"
#include "QVMessage.h"
#include "QVObjectLayer.h"
#include "QVToolState.h"
#include "QVUndoEnvelop.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"
#include "private/EventFrame.h"

using event_manager::Bracket;
using event_manager::TreeLock;

namespace {

// KeyEvent compares these codes with the first byte of each character, which works because they
// lie below 0x80, where a character is a single byte.
const uint32 kTab = 9;
const uint32 kLeft = 28;
const uint32 kRight = 29;
const uint32 kUp = 30;
const uint32 kDown = 31;
const uint32 kDelete = 127;
// Local editing and construction take the keys the commands leave.
const uint32 kEditingModes = 2 | 32;

// Both steps are in radians, pi / 180 and eight times that, since they are added straight to an
// object's Rotation().
const double kOneDegree = 0.017453292519943295;
const double kEightDegrees = 0.13962634015954636;

// The length of the UTF-8 character at `bytes`, 0 at the end of the string
// or at a byte that cannot start a character (which ends the string too).
int32
character_length(const char* bytes)
{
	// The cast matters where char is signed: a lead byte such as 0xE2 would be negative there and
	// pass the test for a one-byte character.
	const uint8 lead = uint8(bytes[0]);
	int32 length;
	if (lead == 0)
		return 0;
	if (lead < 0x80)
		length = 1;
	else if ((lead & 0xE0) == 0xC0)
		length = 2;
	else if ((lead & 0xF0) == 0xE0)
		length = 3;
	else if ((lead & 0xF8) == 0xF0)
		length = 4;
	else
		return 0;
	// The terminating zero also fails this test, so a character cut short at the end of the string
	// gives 0 and no byte after the terminator is read.
	for (int32 i = 1; i < length; i++) {
		if ((uint8(bytes[i]) & 0xC0) != 0x80)
			return 0;
	}
	return length;
}

// Tests the mode as a bit mask, so one call can cover several modes: 8 | 16 is true for an object
// in mode 8 or in mode 16.
bool
has_mode(QVObjectLayer* object, uint32 bits)
{
	return (uint32(object->ObjectMode(-1)) & bits) != 0;
}

// Hands a key to every visible object below `layer` in one of the modes of
// `mask`; true when one of them took it.
template <typename Call>
bool
offer_key(QVLayer* layer, uint32 mask, Call call)
{
	// The walk does not stop at the first taker. It goes on from the object just called, so the
	// call must leave that object alive and in the tree.
	bool taken = false;
	QVLayer* walk = layer;
	while ((walk = walk->IterateHirarchyToNext("QVObjectLayer", layer))
			!= nullptr) {
		QVObjectLayer* object = static_cast<QVObjectLayer*>(walk);
		if (!has_mode(object, mask) || object->IsHidden())
			continue;
		if (call(object))
			taken = true;
	}
	return taken;
}

} // namespace


// Chooses who gets the key. Without a drawing tool or an object under construction, KeyEvent tries
// it as a command first and the objects in the editing modes get what it refuses. Otherwise the
// key belongs to the construction, and is dropped unless that is in mode 2. The answer is true on
// every path.
bool
QVEventManager::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
	if (fRoot == nullptr || bytes == nullptr)
		return true;
	TreeLock lock(fRoot);
	if (!lock.Held())
		return true;
	_CheckCurrentLayer();
	const bool drawing = qv_toolstate != nullptr
		&& qv_toolstate->ToolBehavior() == QV_BEHAVIOR_DRAWING;
	if (!drawing || fConstruction == nullptr) {
		Bracket bracket(fRoot);
		if (!KeyEvent(bytes, modifiers, key) && fCurrentLayer != nullptr)
			_CallKeyDown(fCurrentLayer, bytes, modifiers, key, kEditingModes);
		_ExitNoDithering();
		return true;
	}
	if (fConstruction->ObjectMode(-1) == 2) {
		Bracket bracket(fRoot);
		fConstruction->KeyDownDestination()->KeyDown(bytes, modifiers, key,
			_Tool());
		// The key may have ended the construction or changed its mode, so the field is read again
		// before use. Leaving mode 2 is what completes the object.
		if (fConstruction != nullptr && fConstruction->ObjectMode(-1) != 2) {
			ObjectDone();
			_ExitNoDithering();
		}
	}
	return true;
}


// Runs the string as commands on the objects below the current layer. False means that an object
// there is in mode 32 and nothing was done; true is returned even when no command matched.
bool
QVEventManager::KeyEvent(const char* bytes, uint32 modifiers, uint32)
{
	if (fCurrentLayer == nullptr || bytes == nullptr)
		return true;
	QVLayer* walk = fCurrentLayer;
	while ((walk = walk->IterateHirarchyToNext("QVObjectLayer", fCurrentLayer))
			!= nullptr) {
		// One such object is enough to hold back the commands for the whole layer, so that an h
		// meant for it does not halve a selected neighbour.
		if (static_cast<QVObjectLayer*>(walk)->ObjectMode(-1) == 32)
			return false;
	}

	QVEnvelopManager* manager = fRoot->EnvelopManager();
	// Redraw is switched back on at the end of the block below, while the bracket is still open. A
	// return added in between would leave it off.
	if (manager != nullptr)
		manager->SetAcceptRedraw(false, true);
	// Deletion waits until the walk is over, because the walk steps on from the current object and
	// needs it in the tree.
	QVList<QVObjectLayer*> doomed(nullptr, 16);
	const bool shift = (modifiers & kShift) != 0;
	const bool control = (modifiers & kControl) != 0;
	bool tabbed = false;
	{
		Bracket bracket(fRoot);
		walk = fCurrentLayer;
		while (!tabbed && (walk = walk->IterateHirarchyToNext("QVObjectLayer",
				fCurrentLayer)) != nullptr) {
			QVObjectLayer* object = static_cast<QVObjectLayer*>(walk);
			// Each object goes through the whole string before the walk moves on to the next one.
			for (const char* at = bytes; !tabbed;) {
				const int32 length = character_length(at);
				if (length == 0)
					break;
				const uint32 c = uint8(at[0]);
				at += length;
				// The mode is read again for each character, since an earlier one may have changed
				// it: after a t has switched 8 to 16, an arrow in the same string no longer moves
				// the object.
				const bool nudgeable = has_mode(object, 8);
				const bool selected = has_mode(object, 8 | 16);
				switch (c) {
					case kTab:
					{
						if (!nudgeable)
							break;
						object->SetObjectMode(1, true);
						QVLayer* next = object->IterateHirarchyToNext(
							"QVObjectLayer", fCurrentLayer);
						// Past the last object Tab wraps round to the first. With a single object
						// that is the same one, which goes back to mode 8.
						if (next == nullptr) {
							next = fCurrentLayer->IterateHirarchyToNext(
								"QVObjectLayer", fCurrentLayer);
						}
						if (next != nullptr)
							static_cast<QVObjectLayer*>(next)->SetObjectMode(8,
								false);
						if (fWindow != nullptr)
							fWindow->ClearClicks();
						// Ends both loops. The next object is now in mode 8, and if the walk
						// reached it with the same Tab it would pass the selection on again.
						tabbed = true;
						break;
					}
					case kDelete:
						if (selected && doomed.IndexOf(object) < 0)
							doomed.AddItem(object);
						break;
					case kLeft:
					case kRight:
					case kUp:
					case kDown:
					{
						if (!nudgeable)
							break;
						object->BeginInvalidate(false);
						const double step = shift ? 8 : 1;
						// Up is negative y. Shift with the left arrow gives (-8, 0), which moves
						// the box, or resizes it when Control is held.
						QVPoint<double> delta(c == kLeft ? -step
								: c == kRight ? step : 0,
							c == kUp ? -step : c == kDown ? step : 0);
						if (control)
							object->ResizeBoundingBoxBy(delta);
						else
							object->MoveBoundingBoxBy(delta, false);
						// The list carries the object to the key release, where _RecordNudges
						// calls EndInvalidate on it. The test keeps a single entry however often
						// the key repeats.
						if (fNudged.IndexOf(object) < 0)
							fNudged.AddItem(object);
						break;
					}
					case 'H':
					case 'h':
					{
						if (!selected)
							break;
						object->BeginInvalidate(false);
						const QVPoint<double> lt = object->LeftTopVector();
						const QVPoint<double> rt = object->RightTopVector();
						const QVPoint<double> rb = object->RightBottomVector();
						const QVPoint<double> lb = object->LeftBottomVector();
						// Doubling takes each corner away from its
						// neighbours, halving brings it towards them.
						const double a = shift ? 1.5 : 0.75;
						// Each pair adds up to 1, which keeps the box centred where it was.
						const double b = shift ? -0.5 : 0.25;
						// With left x at 0 and right x at 100, halving gives 25 and 75, and
						// doubling gives -50 and 150. The x values mix with the horizontal
						// neighbour, the y values with the vertical one.
						object->ModifyBoundingBox(
							QVPoint<double>(a * lt.x + b * rt.x, a * lt.y + b * lb.y),
							QVPoint<double>(a * rt.x + b * lt.x, a * rt.y + b * rb.y),
							QVPoint<double>(a * rb.x + b * lb.x, a * rb.y + b * rt.y),
							QVPoint<double>(a * lb.x + b * rb.x, a * lb.y + b * lt.y));
						if (fNudged.IndexOf(object) < 0)
							fNudged.AddItem(object);
						break;
					}
					case 'Z':
					case 'z':
					case 'X':
					case 'x':
					{
						if (!selected)
							break;
						object->BeginInvalidate(false);
						// The size of the turn depends on the modifier and not on the letter's
						// case; z adds the angle and x subtracts it.
						double angle = shift ? kEightDegrees : kOneDegree;
						if (c == 'X' || c == 'x')
							angle = -angle;
						object->ModifyRotation(object->Rotation() + angle);
						if (fNudged.IndexOf(object) < 0)
							fNudged.AddItem(object);
						break;
					}
					case 'T':
					case 't':
					{
						// An object in mode 16 still answers h, z, x and Delete, but not the
						// arrows or Tab, which ask for mode 8.
						const qv_object_mode mode = object->ObjectMode(-1);
						if (mode == 8)
							object->SetObjectMode(16, false);
						else if (mode == 16)
							object->SetObjectMode(8, false);
						break;
					}
					default:
						break;
				}
			}
		}
		// No object was in mode 8 to pass the selection on, so Tab starts with the first object of
		// the layer.
		if (!tabbed && uint8(bytes[0]) == kTab) {
			QVLayer* first = fCurrentLayer->IterateHirarchyToNext(
				"QVObjectLayer", fCurrentLayer);
			if (first != nullptr)
				static_cast<QVObjectLayer*>(first)->SetObjectMode(8, false);
			if (fWindow != nullptr)
				fWindow->ClearClicks();
		}
		if (manager != nullptr)
			manager->SetAcceptRedraw(true, false);
	}
	if (doomed.CountItems() > 0) {
		// Deleted objects leave the nudged list: their steps would change
		// objects outside the tree.
		QVList<QVUndoEnvelopModification*> discarded(nullptr, 16);
		for (int32 i = 0; i < doomed.CountItems(); i++) {
			int32 index = fNudged.IndexOf(doomed.ItemAt(i));
			if (index >= 0) {
				// EndInvalidate is still called for the nudges already made; the steps it yields
				// are collected here just to be deleted.
				fNudged.RemoveItem(index)->EndInvalidate(&discarded);
			}
		}
		while (discarded.CountItems() > 0)
			delete discarded.RemoveItem(int32(0));
		fRoot->DeleteObject(&doomed, true);
		_PostSelectionChanged();
	}
	return true;
}


bool
QVEventManager::KeyUp(const char* bytes, uint32 modifiers, uint32 key)
{
	if (fRoot == nullptr || bytes == nullptr)
		return true;
	TreeLock lock(fRoot);
	if (!lock.Held())
		return true;
	_CheckCurrentLayer();
	const bool drawing = qv_toolstate != nullptr
		&& qv_toolstate->ToolBehavior() == QV_BEHAVIOR_DRAWING;
	if (drawing && fConstruction != nullptr) {
		if (fConstruction->ObjectMode(-1) == 2) {
			Bracket bracket(fRoot);
			fConstruction->KeyUpDestination()->KeyUp(bytes, modifiers, key,
				_Tool());
			if (fConstruction != nullptr
				&& fConstruction->ObjectMode(-1) != 2) {
				ObjectDone();
				_ExitNoDithering();
			}
		}
		return true;
	}
	// Pending nudges take precedence: the release that records them is not offered to the objects
	// being edited.
	if (fNudged.CountItems() > 0)
		_RecordNudges(drawing);
	else if (fCurrentLayer != nullptr) {
		Bracket bracket(fRoot);
		_CallKeyUp(fCurrentLayer, bytes, modifiers, key, kEditingModes);
		_ExitNoDithering();
	}
	_ForwardUpdate();
	return true;
}


// Empties the nudged list and turns what EndInvalidate yields into undo steps. The flag, set while
// a drawing tool is active, decides whether an object is closed before or after its coordinate
// update is sent and the envelope manager is told.
void
QVEventManager::_RecordNudges(bool closeFirst)
{
	QVEnvelopManager* manager = fRoot->EnvelopManager();
	QVList<QVUndoEnvelopModification*> steps(nullptr, 16);
	Bracket bracket(fRoot);
	while (fNudged.CountItems() > 0) {
		QVObjectLayer* object = fNudged.RemoveItem(int32(0));
		if (closeFirst)
			object->EndInvalidate(&steps);
		object->SendCoordinateUpdate();
		if (manager != nullptr)
			manager->ObjectModified(uint32(object->ID()));
		if (!closeFirst)
			object->EndInvalidate(&steps);
	}
	QVUndoEnvelopModification* last = nullptr;
	// Steps are added in the order in which they were collected. The terminator goes on the last
	// one alone, after the loop, so with three steps the first two stay without it.
	while (steps.CountItems() > 0) {
		last = steps.RemoveItem(int32(0));
		last->SetName("Move");
		fRoot->AddUndoItem(last, false);
	}
	if (last != nullptr)
		last->SetTerminator();
}


bool
QVEventManager::_CallKeyDown(QVLayer* layer, const char* bytes,
	uint32 modifiers, uint32 key, uint32 mask)
{
	// The mask is passed on as the last argument, in the place where KeyDown and KeyUp give the
	// construction the current tool.
	return offer_key(layer, mask, [&](QVObjectLayer* object) {
		return object->KeyDownDestination()->KeyDown(bytes, modifiers, key,
			int32(mask));
	});
}


bool
QVEventManager::_CallKeyUp(QVLayer* layer, const char* bytes,
	uint32 modifiers, uint32 key, uint32 mask)
{
	return offer_key(layer, mask, [&](QVObjectLayer* object) {
		return object->KeyUpDestination()->KeyUp(bytes, modifiers, key,
			int32(mask));
	});
}
