// The polyline entity: ending the drawing and drawing the path.
#include "QVVectorPolyline.h"

#include "QVGradientContainer.h"
#include "QVMessage.h"


// Finishes and paints a path of straight segments, leaving its points, selection and hit tests to
// the base class. Ending the drawing decides whether the path keeps its fill and whether it may
// close; drawing then treats a lone segment as a line and anything longer as a polygon.
QVVectorPolyline::QVVectorPolyline()
	: QVVectorPath()
{
}


QVVectorPolyline::QVVectorPolyline(QVMessage* archive, int32 id,
	QVEnvelopManager* manager)
	: QVVectorPath(archive, id, manager)
{
}


QVVectorPolyline::QVVectorPolyline(QVPoint<double>* first, int32 id,
	QVEnvelopManager* manager)
	: QVVectorPath(first, id, manager)
{
}


QVVectorEntity*
QVVectorPolyline::endCreationWithTol(double tol)
{
	if (fSegments.count >= 2)
		QVVectorEntity::endCreationWithTol(tol);
	// Only a path of three or more segments is offered to closeAtTol; a shorter one loses its fill
	// instead.
	if (fSegments.count < 3)
		_RemoveFill();
	else
		closeAtTol(tol);
	return this;
}


void
QVVectorPolyline::drawIn(QVSketcher* sketcher, bool final)
{
	if (fSegments.count < 1)
		return;
	DrawPaint paint;
	seg_att* att = _FirstAtt();
	if (fSegments.count == 1 && att->color_flag == QV_PAINT_GRADIENT
		&& att->gradient != nullptr) {
		// A line's stroke gradient runs from its middle along the
		// gradient's own angle, without the global rotation.
		const QVPoint<double> a = *_Begin(0);
		// For a line from (0, 0) to (10, 0) the gradient starts at (5, 0) and ends where (10, 0)
		// lands after the turn, so it spans half the line.
		QVPoint<double> middle((a.x + _End(0)->x) / 2, (a.y + _End(0)->y) / 2);
		QVPoint<double> end = *_End(0);
		rotatePt(&end, att->gradient->Angle(), &middle);
		_SetUpPaint(sketcher, paint, &middle, &end);
	} else
		_SetUpPaint(sketcher, paint);
	_SetUpLineMode(sketcher, final);
	if (fSegments.count == 1) {
		// A single segment has no inside, so the fill set up above is switched off before the line
		// is drawn.
		sketcher->SetFillStyle(QV_STYLE_NONE);
		_DrawLine(sketcher);
		return;
	}
	sketcher->DrawPolygon(_PolygonList(sketcher, true));
}


QVVectorEntity*
QVVectorPolyline::copy()
{
	return _CopyAs<QVVectorPolyline>();
}


int
QVVectorPolyline::Type()
{
	return QV_ENTITY_POLYLINE;
}


void
QVVectorPolyline::ArchiveIn(QVMessage* archive)
{
	QVVectorEntity::ArchiveIn(archive);
	archive->ReplaceInt32("object_type", QV_ENTITY_POLYLINE);
}
