// Scripted answers to modal alerts for tests.
#include "AlertScript.h"

#include <gtest/gtest.h>

#include "Alert.h"

// Answers alerts from a queue that Expect fills: the callback set here takes the front entry for
// each alert, and the destructor removes the callback and reports the entries left. fLock guards
// the queue and both records, since alerts may come on other threads.
AlertScript::AlertScript()
{
	// Runs in whatever thread shows the alert; gtest failures are thread-safe.
	BAlert::SetAnswerer([this](const BAlert& alert) -> int32 {
		std::lock_guard<std::mutex> lock(fLock);
		std::string text = alert.Text();
		fShown.push_back(text);
		fShownTypes.push_back(alert.Type());
		if (fExpected.empty()) {
			ADD_FAILURE() << "unexpected alert: " << text;
			return 0;
		}
		Expected next = fExpected.front();
		fExpected.pop_front();
		// The entry is already popped, so a mismatch uses it up and the next alert meets the one
		// after. "Save" matches "Save changes?".
		if (text.find(next.text) == std::string::npos) {
			ADD_FAILURE() << "alert \"" << text << "\" where \"" << next.text
						  << "\" was expected";
			return 0;
		}
		return next.button;
	});
}

AlertScript::~AlertScript()
{
	BAlert::SetAnswerer(nullptr);
	std::lock_guard<std::mutex> lock(fLock);
	for (const Expected& missing : fExpected)
		ADD_FAILURE() << "expected alert never came: " << missing.text;
}

void AlertScript::Expect(const std::string& text, int32 button)
{
	std::lock_guard<std::mutex> lock(fLock);
	fExpected.push_back(Expected{text, button});
}

std::vector<std::string> AlertScript::Shown() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fShown;
}

std::vector<alert_type> AlertScript::ShownTypes() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fShownTypes;
}
