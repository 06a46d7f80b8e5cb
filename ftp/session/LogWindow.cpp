// Engine-facing state of the session's log.
#include "LogWindow.h"

LogWindow::LogWindow() = default;
LogWindow::~LogWindow() = default;

void LogWindow::AddLine(const char* line)
{
	std::lock_guard<std::mutex> lock(fLock);
	fLines.emplace_back(line != nullptr ? line : "");
}

std::vector<std::string> LogWindow::Lines() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fLines;
}
