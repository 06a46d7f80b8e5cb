/*
 * Opens a window with a fill editor set to the gradient kind and reports where its parts are, so
 * that a reader of the output can aim mouse events at them. The editor is set up before the window
 * exists, and the filters are added before the window is shown. Once the window has caught up, it
 * is locked, written as a picture if asked, and measured. From then on FillChanges reports drops
 * and fill changes as the window receives them.
 */
#include "FillEditorPage.h"

#include "DemoProgram.h"
#include "MessageFilter.h"
#include "QVCoreCatalog.h"
#include "QVGradient.h"
#include "DemoSnapshot.h"
#include "QVFillerCatalog.h"
#include "QVFillerInspectorContainer.h"
#include "QVFillerInspectorGradient.h"
#include "QVGradientComposer.h"
#include "QVGradientPreview.h"
#include "QVGradientSelector.h"
#include "QVGroupExpander.h"
#include "QVListView.h"
#include "QVWindow.h"

namespace {

QVPoint<int32>
Centre(QVRect<int32> frame)
{
	// Integer division drops the half: edges 10 and 25 give 17.
	return QVPoint<int32>((frame.left + frame.right) / 2,
		(frame.top + frame.bottom) / 2);
}


void
ReportPoint(const std::string& name, QVPoint<int32> point)
{
	demo_snapshot::Report(name + " " + demo_program::Point(point.x, point.y));
}


// Reports each change of the edited fill ("fill changed kind K segments S")
// and each drop ("dropped WHAT X Y"), and lets the window go on with the
// message.
class FillChanges : public BMessageFilter {
public:
	// The filter accepts any delivery and any source, because it must see drops of every code as
	// well as 'insp'.
	explicit FillChanges(QVFillerInspectorContainer* editor)
		:
		BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE),
		fEditor(editor)
	{
	}

	filter_result Filter(BMessage* message, BHandler**) override
	{
		if (message->WasDropped()) {
			const BPoint at = message->DropPoint();
			// The message code is printed as a decimal number, so 'DATA' appears as 1145132097.
			demo_snapshot::Report("dropped " + std::to_string(message->what)
				+ " " + demo_program::Point(int32(at.x), int32(at.y)));
		}
		if (message->what != 'insp')
			return B_DISPATCH_MESSAGE;
		qv_filler* fill = fEditor->Value();
		QVGradient* list = fill->GetGradientPointer()->GetGradient();
		demo_snapshot::Report("fill changed kind "
			+ std::to_string(fEditor->Selector()->Value()) + " segments "
			+ std::to_string(list != nullptr ? list->Size() : 0));
		// The message is always dispatched, so reporting does not change how the window behaves.
		return B_DISPATCH_MESSAGE;
	}

private:
	QVFillerInspectorContainer* fEditor;
};

} // namespace


void
ShowFillEditorPage(const std::string& png)
{
	qv_filler_config config;
	QVFillerInspectorContainer* editor = new QVFillerInspectorContainer(&config,
		-1);
	editor->Selector()->SetValueNoUpdate(QV_FILL_GRADIENT);
	BMessage kind(QVFillerInspectorContainer::kKindChosen);
	// The handler is called directly, as there is no window yet to deliver the message. The
	// selector already holds the gradient kind at this point.
	editor->MessageReceived(&kind);
	QVFillerInspectorGradient* gradient = editor->GradientInspector();
	gradient->Expander()->SetValue(true);
	gradient->Catalog()->Expander()->SetValue(true);

	// The container lives inside another gadget, as in the tool options.
	QVControl* holder = new QVControl(NULL, 0);
	holder->AddChild(editor, nullptr);
	BWindow* window = holder->CreateWindow(QVRect<int32>(560, 40, 860, 760),
		"Fill Editor", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	window->AddCommonFilter(new demo_snapshot::QuitWithWindow());
	window->AddCommonFilter(new FillChanges(editor));
	window->Show();
	// Showing the window only starts its thread's work, so the page waits here before it reads
	// pixels and frames.
	demo_snapshot::SyncWindow(window);
	// The lock keeps the window's thread from changing the layout while it is measured. If it
	// cannot be taken, nothing is written or reported.
	if (!window->Lock())
		return;
	if (!png.empty())
		demo_snapshot::WritePng(window->_BackingStore(), png);
	for (int32 i = 0; i < QVFillerInspectorSelector::kKindCount; i++) {
		ReportPoint("fill kind " + std::to_string(i),
			Centre(editor->Selector()->Button(i)->Frame()));
	}
	const QVRect<int32> composer = gradient->Composer()->Frame();
	ReportPoint("composer", QVPoint<int32>(composer.left, composer.top));
	ReportPoint("gradient preview",
		Centre(gradient->Preview()->Well()->Frame()));
	// Near the list's top, which stays in the window at any height.
	const QVRect<int32> list = gradient->Catalog()->List()->Frame();
	ReportPoint("gradient catalog",
		QVPoint<int32>((list.left + list.right) / 2, list.top + 20));
	// Without a shared catalog the count is reported as 0.
	demo_snapshot::Report("gradient catalog rows "
		+ std::to_string(core_catalog != nullptr ? core_catalog->CountItems() : 0));
	window->Unlock();
}
