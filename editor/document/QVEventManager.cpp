// The event manager's pointer gestures: drawing new objects, selecting,
// dragging and editing objects, the rubber band, the marquee and lasso
// selections, and the selection services other parts of the editor call.
#include "QVEventManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "AppDefs.h"
#include "QVBitmap.h"
#include "QVDocumentWindow.h"
#include "QVEnvelopManager.h"
#include "QVLayerDocument.h"
#include "QVMessage.h"
#include "QVObjectLayer.h"
#include "QVObjectUndo.h"
#include "QVToolState.h"
#include "QVUndoEnvelop.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"
#include "private/EventFrame.h"

using event_manager::Bracket;
using event_manager::TreeLock;

namespace {

// Object modes are tested as bits. 0xFFF8 matches 8, 16 and 32 but not 1 (unselected), 2 (being
// drawn) or 4, so an object under construction does not count as selected.
const uint32 kSelectedModes = 0xFFF8;
const uint32 kAllModes = 0xFFFF;

bool
is_selected(QVObjectLayer* object)
{
	return (uint32(object->ObjectMode(-1)) & kSelectedModes) != 0;
}

// Widens a rectangle on all four sides: 10,10,20,20 grown by 1 becomes 9,9,21,21. Used so that
// redraws cover outlines and feathered edges.
QVRect<int32>
grown(QVRect<int32> rect, int32 by)
{
	return QVRect<int32>(rect.left - by, rect.top - by, rect.right + by,
		rect.bottom + by);
}

// Orders the corners whichever way the pointer went: (5,2) and (1,7) give left 1, top 2, right 5,
// bottom 7.
QVRect<int32>
spanning(QVPoint<int32> a, QVPoint<int32> b)
{
	return QVRect<int32>(std::min(a.x, b.x), std::min(a.y, b.y),
		std::max(a.x, b.x), std::max(a.y, b.y));
}

// The cast rounds towards zero, so -0.5 becomes 0. The marquee and lasso code floors its points
// first, which makes that -1 and keeps pixels left of or above the origin distinct.
QVPoint<int32>
truncated(QVPoint<double> point)
{
	return QVPoint<int32>(int32(point.x), int32(point.y));
}

} // namespace


QVEventManager::QVEventManager(QVViewerLayer* root, QVDocumentWindow* window)
	:
	fWindow(window),
	fViewID(window != nullptr ? window->Viewer() : 0),
	fRoot(root),
	fCurrentLayer(nullptr),
	fConstruction(nullptr),
	fHits(nullptr, 16),
	fManipulated(nullptr, 16),
	fModifiersAtPress(0),
	fNudged(nullptr, 16),
	fAnchor(0, 0),
	fAddMode(true),
	fMovingSelection(false),
	fConstraintArmed(false),
	fFeather(0),
	fAntialias(true),
	fSelectionType(0),
	fLassoBox(qv_empty_rect()),
	fMouseUpArmed(true)
{
}


QVEventManager::~QVEventManager()
{
}


// Null when there is no root or the document is not a layered one; callers have to test the
// result.
QVLayerDocument*
QVEventManager::_Document() const
{
	return fRoot != nullptr
		? dynamic_cast<QVLayerDocument*>(fRoot->Document()) : nullptr;
}


int32
QVEventManager::_Tool() const
{
	return qv_toolstate != nullptr ? qv_toolstate->ToolSelected() : 0;
}


// The window answers 'qvsn' by recounting the selected objects, so this is called after the modes
// have been changed.
void
QVEventManager::_PostSelectionChanged()
{
	if (fWindow == nullptr)
		return;
	QVMessage changed('qvsn');
	fWindow->PostMessage(&changed);
}


void
QVEventManager::_ClearClicks()
{
	if (QVLayerDocument* document = _Document())
		document->ClearClicks();
}


// Entered when a press starts a gesture, and left when the object under construction is done or
// when a selection gesture is released.
void
QVEventManager::_EnterNoDithering()
{
	fRoot->EnterNoDitheringMode(-1);
}


void
QVEventManager::_ExitNoDithering()
{
	fRoot->ExitNoDitheringMode(-1);
}


void
QVEventManager::_ForwardUpdate()
{
	QVMessage update('lUTN');
	fRoot->ForwardMessage(nullptr, &update);
}


// An undo or another view can take the current layer out of the tree (its
// undo step keeps it); the view then edits the layer the document edits,
// or its top layer, rather than a layer nobody sees. Tree lock held.
void
QVEventManager::_CheckCurrentLayer()
{
	if (fCurrentLayer == nullptr || fRoot->IndexOfChild(fCurrentLayer) >= 0)
		return;
	QVUserLayer* replacement = fRoot->CurrentUserLayer();
	// Prefers the layer the root regards as current and falls back to the last child when that one
	// is not in the tree either.
	if (fRoot->IndexOfChild(replacement) < 0) {
		replacement = dynamic_cast<QVUserLayer*>(fRoot->ChildAt(
			fRoot->CountChildren() - 1));
	}
	// The object being drawn went with its layer.
	fConstruction = nullptr;
	// These lists hold bare pointers to objects. Emptying them keeps later hold and release events
	// from reaching objects of the layer that went away.
	fManipulated.MakeEmpty();
	fNudged.MakeEmpty();
	fHits.MakeEmpty();
	// Cleared before SetCurrentLayer, which calls FinishObject and so comes back into this method.
	// A null layer makes that inner call return at once, and it also keeps SetCurrentLayer from
	// touching the removed layer.
	fCurrentLayer = nullptr;
	SetCurrentLayer(replacement);
}


// #pragma mark - current layer


void
QVEventManager::SetCurrentLayer(QVUserLayer* layer)
{
	if (fRoot == nullptr || layer == fCurrentLayer)
		return;
	TreeLock lock(fRoot);
	if (!lock.Held())
		return;
	Bracket bracket(fRoot);
	// Finishes the open object while fCurrentLayer is still the layer it was drawn in, because
	// ObjectDone turns the filters of fCurrentLayer back on.
	FinishObject();
	if (fCurrentLayer != nullptr && fRoot->IndexOfChild(fCurrentLayer) >= 0)
		fCurrentLayer->InvalidateLayer(fCurrentLayer->Frame(), true, nullptr);
	fCurrentLayer = layer;
	fRoot->SetCurrentUserLayer(layer);
	// Walks the whole tree and unselects objects that belong to other layers, so that the
	// selection stays within the new current layer.
	QVLayer* walk = fRoot;
	while ((walk = walk->IterateHirarchyToNext("QVObjectLayer", fRoot))
			!= nullptr) {
		QVObjectLayer* object = static_cast<QVObjectLayer*>(walk);
		if (is_selected(object) && object->UserLayer() != layer)
			object->SetObjectMode(1, false);
	}
}


// #pragma mark - pointer


bool
QVEventManager::MouseDown(QVPoint<double> point, uint32 buttons,
	uint32 clicks)
{
	// Armed again at each press. Only the double click that opens an object for editing in place
	// disarms it, and that lasts until the next press.
	fMouseUpArmed = true;
	if (fRoot == nullptr || qv_toolstate == nullptr)
		return false;
	TreeLock lock(fRoot);
	if (!lock.Held())
		return false;
	_CheckCurrentLayer();
	// Remembered for the vector selection, which decides by the keys held at the press. The
	// marquee code reads the keys afresh instead.
	fModifiersAtPress = modifiers();
	switch (qv_toolstate->ToolBehavior()) {
		case QV_BEHAVIOR_SELECTION:
			return _MouseDownSelection(point, buttons, clicks);
		case QV_BEHAVIOR_DRAWING:
			return _MouseDownDraw(point, buttons, clicks);
		default:
			return false;
	}
}


bool
QVEventManager::_MouseDownDraw(QVPoint<double> point, uint32 buttons,
	uint32 clicks)
{
	if (fCurrentLayer == nullptr)
		return false;
	const int32 tool = _Tool();
	// An object drawn with several clicks stays under construction between them, so a further
	// press goes to it rather than starting a new one. Mode 2 means it is still being drawn; once
	// it leaves that mode it is complete.
	if (fConstruction != nullptr) {
		if (fConstruction->ObjectMode(-1) == 2) {
			Bracket bracket(fRoot);
			fConstruction->MouseDownDestination()->MouseDown(point, buttons,
				clicks, tool);
			// The null test comes first because fConstruction is cleared when an object is
			// finished, which can happen while its own handler runs.
			if (fConstruction != nullptr && fConstruction->ObjectMode(-1) != 2) {
				ObjectDone();
				_ExitNoDithering();
			}
		}
		return true;
	}

	QVLayerDocument* document = _Document();
	if (document == nullptr)
		return false;
	Bracket bracket(fRoot);
	UnselectAllChildren(fCurrentLayer, nullptr);
	_EnterNoDithering();
	// Holds back redraws while the object is drawn. ObjectDone reverses this, as does the path
	// below where the tool makes no object.
	if (QVEnvelopManager* manager = fRoot->EnvelopManager())
		manager->SetAcceptRedraw(false, true);

	// An existing object that wants to go on is put back into mode 2 and receives the press. No
	// new name or number is used up for it.
	if (QVObjectLayer* object = _GetObjectToContinue(point)) {
		fConstruction = object;
		qv_toolstate->SetSwapAuthorized(false);
		fCurrentLayer->SetFiltersOff(false);
		object->SetObjectMode(2, true);
		object->MouseDownDestination()->MouseDown(point, buttons, clicks, tool);
		if (fConstruction != nullptr && fConstruction->ObjectMode(-1) != 2) {
			ObjectDone();
			_ExitNoDithering();
		}
		return false;
	}

	// The counters move on even when the tool makes nothing, as numbers
	// of objects never made are not handed out again.
	const char* type = qv_toolstate->ToolSelectedType();
	const int32 number = int32(document->GetObjectID());
	const int32 id = int32(document->GetUniqueID());
	// Built from type and number: a type "Line" with number 7 would give "Line_7". Longer results
	// are cut to 63 characters.
	char name[64];
	if (type != nullptr)
		snprintf(name, sizeof(name), "%s_%d", type, int(number));
	QVObjectLayer* object = qv_toolstate->InstantiateLayerForTool(id,
		type != nullptr ? name : nullptr);
	// Only redrawing and dithering have been changed so far, so only these are put back. Swapping
	// and the layer's filters are switched after this point.
	if (object == nullptr) {
		if (QVEnvelopManager* manager = fRoot->EnvelopManager())
			manager->SetAcceptRedraw(true, false);
		_ExitNoDithering();
		return false;
	}
	fConstruction = object;
	fCurrentLayer->SetFiltersOff(false);
	qv_toolstate->SetSwapAuthorized(false);
	fCurrentLayer->AddChild(object, true);
	return object->MouseDownDestination()->MouseDown(point, buttons, clicks,
		tool);
}


QVObjectLayer*
QVEventManager::_GetObjectToContinue(QVPoint<double> point)
{
	// Searches from the root, not just the current layer. The first object in hit order that
	// accepts both the point and the tool's type wins.
	QVList<QVLayer*> hits(nullptr, 16);
	fRoot->MousePoint(point, &hits);
	const char* type = qv_toolstate->ToolSelectedType();
	for (int32 i = 0; i < hits.CountItems(); i++) {
		QVObjectLayer* object = dynamic_cast<QVObjectLayer*>(hits.ItemAt(i));
		if (object != nullptr && object->WantToContinue(point, type))
			return object;
	}
	return nullptr;
}


// Closes the object under construction: a valid one is announced, selected and made undoable, an
// invalid one is discarded. Callers leave the no-dithering mode themselves afterwards.
void
QVEventManager::ObjectDone()
{
	QVObjectLayer* object = fConstruction;
	if (object == nullptr)
		return;
	QVEnvelopManager* manager = fRoot->EnvelopManager();
	if (manager != nullptr)
		manager->SetAcceptRedraw(true, false);
	// Cleared before the messages and mode changes below, so that a nested call finds nothing left
	// to finish.
	fConstruction = nullptr;
	QVLayer* parent = object->Parent();
	// A drawing that came to nothing is taken out of its parent before it is deleted, so the tree
	// keeps no dangling pointer. It leaves no undo step and does not mark the document modified.
	if (!object->IsValid()) {
		if (parent != nullptr)
			parent->RemoveChild(object, true);
		delete object;
	} else {
		if (manager != nullptr)
			manager->ObjectAdded(uint32(object->ID()));
		if (QVLayerDocument* document = _Document()) {
			QVMessage added('oADD');
			added.AddPointer("Object", object);
			document->MessageReceived(object, &added);
		}
		// A new object ends up selected. The mode is set before the window is told, since the
		// window counts modes.
		object->SetObjectMode(8, false);
		_PostSelectionChanged();
		// Added as a terminator, so that this step closes its undo group.
		fRoot->AddUndoItem(new QVUndoCreateObject(object), true);
		_ForwardUpdate();
		if (QVLayerDocument* document = _Document())
			document->SetModified(true);
	}
	// Reached for valid and discarded objects alike, because both the tool swap and the filters
	// were switched off when drawing began.
	if (qv_toolstate != nullptr)
		qv_toolstate->SetSwapAuthorized(true);
	if (fCurrentLayer != nullptr)
		fCurrentLayer->SetFiltersOn();
}


void
QVEventManager::FinishObject()
{
	if (fRoot == nullptr)
		return;
	TreeLock lock(fRoot);
	if (!lock.Held())
		return;
	// May drop the construction if its layer has left the tree, so fConstruction is tested only
	// after this.
	_CheckCurrentLayer();
	Bracket bracket(fRoot);
	if (fConstruction != nullptr) {
		// The object first completes itself; ObjectDone then judges by its validity whether to
		// keep it.
		fConstruction->FinishObject();
		ObjectDone();
		_ExitNoDithering();
	}
}


bool
QVEventManager::_MouseDownSelection(QVPoint<double> point, uint32 buttons,
	uint32 clicks)
{
	fHits.MakeEmpty();
	fManipulated.MakeEmpty();
	// The tool can change while an object is still open. It is finished here, before the press is
	// interpreted as a selection.
	if (fConstruction != nullptr) {
		Bracket bracket(fRoot);
		fConstruction->FinishObject();
		ObjectDone();
		_ClearClicks();
		_ExitNoDithering();
	}
	switch (_Tool()) {
		case QV_TOOL_VECTOR_SELECTION:
			return _VectorSelectionPress(point, buttons, clicks);
		case QV_TOOL_RECT_SELECTION:
		case QV_TOOL_LASSO_SELECTION:
		case QV_TOOL_CIRCLE_SELECTION:
			return _MarqueePress(point, _Tool());
		default:
			return false;
	}
}


bool
QVEventManager::_VectorSelectionPress(QVPoint<double> point, uint32 buttons,
	uint32 clicks)
{
	if (fCurrentLayer == nullptr)
		return false;
	const bool shift = (fModifiersAtPress & kShift) != 0;
	const bool command = (fModifiersAtPress & kCommand) != 0;
	fCurrentLayer->MousePointDestination()->MousePoint(point, &fHits);

	// A press on empty ground clears the selection unless Shift is held, then starts the rubber
	// band. The band's result comes back through EndRectTracking.
	if (fHits.CountItems() == 0) {
		if (!shift) {
			Bracket bracket(fRoot);
			UnselectAllChildren(fCurrentLayer, nullptr);
			_PostSelectionChanged();
		}
		if (fWindow != nullptr)
			fWindow->BeginTrackingRect(truncated(point));
		return true;
	}

	if (!command) {
		// Looks through all hits for one that is already active, so a selected object lower in the
		// stack gets the press ahead of an unselected one above it. Command skips this so that the
		// cycling below can run.
		for (int32 i = 0; i < fHits.CountItems(); i++) {
			QVObjectLayer* hit = dynamic_cast<QVObjectLayer*>(fHits.ItemAt(i));
			if (hit == nullptr)
				continue;
			const qv_object_mode mode = hit->ObjectMode(-1);
			// An object in mode 4 ends the search: the press changes no selection and goes to no
			// object.
			if (mode == 4)
				return false;
			// An even click count is a double click (2, 4 and so on). On a selected object that
			// supports it, this switches to mode 32, editing in place.
			if ((mode == 8 || mode == 16) && clicks % 2 == 0
				&& hit->SupportsLocal()) {
				Bracket bracket(fRoot);
				_EnterNoDithering();
				// The release that belongs to this press is ignored: MouseUp returns at once and
				// records no move.
				fMouseUpArmed = false;
				UnselectAllChildren(fCurrentLayer, nullptr);
				hit->SetObjectMode(32, false);
				_ClearClicks();
				_PostSelectionChanged();
				// The click count is passed as 1, so the object takes this as a first click in its
				// new mode rather than as a double click. Mask 32 limits it to objects edited in
				// place.
				_CallMouseDown(fCurrentLayer, point, buttons, 1, 32);
				return false;
			}
			if (mode == 8 || mode == 16) {
				Bracket bracket(fRoot);
				_EnterNoDithering();
				// Mask 8 | 16 sends the press to all visible objects in these modes under the
				// layer, not just the one hit, so that a whole selection is dragged together.
				_CallMouseDown(fCurrentLayer, point, buttons, clicks, 8 | 16);
				return true;
			}
			if (mode == 32) {
				Bracket bracket(fRoot);
				_EnterNoDithering();
				_CallMouseDown(fCurrentLayer, point, buttons, clicks, 32);
				return true;
			}
		}
	}

	Bracket bracket(fRoot);
	QVObjectLayer* first = dynamic_cast<QVObjectLayer*>(fHits.ItemAt(0));
	if (command && fHits.CountItems() > 1) {
		// Cycles through the stacked objects under the pointer.
		int32 selected = -1;
		// Searched before the modes are cleared below; afterwards nothing would show which object
		// was selected.
		for (int32 i = 0; i < fHits.CountItems(); i++) {
			QVObjectLayer* hit = dynamic_cast<QVObjectLayer*>(fHits.ItemAt(i));
			if (hit != nullptr && is_selected(hit)) {
				selected = i;
				break;
			}
		}
		if (!shift)
			UnselectAllChildren(fCurrentLayer, nullptr);
		if (selected < 0) {
			if (first != nullptr)
				first->SetObjectMode(8, false);
		} else {
			QVObjectLayer* was = dynamic_cast<QVObjectLayer*>(
				fHits.ItemAt(selected));
			// With Shift the other objects keep their selection, so the object being left has to
			// be unselected here by itself.
			if (was != nullptr)
				was->SetObjectMode(1, false);
			// Wraps round at the end of the hits: with three hits and index 2 selected, (2 + 1) %
			// 3 leads back to index 0.
			QVObjectLayer* next = dynamic_cast<QVObjectLayer*>(
				fHits.ItemAt((selected + 1) % fHits.CountItems()));
			if (next != nullptr)
				next->SetObjectMode(8, false);
		}
		_PostSelectionChanged();
		_ClearClicks();
	} else if (first != nullptr && (first->ObjectMode(-1) == 8
			|| first->ObjectMode(-1) == 16)) {
		// Without Command, a selected first hit has already returned above. This is therefore
		// reached with Command on a single selected object, and adding Shift takes it out of the
		// selection.
		if (shift) {
			first->SetObjectMode(1, false);
			_ClearClicks();
			_PostSelectionChanged();
			// Entered although nothing is dragged, because the release leaves this mode in any
			// case.
			_EnterNoDithering();
			return false;
		}
	} else {
		if (!shift)
			UnselectAllChildren(fCurrentLayer, nullptr);
		if (first != nullptr)
			first->SetObjectMode(8, false);
		// The click counts on: the press that selects an object is the
		// first click of a double click, which then edits it in place.
		_PostSelectionChanged();
	}
	_EnterNoDithering();
	_CallMouseDown(fCurrentLayer, point, buttons, clicks, kSelectedModes);
	return true;
}


bool
QVEventManager::_MarqueePress(QVPoint<double> point, int32 tool)
{
	point.x = std::floor(point.x);
	point.y = std::floor(point.y);
	// Defaults for a tool without options or with a field missing, so that values from an earlier
	// gesture do not carry over.
	fFeather = 0;
	fAntialias = true;
	// The tool set hands out a copy of its options.
	std::unique_ptr<QVMessage> copy(qv_toolstate->GetOptionMessage());
	if (QVMessage* options = copy.get()) {
		int32 feather = 0;
		bool antialias = true;
		// Clamped to 0 through 255: 300 becomes 255 and -5 becomes 0.
		if (options->FindInt32("feather", &feather))
			fFeather = std::max<int32>(0, std::min<int32>(feather, 255));
		if (options->FindBool("antialias", &antialias))
			fAntialias = antialias;
	}
	// 0 is the rectangle, 1 the ellipse and 3 the lasso. The release picks the shape to build by
	// this value.
	fSelectionType = tool == QV_TOOL_RECT_SELECTION ? 0
		: tool == QV_TOOL_CIRCLE_SELECTION ? 1 : 3;
	fRoot->SetTemporarySelectionType(fSelectionType);
	fAnchor = truncated(point);

	// Shift adds to the selection and Command takes away from it. With neither, a press on the
	// existing selection moves it and a press elsewhere replaces it.
	const uint32 keys = modifiers();
	if ((keys & kShift) != 0) {
		fAddMode = true;
		fMovingSelection = false;
	} else if ((keys & kCommand) != 0) {
		fAddMode = false;
		fMovingSelection = false;
	} else {
		QVBitmap* mask = fRoot->GetSelection();
		const QVRect<int32> frame = mask != nullptr ? mask->Frame()
			: qv_empty_rect();
		// fAddMode is left alone when moving, because the release does not consult it in that
		// case.
		if (mask != nullptr && frame.IsValid() && mask->ContainsAlpha(fAnchor))
			fMovingSelection = true;
		else {
			fAddMode = true;
			fMovingSelection = false;
			if (mask != nullptr && frame.IsValid()) {
				Bracket bracket(fRoot);
				// The area to redraw is the frame read before erasing, which is where the old
				// selection was visible.
				fRoot->EraseSelection();
				fRoot->InvalidateSelection(frame, false, nullptr);
			}
		}
	}
	if (fSelectionType == 3 && !fMovingSelection) {
		// The lasso starts with the pressed point alone, and its box begins as that single pixel
		// and grows with later points.
		fRoot->AddFreeHandSelectionPoint(QVPoint<double>(fAnchor.x, fAnchor.y));
		fLassoBox = QVRect<int32>(fAnchor.x, fAnchor.y, fAnchor.x, fAnchor.y);
	}
	// The press may have used Shift to mean "add". Constraints stay off until a hold finds neither
	// Shift nor Control down, so that same keypress does not also force a square.
	fConstraintArmed = false;
	return true;
}


void
QVEventManager::_MarqueeHold(QVPoint<double> point)
{
	point.x = std::floor(point.x);
	point.y = std::floor(point.y);
	const uint32 keys = modifiers();
	const bool shift = (keys & kShift) != 0;
	const bool control = (keys & kControl) != 0;
	if (!shift && !control)
		fConstraintArmed = true;
	const QVPoint<int32> p = truncated(point);

	if (fMovingSelection) {
		if (p.x == fAnchor.x && p.y == fAnchor.y)
			return;
		QVBitmap* mask = fRoot->GetSelection();
		const QVRect<int32> before = mask != nullptr ? mask->Frame()
			: qv_empty_rect();
		// The offset is the distance since the last step, because the anchor follows the pointer:
		// going from x 10 to 13 and then to 15 shifts by 3 and then by 2.
		fRoot->OffSetSelectionBy(QVPoint<int32>(p.x - fAnchor.x,
			p.y - fAnchor.y));
		fAnchor = p;
		const QVRect<int32> after = mask != nullptr ? mask->Frame()
			: qv_empty_rect();
		// Covers the place the selection left as well as the one it moved to; redrawing just the
		// new frame would leave traces behind.
		Bracket bracket(fRoot);
		fRoot->InvalidateSelection(qv_frame_union(before, after), false,
			nullptr);
		return;
	}

	const QVPoint<int32> a = fAnchor;
	QVRect<int32> rect;
	// Control takes the anchor as the centre. Anchor (50,50) and pointer (60,45) give distances 10
	// and 5, hence the rectangle 40,45,60,55.
	if (fConstraintArmed && control) {
		const int32 dx = std::abs(p.x - a.x);
		const int32 dy = std::abs(p.y - a.y);
		rect = QVRect<int32>(a.x - dx, a.y - dy, a.x + dx, a.y + dy);
	} else if (fConstraintArmed && shift) {
		// A square from the anchor towards the pointer, as large as the
		// pointer's larger distance.
		const int32 side = std::max(std::abs(p.x - a.x), std::abs(p.y - a.y));
		// Each axis keeps its own direction: anchor (10,10) and pointer (4,13) give side 6 and
		// corner (4,16). Without the sign the square would always open down and to the right.
		const QVPoint<int32> corner(a.x + (p.x < a.x ? -side : side),
			a.y + (p.y < a.y ? -side : side));
		rect = spanning(a, corner);
	} else
		rect = spanning(a, p);
	// Read before it is replaced, so that the old outline is redrawn too. At the first hold there
	// is no valid earlier rectangle, and the new one is used alone.
	const QVRect<int32> previous = fRoot->SelectionRectangle();
	fRoot->SetSelectionRectangle(rect);
	Bracket bracket(fRoot);
	fRoot->InvalidateSelection(grown(previous.IsValid()
		? qv_frame_union(previous, rect) : rect, 1), false, nullptr);
}


void
QVEventManager::_LassoHold(QVPoint<double> point)
{
	point.x = std::floor(point.x);
	point.y = std::floor(point.y);
	const QVPoint<int32> p = truncated(point);
	// Holds repeat while the pointer rests; skipping an unchanged pixel avoids duplicate lasso
	// points and needless redraws.
	if (p.x == fAnchor.x && p.y == fAnchor.y)
		return;
	if (fMovingSelection) {
		QVBitmap* mask = fRoot->GetSelection();
		const QVRect<int32> before = mask != nullptr ? mask->Frame()
			: qv_empty_rect();
		fRoot->OffSetSelectionBy(QVPoint<int32>(p.x - fAnchor.x,
			p.y - fAnchor.y));
		fAnchor = p;
		const QVRect<int32> after = mask != nullptr ? mask->Frame()
			: qv_empty_rect();
		Bracket bracket(fRoot);
		fRoot->InvalidateSelection(qv_frame_union(before, after), false,
			nullptr);
		return;
	}
	fRoot->AddFreeHandSelectionPoint(point);
	{
		Bracket bracket(fRoot);
		// Redraws just the newest segment, from the previous point to this one. fAnchor must still
		// be the previous point, so it is advanced afterwards.
		fRoot->InvalidateSelection(grown(spanning(fAnchor, p), 1), false,
			nullptr);
	}
	fAnchor = p;
	// Collects the extent of all points so far. The release passes it on as the area of the
	// freehand shape.
	fLassoBox = QVRect<int32>(std::min(fLassoBox.left, p.x),
		std::min(fLassoBox.top, p.y), std::max(fLassoBox.right, p.x),
		std::max(fLassoBox.bottom, p.y));
}


void
QVEventManager::_MarqueeRelease()
{
	// A moved selection was already shifted during the holds, so there is no shape to build.
	if (!fMovingSelection) {
		Bracket bracket(fRoot);
		QVBitmap* shape = nullptr;
		QVRect<int32> invalid;
		if (fSelectionType == 3) {
			shape = fRoot->CreateFreehandSelection(fLassoBox, fAntialias);
		} else {
			const QVRect<int32> stored = fRoot->SelectionRectangle();
			shape = fSelectionType == 0
				? fRoot->CreateRectangleSelection(stored)
				: fRoot->CreateEllipsisSelection(stored, fAntialias);
		}
		if (shape != nullptr) {
			// Feathered before it is combined, so that the new shape alone is softened and not the
			// selection already there.
			fRoot->FeatherSelection(shape, fFeather);
			if (fAddMode)
				fRoot->AddSelection(shape);
			else
				fRoot->RemoveSelection(shape);
			// The shape belongs to this method and is freed once it has been merged.
			delete shape;
		}
		if (fSelectionType == 3) {
			fRoot->DeleteFreeHandSelectionPoints();
			// The feather spreads past the drawn outline, so the redrawn area grows by the same
			// amount.
			fLassoBox = grown(fLassoBox, fFeather);
			invalid = fLassoBox;
		} else {
			invalid = grown(fRoot->SelectionRectangle(), fFeather + 1);
			// Emptied after its area has been computed, so that the next gesture starts without an
			// earlier rectangle.
			fRoot->SetSelectionRectangle(qv_empty_rect());
		}
		if (invalid.IsValid())
			fRoot->InvalidateSelection(invalid, false, nullptr);
	}
	// Done after a move as well, since the press sets the type in either case.
	fRoot->SetTemporarySelectionType(-1);
}


bool
QVEventManager::MouseMoved(QVPoint<double> point, int32, const BMessage*,
	uint32 buttons)
{
	if (fRoot == nullptr || qv_toolstate == nullptr)
		return true;
	TreeLock lock(fRoot);
	if (!lock.Held())
		return true;
	_CheckCurrentLayer();
	if (qv_toolstate->ToolBehavior() != QV_BEHAVIOR_DRAWING) {
		if (fCurrentLayer != nullptr) {
			Bracket bracket(fRoot);
			// The mask lets unselected objects through as well, so any visible object of the
			// current layer can follow the pointer.
			_CallMouseMoved(fCurrentLayer, point, buttons, kAllModes);
		}
		return true;
	}
	_DrawEvent(1, point, buttons);
	return true;
}


bool
QVEventManager::MouseHold(QVPoint<double> point, uint32 buttons)
{
	if (fRoot == nullptr || qv_toolstate == nullptr)
		return true;
	QVLayerDocument* document = _Document();
	// While the document plays, holds are ignored before the tree lock is even requested.
	if (document != nullptr && document->PlayMode())
		return true;
	TreeLock lock(fRoot);
	if (!lock.Held())
		return true;
	_CheckCurrentLayer();
	switch (qv_toolstate->ToolBehavior()) {
		case QV_BEHAVIOR_DRAWING:
			_DrawEvent(0, point, buttons);
			return true;
		case QV_BEHAVIOR_SELECTION:
			switch (_Tool()) {
				case QV_TOOL_VECTOR_SELECTION:
				{
					Bracket bracket(fRoot);
					return _CallMouseHold(point, buttons);
				}
				case QV_TOOL_RECT_SELECTION:
				case QV_TOOL_CIRCLE_SELECTION:
					_MarqueeHold(point);
					return true;
				case QV_TOOL_LASSO_SELECTION:
					_LassoHold(point);
					return true;
				default:
					return true;
			}
		default:
			return true;
	}
}


void
QVEventManager::MouseUp(QVPoint<double> point)
{
	if (!fMouseUpArmed || fRoot == nullptr || qv_toolstate == nullptr)
		return;
	TreeLock lock(fRoot);
	if (!lock.Held())
		return;
	_CheckCurrentLayer();
	switch (qv_toolstate->ToolBehavior()) {
		case QV_BEHAVIOR_DRAWING:
			_DrawEvent(2, point, 0);
			break;
		case QV_BEHAVIOR_SELECTION:
			switch (_Tool()) {
				case QV_TOOL_VECTOR_SELECTION:
				{
					{
						// The inner block ends the bracket before the update message is forwarded.
						Bracket bracket(fRoot);
						_CallMouseUp(point);
						_ExitNoDithering();
					}
					_ForwardUpdate();
					break;
				}
				case QV_TOOL_RECT_SELECTION:
				case QV_TOOL_CIRCLE_SELECTION:
				case QV_TOOL_LASSO_SELECTION:
					_MarqueeRelease();
					break;
				default:
					break;
			}
			break;
		default:
			break;
	}
}


// Passes one event to the object being drawn: kind 0 is a hold, 1 a move, and anything else a
// release.
void
QVEventManager::_DrawEvent(int32 kind, QVPoint<double> point, uint32 buttons)
{
	if (fConstruction == nullptr || fConstruction->ObjectMode(-1) != 2)
		return;
	const int32 tool = _Tool();
	Bracket bracket(fRoot);
	switch (kind) {
		case 0:
			fConstruction->MouseHoldDestination()->MouseHold(point, buttons,
				tool);
			break;
		case 1:
			fConstruction->MouseMovedDestination()->MouseMoved(point, buttons,
				tool);
			break;
		default:
			fConstruction->MouseUpDestination()->MouseUp(point, tool);
			break;
	}
	// Any of the three events may complete the object; leaving mode 2 is the sign. An object that
	// needs more clicks stays in mode 2 and waits for the next press.
	if (fConstruction != nullptr && fConstruction->ObjectMode(-1) != 2) {
		ObjectDone();
		_ExitNoDithering();
	}
}


void
QVEventManager::EndRectTracking(QVRect<double> rect)
{
	if (fRoot == nullptr)
		return;
	TreeLock lock(fRoot);
	if (!lock.Held())
		return;
	_CheckCurrentLayer();
	if (fCurrentLayer == nullptr)
		return;
	// The window may track the band either way; the objects are taken in
	// by the normalised rectangle.
	QVRect<double> band(std::min(rect.left, rect.right),
		std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
		std::max(rect.top, rect.bottom));
	QVList<QVLayer*> taken(nullptr, 16);
	// Gathers the objects before the old selection is cleared; those found are then selected in
	// its place.
	fCurrentLayer->MouseRectangleDestination()->MouseRectangle(band, &taken);
	Bracket bracket(fRoot);
	UnselectAllChildren(fCurrentLayer, nullptr);
	for (int32 i = 0; i < taken.CountItems(); i++) {
		if (QVObjectLayer* object = dynamic_cast<QVObjectLayer*>(
				taken.ItemAt(i))) {
			object->SetObjectMode(8, false);
		}
		_ClearClicks();
	}
	if (taken.CountItems() > 0)
		_PostSelectionChanged();
}


// #pragma mark - passing events to objects


bool
QVEventManager::_CallMouseDown(QVLayer* layer, QVPoint<double> point,
	uint32 buttons, uint32 clicks, uint32 mask)
{
	// Rebuilt at each press: holds and the release go to exactly the objects recorded here, even
	// if the pointer has since left them.
	fManipulated.MakeEmpty();
	bool taken = false;
	const int32 tool = _Tool();
	QVLayer* walk = layer;
	while ((walk = walk->IterateHirarchyToNext("QVObjectLayer", layer))
			!= nullptr) {
		QVObjectLayer* object = static_cast<QVObjectLayer*>(walk);
		const uint32 mode = uint32(object->ObjectMode(-1));
		if ((mode & mask) == 0 || object->IsHidden())
			continue;
		// Opened before the object sees the press, so that what the drag changes falls inside it.
		// _CallMouseUp closes it and collects the resulting undo steps.
		if (mode != 32)
			object->BeginInvalidate(true);
		fManipulated.AddItem(object);
		// All matching objects receive the press; one accepting it does not stop the walk. The
		// result says whether at least one did.
		if (object->MouseDownDestination()->MouseDown(point, buttons, clicks,
				tool)) {
			taken = true;
		}
	}
	return taken;
}


bool
QVEventManager::_CallMouseMoved(QVLayer* layer, QVPoint<double> point,
	uint32 buttons, uint32 mask)
{
	const int32 tool = _Tool();
	QVLayer* walk = layer;
	while ((walk = walk->IterateHirarchyToNext("QVObjectLayer", layer))
			!= nullptr) {
		QVObjectLayer* object = static_cast<QVObjectLayer*>(walk);
		if ((uint32(object->ObjectMode(-1)) & mask) == 0 || object->IsHidden())
			continue;
		object->MouseMovedDestination()->MouseMoved(point, buttons, tool);
	}
	return true;
}


bool
QVEventManager::_CallMouseHold(QVPoint<double> point, uint32 buttons)
{
	bool taken = false;
	const int32 tool = _Tool();
	// Walks the objects recorded at the press, unlike _CallMouseMoved, which looks through the
	// tree anew.
	for (int32 i = 0; i < fManipulated.CountItems(); i++) {
		QVObjectLayer* object = fManipulated.ItemAt(i);
		if (object->IsHidden())
			continue;
		if (object->MouseHoldDestination()->MouseHold(point, buttons, tool))
			taken = true;
	}
	return taken;
}


void
QVEventManager::_CallMouseUp(QVPoint<double> point)
{
	QVList<QVUndoEnvelopModification*> steps(nullptr, 16);
	const int32 tool = _Tool();
	for (int32 i = 0; i < fManipulated.CountItems(); i++) {
		QVObjectLayer* object = fManipulated.ItemAt(i);
		if (object->IsHidden())
			continue;
		// Closed before the object handles the release, so that the list holds the changes made
		// during the drag.
		object->EndInvalidate(&steps);
		object->MouseUpDestination()->MouseUp(point, tool);
	}
	QVUndoEnvelopModification* last = nullptr;
	while (steps.CountItems() > 0) {
		// Taken from the front, which keeps the order in which the changes were made. They go in
		// unterminated because the last one is not known until the list is empty.
		last = steps.RemoveItem(int32(0));
		last->SetName("Move");
		fRoot->AddUndoItem(last, false);
	}
	// Marking the last step turns the entire drag into one undo group, even with several objects.
	// A press without movement may yield no steps, and then nothing is marked.
	if (last != nullptr)
		last->SetTerminator();
}


// #pragma mark - selection services


void
QVEventManager::UnselectAllChildren(QVLayer* layer, QVLayer* except)
{
	if (layer == nullptr)
		return;
	QVLayer* walk = layer;
	while ((walk = walk->IterateHirarchyToNext("QVObjectLayer", layer))
			!= nullptr) {
		QVObjectLayer* object = static_cast<QVObjectLayer*>(walk);
		// Objects that are not selected are skipped, so an object being drawn in mode 2 is left
		// alone. A null exception spares nobody.
		if (object != except && is_selected(object))
			object->SetObjectMode(1, false);
	}
}


void
QVEventManager::Select(QVLayer* layer, bool deselectOthers)
{
	QVObjectLayer* object = dynamic_cast<QVObjectLayer*>(layer);
	// An object that is already selected changes nothing, not even the rest of the selection when
	// deselectOthers is set.
	if (object != nullptr && is_selected(object))
		return;
	// A layer that is no object is ignored. A null layer goes on, so that it can be used just to
	// clear the selection.
	if (layer != nullptr && object == nullptr)
		return;
	// The panels select from their own threads (the Layers and Objects
	// panels both at one click): the tree and its invalidation batch are
	// changed under the hierarchy lock, as every other entry point does.
	// The window hears of it once the lock is given back, since the
	// window's own thread takes the two locks the other way round.
	{
		TreeLock lock(fRoot);
		Bracket bracket(fRoot);
		if (deselectOthers && fCurrentLayer != nullptr)
			UnselectAllChildren(fCurrentLayer, nullptr);
		if (object != nullptr)
			object->SetObjectMode(8, false);
	}
	if (object != nullptr) {
		if (fWindow != nullptr && fWindow->Lock()) {
			QVMessage changed('qvsn');
			fWindow->MessageReceived(&changed);
			fWindow->Unlock();
		}
		_ClearClicks();
	}
}


void
QVEventManager::InvertSelection()
{
	if (fCurrentLayer == nullptr)
		return;
	TreeLock lock(fRoot);
	Bracket bracket(fRoot);
	QVLayer* walk = fCurrentLayer;
	while ((walk = walk->IterateHirarchyToNext("QVObjectLayer", fCurrentLayer))
			!= nullptr) {
		QVObjectLayer* object = static_cast<QVObjectLayer*>(walk);
		// Modes 8, 16 and 32 become 1, and the others become 8. Each object is judged by its own
		// mode, so the order of the walk does not matter.
		object->SetObjectMode(is_selected(object) ? 1 : 8, false);
	}
}


// Sets no count itself; it asks the window to recount.
void
QVEventManager::SetCountSelectedObject()
{
	_PostSelectionChanged();
}


int32
QVEventManager::CountSelectedObjects()
{
	int32 count = 0;
	QVLayer* walk = fRoot;
	while (walk != nullptr
		&& (walk = walk->IterateHirarchyToNext("QVObjectLayer", fRoot))
			!= nullptr) {
		QVObjectLayer* object = static_cast<QVObjectLayer*>(walk);
		// Asks for the mode in this manager's view, whereas is_selected passes -1. The walk covers
		// the whole tree, not just the current layer, and a null root gives 0.
		if ((uint32(object->ObjectMode(fViewID)) & kSelectedModes) != 0)
			count++;
	}
	return count;
}


// Returns the first match in the order of the tree walk, which need not be the object selected
// first, or null when nothing is selected.
QVObjectLayer*
QVEventManager::FirstSelectedObject()
{
	QVLayer* walk = fRoot;
	while (walk != nullptr
		&& (walk = walk->IterateHirarchyToNext("QVObjectLayer", fRoot))
			!= nullptr) {
		QVObjectLayer* object = static_cast<QVObjectLayer*>(walk);
		if ((uint32(object->ObjectMode(fViewID)) & kSelectedModes) != 0)
			return object;
	}
	return nullptr;
}
