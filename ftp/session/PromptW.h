// A one-line question ("Directory :", "New name :") that posts the typed
// text back to the window that asked, as a message with the code it was
// given: "prompt" holds the answer and "opt" the extra text when there is
// one. "Stay open" keeps it open for further answers.
#ifndef DROVI_PROMPT_W_H
#define DROVI_PROMPT_W_H

#include <string>

#include "Messenger.h"
#include "Window.h"

class BButton;
class BCheckBox;
class BTextControl;

class PromptW : public BWindow {
public:
	// The answer holds at most this many bytes; the field takes no more.
	static const int32 kAnswerSize = 256;

	// The extra text is copied. A prompt whose owner cannot be locked here
	// closes as soon as it runs.
	PromptW(BWindow* owner, const char* title, const char* label, const char* text,
		int replyCode, const char* extra);
	~PromptW() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	BTextControl* TextControl() const { return textControl; }
	BCheckBox* StayOpenCheckBox() const { return stayOpenCheckBox; }

private:
	void Answer();

	BButton* okButton;
	BButton* cancelButton;
	BCheckBox* stayOpenCheckBox;
	BWindow* owner;
	BMessenger ownerMessenger;
	int32 stayOpen;
	int32 replyCode;
	bool hasExtra;
	std::string extraText;
	BTextControl* textControl;
};

#endif
