// The session's FTP log and full-listing windows: a floating window with a
// menu bar and one list of text rows. The log gets a line for every reply
// the engine reads and every logon and session step, newest at the bottom
// and selected; the listing window holds the rows of the current host
// listing. Both only hide on a close request until their session window
// allows them to quit.
#ifndef DROVI_LOG_WINDOW_H
#define DROVI_LOG_WINDOW_H

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Window.h"

class BListView;
class BMenuBar;
class BScrollView;

// What the log and the listing windows share: the menu bar, the scrolling
// list and the close rule.
class LineListWindow : public BWindow {
public:
	~LineListWindow() override;

	bool QuitRequested() override;

	// Set by the session window's destructor: the next close request quits.
	void AllowClose() { closeAllowed = 1; }
	BListView* LineList() const { return lineList; }
	// The texts of the rows, taken under the window's lock (lines still
	// queued for the log are taken in first).
	std::vector<std::string> Lines();

protected:
	// menuName "menuLOG" or "menuDIR"; hideCode is what the owner gets to
	// hide this window; maxWidth the widest the window may be.
	LineListWindow(BRect frame, const char* title, BWindow* owner, const char* menuName,
		uint32 hideCode, float maxWidth);
	BMenuBar* MenuBar() const { return menuBar; }
	// Empties the list and deletes its rows.
	void DeleteRows();
	// Lines queued for the list are moved into it; the caller holds the lock.
	virtual void TakePending() {}

	BWindow* owner;
	BMenuBar* menuBar;
	BListView* lineList;
	BScrollView* scrollView;
	std::atomic<int32> closeAllowed;

private:
	uint32 fHideCode;
};

class LogWindow : public LineListWindow {
public:
	LogWindow(BRect frame, const char* title, BWindow* owner);
	~LogWindow() override;

	void MessageReceived(BMessage* message) override;

	// Appends one line, selects and shows it; callable from any thread. A
	// null text is ignored. The line is queued and the window takes every
	// queued line in one go, at most once a frame, so a burst of lines costs
	// one relayout of the new rows, one redraw and one wake-up of the
	// window's thread a frame, and the caller never waits for the window.
	void AddLine(const char* text);
	// Moves the queued lines into the list now. The caller holds the
	// window's lock.
	void FlushLines();

protected:
	void TakePending() override;

private:
	std::mutex fPendingLock;
	std::vector<std::string> fPending;
	bigtime_t fLastFlush = 0;
};

class DirWindow : public LineListWindow {
public:
	DirWindow(BRect frame, const char* title, BWindow* owner);
	~DirWindow() override;

	void MessageReceived(BMessage* message) override;
};

#endif
