// Building and placing helpers of the panel windows.
#include "QVPanelLayout.h"

#include <algorithm>

#include "Font.h"
#include "QVButton.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVLabel.h"
#include "QVScreen.h"
#include "Window.h"


QVButton*
qv_panel_button(const char* label, uint32 what, BHandler* target)
{
	QVButton* button = new QVButton(nullptr, 0);
	button->SetLabel(label, false);
	button->SetMessage(what);
	button->SetTarget(target, nullptr);
	return button;
}


QVControl*
qv_panel_group(int32 orientation)
{
	QVControl* control = new QVControl(nullptr, 0);
	control->SetOrientation(orientation);
	return control;
}


QVControl*
qv_panel_spacer()
{
	return new QVControl(nullptr, 0);
}


QVLabel*
qv_panel_label(const char* text, int32 alignment)
{
	QVLabel* label = new QVLabel(nullptr, 0);
	label->SetLabel(text, false);
	if (alignment != 0)
		label->SetAlignment(alignment);
	return label;
}


void
qv_panel_install(BWindow* window, QVControl* content, QVRect<int32> rect,
	const char* name)
{
	QVContainer* container = new QVContainer(rect, name);
	container->SetContent(content);
	window->AddChild(container);
}


void
qv_panel_center(BWindow* window)
{
	// A window larger than the screen keeps its top-left corner on it.
	const QVRect<int32> screen = QVScreen().Frame();
	const BRect frame = window->Frame();
	const float left = std::max<float>(screen.left,
		screen.left + 0.5f * ((screen.right - screen.left) - frame.Width()));
	const float top = std::max<float>(screen.top,
		screen.top + 0.5f * ((screen.bottom - screen.top) - frame.Height()));
	window->MoveTo(left, top);
}


int32
qv_window_title_width(const char* title)
{
	// Title bars write the title in the bold font, between the window's
	// icon on the left and its three buttons on the right, each about 20
	// pixels wide, with the bar's margins on both sides.
	const int32 kIconAndButtons = 4 * 20 + 16;
	const float words = title != nullptr ? be_bold_font->StringWidth(title) : 0;
	return int32(words + 0.999f) + kIconAndButtons;
}


void
qv_window_fit_title(QVControl* content, const char* title)
{
	content->SetUserMinSize(QVPoint<int32>(qv_window_title_width(title), 0));
}
