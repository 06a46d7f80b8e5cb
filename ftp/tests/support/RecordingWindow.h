// A window for the widget tests that keeps a copy of every message its own
// handler gets (codes posted to the window, a session window's requests)
// and lets other threads read them.
#ifndef DROVI_RECORDING_WINDOW_H
#define DROVI_RECORDING_WINDOW_H

#include <mutex>
#include <vector>

#include "Message.h"
#include "Window.h"

class RecordingWindow : public BWindow {
public:
	explicit RecordingWindow(BRect frame, const char* title = "Session")
		: BWindow(frame, title, B_TITLED_WINDOW, 0)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		{
			std::lock_guard<std::mutex> guard(fLock);
			fMessages.push_back(*message);
		}
		BWindow::MessageReceived(message);
	}

	std::vector<BMessage> Messages()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fMessages;
	}

	// The messages of one code.
	std::vector<BMessage> Messages(uint32 what)
	{
		std::vector<BMessage> found;
		for (const BMessage& message : Messages()) {
			if (message.what == what)
				found.push_back(message);
		}
		return found;
	}

private:
	std::mutex fLock;
	std::vector<BMessage> fMessages;
};

#endif
