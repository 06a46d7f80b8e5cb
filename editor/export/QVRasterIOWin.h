// The window in which one export with one handler happens: the export
// options view, a save panel for the file, the handler's Write in the
// joinable export thread "gif_exporter" with a progress bar, a status line
// and a cancel button, then the web page beside the image and the
// parameters kept in the document. Progress from the export thread reaches
// the window as posted messages; the thread never locks the window, so the
// window can stop it by its cancel flag and join it before it goes.
#ifndef QV_RASTER_IO_WIN_H
#define QV_RASTER_IO_WIN_H

#include <atomic>
#include <string>
#include <thread>

#include "QVMessage.h"
#include "QVRasterIO.h"
#include "QVWindow.h"

class BFilePanel;
class QVButton;
class QVControl;
class QVProgressBar;
class QVRasterIOView;
class QVStatusText;

class QVRasterIOWin : public QVWindow, public QVRasterProgress {
public:
	// The window keeps `params` (made by the handler's ShowExport) and
	// deletes them.
	QVRasterIOWin(QVRasterStillIO* handler, const char* name,
		QVDocument* doc, int32 viewer, QVMessage* params, const char* title,
		bool htmlAllowed);
	QVRasterIOWin(QVRasterAnimIO* handler, const char* name,
		QVDocument* doc, int32 viewer, QVMessage* params, const char* title,
		bool htmlAllowed);
	~QVRasterIOWin() override;

	// Builds the gadgets and shows the window; false without a handler or
	// a document, or with a negative viewer number.
	bool CreateInterface(int32 flags);

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	void StartProgress(int32 total) override;
	void SetProgress(int32 step, const char* text) override;
	void TerminateProgress() override;
	void HideProgress() override;
	bool CancelRequested() override;

	QVRasterIO* GetGuiInfo() const;
	QVRasterIOView* OptionsView() const { return fView; }
	const char* StatusText() const;
	bool Exporting() const { return fExporting; }

	// Writes the page beside `imagePath`; false when it cannot be created.
	bool GenerateHtml(const char* imagePath);

private:
	void _Init(const char* name, QVDocument* doc, int32 viewer,
		QVMessage* params, bool htmlAllowed);
	void _StartExport();
	void _ExportThread(std::string path, QVMessage* params);
	void _ExportDone(bool written);
	void _ApplyProgress(int32 step, const char* text, int32 total,
		int32 show);
	void _Post(int32 step, const char* text, int32 total, int32 show);
	void _Relayout();

	QVButton* fUpdate = nullptr;
	QVButton* fSave = nullptr;
	QVProgressBar* fProgressBar = nullptr;
	QVStatusText* fStatus = nullptr;
	QVControl* fOuter = nullptr;
	std::atomic<bool> fCancel;
	bool fExporting = false;
	QVRasterIOView* fView = nullptr;
	bool fHtmlAllowed = true;
	QVRasterStillIO* fStill = nullptr;
	QVRasterAnimIO* fAnim = nullptr;
	QVMessage* fParams = nullptr;
	QVDocument* fDocument = nullptr;
	int32 fViewer = 0;
	std::string fName;
	int32 fFlags = 15;
	std::thread fThread;
	QVMessage* fExportParams = nullptr;
	std::string fExportPath;
	bool fExportHtml = false;
	BFilePanel* fSavePanel = nullptr;
};

#endif
