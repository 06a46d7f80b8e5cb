// The colour inspector of the fill editor: one colour shown on five pages
// chosen with a cycle (RGB, HSB, a hue and saturation wheel, a picture to
// pick from, CMYK), a swatch that opens the toolkit's colour picker, colour
// drops, copy and paste through the system clipboard, and the colour
// picker's nudge commands. It invokes its message after each change the
// user makes.
#ifndef QV_FILLER_INSPECTOR_COLOR_H
#define QV_FILLER_INSPECTOR_COLOR_H

#include "QVColor.h"
#include "QVControl.h"

class BMessage;
class QVAlphaPicker;
class QVCMYKPicker;
class QVColorField;
class QVColorPickerPicture;
class QVCycle;
class QVHSVPicker;
class QVHSVView;
class QVRGBPicker;

class QVFillerInspectorColor : public QVControl {
public:
	enum { kPageCount = 5 };

	QVFillerInspectorColor();
	~QVFillerInspectorColor() override;

	void MessageReceived(BMessage* message) override;
	bool MessageDropped(BMessage* message, QVPoint<int32> point) override;

	// Shows the colour everywhere (the swatch too when `swatch`); sends
	// nothing.
	void SetColor(qv_color color, bool swatch);
	qv_color Color() const { return fColor; }

	// The colour a drop or the clipboard carries, by preference the 8-byte
	// colour, then "color", then "RGBColor"; false when none is usable.
	static bool ColorFromMessage(const BMessage* message, qv_color* color);
	// Adds the colour in every form the inspector writes.
	static void AddColorToMessage(BMessage* message, const qv_color& color);

	QVCycle* Cycle() const { return fCycle; }
	QVControl* Page(int32 index) const { return fPages[index]; }
	QVColorField* Swatch() const { return fSwatch; }
	QVRGBPicker* RGBPicker(int32 index) const { return fRGB[index]; }
	QVCMYKPicker* CMYKPicker() const { return fCMYK; }
	QVAlphaPicker* AlphaPicker(int32 index) const { return fAlpha[index]; }
	QVHSVPicker* HSVPicker() const { return fHSV; }
	QVHSVView* Wheel() const { return fWheel; }
	QVColorPickerPicture* Picture() const { return fPicture; }

private:
	// Every picker but `except` (and the colour picture) takes the colour;
	// the swatch first when `swatch`.
	void _ShowEverywhere(const void* except, bool swatch);
	void _Copy();
	void _Paste();

	QVCycle* fCycle;
	QVControl* fPages[kPageCount];
	QVRGBPicker* fRGB[2];
	QVCMYKPicker* fCMYK;
	QVAlphaPicker* fAlpha[4];
	QVHSVPicker* fHSV;
	QVHSVView* fWheel;
	QVColorPickerPicture* fPicture;
	qv_color fColor;
	QVColorField* fSwatch;
};

#endif
