// What the tests of the print job's own dialog windows share: waiting for
// the dialog of a title to show, and where a view of it lies for a click.
#ifndef PLATFORM_DIALOG_WINDOW_TEST_H
#define PLATFORM_DIALOG_WINDOW_TEST_H

#include <string>

#include "Application.h"
#include "PlatformTest.h"
#include "View.h"
#include "Window.h"

class DialogWindowTest : public PlatformTest {
protected:
	// The shown window of that title, or null when none shows in time.
	BWindow* WaitForDialog(const char* title)
	{
		BWindow* found = nullptr;
		WaitForCondition([&] {
			for (int32 i = 0; i < be_app->CountWindows(); i++) {
				BWindow* window = be_app->WindowAt(i);
				if (window != nullptr && window->Lock()) {
					if (std::string(window->Title()) == title && !window->IsHidden())
						found = window;
					window->Unlock();
				}
			}
			return found != nullptr;
		});
		return found;
	}

	// The middle of the named view, in the window's coordinates.
	BPoint Middle(BWindow* window, const char* name)
	{
		BPoint middle;
		if (window->Lock()) {
			if (BView* view = window->FindView(name)) {
				BRect frame = view->ConvertToScreen(view->Bounds());
				frame.OffsetBy(-window->Frame().left, -window->Frame().top);
				middle = BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
			}
			window->Unlock();
		}
		return middle;
	}
};

#endif  // PLATFORM_DIALOG_WINDOW_TEST_H
