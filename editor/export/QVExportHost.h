// What the export window and the export wizard share: the progress bar and
// status line that the handlers report to, the cancel flag they ask, and
// the save panel with its answer. Progress from the export thread reaches
// the window as posted messages; the thread never locks the window, so the
// window can stop it by its cancel flag and join it before it goes.
#ifndef QV_EXPORT_HOST_H
#define QV_EXPORT_HOST_H

#include <atomic>
#include <string>

#include "QVRasterIO.h"
#include "QVWindow.h"

class BFilePanel;
class QVControl;
class QVDocument;
class QVRasterIOView;
class QVProgressBar;
class QVStatusText;

class QVExportHost : public QVWindow, public QVRasterProgress {
public:
	QVExportHost(const char* title, uint32 flags);
	~QVExportHost() override;

	void StartProgress(int32 total) override;
	void SetProgress(int32 step, const char* text) override;
	void TerminateProgress() override;
	void HideProgress() override;
	bool CancelRequested() override;

	const char* StatusText() const;

protected:
	// Handles a progress message posted by the export thread; false for
	// any other message.
	bool HandleProgress(BMessage* message);
	// Opens the save panel (made on first use) at the handler's last
	// folder and file name; its answer is 'rply'.
	void OpenSavePanel(QVRasterIO* io);
	void DeleteSavePanel();
	// The path the save panel's answer names, remembered by the handler;
	// false when the answer names none.
	static bool TakeSaveReply(BMessage* message, QVRasterIO* io,
		std::string* path);
	void Relayout();
	// The export thread's work: names the thread "gif_exporter", writes
	// through the view's handler (an animation over the frames the view
	// holds, or the document's when it holds none, between "ra_1stframe"
	// and "ra_lastframe"), deletes `params` and posts kExportEnded with the
	// bool "written".
	void RunExport(QVRasterIOView* view, const std::string& path,
		QVDocument* doc, int32 viewer, QVMessage* params);
	static const uint32 kExportEnded = 'Xend';

	// Set by the window as it builds its gadgets.
	QVProgressBar* fProgressBar = nullptr;
	QVStatusText* fStatus = nullptr;
	QVControl* fOuter = nullptr;
	std::atomic<bool> fCancel;

private:
	void _ApplyProgress(int32 step, const char* text, int32 total,
		int32 show);
	void _Post(int32 step, const char* text, int32 total, int32 show);

	BFilePanel* fSavePanel = nullptr;
};

#endif
