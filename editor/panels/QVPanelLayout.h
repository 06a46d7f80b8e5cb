// Small helpers the panel windows share to build and place their gadgets.
#ifndef QV_PANEL_LAYOUT_H
#define QV_PANEL_LAYOUT_H

#include "QVRect.h"
#include "SupportDefs.h"

class BHandler;
class BWindow;
class QVButton;
class QVControl;
class QVLabel;

// A button with a label and a message code sent to `target`.
QVButton* qv_panel_button(const char* label, uint32 what, BHandler* target);
// A plain layout group (orientation 0 across, 1 down) and an empty spacer.
QVControl* qv_panel_group(int32 orientation);
QVControl* qv_panel_spacer();
// A label with a layout alignment (1 start, 2 end).
QVLabel* qv_panel_label(const char* text, int32 alignment = 0);
// Puts `content` into a container of `rect` named `name` and adds it to the
// window, which then takes the size of the laid-out gadgets.
void qv_panel_install(BWindow* window, QVControl* content, QVRect<int32> rect,
	const char* name);
// Moves the window to the middle of the main screen, where the windows a
// command opens come up clear of the panels docked at the screen's edges.
void qv_panel_center(BWindow* window);
// The width a titled window needs to show its whole title in the title bar
// the window manager gives it.
int32 qv_window_title_width(const char* title);
// Makes the window that will hold `content` at least as wide as its title
// needs; call before the content is installed.
void qv_window_fit_title(QVControl* content, const char* title);

#endif
