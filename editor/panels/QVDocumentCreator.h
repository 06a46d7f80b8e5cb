// The New Document dialog: the user names a new document, sets its size
// and background, and picks, makes, edits or deletes document templates.
// "Create" posts 'vxCd' {int32 "width", int32 "height", string "name",
// 'QVRC' "color"} to the dispatcher. One dialog a run, made hidden by the
// dispatcher; a size thread refreshes the size shown once a second while
// the dialog is shown.
#ifndef QV_DOCUMENT_CREATOR_H
#define QV_DOCUMENT_CREATOR_H

#include <atomic>
#include <thread>

#include "Messenger.h"
#include "QVList.h"
#include "QVPanelMaker.h"
#include "QVTemplate.h"
#include "QVTemplateForm.h"
#include "QVWindow.h"

class QVTemplateEditorWindow;

class QVDocumentCreator : public QVWindow, public QVNewDocumentDialog {
public:
	// Builds the dialog from the preferences' templates, hidden, with its
	// looper and its size thread running.
	QVDocumentCreator();
	~QVDocumentCreator() override;

	void MessageReceived(BMessage* message) override;
	// Resumes the size thread and proposes "Untitled N", N being the
	// number the next document takes.
	void Show() override;
	// Pauses the size thread.
	void Hide() override;
	// Stops and joins the size thread before the window goes.
	void Quit() override;

	void LoadFromPref();
	void SaveToPref();

	// QVNewDocumentDialog.
	void ShowDialog(bool activate) override;
	void SaveTemplates() override { SaveToPref(); }
	void TakeTemplate(BMessage* message) override;
	void Dispose() override;

	// The templates, the form and the open editor, for tests (lock the
	// window around them).
	const QVList<_template>& Templates() const { return mTemplates; }
	const QVTemplateForm& Form() const { return fForm; }
	QVTemplateEditorWindow* Editor() const { return mEditor; }
	bool SizeThreadPaused() const { return fPaused.load(); }

	// The code of the size thread's refresh.
	static const uint32 kUpdateSize = 'UPDT';

private:
	void _ApplyTemplate();
	void _CloseEditor();
	void _Create();
	void _Cancel();
	void _NewTemplate();
	void _EditTemplate();
	void _DeleteTemplate();
	void _TemplateReturned(BMessage* message);
	void _RebuildLabels();
	void _SizeLoop();

	QVList<_template> mTemplates;
	QVTemplateForm fForm;
	QVTemplateEditorWindow* mEditor;
	BMessenger fEditorMessenger;
	std::thread mSizeThread;
	std::atomic<bool> fPaused;
	std::atomic<bool> fStop;
};

#endif
