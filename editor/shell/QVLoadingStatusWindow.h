// The small modal progress window of work on a known number of items: the
// worker posts 1 for each item done and '_QRQ' when it has finished; the
// window counts on its progress bar and then closes itself.
#ifndef QV_LOADING_STATUS_WINDOW_H
#define QV_LOADING_STATUS_WINDOW_H

#include <atomic>

#include "Messenger.h"
#include "QVDocumentWindow.h"
#include "QVRect.h"
#include "QVWindow.h"

class QVControl;
class QVProgressBar;

class QVLoadingStatusWindow : public QVWindow {
public:
	// Built, centred on the main screen (keeping the size of `frame`) and
	// shown. A null `text` shows "Loading file...".
	QVLoadingStatusWindow(QVRect<int32> frame, int32 count, const char* text);

	void MessageReceived(BMessage* message) override;

	int32 Done() const { return fDone.load(); }
	QVProgressBar* ProgressBar() const { return fProgress; }

	// Makes the document core show this window while a document loads.
	static void Install();

private:
	QVControl* fRoot;
	QVProgressBar* fProgress;
	std::atomic<int32> fDone;
};

// The document core's loading status over the window: each step posts 1,
// the end posts '_QRQ'.
class QVLoadingStatusBridge : public QVLoadingStatus {
public:
	QVLoadingStatusBridge(QVRect<int32> frame, int32 steps, const char* title);
	void Step() override;
	void Quit() override;

private:
	BMessenger fWindow;
};

#endif
