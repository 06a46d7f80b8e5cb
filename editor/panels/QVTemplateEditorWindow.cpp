// The template editor window.
#include "QVTemplateEditorWindow.h"

#include "AppDefs.h"
#include "Looper.h"
#include "Message.h"
#include "QVButton.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVDocumentWindow.h"
#include "QVPanelLayout.h"
#include "QVRadioItem.h"
#include "QVSeparator.h"
#include "QVSpinBox.h"
#include "QVString.h"


// Modal, as the New Document dialog it is opened from: a later modal window
// stands in front of an earlier one and takes the input.
QVTemplateEditorWindow::QVTemplateEditorWindow(_template* record, int32 index,
	BLooper* owner)
	:
	QVWindow(QVRect<int32>(0, 0, 32, 32),
		record != nullptr ? "Edit Template" : "New Template",
		B_TITLED_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE,
		B_CURRENT_WORKSPACE),
	mTemplate(record),
	mIndex(index)
{
	// Without an owner the messenger stays without a target, so the destructor's IsValid() check
	// fails and nothing is sent.
	if (owner != nullptr)
		fOwner = BMessenger(owner);

	QVControl* content = new QVControl(nullptr, 0);
	content->SetFrameType(qv_frame_type(7));
	content->SetBorder(QVRect<int32>(6, 6, 6, 6));
	// Build() has to come before the fForm accesses below, as it creates the gadgets they fill.
	// False leaves out the template pop-up.
	content->AddChild(fForm.Build(this, false), nullptr);
	QVSeparator* line = new QVSeparator(nullptr, 0);
	line->SetOrientation(1);
	content->AddChild(line, nullptr);
	QVControl* buttons = new QVControl(nullptr, 0);
	buttons->SetOrientation(1);
	buttons->SetWeight(QVPoint<int32>(0, 0));
	buttons->AddChild(new QVControl(nullptr, 0), nullptr);
	QVButton* okay = qv_panel_button(record != nullptr ? "Modify" : "Create",
		'OKAY', this);
	buttons->AddChild(okay, nullptr);
	buttons->AddChild(qv_panel_button("Cancel", 'CANC', this), nullptr);
	content->AddChild(buttons, nullptr);

	fForm.name->SetText(record != nullptr ? record->name : "Untitled", false);
	fForm.width->SetValue(record != nullptr ? record->width : 468);
	fForm.height->SetValue(record != nullptr ? record->height : 60);
	if (record != nullptr)
		fForm.SetBackground(record->color);
	else
		fForm.white->SetValue(true);

	qv_panel_install(this, content, QVRect<int32>(0, 0, 350, 200),
		"New Template");
	okay->MakeDefault(true);
	qv_panel_center(this);
	// Has MessageReceived() work out the size text for the starting values: 468 by 60 gives 109.7.
	PostMessage('UPDT');
	Show();
}


QVTemplateEditorWindow::~QVTemplateEditorWindow()
{
	delete mTemplate;
	if (fOwner.IsValid()) {
		BMessage gone(kEditorGone);
		// The object is being destroyed when this is sent, so the owner may compare the pointer
		// but not follow it.
		gone.AddPointer("editor", this);
		fOwner.SendMessage(&gone);
	}
}


_template
QVTemplateEditorWindow::Record() const
{
	// Reads the gadgets as they stand; the record in mTemplate is not changed by editing, so
	// Cancel has nothing to undo.
	return qv_make_template(fForm.name->Text(), fForm.Width(), fForm.Height(),
		fForm.Background());
}


void
QVTemplateEditorWindow::MessageReceived(BMessage* message)
{
	if (message == nullptr)
		return;
	switch (message->what) {
		case 'WIDT':
		case 'HEIG':
		case 'UPDT':
			fForm.UpdateSize();
			break;
		case 'COLR':
			// Background() looks at Transparent and White first, so a picked colour counts only
			// once Custom is selected.
			fForm.custom->SetValue(true);
			break;
		case 'OKAY':
		{
			const _template record = Record();
			BMessage update('tmpU');
			update.AddData("Template", 'RAWT', &record, sizeof(record));
			if (mTemplate != nullptr)
				update.AddInt32("Index", mIndex);
			// A null dispatcher, or one that is no looper, gives null here: no template is sent
			// and the window still closes.
			if (BLooper* dispatcher = dynamic_cast<BLooper*>(qv_dispatcher))
				dispatcher->PostMessage(&update);
			// Posted rather than quitting here, so that this handler returns before the window is
			// deleted.
			PostMessage(B_QUIT_REQUESTED);
			break;
		}
		case 'CANC':
			PostMessage(B_QUIT_REQUESTED);
			break;
		default:
			break;
	}
}
