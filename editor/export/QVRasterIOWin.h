// The window in which one export with one handler happens: the export
// options view, a save panel for the file, the handler's Write in the
// joinable export thread "gif_exporter" with a progress bar, a status line
// and a cancel button, then the web page beside the image and the
// parameters kept in the document. Progress from the export thread reaches
// the window as posted messages (QVExportHost).
#ifndef QV_RASTER_IO_WIN_H
#define QV_RASTER_IO_WIN_H

#include <string>
#include <thread>

#include "QVExportHost.h"
#include "QVMessage.h"
#include "QVRasterIO.h"

class QVButton;
class QVControl;
class QVRasterIOView;

class QVRasterIOWin : public QVExportHost {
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

	QVRasterIO* GetGuiInfo() const;
	QVRasterIOView* OptionsView() const { return fView; }
	bool Exporting() const { return fExporting; }

	// Writes the page beside `imagePath`; false when it cannot be created.
	bool GenerateHtml(const char* imagePath);

private:
	void _Init(const char* name, QVDocument* doc, int32 viewer,
		QVMessage* params, bool htmlAllowed);
	void _StartExport();
	void _ExportDone(bool written);

	QVButton* fUpdate = nullptr;
	QVButton* fSave = nullptr;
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
};

#endif
