// A sketcher that draws nothing and records every drawing call with the
// whole paint set-up in force at that moment (styles, colours, patterns and
// their anchoring, gradients, width, caps, join, miter limit, dash,
// closing, anti-aliasing, display), so the entities' paint set-up can be
// checked without pixels.
#ifndef SPY_SKETCHER_H
#define SPY_SKETCHER_H

#include <string>
#include <vector>

#include "QVGradientBuffer.h"
#include "QVSketcher.h"

struct SketchCall {
	std::string op;
	std::vector<QVPoint<double> > points;
	double rx = 0;
	double ry = 0;

	style_mode strokeStyle;
	style_mode fillStyle;
	qv_color strokeColor;
	qv_color fillColor;
	QVPattern* strokePattern;
	uint8 strokePatternAlpha;
	double strokePatternAngle;
	QVPoint<double> strokePatternCenter;
	QVPoint<double> strokePatternRefPoint;
	QVPattern* fillPattern;
	uint8 fillPatternAlpha;
	double fillPatternAngle;
	QVPoint<double> fillPatternCenter;
	QVPoint<double> fillPatternRefPoint;
	bool strokeGradient;
	bool fillGradient;
	// Start and end of the gradients, read while they exist.
	QVPoint<double> strokeGradientStart, strokeGradientEnd;
	QVPoint<double> fillGradientStart, fillGradientEnd;
	double width;
	QVDash* dash;
	qv_cap_mode capIn;
	qv_cap_mode capOut;
	qv_join_mode join;
	double miterLimit;
	bool closed;
	antg_mode antg;
	qv_object_preview display;
	std::string text;
	int32 start = 0;
};

class SpySketcher : public QVSketcher {
public:
	std::vector<SketchCall> calls;

	void DrawLine(QVPoint<double> p1, QVPoint<double> p2) override
		{ _Record("DrawLine", { p1, p2 }); }
	void DrawLine(double x0, double y0, double x1, double y1) override
		{ _Record("DrawLine", { QVPoint<double>(x0, y0),
			QVPoint<double>(x1, y1) }); }
	void DrawPolygon(QVList<QVPoint<double> > points) override
		{ _Record("DrawPolygon", _Vector(points)); }
	void DrawRect(QVList<QVPoint<double> > points) override
		{ _Record("DrawRect", _Vector(points)); }
	void DrawRoundRect(QVPoint<double> p1, QVPoint<double> p2,
		QVPoint<double> p3, QVPoint<double> p4, double rx, double ry) override
	{
		_Record("DrawRoundRect", { p1, p2, p3, p4 });
		calls.back().rx = rx;
		calls.back().ry = ry;
	}
	void DrawEllipse(QVPoint<double> p1, QVPoint<double> p2,
		QVPoint<double> p3, QVPoint<double> p4) override
		{ _Record("DrawEllipse", { p1, p2, p3, p4 }); }
	void DrawArc(QVPoint<double> p1, QVPoint<double> p2, QVPoint<double> p3)
		override
		{ _Record("DrawArc", { p1, p2, p3 }); }
	void DrawBezier(QVList<QVPoint<double> > points) override
		{ _Record("DrawBezier", _Vector(points)); }
	// Text at a point: the origin, the text and the first index drawn.
	void DrawString(const char* text, QVPoint<double> where, int32 start)
		override
	{
		_Record("DrawString", { where });
		calls.back().text = text != nullptr ? text : "";
		calls.back().start = start;
	}
	// Text along a path: the control points; the string path is filled as
	// the engine does, so that placements can be read back.
	void DrawString(char* text, QVList<QVPoint<double> > path, double offset)
		override
	{
		_Record("DrawStringPath", _Vector(path));
		calls.back().text = text != nullptr ? text : "";
		ResetPolygon();
		InitPolygon();
		SetBezier(path);
		InitStringPath();
		_ComputeStringPath(text, offset);
		ResetPolygon();
		InitPolygon();
	}

	const SketchCall& Last() const { return calls.back(); }

private:
	static std::vector<QVPoint<double> > _Vector(
		const QVList<QVPoint<double> >& list)
	{
		std::vector<QVPoint<double> > out;
		for (int32 i = 0; i < list.CountItems(); i++)
			out.push_back(list.ItemAt(i));
		return out;
	}

	void _Record(const char* op, std::vector<QVPoint<double> > points)
	{
		SketchCall c;
		c.op = op;
		c.points = points;
		c.strokeStyle = StrokeStyle();
		c.fillStyle = FillStyle();
		c.strokeColor = StrokeColor();
		c.fillColor = FillColor();
		c.strokePattern = StrokePattern();
		c.strokePatternAlpha = StrokePatternAlpha();
		c.strokePatternAngle = StrokePatternAngle();
		c.strokePatternCenter = StrokePatternCenter();
		c.strokePatternRefPoint = StrokePatternRefPoint();
		c.fillPattern = FillPattern();
		c.fillPatternAlpha = FillPatternAlpha();
		c.fillPatternAngle = FillPatternAngle();
		c.fillPatternCenter = FillPatternCenter();
		c.fillPatternRefPoint = FillPatternRefPoint();
		c.strokeGradient = StrokeStyle() == QV_STYLE_GRADIENT
			&& StrokeGradient() != nullptr;
		c.fillGradient = FillStyle() == QV_STYLE_GRADIENT
			&& FillGradient() != nullptr;
		if (c.strokeGradient) {
			c.strokeGradientStart = QVPoint<double>(StrokeGradient()->GetSx(),
				StrokeGradient()->GetSy());
			c.strokeGradientEnd = QVPoint<double>(StrokeGradient()->GetEx(),
				StrokeGradient()->GetEy());
		}
		if (c.fillGradient) {
			c.fillGradientStart = QVPoint<double>(FillGradient()->GetSx(),
				FillGradient()->GetSy());
			c.fillGradientEnd = QVPoint<double>(FillGradient()->GetEx(),
				FillGradient()->GetEy());
		}
		c.width = Width();
		c.dash = StrokeDash();
		c.capIn = LineCapInMode();
		c.capOut = LineCapOutMode();
		c.join = LineJoinMode();
		c.miterLimit = LineMiterLimit();
		c.closed = Closed();
		c.antg = AntgMode();
		c.display = Display();
		calls.push_back(c);
	}
};

#endif
