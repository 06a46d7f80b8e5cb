// The text tool's option control: font, sizes, spacing, shearing, flips,
// outline paint, width and dash, and fill paint of a text block. The
// writing direction has no gadget on screen; the control keeps what an
// option message said.
#ifndef QV_OPTION_CONTROL_TEXT_H
#define QV_OPTION_CONTROL_TEXT_H

#include "QVOptionControlView.h"

class QVCheckBox;
class QVCycle;
class QVFillerInspectorContainer;
class QVFontCache;
class QVOptionControlDash;
class QVOptionControlFontPicker;
class QVOptionControlVectorCaps;
class QVStringSlider;

class QVOptionControlVectorText : public QVOptionControlView {
public:
	// The font rows come from `cache` when given (kept by the caller).
	explicit QVOptionControlVectorText(QVFontCache* cache = nullptr);
	~QVOptionControlVectorText() override;

	void MessageReceived(BMessage* message) override;
	// "what" 6 only; a missing "Spacing" loads as 100, "Shearing" as 0 and
	// "Direction" as true; another missing field leaves its gadget.
	void SetOptionMessage(QVMessage* message) override;
	void NowUsedInGui() override {}
	void ManageControl();

	QVFillerInspectorContainer* StrokeEditor() const { return fStroke; }
	QVFillerInspectorContainer* FillEditor() const { return fFill; }
	QVOptionControlDash* DashPicker() const { return fDash; }
	QVStringSlider* WidthSlider() const { return fWidth; }
	QVCycle* DirectionChooser() const { return fDirection; }
	QVCheckBox* FlipHBox() const { return fFlipH; }
	QVCheckBox* FlipVBox() const { return fFlipV; }
	QVOptionControlFontPicker* FontPicker() const { return fFont; }
	QVControl* StrokeSettings() const { return fSettings; }

protected:
	QVMessage* BuildOptionMessage() override;

private:
	QVFillerInspectorContainer* fStroke;
	QVFillerInspectorContainer* fFill;
	QVOptionControlDash* fDash;
	QVStringSlider* fWidth;
	// Kept out of the gadget tree, so owned here.
	QVCycle* fDirection;
	QVCheckBox* fFlipH;
	QVCheckBox* fFlipV;
	QVOptionControlFontPicker* fFont;
	QVControl* fSettings;
};

// The control designed for text set along a curve: the text's settings and
// the curve's stroke, fill, width, dash and caps, on pages chosen by an
// "Edit object:" switch. Loading does nothing; the tool set makes none.
class QVOptionControlVectorTextBezier : public QVOptionControlView {
public:
	explicit QVOptionControlVectorTextBezier(QVFontCache* cache = nullptr);

	void MessageReceived(BMessage* message) override;
	void SetOptionMessage(QVMessage*) override {}
	void NowUsedInGui() override {}

	QVCycle* ObjectSwitch() const { return fSwitch; }
	QVControl* TextGroup() const { return fTextGroup; }
	QVControl* Page(int32 index) const { return fPages[index]; }

protected:
	QVMessage* BuildOptionMessage() override;

private:
	// Shows the text pages (0, 1) or the curve pages (2, 3).
	void _ShowObject(bool curve);

	QVCycle* fSwitch;
	QVControl* fTextGroup;
	QVOptionControlFontPicker* fFont;
	QVCycle* fDirection;
	QVCheckBox* fFlipH;
	QVCheckBox* fFlipV;
	QVFillerInspectorContainer* fStroke;
	QVFillerInspectorContainer* fFill;
	QVStringSlider* fWidth;
	QVOptionControlDash* fDash;
	QVControl* fSettings;
	QVFillerInspectorContainer* fCurveStroke;
	QVFillerInspectorContainer* fCurveFill;
	QVStringSlider* fCurveWidth;
	QVOptionControlDash* fCurveDash;
	QVOptionControlVectorCaps* fCurveCaps;
	QVControl* fCurveSettings;
	QVControl* fPages[4];
};

#endif
