// QVPictButton: a small push button showing a 16 by 16 picture in the 8-bit
// colour-mapped space instead of a label. It sends its message the moment it
// is pressed and keeps an enabled flag of its own: while disabled it shows a
// dimmed (checkerboarded) copy of its picture and sends nothing, though it
// still looks pressed while the mouse is down. On a high-density screen it
// shows copies of its pictures drawn at the screen's pixels.
#ifndef QV_PICT_BUTTON_H
#define QV_PICT_BUTTON_H

#include <memory>

#include "QVControl.h"

class BBitmap;

class QVPictButton : public QVControl {
public:
	// Takes the picture (bounds 0,0 to 15,15, B_CMAP8) and owns it.
	explicit QVPictButton(BBitmap* picture);
	~QVPictButton() override;

	QVPictButton(const QVPictButton&) = delete;
	QVPictButton& operator=(const QVPictButton&) = delete;

	void RenderSetup(bool refresh) override;
	void Draw(QVRect<int32> update) override;
	bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
	void MouseUp(QVPoint<int32> point) override;
	QVPoint<int32> MinSize() override;
	QVPoint<int32> MaxSize() override;

	// Its own flag, apart from the control's enabled state; redraws at once.
	void SetEnabled(bool enabled);
	bool Enabled() const { return fEnabled; }

	BBitmap* BitmapNorm() const { return fNormal; }
	BBitmap* BitmapDisabled() const { return fDisabled; }

	// A new 16 by 16 colour-mapped picture holding the 256 bytes `pixels`.
	static BBitmap* MakePicture(const uint8* pixels);

private:
	void _RedrawNow();

	BBitmap* fNormal;
	BBitmap* fDisabled;
	// What the screen shows of them at its scale, made by RenderSetup (null
	// at scale 1, where they are shown as they are).
	std::unique_ptr<BBitmap> fScreenNormal;
	std::unique_ptr<BBitmap> fScreenDisabled;
	bool fEnabled;
};

#endif
