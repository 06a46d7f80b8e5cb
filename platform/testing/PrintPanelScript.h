// Scripted answers to the print dialogs of print jobs for tests: each dialog
// shown is confirmed, writing to a given file with a format, paper and page
// range chosen or as they came, or cancelled, by the next step of the
// script. A dialog the script does not expect fails the running test and is
// cancelled, so a test never hangs on one; steps that never came fail the
// test when the script ends.
#ifndef PLATFORM_TESTING_PRINT_PANEL_SCRIPT_H
#define PLATFORM_TESTING_PRINT_PANEL_SCRIPT_H

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "PrintJob.h"

class PrintPanelScript {
public:
	PrintPanelScript();
	~PrintPanelScript();

	PrintPanelScript(const PrintPanelScript&) = delete;
	PrintPanelScript& operator=(const PrintPanelScript&) = delete;

	// The next dialog is confirmed, writing to `file` (unless empty) in
	// `format` (unless -1) on `paper` (unless empty), pages `first` to
	// `last` (every page unless first is above 0).
	void Confirm(const std::string& file, int32 format = -1,
		const std::string& paper = "", int32 first = 0, int32 last = 0);
	// The next dialog is cancelled.
	void Cancel();
	// What every dialog shown so far showed when it came.
	std::vector<print_job_choice> Shown() const;

private:
	struct Step {
		bool confirm;
		print_job_choice choice;
	};

	mutable std::mutex fLock;
	std::deque<Step> fSteps;
	std::vector<print_job_choice> fShown;
};

#endif
