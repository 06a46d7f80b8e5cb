// Mouse-following threads of the widgets.
#include "MouseThread.h"

#include "Window.h"

bool MouseThread::Start(thread_func body, const char* name, int32 priority, void* data)
{
	if (fRunning)
		return false;
	if (fThread >= 0) {
		// The previous drag has ended: collect its thread.
		status_t result;
		wait_for_thread(fThread, &result);
		fThread = -1;
	}
	fStop = false;
	fRunning = true;
	fThread = spawn_thread(body, name, priority, data);
	if (fThread < 0 || resume_thread(fThread) != B_OK) {
		fRunning = false;
		fThread = -1;
		return false;
	}
	return true;
}

void MouseThread::Stop()
{
	fStop = true;
	if (fThread >= 0) {
		status_t result;
		wait_for_thread(fThread, &result);
		fThread = -1;
	}
	fRunning = false;
}

bool MouseThread::LockStep(BWindow* window)
{
	while (!fStop) {
		if (window->LockWithTimeout(kPollInterval) == B_OK) {
			if (!fStop)
				return true;
			window->Unlock();
		}
	}
	return false;
}

bool MouseThread::Pause()
{
	// The platform's own wait, in the interval the widgets poll the mouse at.
	snooze(kPollInterval);
	return !fStop;
}
