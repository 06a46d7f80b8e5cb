// Where the editor's windows stand, on a virtual X server with a window
// manager, which decides the stacking and the focus: a file panel and a
// modal dialog come up in front of the floating panels (the Layers panel
// covered the Open panel's list of files), and a colour picker a dialog
// opens comes up in front of the dialog.
#include "EditorXJourney.h"

#include "DialogPickerJourney.h"


namespace {

class StackingJourneyTest : public DialogPickerJourney<EditorXJourney> {
protected:
	BWindow* LayersPanel()
	{
		BWindow* panel = Dispatcher()->GetPanelPointer('vxLp');
		return panel != nullptr && Place(panel) >= 0 ? panel : nullptr;
	}

	// A click on `target` at the screen point `first`, or at `second` when
	// one of the `covering` windows hides `first`; then the keys waited for
	// in `target`.
	::testing::AssertionResult ClickClearOf(BWindow* target, BPoint first,
		BPoint second, const std::vector<BWindow*>& covering, const char* what)
	{
		Journey& user = *fJourney;
		std::vector<BRect> frames;
		for (BWindow* window : covering)
			frames.push_back(user.ScreenFrame(window));
		auto covered = [&](BPoint point) {
			return std::any_of(frames.begin(), frames.end(),
				[&](const BRect& frame) { return frame.Contains(point); });
		};
		const BPoint clear = covered(first) ? second : first;
		if (covered(clear))
			return ::testing::AssertionFailure() << what << " is covered";
		::testing::AssertionResult clicked = user.ClickAt(clear);
		if (!clicked)
			return clicked;
		return user.WaitFor([&] { return user.Focused() == target; },
			std::string(what) + " with the keys");
	}

	// A document made, then the New Document dialog asked for again with
	// Ctrl+N: the dialog, once it stands in front of the Layers panel
	// (`layers`) with the keys.
	QVDocumentCreator* DialogOverTheLayers(BWindow** window, BWindow** layers)
	{
		Journey& user = *fJourney;
		*window = NewDocument();
		if (*window == nullptr || !user.WindowGone("New Document"))
			return nullptr;
		*layers = LayersPanel();
		EXPECT_NE(nullptr, *layers) << "the Layers panel is not shown";
		if (*layers == nullptr || !user.Press('n', Journey::kCtrl))
			return nullptr;
		auto* dialog = dynamic_cast<QVDocumentCreator*>(user.Window("New Document"));
		if (dialog == nullptr)
			return nullptr;
		EXPECT_TRUE(InFrontWithTheKeys(dialog, *layers,
			"the New Document dialog over the Layers panel"));
		return dialog;
	}
};

} // namespace


// The Open panel and the question before a changed document closes stand
// in front of the Layers panel, and the Open panel stays there after a
// click on the document.
TEST_F(StackingJourneyTest, FilePanelsAndDialogsStandInFrontOfTheFloatingPanels)
{
	Journey& user = *fJourney;
	BWindow* window = NewDocument();
	ASSERT_NE(nullptr, window);
	BWindow* layers = LayersPanel();
	ASSERT_NE(nullptr, layers) << "the Layers panel is not shown";

	ASSERT_TRUE(user.ChooseMenu(window, {"File", "Open\xE2\x80\xA6"}));
	BWindow* open = user.Window("Open");
	ASSERT_NE(nullptr, open);
	ASSERT_TRUE(InFrontWithTheKeys(open, layers, "the Open panel over the Layers panel"));

	// A click on the document's canvas, clear of the panel.
	const BRect panel = user.ScreenFrame(open);
	const BRect document = user.ScreenFrame(window);
	ASSERT_TRUE(ClickClearOf(window, BPoint(document.left + 10, document.bottom - 30),
		BPoint(document.right - 10, document.bottom - 30), {open}, "the document"));
	EXPECT_GT(Place(open), Place(layers)) << "the Layers panel came over the Open panel";
	// Back in the panel (its bottom left corner, clear of its gadgets),
	// Escape closes it.
	ASSERT_TRUE(user.ClickAt(BPoint(panel.left + 4, panel.bottom - 4)));
	ASSERT_TRUE(user.WaitFor([&] { return user.Focused() == open; }, "the panel with the keys"));
	ASSERT_TRUE(user.Press(B_ESCAPE));
	ASSERT_TRUE(user.WindowGone("Open"));

	// The document changed by a new layer, Ctrl+W asks whether to save it,
	// in front of the Layers panel; Escape keeps the document.
	ASSERT_TRUE(user.ChooseMenu(window, {"Layer", "New"}));
	ASSERT_TRUE(user.Press('w', Journey::kCtrl));
	BWindow* question = user.ModalWindow();
	ASSERT_NE(nullptr, question);
	EXPECT_TRUE(InFrontWithTheKeys(question, layers, "the question over the Layers panel"));
	ASSERT_TRUE(user.Press(B_ESCAPE));
	ASSERT_TRUE(user.WaitFor([&] { return Place(question) < 0; }, "the question answered"));
	EXPECT_NE(nullptr, DocumentAt(0)) << "Escape closed the document";
}


// The New Document dialog asked for again from a document stands in front
// of the Layers panel with the keys, stays there after a click on the
// document, and its template editor comes up in front of it.
TEST_F(StackingJourneyTest, TheNewDocumentDialogStandsInFrontOfTheFloatingPanels)
{
	Journey& user = *fJourney;
	BWindow* window = nullptr;
	BWindow* layers = nullptr;
	BWindow* dialog = DialogOverTheLayers(&window, &layers);
	ASSERT_NE(nullptr, dialog);
	ASSERT_FALSE(HasFailure());

	// A click on the document's canvas, clear of the dialog and the panel,
	// leaves the dialog in front.
	const BRect document = user.ScreenFrame(window);
	ASSERT_TRUE(ClickClearOf(window, BPoint(document.left + 10, document.bottom - 30),
		BPoint(document.right - 10, document.bottom - 30), {dialog, layers},
		"the document"));
	EXPECT_GT(Place(dialog), Place(layers))
		<< "the Layers panel came over the New Document dialog";

	ASSERT_TRUE(ClickGadget(dialog, [](QVControl* gadget) {
		return Labelled(gadget, "New Template\xE2\x80\xA6");
	}, "New Template button"));
	BWindow* editor = user.Window("New Template");
	ASSERT_NE(nullptr, editor);
	EXPECT_TRUE(InFrontWithTheKeys(editor, dialog,
		"the template editor over the New Document dialog"));
	ASSERT_TRUE(ClickGadget(editor, [](QVControl* gadget) {
		return Labelled(gadget, "Cancel");
	}, "the template editor's Cancel button"));
	ASSERT_TRUE(user.WindowGone("New Template"));
	ASSERT_TRUE(InFrontWithTheKeys(dialog, layers,
		"the New Document dialog with the keys again"));
	ASSERT_TRUE(user.Press(B_ESCAPE));
	ASSERT_TRUE(user.WindowGone("New Document"));
}


// The colour picker opened by a double click on the New Document dialog's
// Custom colour comes up in front of the dialog with the keys, takes the
// clicks on its tab and its palette, and stays in front of the dialog after
// a click on the dialog; the Layers panel stays behind the dialog.
TEST_F(StackingJourneyTest, TheCustomColoursPickerStandsInFrontOfTheNewDocumentDialog)
{
	Journey& user = *fJourney;
	BWindow* window = nullptr;
	BWindow* layers = nullptr;
	QVDocumentCreator* dialog = DialogOverTheLayers(&window, &layers);
	ASSERT_NE(nullptr, dialog);
	ASSERT_FALSE(HasFailure());

	QVColorPicker* picker = OpenPicker(dialog);
	ASSERT_NE(nullptr, picker);
	ASSERT_TRUE(InFrontWithTheKeys(picker, dialog,
		"the picker over the New Document dialog"));
	EXPECT_GT(Place(dialog), Place(layers))
		<< "the Layers panel came over the New Document dialog";
	EXPECT_TRUE(ClickTab(picker, 4));

	// A click on the dialog, clear of the picker, gives the dialog the keys
	// and leaves the picker in front of it.
	const BRect shown = user.ScreenFrame(dialog);
	ASSERT_TRUE(ClickClearOf(dialog, BPoint(shown.left + 4, shown.bottom - 4),
		BPoint(shown.right - 4, shown.bottom - 4), {picker}, "the dialog"));
	EXPECT_GT(Place(picker), Place(dialog))
		<< "the dialog came over the picker";
	EXPECT_GT(Place(dialog), Place(layers))
		<< "the Layers panel came over the New Document dialog";

	EXPECT_TRUE(ClickTab(picker, 0));
	qv_color taken;
	EXPECT_TRUE(TakeAsBackground(picker, 3, dialog, &taken));
	EXPECT_TRUE(ClosePicker(picker));
	ASSERT_TRUE(ClickGadget(dialog, [](QVControl* gadget) {
		return Labelled(gadget, "Cancel");
	}, "the dialog's Cancel button"));
	ASSERT_TRUE(user.WindowGone("New Document"));
}
