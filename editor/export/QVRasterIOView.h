// The gadget that holds every option of one export: the information group
// with the estimated file size, the generic options (background colour,
// web page), the handler's own options gadget and the colour reduction of
// 8-bit formats. It keeps its own copy of the export parameters and writes
// the gadgets' settings into it. Hosts (the export window) hand it every
// message first through ProcessMessage.
#ifndef QV_RASTER_IO_VIEW_H
#define QV_RASTER_IO_VIEW_H

#include <string>

#include "QVControl.h"
#include "QVMessage.h"
#include "QVRasterIO.h"
#include "QVRect.h"

class BMessage;
class QVCheckBox;
class QVColorField;
class QVCycle;
class QVDocument;
class QVLabel;
class QVString;
class QVTitleGroup;

// The interface flags of CreateInterface.
enum {
	kExportInfo = 1,
	kExportPreview = 2,
	kExportOptions = 4,
	kExportGeneric = 8,
	kExportOptionalBackground = 16,
	kExportColorReduction = 32,
	kExportNoSize = 64,
	kExportSpacer = 128
};

class QVRasterIOView : public QVControl {
public:
	// Exactly one of `still` and `anim`; `params` are copied.
	QVRasterIOView(QVRasterStillIO* still, QVRasterAnimIO* anim,
		const char* name, QVDocument* doc, int32 viewer,
		QVMessage* params = nullptr, bool htmlAllowed = true,
		QVRasterProgress* progress = nullptr);
	~QVRasterIOView() override;

	// Builds the groups the flags ask for; false without a handler or a
	// document, or with a negative viewer number.
	bool CreateInterface(int32 flags);
	// True when the message was one of the view's own.
	bool ProcessMessage(BMessage* message);
	// The view's gadgets target the view itself.
	void MessageReceived(BMessage* message) override;

	void UpdateInfo();
	void UpdateSize();
	void UpdateRaster();
	void SettingChanged(bool exporting);
	// Enables the view again after an export, keeping disabled what its
	// settings keep disabled (a forced background, a colour without its
	// override, the options gadget's dependent fields).
	void RestoreEnabled();
	// 1 palette changed, 2 method changed, 3 dithering changed.
	void Update24to8(int32 what);
	// Tells the handler's options gadget that the view is in its window.
	void AttachedToWindow();
	void PrepareQuit() {}

	QVMessage* Info() { return &fInfo; }
	const char* Filename() const { return fFilename.c_str(); }
	void SetFilename(const char* name) { fFilename = name != nullptr ? name : ""; }
	QVRasterList* RasterList() { return &fFrames; }
	QVRect<int32> CanvasFrame() const { return fCanvas; }
	bool DoHtml();
	bool LiveUpdateSize() const { return fLiveUpdate; }
	bool Has24to8View() const { return fPalette != nullptr; }
	QVRasterIO* RasterIO() const;
	QVRasterStillIO* StillIO() const { return fStill; }
	QVRasterAnimIO* AnimIO() const { return fAnim; }
	QVRasterIO* GetGuiInfo() const { return RasterIO(); }
	void ShowExportFinished();

	// What the size label shows.
	const char* SizeText() const;
	// The handler's options gadget, or null.
	QVControl* OptionsGadget() const { return fOptions; }
	QVCheckBox* BackgroundBox() const { return fOverride; }
	QVColorField* ColourField() const { return fColour; }
	QVCheckBox* HtmlBox() const { return fHtml; }
	QVCycle* PaletteCycle() const { return fPalette; }
	QVCycle* MethodCycle() const { return fMethod; }
	QVCycle* CountCycle() const { return fCountCycle; }
	QVString* CountEntry() const { return fCountEntry; }
	int32 ColourCount() const { return fCount; }

	// The size label's text for an estimate of `bytes` (negative: unknown).
	static std::string SizeLabel(int32 bytes);
	// The cycle entry k (1 to 8) of a stored colour count, held to 2..256
	// first, so that 2^k is the count the view starts with.
	static int32 CountIndex(int32 count);
	// `name` with `extension` appended when its last part has no ".".
	static std::string WithExtension(const std::string& name,
		const char* extension);

private:
	QVControl* _InfoGroup();
	QVControl* _GenericGroup();
	QVControl* _OptionsGroup();
	QVControl* _ReductionGroup();
	void _CountTyped(bool estimate);
	void _Estimate();

	QVRasterStillIO* fStill;
	QVRasterAnimIO* fAnim;
	QVDocument* fDocument;
	int32 fViewer;
	QVMessage fInfo;
	bool fHtmlAllowed;
	QVRasterProgress* fProgress;
	std::string fFilename;
	QVRasterList fFrames;
	QVRect<int32> fCanvas;
	int32 fFrameCount = 1;
	int32 fFlags = 15;
	bool fLiveUpdate = false;

	int32 fCount = 256;
	int32 fPaletteIndex = -1;
	int32 fMethodIndex = 0;
	bool fDithering = false;
	bool fNetPositive = false;

	QVLabel* fSize = nullptr;
	QVControl* fInfoGroup = nullptr;
	QVControl* fReductionGroup = nullptr;
	QVCheckBox* fLive = nullptr;
	QVCheckBox* fOverride = nullptr;
	QVColorField* fColour = nullptr;
	QVCheckBox* fHtml = nullptr;
	QVControl* fOptions = nullptr;
	QVCycle* fPalette = nullptr;
	QVCycle* fMethod = nullptr;
	QVCycle* fCountCycle = nullptr;
	QVString* fCountEntry = nullptr;
	QVCheckBox* fDitherBox = nullptr;
	QVCheckBox* fNetPositiveBox = nullptr;
};

#endif
