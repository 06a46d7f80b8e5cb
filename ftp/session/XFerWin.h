// The application's transfers window: one row for each transfer a session
// handed to a connection of its own, with the server, the step, the file,
// the bytes moved, the size, the percentage and the speed. A refresh thread
// copies the engines' counters into the rows twice a second. The window
// shows itself with its first row and hides with its last; "Stop selected
// session" breaks off the selected transfers.
#ifndef DROVI_XFER_WIN_H
#define DROVI_XFER_WIN_H

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "Locker.h"
#include "OS.h"
#include "Window.h"

class BMenuBar;
class FTPcommand;
class MultiListDriver;

class XFerWin : public BWindow {
public:
	enum { kStopSelected = 1 };
	static const int32 kColumns = 7;

	XFerWin(BRect frame, const char* title);
	~XFerWin() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	// Lists a transfer (its engine is borrowed); null is ignored.
	void AddEntry(FTPcommand* command, bool stoppable);
	// Takes a transfer out; one that is not listed changes nothing.
	void RemoveEntry(FTPcommand* command);
	static char* Duplicate(const char* text);
	// The refresh thread's body; the argument is the window.
	static int32 NiceDog(void* window);
	// One pass of the refresh thread (the caller holds no lock).
	void Refresh();

	// The window the sessions hand their detached transfers to, set by the
	// application (null clears it; the application clears it before the
	// window quits, and never while holding the window's lock). The calls
	// below do nothing while none is set.
	static void SetShared(XFerWin* window);
	static void AddShared(FTPcommand* command, bool stoppable);
	static void RemoveShared(FTPcommand* command);

	// What tests look at.
	MultiListDriver* TransferList() const { return transferList; }
	BMenuBar* MenuBar() const { return menuBar; }
	int32 CountEntries();
	std::string StatusText();
	// The refresh passes made so far.
	int64 Passes() const { return fPasses; }

private:
	void StopSelected();
	void ShowCount();

	BMenuBar* menuBar;
	MultiListDriver* transferList;
	std::vector<FTPcommand*> commands;
	std::vector<char> stoppable;
	std::vector<int64> lastDone;
	BLocker listLock;
	thread_id refreshThread;
	int32 menuHeight;

	// The refresh thread ends when this is set, and is joined.
	std::atomic<bool> fQuitting;
	std::mutex fSleepLock;
	std::condition_variable fSleep;
	std::atomic<int64> fPasses;
};

#endif
