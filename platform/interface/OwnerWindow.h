// The window a question belongs to, for the alerts of the platform and of
// the toolkit, which both come up centred on it.
#ifndef _OWNER_WINDOW_H
#define _OWNER_WINDOW_H

#include "Rect.h"

// Puts in `frame` the frame of the window an alert made by the calling
// thread belongs to: the shown window whose thread it is, else the
// program's active shown window. Another window's frame is read only under
// its lock, taken with a short limit, so that a window busy elsewhere is
// passed over rather than waited for. False for none: the alert is then
// centred on the screen.
bool alert_owner_frame(BRect* frame);

#endif
