// Modal alerts: a title, a text, up to three buttons and an icon for the
// kind of message. Go() shows the alert as a modal window and waits for a
// button, Go(invoker) shows it and returns at once, the answer following as
// the invoker's message. A test may install an answerer instead, which
// answers every alert without a window; on a headless display without one,
// nobody could answer, so Go() prints the text and answers the first button.
#ifndef PLATFORM_ALERT_H
#define PLATFORM_ALERT_H

#include <functional>
#include <memory>
#include <string>

#include "SupportDefs.h"

class BInvoker;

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
	// index of the chosen button. Called from a window's thread, that window
	// goes on drawing meanwhile.
	int32 Go();
	// Shows the alert and returns at once; the chosen button's index comes as
	// "which" in a copy of the invoker's message, sent to its target. The
	// alert deletes itself (and the invoker) once answered. With a NULL
	// invoker nobody hears the answer.
	status_t Go(BInvoker* invoker);

	// A key that picks button `index` (B_ESCAPE for the safe button). Else
	// Escape picks "Cancel" or a lone button, never a risky one; Enter the last.
	void SetShortcut(int32 index, char key);
	char Shortcut(int32 index) const;

	const char* Title() const;
	const char* Text() const;
	// The label of button index (0 to 2), or null when there is no such button.
	const char* ButtonLabel(int32 index) const;
	int32 CountButtons() const;
	alert_type Type() const;
	button_width ButtonWidth() const;

	// A test's answerer: called by Go() in the thread that runs the alert and
	// returns the button index to answer. It must never block; an alert the
	// script does not expect is the answerer's to fail (the test fails, it
	// does not hang). An answerer that returns kShowWindow lets the alert
	// show its window (tests of the window itself). An empty function
	// restores the default.
	typedef std::function<int32(const BAlert& alert)> Answerer;
	static void SetAnswerer(Answerer answerer);
	static const int32 kShowWindow = -1000;

	// For modal alerts that other kits show with windows of their own: answers
	// `alert` as Go() would without a window. True with the answerer's answer
	// as it gave it (the caller checks the index against its own buttons), or
	// with 0 after printing the text on a headless display without an
	// answerer; false when the alert's window is to be shown.
	static bool AnswerElsewhere(const BAlert& alert, int32* answer);

private:
	struct Shared;
	class Window;

	// Answers without a window when there is an answerer or no screen;
	// false when the window is to be shown.
	bool AnswerWithoutWindow(int32* answer);
	void ShowWindow(std::shared_ptr<Shared> shared);

	std::string fTitle;
	std::string fText;
	std::string fButtons[3];
	char fShortcuts[3];
	int32 fButtonCount;
	button_width fWidth;
	alert_type fType;
};

#endif
