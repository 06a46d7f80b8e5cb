// The fill editor: a row of fill kind buttons (none, solid colour,
// gradient, pattern, pencil brush) and, under it, the inspector of the
// chosen kind. It owns one fill, keeps its usable flag and kind
// coefficients in step with the chosen kind, copies every inspector change
// into the fill and posts 'insp' to its window, and invokes its own message
// when the user picks another kind.
#ifndef QV_FILLER_INSPECTOR_CONTAINER_H
#define QV_FILLER_INSPECTOR_CONTAINER_H

#include "QVControl.h"
#include "QVFiller.h"

class BBitmap;
class QVFillerInspectorBrush;
class QVFillerInspectorColor;
class QVFillerInspectorGradient;
class QVFillerInspectorPattern;

class QVFillerInspectorSelectorButton : public QVControl {
public:
	// Takes the picture (32-bit, 16 by 16).
	explicit QVFillerInspectorSelectorButton(BBitmap* picture);
	~QVFillerInspectorSelectorButton() override;

	void RenderSetup(bool refresh) override;
	void Draw(QVRect<int32> update) override;
	bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
	QVPoint<int32> MinSize() override;
	QVPoint<int32> MaxSize() override;

	bool Selected() const { return fSelected; }
	// Sets the flag and the pressed look and redraws.
	void SetSelected(bool selected);
	BBitmap* Picture() const { return fPicture; }

private:
	BBitmap* fPicture;
	bool fSelected;
};

class QVFillerInspectorSelector : public QVControl {
public:
	enum { kKindCount = 5 };

	explicit QVFillerInspectorSelector(qv_filler_config* config);
	~QVFillerInspectorSelector() override;

	void MessageReceived(BMessage* message) override;

	int32 Value() const { return fValue; }
	// Sets the value and the buttons' look; sends nothing.
	void SetValueNoUpdate(int32 value);
	// The same, then invokes its message.
	void SetValue(int32 value);
	QVFillerInspectorSelectorButton* Button(int32 kind) const
	{
		return fButtons[kind];
	}

	// The 256 palette indexes of a kind's button picture.
	static void KindPicture(int32 kind, uint8* pixels);

private:
	QVFillerInspectorSelectorButton* fButtons[kKindCount];
	int32 fValue;
};

class QVFillerInspectorContainer : public QVControl {
public:
	// Codes of the selector and of the inspectors.
	enum { kKindChosen = 1, kIgnored = 3 };

	// A fill editor for the kinds `config` allows (null: all); `start` -1
	// selects the first allowed kind, any other value is the kind to show.
	QVFillerInspectorContainer(qv_filler_config* config, int32 start);
	~QVFillerInspectorContainer() override;

	void MessageReceived(BMessage* message) override;

	qv_filler* Value() { return &fFill; }
	// A copy the caller deletes.
	qv_filler* CopyOfValue() { return new qv_filler(&fFill); }
	// Loads a fill; sends nothing.
	void SetValue(qv_filler* fill);

	QVFillerInspectorSelector* Selector() const { return fSelector; }
	QVFillerInspectorColor* ColorInspector() const { return fColor; }
	QVFillerInspectorGradient* GradientInspector() const { return fGradient; }
	QVFillerInspectorPattern* PatternInspector() const { return fPattern; }
	QVFillerInspectorBrush* BrushInspector() const { return fBrush; }

private:
	void _Coefficients();
	void _ShowChosen();
	void _LoadInspectors();
	// Coefficients, then 'insp' to the window.
	void _Changed();

	qv_filler fFill;
	QVFillerInspectorColor* fColor;
	QVFillerInspectorGradient* fGradient;
	QVFillerInspectorPattern* fPattern;
	QVFillerInspectorBrush* fBrush;
	QVFillerInspectorSelector* fSelector;
};

#endif
