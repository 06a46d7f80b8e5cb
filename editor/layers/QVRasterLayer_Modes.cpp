// The vector object's mode changes, the end of a creation, its point lists
// (knobs, selected knobs, tangent handles, text selection) and its answers
// to the object layer's questions.
#include "QVRasterLayer.h"

#include <algorithm>

#include "QVVectorBezier.h"
#include "QVVectorEntity.h"
#include "QVVectorText.h"
#include "QVVectorTextBezier.h"

namespace {

typedef QVPoint<double> Pt;

// Replaces the target's points with the source's. A null source leaves the target empty instead of
// keeping its old points.
void
copy_points(pt_cont* from, QVList<Pt>* to)
{
	to->MakeEmpty();
	for (int32 i = 0; from != nullptr && i < from->count; i++)
		to->AddItem(from->items[i]);
}

}	// namespace


bool
QVRasterLayer::IsValid()
{
	// Without a shape, the knob, handle and selection lists are emptied before the answer, so no
	// point of a deleted shape stays on show.
	if (fEntity != nullptr)
		return true;
	ResetKnobs();
	ResetSelection();
	return false;
}


void
QVRasterLayer::FinishObject()
{
	EndCreation();
}


bool
QVRasterLayer::SupportsRotation()
{
	// A line's direction is held by its two end points, and AskBoundingBox() reports its rotation
	// as 0, so it has no angle of its own to turn.
	return fKind != QV_VECTOR_LINE;
}


bool
QVRasterLayer::SupportsLocal()
{
	// The kinds listed are changed through their box or, for a line, by its end points in selected
	// mode. The paths and texts reach the default and can be opened for local editing.
	switch (fKind) {
		case QV_VECTOR_LINE:
		case QV_VECTOR_RECTANGLE:
		case QV_VECTOR_ELLIPSE:
		case QV_VECTOR_ARC:
		case QV_VECTOR_ROUNDRECT:
			return false;
		default:
			return true;
	}
}


bool
QVRasterLayer::_ShowsOwnLists()
{
	// A line has no local editing, so its own knobs are shown while it is selected or distorted.
	// The other kinds show theirs only in creation and local editing. In the remaining modes the
	// getters below answer with the object layer's lists.
	const qv_object_mode mode = ObjectMode(-1);
	if (fKind == QV_VECTOR_LINE)
		return mode == QV_OBJECT_SELECTED || mode == QV_OBJECT_DISTORT;
	return mode == QV_OBJECT_LOCAL || mode == QV_OBJECT_CREATING;
}


QVList<Pt>
QVRasterLayer::GetKnobTab()
{
	return _ShowsOwnLists() ? QVList<Pt>(fKnobs) : QVObjectLayer::GetKnobTab();
}


QVList<Pt>
QVRasterLayer::GetSelectedKnobTab()
{
	return _ShowsOwnLists() ? QVList<Pt>(fSelectedKnobs)
		: QVObjectLayer::GetSelectedKnobTab();
}


QVList<Pt>
QVRasterLayer::GetHandleTab()
{
	return _ShowsOwnLists() ? QVList<Pt>(fHandles)
		: QVObjectLayer::GetHandleTab();
}


QVList<Pt>
QVRasterLayer::GetSelectionAreas()
{
	return _ShowsOwnLists() ? QVList<Pt>(fSelectionAreas)
		: QVObjectLayer::GetSelectionAreas();
}


QVList<QVRect<double> >
QVRasterLayer::GetOutline()
{
	const qv_object_mode mode = ObjectMode(-1);
	if (fKind == QV_VECTOR_LINE
		&& (mode == QV_OBJECT_SELECTED || mode == QV_OBJECT_DISTORT)) {
		return QVList<QVRect<double> >(QVRect<double>(1, 1, -1, -1), 16);
	}
	return QVObjectLayer::GetOutline();
}


void
QVRasterLayer::Hide(bool hidden)
{
	QVObjectLayer::Hide(hidden);
	// Without a parent there is no one to tell.
	if (Parent() != nullptr)
		Parent()->InvalidateLayer(fLastFrame, true, nullptr);
}


void
QVRasterLayer::Lock(bool locked)
{
	QVObjectLayer::Lock(locked);
	// The shape keeps a lock state of its own, so it is told as well as the object layer.
	if (fEntity != nullptr) {
		if (locked)
			fEntity->lock();
		else
			fEntity->unlock();
	}
	InvalidateSelection(fLastFrame, true, nullptr);
}


void
QVRasterLayer::SelfAdded()
{
	QVObjectLayer::SelfAdded();
}


void
QVRasterLayer::InvalidateLayer(QVRect<int32> area, bool allViews,
	QVLayer* origin)
{
	// The point lists are rebuilt before the invalidation is passed on, so that a view redrawing
	// in answer finds the current knobs and selection. The call goes to QVLayer directly, not
	// through QVObjectLayer.
	ResetKnobs();
	ResetSelection();
	QVLayer::InvalidateLayer(area, allViews, origin);
}


QVRect<int32>
QVRasterLayer::_KnobArea()
{
	// Gathers the pixels covered by the shape's knobs and by its last frame. Knobs at (10.7, 4)
	// and (3, 20.2) give 3, 4, 10, 20; a last frame of 5, 0, 30, 15 widens that to 3, 0, 30, 20.
	QVRect<int32> area = qv_empty_rect();
	pt_cont* knobs = fEntity != nullptr ? fEntity->knobList() : nullptr;
	for (int32 i = 0; knobs != nullptr && i < knobs->count; i++) {
		const int32 x = qv_pixel_of(knobs->items[i].x);
		const int32 y = qv_pixel_of(knobs->items[i].y);
		// The first knob replaces the empty rectangle, whose own coordinates must not take part in
		// the minimum and maximum.
		if (i == 0) {
			area = QVRect<int32>(x, y, x, y);
			continue;
		}
		area.left = std::min(area.left, x);
		area.top = std::min(area.top, y);
		area.right = std::max(area.right, x);
		area.bottom = std::max(area.bottom, y);
	}
	if (fLastFrame.IsValid()) {
		area = QVRect<int32>(std::min(area.left, fLastFrame.left),
			std::min(area.top, fLastFrame.top),
			std::max(area.right, fLastFrame.right),
			std::max(area.bottom, fLastFrame.bottom));
	}
	return area;
}


void
QVRasterLayer::ObjectModeChanged(qv_object_mode previous)
{
	if (fEntity != nullptr) {
		const qv_object_mode current = ObjectMode(-1);
		const bool leaving = previous == QV_OBJECT_LOCAL
			|| previous == QV_OBJECT_CREATING;
		if (current == QV_OBJECT_LOCAL) {
			// The object's turn is handed to the shape about the centre, and the global rotation
			// is then set to 0 so that it is not applied a second time. A text keeps its rotation
			// while it is edited.
			if (fKind != QV_VECTOR_TEXT) {
				QVPoint<double> centre = Center();
				fEntity->rotate_about(Rotation(), &centre);
				QVPoint<double> origin(0, 0);
				fEntity->setGlobalRotation(0.0, &origin);
			}
			// Makes the first press of this editing session in a text draw the whole object;
			// _LocalPress() clears the flag afterwards.
			fTextRedraw = true;
			fEntity->select();
			ResetKnobs();
			InvalidateSelection(_KnobArea(), false, nullptr);
		} else if (leaving) {
			// The area is taken from the knob list before endSelect() changes the shape's
			// selection.
			InvalidateSelection(_KnobArea(), false, nullptr);
			fEntity->endSelect();
			EndCreation();
			ResetBoundingBox(true);
		}
		// The shape is tested again because EndCreation() above may have deleted it.
		if (current == QV_OBJECT_IDLE && fEntity != nullptr) {
			InvalidateSelection(Frame(), false, nullptr);
			fEntity->endSelect();
		}
	}
	QVObjectLayer::ObjectModeChanged(previous);
}


bool
QVRasterLayer::EndCreationNotification()
{
	// True means that the shape accepted its end; a null result from the shape means that it is
	// not usable, and EndCreation() then deletes it.
	if (fEntity == nullptr)
		return false;
	if (fKind == QV_VECTOR_TEXT) {
		QVVectorText* text = dynamic_cast<QVVectorText*>(fEntity);
		return text != nullptr ? text->endTextEdit() != nullptr
			: fEntity->endCreationWithTol(5.0) != nullptr;
	}
	return fEntity->endCreationWithTol(5.0) != nullptr;
}


void
QVRasterLayer::EndCreation()
{
	if (fEntity == nullptr)
		return;
	cur_sketcher.SetBuffer(&fBitmap);
	// Only a shape still in creation can be rejected here; one in local editing is kept.
	if (ObjectMode(-1) == QV_OBJECT_CREATING && !EndCreationNotification()) {
		// The mode stays at creation, so the next press makes a new shape. The last frame is still
		// needed to clear the place where the deleted one was shown.
		delete fEntity;
		fEntity = nullptr;
		ResetKnobs();
		ResetSelection();
		InvalidateSelection(fLastFrame, true, nullptr);
		return;
	}
	// The mode changes first, because a finished drawing renders the effects only outside creation
	// and local editing.
	SetObjectMode(QV_OBJECT_IDLE, true);
	RedrawObject(true);
}


void
QVRasterLayer::ResetKnobs()
{
	if (fEntity == nullptr) {
		fKnobs.MakeEmpty();
		fSelectedKnobs.MakeEmpty();
		fHandles.MakeEmpty();
		return;
	}
	const qv_object_mode mode = ObjectMode(-1);
	QVVectorBezier* bezier = nullptr;
	if (fKind == QV_VECTOR_BEZIER || fKind == QV_VECTOR_TEXT_BEZIER)
		bezier = dynamic_cast<QVVectorBezier*>(fEntity);
	// Shapes without Bézier segments show no points during creation; in other modes only the knob
	// list is refreshed.
	if (bezier == nullptr) {
		if (mode == QV_OBJECT_CREATING) {
			fKnobs.MakeEmpty();
			fSelectedKnobs.MakeEmpty();
			fHandles.MakeEmpty();
		} else if (fEntity->knobList() != nullptr)
			copy_points(fEntity->knobList(), &fKnobs);
		return;
	}

	pt_cont* points = bezier->pointList();
	seg_cont* segments = bezier->segmentList();
	// An index outside the point list, such as the -1 the searches below start from, gives (0, 0)
	// instead of reading past the array.
	auto point = [points](int32 index) {
		return index >= 0 && index < points->count ? points->items[index]
			: Pt(0, 0);
	};
	const int32 n = segments->count;
	// Passes for 1, 4, 7 and so on segments. With 4, the anchor is the start of segment 2 and the
	// handles are the two ends of segment 3; with 1, both handles are the end of segment 0.
	if (mode == QV_OBJECT_CREATING && n >= 1 && (n - 1) % 3 == 0) {
		int32 anchor, first, second;
		if (n == 1) {
			anchor = segments->items[0].begin;
			first = second = segments->items[0].end;
		} else {
			anchor = segments->items[n - 2].begin;
			first = segments->items[n - 1].begin;
			second = segments->items[n - 1].end;
		}
		// Handles are listed as one end, the anchor, then the other end, so the anchor stays in
		// the middle; every filling of this list below keeps that order.
		fHandles.MakeEmpty();
		fHandles.AddItem(point(first));
		fHandles.AddItem(point(anchor));
		fHandles.AddItem(point(second));
		fSelectedKnobs.MakeEmpty();
		fSelectedKnobs.AddItem(point(anchor));
	} else if (mode == QV_OBJECT_LOCAL) {
		const int32 index = bezier->selectionIndex();
		const int32 state = bezier->selectionState();
		if (state == 1) {
			fSelectedKnobs.MakeEmpty();
			fSelectedKnobs.AddItem(point(index));
			int t1 = -1, t2 = -1;
			const int found = bezier->FindTgts(index, &t1, &t2, nullptr,
				nullptr);
			// With a single tangent, the same point fills both ends, so the list still has three
			// entries: t1, index, t1.
			if (found == 1 || found == 2) {
				fHandles.MakeEmpty();
				fHandles.AddItem(point(t1));
				fHandles.AddItem(point(index));
				fHandles.AddItem(point(found == 1 ? t1 : t2));
			}
		} else if (state == 10) {
			int partner = -1, anchor = -1;
			const int found = bezier->FindSymTgt(index, &partner, &anchor);
			// Here the selected index is itself a handle: it comes first, then its anchor, then
			// its partner, or itself again when only one was found.
			if (found == 1 || found == 2) {
				fHandles.MakeEmpty();
				fHandles.AddItem(point(index));
				fHandles.AddItem(point(anchor));
				fHandles.AddItem(point(found == 1 ? index : partner));
			}
		} else {
			fSelectedKnobs.MakeEmpty();
			fHandles.MakeEmpty();
		}
	} else {
		fSelectedKnobs.MakeEmpty();
		fHandles.MakeEmpty();
		fKnobs.MakeEmpty();
	}
	// The knobs are copied last, after the branches that may have emptied them, so they are shown
	// whichever part is selected.
	if (bezier->knobList() != nullptr)
		copy_points(bezier->knobList(), &fKnobs);
}


void
QVRasterLayer::ResetSelection()
{
	// Emptied first, so that a text without a selection shows no area left from an earlier one.
	fSelectionAreas.MakeEmpty();
	if (fEntity == nullptr)
		return;
	if (fKind == QV_VECTOR_TEXT) {
		QVVectorText* text = dynamic_cast<QVVectorText*>(fEntity);
		Pt p1(0, 0), p2(0, 0), p3(0, 0), p4(0, 0);
		if (text != nullptr && text->getSelection(&p1, &p2, &p3, &p4)) {
			fSelectionAreas.AddItem(p1);
			fSelectionAreas.AddItem(p2);
			fSelectionAreas.AddItem(p3);
			fSelectionAreas.AddItem(p4);
		}
	} else if (fKind == QV_VECTOR_TEXT_BEZIER) {
		QVVectorTextBezier* text = dynamic_cast<QVVectorTextBezier*>(fEntity);
		QVList<Pt> outline(Pt(0, 0), 16);
		// The outline can have a varying number of points, unlike the four corners of a plain
		// text. A shape made as a plain QVVectorBezier fails the cast and gives no area.
		if (text != nullptr && text->getSelection(cur_sketcher, &outline)) {
			for (int32 i = 0; i < outline.CountItems(); i++)
				fSelectionAreas.AddItem(outline.ItemAt(i));
		}
	}
}
