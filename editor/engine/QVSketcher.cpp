// The stroking engine's state, paint settings, drawing operations and the
// lifecycle of its result lists.
#include "QVSketcher.h"

#include "QVFontData.h"

namespace {

void
free_polygons(qv_polygon_list& list)
{
	// The lists hold plain pointers, so the polygons are deleted before the list forgets them.
	for (int32 i = 0; i < list.CountItems(); i++)
		delete list.ItemAt(i);
	list.MakeEmpty();
}

}	// namespace


QVSketcher::QVSketcher()
	:
	fFrame(1, 1, -1, -1),
	fWidth(-1.0),
	fWidthArray(nullptr),
	fJoinMode(QV_MITER_JOIN),
	fCapIn(QV_ROUND_CAP),
	fCapOut(QV_ROUND_CAP),
	fMiterLimit(10.0),
	fAntgMode(QV_ANTG_OFF),
	fStrokeStyle(QV_STYLE_COLOR),
	fFillStyle(QV_STYLE_COLOR),
	fStrokeColor(255, 255, 255, 255),
	fFillColor(255, 255, 255, 255),
	fStrokeDash(nullptr),
	fStrokePattern(nullptr),
	// Pattern opacities start opaque and angles at 0.
	fStrokePatternAlpha(255),
	fStrokePatternAngle(0),
	fFillPattern(nullptr),
	fFillPatternAlpha(255),
	fFillPatternAngle(0),
	fStrokeGradient(nullptr),
	fFillGradient(nullptr),
	fDisplay(QV_PREVIEW_FULL),
	fClosed(false),
	fFontData(nullptr),
	fPolygons(nullptr),
	currentPolygon(nullptr),
	fDashFlags(0),
	fOutlines(nullptr),
	fOutlineIns(nullptr),
	fOutlineOuts(nullptr),
	currentOutline(nullptr),
	currentIn(nullptr),
	currentOut(nullptr),
	fStringPath(new QVList<path_item>(path_item())),
	segLength(0),
	segDirX(0),
	segDirY(0),
	startWidth(0),
	endWidth(0),
	prevSlope(0),
	curSlope(0),
	pointCount(0),
	fFirstJoinPending(true),
	fClosingIndex(-1)
{
}


QVSketcher::~QVSketcher()
{
	// Only the result lists are freed. The font, dash, patterns, gradients and width array are
	// borrowed pointers and are left alone.
	ResetOutline();
	ResetPolygon();
	ResetStringPath();
}


void
QVSketcher::DrawChar(char, QVPoint<double>)
{
}


void
QVSketcher::DrawString(const char*, QVPoint<double>)
{
}


void
QVSketcher::DrawString(const char* text, QVPoint<double> where, int32 start)
{
	ResetPolygon();
	InitPolygon();
	// Without a font source (or text) the string has no glyphs.
	if (fFontData != nullptr && text != nullptr)
		fFontData->GetGlyphOutlines(fPolygons, text, where, start, fWidth);
	ResetOutline();
	ComputeOutline();
}


void
QVSketcher::SetFontData(QVFontData* font)
{
	fFontData = font;
}


void
QVSketcher::DrawLine(QVPoint<double> p1, QVPoint<double> p2)
{
	_DrawShapeBegin();
	SetLine(p1, p2);
	_DrawShapeEnd();
}


void
QVSketcher::DrawLine(double x0, double y0, double x1, double y1)
{
	DrawLine(QVPoint<double>(x0, y0), QVPoint<double>(x1, y1));
}


void
QVSketcher::DrawPolygon(QVList<QVPoint<double> > points)
{
	_DrawShapeBegin();
	SetPolygon(points);
	_DrawShapeEnd();
}


void
QVSketcher::DrawRect(QVList<QVPoint<double> > points)
{
	_DrawShapeBegin();
	SetRect(points);
	_DrawShapeEnd();
}


void
QVSketcher::DrawRoundRect(QVPoint<double> p1, QVPoint<double> p2,
	QVPoint<double> p3, QVPoint<double> p4, double rx, double ry)
{
	_DrawShapeBegin();
	SetRoundRect(p1, p2, p3, p4, rx, ry);
	_DrawShapeEnd();
}


void
QVSketcher::DrawEllipse(QVPoint<double> p1, QVPoint<double> p2,
	QVPoint<double> p3, QVPoint<double> p4)
{
	_DrawShapeBegin();
	SetEllipse(p1, p2, p3, p4);
	_DrawShapeEnd();
}


void
QVSketcher::DrawArc(QVPoint<double> p1, QVPoint<double> p2,
	QVPoint<double> p3)
{
	_DrawShapeBegin();
	SetArc(p1, p2, p3);
	// Does the steps of _DrawShapeEnd by hand so that the centre can be taken off between them.
	// The list added here is the one changed below: with five points, last is 4 and the outline is
	// computed from points 0 to 3.
	fPolygons.AddItem(currentPolygon);
	ResetOutline();
	// The pie ends with the centre: the stroke follows the curve only, the
	// fill keeps the whole pie.
	int32 last = currentPolygon->CountItems() - 1;
	QVPoint<double> center = currentPolygon->RemoveItem(last);
	ComputeOutline();
	if (last >= 0)
		currentPolygon->AddItem(center);
}


void
QVSketcher::DrawBezier(QVList<QVPoint<double> > points)
{
	_DrawShapeBegin();
	SetBezier(points);
	_DrawShapeEnd();
}


void
QVSketcher::SetFrame(QVRect<int32> frame)
{
	fFrame = frame;
}


void
QVSketcher::SetOverlapStroke(bool)
{
}


bool
QVSketcher::OverlapStroke() const
{
	return true;
}


void
QVSketcher::_DrawShapeBegin()
{
	ResetPolygon();
	InitPolygon();
}


void
QVSketcher::_DrawShapeEnd()
{
	// From here the polygon is owned through fPolygons, while currentPolygon still points to it
	// for the outline computation.
	fPolygons.AddItem(currentPolygon);
	ResetOutline();
	ComputeOutline();
}


void
QVSketcher::SetWidth(double width)
{
	// A width of 0.5 becomes 1.00001, as does 3.0 in wireframe display. The display mode is read
	// now, so changing it later does not alter a width already set.
	if (width > 1.0 && fDisplay != QV_PREVIEW_WIREFRAME)
		fWidth = width;
	else
		fWidth = 1.00001;
	fWidthArray = nullptr;
}


void
QVSketcher::SetWidthArray(QVList<double>* widths)
{
	// The list is kept by pointer and must outlive its use here. The widths 2, 5 and 3 give fWidth
	// 5; a null or empty list leaves -1.0, and the minimum of SetWidth is not applied.
	fWidthArray = widths;
	fWidth = -1.0;
	if (widths == nullptr)
		return;
	for (int32 i = 0; i < widths->CountItems(); i++) {
		double w = widths->ItemAt(i);
		if (w > fWidth)
			fWidth = w;
	}
}


void
QVSketcher::SetLineMode(qv_cap_mode start, qv_cap_mode end,
	qv_join_mode join, double miterLimit)
{
	fCapIn = start;
	fCapOut = end;
	fJoinMode = join;
	fMiterLimit = miterLimit;
}


void
QVSketcher::ResetOutline()
{
	free_polygons(fOutlines);
	free_polygons(fOutlineIns);
	free_polygons(fOutlineOuts);
	// These pointers may refer to polygons just deleted, so they must not survive the lists.
	currentOutline = nullptr;
	currentIn = nullptr;
	currentOut = nullptr;
}


void
QVSketcher::ResetPolygon()
{
	// A current polygon not yet in fPolygons has no other owner and is deleted here; one in the
	// list is deleted with it. The test must come before the list is emptied, or a listed polygon
	// would not be found and would be deleted twice.
	if (currentPolygon != nullptr && fPolygons.IndexOf(currentPolygon) < 0)
		delete currentPolygon;
	free_polygons(fPolygons);
	currentPolygon = nullptr;
}


void
QVSketcher::InitPolygon()
{
	// A polygon already in fPolygons stays there as a result, so repeated calls can start further
	// polygons without losing finished ones.
	if (currentPolygon != nullptr && fPolygons.IndexOf(currentPolygon) < 0)
		delete currentPolygon;
	currentPolygon = new qv_point_list(QVPoint<double>());
}


void
QVSketcher::InitStringPath()
{
	delete fStringPath;
	fStringPath = new QVList<path_item>(path_item());
}


void
QVSketcher::ResetStringPath()
{
	delete fStringPath;
	// With the pointer null, another reset or the destructor deletes nothing twice. StringPath()
	// returns null until InitStringPath makes a new list.
	fStringPath = nullptr;
}
