// The roll-over export window: the user ties the three mouse events
// ("onMouseOut", "onMouseOver", "onclick") to frames of the document, picks
// the GIF options, and "Save As…" writes one GIF per event and the page
// that swaps them (QVRollOverOutput). The window renders every frame once
// as it opens, for the frame picker's thumbnails. Images or a page that
// cannot be written are reported in an alert.
#ifndef QV_JAVASCRIPT_IO_WIN_H
#define QV_JAVASCRIPT_IO_WIN_H

#include <string>

#include "QVListItem.h"
#include "QVRasterIO.h"
#include "QVWindow.h"

class BFilePanel;
class QVButton;
class QVControl;
class QVJavaScriptIO;
class QVListView;
class QVProgressBar;
class QVRaster;
class QVRasterIOView;
class QVSimpleGifIO;
class QVStatusText;

class QVEventListItem : public QVListItem {
public:
	QVEventListItem(bool isDefault, const char* name, int32 number);
	~QVEventListItem() override;
	void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
		QVListColumn* column, int32 flags) override;

	bool Default() const { return fDefault; }
	void SetDefault(bool isDefault) { fDefault = isDefault; }
	const char* Name1() const { return fName.c_str(); }
	void SetName1(const char* name) { if (name != nullptr) fName = name; }
	int32 Number() const { return fNumber; }
	void SetNumber(int32 number) { fNumber = number; }

private:
	bool fDefault;
	std::string fName;
	int32 fNumber;
};

class QVImageListItem : public QVListItem {
public:
	// The item does not own the raster.
	QVImageListItem(QVRaster* raster, int32 number);
	void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
		QVListColumn* column, int32 flags) override;

	QVRaster* Raster() const { return fRaster; }
	int32 Number() const { return fNumber; }
	QVRect<int32> Thumbnail() const { return fThumbnail; }

private:
	QVRaster* fRaster;
	QVRect<int32> fThumbnail;
	int32 fNumber;
};

class QVJavaScriptIOWin : public QVWindow, public QVRasterProgress {
public:
	// Keeps `params` (made by ShowExport) and deletes them.
	QVJavaScriptIOWin(QVJavaScriptIO* handler, const char* path,
		QVDocument* doc, int32 viewer, QVMessage* params);
	~QVJavaScriptIOWin() override;

	bool CreateInterface(int32 flags);
	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	void StartProgress(int32 total) override;
	void SetProgress(int32 step, const char* text) override;
	void TerminateProgress() override;
	void HideProgress() override;
	bool CancelRequested() override { return false; }

	QVRasterIO* GetGuiInfo() const;
	QVRasterIOView* OptionsView() const { return fView; }
	QVListView* EventList() const { return fEvents; }
	QVListView* FramePicker() const { return fFrames; }
	const char* Path() const { return fPath.c_str(); }

	// Writes the images and the page; false, with an alert, when some
	// could not be written.
	bool GenerateOutput(const std::string& folder, const std::string& page);

private:
	void _RenderFrames();
	void _TieEvent();

	QVJavaScriptIO* fHandler;
	QVSimpleGifIO* fGif;
	QVMessage* fParams;
	QVDocument* fDocument;
	int32 fViewer;
	std::string fPath;
	int32 fFlags = 15;
	QVButton* fSave = nullptr;
	QVProgressBar* fProgressBar = nullptr;
	QVStatusText* fStatus = nullptr;
	QVRasterIOView* fView = nullptr;
	QVListView* fEvents = nullptr;
	QVListView* fFrames = nullptr;
	BFilePanel* fSavePanel = nullptr;
};

#endif
