// The free-hand entity: ending the capture, drawing the path with bevel
// joins, and the preview of its newest segments while it is drawn.
#include "QVVectorFreeHand.h"

#include <algorithm>

#include "QVEnvelopColor.h"
#include "QVMessage.h"
#include "QVSketcher.h"

namespace {

typedef QVPoint<double> Pt;

void
include_point(QVRect<double>& r, const Pt& p)
{
	r.left = std::min(r.left, p.x);
	r.top = std::min(r.top, p.y);
	r.right = std::max(r.right, p.x);
	r.bottom = std::max(r.bottom, p.y);
}

}	// namespace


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


bool
QVVectorFreeHand::canDrawTail()
{
	if (fSegments.count < kTailVertices
		|| (fFillColorFlag != QV_PAINT_OFF && fFillColorFlag != QV_PAINT_NONE))
		return false;
	// A cap at the moving end would stay behind at every point: only a
	// flat end (butt, and the values that name no cap) is left as the
	// path goes on.
	if (fLastCap != QV_BUTT_CAP && fLastCap != QV_NO_CAP)
		return false;
	const seg_att* att = _FirstAtt();
	return att != nullptr && att->color_flag == QV_PAINT_COLOR
		&& att->color != nullptr && att->color->Value().A() == 255
		&& att->dash == nullptr;
}


void
QVVectorFreeHand::getTailBounds(QVRect<double>* out)
{
	// As getBounds widens the whole path's bounds: twice the width covers
	// the bevel joins; the pixel more, what a hairline touches beyond its
	// points.
	const double reach = 2 * _FirstWidth() + 1;
	for (int32 i = 0; i < kTailVertices - 1; i++) {
		const Pt p = _Turned(*_End(fSegments.count - 1 - i));
		if (i == 0)
			*out = QVRect<double>(p.x, p.y, p.x, p.y);
		else
			include_point(*out, p);
	}
	const Pt start = _Turned(*_Begin(fSegments.count - (kTailVertices - 1)));
	include_point(*out, start);
	out->InsetBy(-reach, -reach);
}


void
QVVectorFreeHand::drawTailIn(QVSketcher* sketcher)
{
	if (fSegments.count < kTailVertices)
		return;
	if (fBox.IsValid())
		include_point(fBox, *_End(fSegments.count - 1));
	else
		resetBox();
	DrawPaint paint;
	_SetUpPaint(sketcher, paint);
	_SetLineModeAndAntg(sketcher, false, QV_BUTT_CAP, QV_BUTT_CAP);
	sketcher->SetClosed(false);
	QVList<Pt> list((Pt()));
	const int32 first = fSegments.count - (kTailVertices - 1);
	list.AddItem(_Turned(*_Begin(first)));
	for (int32 i = first; i < fSegments.count; i++)
		list.AddItem(_Turned(*_End(i)));
	sketcher->DrawPolygon(list);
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
