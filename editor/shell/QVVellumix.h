// The editor's application object: the start-up sequence with its splash
// lines, the files asked for while it launches, the quit sequence that
// closes the documents and panels and saves the preferences, and the help
// pages.
#ifndef QV_VELLUMIX_H
#define QV_VELLUMIX_H

#include <atomic>
#include <string>

#include "Application.h"
#include "Directory.h"
#include "Message.h"

class QVVellumix : public BApplication {
public:
	// Shows the splash screen.
	QVVellumix();
	~QVVellumix() override;

	bool QuitRequested() override;
	void ReadyToRun() override;
	void ArgvReceived(int32 argc, char** argv) override;
	void RefsReceived(BMessage* message) override;
	// '_ABR' sent to the program (from another one, over the bus) opens
	// the about box as the About command does.
	void AboutRequested() override;

	// Finds the folder of the program's own files (which holds "lib",
	// "Palettes" and the help page), keeps it and makes it the current
	// folder; unchanged when a step fails.
	void GetAppPath();
	const char* AppPath() const { return fAppPath.c_str(); }
	void BrowseWebPage(const char* address);
	void OpenHtmlFile(const char* name);
	// The path OpenHtmlFile opens: the folder, one slash, the name.
	static std::string HelpPath(const std::string& folder, const char* name);
	// The folder of the program's own files, a path of the virtual file
	// system: the executable's folder in the build tree, P/share/vandoral
	// once installed.
	static std::string DataFolder();

	bool IsReady() const { return fReady.load(); }
	// The references collected while launching.
	const BMessage& PendingRefs() const { return fPendingRefs; }

	// How the process ends when the tool strips are missing or FreeType
	// cannot start; tests replace it. Start-up stops after it returns.
	typedef void (*ExitHook)(int status);
	static void SetExitHook(ExitHook hook);
	static void Exit(int status);

private:
	bool _Launching() const;
	bool _Status(const char* text);
	void _ShowPanel(uint32 code);

	std::string fAppPath;
	std::atomic<bool> fReady;
	BMessage fPendingRefs;
	BDirectory fAppFolder;
};

// The entry point's report of an exception that reached it.
void vellumix_report_exception(const char* text);
void vellumix_report_exception(long value);
void vellumix_report_exception();

#endif
