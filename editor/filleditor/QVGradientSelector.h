// The gradient type selector, a row of nine buttons each showing a small
// rendering of its gradient shape, exactly one selected; and the gradient
// show, a framed well that draws a raster handed to it.
#ifndef QV_GRADIENT_SELECTOR_H
#define QV_GRADIENT_SELECTOR_H

#include "QVControl.h"
#include "QVGradientContainer.h"

class QVRaster;

class GradientTypeButton : public QVControl {
public:
	explicit GradientTypeButton(int32 type);
	~GradientTypeButton() override;

	void RenderSetup(bool refresh) override;
	void Draw(QVRect<int32> update) override;
	bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
	QVPoint<int32> MinSize() override;
	QVPoint<int32> MaxSize() override;

	// Sets the flag and the pressed look; does not redraw.
	void SetSelected(bool selected);
	bool Selected() const { return fSelected; }
	QVRaster* BitmapNorm() const { return fNormal; }
	QVRaster* BitmapSele() const { return fSelectedImage; }

private:
	QVRaster* fNormal;
	QVRaster* fSelectedImage;
	bool fSelected;
};

class QVGradientSelector : public QVControl {
public:
	enum { kTypeCount = 9 };

	QVGradientSelector();
	~QVGradientSelector() override;

	void MessageReceived(BMessage* message) override;

	GradientType Value() const { return fValue; }
	GradientType OldValue() const { return fOldValue; }
	// With `notify`, sends its message first; then selects the type.
	void SetValue(GradientType type, bool notify);
	GradientTypeButton* Button(int32 index) const { return fButtons[index]; }

private:
	GradientTypeButton* fButtons[kTypeCount];
	GradientType fValue;
	GradientType fOldValue;
};

class QVGradientShow : public QVControl {
public:
	QVGradientShow();
	~QVGradientShow() override;

	void Draw(QVRect<int32> update) override;

	// Remembers and draws the raster, only while the well is shown; the
	// caller keeps the raster.
	void SetBitmap(QVRaster* raster);
	QVRaster* Raster() const { return fRaster; }
	// Forgets the raster, shown or not, before its owner frees it: a hidden
	// well keeps the raster it last drew and would draw it again when shown.
	void Forget() { fRaster = nullptr; }

private:
	QVRaster* fRaster;
};

#endif
