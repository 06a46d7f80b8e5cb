// Scripted answers to print dialogs for tests.
#include "PrintPanelScript.h"

#include <gtest/gtest.h>

#include "Errors.h"

PrintPanelScript::PrintPanelScript()
{
	BPrintJob::SetPrintAnswerer([this](print_job_choice& choice) {
		std::lock_guard<std::mutex> lock(fLock);
		fShown.push_back(choice);
		if (fSteps.empty()) {
			ADD_FAILURE() << "unexpected print dialog: " << choice.job;
			return status_t(B_CANCELED);
		}
		Step step = fSteps.front();
		fSteps.pop_front();
		if (!step.confirm)
			return status_t(B_CANCELED);
		if (!step.choice.file.empty())
			choice.file = step.choice.file;
		if (step.choice.format != -1)
			choice.format = step.choice.format;
		if (!step.choice.paper.empty())
			choice.paper = step.choice.paper;
		if (step.choice.first_page > 0) {
			choice.first_page = step.choice.first_page;
			choice.last_page = step.choice.last_page;
		} else {
			choice.first_page = 1;
			choice.last_page = 0x7FFFFFFF;
		}
		return status_t(B_OK);
	});
}

PrintPanelScript::~PrintPanelScript()
{
	BPrintJob::SetPrintAnswerer(nullptr);
	std::lock_guard<std::mutex> lock(fLock);
	for (size_t i = 0; i < fSteps.size(); i++)
		ADD_FAILURE() << "expected print dialog never came";
}

void PrintPanelScript::Confirm(const std::string& file, int32 format,
	const std::string& paper, int32 first, int32 last)
{
	std::lock_guard<std::mutex> lock(fLock);
	Step step{true, print_job_choice{}};
	step.choice.file = file;
	step.choice.format = format;
	step.choice.paper = paper;
	step.choice.first_page = first;
	step.choice.last_page = last;
	fSteps.push_back(step);
}

void PrintPanelScript::Cancel()
{
	std::lock_guard<std::mutex> lock(fLock);
	fSteps.push_back(Step{false, print_job_choice{}});
}

std::vector<print_job_choice> PrintPanelScript::Shown() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fShown;
}
