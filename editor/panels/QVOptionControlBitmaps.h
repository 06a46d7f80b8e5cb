// The option controls that are not vector drawing tools: the bitmap
// selection tools' feather and anti-aliasing, the painting tool's brush,
// and the rotations of a 3D object and the interpolation of a bitmap
// object, both edited on existing objects only.
#ifndef QV_OPTION_CONTROL_BITMAPS_H
#define QV_OPTION_CONTROL_BITMAPS_H

#include "QVOptionControlView.h"

class QVCheckBox;
class QVFillerInspectorContainer;
class QVLabel;
class QVSpinBox;
class QVString;

// "feather" read from a digits-only entry (empty 0, beyond the int32 range
// 2147483647) and "antialias"; no "what", nothing is reported or loaded.
class QVOptionControlMarqueeSelection : public QVOptionControlView {
public:
	QVOptionControlMarqueeSelection();

	void MessageReceived(BMessage* message) override;

	QVString* FeatherEntry() const { return fFeather; }
	QVCheckBox* AntialiasBox() const { return fAntialias; }

	// The feather radius an entry's text stands for.
	static int32 FeatherOf(const char* text);

protected:
	QVMessage* BuildOptionMessage() override;

private:
	QVString* fFeather;
	QVCheckBox* fAntialias;
};

// "what" 1000 and the brush under "Stroke".
class QVOptionControlBitmapBrush : public QVOptionControlView {
public:
	QVOptionControlBitmapBrush();

	void MessageReceived(BMessage* message) override;
	void SetOptionMessage(QVMessage* message) override;

	QVFillerInspectorContainer* BrushEditor() const { return fBrush; }

protected:
	QVMessage* BuildOptionMessage() override;

private:
	QVFillerInspectorContainer* fBrush;
};

// "what" 2000 and the rotations "_x_env", "_y_env", "_z_env"; the live
// updates of a turned object arrive as 'hoo2'.
class QVOptionControl3D : public QVOptionControlView {
public:
	QVOptionControl3D();

	void MessageReceived(BMessage* message) override;
	void SetOptionMessage(QVMessage* message) override;

	QVSpinBox* Rotation(int32 axis) const { return fRotation[axis]; }
	QVLabel* FacesLabel() const { return fFaces; }

protected:
	QVMessage* BuildOptionMessage() override;

private:
	void _Load(const BMessage* message);

	QVSpinBox* fRotation[3];
	QVLabel* fFaces;
};

// "what" 3000 and "_interpolation"; shows the object's frame count.
class QVOptionControlBitmap : public QVOptionControlView {
public:
	QVOptionControlBitmap();

	void SetOptionMessage(QVMessage* message) override;

	QVCheckBox* InterpolationBox() const { return fInterpolation; }
	QVLabel* FramesLabel() const { return fFrames; }

protected:
	QVMessage* BuildOptionMessage() override;

private:
	QVCheckBox* fInterpolation;
	QVLabel* fFrames;
};

#endif
