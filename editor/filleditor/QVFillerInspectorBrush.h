// The brush inspector of the fill editor: a colour inspector, sliders for
// the size, ratio, pressure and hardness of a pencil brush, the choice of
// its mode (how a stroke changes the pixels under it: paint, erase, burn,
// cycle the colours ...) and the brush catalog. It keeps its brush in step
// with the controls and invokes its message whenever the brush changes. QVBrushShow is a small well that
// shows a brush rendering.
#ifndef QV_FILLER_INSPECTOR_BRUSH_H
#define QV_FILLER_INSPECTOR_BRUSH_H

#include "QVBrushRenderer.h"
#include "QVControl.h"

class QVFillerCatalogBrush;
class QVCycle;
class QVFillerInspectorColor;
class QVRaster;
class QVStringSlider;

class QVFillerInspectorBrush : public QVControl {
public:
	// Codes of its gadgets: a colour or slider change, a catalog choice.
	enum { kChanged = 1, kCatalog = 2 };

	QVFillerInspectorBrush();
	~QVFillerInspectorBrush() override;

	void MessageReceived(BMessage* message) override;

	// Takes the brush and shows its values; sends nothing.
	void SetBrush(QVPencilBrushRenderer* brush);
	// The brush takes the controls' colour, size, ratio, pressure, hardness
	// and mode, and the spacing that follows from the size.
	void UpdateBrushFromGUI();
	QVPencilBrushRenderer* Brush() { return &fBrush; }

	QVFillerInspectorColor* ColorInspector() const { return fColor; }
	QVStringSlider* SizeSlider() const { return fSize; }
	QVStringSlider* RatioSlider() const { return fRatio; }
	QVStringSlider* PressureSlider() const { return fPressure; }
	QVStringSlider* HardnessSlider() const { return fHardness; }
	QVCycle* ModeChoice() const { return fMode; }
	QVFillerCatalogBrush* Catalog() const { return fCatalog; }

private:
	QVPencilBrushRenderer fBrush;
	QVFillerInspectorColor* fColor;
	QVStringSlider* fSize;
	QVStringSlider* fRatio;
	QVStringSlider* fPressure;
	QVStringSlider* fHardness;
	QVCycle* fMode;
	QVFillerCatalogBrush* fCatalog;
};

class QVBrushShow : public QVControl {
public:
	QVBrushShow();
	~QVBrushShow() override;

	void RenderSetup(bool refresh) override;
	void Draw(QVRect<int32> update) override;

	// The picture to show; the caller keeps it.
	void SetBitmap(QVRaster* picture) { fPicture = picture; }
	QVRaster* Bitmap() const { return fPicture; }

private:
	QVRaster* fPicture;
};

#endif
