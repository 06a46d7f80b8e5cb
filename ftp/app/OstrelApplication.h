// The FTP client's application object: builds the splash, the transfers
// window, the connection-form window and the about box, keeps the list of
// open sessions, brings the form window back when the last one closes, and
// takes requests from other programs.
#ifndef DROVI_OSTREL_APPLICATION_H
#define DROVI_OSTREL_APPLICATION_H

#include <atomic>

#include "Application.h"
#include "List.h"
#include "Messenger.h"

class FTPWindow;
class OstrelWindow;
class SplashScreen;
class XFerWin;

class OstrelApplication : public BApplication {
public:
	static const char* const kSignature;
	// The setting that holds the anonymous password, and its default.
	static const char* const kAnonymousSettingPath;
	static const char* const kDefaultAnonymousPassword;

	// `splashPause` is how long the splash stays after the windows are built.
	// When another Drovi of the user runs, this start hands its files and
	// arguments to it and builds nothing: HandedOver() is then true and Run
	// returns at once.
	explicit OstrelApplication(bigtime_t splashPause = 2000000);
	~OstrelApplication() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;
	void ReadyToRun() override;
	void ArgvReceived(int32 argc, char** argv) override;
	void RefsReceived(BMessage* message) override;
	void AboutRequested() override;

	OstrelWindow* FormWindow() const { return formWindow; }
	XFerWin* TransfersWindow() const { return transfersWindow; }
	SplashScreen* AboutBox() const { return aboutBox; }
	int32 CountSessions() const { return sessions.CountItems(); }
	const char* AnonymousPassword() const { return anonymousPassword; }
	bool ShowFormAtStart() const { return showFormAtStart; }
	bool HandedOver() const { return InitCheck() == B_ALREADY_RUNNING; }

	// Whether the program may end now: with a transfer under way the user is
	// asked first, since quitting breaks it off and leaves a partial file.
	// Once the user said "Quit", later calls agree without asking.
	static bool MayQuit();

	// Reads the anonymous password setting; the default when it is missing
	// or empty.
	static char* ReadAnonymousPassword();

private:
	void BringFormBack();
	static void WaitUntilGone(const BMessenger& window);
	void Open(BMessage* message);
	void Help();

	char* anonymousPassword;
	SplashScreen* aboutBox;
	bool showFormAtStart;
	BList sessions;
	XFerWin* transfersWindow;
	std::atomic<bool> quitAgreed{false};
	OstrelWindow* formWindow;
};

#endif
