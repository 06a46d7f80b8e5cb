// A stand-in for the animation window: a running looper that records the
// codes of the notices it gets, both those the envelope manager hands to its
// handler directly and those posted to it, and sets itself as the global
// animation window while it lives.
#ifndef VELLUMIX_DOC_TESTS_ANIMATION_WINDOW_STAND_IN_H
#define VELLUMIX_DOC_TESTS_ANIMATION_WINDOW_STAND_IN_H

#include <mutex>
#include <vector>

#include "Looper.h"
#include "Message.h"
#include "PlatformTest.h"
#include "QVEnvelopManager.h"

class AnimationWindowStandIn : public BLooper {
public:
	struct Notice {
		uint32 what;
		int32 object;
		void* from;
	};

	AnimationWindowStandIn() : BLooper("animation window")
	{
		Run();
		timing_window = this;
	}

	// Stops it; the looper deletes itself.
	static void Close(AnimationWindowStandIn* window)
	{
		timing_window = nullptr;
		window->Lock();
		window->Quit();
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what < 11 || message->what > 36) {
			BLooper::MessageReceived(message);
			return;
		}
		Notice notice = { message->what, -1, nullptr };
		message->FindInt32("object_id", &notice.object);
		message->FindPointer("from", &notice.from);
		std::lock_guard<std::mutex> lock(fLock);
		fNotices.push_back(notice);
	}

	// The codes received so far, posted ones included, and forgets them.
	std::vector<uint32> TakeCodes()
	{
		SyncLooper(this);
		std::lock_guard<std::mutex> lock(fLock);
		std::vector<uint32> codes;
		for (const Notice& notice : fNotices)
			codes.push_back(notice.what);
		fNotices.clear();
		return codes;
	}

	std::vector<Notice> TakeNotices()
	{
		SyncLooper(this);
		std::lock_guard<std::mutex> lock(fLock);
		std::vector<Notice> notices;
		notices.swap(fNotices);
		return notices;
	}

private:
	std::mutex fLock;
	std::vector<Notice> fNotices;
};

#endif
