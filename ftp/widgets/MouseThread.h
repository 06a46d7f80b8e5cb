// The short-lived threads of the client's widgets that follow the mouse
// while a button is held (the splitter's and the title bar's drags): one at
// a time per widget, polling every 50 ms, each step under the window's lock.
// The widget stops the thread by a flag and joins it when it goes; the
// thread never waits for the lock for long, so a window thread that
// destroys the widget while holding the lock is never blocked by it.
#ifndef DROVI_MOUSE_THREAD_H
#define DROVI_MOUSE_THREAD_H

#include <atomic>

#include "OS.h"

class BWindow;

class MouseThread {
public:
	static const bigtime_t kPollInterval = 50000;

	MouseThread() : fThread(-1), fRunning(false), fStop(false) {}
	~MouseThread() { Stop(); }

	// Starts body(data) in a new thread unless one is still running; the
	// body calls Done() last.
	bool Start(thread_func body, const char* name, int32 priority, void* data);
	// Sets the stop flag and joins the thread.
	void Stop();
	bool IsRunning() const { return fRunning; }
	bool StopRequested() const { return fStop; }

	// For the body: waits for the window's lock in short steps; false once
	// the widget asked the thread to stop.
	bool LockStep(BWindow* window);
	// For the body: waits one polling interval; false when asked to stop.
	bool Pause();
	void Done() { fRunning = false; }

private:
	thread_id fThread;
	std::atomic<bool> fRunning;
	std::atomic<bool> fStop;
};

#endif
