// The application object: start-up, files to open, quit and help pages.
#include "QVVellumix.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AppFiles.h"
#include "Entry.h"
#include "PathMapping.h"
#include "QVAlert.h"
#include "QVAppDispatcher.h"
#include "QVCheckMimeType.h"
#include "QVDash.h"
#include "QVDocumentExport.h"
#include "QVFilterManager.h"
#include "QVFontDataFreetype.h"
#include "QVGammaCorrection.h"
#include "QVLayerDocument.h"
#include "QVAppDocumentWindow.h"
#include "QVLoadingStatusWindow.h"
#include "QVMessage.h"
#include "QVObjectLayer.h"
#include "QVPanelMaker.h"
#include "QVPrefSetting.h"
#include "QVSplashWindow.h"
#include "QVStandInPanels.h"
#include "QVToolState.h"
#include "Roster.h"
#include "VellumixGlobals.h"

namespace {

// Runs the application from start-up to quit. The constructor shows the splash, and ReadyToRun
// loads preferences, filters and palettes, makes the dispatcher and opens the panels. Files that
// arrive before fReady is set wait in fPendingRefs; later ones are posted to the dispatcher, which
// is found through qv_dispatcher. QuitRequested settles the documents first and takes the rest
// down only when none of them cancels. A failed start-up goes through sExitHook, which may return,
// so the code after Exit still has to leave ReadyToRun.
void
exit_now(int status)
{
	// _exit skips the usual flushing of the C library, so buffered output would be lost without
	// this.
	fflush(stdout);
	_exit(status);
}

QVVellumix::ExitHook sExitHook = &exit_now;

// Tells the tool inspector that a tool was selected (code 10).
void
notify_inspector(int32)
{
	QVAppDispatcher* dispatcher = dynamic_cast<QVAppDispatcher*>(qv_dispatcher);
	if (dispatcher == nullptr)
		return;
	if (BWindow* inspector = dispatcher->GetPanelPointer('vxFp'))
		inspector->PostMessage(uint32(10));
}

QVAppDispatcher*
app_dispatcher()
{
	return dynamic_cast<QVAppDispatcher*>(qv_dispatcher);
}

} // namespace


QVVellumix::QVVellumix()
	:
	BApplication(kVellumixSignature, B_SINGLE_LAUNCH, nullptr),
	fReady(false),
	fPendingRefs(B_REFS_RECEIVED)
{
	the_app = this;
	// A second instance stops here, before it opens a window.
	if (InitCheck() == B_ALREADY_RUNNING)
		return;
	QVSplashWindow* splash = new QVSplashWindow(false);
	qv_splash_screen = splash;
	splash->Go();
}


QVVellumix::~QVVellumix()
{
	// FreeType stops when the process ends (the engine frees its handle
	// then, after the fonts that still use it).
	sync();
	if (the_app == this)
		the_app = nullptr;
}


void
QVVellumix::SetExitHook(ExitHook hook)
{
	// Null brings the default back, so sExitHook can be called without a test.
	sExitHook = hook != nullptr ? hook : &exit_now;
}


void
QVVellumix::Exit(int status)
{
	sExitHook(status);
}


bool
QVVellumix::_Launching() const
{
	// Until the start-up has run, which on this platform begins once the
	// loop has taken the ready message.
	return IsLaunching() || !fReady.load();
}


bool
QVVellumix::_Status(const char* text)
{
	// Once the splash has gone, status texts are dropped.
	if (qv_splash_screen == nullptr)
		return false;
	qv_splash_screen->SetStatus(text);
	return true;
}


void
QVVellumix::_ShowPanel(uint32 code)
{
	QVAppDispatcher* dispatcher = app_dispatcher();
	if (dispatcher == nullptr || !dispatcher->Lock())
		return;
	BMessage message(code);
	// Called directly under the dispatcher's lock instead of posted, so the request has been
	// handled before the next status text appears.
	dispatcher->MessageReceived(&message);
	dispatcher->Unlock();
}


void
QVVellumix::ReadyToRun()
{
	// The strips, add-ons, palettes and pictures are found beside the
	// executable whatever folder the program was started from.
	GetAppPath();

	_Status("Initializing font engine \u2026");
	_Status("Loading preferences \u2026");
	delete qv_pref_settings;
	qv_pref_settings = new QVPrefSetting();
	qv_pref_settings->Load();
	// The initial settings are built from an archive of the loaded ones. That makes them a
	// separate object, which later changes to qv_pref_settings do not reach.
	QVMessage archive(uint32(0));
	qv_pref_settings->Archive(&archive);
	delete qv_initial_pref_settings;
	qv_initial_pref_settings = new QVPrefSetting(&archive);
	qv_gamma_correction.LoadFromMessage(*qv_pref_settings->PrefGamma());

	if (qv_tt_engine_init() != B_OK) {
		fprintf(stderr, "Vellumix could not start its font engine.\n");
		Exit(-1);
		return;
	}

	_Status("Loading tools \u2026");
	// These hooks are in place before the dispatcher exists, so the first document it opens
	// already gets them.
	QVLoadingStatusWindow::Install();
	QVAppDocumentWindow::Install();
	QVToolState::SetSelectionNotifier(&notify_inspector);
	QVAppDispatcher* dispatcher = new QVAppDispatcher(fAppPath.c_str());
	if (!dispatcher->StripsLoaded()) {
		Exit(1);
		// Only a test's exit hook comes back here: the program stays
		// without a dispatcher and quits when asked.
		dispatcher->Quit();
		// QuitRequested refuses while fReady is false, so it has to be set on this path for the
		// program to end.
		fReady.store(true);
		return;
	}

	_Status("Loading Bitmaps \u2026");
	if (QVPanelMaker* maker = QVPanelMaker::Current())
		maker->MakePanelBitmaps();

	_Status("Loading Filter Manager \u2026");
	delete qv_filter_manager;
	qv_filter_manager = new QVFilterManager();
	_Status("Filter Manager:");
	qv_filter_manager->Load();

	// An export object that already exists is kept, and the palettes are loaded into it.
	if (qv_document_export == nullptr)
		qv_document_export = new QVDocumentExport();
	_Status("Palettes:");
	qv_document_export->LoadPalettes(HelpPath(fAppPath, "Palettes").c_str());

	if (qv_tt_engine_init_kerning() != B_OK) {
		fprintf(stderr, "Vellumix could not start its font engine's kerning.\n");
		Exit(-1);
		return;
	}
	QVDash::InitPredefDash();

	_Status("Finishing Initialization \u2026");
	GetAppPath();

	_Status("Initializing toolbox \u2026");
	_ShowPanel('vxtp');
	_Status("Initializing layer window \u2026");
	_ShowPanel('vxLp');
	_Status("Initializing object window \u2026");
	_ShowPanel('vxOp');
	_Status("Initializing inspector window \u2026");
	_ShowPanel('vxFp');
	_Status("Initializing timing window \u2026");
	_ShowPanel('vxTp');

	_Status("Checking Mime Types \u2026");
	new QVCheckMimeType();

	bool nothingOpened = true;
	if (!fPendingRefs.IsEmpty()) {
		_Status("Loading documents \u2026");
		fPendingRefs.what = 'vxRo';
		BMessage reply;
		// Sent with a reply and no time limit, so start-up waits for the dispatcher's answer
		// before it counts the documents below.
		const status_t status = BMessenger(dispatcher).SendMessage(
			&fPendingRefs, &reply, B_INFINITE_TIMEOUT, B_INFINITE_TIMEOUT);
		nothingOpened = status < B_OK;
		fPendingRefs.MakeEmpty();
	}
	bool empty = false;
	if (dispatcher->Lock()) {
		empty = dispatcher->Documents()->CountItems() == 0;
		dispatcher->Unlock();
	}
	// Both tests are needed: the files may have been delivered and still have left no document
	// open. The start-up preference then picks the request that is posted.
	if (nothingOpened || empty) {
		dispatcher->PostMessage(qv_pref_settings->PrefStartup()
			== QV_PREF_STARTUP_OPEN_PANEL ? 'OpOo' : 'ShoC');
	}

	if (QVSplashWindow* splash = vellumix_splash_window()) {
		if (splash->Lock()) {
			splash->PostMessage(B_QUIT_REQUESTED);
			splash->Unlock();
		}
	}
	// Set last. From here on files go straight to the dispatcher and a quit is accepted.
	fReady.store(true);
}


void
QVVellumix::ArgvReceived(int32 argc, char** argv)
{
	// Argument 0 is the program itself. Arguments that begin with '-' and paths that give no ref
	// are passed over without a message.
	for (int32 i = 1; i < argc; i++) {
		const char* argument = argv[i];
		if (argument == nullptr || argument[0] == '-')
			continue;
		entry_ref ref;
		if (get_ref_for_path(argument, &ref) != B_OK)
			continue;
		if (_Launching()) {
			fPendingRefs.AddRef("refs", &ref);
		} else if (QVAppDispatcher* dispatcher = app_dispatcher()) {
			BMessage open('vxRo');
			open.AddRef("refs", &ref);
			dispatcher->PostMessage(&open);
		}
	}
}


void
QVVellumix::RefsReceived(BMessage* message)
{
	type_code type = 0;
	int32 count = 0;
	if (message->GetInfo("refs", &type, &count) != B_OK || type != B_REF_TYPE)
		return;
	if (_Launching()) {
		// Collected from the last to the first: A, B, C are added as C, B, A. After the launch the
		// message is copied whole and keeps its order.
		for (int32 i = count - 1; i >= 0; i--) {
			entry_ref ref;
			if (message->FindRef("refs", i, &ref) == B_OK)
				fPendingRefs.AddRef("refs", &ref);
		}
		return;
	}
	if (QVAppDispatcher* dispatcher = app_dispatcher()) {
		// The copy keeps other fields that came with the refs; only the code changes.
		BMessage open(*message);
		open.what = 'vxRo';
		dispatcher->PostMessage(&open);
	}
}


void
QVVellumix::AboutRequested()
{
	if (QVAppDispatcher* dispatcher = app_dispatcher())
		dispatcher->PostMessage(B_ABOUT_REQUESTED);
}


bool
QVVellumix::QuitRequested()
{
	// A quit in the middle of the start-up is refused, because the objects taken down below may
	// not exist yet.
	if (!fReady.load())
		return false;
	QVAppDispatcher* dispatcher = app_dispatcher();
	if (dispatcher != nullptr) {
		// The documents come first: the user may cancel the quit at any of
		// them, and then nothing but the dispatcher's own flag has heard of
		// it. Each is asked about in turn; a save that waits for the save
		// panel is waited for, and a document whose save was given up is
		// asked about again.
		dispatcher->PrepareToQuit(true);
		bool cancelled = false;
		// Each turn reads the list afresh and handles its first entry. The lock is let go between
		// turns, so that the dispatcher's thread can carry on with a save.
		while (!cancelled && dispatcher->Lock()) {
			QVList<QVDocument*>* documents = dispatcher->Documents();
			const bool empty = documents->CountItems() == 0;
			if (!empty) {
				QVLayerDocument* document = dynamic_cast<QVLayerDocument*>(
					documents->ItemAt(0));
				// An entry of another class cannot be asked about; it is taken off the list, or
				// the loop would meet it again for ever.
				if (document != nullptr)
					cancelled = !dispatcher->EndDocumentOnQuit(document);
				else
					documents->RemoveItem(0);
			}
			dispatcher->Unlock();
			if (empty)
				break;
			// Looks again every half second, with the dispatcher unlocked so that the save can
			// finish.
			while (dispatcher->IsSaveInProgress())
				snooze(500000);
		}
		if (cancelled) {
			dispatcher->PrepareToQuit(false);
			return false;
		}

		// The quit goes on: the panels close or detach their dependent
		// windows before they quit.
		for (uint32 code : {'vxFp', 'vxOp', 'vxLp'}) {
			QVPanelWindow* panel = dynamic_cast<QVPanelWindow*>(
				dispatcher->GetPanelPointer(code));
			if (panel != nullptr && panel->Lock()) {
				panel->PrepareToQuit();
				panel->Unlock();
			}
		}

		if (dispatcher->Lock()) {
			dispatcher->QuitPanels();
			dispatcher->Unlock();
		}
		if (dispatcher->Lock()) {
			// The answer is not used: the decision to quit has been made above.
			dispatcher->QuitRequested();
			// Quit expects the looper to be locked and deletes it, so no Unlock follows. Clearing
			// the global makes app_dispatcher return null afterwards.
			dispatcher->Quit();
			qv_dispatcher = nullptr;
		}
	}
	// An about box still open goes with the program, its threads first.
	if (QVSplashWindow* about = vellumix_splash_window()) {
		if (about->Lock())
			about->Quit();
	}
	// Deleted only after the panels have been told to quit, since a tool bar button reaches for
	// qv_toolstate.
	delete qv_toolstate;
	qv_toolstate = nullptr;
	QVToolState::SetSelectionNotifier(nullptr);
	delete qv_filter_manager;
	qv_filter_manager = nullptr;
	if (qv_pref_settings != nullptr) {
		// While the program runs the gamma lives outside the preferences. It has to be written
		// back before Save, or changes made in this session would be lost.
		QVMessage gamma(uint32(0));
		qv_gamma_correction.SaveToMessage(gamma);
		qv_pref_settings->SetPrefGamma(gamma);
		qv_pref_settings->Save();
		delete qv_pref_settings;
		qv_pref_settings = nullptr;
	}
	if (QVPanelMaker* maker = QVPanelMaker::Current())
		maker->FreePanelBitmaps();
	return BApplication::QuitRequested();
}


std::string
QVVellumix::DataFolder()
{
	return AppFiles::DataFolder();
}


void
QVVellumix::GetAppPath()
{
	const std::string folder = DataFolder();
	if (folder.empty() || fAppFolder.SetTo(folder.c_str()) != B_OK)
		return;
	// The system call needs the real path, while fAppPath keeps the unmapped one. It is set only
	// after this succeeds, so a failure leaves the earlier value in place.
	if (chdir(PathMapping::ToReal(folder).c_str()) != 0)
		return;
	fAppPath = folder;
}


std::string
QVVellumix::HelpPath(const std::string& folder, const char* name)
{
	// Adds a slash only where one is lacking: "/a" and "/a/" with "Palettes" both give
	// "/a/Palettes". An empty folder gives "/Palettes", and a null name gives the folder alone.
	std::string path = folder;
	if (path.empty() || path.back() != '/')
		path += "/";
	return path + (name != nullptr ? name : "");
}


void
QVVellumix::BrowseWebPage(const char* address)
{
	const char* args[1] = {address};
	const status_t status = be_roster->Launch("text/html", 1, args);
	// A browser that is already running counts as a success.
	if (status == B_OK || status == B_ALREADY_RUNNING)
		return;
	char text[256];
	snprintf(text, sizeof(text), "Cannot launch web browser.\nBeOS Error %d "
		"(0x%08x)", int(status), unsigned(status));
	(new QVAlert(text, "OK", nullptr, nullptr, nullptr, nullptr))->Go();
}


void
QVVellumix::OpenHtmlFile(const char* name)
{
	if (fAppPath.empty())
		GetAppPath();
	const std::string path = HelpPath(fAppPath, name);
	// The browser gets the file's address on the real file system.
	entry_ref ref;
	// The ref itself is not used: the lookup checks the path first, and its error is shown in the
	// alert below.
	status_t status = get_ref_for_path(path.c_str(), &ref);
	if (status == B_OK) {
		const std::string address = "file://" + PathMapping::ToReal(path);
		const char* args[1] = {address.c_str()};
		status = be_roster->Launch("text/html", 1, args);
		if (status == B_ALREADY_RUNNING)
			status = B_OK;
	}
	if (status == B_OK)
		return;
	// Larger than the buffer in BrowseWebPage because the path goes into the text; snprintf cuts a
	// longer one short.
	char text[1400];
	snprintf(text, sizeof(text), "Cannot launch web browser to display help "
		"file '%s'\nBeOS Error %d (0x%08x)", path.c_str(), int(status),
		unsigned(status));
	(new QVAlert(text, "OK", nullptr, nullptr, nullptr, nullptr))->Go();
}


void
vellumix_report_exception(const char* text)
{
	// Only prints and returns, so the caller decides whether the program goes on.
	fprintf(stderr, "Vellumix:\nString Exception '%s'.\n",
		text != nullptr ? text : "");
	fprintf(stderr, "Please contact %s\n", vellumix_support_address().c_str());
}


void
vellumix_report_exception(long value)
{
	// Both forms show the value as 32 bits: -1 prints as -1 and as 0xffffffff.
	fprintf(stderr, "Vellumix:\nException.\nError %10d (0x%08x).\n",
		int(value), unsigned(value));
	fprintf(stderr, "Please contact %s\n", vellumix_support_address().c_str());
}


void
vellumix_report_exception()
{
	fprintf(stderr, "Vellumix:\nGeneric Exception.\n");
	fprintf(stderr, "Please contact %s\n", vellumix_support_address().c_str());
}
