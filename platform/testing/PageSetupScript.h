// Scripted answers to the page set-up dialogs of print jobs for tests: each
// dialog shown is confirmed, with a paper and orientation chosen or as it
// came, or cancelled, by the next step of the script. A dialog the script
// does not expect fails the running test and is cancelled, so a test never
// hangs on one; steps that never came fail the test when the script ends.
#ifndef PLATFORM_TESTING_PAGE_SETUP_SCRIPT_H
#define PLATFORM_TESTING_PAGE_SETUP_SCRIPT_H

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "PrintJob.h"

class PageSetupScript {
public:
	PageSetupScript();
	~PageSetupScript();

	PageSetupScript(const PageSetupScript&) = delete;
	PageSetupScript& operator=(const PageSetupScript&) = delete;

	// The next dialog is confirmed after choosing `paper` (unless empty)
	// and `orientation` (unless -1).
	void Confirm(const std::string& paper = "", int32 orientation = -1);
	// The next dialog is cancelled.
	void Cancel();
	// What every dialog shown so far showed when it came: the job's name,
	// the paper and the orientation.
	std::vector<page_setup_choice> Shown() const;

private:
	struct Step {
		bool confirm;
		std::string paper;
		int32 orientation;
	};

	mutable std::mutex fLock;
	std::deque<Step> fSteps;
	std::vector<page_setup_choice> fShown;
};

#endif
