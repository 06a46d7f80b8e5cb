// The session window's status line as the listing parser fills it. This is
// the text-holding core only; drawing and the history come with the widget.
#ifndef DROVI_STATUS_BAR_H
#define DROVI_STATUS_BAR_H

#include <mutex>
#include <string>

class StatusBar {
public:
	StatusBar();
	virtual ~StatusBar();

	// Stands in for the lock of the bar's window.
	bool LockLooper();
	void UnlockLooper();

	void SetText(const char* text);
	std::string Text() const;

private:
	mutable std::recursive_mutex fLock;
	std::string fText;
};

#endif
