// The New Document dialog and the template editor inside the running
// editor, with the panel kit's dialogs.
#include "ShellFixture.h"

#include <cstring>
#include <string>

#include "AlertScript.h"
#include "QVCycle.h"
#include "QVDocumentCreator.h"
#include "QVPanelKit.h"
#include "QVRadioItem.h"
#include "QVSpinBox.h"
#include "QVStatusText.h"
#include "QVString.h"
#include "QVTemplateEditorWindow.h"

// Drives the New Document dialog and its template editor in a running editor by posting the
// messages their buttons stand for, then reads the forms and the document list. The dialog is
// looked up afresh through the dispatcher and read under its lock, because it runs in its own
// thread and goes away when the program quits. Results that other threads produce, such as the
// size label, new documents and closed editors, are polled for. Two tests quit the program
// themselves and clear fQuitAtEnd first.
class NewDocumentTest : public ShellTest {
protected:
	void Prepare() override { QVPanelKit::Install(); }

	void TearDown() override
	{
		// The editor is shut down first, since it may ask for the panel maker until it has ended.
		ShellTest::TearDown();
		QVPanelMaker::SetCurrent(nullptr);
	}

	// Null when the program has quit or the creator is of another type, so callers must check.
	static QVDocumentCreator* Dialog()
	{
		QVAppDispatcher* dispatcher = Dispatcher();
		return dispatcher != nullptr
			? dynamic_cast<QVDocumentCreator*>(dispatcher->DocumentCreator())
			: nullptr;
	}

	// Runs `check` on the dialog under its lock.
	static bool Locked(const std::function<bool(QVDocumentCreator*)>& check)
	{
		QVDocumentCreator* dialog = Dialog();
		// False also means there was no dialog to look at, so inside WaitForCondition a dialog
		// that is not there yet is just tried again.
		if (dialog == nullptr || !dialog->Lock())
			return false;
		const bool result = check(dialog);
		dialog->Unlock();
		return result;
	}

	static void Post(uint32 what)
	{
		QVDocumentCreator* dialog = Dialog();
		// A failed ASSERT leaves only this helper; the calling test goes on.
		ASSERT_NE(nullptr, dialog);
		dialog->PostMessage(what);
		// Once this returns, the dialog has handled the message, so callers may read its direct
		// results without polling.
		ASSERT_TRUE(SyncLooper(dialog));
	}

	static void Select(int32 index)
	{
		ASSERT_TRUE(Locked([index](QVDocumentCreator* dialog) {
			dialog->Form().templates->SetCurrentSelection(index);
			return true;
		}));
		// The selection is set from code, so the test sends the notice that makes the dialog load
		// the template into its form.
		Post('SELE');
	}

	static bool ShowsSize(const char* text)
	{
		// The size is worked out in a thread of the dialog's own, so the label may lag behind the
		// selection.
		return WaitForCondition([text] {
			return Locked([text](QVDocumentCreator* dialog) {
				const char* label = dialog->Form().size->Label();
				return label != nullptr && strcmp(label, text) == 0;
			});
		}, 3000000);
	}

	static QVTemplateEditorWindow* OpenEditor(uint32 what)
	{
		Post(what);
		QVTemplateEditorWindow* editor = nullptr;
		Locked([&editor](QVDocumentCreator* dialog) {
			editor = dialog->Editor();
			return true;
		});
		return editor;
	}

	static int32 CountTemplates()
	{
		// Stays -1 when the dialog cannot be locked, which keeps that case apart from an empty
		// list. Each call also checks that the list shows one label per template.
		int32 count = -1;
		Locked([&count](QVDocumentCreator* dialog) {
			count = dialog->Templates().CountItems();
			EXPECT_EQ(count, dialog->Form().templates->CountLabels());
			return true;
		});
		return count;
	}
};


TEST_F(NewDocumentTest, ShowsTheBuiltInsAndCreatesTheChosenSize)
{
	// The creation number is counted for the whole process, so documents
	// made by earlier tests in the same run move it on.
	const int32 number = QVLayerDocument::NextCreateID();
	const std::string first = "Untitled " + std::to_string(number);
	const std::string second = "Untitled " + std::to_string(number + 1);
	ASSERT_TRUE(WaitForCondition([] {
		return Locked([](QVDocumentCreator* dialog) {
			return !dialog->IsHidden();
		});
	}));
	EXPECT_EQ(0, CountDocuments());
	ASSERT_TRUE(Locked([&first](QVDocumentCreator* dialog) {
		const QVTemplateForm& form = dialog->Form();
		EXPECT_STREQ(first.c_str(), form.name->Text());
		EXPECT_EQ(7, form.templates->CountLabels());
		// Hides the outer `first` from here on: above it is the proposed document name, below it
		// the template's label.
		char first[256];
		EXPECT_TRUE(form.templates->GetLabel(0, first));
		EXPECT_STREQ("Standard Web Banner (468x60)", first);
		EXPECT_EQ(468, form.Width());
		EXPECT_EQ(60, form.Height());
		EXPECT_TRUE(form.white->Value());
		return true;
	}));
	// Kilobytes at four bytes a pixel: 468 * 60 * 4 / 1024 = 109.69. The 32 by 32 template chosen
	// next gives 4096 / 1024 = 4.0.
	EXPECT_TRUE(ShowsSize("109.7"));

	Select(4);
	EXPECT_TRUE(ShowsSize("4.0"));
	Post('OKAY');
	ASSERT_TRUE(WaitForCondition([] { return CountDocuments() == 1; }));
	QVLayerDocument* document = DocumentAt(0);
	ASSERT_NE(nullptr, document);
	EXPECT_STREQ(first.c_str(), document->Name());
	const QVRect<int32> frame = document->Frame();
	// Frame edges are inclusive, hence the + 1.
	EXPECT_EQ(32, frame.right - frame.left + 1);
	EXPECT_EQ(32, frame.bottom - frame.top + 1);
	EXPECT_TRUE(document->BackgroundColor() == qv_template_white());
	EXPECT_TRUE(Locked([](QVDocumentCreator* dialog) {
		// The dialog is hidden and kept, with its size thread paused, so that 'ShoC' can bring the
		// same one back.
		return dialog->IsHidden() && dialog->SizeThreadPaused();
	}));

	// Shown again, it proposes the next number and keeps the rest.
	Dispatch('ShoC');
	EXPECT_TRUE(Locked([&second](QVDocumentCreator* dialog) {
		EXPECT_STREQ(second.c_str(), dialog->Form().name->Text());
		EXPECT_EQ(32, dialog->Form().Width());
		return !dialog->SizeThreadPaused();
	}));
	// Cancel with a document open only hides.
	Post('CANC');
	EXPECT_TRUE(Locked([](QVDocumentCreator* dialog) {
		return dialog->IsHidden();
	}));
	// The program must still be running; CancelWithoutDocumentsQuits covers the other outcome.
	EXPECT_NE(nullptr, qv_dispatcher);
}


TEST_F(NewDocumentTest, TemplateEditorAddsAndModifies)
{
	// New Template…: defaults, then Create appends and selects it.
	QVTemplateEditorWindow* editor = OpenEditor('NEWT');
	ASSERT_NE(nullptr, editor);
	// Held until 'OKAY' is posted, so the editor cannot act on it before the fields are filled in.
	ASSERT_TRUE(editor->Lock());
	EXPECT_STREQ("New Template", editor->Title());
	EXPECT_STREQ("Untitled", editor->Form().name->Text());
	EXPECT_EQ(468, editor->Form().Width());
	EXPECT_TRUE(editor->Form().white->Value());
	editor->Form().name->SetText("Mine", false);
	editor->Form().width->SetValue(640);
	editor->Form().height->SetValue(480);
	editor->Form().transparent->SetValue(true);
	editor->PostMessage('OKAY');
	editor->Unlock();
	ASSERT_TRUE(WaitForCondition([] { return CountTemplates() == 8; }));
	ASSERT_TRUE(WaitForCondition([] {
		return Locked([](QVDocumentCreator* dialog) {
			// The dialog forgets its editor only after the template has arrived, so this is a wait
			// of its own.
			return dialog->Editor() == nullptr;
		});
	}));
	EXPECT_TRUE(Locked([](QVDocumentCreator* dialog) {
		EXPECT_EQ(7, dialog->Form().templates->CurrentSelection());
		EXPECT_STREQ("Mine", dialog->Templates().ItemAt(7).name);
		EXPECT_EQ(640, dialog->Form().Width());
		return dialog->Form().transparent->Value();
	}));

	// Edit Template… on the wallpaper shows 160 by 120; Modify keeps its
	// place.
	Select(5);
	editor = OpenEditor('EDIT');
	ASSERT_NE(nullptr, editor);
	ASSERT_TRUE(editor->Lock());
	EXPECT_STREQ("Edit Template", editor->Title());
	EXPECT_EQ(160, editor->Form().Width());
	EXPECT_EQ(120, editor->Form().Height());
	editor->Form().height->SetValue(90);
	editor->PostMessage('OKAY');
	editor->Unlock();
	ASSERT_TRUE(WaitForCondition([] {
		return Locked([](QVDocumentCreator* dialog) {
			return dialog->Templates().ItemAt(5).height == 90;
		});
	}));
	// Still 8: the changed template took the place of the old one at index 5 and was not appended.
	EXPECT_EQ(8, CountTemplates());
	EXPECT_TRUE(Locked([](QVDocumentCreator* dialog) {
		return dialog->Form().templates->CurrentSelection() == 5
			&& dialog->Form().Height() == 90;
	}));

	// Cancel in the editor changes nothing; a second New closes the first.
	editor = OpenEditor('NEWT');
	ASSERT_NE(nullptr, editor);
	// Taken before the second New, which closes this editor and would leave a plain pointer
	// dangling.
	BMessenger first(editor);
	editor = OpenEditor('NEWT');
	ASSERT_NE(nullptr, editor);
	EXPECT_TRUE(WaitForCondition([&first] { return !first.IsValid(); }));
	editor->PostMessage('CANC');
	ASSERT_TRUE(WaitForCondition([] {
		return Locked([](QVDocumentCreator* dialog) {
			return dialog->Editor() == nullptr;
		});
	}));
	EXPECT_EQ(8, CountTemplates());

	// The templates reach the preferences at quit.
	fQuitAtEnd = false;
	BMessage reply;
	// Asking for a reply makes the send wait for an answer, but quitting goes on after it, so the
	// dispatcher's end is polled for.
	BMessenger(kVellumixSignature).SendMessage(B_QUIT_REQUESTED, &reply);
	ASSERT_TRUE(WaitForCondition([] { return qv_dispatcher == nullptr; },
		20000000));
	StopApplication();
	// A fresh object, so that what is checked was read back from storage and not left in memory.
	QVPrefSetting stored;
	ASSERT_TRUE(stored.Load());
	QVList<_template> loaded(qv_empty_template(), 16);
	qv_templates_from_message(*stored.PrefDocTemplate(), loaded);
	ASSERT_EQ(8, loaded.CountItems());
	EXPECT_EQ(90, loaded.ItemAt(5).height);
	EXPECT_STREQ("Mine", loaded.ItemAt(7).name);
}


TEST_F(NewDocumentTest, DeletingAndEditingAnEmptyList)
{
	AlertScript alerts;
	// Deleting the last template selects the new last one.
	Select(6);
	// The alert wraps its text, so only its end is looked for.
	alerts.Expect("Small Monitor (610x300)\"?", 1);
	Post('DELT');
	EXPECT_EQ(6, CountTemplates());
	EXPECT_TRUE(Locked([](QVDocumentCreator* dialog) {
		// Index 5 is the wallpaper, 160 wide, so the form has followed the selection.
		return dialog->Form().templates->CurrentSelection() == 5
			&& dialog->Form().Width() == 160;
	}));
	// "Cancel" keeps it.
	alerts.Expect("Do you really want to delete", 0);
	Post('DELT');
	EXPECT_EQ(6, CountTemplates());
	for (int32 left = 6; left > 0; left--) {
		alerts.Expect("Do you really want to delete", 1);
		Post('DELT');
	}
	EXPECT_EQ(0, CountTemplates());

	// Edit on the empty list: the empty record, 1 by 1, Custom; Modify
	// makes it the only template.
	QVTemplateEditorWindow* editor = OpenEditor('EDIT');
	ASSERT_NE(nullptr, editor);
	ASSERT_TRUE(editor->Lock());
	EXPECT_STREQ("Edit Template", editor->Title());
	EXPECT_STREQ("", editor->Form().name->Text());
	EXPECT_EQ(1, editor->Form().Width());
	EXPECT_TRUE(editor->Form().custom->Value());
	editor->PostMessage('OKAY');
	editor->Unlock();
	ASSERT_TRUE(WaitForCondition([] { return CountTemplates() == 1; }));

	// A 'tmpU' of the wrong size or an index past the end adds nothing.
	_template record = qv_make_template("Odd", 5, 5, qv_template_white());
	BMessage wrong('tmpU');
	// Four bytes short of a whole record, so the size check must refuse it. The next message has
	// the right size and fails on its index alone, 5 in a list of one.
	wrong.AddData("Template", 'RAWT', &record, sizeof(record) - 4);
	Dispatch(wrong);
	BMessage far('tmpU');
	far.AddData("Template", 'RAWT', &record, sizeof(record));
	far.AddInt32("Index", 5);
	Dispatch(far);
	SyncLooper(Dialog());
	EXPECT_EQ(1, CountTemplates());
	// One for the monitor, one cancelled and six that emptied the list; the refused messages
	// raised none.
	EXPECT_EQ(8u, alerts.Shown().size());
}


TEST_F(NewDocumentTest, CancelWithoutDocumentsQuits)
{
	fQuitAtEnd = false;
	ASSERT_EQ(0, CountDocuments());
	QVDocumentCreator* dialog = Dialog();
	ASSERT_NE(nullptr, dialog);
	dialog->PostMessage('CANC');
	// With no document open, Cancel ends the program, seen here by the dispatcher going away.
	EXPECT_TRUE(WaitForCondition([] { return qv_dispatcher == nullptr; },
		20000000));
	StopApplication();
}
