// The export wizard: several exports of one document prepared side by
// side, each a handler with its own options view and a summary view with a
// preview in a row below. One export is current; its options view fills the
// options group above the row, and "Export…" writes it to the file chosen
// in the save panel, in the joinable export thread "gif_exporter".
//
// Exports are kept in a list; the selection, "Previous", "Next" and
// "Remove" work on positions in it, while a summary view's "Select" names
// its export by its number, which never changes and is turned into the
// export's present position.
#ifndef QV_EXPORT_WIZARD_H
#define QV_EXPORT_WIZARD_H

#include <string>
#include <thread>

#include "QVControl.h"
#include "QVExportHost.h"
#include "QVList.h"
#include "QVMessage.h"
#include "QVRasterIO.h"
#include "QVRect.h"

class QVButton;
class QVCheckBox;
class QVCycle;
class QVExportWizard;
class QVLabel;
class QVRaster;
class QVRasterIOView;
class QVTitleGroup;

// A raster shown at a zoom from the gadget's top-left corner, the rest of
// the gadget dark. It owns its raster.
class QVBitmapView : public QVControl {
public:
	QVBitmapView();
	~QVBitmapView() override;

	// Takes `raster` over; a raster set before is deleted.
	void SetRaster(QVRaster* raster);
	// Zooms above 0 are taken.
	void SetZoom(float zoom);
	QVRaster* Raster() const { return fRaster; }
	float Zoom() const { return fZoom; }

	QVPoint<int32> MinSize() override;
	QVPoint<int32> MaxSize() override;
	void Draw(QVRect<int32> update) override;

private:
	// The image's size in pixels at the zoom.
	QVPoint<int32> _Scaled() const;
	void _Relayout();

	QVRaster* fRaster = nullptr;
	float fZoom = 1.0f;
};

// The summary of one export in the wizard's row: handler name, "Select",
// size and time labels and the preview.
class QVExportView : public QVControl {
public:
	QVExportView(int32 number, QVRasterStillIO* still, QVRasterAnimIO* anim,
		QVExportWizard* wizard);

	void SetRaster(QVRaster* raster);
	void SetZoom(float zoom);
	void SetSize(const char* text);
	void SetSpeed(const char* text);

	int32 Number() const { return fNumber; }
	QVBitmapView* Preview() const { return fPreview; }
	const char* SizeText() const;
	const char* SpeedText() const;
	QVButton* SelectButton() const { return fSelect; }

private:
	int32 fNumber;
	QVRasterStillIO* fStill;
	QVRasterAnimIO* fAnim;
	QVExportWizard* fWizard;
	QVBitmapView* fPreview;
	QVLabel* fSize;
	QVLabel* fTime;
	QVButton* fSelect;
};

class QVExportWizard : public QVExportHost {
public:
	// One prepared export. The handlers are the registry's; the record owns
	// its two views.
	struct _SExportParams {
		int32 number = 0;
		QVRasterStillIO* still = nullptr;
		QVRasterAnimIO* anim = nullptr;
		QVRasterIOView* options = nullptr;
		QVExportView* summary = nullptr;
		QVControl* separator = nullptr;
	};

	QVExportWizard(const char* path, QVDocument* document, int32 viewer);
	~QVExportWizard() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	// The record numbered so, searched from the last; null when none.
	_SExportParams* getExport(int32 number) const;
	QVRasterIOView* currentRasterIOView() const;
	QVExportView* currentExportView() const;
	QVRasterStillIO* curentStillIO() const;
	QVRasterAnimIO* currentAnimIO() const;
	QVRasterIO* GetGuiInfo() const;

	// Whether the window got its interface (a document and a viewer).
	bool HasInterface() const { return fCycle != nullptr; }
	int32 CountExports() const { return fExports.CountItems(); }
	int32 CurrentExport() const { return fCurrent; }
	_SExportParams* ExportAt(int32 position) const;
	QVCycle* ExportCycle() const { return fCycle; }
	const char* OptionsTitle() const;
	bool Running() const { return fRunning; }
	QVButton* PreviousButton() const { return fPrevious; }
	QVButton* NextButton() const { return fNext; }
	QVButton* RemoveButton() const { return fRemove; }
	QVButton* ExportButton() const { return fExport; }
	QVButton* CancelButton() const { return fCancelButton; }
	QVLabel* SizeLabel() const { return fSizeInfo; }

	// Writes the still page beside `imagePath` for the current export.
	bool generateHtml(const char* imagePath);

private:
	void _BuildInterface();
	void _FillCycle();
	void _AddExport();
	void selectExport(int32 position);
	void _RemoveCurrent();
	void _RemoveAll();
	void _Discard(_SExportParams* record);
	void setState(bool busy);
	void _StartExport();
	void _ExportDone(bool written);

	QVControl* fInfoPart = nullptr;
	QVControl* fExportPart = nullptr;
	QVControl* fProgressPart = nullptr;
	QVControl* fToolbar1 = nullptr;
	QVControl* fToolbar2 = nullptr;
	QVButton* fPrevious = nullptr;
	QVButton* fNext = nullptr;
	QVCycle* fCycle = nullptr;
	QVButton* fRemove = nullptr;
	QVCheckBox* fLiveUpdate = nullptr;
	QVButton* fRasters = nullptr;
	QVButton* fSize = nullptr;
	QVButton* fCancelButton = nullptr;
	QVButton* fClose = nullptr;
	QVButton* fExport = nullptr;
	QVTitleGroup* fOptionsGroup = nullptr;
	QVControl* fRow = nullptr;
	QVLabel* fSizeInfo = nullptr;
	bool fRunning = false;
	bool fBusy = false;
	bool fStateKnown = false;
	QVLabel* fNoParameters = nullptr;
	QVList<uint32> fHandlerNumbers;
	bool fHideInternal = false;
	QVList<_SExportParams*> fExports;
	int32 fCurrent = -1;
	int32 fNextNumber = 0;
	QVMessage* fParams = nullptr;
	QVDocument* fDocument;
	int32 fViewer;
	std::string fPath;
	int32 fFlags = 15;
	QVRect<int32> fFrame;
	int32 fFrameCount = 1;
	std::thread fThread;
	// What the running export writes.
	_SExportParams* fRunningExport = nullptr;
	QVMessage* fRunningParams = nullptr;
	std::string fRunningPath;
	bool fRunningHtml = false;
};

#endif
