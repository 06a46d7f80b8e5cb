// The pattern inspector of the fill editor: a well showing the pattern's
// picture, on which the user drops an image file, or which the user clicks
// to pick one in an open panel, to choose a new pattern; an alpha slider
// for its opacity and a "Lock pattern" check box. The pictures live once
// in the process-wide pattern roster under their paths.
#ifndef QV_FILLER_INSPECTOR_PATTERN_H
#define QV_FILLER_INSPECTOR_PATTERN_H

#include "QVControl.h"
#include "QVFiller.h"

class BBitmap;
class BFilePanel;
class QVAlphaColorSlider;
class QVCheckBox;

class QVPatternShow : public QVControl {
public:
	QVPatternShow();
	~QVPatternShow() override;

	void Draw(QVRect<int32> update) override;
	bool MessageDropped(BMessage* message, QVPoint<int32> point) override;
	// A click opens the open panel, whose choice is taken as a drop is.
	bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
		override;
	void MessageReceived(BMessage* message) override;

	// Shows a pattern whose picture is already in the roster.
	void SetPattern(qv_pattern* pattern);
	// Shows a pattern whose picture is read from its path now, and puts the
	// picture into the roster.
	void SetPatternDrop(qv_pattern* pattern);
	qv_pattern* GetPattern() { return &fPattern; }
	// Draws `bitmap` scaled into the well and keeps it as the well's picture.
	void SetBitmap(BBitmap* bitmap);
	BBitmap* Picture() const { return fPicture; }
	// The open panel, null before the first click.
	BFilePanel* OpenPanel() const { return fPanel; }

	// The code of the open panel's answer, and the panel's title.
	static const uint32 kPanelChosen = 'PtOp';
	static const char* const kPanelTitle;

private:
	void _CopyPattern(qv_pattern* pattern);
	void _Redraw();
	// Each regular file of the message's "refs", last first, becomes the
	// pattern in turn and is reported.
	void _TakeFiles(BMessage* message);

	BBitmap* fPicture;
	qv_pattern fPattern;
	// Made at the first click and kept, so that it opens again in the
	// folder the user went to.
	BFilePanel* fPanel;
};

class QVFillerInspectorPattern : public QVControl {
public:
	enum { kDropped = 1, kAlpha = 2, kLock = 3 };

	QVFillerInspectorPattern();
	~QVFillerInspectorPattern() override;

	void MessageReceived(BMessage* message) override;

	qv_pattern* Pattern() { return fWell->GetPattern(); }
	// Shows the pattern, its opacity and its lock; sends nothing.
	void SetPattern(qv_pattern* pattern);

	QVPatternShow* Well() const { return fWell; }
	QVAlphaColorSlider* AlphaSlider() const { return fAlpha; }
	QVCheckBox* LockBox() const { return fLock; }

private:
	QVPatternShow* fWell;
	QVAlphaColorSlider* fAlpha;
	QVCheckBox* fLock;
};

#endif
