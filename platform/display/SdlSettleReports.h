// Reports of a settled program, for the shell scripts that drive the
// programs on a virtual X server: they need to know when what they did
// (a click, a key, a window resized or mapped) has been taken and drawn,
// without comparing screenshots taken a moment apart.
//
// Only when the environment variable VANDORAL_SETTLE_REPORTS names a
// folder. A script writes a number into FOLDER/request (written under
// another name and renamed over it); each program of the session then
// waits until it has settled (every looper idle, the window manager done
// with the presses it held, the display thread done with every command and
// with every event the X server had sent, and no pixels handed to the X
// server that it may not have taken yet) and
// writes the same number into FOLDER/settled.PID, also renamed into place.
// A program that cannot watch the folder, or does not settle within a
// minute, says so on its standard error and writes no answer.
#ifndef PLATFORM_SDL_SETTLE_REPORTS_H
#define PLATFORM_SDL_SETTLE_REPORTS_H

class SdlDisplay;

namespace display_private {

extern const char* const kSettleReportsVariable;

// Starts the reports for the display when the variable is set; does
// nothing otherwise.
void StartSettleReports(SdlDisplay* display);

}  // namespace display_private

#endif
