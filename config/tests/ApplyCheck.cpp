// tessaline-config-check: TessalineConfig itself, for the check on a real
// display that applies a pen colour picked in the shared colour picker. It
// reports where the gadgets the check clicks are and what they show.
//
// Reports on standard output, one a line: "field X Y" (the middle of the
// "Shining edges" colour field) and "apply X Y" (the "Apply" button), both
// in window coordinates, then "ready"; after each release in the window
// "picker shown|hidden", and the first time the picker is shown "rgb-tab X
// Y" (its "RGB" tab); after each release in the picker "page N"
// and, on the "RGB" page, "rgb RX RY GX GY BX BY" (the middles of its red,
// green and blue number fields, picker window coordinates); after each key
// in the picker "colour R G B A" (the colour field's colour) when it changed;
// "applied" once Apply has written the file and told the programs; "quit".
// Also "backgrounds X Y" (the page list's "Backgrounds" row) at the start,
// and after each release in the window while the Backgrounds page shows
// "low-picture X Y" (the "Low level" picture field's file button).
#include <cstring>
#include <string>

#include "DemoSnapshot.h"
#include "Message.h"
#include "QVButton.h"
#include "QVColorField.h"
#include "QVColorPicker.h"
#include "QVPopFile.h"
#include "QVSymbol.h"
#include "QVRGBPicker.h"
#include "QVTabGroup.h"
#include "QVValueString.h"
#include "ConfigEditors.h"
#include "TQApplication.h"
#include "TQListView.h"
#include "TQWindow.h"

namespace {

using demo_snapshot::InputWatch;
using demo_snapshot::Report;
using namespace tessaline_config;

constexpr uint32 kWindowReleased = 'cWRl';
constexpr uint32 kPickerReleased = 'cPRl';
constexpr uint32 kPickerKey = 'cPKy';

std::string Middle(const QVRect<int32>& frame)
{
	return std::to_string((frame.left + frame.right) / 2) + " "
		+ std::to_string((frame.top + frame.bottom) / 2);
}

QVButton* FindButton(QVControl* root, const char* label)
{
	if (auto* button = dynamic_cast<QVButton*>(root)) {
		if (button->Label() != nullptr && std::strcmp(button->Label(), label) == 0)
			return button;
	}
	for (int32 i = 0; i < root->CountChilds(); i++) {
		if (QVButton* found = FindButton(root->ChildAt(i), label))
			return found;
	}
	return nullptr;
}

class ApplyCheck : public TQApplication {
public:
	void ReadyToRun() override
	{
		TQApplication::ReadyToRun();
		TQWindow* window = Window();
		demo_snapshot::SyncWindow(window);
		if (!window->Lock())
			return;
		window->AddCommonFilter(new InputWatch(B_MOUSE_UP, kWindowReleased));
		QVControl* root = _colors[QV_PEN_SHINE];
		while (auto* parent = dynamic_cast<QVControl*>(root->Parent()))
			root = parent;
		const QVRect<int32> field = _colors[QV_PEN_SHINE]->Frame();
		QVButton* apply = FindButton(root, "Apply");
		const QVRect<int32> button = apply != nullptr ? apply->Frame() : QVRect<int32>();
		const QVRect<int32> row = PageList()->ItemRect(1);
		const QVPoint<int32> rowMiddle = PageList()->ConvertToListView(
			QVPoint<int32>((row.left + row.right) / 2, (row.top + row.bottom) / 2));
		window->Unlock();
		Report("field " + Middle(field));
		Report("apply " + Middle(button));
		Report("backgrounds " + std::to_string(rowMiddle.x) + " " + std::to_string(rowMiddle.y));
		Report("ready");
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case kWindowReleased:
				WindowReleased();
				return;
			case kPickerReleased:
				PickerReleased();
				return;
			case kPickerKey:
				ReportField();
				return;
			case kApplyMessage:
				TQApplication::MessageReceived(message);
				Report("applied");
				return;
			default:
				TQApplication::MessageReceived(message);
		}
	}

	bool QuitRequested() override
	{
		Report("quit");
		return true;
	}

private:
	void WindowReleased()
	{
		demo_snapshot::SyncWindow(Window());
		if (Window()->Lock()) {
			std::string picture;
			if (!ch_background->IsHidden())
				picture =
					"low-picture " + Middle(_backgrounds[QV_PEN_BG_LOW]->Button()->Frame());
			Window()->Unlock();
			if (!picture.empty())
				Report(picture);
		}
		if (fPicker == nullptr && qv_color_picker != nullptr) {
			fPicker = qv_color_picker;
			if (fPicker->Lock()) {
				fPicker->AddCommonFilter(new InputWatch(B_MOUSE_UP, kPickerReleased));
				fPicker->AddCommonFilter(new InputWatch(B_KEY_DOWN, kPickerKey));
				fPicker->Unlock();
			}
		}
		if (fPicker == nullptr)
			return;
		demo_snapshot::SyncWindow(fPicker);
		if (!fPicker->Lock())
			return;
		const bool shown = !fPicker->IsHidden();
		std::string tab;
		if (shown && !fTabReported) {
			fTabReported = true;
			QVTabGroup* group = fPicker->TabGroup();
			const QVRect<int32> frame = group->Frame();
			float left = float(frame.left);
			for (int32 i = 0; i < group->CountChilds(); i++) {
				float width = 0;
				group->Labels()->FindFloat("RealWidth", i, &width);
				if (std::strcmp(group->ChildAt(i)->Label(), "RGB") == 0) {
					tab = "rgb-tab " + std::to_string(int32(left + width / 2)) + " "
						+ std::to_string(frame.top + 6);
				}
				left += float(int32(width));
			}
		}
		fPicker->Unlock();
		Report(std::string("picker ") + (shown ? "shown" : "hidden"));
		if (!tab.empty())
			Report(tab);
	}

	void PickerReleased()
	{
		demo_snapshot::SyncWindow(fPicker);
		if (!fPicker->Lock())
			return;
		QVTabGroup* group = fPicker->TabGroup();
		const int32 page = group->CurrentSelection();
		std::string fields;
		if (page >= 0 && std::strcmp(group->ChildAt(page)->Label(), "RGB") == 0) {
			fields = "rgb";
			for (int32 row = 0; row < 3; row++)
				fields += " " + Middle(fPicker->RGBPicker()->Field(row)->Frame());
		}
		fPicker->Unlock();
		Report("page " + std::to_string(page));
		if (!fields.empty())
			Report(fields);
		ReportField();
	}

	void ReportField()
	{
		if (fPicker != nullptr)
			demo_snapshot::SyncWindow(fPicker);
		demo_snapshot::SyncWindow(Window());
		if (!Window()->Lock())
			return;
		const qv_color color = _colors[QV_PEN_SHINE]->Color();
		Window()->Unlock();
		const std::string line = "colour " + std::to_string(color.R()) + " "
			+ std::to_string(color.G()) + " " + std::to_string(color.B()) + " "
			+ std::to_string(color.A());
		if (line != fLastField)
			Report(fLastField = line);
	}

	QVColorPicker* fPicker = nullptr;
	bool fTabReported = false;
	std::string fLastField;
};

}  // namespace

int main()
{
	ApplyCheck* app = new ApplyCheck();
	app->Run();
	delete app;
	return 0;
}
