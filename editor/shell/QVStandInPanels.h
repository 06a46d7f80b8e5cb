// The floating panels and the new-document dialog as the dispatcher knows
// them until the panel kit brings the real ones: toolkit windows with the
// panels' titles and codes that keep every code they receive, and a tool
// bar with one button per tool. The new-document dialog's stand-in has no
// window: showing it asks the dispatcher for a white 640 x 480 document.
#ifndef QV_STAND_IN_PANELS_H
#define QV_STAND_IN_PANELS_H

#include <atomic>
#include <mutex>
#include <vector>

#include "Message.h"
#include "QVColor.h"
#include "QVDocumentWindow.h"
#include "QVPanelMaker.h"
#include "QVRect.h"
#include "QVWindow.h"

class BLooper;

class QVStandInPanel : public QVWindow, public QVPanelWindow {
public:
	// A panel at `y` from the top of the screen's left (edge 0) or right
	// (edge 1) side.
	QVStandInPanel(uint32 code, const char* title, int32 y, int32 edge,
		int32 width = 200, int32 height = 60);
	~QVStandInPanel() override;

	// The codes of the panels gone so far, in the order they went.
	static std::vector<uint32> GoneCodes();
	static void ForgetGoneCodes();

	uint32 Code() const { return fCode; }

	// QVPanelWindow: the window's own lock.
	bool Lock() override { return BLooper::Lock(); }
	void Unlock() override { BLooper::Unlock(); }

	using QVWindow::MessageReceived;
	void MessageReceived(BMessage* message) override;
	// Codes handed over directly by the document core or the dispatcher.
	void MessageReceived(QVMessage* message) override;
	// Hidden rather than closed.
	bool QuitRequested() override;

	// Closes what depends on the panel before the program quits.
	void PrepareToQuit() { fPrepared++; }
	int32 PrepareCount() const { return fPrepared.load(); }

	// Every code received so far, posted or handed over, in order.
	std::vector<uint32> Received() const;
	// The last posted message of that code (an empty one when none came).
	BMessage LastReceived(uint32 code) const;

protected:
	void _Record(const BMessage& message);

private:
	uint32 fCode;
	std::atomic<int32> fPrepared;
	mutable std::mutex fLock;
	std::vector<uint32> fReceived;
	std::vector<BMessage> fMessages;
};

// The tool bar: one button per tool in the tool bar's order, each selecting
// its tool.
class QVStandInToolBar : public QVStandInPanel, public QVToolBar {
public:
	QVStandInToolBar(int32 y, int32 edge);
	void MessageReceived(BMessage* message) override;
	using QVStandInPanel::MessageReceived;

	// The tools of the buttons, top to bottom.
	static const int32 kToolOrder[16];
	static const char* const kToolLabels[16];
};

// The canvas size window: keeps the frame and colour it is given, from
// any thread, and the request it answers with.
class QVStandInCanvasPanel : public QVStandInPanel,
	public QVCanvasSizeWindow {
public:
	QVStandInCanvasPanel();
	// Keeps a copy of the request.
	void SetMessage(BMessage* message);
	void SetTarget(BHandler* target);
	void SetFrame(QVRect<int32> frame) override;
	void SetColor(qv_color color) override;
	QVRect<int32> ShownFrame() const;
	qv_color ShownColor() const;
	int32 FrameCount() const;
	int32 ColorCount() const;

private:
	mutable std::mutex fValues;
	BMessage fRequest;
	BHandler* fTarget;
	QVRect<int32> fFrame;
	qv_color fColor;
	int32 fFrames;
	int32 fColors;
};

// The animation window, also the global timing_window.
class QVStandInTimingWindow : public QVStandInPanel, public QVTimingPanel {
public:
	QVStandInTimingWindow(int32 y, int32 edge);
	~QVStandInTimingWindow() override;
	void UrgentStop() override { fStops++; }
	int32 StopCount() const { return fStops.load(); }

private:
	std::atomic<int32> fStops;
};

// The new-document dialog: it has no window; showing it asks the
// dispatcher for "Untitled N", 640 x 480, white ('vxCd').
class QVStandInDocumentCreator : public QVNewDocumentDialog {
public:
	explicit QVStandInDocumentCreator(BLooper* dispatcher);
	void ShowDialog(bool activate) override;
	void SaveTemplates() override { fSaved++; }
	void TakeTemplate(BMessage* message) override { (void)message; }
	void Dispose() override { delete this; }
	int32 ShowCount() const { return fShown.load(); }
	int32 SaveCount() const { return fSaved.load(); }

private:
	BLooper* fDispatcher;
	std::atomic<int32> fShown;
	std::atomic<int32> fSaved;
	std::atomic<int32> fNextNumber;
};

#endif
