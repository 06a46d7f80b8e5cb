// The option gadgets of the built-in writers, each a title group over the
// export parameters of its QVRasterView record: GIF interlace (and, for
// animations, loop count and frame delay), JPEG progressive and quality,
// PNG interlace and Targa alpha. Each writes its settings into the record's
// parameter message when a gadget changes.
#ifndef QV_EXPORT_PARAMS_H
#define QV_EXPORT_PARAMS_H

#include "QVRasterIO.h"
#include "QVTitleGroup.h"

class BMessage;
class QVCheckBox;
class QVSpinBox;
class QVString;
class QVStringSlider;

class QVGifParams : public QVTitleGroup {
public:
	QVGifParams(QVRasterView& view, bool animation);
	void MessageReceived(BMessage* message) override;

	QVCheckBox* InterlaceBox() const { return fInterlace; }
	QVCheckBox* LoopBox() const { return fLoop; }
	QVString* LoopCount() const { return fCount; }
	QVCheckBox* SpeedBox() const { return fSpeed; }
	QVSpinBox* Delay() const { return fDelay; }

private:
	QVRasterView fView;
	QVCheckBox* fInterlace;
	QVCheckBox* fLoop = nullptr;
	QVCheckBox* fSpeed = nullptr;
	QVString* fCount = nullptr;
	QVSpinBox* fDelay = nullptr;
};

class QVJpegParams : public QVTitleGroup {
public:
	explicit QVJpegParams(QVRasterView& view);
	void MessageReceived(BMessage* message) override;

	QVCheckBox* ProgressiveBox() const { return fProgressive; }
	QVStringSlider* Quality() const { return fQuality; }

private:
	QVRasterView fView;
	QVCheckBox* fProgressive;
	QVStringSlider* fQuality;
};

class QVPngParams : public QVTitleGroup {
public:
	explicit QVPngParams(QVRasterView& view);
	void MessageReceived(BMessage* message) override;

	QVCheckBox* InterlaceBox() const { return fInterlace; }

private:
	QVRasterView fView;
	QVCheckBox* fInterlace;
};

class QVTgaParams : public QVTitleGroup {
public:
	explicit QVTgaParams(QVRasterView& view);
	void MessageReceived(BMessage* message) override;

	QVCheckBox* AlphaBox() const { return fAlpha; }

private:
	QVRasterView fView;
	QVCheckBox* fAlpha;
};

#endif
