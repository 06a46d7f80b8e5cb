// The drawing tools' containers.
#include "QVToolContainers.h"

#include "QVPaintLayer.h"
#include "QVRasterLayer.h"
#include "QVToolState.h"

namespace {

// The brush tool makes brush strokes rather than vector objects.
const int32 kBrushStroke = -1;

}	// namespace


// The tools below differ only in the values they pass here. The creation control is made at once,
// so the maker should be registered before any container is built; without one the pointer stays
// null and GetCreationOptionControl tries again.
QVDrawingToolContainer::QVDrawingToolContainer(const char* className,
	const char* type, QVOptionControlKind control, int32 vectorKind,
	int32 iconCell)
	:
	fClassName(className),
	fControlKind(control),
	fVectorKind(vectorKind),
	fIconCell(iconCell),
	fCreationControl(QVOptionControlFactory::Make(control))
{
	SetType(type);
}


QVDrawingToolContainer::~QVDrawingToolContainer()
{
	// The inspector only ever takes the control out of its layout, so it is
	// still this container's.
	delete fCreationControl;
}


QVObjectLayer*
QVDrawingToolContainer::GetNewObjectLayer(int32 number, const char* name)
{
	// kBrushStroke is a marker of this file, not a vector kind, so it is sorted out before
	// fVectorKind reaches a QVRasterLayer.
	if (fVectorKind == kBrushStroke)
		return _Checked(new QVPaintLayer(number, name, 0));
	return _Checked(new QVRasterLayer(number, name, fVectorKind));
}


QVObjectLayer*
QVDrawingToolContainer::GetNewObjectLayer(QVMessage* archive,
	QVEnvelopManager* envelopes)
{
	// The layer constructors below get the archive without a further check, so null is answered
	// here with no layer.
	if (archive == nullptr)
		return nullptr;
	// A brush stroke holds no animated values of its own to register.
	if (fVectorKind == kBrushStroke)
		return _Checked(new QVPaintLayer(archive));
	return _Checked(new QVRasterLayer(archive, envelopes));
}


QVOptionControl*
QVDrawingToolContainer::GetCreationOptionControl()
{
	// Catches up when no maker was there at construction. Once a control exists, the same pointer
	// is returned at every call; it stays the container's, and the destructor deletes it, so
	// callers must not.
	if (fCreationControl == nullptr)
		fCreationControl = QVOptionControlFactory::Make(fControlKind);
	return fCreationControl;
}


QVOptionControl*
QVDrawingToolContainer::GetNewOptionControl()
{
	// Leaves fCreationControl alone: each call asks the factory again, and the result belongs to
	// the caller.
	return QVOptionControlFactory::Make(fControlKind);
}


int32
QVDrawingToolContainer::GetBehavior()
{
	// The drawing tools share group 2, in place of the base's 5 for no group.
	return 2;
}


const void*
QVDrawingToolContainer::GetIcon(bool on)
{
	// Cell fIconCell of the dispatcher's strips, through the tool set.
	return qv_toolstate != nullptr ? qv_toolstate->IconCell(fIconCell, on)
		: nullptr;
}


QVObjectLayer*
QVDrawingToolContainer::_Checked(QVObjectLayer* layer) const
{
	return layer;
}


// The last argument is the icon's cell in the strips. The tools here take cells 4 to 13 in the
// order of their definitions, so a tool added between them needs a matching change in the strips.
QVToolContainerVFreeHand::QVToolContainerVFreeHand()
	:
	QVDrawingToolContainer("QVToolContainerVFreeHand", "Free Hand",
		QVOptionControlKind::kVectorFreeHand, QV_VECTOR_FREEHAND, 4)
{
}


// Passing kBrushStroke as the vector kind is what makes both GetNewObjectLayer methods build a
// QVPaintLayer; the other tools get a QVRasterLayer.
QVToolContainerBBrush::QVToolContainerBBrush()
	:
	QVDrawingToolContainer("QVToolContainerBBrush", "PaintBrush",
		QVOptionControlKind::kBitmapBrush, kBrushStroke, 5)
{
}


QVToolContainerVLine::QVToolContainerVLine()
	:
	QVDrawingToolContainer("QVToolContainerVLine", "Line",
		QVOptionControlKind::kVectorLine, QV_VECTOR_LINE, 6)
{
}


QVToolContainerVPolyLine::QVToolContainerVPolyLine()
	:
	QVDrawingToolContainer("QVToolContainerVPolyLine", "Polyline",
		QVOptionControlKind::kVectorPolyLine, QV_VECTOR_POLYLINE, 7)
{
}


QVToolContainerVBezier::QVToolContainerVBezier()
	:
	QVDrawingToolContainer("QVToolContainerVBezier", "Bezier",
		QVOptionControlKind::kVectorBezier, QV_VECTOR_BEZIER, 8)
{
}


QVToolContainerVText::QVToolContainerVText()
	:
	QVDrawingToolContainer("QVToolContainerVText", "Text",
		QVOptionControlKind::kVectorText, QV_VECTOR_TEXT, 9)
{
}


QVToolContainerVRectangle::QVToolContainerVRectangle()
	:
	QVDrawingToolContainer("QVToolContainerVRectangle", "Rectangle",
		QVOptionControlKind::kVectorRectangle, QV_VECTOR_RECTANGLE, 10)
{
}


QVToolContainerVRoundRectangle::QVToolContainerVRoundRectangle()
	:
	QVDrawingToolContainer("QVToolContainerVRoundRectangle", "Round Rectangle",
		QVOptionControlKind::kVectorRoundRect, QV_VECTOR_ROUNDRECT, 11)
{
}


// The class and its control say circle, but the type name and the vector kind are those of an
// ellipse. Code that looks the tool up by GetType must compare with "Ellipse".
QVToolContainerVCircle::QVToolContainerVCircle()
	:
	QVDrawingToolContainer("QVToolContainerVCircle", "Ellipse",
		QVOptionControlKind::kVectorCircle, QV_VECTOR_ELLIPSE, 12)
{
}


QVToolContainerVArc::QVToolContainerVArc()
	:
	QVDrawingToolContainer("QVToolContainerVArc", "Arc",
		QVOptionControlKind::kVectorArc, QV_VECTOR_ARC, 13)
{
}
