// What the panels' demos do alike with their windows: the centre of a
// gadget to report for the display scripts, and a window's pixels written
// once it has handled what was posted to it.
#ifndef VELLUMIX_DEMO_WINDOWS_H
#define VELLUMIX_DEMO_WINDOWS_H

#include <string>

#include "DemoSnapshot.h"
#include "QVPoint.h"
#include "QVRect.h"
#include "Window.h"

namespace demo_windows {

inline QVPoint<int32>
centre(QVRect<int32> frame)
{
	return QVPoint<int32>((frame.left + frame.right) / 2,
		(frame.top + frame.bottom) / 2);
}


// Writes the window's pixels to `path` (nothing for an empty path) once it
// has handled and drawn all that was posted to it.
inline void
WritePixels(BWindow* window, const std::string& path)
{
	demo_snapshot::SyncWindow(window);
	if (path.empty() || !window->Lock())
		return;
	demo_snapshot::WritePng(window->_BackingStore(), path);
	window->Unlock();
}


// Shows a window whose closing ends the demo.
inline void
ShowEndingDemo(BWindow* window)
{
	window->AddCommonFilter(new demo_snapshot::QuitWithWindow());
	window->Show();
}

} // namespace demo_windows

#endif
