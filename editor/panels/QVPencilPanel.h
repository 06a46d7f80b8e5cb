// A settings gadget for the pencil brush: a live preview (one stamp of a
// black brush over a grey checkerboard) beside sliders, choices and a check
// box bound by name to the shared values "QVPencilBrush...". Every change
// re-renders the preview. No window of the editor holds it; the panels'
// demo shows it.
#ifndef QV_PENCIL_PANEL_H
#define QV_PENCIL_PANEL_H

#include "QVControl.h"

class BBitmap;
class QVCheckBox;
class QVCycle;
class QVPencilBrushRenderer;
class QVStringSlider;

class QVPencilPanelPreview : public QVControl {
public:
	QVPencilPanelPreview();
	~QVPencilPanelPreview() override;

	void RenderSetup(bool refresh) override;
	void Draw(QVRect<int32> update) override;
	bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
		override;
	bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag)
		override;
	const char* GadgetType() override;
	QVPoint<int32> MinSize() override;
	QVPoint<int32> MaxSize() override;

	QVPencilBrushRenderer* Brush() const { return fBrush; }
	BBitmap* Bitmap() const { return fBitmap; }
	// Whether a drag would start at `point` after the last press.
	bool BeyondDragSlop(QVPoint<int32> point) const;

	// The code of the message a drag from the preview carries.
	static const uint32 kDragCode = 'FUCK';

private:
	QVPencilBrushRenderer* fBrush;
	BBitmap* fBitmap;
	float fPressX;
	float fPressY;
};

class QVPencilPanel : public QVControl {
public:
	QVPencilPanel();
	~QVPencilPanel() override;

	void MessageReceived(BMessage* message) override;
	// Reads the settings, rebuilds the preview's brush and renders it.
	void UpdatePreview();

	QVStringSlider* SizeSlider() const { return fSize; }
	QVStringSlider* RatioSlider() const { return fRatio; }
	QVStringSlider* HardnessSlider() const { return fHardness; }
	QVStringSlider* RotationSlider() const { return fRotation; }
	QVStringSlider* SpacingSlider() const { return fSpacing; }
	QVCheckBox* ContinuousBox() const { return fContinuous; }
	QVCycle* ShapeChoice() const { return fShape; }
	QVCycle* ModeChoice() const { return fMode; }
	QVPencilPanelPreview* Preview() const { return fPreview; }

private:
	QVStringSlider* fSize;
	QVStringSlider* fRatio;
	QVStringSlider* fHardness;
	QVStringSlider* fRotation;
	QVStringSlider* fPressure;
	QVStringSlider* fSpacing;
	QVStringSlider* fGranulation;
	QVStringSlider* fRandomize;
	QVCheckBox* fContinuous;
	QVPencilPanelPreview* fPreview;
	QVCycle* fMode;
	QVCycle* fShape;
};

// Fills a 32-bit picture of `width` by `height` pixels with the preview's
// checkerboard of 4 by 4 squares (0x88888888 and 0xAAAAAAAA).
void qv_pencil_checkerboard(uint32* pixels, int32 width, int32 height,
	int32 pixelsPerRow);

#endif
