// The preferences window.
#include "QVPreferenceWindow.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "Message.h"
#include "QVAlert.h"
#include "QVButton.h"
#include "QVControl.h"
#include "QVCycle.h"
#include "QVDocumentWindow.h"
#include "QVLabel.h"
#include "QVPanelLayout.h"
#include "QVPrefSetting.h"
#include "QVTitleGroup.h"

namespace {

QVControl*
group(int32 orientation)
{
	QVControl* control = new QVControl(nullptr, 0);
	control->SetOrientation(orientation);
	return control;
}


// A label followed by an empty spacer.
QVControl*
label_row(const char* text)
{
	QVControl* row = group(0);
	row->AddChild(qv_panel_label(text), nullptr);
	row->AddChild(new QVControl(nullptr, 0), nullptr);
	return row;
}


// Adds a label cell and a cycle cell, one full row of the two-column grid. A null `third` leaves
// two labels. loadPrefs and savePrefs work with the selected index, so the order of the labels
// decides what is stored. `what` must also be among the codes in MessageReceived that enable Apply
// and OK.
QVCycle*
choice(QVControl* grid, const char* label, const char* first,
	const char* second, const char* third, uint32 what)
{
	grid->AddChild(label_row(label), nullptr);
	QVCycle* cycle = new QVCycle(nullptr, 0);
	cycle->AddLabel(first);
	cycle->AddLabel(second);
	if (third != nullptr)
		cycle->AddLabel(third);
	cycle->SetMessage(what);
	grid->AddChild(cycle, nullptr);
	return cycle;
}


QVButton*
button(const char* label, const char* help, uint32 what)
{
	QVButton* button = qv_panel_button(label, what, nullptr);
	button->SetBubbleHelp(help);
	return button;
}

} // namespace


// savePrefs inserts the system's reason before the first full stop, so the first sentence must
// name the failure and no earlier full stop may appear in the text.
const char* const QVPreferenceWindow::kSaveFailedText
	= "The preferences could not be saved.\nThe changes stay in force until "
	"Vellumix quits; try again with Apply or OK.";


// The window starts with a small placeholder rectangle; installing the content gives it the size
// of the laid-out gadgets, and only then can it be centred. The choices are filled in afterwards
// through a message, not here.
QVPreferenceWindow::QVPreferenceWindow(QVPoint<int32> where)
	:
	QVWindow(QVRect<int32>(0, 0, 32, 32), "Preferences", B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE,
		B_CURRENT_WORKSPACE),
	fApply(nullptr),
	fOk(nullptr),
	fStartup(nullptr),
	fView(nullptr),
	fExport(nullptr),
	fFileType(nullptr),
	fFirstClick(nullptr)
{
	(void)where;
	QVControl* root = group(1);
	root->SetBorder(QVRect<int32>(4, 4, 4, 4));

	QVTitleGroup* startup = new QVTitleGroup(nullptr, 0);
	startup->SetLabel("Start-up", false);
	startup->SetOrientation(1);
	startup->AddChild(label_row("Settings that apply only at launch time:"),
		nullptr);
	QVControl* grid = group(1);
	grid->SetColumns(2);
	fStartup = choice(grid, "Vellumix Start-up", "Create New Document",
		"Open Load File Panel", nullptr, 'pWst');
	fFileType = choice(grid, "Check Image MimeTypes", "Check at Start-up",
		"Do Not Check at Start-up", nullptr, 'pWcm');
	startup->AddChild(grid, nullptr);
	root->AddChild(startup, nullptr);

	QVTitleGroup* viewer = new QVTitleGroup(nullptr, 0);
	viewer->SetLabel("New Document Viewer", false);
	viewer->SetOrientation(1);
	viewer->AddChild(label_row(
		"Settings that apply when a new document viewer is open:"), nullptr);
	grid = group(1);
	grid->SetColumns(2);
	fView = choice(grid, "View Mode", "Full View", "Stroke Preview",
		"Shape Preview", 'pWvi');
	fFirstClick = choice(grid, "First Click", "Activates Document Window",
		"Draws in Document", nullptr, 'pWfc');
	fExport = choice(grid, "Exporting", "Allow Use of Internal Handlers",
		"Only Use BeOS Image Translators", nullptr, 'pWtr');
	viewer->AddChild(grid, nullptr);
	root->AddChild(viewer, nullptr);

	QVControl* buttons = group(0);
	buttons->AddChild(button("Cancel", "Cancel Changes and Close", 'pWcn'),
		nullptr);
	buttons->AddChild(new QVControl(nullptr, 0), nullptr);
	fApply = button("Apply", "Apply Changes without Closing", 'pWay');
	// Apply and OK stay disabled until a choice sends its code, since before that there is nothing
	// to store.
	fApply->SetEnabled(false, false);
	fOk = button("OK", "Apply Changes and Close", 'pWok');
	fOk->SetEnabled(false, false);
	buttons->AddChild(fApply, nullptr);
	buttons->AddChild(fOk, nullptr);
	root->AddChild(buttons, nullptr);

	qv_panel_install(this, root, QVRect<int32>(0, 0, 320, 200),
		"Preference Window");
	qv_panel_center(this);
	// Posted, not called: the message waits in the queue until the window's own thread runs, which
	// Show() starts, and loadPrefs then fills the choices there.
	PostMessage('pWlo');
	Show();
}


// Returning false keeps the window object alive, so it can be shown again. Reloading first drops
// picks that were not applied.
bool
QVPreferenceWindow::QuitRequested()
{
	loadPrefs();
	// Hide() calls on a window are counted, so a second one would need a second Show() to undo;
	// the test prevents that.
	if (!IsHidden())
		Hide();
	return false;
}


// The window does not hide itself here but asks the dispatcher to, with a 'vxPp' message whose
// "hide" is true. Without a dispatcher, or if it is not a BLooper, nothing is sent and the window
// stays as it is.
void
QVPreferenceWindow::_Hide()
{
	if (QVDispatcher* dispatcher = qv_dispatcher) {
		BMessage hide('vxPp');
		hide.AddBool("hide", true);
		if (BLooper* looper = dynamic_cast<BLooper*>(dispatcher))
			looper->PostMessage(&hide);
	}
}


// Picks change only the gadgets and enable the buttons; the stored preferences change in savePrefs
// alone, through Apply or OK. That is why Cancel can restore the earlier state just by loading
// again.
void
QVPreferenceWindow::MessageReceived(BMessage* message)
{
	if (message == nullptr)
		return;
	switch (message->what) {
		case 'pWlo':
			loadPrefs();
			break;
		case 'pWst':
		case 'pWcm':
		case 'pWvi':
		case 'pWfc':
		case 'pWtr':
			fOk->SetEnabled(true, true);
			fApply->SetEnabled(true, true);
			break;
		case 'pWay':
			savePrefs();
			break;
		case 'pWok':
			// After a failed save the window stays open, with the picks still in place for another
			// try.
			if (savePrefs())
				_Hide();
			break;
		case 'pWcn':
			// The stored choices come back, so that a later OK does not
			// save the cancelled picks.
			loadPrefs();
			_Hide();
			break;
		default:
			QVWindow::MessageReceived(message);
	}
}


// Copies the stored preferences into the five choices. Without a settings object, or when the
// window cannot be locked, the choices keep what they show.
void
QVPreferenceWindow::loadPrefs()
{
	if (!Lock())
		return;
	if (QVPrefSetting* prefs = qv_pref_settings) {
		// Start-up and view mode pass between enum and index without a table, here and in
		// savePrefs, so their labels must stand in the order of EQVPrefStartup and
		// EQVPrefViewMode.
		fStartup->SetCurrentSelection(prefs->PrefStartup());
		fView->SetCurrentSelection(prefs->PrefView());
		// Index 1 is "Only Use BeOS Image Translators", so a true preference selects the second
		// label.
		fExport->SetCurrentSelection(prefs->PrefTranslatorsOnly() ? 1 : 0);
		fFileType->SetCurrentSelection(prefs->PrefCheckFileType() ? 1 : 0);
		fFirstClick->SetCurrentSelection(prefs->PrefFirstClick() ? 1 : 0);
	}
	Unlock();
}


// The new values go into the shared settings object before the file is written, so they are in
// force even when Save() fails. False is returned only after such a failure, once the alert has
// been started.
bool
QVPreferenceWindow::savePrefs()
{
	if (!Lock())
		return true;
	QVPrefSetting* prefs = qv_pref_settings;
	if (prefs != nullptr) {
		prefs->SetPrefStartup(EQVPrefStartup(fStartup->CurrentSelection()));
		prefs->SetPrefView(EQVPrefViewMode(fView->CurrentSelection()));
		prefs->SetPrefTranslatorsOnly(fExport->CurrentSelection() != 0);
		prefs->SetPrefCheckFileType(fFileType->CurrentSelection() != 0);
		prefs->SetPrefFirstClick(fFirstClick->CurrentSelection() != 0);
	}
	Unlock();
	if (prefs == nullptr || prefs->Save())
		return true;
	std::string text = kSaveFailedText;
	// With errno at 0 there is no reason to name, and the text is shown unchanged.
	if (errno != 0) {
		// "could not be saved: No space left on device."
		const size_t end = text.find('.');
		text.insert(end, std::string(": ") + strerror(errno));
	}
	(new QVAlert(text.c_str(), "OK", nullptr, nullptr, nullptr, this))
		->Go();
	return false;
}
