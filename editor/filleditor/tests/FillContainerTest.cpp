// The fill editor's container and kind selector.
#include <gtest/gtest.h>

#include "FillEditorFixture.h"
#include "MessageFilter.h"
#include "QVFillerInspectorBrush.h"
#include "QVFillerInspectorColor.h"
#include "QVFillerInspectorContainer.h"
#include "QVFillerInspectorGradient.h"
#include "QVFillerInspectorPattern.h"
#include "QVWindow.h"
#include "Window.h"

namespace {

// Fixture for the container tests. ExpectConsistent compares the editor's fill with the selector's
// value, so it fails if a change reaches only one of the two.
class FillContainerTest : public FillEditorTest {
protected:
	// After every change: the fill is usable exactly when the value is not
	// 0, and the value's coefficient alone is 1.0.
	static void ExpectConsistent(QVFillerInspectorContainer& editor)
	{
		const int32 value = editor.Selector()->Value();
		qv_filler* fill = editor.Value();
		EXPECT_EQ(value != 0, fill->usable) << value;
		EXPECT_EQ(value == 1 ? 1.0f : 0.0f, fill->color_coef);
		EXPECT_EQ(value == 2 ? 1.0f : 0.0f, fill->gradient_coef);
		EXPECT_EQ(value == 3 ? 1.0f : 0.0f, fill->pattern_coef);
		EXPECT_EQ(value == 4 ? 1.0f : 0.0f, fill->brush_coef);
	}
};


// Counts the 'insp' messages that reach a window.
class InspCounter : public BMessageFilter {
public:
	// Naming the code here means Filter is called for 'insp' messages alone, so it can count
	// without checking.
	InspCounter() : BMessageFilter('insp') {}
	filter_result Filter(BMessage*, BHandler**) override
	{
		count++;
		return B_DISPATCH_MESSAGE;
	}
	// Atomic because the window's thread increments it while the test's thread reads it.
	std::atomic<int32> count{0};
};


TEST_F(FillContainerTest, AllowedKindsDecideTheStartAndTheSelector)
{
	// A start of -1 takes the first allowed kind: with the first two flags off that is 3, and with
	// only the last one on it is 4. A single allowed kind hides the selector, while no allowed
	// kind gives 0 and leaves it visible.
	const struct {
		qv_filler_config config;
		int32 start;
		int32 value;
		bool selectorHidden;
	} rows[] = {
		{qv_filler_config(true, true, true, true), -1, 1, false},
		{qv_filler_config(true, true, true, true), 0, 0, false},
		{qv_filler_config(false, false, true, true), -1, 3, false},
		{qv_filler_config(false, false, false, true), -1, 4, true},
		{qv_filler_config(false, false, false, false), -1, 0, false},
	};
	for (const auto& row : rows) {
		// The rows are const, so the editor gets the address of a copy that it may write to.
		qv_filler_config config = row.config;
		QVFillerInspectorContainer editor(&config, row.start);
		EXPECT_EQ(row.value, editor.Selector()->Value());
		EXPECT_EQ(row.selectorHidden, editor.Selector()->IsHidden());
		EXPECT_EQ(config.color, editor.ColorInspector() != nullptr);
		EXPECT_EQ(config.brush, editor.BrushInspector() != nullptr);
		// The brush inspector exists whenever brushes are allowed, but it is visible only while
		// kind 4 is chosen.
		if (editor.BrushInspector() != nullptr)
			EXPECT_EQ(row.value != 4, editor.BrushInspector()->IsHidden());
		ExpectConsistent(editor);
	}
}


TEST_F(FillContainerTest, LoadingAFillChoosesItsKind)
{
	QVFillerInspectorContainer editor(nullptr, -1);
	Catch(&editor, 2);
	qv_filler fill;
	fill.SetColor(qv_color(1, 2, 3, 4));
	// The colour coefficient is cleared so that the pattern's is the only exact 1.0, which makes
	// the expected kind 3.
	fill.color_coef = 0;
	fill.pattern_coef = 1.0f;
	editor.SetValue(&fill);
	EXPECT_EQ(3, editor.Selector()->Value());
	EXPECT_FALSE(editor.PatternInspector()->IsHidden());
	EXPECT_TRUE(editor.ColorInspector()->IsHidden());
	// The colour is loaded even though its inspector is hidden, so switching kinds later finds it
	// there.
	EXPECT_TRUE(editor.ColorInspector()->Color() == qv_color(1, 2, 3, 4));
	ExpectConsistent(editor);

	// No exact 1.0: the previous kind stays and takes the coefficient.
	fill.pattern_coef = 0.5f;
	editor.SetValue(&fill);
	EXPECT_EQ(3, editor.Selector()->Value());
	// The loaded coefficient was 0.5, yet the editor's own fill must hold 1.0 for kind 3 again.
	ExpectConsistent(editor);

	// Not usable: kind 0, every coefficient 0, the parts still loaded.
	fill.usable = false;
	fill.SetColor(qv_color(9, 8, 7, 6));
	editor.SetValue(&fill);
	EXPECT_EQ(0, editor.Selector()->Value());
	EXPECT_TRUE(editor.PatternInspector()->IsHidden());
	EXPECT_TRUE(editor.ColorInspector()->Color() == qv_color(9, 8, 7, 6));
	ExpectConsistent(editor);

	// From kind 0, a usable fill without an exact 1.0 ends up not usable.
	fill.usable = true;
	fill.color_coef = 0.9f;
	fill.pattern_coef = 0;
	// As above, no coefficient is exactly 1.0, but the kind that stays is now 0, so the editor's
	// fill turns unusable although the loaded one was usable.
	editor.SetValue(&fill);
	EXPECT_EQ(0, editor.Selector()->Value());
	ExpectConsistent(editor);
	// Loading sends nothing.
	EXPECT_TRUE(Caught().empty());

	// Picking a kind reports it; the parts of the fill stay.
	editor.Selector()->Button(2)->MouseDown(QVPoint<int32>(0, 0), 1, 1);
	// The steps from the button to the selector and on to the container are sent by hand, in the
	// order a real press would cause them.
	Send(editor.Selector(), 2);
	Send(&editor, QVFillerInspectorContainer::kKindChosen);
	EXPECT_EQ(2, editor.Selector()->Value());
	EXPECT_FALSE(editor.GradientInspector()->IsHidden());
	EXPECT_TRUE(editor.Value()->GetColor() == qv_color(9, 8, 7, 6));
	ExpectConsistent(editor);
	// This 2 is the code given to Catch, which happens to equal the chosen kind.
	EXPECT_EQ(std::vector<uint32>({2}), Caught());
	// The button already selected sends nothing.
	editor.Selector()->Button(2)->MouseDown(QVPoint<int32>(0, 0), 1, 1);
	EXPECT_EQ(1u, Caught().size());

	// The copy is a separate object that belongs to the caller, hence the delete.
	qv_filler* copy = editor.CopyOfValue();
	EXPECT_NE(copy, editor.Value());
	EXPECT_EQ(2, copy->SelectedKind());
	delete copy;
}


TEST_F(FillContainerTest, InspectorChangesReachTheFillAndTheWindow)
{
	// The container lives inside another gadget, as in the tool options.
	QVFillerInspectorContainer* editor = new QVFillerInspectorContainer(nullptr, -1);
	QVControl* holder = new QVControl(NULL, 0);
	holder->AddChild(editor, nullptr);
	BWindow* window = holder->CreateWindow(QVRect<int32>(20, 20, 400, 500),
		"Fill", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	ASSERT_NE(nullptr, window);
	InspCounter* counter = new InspCounter();
	window->AddCommonFilter(counter);
	window->Show();
	SyncLooper(window);

	// The controls belong to the window's thread now, so the test holds the lock whenever it
	// touches them.
	ASSERT_TRUE(window->Lock());
	// The window was made by the holder, and the nested editor must still find it.
	ASSERT_EQ(window, editor->Window());
	editor->ColorInspector()->SetColor(qv_color(50, 60, 70, 255), false);
	Send(editor, 'ins1');
	EXPECT_TRUE(editor->Value()->GetColor() == qv_color(50, 60, 70, 255));
	ExpectConsistent(*editor);
	QVPencilBrushRenderer brush;
	brush.CreatePencil(44);
	editor->BrushInspector()->SetBrush(&brush);
	Send(editor, 'ins4');
	EXPECT_DOUBLE_EQ(44, editor->Value()->GetBrushPointer()->PencilSize());
	// 3 is ignored.
	Send(editor, 3);
	// The lock has to be released before waiting, since the window's thread needs it to dispatch
	// the 'insp' messages.
	window->Unlock();
	// 'ins1' and 'ins4' account for one message each, and the ignored 3 adds none.
	ASSERT_TRUE(WaitForCondition([&] { return counter->count == 2; }));

	// A hidden container ignores its inspectors.
	ASSERT_TRUE(window->Lock());
	editor->Hide(true);
	editor->ColorInspector()->SetColor(qv_color(1, 1, 1, 1), false);
	// None of the five codes may change the fill, so the colour checked below is still the one
	// from before hiding.
	for (uint32 what : {'ins1', 'ins2', 'ins3', 'ins4', 'insp'})
		Send(editor, what);
	EXPECT_TRUE(editor->Value()->GetColor() == qv_color(50, 60, 70, 255));
	window->Unlock();
	// Syncing lets the window work through anything already queued; otherwise a stray 'insp' could
	// arrive after the count is checked.
	SyncLooper(window);
	EXPECT_EQ(2, counter->count);
	ASSERT_TRUE(window->Lock());
	// Quit must be called with the window locked and destroys it, so no Unlock follows. The filter
	// goes with the window, which is why the counter is read beforehand.
	window->Quit();
}

} // namespace
