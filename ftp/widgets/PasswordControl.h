// The form window's password entry: a labelled field whose text view never
// shows, copies, cuts, drags or takes a drop of its text. Every byte is
// drawn as an asterisk.
#ifndef DROVI_PASSWORD_CONTROL_H
#define DROVI_PASSWORD_CONTROL_H

#include "TextView.h"
#include "View.h"

class BTextViewPassword : public BTextView {
public:
	// The field holds at most this many bytes.
	static const int32 kMaxBytes = 20;

	explicit BTextViewPassword(BRect frame);
	~BTextViewPassword() override;

	void MessageReceived(BMessage* message) override;
	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MakeFocus(bool focus = true) override;
	// The clipboard never gets the secret and never replaces it.
	void Cut(BClipboard* clipboard) override;
	void Copy(BClipboard* clipboard) override;
	void Paste(BClipboard* clipboard) override;
	bool AcceptsPaste(BClipboard* clipboard) override;
	bool AcceptsDrop(const BMessage* message) override;

	void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }
	// What is drawn in place of the text: one asterisk per byte.
	static std::string Mask(const char* text);

private:
	bool fEnabled;
	bool fPassOn;
};

class BTextControlPassword : public BView {
public:
	static const size_t kLabelSize = 256;

	BTextControlPassword(BRect frame, const char* name, const char* label, const char* text,
		int32 divider, uint32 resizingMode);
	~BTextControlPassword() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	// The focus goes to the field, as it does for the platform's text
	// control, so that Tab from the control before lands in it.
	void MakeFocus(bool focus = true) override;

	void SetText(const char* text);
	// The secret in clear, for the form to store.
	const char* Text() const;
	BTextViewPassword* TextView() const { return fTextView; }
	void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }
	const char* Label() const { return fLabel; }

private:
	bool fEnabled;
	int32 fFieldLeft;
	char fLabel[kLabelSize];
	BTextViewPassword* fTextView;
};

#endif
