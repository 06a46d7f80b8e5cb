// Scripted answers to modal alerts for tests: each expected alert names a
// piece of its text and the button to answer. An alert the script does not
// expect fails the running test and is answered with its first button, so a
// test never hangs on an alert; expected alerts that never came fail the
// test when the script ends.
#ifndef PLATFORM_TESTING_ALERT_SCRIPT_H
#define PLATFORM_TESTING_ALERT_SCRIPT_H

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "Alert.h"
#include "SupportDefs.h"

class AlertScript {
public:
	// Installs the script as the answerer of every alert until it goes.
	AlertScript();
	~AlertScript();

	AlertScript(const AlertScript&) = delete;
	AlertScript& operator=(const AlertScript&) = delete;

	// The next alert must contain text; it is answered with button.
	void Expect(const std::string& text, int32 button = 0);
	// Texts of every alert shown so far, expected or not.
	std::vector<std::string> Shown() const;
	// The type (the icon) of every alert shown so far, in the same order.
	std::vector<alert_type> ShownTypes() const;

private:
	struct Expected {
		std::string text;
		int32 button;
	};

	mutable std::mutex fLock;
	std::deque<Expected> fExpected;
	std::vector<std::string> fShown;
	std::vector<alert_type> fShownTypes;
};

#endif
