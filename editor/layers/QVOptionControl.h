// The option controls of the tool inspector as the tool set and the objects
// see them: each holds one set of options (a tool's settings for the next
// object, or those of the object being edited) and exchanges it as an
// option message with the code 'opti' and the kind in "what". The gadgets
// that show them come with the inspector; the class here carries the title,
// the valid flag and the message operations, and releases option messages
// together with the fill descriptions their items point to.
#ifndef QV_OPTION_CONTROL_H
#define QV_OPTION_CONTROL_H

#include <string>

class QVMessage;

class QVOptionControl {
public:
	// Titled "Tool Inspector", not valid.
	QVOptionControl();
	virtual ~QVOptionControl();

	QVOptionControl(const QVOptionControl&) = delete;
	QVOptionControl& operator=(const QVOptionControl&) = delete;

	// A new message with the code 'opti' and the control's settings; the
	// caller frees it with FreeOptionMessage. The base adds nothing.
	virtual QVMessage* GetOptionMessage();
	// Loads the settings of a message of the control's kind; the caller
	// keeps the message. The base does nothing.
	virtual void SetOptionMessage(QVMessage* message);
	// Called each time the inspector shows the control.
	virtual void NowUsedInGui() {}
	// The name followed by " Inspector"; null changes nothing.
	virtual void SetTitle(const char* name);

	const char* Title() const { return fTitle.c_str(); }
	bool IsValid() const { return fValid; }
	void SetValid(bool valid) { fValid = valid; }

	// Deletes the fill descriptions that the items "Stroke", "Fill",
	// "Stroke_bez" and "Fill_bez" point to, then the message; none is
	// allowed.
	static void FreeOptionMessage(QVMessage* message);

private:
	std::string fTitle;
	bool fValid;
};

#endif
