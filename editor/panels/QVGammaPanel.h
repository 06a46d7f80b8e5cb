// The "Monitor Gamma Adjustment" window's content: one slider per colour
// channel and a test picture in which a solid patch of each channel sits in
// a fine black-and-colour checkerboard. At the right gamma the patch and its
// surround look equally bright. "OK" hands the values to the editor's
// monitor gamma correction and has every document view drawn again.
#ifndef QV_GAMMA_PANEL_H
#define QV_GAMMA_PANEL_H

#include "QVControl.h"

class BBitmap;
class BWindow;
class QVCheckBox;
class QVStringSlider;

// The level a channel's centre patch gets for a gamma: 255 × (128/255)^(1/g)
// kept within 0 … 255 and cut towards zero; a gamma of 0 (or below) gives 0.
int32 qv_gamma_patch_level(double gamma);

class QVGammaPanel : public QVControl {
public:
	// The test picture: 64 by 128 pixels of 0xAARRGGBB in four bands of 32
	// rows (red, green, blue, white).
	class QVGammaBitmap : public QVControl {
	public:
		QVGammaBitmap();
		~QVGammaBitmap() override;

		// Fills the picture for the three gammas and redraws it.
		void RecomputeBitmap(double red, double green, double blue);

		void Draw(QVRect<int32> update) override;
		QVPoint<int32> MinSize() override;
		QVPoint<int32> MaxSize() override;

		// The picture's pixel at (x, y), 0xAARRGGBB.
		uint32 PixelAt(int32 x, int32 y) const;
		const BBitmap* Bitmap() const { return fBitmap; }

		static const int32 kWidth = 64;
		static const int32 kHeight = 128;

	private:
		BBitmap* fBitmap;
	};

	QVGammaPanel();
	~QVGammaPanel() override;

	void MessageReceived(BMessage* message) override;

	// Reads the three sliders into the gammas and recomputes the picture.
	void Update();

	double RedGamma() const { return fRed; }
	double GreenGamma() const { return fGreen; }
	double BlueGamma() const { return fBlue; }
	QVStringSlider* RedSlider() const { return fRedSlider; }
	QVStringSlider* GreenSlider() const { return fGreenSlider; }
	QVStringSlider* BlueSlider() const { return fBlueSlider; }
	QVCheckBox* LinkBox() const { return fLink; }
	QVGammaBitmap* Picture() const { return fPicture; }

	// The panel and window QVGammaCorrection::ShowPanel() made, or null.
	static QVGammaPanel* Shown();
	static BWindow* ShownWindow();
	// Quits that window and forgets both (the end of a test run).
	static void QuitShown();

private:
	void _HideWindow();

	double fRed;
	double fBlue;
	double fGreen;
	QVStringSlider* fRedSlider;
	QVStringSlider* fGreenSlider;
	QVStringSlider* fBlueSlider;
	QVCheckBox* fLink;
	QVGammaBitmap* fPicture;
};

#endif
