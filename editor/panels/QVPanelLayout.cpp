// Building and placing helpers of the panel windows.
#include "QVPanelLayout.h"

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
	const QVRect<int32> screen = QVScreen().Frame();
	const BRect frame = window->Frame();
	window->MoveTo(0.5f * ((screen.right - screen.left)
			- (frame.right - frame.left)),
		0.5f * ((screen.bottom - screen.top) - (frame.bottom - frame.top)));
}
