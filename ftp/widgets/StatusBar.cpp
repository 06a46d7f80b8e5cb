// Text of the session window's status line.
#include "StatusBar.h"

StatusBar::StatusBar() = default;
StatusBar::~StatusBar() = default;

bool StatusBar::LockLooper()
{
	fLock.lock();
	return true;
}

void StatusBar::UnlockLooper() { fLock.unlock(); }

void StatusBar::SetText(const char* text)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	fText = text != nullptr ? text : "";
}

std::string StatusBar::Text() const
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	return fText;
}
