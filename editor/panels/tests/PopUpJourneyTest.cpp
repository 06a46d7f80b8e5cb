// The editor's pop-ups as a person uses them: the New Document dialog's
// template list opens on a click and stays open until a label is clicked,
// the colour picker its Custom colour opens takes clicks over it, and the
// Open panel's path menu, open when Escape is pressed, closes before the
// panel does and never stays on screen without it. A row of the Animation
// window's tree opens its menu on a quick click of the secondary button; the
// menu stays open until a choice or a click outside.
#include "DialogPickerJourney.h"

#include <string>

#include "MenuField.h"
#include "MenuItem.h"
#include "QVCycle.h"
#include "QVDocumentCreator.h"
#include "QVKeyListItem.h"
#include "QVListView.h"
#include "QVTimingWindow.h"


namespace {

class PopUpJourneyTest : public DialogPickerJourney<EditorJourney> {
protected:
	// The screen point of the row's name, past its sign, half-way down; with
	// `dx`, that far from the row's left end.
	BPoint RowNamePoint(QVTimingWindow* animation, QVListItem* row, int32 dx = -1)
	{
		return fJourney->Read(animation, [&] {
			QVListView* list = animation->TimeLine();
			const QVRect<int32> rect = list->ItemRect(row);
			const QVPoint<int32> at = list->ConvertToScreen(list->ConvertToListView(
				QVPoint<int32>(rect.left + (dx < 0 ? row->GetLeftOffset() + 8 : dx),
					(rect.top + rect.bottom) / 2)));
			return BPoint(at.x, at.y);
		});
	}

	// The shown row menu's item with this label clicked in its middle.
	::testing::AssertionResult ClickRowMenuItem(const char* label)
	{
		Journey& user = *fJourney;
		BWindow* menuWindow = user.Window("ItemMenu");
		if (menuWindow == nullptr)
			return ::testing::AssertionFailure() << "no row menu";
		const BRect item = user.Read(menuWindow, [&] {
			auto* menu = dynamic_cast<BMenu*>(menuWindow->ChildAt(0));
			BMenuItem* found = menu != nullptr ? menu->FindItem(label) : nullptr;
			return found != nullptr ? found->Frame() : BRect();
		});
		if (!item.IsValid())
			return ::testing::AssertionFailure() << "no \"" << label << "\" in the row menu";
		const BRect frame = user.ScreenFrame(menuWindow);
		return user.ClickAt(BPoint(frame.left + (item.left + item.right) / 2,
			frame.top + (item.top + item.bottom) / 2));
	}

	// A quick click of the secondary button (press and release at once) on a
	// layer's row of the Animation tree opens the row's menu, which stays open
	// once the click is over; a click on "Expand all" opens the row and every
	// row below it. Opened again, a click outside it, on the row below, closes
	// it with nothing chosen. No menu is left on the screen after either, and
	// the next click, on the row's sign, folds the row.
	void RowMenuOnAQuickClick()
	{
		Journey& user = *fJourney;
		BWindow* window = SampleDocument();
		ASSERT_NE(nullptr, window);
		QVTimingWindow* animation = ShownAnimation(window);
		ASSERT_NE(nullptr, animation);
		ASSERT_TRUE(user.ChooseMenu(window, {"Animation", "Minimize All Objects"}));

		// The first shown row with rows below it, folded.
		QVListView* list = user.Read(animation, [&] { return animation->TimeLine(); });
		QVListItem* layer = nullptr;
		user.Read(animation, [&] {
			for (int32 i = 0; i < list->CountItems() && layer == nullptr; i++)
				if (list->ItemAt(i)->Collapsable())
					layer = list->ItemAt(i);
			if (layer != nullptr && !layer->Collapsed())
				list->Collapse(layer, true, true);
			return true;
		});
		ASSERT_NE(nullptr, layer) << "no row with rows below it";
		// Whether the row and every row below it are open.
		auto allOpen = [&] {
			return user.Read(animation, [&] {
				for (QVListItem* row = layer; row != nullptr;
						row = row->CollapsedTraverse(false)) {
					if (row != layer && row->Level() <= layer->Level())
						break;
					if (row->Collapsable() && row->Collapsed())
						return false;
				}
				return true;
			});
		};
		ASSERT_FALSE(allOpen());

		ASSERT_TRUE(user.ClickAt(RowNamePoint(animation, layer), 0,
			B_SECONDARY_MOUSE_BUTTON));
		ASSERT_NE(nullptr, user.Window("ItemMenu"));
		ASSERT_TRUE(user.Settle());
		ASSERT_NE(nullptr, user.Window("ItemMenu")) << "the menu closed as the click ended";
		ASSERT_TRUE(ClickRowMenuItem("Expand all"));
		EXPECT_TRUE(user.WindowGone("ItemMenu"));
		EXPECT_TRUE(allOpen()) << "\"Expand all\" left rows below the row folded";

		// Open again; a click on the row below, left of the menu that covers
		// the rest of it, closes the menu and selects that row. The window waits
		// in the menu while it is open, so the row is found before.
		QVListItem* other = user.Read(animation, [&] { return layer->CollapsedTraverse(false); });
		ASSERT_NE(nullptr, other);
		const BPoint outside = RowNamePoint(animation, other, 5);
		ASSERT_TRUE(user.ClickAt(RowNamePoint(animation, layer), 0,
			B_SECONDARY_MOUSE_BUTTON));
		BWindow* menu = user.Window("ItemMenu");
		ASSERT_NE(nullptr, menu);
		ASSERT_TRUE(user.Settle());
		ASSERT_LT(outside.x, user.ScreenFrame(menu).left) << "the row below is under the menu";
		ASSERT_TRUE(user.ClickAt(outside));
		EXPECT_TRUE(user.WindowGone("ItemMenu"));
		EXPECT_TRUE(allOpen()) << "the click outside the menu chose in it";
		// The next click, on the row's sign, folds it.
		const int32 sign = user.Read(animation, [&] { return layer->GetLeftOffset() - 7; });
		ASSERT_TRUE(user.ClickAt(RowNamePoint(animation, layer, sign)));
		EXPECT_TRUE(user.Read(animation, [&] { return layer->Collapsed(); }))
			<< "the click after the menu closed did not fold the row";
	}
};

} // namespace


// The list's pointer poll, late on a loaded machine, once took the
// pointer on its way to the next label for the release of the press that
// opened the list, and closed it before that label was clicked.
TEST_F(PopUpJourneyTest, TheTemplateListOpensOnAClickAndAClickChooses)
{
	Journey& user = *fJourney;
	auto* dialog = dynamic_cast<QVDocumentCreator*>(user.Window("New Document"));
	ASSERT_NE(nullptr, dialog);
	QVCycle* templates = user.Read(dialog, [&] { return dialog->Form().templates; });
	ASSERT_NE(nullptr, templates);
	const int32 count = user.Read(dialog, [&] { return templates->CountLabels(); });
	ASSERT_LE(2, count) << "a choice needs two templates";
	const int32 before = user.Read(dialog, [&] { return templates->CurrentSelection(); });

	// The click is over once the journey settles: the list stays open.
	ASSERT_TRUE(ClickGadget(dialog,
		[&](QVControl* gadget) { return gadget == templates; }, "template list"));
	BWindow* list = user.Window("QVCycle_CycleWindow");
	ASSERT_NE(nullptr, list);
	ASSERT_TRUE(user.Settle());
	EXPECT_TRUE(user.Read(dialog, [&] { return templates->PopUpOpen(); }))
		<< "the list closed when the button went up";

	// A click on the next label, in the middle of its row, chooses it.
	const int32 next = (before + 1) % count;
	const BRect frame = user.ScreenFrame(list);
	const float row = (frame.Height() - 2) / count;
	ASSERT_TRUE(user.ClickAt(BPoint(frame.left + 10, frame.top + 1 + row * (next + 0.5f))));
	ASSERT_TRUE(user.WindowGone("QVCycle_CycleWindow"));
	EXPECT_EQ(next, user.Read(dialog, [&] { return templates->CurrentSelection(); }));
	EXPECT_FALSE(user.Read(dialog, [&] { return dialog->IsHidden(); }));
}


// The picker opened by a double click on the dialog's Custom colour takes
// its clicks while the dialog is shown: a tab shows its page, a palette
// colour taken becomes the dialog's custom background, and the save panel
// of its colour sets can be cancelled. The modal dialog blocked the picker
// and its panels as it blocks the floating panels.
TEST_F(PopUpJourneyTest, ThePickerOfTheCustomColourTakesClicksOverTheDialog)
{
	Journey& user = *fJourney;
	auto* dialog = dynamic_cast<QVDocumentCreator*>(user.Window("New Document"));
	ASSERT_NE(nullptr, dialog);
	const qv_color before = user.Read(dialog,
		[&] { return dialog->Form().colorField->Color(); });
	QVColorPicker* picker = OpenPicker(dialog);
	ASSERT_NE(nullptr, picker);

	const int32 page = user.Read(picker,
		[&] { return picker->TabGroup()->CurrentSelection(); });
	EXPECT_TRUE(ClickTab(picker, page == 4 ? 5 : 4));
	EXPECT_TRUE(ClickTab(picker, 0));
	qv_color taken;
	EXPECT_TRUE(TakeAsBackground(picker, 3, dialog, &taken));
	EXPECT_FALSE(taken == before) << "the palette's colour is the field's own";
	EXPECT_TRUE(user.Read(dialog,
		[&] { return dialog->Form().custom->Value() != 0; }))
		<< "the Custom background is not chosen";
	// So does the save panel of its colour sets.
	EXPECT_TRUE(CancelSaveSetPanel(picker));

	ASSERT_TRUE(ClickTab(picker, 1));
	EXPECT_TRUE(ClosePicker(picker));
	EXPECT_FALSE(user.Read(dialog, [&] { return dialog->IsHidden(); }));
}


namespace {

// Create clicked in the New Document dialog with its Custom colour's picker
// left open or closed before: the picker is closed with the dialog and
// serves it no more: opened again from the Window menu it floats over the
// document windows, and a colour taken there leaves the hidden dialog's
// background as it was.
class PickerAfterItsDialogJourney : public PopUpJourneyTest {
protected:
	void CreateWithThePicker(bool leftOpen)
	{
		Journey& user = *fJourney;
		auto* dialog = dynamic_cast<QVDocumentCreator*>(user.Window("New Document"));
		ASSERT_NE(nullptr, dialog);
		QVColorPicker* picker = OpenPicker(dialog);
		ASSERT_NE(nullptr, picker);
		if (!leftOpen)
			ASSERT_TRUE(ClosePicker(picker));
		ASSERT_TRUE(ClickGadget(dialog,
			[](QVControl* gadget) { return Labelled(gadget, "Create"); },
			"Create button"));
		BWindow* window = user.Window(Untitled(1));
		ASSERT_NE(nullptr, window);
		ASSERT_TRUE(user.Read(dialog, [&] { return dialog->IsHidden(); }));
		EXPECT_TRUE(user.WaitFor([&] {
			return user.Read(picker, [&] { return picker->IsHidden(); });
		}, "the picker closed with its dialog"));

		ASSERT_TRUE(user.ChooseMenu(window, {"Window", "Colorpicker"}));
		ASSERT_TRUE(user.WaitFor([&] {
			return !user.Read(picker, [&] { return picker->IsHidden(); });
		}, "the picker shown from the Window menu"));
		EXPECT_EQ(B_FLOATING_APP_WINDOW_FEEL, user.Read(picker, [&] { return picker->Feel(); }))
			<< "the picker still floats over the hidden dialog alone";
		const qv_color background = user.Read(dialog,
			[&] { return dialog->Form().Background(); });
		qv_color taken;
		ASSERT_TRUE(TakePaletteColour(picker, 5, &taken));
		ASSERT_FALSE(taken == background) << "the palette's colour is the dialog's own";
		// The dialog's field would take the picker's colour on its own thread.
		ASSERT_TRUE(user.Settle());
		EXPECT_TRUE(user.Read(dialog, [&] { return dialog->Form().Background(); })
			== background) << "the picker still serves the hidden dialog's colour";
		EXPECT_TRUE(ClosePicker(picker));
	}
};

} // namespace


TEST_F(PickerAfterItsDialogJourney, ThePickerLeftOpenClosesWithItsDialogAndServesItNoMore)
{
	CreateWithThePicker(true);
}


// Closed already, the picker is not hidden a second time with the dialog:
// one showing from the Window menu shows it.
TEST_F(PickerAfterItsDialogJourney, ThePickerClosedBeforeItsDialogOpensAgainFromTheMenu)
{
	CreateWithThePicker(false);
}


// The template editor the dialog opens is modal over the dialog; the picker
// of its own Custom colour takes its clicks over both.
TEST_F(PopUpJourneyTest, ThePickerOfTheTemplateEditorsCustomColourTakesClicks)
{
	Journey& user = *fJourney;
	BWindow* dialog = user.Window("New Document");
	ASSERT_NE(nullptr, dialog);
	ASSERT_TRUE(ClickGadget(dialog, [](QVControl* gadget) {
		return Labelled(gadget, "New Template\xE2\x80\xA6");
	}, "New Template button"));
	auto* editor = dynamic_cast<QVTemplateEditorWindow*>(user.Window("New Template"));
	ASSERT_NE(nullptr, editor);
	QVColorPicker* picker = OpenPicker(editor);
	ASSERT_NE(nullptr, picker);

	EXPECT_TRUE(ClickTab(picker, 4));
	EXPECT_TRUE(ClickTab(picker, 0));
	qv_color taken;
	EXPECT_TRUE(TakeAsBackground(picker, 5, editor, &taken));
	EXPECT_TRUE(ClosePicker(picker));
	ASSERT_TRUE(ClickGadget(editor, [](QVControl* gadget) {
		return Labelled(gadget, "Cancel");
	}, "the template editor's Cancel button"));
	ASSERT_TRUE(user.WindowGone("New Template"));
}


// Escape with the path menu open closes the menu and leaves the panel; a
// second Escape closes the panel. The panel took the first Escape itself
// and hid, leaving its menu open on the screen over nothing; and the menu's
// window, opened over the modal panel, took none of its keys.
TEST_F(PopUpJourneyTest, EscapeClosesTheOpenPanelsPathMenuBeforeThePanel)
{
	Journey& user = *fJourney;
	BWindow* window = StartDrawing();
	ASSERT_NE(nullptr, window);
	ASSERT_TRUE(user.ChooseMenu(window, {"File", "Open\xE2\x80\xA6"}));
	BWindow* panel = user.Window("Open");
	ASSERT_NE(nullptr, panel);
	auto* field = dynamic_cast<BMenuField*>(user.View(panel, "DirMenuField"));
	ASSERT_NE(nullptr, field);
	BMenu* path = user.Read(panel, [&] { return field->Menu(); });
	ASSERT_NE(nullptr, path);
	auto menuShown = [&] {
		BWindow* shown = path->Window();
		return shown != nullptr && user.Read(shown, [&] { return !shown->IsHidden(); });
	};
	const BRect bounds = user.Read(panel, [&] { return field->Bounds(); });
	ASSERT_TRUE(user.Click(field, BPoint(bounds.Width() / 2, bounds.Height() / 2)));
	ASSERT_TRUE(user.WaitFor(menuShown, "the path menu open"));

	ASSERT_TRUE(user.Press(B_ESCAPE));
	EXPECT_FALSE(menuShown()) << "the path menu stayed open";
	EXPECT_FALSE(user.Read(panel, [&] { return panel->IsHidden(); }))
		<< "the Escape meant for the path menu closed the panel";

	// Open again, a click on the parent folder's item shows that folder:
	// the panel is modal, and its menu takes the clicks all the same.
	auto label = [&] {
		return user.Read(panel, [&] { return std::string(field->MenuItem()->Label()); });
	};
	const std::string folder = label();
	ASSERT_TRUE(user.Click(field, BPoint(bounds.Width() / 2, bounds.Height() / 2)));
	ASSERT_TRUE(user.WaitFor(menuShown, "the path menu open again"));
	BWindow* shown = path->Window();
	ASSERT_NE(nullptr, shown);
	std::string parent;
	const BRect item = user.Read(shown, [&] {
		BMenuItem* up = path->ItemAt(1);
		parent = up != nullptr ? up->Label() : "";
		return up != nullptr ? up->Frame() : BRect();
	});
	ASSERT_FALSE(parent.empty()) << "no parent folder in the path menu of " << folder;
	const BRect menuFrame = user.ScreenFrame(shown);
	ASSERT_TRUE(user.ClickAt(BPoint(menuFrame.left + (item.left + item.right) / 2,
		menuFrame.top + (item.top + item.bottom) / 2)));
	EXPECT_FALSE(menuShown());
	EXPECT_EQ(parent, label()) << "the click in the path menu went nowhere";

	ASSERT_TRUE(user.Press(B_ESCAPE));
	ASSERT_TRUE(user.WindowGone("Open"));
	EXPECT_FALSE(menuShown());
}


TEST_F(PopUpJourneyTest, AQuickClickOnAnAnimationRowOpensItsMenuAndNothingStaysStuck)
{
	RowMenuOnAQuickClick();
}
