// The colour picker opened from the New Document dialog's Custom colour, as
// a user opens it and clicks in it (a tab, a colour of its palette), for the
// journeys with and without a window manager.
#ifndef DIALOG_PICKER_JOURNEY_H
#define DIALOG_PICKER_JOURNEY_H

#include "EditorJourney.h"

#include "PopUpScript.h"

#include "QVColorField.h"
#include "QVColorPicker.h"
#include "QVColorPickerParts.h"
#include "QVDocumentCreator.h"
#include "QVRadioItem.h"
#include "QVTabGroup.h"
#include "QVTemplateEditorWindow.h"

template <class Fixture>
class DialogPickerJourney : public Fixture {
protected:
	// The picker's gadgets' container.
	QVContainer* PickerView(QVColorPicker* picker)
	{
		return this->fJourney->Read(picker, [&]() -> QVContainer* {
			for (int32 i = 0; i < picker->CountChildren(); i++) {
				if (auto* view = dynamic_cast<QVContainer*>(picker->ChildAt(i)))
					return view;
			}
			return nullptr;
		});
	}

	// A double click on the Custom colour of the dialog (the New Document
	// dialog or its template editor): the picker it opened.
	template <class Dialog>
	QVColorPicker* OpenPicker(Dialog* dialog)
	{
		Journey& user = *this->fJourney;
		QVColorField* field = user.Read(dialog,
			[&] { return dialog->Form().colorField; });
		EXPECT_TRUE(this->ClickGadget(dialog,
			[&](QVControl* gadget) { return gadget == field; },
			"Custom colour", 2));
		if (!user.WaitFor([&] {
				QVColorPicker* picker = qv_color_picker;
				return picker != nullptr
					&& !user.Read(picker, [&] { return picker->IsHidden(); });
			}, "the colour picker shown"))
			return nullptr;
		return qv_color_picker;
	}

	// A click on the picker's tab `index`: whether the picker shows it.
	::testing::AssertionResult ClickTab(QVColorPicker* picker, int32 index)
	{
		Journey& user = *this->fJourney;
		QVTabGroup* tabs = picker->TabGroup();
		// The tabs stand side by side along the group's top, each as wide
		// as its label asks; the middle of tab `index`'s label.
		BPoint middle;
		const bool found = user.Read(picker, [&] {
			const QVRect<int32> frame = tabs->Frame();
			float left = frame.left;
			for (int32 i = 0; i < index; i++) {
				float width = 0;
				if (!tabs->Labels()->FindFloat("RealWidth", i, &width))
					return false;
				left += width;
			}
			float width = 0;
			QVPoint<int32> size(0, 0);
			if (!tabs->Labels()->FindFloat("RealWidth", index, &width)
				|| !tabs->Labels()->FindPoint("LabelsSize", index, &size))
				return false;
			middle = BPoint(left + width / 2, frame.top + (size.y + 6) / 2);
			return true;
		});
		if (!found)
			return ::testing::AssertionFailure() << "no tab " << index;
		::testing::AssertionResult clicked
			= user.Click(PickerView(picker), middle);
		if (!clicked)
			return clicked;
		return user.WaitFor([&] {
			return user.Read(picker, [&] { return tabs->CurrentSelection(); })
				== index;
		}, "the picker's tab " + std::to_string(index) + " shown");
	}

	// A double click on the colour of the palette's row 1, column `column`,
	// which takes it: the colour, once the picker took it.
	::testing::AssertionResult TakePaletteColour(QVColorPicker* picker,
		int32 column, qv_color* taken)
	{
		Journey& user = *this->fJourney;
		QVColorPickerScratchPad* pad = picker->ScratchPad();
		const BPoint cell = user.Read(picker, [&] {
			const QVRect<int32> inner = pad->CutFrame(pad->Frame());
			return BPoint(inner.left + 10 * column + 5, inner.top + 15);
		});
		::testing::AssertionResult clicked
			= user.DoubleClick(PickerView(picker), cell);
		if (!clicked)
			return clicked;
		*taken = user.Read(picker, [&] {
			return pad->ColorAt(int32(pad->CurrentPage()) * 64 + 16 + column);
		});
		return user.WaitFor([&] {
			return user.Read(picker, [&] { return picker->Color(); }) == *taken;
		}, "the palette's colour taken by the picker");
	}

	// A palette colour taken in the picker, as TakePaletteColour does, and
	// waited for as the background of the dialog's form.
	template <class Dialog>
	::testing::AssertionResult TakeAsBackground(QVColorPicker* picker,
		int32 column, Dialog* dialog, qv_color* taken)
	{
		Journey& user = *this->fJourney;
		::testing::AssertionResult took = TakePaletteColour(picker, column, taken);
		if (!took)
			return took;
		return user.WaitFor([&] {
			return user.Read(dialog, [&] { return dialog->Form().Background(); })
				== *taken;
		}, "the dialog's background the colour taken");
	}

	// Escape pressed in the picker, until it is closed.
	::testing::AssertionResult ClosePicker(QVColorPicker* picker)
	{
		Journey& user = *this->fJourney;
		::testing::AssertionResult pressed = user.Press(B_ESCAPE);
		if (!pressed)
			return pressed;
		return user.WaitFor([&] {
			return user.Read(picker, [&] { return picker->IsHidden(); });
		}, "the picker closed by Escape");
	}

	// "Save Set..." chosen from the menu of a secondary click on the
	// palette, and the save panel it shows cancelled by a click on its
	// Cancel button.
	::testing::AssertionResult CancelSaveSetPanel(QVColorPicker* picker)
	{
		Journey& user = *this->fJourney;
		QVColorPickerScratchPad* pad = picker->ScratchPad();
		const BPoint cell = user.Read(picker, [&] {
			const QVRect<int32> inner = pad->CutFrame(pad->Frame());
			return BPoint(inner.left + 5, inner.top + 5);
		});
		{
			PopUpScript menus;
			menus.Choose("Save Set...");
			::testing::AssertionResult clicked = user.Click(PickerView(picker),
				cell, 0, B_SECONDARY_MOUSE_BUTTON);
			if (!clicked)
				return clicked;
		}
		const char kTitle[] = "ColorPicker: Save Set";
		BWindow* panel = user.Window(kTitle);
		BView* cancel = panel != nullptr ? user.View(panel, "cancel button") : nullptr;
		if (cancel == nullptr)
			return ::testing::AssertionFailure() << "no save panel with its Cancel";
		const BRect bounds = user.Read(panel, [&] { return cancel->Bounds(); });
		::testing::AssertionResult clicked = user.Click(cancel,
			BPoint(bounds.Width() / 2, bounds.Height() / 2));
		return clicked ? user.WindowGone(kTitle) : clicked;
	}
};

#endif // DIALOG_PICKER_JOURNEY_H
