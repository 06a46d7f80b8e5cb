// The one-line status view along the bottom of a session window: a text
// (what the session is doing, the host directory) after a small arrow; a
// click opens a menu of the texts recorded earlier, and the chosen one goes
// back to the window as code 38 with "prompt" set to it.
#ifndef DROVI_STATUS_BAR_H
#define DROVI_STATUS_BAR_H

#include <mutex>
#include <string>

#include "View.h"

class BPopUpMenu;
class BWindow;

class StatusBar : public BView {
public:
	// The code of the messages the history menu sends back.
	static const uint32 kHistoryCode = 38;

	// Placed along the bottom of window and added to it; with no window it
	// stays unplaced (the engine's tests fill one on its own).
	StatusBar(BWindow* window, const char* text);
	~StatusBar() override;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;

	// The caller holds the window's lock.
	void SetText(const char* text);
	// The text shown, possibly null.
	const char* Text() const;
	// Takes ownership of text (from malloc or strdup); a text already in the
	// menu is freed instead.
	void AddEntryInMenu(char* text);
	BPopUpMenu* History() const { return history; }

	void Draw1();
	void Draw2();

	// The window's lock, or a lock of the bar's own outside any window.
	bool LockLooper();
	void UnlockLooper();

private:
	void DrawArrow(bool pressed);

	BWindow* window;
	char* text;
	BPopUpMenu* history;
	std::recursive_mutex fOwnLock;
};

#endif
