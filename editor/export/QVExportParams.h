// The option gadgets of the built-in writers, each a title group over the
// export parameters of its QVRasterView record: GIF interlace (and, for
// animations, loop count and frame delay), JPEG progressive and quality,
// PNG interlace and Targa alpha; and the host of a platform translator's
// own settings view. Each writes its settings into the record's
// parameter message when a gadget changes.
#ifndef QV_EXPORT_PARAMS_H
#define QV_EXPORT_PARAMS_H

#include "QVRasterIO.h"
#include "QVTitleGroup.h"

class BMessage;
class BView;
class QVBView;
class QVCheckBox;
class QVView;
class QVSpinBox;
class QVString;
class QVStringSlider;

// Sent to an options gadget when its view was enabled again: it disables
// again the fields that its check boxes keep off.
const uint32 kExportGadgetsEnabled = 'RiEn';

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

// The settings of a platform translator: its own view, hosted in a
// gadget, or a line saying that it has none. The translator's view keeps
// its settings itself; the handler asks for them at each write.
class QVTranslatorParams : public QVTitleGroup {
public:
	explicit QVTranslatorParams(QVRasterView& view);
	~QVTranslatorParams() override;
	void MessageReceived(BMessage* message) override;

	// Null when the translator has no view.
	BView* ConfigurationView() const { return fConfig; }
	QVBView* Host() const { return fHost; }
	QVRect<int32> ViewRect() const { return fRect; }

private:
	QVRasterView fView;
	BView* fConfig = nullptr;
	QVView* fFrame = nullptr;
	QVBView* fHost = nullptr;
	QVRect<int32> fRect;
};

#endif
