// The connect request and the "StartingFTP" thread that turns a snapshot of
// the form into a session window.
#include "OstrelWindow.h"

#include <cstdlib>
#include <cstring>

#include "Application.h"
#include "CheckBox.h"
#include "FTPWindow.h"
#include "Message.h"
#include "PasswordControl.h"
#include "SessionStart.h"
#include "ShownPath.h"
#include "TextControl.h"

namespace {

// The texts a session window points at live as long as the window: they sit
// in a base class built before the window and destroyed after it.
struct SessionTexts {
	SessionTexts(const FormSnapshot& form, const std::string& hostPart, const std::string& titleText)
		: fTitleText(titleText), fHostText(hostPart), fUserText(form.user), fPasswordText(form.password),
		  fFamilyText(form.familyName), fStyleText(form.styleName)
	{
	}
	std::string fTitleText, fHostText, fUserText, fPasswordText, fFamilyText, fStyleText;
};

class SessionWindow : private SessionTexts, public FTPWindow {
public:
	SessionWindow(const FormSnapshot& form, const std::string& hostPart, const std::string& title)
		: SessionTexts(form, hostPart, title),
		  FTPWindow(BRect(60, 60, 520, 585), &fTitleText[0], &fHostText[0], &fUserText[0], &fPasswordText[0],
			  &fFamilyText[0], &fStyleText[0], form.fontSize, form.portBase, form.passive)
	{
	}
};

struct StartJob {
	OstrelWindow* form;
	FormSnapshot snapshot;
};

char* Text(std::string& text)
{
	return &text[0];
}

}  // namespace

FormSnapshot OstrelWindow::Snapshot()
{
	FormSnapshot form;
	form.host = hostField->Text();
	form.user = userField->Text();
	form.password = passwordField->Text();
	form.localDir = PathFromShown(localDirField->Text());
	form.hostDir = hostDirField->Text();
	form.port = portField->Text();
	form.useFirewall = firewallBox->Value() != 0;
	form.fwHost = fwHostField->Text();
	form.fwUser = fwUserField->Text();
	form.fwPassword = fwPasswordField->Text();
	form.fwPort = fwPortField->Text();
	form.fwCommand = fwCommandField->Text();
	form.familyName = familyName != nullptr ? familyName : "";
	form.styleName = styleName != nullptr ? styleName : "";
	form.fontSize = atoi(fontSizeField->Text());
	form.passive = passiveMode;
	form.portBase = portBase;
	return form;
}

char* OstrelWindow::BuildFireWallCommand()
{
	std::string command = session_start::ExpandFireWallCommand(fwCommandField->Text(),
		hostField->Text(), userField->Text(), passwordField->Text(), portField->Text());
	return Duplicate(command.c_str());
}

void OstrelWindow::Connect(BMessage* message)
{
	// A Quick-Launch file's connect request carries the file's values.
	const char* host = nullptr;
	if (message->FindString("host", &host) == B_OK) {
		const char* values[6] = {};
		const char* names[] = {"host", "user", "password", "localdir", "hostdir", "port"};
		for (int i = 0; i < 6; i++)
			message->FindString(names[i], &values[i]);
		SetFormFields(values[0], values[1], values[2], values[3], values[4],
			values[5] != nullptr ? values[5] : "");
	}
	if (hostField->Text()[0] == '\0') {
		Alert("Please enter a Host name.");
		return;
	}
	if (userField->Text()[0] == '\0') {
		Alert("Please enter a Username.");
		return;
	}
	// Every start gets its own port base, taken here on the window's thread.
	portBase = session_start::NextPortBase(portBase);
	StartJob* job = new StartJob{this, Snapshot()};
	thread_id thread = spawn_thread(StartingFTP, "StartingFTP", 10, job);
	if (thread < 0) {
		delete job;
		return;
	}
	{
		std::lock_guard<std::mutex> hold(startLock);
		startThreads.push_back(thread);
	}
	startThread = thread;
	resume_thread(thread);
}

void OstrelWindow::WaitForStarts()
{
	std::vector<thread_id> threads;
	{
		std::lock_guard<std::mutex> hold(startLock);
		threads.swap(startThreads);
	}
	for (thread_id thread : threads) {
		status_t result;
		wait_for_thread(thread, &result);
	}
}

int32 OstrelWindow::StartingFTP(void* data)
{
	std::unique_ptr<StartJob> job(static_cast<StartJob*>(data));
	FormSnapshot& form = job->snapshot;
	session_start::HostSplit split = session_start::SplitHost(form.host.c_str());
	if (form.host.empty()) {
		(new BAlert("", "Enter a server name please", "OK", nullptr, nullptr, B_WIDTH_AS_USUAL,
			 B_INFO_ALERT))
			->Go();
		return 1;
	}
	std::string title = std::string("Drovi Transfer ") + " Host: " + split.host + " Login: "
		+ form.user + " ";
	if (title.size() > 255)
		title.resize(255);
	FTPWindow* session = new SessionWindow(form, split.host, title);
	if (!session->Lock())
		return 0;
	session->Show();
	BMessage added('AddW');
	added.AddPointer("this", session);
	if (be_app != nullptr)
		be_app->PostMessage(&added);
	// The logon and the first listings run on the window's own worker,
	// which it joins before it is freed; this thread lets go of the window
	// here and touches it no more.
	std::shared_ptr<StartJob> start(job.release());
	std::string hostPart = split.path.value_or(std::string());
	bool hasPath = split.path.has_value();
	session->StartSession([session, start, hostPart, hasPath]() mutable {
		FormSnapshot& form = start->snapshot;
		std::string command = session_start::ExpandFireWallCommand(form.fwCommand.c_str(),
			form.host.c_str(), form.user.c_str(), form.password.c_str(), form.port.c_str());
		session->Init(hasPath ? Text(hostPart) : nullptr, Text(form.localDir),
			Text(form.hostDir), Text(form.port), form.useFirewall, Text(form.fwHost),
			Text(form.fwUser), Text(form.fwPassword), Text(form.fwPort), Text(command));
	});
	session->Unlock();
	return 0;
}
