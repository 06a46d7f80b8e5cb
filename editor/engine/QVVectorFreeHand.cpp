// The free-hand entity: ending the capture and drawing the path with bevel
// joins.
#include "QVVectorFreeHand.h"

#include "QVMessage.h"


QVVectorFreeHand::QVVectorFreeHand()
	: QVVectorPath()
{
}


QVVectorFreeHand::QVVectorFreeHand(QVMessage* archive, int32 id,
	QVEnvelopManager* manager)
	: QVVectorPath(archive, id, manager)
{
}


QVVectorFreeHand::QVVectorFreeHand(QVPoint<double>* first, int32 id,
	QVEnvelopManager* manager)
	: QVVectorPath(first, id, manager)
{
}


QVVectorEntity*
QVVectorFreeHand::endCreationWithTol(double tol)
{
	if (fSegments.count <= 1)
		return nullptr;
	QVVectorEntity::endCreationWithTol(tol);
	if (fSegments.count > 2)
		closeAtTol(tol);
	else
		fFillColorFlag = QV_PAINT_NONE;
	return this;
}


void
QVVectorFreeHand::drawIn(QVSketcher* sketcher, bool final)
{
	if (fSegments.count < 1)
		return;
	DrawPaint paint;
	_SetUpPaint(sketcher, paint);
	_SetLineModeAndAntg(sketcher, final, qv_cap_mode(fFirstCap),
		qv_cap_mode(fLastCap));
	sketcher->SetClosed(false);
	if (fSegments.count == 1) {
		_DrawLine(sketcher);
		return;
	}
	sketcher->DrawPolygon(_PolygonList(sketcher, false));
}


QVVectorEntity*
QVVectorFreeHand::copy()
{
	return _CopyAs<QVVectorFreeHand>();
}


int
QVVectorFreeHand::Type()
{
	return QV_ENTITY_FREEHAND;
}


void
QVVectorFreeHand::ArchiveIn(QVMessage* archive)
{
	QVVectorEntity::ArchiveIn(archive);
	archive->ReplaceInt32("object_type", QV_ENTITY_FREEHAND);
}
