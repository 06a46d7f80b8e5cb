// The gradient preview: the edited gradient rendered in its full shape in an
// 84 by 84 well, the gradient type selector, and a folding group of the
// shape parameters (offset; frequency, amplitude and stretch for the wave
// types; the angle of the gradient vector). It works on the preview buffer
// that the gradient composer makes and hands to it, and invokes its message
// after every change the user makes. A Control-click drags the gradient out
// as a file.
#ifndef QV_GRADIENT_PREVIEW_H
#define QV_GRADIENT_PREVIEW_H

#include <string>

#include "QVControl.h"

class QVGradientBufferPreview;
class QVGradientSelector;
class QVGradientShow;
class QVGroupExpander;
class QVRaster;
class QVStringSlider;

class QVGradientPreview : public QVControl {
public:
	// Codes of its gadgets and of its owner.
	enum {
		kShapeChanged = 2,
		kRebuild = 3,
		kVectorChanged = 4,
		kVectorFromPoints = 5,
		kTypeChanged = 6
	};

	QVGradientPreview();
	~QVGradientPreview() override;

	void MessageReceived(BMessage* message) override;
	void RenderSetup(bool refresh) override;
	void Draw(QVRect<int32> update) override;
	bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
	void MouseHold(QVPoint<int32> point, uint32 buttons) override;
	void MouseUp(QVPoint<int32> point) override;
	bool MessageDropped(BMessage* message, QVPoint<int32> point) override;

	// Takes the composer's buffer (null is ignored) and shows its values.
	void SetGradBuf(QVGradientBufferPreview* buffer);
	QVGradientBufferPreview* GetGradBuf() const { return fBuffer; }
	// Renders the buffer's picture again as it stands.
	void Build();
	// Shows the last rendered picture.
	void Drop();

	// Writes the buffer's gradient as the drag-out file and answers the
	// drag message 'DATA' naming it under "refs"; null when there is no
	// buffer or the file could not be written (nothing is dragged then).
	BMessage* MakeDragMessage();

	// The sliders and parameter rows.
	QVGradientSelector* Selector() const { return fSelector; }
	QVGradientShow* Well() const { return fWell; }
	QVGroupExpander* Expander() const { return fExpander; }
	QVStringSlider* Offset() const { return fOffset; }
	QVStringSlider* Frequency() const { return fFrequency; }
	QVStringSlider* Amplitude() const { return fAmplitude; }
	QVStringSlider* Stretch() const { return fStretch; }
	QVStringSlider* Angle() const { return fAngle; }
	QVStringSlider* Radius() const { return fRadius; }
	QVStringSlider* StartX() const { return fStartX; }
	QVStringSlider* StartY() const { return fStartY; }
	QVControl* OffsetRow() const { return fOffsetRow; }
	QVControl* FrequencyRow() const { return fFrequencyRow; }
	QVControl* AmplitudeRow() const { return fAmplitudeRow; }
	QVControl* StretchRow() const { return fStretchRow; }
	QVRaster* Image() const { return fImage; }
	void GetVector(double* sx, double* sy, double* ex, double* ey) const;
	void SetVector(double sx, double sy, double ex, double ey);

	void BuildCurrentBitmap();
	void DropBitmap();
	void SwitchGUIType();
	void VectorUpdateMouse();
	void VectorUpdateGui();

private:
	bool _Shown();

	QVGradientBufferPreview* fBuffer;
	QVRaster* fImage;
	double fStartX_;
	double fStartY_;
	double fEndX;
	double fEndY;
	QVGradientShow* fWell;
	QVGroupExpander* fExpander;
	QVControl* fParameters;
	QVControl* fOffsetRow;
	QVControl* fFrequencyRow;
	QVControl* fAmplitudeRow;
	QVControl* fStretchRow;
	QVControl* fVectorRows[3];
	QVStringSlider* fOffset;
	QVStringSlider* fFrequency;
	QVStringSlider* fAmplitude;
	QVStringSlider* fStretch;
	QVStringSlider* fStartX;
	QVStringSlider* fStartY;
	QVStringSlider* fRadius;
	QVStringSlider* fAngle;
	QVGradientSelector* fSelector;
};

#endif
