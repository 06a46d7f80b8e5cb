// The FTP client's application object.
#include "OstrelApplication.h"

#include <cstring>
#include <vector>

#include "Alert.h"
#include "AppFiles.h"
#include "Entry.h"
#include "FTPWindow.h"
#include "Message.h"
#include "OstrelWindow.h"
#include "PasswordControl.h"
#include "Path.h"
#include "PathMapping.h"
#include "Roster.h"
#include "SafeFile.h"
#include "SplashScreen.h"
#include "TextControl.h"
#include "XFerWin.h"

const char* const OstrelApplication::kSignature = "application/x-Vandoral-Drovi";
const char* const OstrelApplication::kAnonymousSettingPath =
	"/boot/home/config/settings/Vandoral/Drovi/anonymous_password";
const char* const OstrelApplication::kDefaultAnonymousPassword = "drovi-user@drovi.org";

OstrelApplication::OstrelApplication(bigtime_t splashPause)
	: BApplication(kSignature, B_SINGLE_LAUNCH, nullptr), anonymousPassword(nullptr),
	  aboutBox(nullptr), showFormAtStart(true), sessions(20), transfersWindow(nullptr),
	  formWindow(nullptr)
{
	// Drovi runs once: a second start has handed its files and arguments to
	// the running one and builds no window.
	if (HandedOver())
		return;
	Lock();
	SWin* splash = new SWin();
	splash->Show();
	transfersWindow = new XFerWin(BRect(40, 40, 640, 140), "Transfer status");
	XFerWin::SetShared(transfersWindow);
	formWindow = new OstrelWindow(BRect(40, 40, 500, 520));
	aboutBox = new SplashScreen();
	if (splashPause > 0)
		snooze(splashPause);
	splash->PostMessage(B_QUIT_REQUESTED);
	anonymousPassword = ReadAnonymousPassword();
	Unlock();
}

OstrelApplication::~OstrelApplication()
{
	XFerWin::SetShared(nullptr);
	// The windows go before the application object: sessions log out
	// without the question, the form window saves the settings as it does
	// when it is closed, then the about box and the transfers window.
	// A window can quit on its own thread at any time: each is looked at
	// only under its lock, taken through a messenger made from the window
	// as a looper, which fails for a window that has gone.
	std::vector<BMessenger> sessionWindows;
	for (int32 i = 0; i < CountWindows(); i++) {
		BWindow* window = WindowAt(i);
		if (window == nullptr)
			continue;
		BMessenger messenger(nullptr, window);
		if (messenger.LockTargetWithTimeout(2000000) != B_OK)
			continue;
		if (dynamic_cast<FTPWindow*>(window) != nullptr)
			sessionWindows.push_back(messenger);
		window->Unlock();
	}
	for (BMessenger& session : sessionWindows)
		session.SendMessage(FTPWindow::kQuickLogout);
	for (BMessenger& session : sessionWindows)
		WaitUntilGone(session);
	// Detached transfers run on threads of their own: they are stopped and
	// waited for here, before the program's static objects go away under
	// them.
	FTPWindow::StopDetachedTransfers();
	FTPWindow::WaitForDetachedTransfers();
	for (BWindow* window : {static_cast<BWindow*>(formWindow),
			 static_cast<BWindow*>(aboutBox), static_cast<BWindow*>(transfersWindow)}) {
		if (window == nullptr)
			continue;
		BMessenger messenger(nullptr, window);
		messenger.SendMessage(B_QUIT_REQUESTED);
		WaitUntilGone(messenger);
	}
	delete[] anonymousPassword;
}

void OstrelApplication::WaitUntilGone(const BMessenger& window)
{
	for (int tries = 0; tries < 1000 && window.IsValid(); tries++)
		snooze(10000);
}

char* OstrelApplication::ReadAnonymousPassword()
{
	std::string text;
	if (safe_file::ReadAll(kAnonymousSettingPath, &text)) {
		size_t end = text.find_first_of("\r\n");
		if (end != std::string::npos)
			text.resize(end);
	}
	if (text.empty())
		text = kDefaultAnonymousPassword;
	return OstrelWindow::Duplicate(text.c_str());
}

void OstrelApplication::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case 1:
			formWindow->PostMessage(OstrelWindow::kLoad);
			break;
		case 3:
			formWindow->PostMessage(OstrelWindow::kClear);
			break;
		case 5:
			if (formWindow->Lock()) {
				formWindow->UserField()->SetText("anonymous");
				formWindow->PasswordField()->SetText(anonymousPassword);
				formWindow->Unlock();
			}
			break;
		case 6:
			formWindow->PostMessage(OstrelWindow::kConnect);
			break;
		case 'AddW': {
			void* window = nullptr;
			if (message->FindPointer("this", &window) == B_OK)
				sessions.AddItem(window);
			break;
		}
		case 'EndW': {
			void* window = nullptr;
			if (message->FindPointer("this", &window) == B_OK)
				sessions.RemoveItem(window);
			if (sessions.IsEmpty())
				BringFormBack();
			break;
		}
		case 'Show':
			BringFormBack();
			break;
		case 'help':
			Help();
			break;
		case 'open':
			Open(message);
			break;
		case B_ABOUT_REQUESTED:
			AboutRequested();
			break;
		default:
			// Other codes are dropped.
			break;
	}
}

void OstrelApplication::BringFormBack()
{
	if (!formWindow->Lock()) {
		PostMessage(B_QUIT_REQUESTED);
		return;
	}
	if (formWindow->IsHidden())
		formWindow->Show();
	// Asked for by the user ("Show main window") or left alone by the last
	// session: the form comes to the front with the keys.
	formWindow->Activate();
	formWindow->Unlock();
}

void OstrelApplication::Open(BMessage* message)
{
	const char* names[] = {"Server", "Login", "Password", "LocalDirectory", "HostDirectory",
		"FTPPort"};
	const char* values[6] = {};
	for (int i = 0; i < 6; i++) {
		if (message->FindString(names[i], &values[i]) != B_OK)
			values[i] = nullptr;
	}
	if (!formWindow->Lock()) {
		PostMessage(B_QUIT_REQUESTED);
		return;
	}
	BTextControl* fields[] = {formWindow->HostField(), formWindow->UserField(), nullptr,
		formWindow->LocalDirField(), formWindow->HostDirField(), formWindow->PortField()};
	for (int i = 0; i < 6; i++) {
		if (values[i] == nullptr)
			continue;
		if (fields[i] != nullptr)
			fields[i]->SetText(values[i]);
		else
			formWindow->PasswordField()->SetText(values[i]);
	}
	formWindow->PostMessage(OstrelWindow::kConnect);
	formWindow->Unlock();
}

void OstrelApplication::Help()
{
	// The help page lies among the program's own files.
	BEntry page((AppFiles::DataFolder() + "/index.html").c_str(), false);
	entry_ref ref;
	if (!page.Exists() || page.GetRef(&ref) != B_OK)
		return;
	BPath real(&ref);
	std::string address = std::string("file://") + PathMapping::ToReal(std::string(real.Path()));
	const char* args[] = {address.c_str()};
	be_roster->Launch("text/html", 1, args);
}

bool OstrelApplication::QuitRequested()
{
	return MayQuit();
}

bool OstrelApplication::MayQuit()
{
	auto* app = dynamic_cast<OstrelApplication*>(be_app);
	if ((app != nullptr && app->quitAgreed) || FTPWindow::TransfersRunning() == 0)
		return true;
	BAlert* alert = new BAlert("", "A transfer is still running: quitting stops it and leaves "
		"a partial file.\nQuit Drovi anyway?", "Quit", "Cancel", nullptr, B_WIDTH_AS_USUAL,
		B_WARNING_ALERT);
	if (alert->Go() != 0)
		return false;
	if (app != nullptr)
		app->quitAgreed = true;
	return true;
}

void OstrelApplication::ReadyToRun()
{
	if (showFormAtStart && formWindow->Lock()) {
		if (formWindow->IsHidden())
			formWindow->Show();
		formWindow->Unlock();
	}
	BApplication::ReadyToRun();
}

void OstrelApplication::ArgvReceived(int32 argc, char** argv)
{
	formWindow->ArgvReceived(argc, argv);
}

void OstrelApplication::RefsReceived(BMessage* message)
{
	formWindow->RefsReceived(message);
	showFormAtStart = false;
}

void OstrelApplication::AboutRequested()
{
	aboutBox->Go();
}
