// The "Preferences" window: five choices of the editor's preferences in the
// groups "Start-up" and "New Document Viewer", with Cancel, Apply and OK.
// Apply and OK store the choices and save the preferences file at once; a
// failed save shows an alert and keeps the window open. Cancel and the
// close box hide the window and bring back the stored choices.
#ifndef QV_PREFERENCE_WINDOW_H
#define QV_PREFERENCE_WINDOW_H

#include "QVRect.h"
#include "QVWindow.h"

class QVButton;
class QVCycle;

class QVPreferenceWindow : public QVWindow {
public:
	// Builds and shows the window, centred on the screen (`where` is not
	// used).
	explicit QVPreferenceWindow(QVPoint<int32> where);

	void MessageReceived(BMessage* message) override;
	// The close box hides the window as Cancel does; the window stays for
	// the dispatcher, which quits it at the editor's quit.
	bool QuitRequested() override;

	QVButton* ApplyButton() const { return fApply; }
	QVButton* OkButton() const { return fOk; }
	QVCycle* StartupChoice() const { return fStartup; }
	QVCycle* ViewChoice() const { return fView; }
	QVCycle* ExportChoice() const { return fExport; }
	QVCycle* FileTypeChoice() const { return fFileType; }
	QVCycle* FirstClickChoice() const { return fFirstClick; }

	// The text of the alert of a failed save.
	static const char* const kSaveFailedText;

private:
	void loadPrefs();
	// False when the preferences file could not be written.
	bool savePrefs();
	void _Hide();

	QVButton* fApply;
	QVButton* fOk;
	QVCycle* fStartup;
	QVCycle* fView;
	QVCycle* fExport;
	QVCycle* fFileType;
	QVCycle* fFirstClick;
};

#endif
