// The option controls of the eight vector drawing tools. One family: a
// stroke page (paint editor with width, dash and, per kind, caps and join),
// a fill page (all but the line) and, for the rounded rectangle, the corner
// radii above the pages. The kind table in the source gives what each
// member has.
#ifndef QV_OPTION_CONTROL_VECTOR_H
#define QV_OPTION_CONTROL_VECTOR_H

#include "QVOptionControlView.h"

class QVFillerInspectorContainer;
class QVOptionControlDash;
class QVOptionControlVectorCaps;
class QVOptionControlVectorJoin;
class QVStringSlider;

// A whole-number slider from 1 to 50 whose entry is sized for "50 ",
// sending code 3 to `target`.
QVStringSlider* qv_option_width_slider(QVControl* target, float start);

class QVOptionControlVector : public QVOptionControlView {
public:
	// What a member has: its kind, title and gadgets.
	struct Kind {
		int32 what;
		const char* title;
		bool fill;
		bool caps;
		bool join;
		bool radii;
	};

	explicit QVOptionControlVector(const Kind& kind);
	~QVOptionControlVector() override;

	void MessageReceived(BMessage* message) override;
	// Loads a complete message of the control's kind; a field the message
	// lacks leaves its gadget as it was.
	void SetOptionMessage(QVMessage* message) override;
	void NowUsedInGui() override {}

	// Shows the stroke settings only while the stroke is switched on.
	void ManageControl();

	int32 What() const { return fKind.what; }
	QVFillerInspectorContainer* StrokeEditor() const { return fStroke; }
	QVFillerInspectorContainer* FillEditor() const { return fFill; }
	QVOptionControlVectorCaps* CapPicker() const { return fCaps; }
	QVOptionControlVectorJoin* JoinPicker() const { return fJoin; }
	QVOptionControlDash* DashPicker() const { return fDash; }
	QVStringSlider* WidthSlider() const { return fWidth; }
	QVStringSlider* XRadiusSlider() const { return fRx; }
	QVStringSlider* YRadiusSlider() const { return fRy; }
	QVControl* StrokeSettings() const { return fSettings; }

protected:
	QVMessage* BuildOptionMessage() override;

private:
	const Kind fKind;
	QVFillerInspectorContainer* fStroke = nullptr;
	QVFillerInspectorContainer* fFill = nullptr;
	QVOptionControlVectorCaps* fCaps = nullptr;
	QVOptionControlVectorJoin* fJoin = nullptr;
	QVOptionControlDash* fDash = nullptr;
	QVStringSlider* fWidth = nullptr;
	QVStringSlider* fRx = nullptr;
	QVStringSlider* fRy = nullptr;
	QVControl* fSettings = nullptr;
};

#define QV_VECTOR_OPTION_CONTROL(name) \
	class name : public QVOptionControlVector { \
	public: \
		name(); \
	};

QV_VECTOR_OPTION_CONTROL(QVOptionControlVectorLine)
QV_VECTOR_OPTION_CONTROL(QVOptionControlVectorBezier)
QV_VECTOR_OPTION_CONTROL(QVOptionControlVectorRectangle)
QV_VECTOR_OPTION_CONTROL(QVOptionControlVectorCircle)
QV_VECTOR_OPTION_CONTROL(QVOptionControlVectorPolyLine)
QV_VECTOR_OPTION_CONTROL(QVOptionControlVectorArc)
QV_VECTOR_OPTION_CONTROL(QVOptionControlVectorFreeHand)
QV_VECTOR_OPTION_CONTROL(QVOptionControlVectorRoundRect)

#undef QV_VECTOR_OPTION_CONTROL

#endif
