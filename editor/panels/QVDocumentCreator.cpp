// The New Document dialog.
#include "QVDocumentCreator.h"

#include <chrono>
#include <cstdio>

#include "AppDefs.h"
#include "Application.h"
#include "Looper.h"
#include "Message.h"
#include "QVAlert.h"
#include "QVButton.h"
#include "QVControl.h"
#include "QVCycle.h"
#include "QVDocumentWindow.h"
#include "QVLayerDocument.h"
#include "QVMessage.h"
#include "QVPanelLayout.h"
#include "QVPrefSetting.h"
#include "QVRadioItem.h"
#include "QVSeparator.h"
#include "QVSpinBox.h"
#include "QVString.h"
#include "QVTemplateEditorWindow.h"

namespace {

// Runs the New Document dialog: buttons and form post codes to the window's own looper, and
// MessageReceived hands them to the private handlers. Templates are held twice, as records in
// mTemplates and as labels in fForm.templates, and one index serves both, so a change to one has
// to be matched in the other. A template editor is a separate window reached through
// fEditorMessenger. The size thread is steered by fPaused and fStop and has to be joined before
// the window is torn down.
BLooper*
dispatcher_looper()
{
	// Gives null for a null dispatcher as well as for one that is no BLooper.
	return dynamic_cast<BLooper*>(qv_dispatcher);
}

} // namespace


// Modal to the program, as the Open panel is, so that it stands in front of
// the floating panels under a window manager.
QVDocumentCreator::QVDocumentCreator()
	:
	QVWindow(QVRect<int32>(0, 0, 32, 32), "New Document",
		B_TITLED_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		B_NOT_CLOSABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
	mTemplates(qv_empty_template(), 16),
	mEditor(nullptr),
	fPaused(false),
	fStop(false)
{
	// The records have to be there before _RebuildLabels turns them into labels, which in turn
	// needs the form built below.
	LoadFromPref();

	QVControl* content = new QVControl(nullptr, 0);
	content->SetFrameType(qv_frame_type(7));
	content->SetBorder(QVRect<int32>(6, 6, 6, 6));
	content->AddChild(fForm.Build(this, true), nullptr);
	QVSeparator* line = new QVSeparator(nullptr, 0);
	line->SetOrientation(1);
	content->AddChild(line, nullptr);
	QVControl* buttons = new QVControl(nullptr, 0);
	buttons->SetOrientation(1);
	buttons->SetWeight(QVPoint<int32>(0, 0));
	buttons->AddChild(qv_panel_button("New Template\xE2\x80\xA6", 'NEWT', this),
		nullptr);
	buttons->AddChild(qv_panel_button("Edit Template\xE2\x80\xA6", 'EDIT',
		this), nullptr);
	buttons->AddChild(qv_panel_button("Delete Template\xE2\x80\xA6", 'DELT',
		this), nullptr);
	buttons->AddChild(new QVControl(nullptr, 0), nullptr);
	QVButton* create = qv_panel_button("Create", 'OKAY', this);
	buttons->AddChild(create, nullptr);
	// This button alone targets the dispatcher; the others in the row post to this window.
	buttons->AddChild(qv_panel_button("Open\xE2\x80\xA6", 'OpOo',
		dynamic_cast<BHandler*>(qv_dispatcher)), nullptr);
	buttons->AddChild(qv_panel_button("Cancel", 'CANC', this), nullptr);
	content->AddChild(buttons, nullptr);

	_RebuildLabels();
	// These values stay if no template is selected, since _ApplyTemplate then leaves the form
	// alone.
	fForm.width->SetValue(468);
	fForm.height->SetValue(60);
	fForm.transparent->SetValue(true);

	qv_panel_install(this, content, QVRect<int32>(0, 0, 350, 200),
		"New Document");
	create->MakeDefault(true);
	// Applies the first template as soon as the window runs.
	PostMessage('SELE');
	// Started in the body, not in the initialiser list: mSizeThread is declared before fPaused and
	// fStop, which the loop reads at once.
	mSizeThread = std::thread(&QVDocumentCreator::_SizeLoop, this);
	qv_panel_center(this);
	Run();
}


// After Quit the thread is no longer joinable and this does nothing. Otherwise it must be joined
// here, as destroying a joinable std::thread ends the program.
QVDocumentCreator::~QVDocumentCreator()
{
	fStop.store(true);
	if (mSizeThread.joinable()
		&& mSizeThread.get_id() != std::this_thread::get_id())
		mSizeThread.join();
}


void
QVDocumentCreator::Quit()
{
	fStop.store(true);
	// A thread can't join itself, hence the test of the identifier. The join can be made with the
	// window locked, because the loop gives up its wait for the lock after 50 ms and then sees
	// fStop.
	if (mSizeThread.joinable()
		&& mSizeThread.get_id() != std::this_thread::get_id())
		mSizeThread.join();
	QVWindow::Quit();
}


void
QVDocumentCreator::_SizeLoop()
{
	while (!fStop.load()) {
		// The timeout is in microseconds, so 50 ms. An untimed Lock here could deadlock with Quit,
		// which waits for this thread while its caller holds the lock.
		if (!fPaused.load() && LockWithTimeout(50000) == B_OK) {
			PostMessage(kUpdateSize);
			Unlock();
		}
		// A second between refreshes, in short naps so that a stop is
		// seen at once.
		for (int32 i = 0; i < 20 && !fStop.load(); i++)
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
}


void
QVDocumentCreator::Show()
{
	fPaused.store(false);
	char name[64];
	// The name is proposed anew at each showing and replaces what was typed before.
	snprintf(name, sizeof(name), "Untitled %d",
		int(QVLayerDocument::NextCreateID()));
	fForm.name->SetText(name, true);
	QVWindow::Show();
}


void
QVDocumentCreator::Hide()
{
	fPaused.store(true);
	QVWindow::Hide();
}


void
QVDocumentCreator::ShowDialog(bool activate)
{
	if (!Lock())
		return;
	// Calling Show on a visible dialog would overwrite the name being typed.
	if (IsHidden())
		Show();
	if (activate)
		Activate();
	Unlock();
}


// Posted rather than handled here, so that the template list changes in the window's own thread,
// whichever thread calls.
void
QVDocumentCreator::TakeTemplate(BMessage* message)
{
	if (message != nullptr)
		PostMessage(message);
}


void
QVDocumentCreator::Dispose()
{
	// Quit needs the looper locked. There is no Unlock afterwards because the window is gone by
	// then.
	if (Lock())
		Quit();
}


void
QVDocumentCreator::LoadFromPref()
{
	QVMessage stored(uint32(0));
	if (qv_pref_settings != nullptr)
		stored = *qv_pref_settings->PrefDocTemplate();
	qv_templates_from_message(stored, mTemplates);
}


void
QVDocumentCreator::SaveToPref()
{
	if (qv_pref_settings == nullptr)
		return;
	QVMessage message('docT');
	// The lock keeps the window's thread from changing the list while it is copied; the
	// preferences are written after it is released.
	if (Lock()) {
		qv_templates_to_message(mTemplates, &message);
		Unlock();
	}
	qv_pref_settings->SetPrefDocTemplate(message);
}


void
QVDocumentCreator::MessageReceived(BMessage* message)
{
	if (message == nullptr)
		return;
	switch (message->what) {
		case 'SELE':
			_ApplyTemplate();
			break;
		// Choosing a colour also selects the custom background, so the choice takes effect.
		case 'COLR':
			fForm.custom->SetValue(true);
			break;
		case kUpdateSize:
			fForm.UpdateSize();
			break;
		case 'OKAY':
			_Create();
			break;
		case 'CANC':
			_Cancel();
			break;
		case 'NEWT':
			_NewTemplate();
			break;
		case 'EDIT':
			_EditTemplate();
			break;
		case 'DELT':
			_DeleteTemplate();
			break;
		case 'tmpU':
			_TemplateReturned(message);
			break;
		case QVTemplateEditorWindow::kEditorGone:
		{
			void* editor = nullptr;
			// The pointer is only compared, not followed. A late notice from an editor already
			// replaced doesn't match mEditor and so can't clear the newer one.
			if (message->FindPointer("editor", &editor) == B_OK
				&& editor == mEditor) {
				mEditor = nullptr;
				fEditorMessenger = BMessenger();
			}
			break;
		}
		default:
			break;
	}
}


void
QVDocumentCreator::_ApplyTemplate()
{
	const int32 index = fForm.templates->CurrentSelection();
	if (index < 0)
		return;
	const _template record = mTemplates.ItemAt(index);
	fForm.width->SetValue(record.width);
	fForm.height->SetValue(record.height);
	fForm.SetBackground(record.color);
}


// Asks the editor to quit through the messenger, without touching mEditor, whose window may
// already be deleted. Both fields are cleared at once, without waiting for kEditorGone.
void
QVDocumentCreator::_CloseEditor()
{
	// The messenger fails quietly when the editor has already gone.
	if (mEditor != nullptr)
		fEditorMessenger.SendMessage(B_QUIT_REQUESTED);
	mEditor = nullptr;
	fEditorMessenger = BMessenger();
}


void
QVDocumentCreator::_Create()
{
	_CloseEditor();
	BMessage request('vxCd');
	request.AddInt32("width", fForm.Width());
	request.AddInt32("height", fForm.Height());
	request.AddString("name", fForm.name->Text());
	const qv_color color = fForm.Background();
	request.AddData("color", 'QVRC', &color, sizeof(color));
	if (BLooper* dispatcher = dispatcher_looper())
		dispatcher->PostMessage(&request);
	Hide();
}


void
QVDocumentCreator::_Cancel()
{
	_CloseEditor();
	// With no document open there is nothing to return to, so Cancel asks the whole program to
	// quit and leaves the dialog up.
	if (qv_dispatcher == nullptr
		|| qv_dispatcher->Documents()->CountItems() == 0) {
		if (be_app != nullptr)
			be_app->PostMessage(B_QUIT_REQUESTED);
		return;
	}
	Hide();
}


void
QVDocumentCreator::_NewTemplate()
{
	_CloseEditor();
	mEditor = new QVTemplateEditorWindow(nullptr, -1, this);
	fEditorMessenger = BMessenger(mEditor);
}


void
QVDocumentCreator::_EditTemplate()
{
	_CloseEditor();
	const int32 index = fForm.templates->CurrentSelection();
	if (index < 0)
		return;
	// The editor gets its own copy, so mTemplates changes only when the result reaches
	// _TemplateReturned.
	_template* record = new _template(mTemplates.ItemAt(index));
	mEditor = new QVTemplateEditorWindow(record, index, this);
	fEditorMessenger = BMessenger(mEditor);
}


void
QVDocumentCreator::_DeleteTemplate()
{
	// An open editor may hold an index that the removal would shift.
	_CloseEditor();
	const int32 index = fForm.templates->CurrentSelection();
	if (index < 0)
		return;
	const _template record = mTemplates.ItemAt(index);
	char text[160];
	snprintf(text, sizeof(text), "Do you really want to delete \"%s\"?",
		record.name);
	QVAlert* alert = new QVAlert(text, "Cancel", "Delete", nullptr, nullptr,
		this);
	// Buttons count from 0, so 1 is "Delete"; any other answer keeps the template.
	if (alert->Go() != 1)
		return;
	if (index < mTemplates.CountItems())
		mTemplates.RemoveItem(index);
	QVCycle* cycle = fForm.templates;
	if (index < cycle->CountLabels()) {
		// The label list's own entry, freed as the cycle frees its labels.
		delete cycle->Labels().RemoveItem(index);
	}
	const int32 count = cycle->CountLabels();
	if (count == 0) {
		cycle->RedrawSelf();
		return;
	}
	// The selection stays at the same place or moves to the new last entry: of three, deleting
	// index 2 selects 1, while deleting index 0 selects the former second, now at 0.
	cycle->SetCurrentSelection(index >= count ? count - 1 : index);
	_ApplyTemplate();
}


void
QVDocumentCreator::_TemplateReturned(BMessage* message)
{
	_template record;
	if (!qv_template_from_update(message, &record))
		return;
	QVCycle* cycle = fForm.templates;
	int32 index = 0;
	// With "Index" the record replaces the one at that place; without it the record is appended
	// and its label selected.
	if (message->FindInt32("Index", &index) == B_OK) {
		if (index >= 0 && index < mTemplates.CountItems())
			mTemplates.RemoveItem(index);
		// A negative index, or one AddItem refuses, returns before the labels are touched, so they
		// still match the records.
		if (index < 0 || !mTemplates.AddItem(record, index))
			return;
		_RebuildLabels();
		cycle->SetCurrentSelection(index);
	} else {
		mTemplates.AddItem(record);
		cycle->AddLabel(record.name);
		cycle->SetCurrentSelection(cycle->CountLabels() - 1);
	}
	_ApplyTemplate();
}


// Adds the labels in the order of mTemplates, which is what lets the cycle's selection index the
// records. Callers that need a certain selection set it afterwards.
void
QVDocumentCreator::_RebuildLabels()
{
	QVCycle* cycle = fForm.templates;
	cycle->ClearLabels();
	for (int32 i = 0; i < mTemplates.CountItems(); i++)
		cycle->AddLabel(mTemplates.ItemAt(i).name);
}
