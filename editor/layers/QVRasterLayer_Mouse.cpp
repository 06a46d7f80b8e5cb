// The vector object's mouse handling: building a shape point by point,
// dragging a line's end points, editing a path's points and handles in
// local editing, placing the insertion point and selecting in a text, and
// the hit tests. What the object does not handle itself goes to the object
// layer, which moves, resizes and turns the box.
#include "QVRasterLayer.h"
#include "QVToolServices.h"

#include <cmath>

#include "AppDefs.h"
#include "QVMessage.h"
#include "QVVectorArc.h"
#include "QVVectorBezier.h"
#include "QVVectorEllipse.h"
#include "QVVectorFreeHand.h"
#include "QVVectorPolyline.h"
#include "QVVectorRectangle.h"
#include "QVVectorRoundRect.h"
#include "QVVectorText.h"
#include "QVVectorTextBezier.h"

namespace {

typedef QVPoint<double> Pt;

// The distance, in the shape's coordinates, within which a press counts as hitting a point or the
// shape.
constexpr double kTolerance = 5.0;

int
shift_held()
{
	// The key state is read when the event is handled, since the mouse methods are not given it.
	// The result is an int because the shape's methods take it as an argument.
	return (modifiers() & 0x01) != 0 ? 1 : 0;
}

bool
control_held()
{
	return (modifiers() & 0x04) != 0;
}

int
option_held()
{
	return (modifiers() & 0x40) != 0 ? 1 : 0;
}

bool
same(Pt a, Pt b)
{
	// An exact comparison: the smallest movement counts as a different point.
	return a.x == b.x && a.y == b.y;
}

// Keeps a point off the column and the row of another one: a shape never
// gets a side of zero length from a drag along an axis.
Pt
nudged(Pt point, Pt against)
{
	// At most one coordinate is shifted, by 1: (40, 90) against (40, 10) becomes (41, 90), and
	// (90, 10) against (40, 10) becomes (90, 11).
	if (point.x == against.x)
		point.x += 1.0;
	else if (point.y == against.y)
		point.y += 1.0;
	return point;
}

// The kinds whose single points can be dragged in local editing. The path under a text joins them
// only while Control is held, which the callers test themselves.
bool
is_open_path(int32 kind)
{
	return kind == QV_VECTOR_LINE || kind == QV_VECTOR_BEZIER
		|| kind == QV_VECTOR_POLYLINE || kind == QV_VECTOR_FREEHAND;
}

}	// namespace


void
QVRasterLayer::_FreshAttributes()
{
	// The drawing tool's options reach the shape through the tool set;
	// without one, the shape keeps the settings it was made with.
	if (fEntity == nullptr || QVToolServices::Current() == nullptr)
		return;
	// Two records in a row, as the text of a path has a second paint group. They are initialised
	// first, so that fields the panel does not fill hold no random values.
	attributes record[2];
	qv_init_attributes(record);
	GetAttributesFromPanel(record);
	_SetShapeAttributes(record);
}


// Besides returning the shape's bounds in pixels, this replaces fLastFrame. A caller that has to
// repaint the old place must read the old frame before calling.
QVRect<int32>
QVRasterLayer::_BoundsFrame(bool knobs)
{
	QVRect<double> bounds(1, 1, -1, -1);
	if (fEntity != nullptr)
		fEntity->getBounds(&bounds);
	if (knobs && ObjectMode(-1) == QV_OBJECT_CREATING)
		ResetKnobs();
	fLastFrame = qv_pixel_frame(bounds);
	return fLastFrame;
}


void
QVRasterLayer::_InvalidateSelectionArea(QVRect<int32> rect)
{
	// The old and the new area are joined before fLastFrame is replaced; otherwise what lies only
	// in the old area would stay on screen.
	InvalidateSelection(fLastFrame.IsValid()
		? qv_frame_union(fLastFrame, rect) : rect, true, nullptr);
	fLastFrame = rect;
}


// Refreshes the selection without drawing the shape again, for use when the text itself has not
// changed. The areas are rebuilt before the views are told.
void
QVRasterLayer::_ShowTextSelection()
{
	QVRect<double> bounds(1, 1, -1, -1);
	if (fEntity != nullptr)
		fEntity->getBounds(&bounds);
	const QVRect<int32> rect = qv_pixel_frame(bounds);
	ResetSelection();
	_InvalidateSelectionArea(rect);
}


// Selects the part of the shape under the point. It relies on fClicks already holding this press's
// count and on a shape being present; without a hit, fLastFrame stays as it was.
void
QVRasterLayer::_PartSelection(Pt* point)
{
	bool hit;
	if (fClicks >= 2 && fEntity->select())
		hit = fEntity->selectAtTol(point, kTolerance, true) != 0;
	else
		hit = fEntity->selectAtTol(point, kTolerance, false) != 0;
	if (hit)
		_BoundsFrame(true);
}


// Handles a press during creation. The first switch holds the kinds built by several presses, the
// second those made by one drag. A false result makes MouseDown() return at once, without
// recording the press.
bool
QVRasterLayer::_CreationPress(Pt point, uint32 clicks)
{
	QVEnvelopManager* manager = EnvelopManager();
	switch (fKind) {
		case QV_VECTOR_POLYLINE:
			if (fEntity == nullptr) {
				fEntity = new QVVectorPolyline(&point, ID(), manager);
				_FreshAttributes();
			} else if (clicks >= 2) {
				return false;
			} else
				fEntity->addPoint(&point, shift_held());
			_BoundsFrame(true);
			return true;
		case QV_VECTOR_BEZIER:
		case QV_VECTOR_TEXT_BEZIER:
			if (fEntity == nullptr) {
				// Both kinds start as a plain path, so casts to QVVectorTextBezier fail on this
				// shape.
				fEntity = new QVVectorBezier(&point, ID(), manager);
				_FreshAttributes();
			} else if (clicks >= 2) {
				// MouseDown() updates fLastPoint only after this call, so the press is compared
				// with the previous press or drag point. A double click on one spot ends the path;
				// one that moved continues it.
				if (same(point, fLastPoint)) {
					EndCreation();
					return false;
				}
				QVVectorBezier* bezier = dynamic_cast<QVVectorBezier*>(fEntity);
				if (bezier != nullptr)
					bezier->overlapPoint(&point, 0);
			} else
				fEntity->addPoint(&point, 0);
			_BoundsFrame(true);
			return true;
		case QV_VECTOR_TEXT:
		{
			if (fEntity == nullptr) {
				QVVectorText* text = new QVVectorText(&point, ID(), manager);
				fEntity = text;
				// The tool's options are given to the text before editing begins and before the
				// first drawing, so both already use them.
				_FreshAttributes();
				_BoundsFrame(true);
				text->beginEdit(&point);
				RedrawObject(false);
				return true;
			}
			QVVectorText* text = dynamic_cast<QVVectorText*>(fEntity);
			// A press away from the text ends its creation instead of moving the insertion point.
			if (text == nullptr || !fEntity->hitAtTol(&point, kTolerance)) {
				EndCreation();
				return false;
			}
			text->setInsertPoint(&point);
			_ShowTextSelection();
			return true;
		}
		default:
			break;
	}
	// MouseDown() turns away a press while one of these shapes exists, so the assignments below do
	// not overwrite a shape.
	switch (fKind) {
		case QV_VECTOR_LINE:
			// A line is a polyline of which the box code uses points 0 and 1 as the ends.
			fEntity = new QVVectorPolyline(&point, ID(), manager);
			break;
		case QV_VECTOR_RECTANGLE:
			fEntity = new QVVectorRectangle(&point, ID(), manager);
			break;
		case QV_VECTOR_ELLIPSE:
			fEntity = new QVVectorEllipse(&point, ID(), manager);
			break;
		case QV_VECTOR_ARC:
			fEntity = new QVVectorArc(&point, ID(), manager);
			break;
		case QV_VECTOR_FREEHAND:
			fEntity = new QVVectorFreeHand(&point, ID(), manager);
			break;
		case QV_VECTOR_ROUNDRECT:
			fEntity = new QVVectorRoundRect(&point, ID(), manager);
			break;
		default:
			return true;
	}
	_FreshAttributes();
	_BoundsFrame(true);
	return true;
}


bool
QVRasterLayer::_LocalPress(Pt point)
{
	if (fEntity == nullptr)
		return true;
	const bool pathOfText = fKind == QV_VECTOR_TEXT_BEZIER && control_held();
	if (is_open_path(fKind) || pathOfText) {
		_PartSelection(&point);
		// State 2 is what lets MouseHold() and MouseUp() pass the pointer on to the shape's
		// draggingTo().
		fDragState = 2;
		fEntity->beginModification_atPoint_withTol(2, &point, kTolerance);
		InvalidateSelection(fLastFrame, true, nullptr);
		return true;
	}
	if (fKind != QV_VECTOR_TEXT && fKind != QV_VECTOR_TEXT_BEZIER)
		return true;
	// A press outside the text ends the local editing, and the false result keeps MouseDown() from
	// recording a press that belongs to no edit.
	if (!fEntity->hitAtTol(&point, kTolerance)) {
		EndCreation();
		return false;
	}
	if (fKind == QV_VECTOR_TEXT) {
		QVVectorText* text = dynamic_cast<QVVectorText*>(fEntity);
		if (text != nullptr)
			text->setInsertPoint(&point);
	} else {
		QVVectorTextBezier* text = dynamic_cast<QVVectorTextBezier*>(fEntity);
		if (text != nullptr) {
			// An empty text on a path has no glyph to place the insertion point by, so editing is
			// started at the point instead.
			if (text->string() == nullptr || text->string()[0] == '\0')
				text->beginEdit(&point);
			else
				text->setInsertPoint(cur_sketcher, &point);
		}
	}
	// The first press after entering local editing draws the whole object; later ones only refresh
	// the selection, as the glyphs have not changed.
	if (fTextRedraw) {
		RedrawObject(false);
		fTextRedraw = false;
	} else
		_ShowTextSelection();
	return true;
}


bool
QVRasterLayer::MouseDown(Pt point, uint32 buttons, uint32 clicks, int32 tool)
{
	// Stored before anything else, because _PartSelection() reads it during this press and
	// MouseUp() reads it at the release.
	fClicks = clicks;
	// The rasteriser is shared by all vector objects, so it is pointed at this object's bitmap
	// before any text or drawing call uses it.
	cur_sketcher.SetBuffer(&fBitmap);
	bool result = true;
	switch (ObjectMode(-1)) {
		case QV_OBJECT_CREATING:
			// The one-drag kinds make their shape at the press and end it at
			// the release: a second press while the layer holds its shape is
			// ignored, so that the shape being drawn is not lost.
			if (fEntity != nullptr && fKind != QV_VECTOR_POLYLINE
				&& fKind != QV_VECTOR_BEZIER && fKind != QV_VECTOR_TEXT
				&& fKind != QV_VECTOR_TEXT_BEZIER) {
				return true;
			}
			if (!_CreationPress(point, clicks))
				return false;
			break;
		case QV_OBJECT_SELECTED:
			// A selected line is edited by its own end points; for the other kinds the object
			// layer works on the box.
			if (fKind != QV_VECTOR_LINE) {
				result = QVObjectLayer::MouseDown(point, buttons, clicks, tool);
				break;
			}
			if (fEntity != nullptr) {
				_PartSelection(&point);
				fEntity->beginModification_atPoint_withTol(2, &point,
					kTolerance);
				InvalidateSelection(Frame(), true, nullptr);
			}
			break;
		case QV_OBJECT_LOCAL:
			if (!_LocalPress(point))
				return false;
			break;
		default:
			result = QVObjectLayer::MouseDown(point, buttons, clicks, tool);
			break;
	}
	// Reached only when the press was accepted. fDownPoint then serves as the fixed corner of a
	// drag and fLastPoint as the reference for detecting movement.
	fMouseDown = 1;
	fDownPoint = point;
	fLastPoint = point;
	return result;
}


bool
QVRasterLayer::MouseHold(Pt point, uint32 buttons, int32 tool)
{
	cur_sketcher.SetBuffer(&fBitmap);
	bool result = true;
	if (buttons != 0 && !same(point, fLastPoint) && !IsLocked()) {
		// The path kinds also follow a drag without a recorded press; the others, made or selected
		// by one drag, need it.
		if (fKind != QV_VECTOR_BEZIER && fKind != QV_VECTOR_POLYLINE
			&& fKind != QV_VECTOR_TEXT_BEZIER && fMouseDown != 1) {
			return false;
		}
		switch (ObjectMode(-1)) {
			case QV_OBJECT_CREATING:
				if (fEntity == nullptr)
					break;
				if (fKind == QV_VECTOR_TEXT) {
					QVVectorText* text = dynamic_cast<QVVectorText*>(fEntity);
					if (text != nullptr && fMouseDown == 1) {
						text->selectUpToPoint(&point);
						_ShowTextSelection();
					}
				} else if (fKind == QV_VECTOR_FREEHAND) {
					// A free-hand path keeps each point of the drag, and only the new step is
					// drawn rather than the whole shape.
					fEntity->addPoint(&point, shift_held());
					_DrawFreeHandStep();
				} else {
					// The moving end is kept off the press point's column or row: a press at (10,
					// 10) dragged to (10, 50) gives (11, 50).
					point = nudged(point, fDownPoint);
					fEntity->nextPoint(&point, shift_held());
					RedrawObject(false);
				}
				break;
			case QV_OBJECT_SELECTED:
			case QV_OBJECT_DISTORT:
				if (fKind == QV_VECTOR_LINE) {
					if (fEntity != nullptr) {
						fEntity->draggingTo(&point, option_held());
						// The line's box follows from its end points, so it is recomputed after
						// each drag step.
						ResetBoundingBox(true);
					}
				} else
					result = QVObjectLayer::MouseHold(point, buttons, tool);
				break;
			case QV_OBJECT_LOCAL:
			{
				if (fMouseDown != 1)
					return false;
				if (fEntity == nullptr)
					break;
				const bool control = control_held();
				if (is_open_path(fKind)
					|| (fKind == QV_VECTOR_TEXT_BEZIER && control)) {
					if (fDragState == 2)
						fEntity->draggingTo(&point, option_held());
					RedrawObject(false);
				} else if (fKind == QV_VECTOR_TEXT) {
					QVVectorText* text = dynamic_cast<QVVectorText*>(fEntity);
					if (text != nullptr) {
						text->selectUpToPoint(&point);
						_ShowTextSelection();
					}
				} else if (fKind == QV_VECTOR_TEXT_BEZIER) {
					QVVectorTextBezier* text
						= dynamic_cast<QVVectorTextBezier*>(fEntity);
					if (text != nullptr) {
						text->selectUpToPoint(cur_sketcher, &point);
						_ShowTextSelection();
					}
				}
				break;
			}
			default:
				result = QVObjectLayer::MouseHold(point, buttons, tool);
				break;
		}
	}
	// In creation this may be the nudged point rather than the pointer's position: in the drag
	// from (10, 10) to (10, 50) it holds (11, 50).
	fLastPoint = point;
	return result;
}


bool
QVRasterLayer::MouseMoved(Pt point, uint32 buttons, int32 tool)
{
	// Movement with a button held belongs to MouseHold(), so only a free, unlocked move to a new
	// place is handled below.
	if (buttons != 0 || same(point, fLastPoint) || IsLocked())
		return QVObjectLayer::MouseMoved(point, buttons, tool);
	cur_sketcher.SetBuffer(&fBitmap);
	const bool clickByClick = fKind == QV_VECTOR_BEZIER
		|| fKind == QV_VECTOR_POLYLINE || fKind == QV_VECTOR_TEXT_BEZIER;
	switch (ObjectMode(-1)) {
		case QV_OBJECT_CREATING:
			if (clickByClick && fEntity != nullptr) {
				// Between presses, the next point of the path follows the pointer as a preview;
				// the press or release that adds a point fixes it. fLastPoint is not updated here,
				// so it still holds the last press or drag point.
				fEntity->nextPoint(&point, shift_held());
				fEntity->endSelect();
				RedrawObject(false);
			}
			QVObjectLayer::MouseMoved(point, buttons, tool);
			return true;
		case QV_OBJECT_LOCAL:
			if (clickByClick && fEntity != nullptr) {
				SetCursor(fEntity->onKnob(&point, kTolerance)
					? QV_CURSOR_CROSSHAIR : QV_CURSOR_TOOL);
			}
			return true;
		default:
			QVObjectLayer::MouseMoved(point, buttons, tool);
			return true;
	}
}


bool
QVRasterLayer::MouseUp(Pt point, int32 tool)
{
	cur_sketcher.SetBuffer(&fBitmap);
	bool result = true;
	const qv_object_mode mode = ObjectMode(-1);
	if (mode == QV_OBJECT_CREATING) {
		// Tested before the null check, since EndCreation() accepts a missing shape and the double
		// click must report the end either way.
		if (fKind == QV_VECTOR_POLYLINE && fClicks >= 2) {
			EndCreation();
			return false;
		}
		if (fEntity == nullptr)
			return true;
		switch (fKind) {
			case QV_VECTOR_TEXT:
			{
				QVVectorText* text = dynamic_cast<QVVectorText*>(fEntity);
				if (text == nullptr)
					break;
				// Two clicks select a word and three the whole text; any other count ends a
				// selection made by dragging.
				if (fClicks == 2)
					text->selectWordAtPoint(&point);
				else if (fClicks == 3)
					text->selectAll();
				else
					text->selectUpToPoint(&point);
				_ShowTextSelection();
				break;
			}
			case QV_VECTOR_LINE:
			case QV_VECTOR_RECTANGLE:
			case QV_VECTOR_ELLIPSE:
			case QV_VECTOR_ARC:
			case QV_VECTOR_FREEHAND:
			case QV_VECTOR_ROUNDRECT:
				// Without a drag, fLastPoint is the press point, so a click at (20, 20) adds (21,
				// 20). EndCreation() may still delete the shape if its own test rejects it.
				point = nudged(point, fLastPoint);
				fEntity->addPoint(&point, shift_held());
				EndCreation();
				return false;
			case QV_VECTOR_BEZIER:
			case QV_VECTOR_TEXT_BEZIER:
				if (fClicks >= 2) {
					// If the pointer moved during the double click, the release adds no point.
					if (!same(point, fLastPoint))
						break;
					point += Pt(2.0, 2.0);
					fEntity->addPoint(&point, 0);
				} else {
					// A click without a drag would put the added point on top of the pressed one,
					// so it is moved by 2 each way: (30, 30) becomes (32, 32).
					if (same(point, fLastPoint))
						point += Pt(2.0, 2.0);
					fEntity->addPoint(&point, shift_held());
				}
				fEntity->endSelect();
				RedrawObject(false);
				break;
			default:
				break;
		}
		return result;
	}
	if (mode == QV_OBJECT_SELECTED || mode == QV_OBJECT_DISTORT) {
		if (fKind == QV_VECTOR_LINE) {
			if (fEntity != nullptr) {
				fEntity->draggingTo(&point, option_held());
				ResetBoundingBox(true);
			}
		} else
			result = QVObjectLayer::MouseUp(point, tool);
		// The font sizes are read after the release has been applied and are then forwarded, so
		// that the receiver gets the values the shape has now. This runs for every kind that has a
		// shape.
		if (fEntity != nullptr) {
			attributes record[2];
			qv_init_attributes(record);
			fEntity->getAttributes(record);
			QVMessage sizes('fTHK');
			sizes.AddFloat("FontSize1", float(record[0].size_h));
			sizes.AddFloat("FontSize2", float(record[0].size_v));
			ForwardMessage(this, &sizes);
		}
		return result;
	}
	if (mode == QV_OBJECT_LOCAL) {
		if (fEntity == nullptr)
			return result;
		const bool control = control_held();
		if (is_open_path(fKind)
			|| (fKind == QV_VECTOR_TEXT_BEZIER && control)) {
			if (fDragState == 2)
				fEntity->draggingTo(&point, option_held());
			else
				fDragState = 0;
			RedrawObject(true);
		} else if (fKind == QV_VECTOR_TEXT) {
			QVVectorText* text = dynamic_cast<QVVectorText*>(fEntity);
			if (text != nullptr) {
				if (fClicks == 2)
					text->selectWordAtPoint(&point);
				else if (fClicks == 3)
					text->selectAll();
				else
					text->selectUpToPoint(&point);
				_ShowTextSelection();
			}
		} else if (fKind == QV_VECTOR_TEXT_BEZIER) {
			QVVectorTextBezier* text
				= dynamic_cast<QVVectorTextBezier*>(fEntity);
			if (text != nullptr) {
				// The click counts mean the same as for a plain text, but the text on a path needs
				// the rasteriser for these calls, which is why its buffer is set at the top.
				if (fClicks == 2)
					text->selectWordAtPoint(cur_sketcher, &point);
				else if (fClicks == 3)
					text->selectAll(cur_sketcher);
				else
					text->selectUpToPoint(cur_sketcher, &point);
				_ShowTextSelection();
			}
		}
		return result;
	}
	return QVObjectLayer::MouseUp(point, tool);
}


void
QVRasterLayer::MousePoint(Pt point, QVList<QVLayer*>* hits)
{
	// The lists are refreshed first, since the tests below compare the point with them and not
	// with the shape's own points.
	ResetKnobs();
	if (hits == nullptr || IsHidden())
		return;
	// A line is tested by its points and its stroke in every mode; the other kinds only in local
	// editing, and by the object layer otherwise.
	if (ObjectMode(-1) != QV_OBJECT_LOCAL && fKind != QV_VECTOR_LINE) {
		QVObjectLayer::MousePoint(point, hits);
		return;
	}
	auto near = [point](Pt q) {
		// A square test with open limits: for a knob at x = 10, a point at 13.9 is near and one at
		// 14 is not.
		return std::fabs(q.x - point.x) < 4.0 && std::fabs(q.y - point.y) < 4.0;
	};
	// Each hit returns at once, so this part adds the layer to the list no more than once.
	for (int32 i = 0; i < fKnobs.CountItems(); i++) {
		if (near(fKnobs.ItemAt(i))) {
			hits->AddItem(this);
			return;
		}
	}
	for (int32 i = 0; i < fHandles.CountItems(); i++) {
		if (near(fHandles.ItemAt(i))) {
			hits->AddItem(this);
			return;
		}
	}
	// The shape itself comes last; knobs and handles are tried before it because a tangent handle
	// can lie away from the curve.
	if (fEntity != nullptr && fEntity->hitAtTol(&point, kTolerance))
		hits->AddItem(this);
}


void
QVRasterLayer::MouseRectangle(QVRect<double> rect, QVList<QVLayer*>* hits)
{
	QVObjectLayer::MouseRectangle(rect, hits);
}
