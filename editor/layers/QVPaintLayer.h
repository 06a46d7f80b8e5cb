// The object one stroke of the brush tool makes: the points the mouse went
// through, replayed with a pencil brush into the object's own bitmap. While
// it is being created the mouse paints; afterwards the stroke moves as a
// whole (it is never scaled or turned) and a new brush replays it. A brush
// whose mode is not colour (erase, burn, cycle, smear, blur) paints nothing
// of its own: composition applies the stroke to what lies below it.
//
// Archive keys, after the object's: "Class" "PaintBrush", "QVPL:Render"
// (the brush's archive) and one "QVPL:Point" per point, in order. A point's
// index is its brush time, so a replay stamps as the painting did.
#ifndef QV_PAINT_LAYER_H
#define QV_PAINT_LAYER_H

#include <vector>

#include "QVBitmap.h"
#include "QVBrushRenderer.h"
#include "QVLayer.h"
#include "QVObjectLayer.h"

// (floor(x), floor(y)).
QVPoint<int32> RoundPoint(QVPoint<double> point);

class QVPaintLayer : public QVObjectLayer {
public:
	// For the brush tool: a 128-pixel soft black brush, then the tool's
	// brush when there is a tool set; being created. The last argument is
	// not used.
	QVPaintLayer(int32 id, const char* name, int32 unused);
	// Restores the brush and the points and replays the stroke.
	explicit QVPaintLayer(QVMessage* archive);
	~QVPaintLayer() override;

	void Archive(QVMessage* archive, bool deep) override;
	bool InheritsFrom(const char* className) override;
	QVObjectLayer* DuplicateWithNewParameters(QVMessage* message) override;
	QVLayer* Replicate() override;
	const char* Type() override { return "PaintBrush"; }
	QVRect<int32> Frame() override;
	void ComposeLayer(QVBitmap* target, QVRect<int32> rect) override;
	void MessageReceived(QVMessage* message) override;
	void MousePoint(QVPoint<double> point, QVList<QVLayer*>* hits) override;
	bool MouseDown(QVPoint<double> point, uint32 buttons, uint32 clicks,
		int32 tool) override;
	bool MouseHold(QVPoint<double> point, uint32 buttons, int32 tool)
		override;
	bool MouseUp(QVPoint<double> point, int32 tool) override;
	QVBitmap* Bitmap() override { return &fBitmap; }
	void AskBoundingBox(QVPoint<double>& position, QVPoint<double>& leftTop,
		QVPoint<double>& rightTop, QVPoint<double>& rightBottom,
		QVPoint<double>& leftBottom, QVPoint<double>& rotationVector,
		double& rotation) override;
	void SuggestBoundingBox(QVPoint<double>& position,
		QVPoint<double>& leftTop, QVPoint<double>& rightTop,
		QVPoint<double>& rightBottom, QVPoint<double>& leftBottom,
		QVPoint<double>& rotationVector, double& rotation, bool redraw,
		bool frameSwitch) override;

	// The selected tool's brush, when there is a tool set.
	void LoadParameters();
	// The brush of the fill under "Stroke"; a message without one keeps
	// the brush.
	void Extract(QVMessage* message);
	// Adds "what" 1000 and "Stroke", a new fill holding the brush.
	void FillWithAttributes(QVMessage* message);
	// Takes the brush of the message and replays the stroke.
	void ExtractAttributes(QVMessage* message);
	// Replays the whole stroke into the own bitmap.
	void Redraw();

	QVPencilBrushRenderer* Brush() { return &fBrush; }
	const std::vector<QVPoint<double> >& Points() const { return fPoints; }

private:
	// Stamps point `index` of the stroke into `bitmap`.
	void _Stamp(QVBitmap* bitmap, int32 index, QVRect<int32>* changed);
	void _Invalidate(QVRect<int32> area);
	// Where the stroke shows: its own bitmap, and for a brush that is not
	// colour every pixel it stamps.
	QVRect<int32> _Extent();

	QVPencilBrushRenderer fBrush;
	QVBitmap fBitmap;
	QVPoint<int32> fLastStamp;
	QVPoint<double> fReferenceCenter;
	QVPoint<int32> fReferenceTopLeft;
	std::vector<QVPoint<double> > fPoints;
	QVRect<int32> fStrokeFrame = qv_empty_rect();
};

#endif
