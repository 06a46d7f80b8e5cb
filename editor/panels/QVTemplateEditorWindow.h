// The template editor: the window "New Template" or "Edit Template" in
// which the user sets a template's name, size and background. "Create" or
// "Modify" posts the template to the dispatcher as 'tmpU' (the record as raw
// 'RAWT' bytes, and "Index" when an existing template was edited), which
// hands it to the New Document dialog. The window closes itself after
// either button and tells its owner with 'tEdQ' (pointer "editor").
#ifndef QV_TEMPLATE_EDITOR_WINDOW_H
#define QV_TEMPLATE_EDITOR_WINDOW_H

#include "Messenger.h"
#include "QVTemplate.h"
#include "QVTemplateForm.h"
#include "QVWindow.h"

class BLooper;

class QVTemplateEditorWindow : public QVWindow {
public:
	// Edits `record` (taken over and freed; null for a new template) at
	// `index` of the dialog's list (-1 for a new one); shows itself.
	// `owner` hears 'tEdQ' when the editor goes.
	QVTemplateEditorWindow(_template* record, int32 index,
		BLooper* owner = nullptr);
	~QVTemplateEditorWindow() override;

	void MessageReceived(BMessage* message) override;

	// The record the buttons would send.
	_template Record() const;
	const QVTemplateForm& Form() const { return fForm; }

	static const uint32 kEditorGone = 'tEdQ';

private:
	_template* mTemplate;
	int32 mIndex;
	QVTemplateForm fForm;
	BMessenger fOwner;
};

#endif
