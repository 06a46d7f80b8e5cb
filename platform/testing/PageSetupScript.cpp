// Scripted answers to page set-up dialogs for tests.
#include "PageSetupScript.h"

#include <gtest/gtest.h>

#include "Errors.h"

PageSetupScript::PageSetupScript()
{
	// Runs in whatever thread shows the dialog; gtest failures are
	// thread-safe.
	BPrintJob::SetPageSetupAnswerer([this](page_setup_choice& choice) {
		std::lock_guard<std::mutex> lock(fLock);
		// Recorded before the step changes `choice`, so Shown() tells what the dialog came with,
		// unexpected and cancelled ones included.
		fShown.push_back(choice);
		if (fSteps.empty()) {
			ADD_FAILURE() << "unexpected page set-up dialog: " << choice.job;
			return status_t(B_CANCELED);
		}
		Step step = fSteps.front();
		fSteps.pop_front();
		if (!step.confirm)
			return status_t(B_CANCELED);
		// An empty paper or an orientation of -1 keeps what the dialog came with: Confirm("", 1)
		// changes the orientation alone.
		if (!step.paper.empty())
			choice.paper = step.paper;
		if (step.orientation != -1)
			choice.orientation = step.orientation;
		return status_t(B_OK);
	});
}

PageSetupScript::~PageSetupScript()
{
	// The answerer holds this object's pointer, so it is taken away before the members go.
	BPrintJob::SetPageSetupAnswerer(nullptr);
	std::lock_guard<std::mutex> lock(fLock);
	// Each step left over is one failure: two Confirm() calls and one dialog give one.
	for (size_t i = 0; i < fSteps.size(); i++)
		ADD_FAILURE() << "expected page set-up dialog never came";
}

void PageSetupScript::Confirm(const std::string& paper, int32 orientation)
{
	std::lock_guard<std::mutex> lock(fLock);
	fSteps.push_back(Step{true, paper, orientation});
}

void PageSetupScript::Cancel()
{
	std::lock_guard<std::mutex> lock(fLock);
	fSteps.push_back(Step{false, std::string(), -1});
}

std::vector<page_setup_choice> PageSetupScript::Shown() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fShown;
}
