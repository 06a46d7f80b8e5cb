// Modal alerts. For now a plain data class without a window: Go() asks the
// scripted answerer a test installed, and without one (headless) it prints
// the alert's text to the standard error and answers 0.
#ifndef PLATFORM_ALERT_H
#define PLATFORM_ALERT_H

#include <functional>
#include <string>

#include "SupportDefs.h"

enum alert_type {
	B_EMPTY_ALERT = 0,
	B_INFO_ALERT,
	B_IDEA_ALERT,
	B_WARNING_ALERT,
	B_STOP_ALERT
};

enum button_width {
	B_WIDTH_AS_USUAL,
	B_WIDTH_FROM_WIDEST,
	B_WIDTH_FROM_LABEL
};

class BAlert {
public:
	BAlert(const char* title, const char* text, const char* button0,
		const char* button1 = nullptr, const char* button2 = nullptr,
		button_width width = B_WIDTH_AS_USUAL, alert_type type = B_INFO_ALERT);
	virtual ~BAlert();

	// Shows the alert, waits for the answer, deletes the alert and returns the
	// index of the chosen button. Runs in the calling thread.
	int32 Go();

	const char* Title() const;
	const char* Text() const;
	// The label of button index (0 to 2), or null when there is no such button.
	const char* ButtonLabel(int32 index) const;
	int32 CountButtons() const;
	alert_type Type() const;

	// A test's answerer: called by Go() in the thread that runs the alert and
	// returns the button index to answer. It must never block; an alert the
	// script does not expect is the answerer's to fail (the test fails, it
	// does not hang). An empty function restores the headless answer.
	typedef std::function<int32(const BAlert& alert)> Answerer;
	static void SetAnswerer(Answerer answerer);

private:
	std::string fTitle;
	std::string fText;
	std::string fButtons[3];
	int32 fButtonCount;
	alert_type fType;
};

#endif
