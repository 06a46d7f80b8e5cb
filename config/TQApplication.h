// TQApplication: the configuration program's application object. It builds
// the window, fills the editors from the toolkit settings file, and answers
// the window's buttons: apply, OK, reset colours, revert and the language
// list.
#ifndef TESSALINE_CONFIG_TQAPPLICATION_H
#define TESSALINE_CONFIG_TQAPPLICATION_H

#include "QVApplication.h"

class QVContainer;
class QVControl;
class TQListView;
class TQWindow;

class TQApplication : public QVApplication {
public:
	TQApplication();

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;
	void ReadyToRun() override;

	// Writes the settings file from the editors. When it cannot be written
	// the old file stays as it was, an alert names the file and the reason,
	// and the answer is false.
	bool SaveSettings();

	TQWindow* Window() const { return fWindow; }
	TQListView* PageList() const { return _pagelist; }

private:
	// Tells every running program to read the settings again.
	void BroadcastChange();
	// Puts the file's values over the tool's defaults into the editors;
	// true when the file could be read. Expects the window locked.
	bool LoadSettings();

	QVContainer* _container = nullptr;
	QVControl* _root = nullptr;
	TQListView* _pagelist = nullptr;
	TQWindow* fWindow = nullptr;
};

#endif
