// The pattern inspector of the fill editor: a well showing the pattern's
// picture, on which the user drops an image file to choose a new pattern,
// an alpha slider for its opacity and a "Lock pattern" check box. The
// pictures live once in the process-wide pattern roster under their paths.
#ifndef QV_FILLER_INSPECTOR_PATTERN_H
#define QV_FILLER_INSPECTOR_PATTERN_H

#include "QVControl.h"
#include "QVFiller.h"

class BBitmap;
class QVAlphaColorSlider;
class QVCheckBox;

class QVPatternShow : public QVControl {
public:
	QVPatternShow();
	~QVPatternShow() override;

	void Draw(QVRect<int32> update) override;
	bool MessageDropped(BMessage* message, QVPoint<int32> point) override;

	// Shows a pattern whose picture is already in the roster.
	void SetPattern(qv_pattern* pattern);
	// Shows a pattern whose picture is read from its path now, and puts the
	// picture into the roster.
	void SetPatternDrop(qv_pattern* pattern);
	qv_pattern* GetPattern() { return &fPattern; }
	// Draws `bitmap` scaled into the well and keeps it as the well's picture.
	void SetBitmap(BBitmap* bitmap);
	BBitmap* Picture() const { return fPicture; }

private:
	void _CopyPattern(qv_pattern* pattern);
	void _Redraw();

	BBitmap* fPicture;
	qv_pattern fPattern;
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
