// The filter panel driven from the document window's menus with the
// program's own filter add-ons, for a filter put in a layer's or an
// object's chain and for one that becomes their merge filter: Cancel, or
// the close box while the cancel runs, gives back the document as it was;
// Apply is one undo step, which Ctrl+Z takes back and Ctrl+Shift+Z makes
// again.
#include "EditorJourney.h"

#include <string>
#include <vector>

#include "Messenger.h"


namespace {

struct FilterCase {
	std::vector<std::string> path;
	const char* title;		// the panel's, the filter's name
};

const std::vector<FilterCase> kFilters = {
	{{"Layer", "Apply Filter", "Color", "Invert\xE2\x80\xA6"}, "Invert"},
	{{"Layer", "Apply Filter", "Color", "Levels\xE2\x80\xA6"}, "Levels"},
	{{"Layer", "Composite Method", "Filter", "Color", "Levels\xE2\x80\xA6"},
		"Levels"},
	// An object's filters sit on a cache layer made for it.
	{{"Object", "Apply Filter", "Color", "Invert\xE2\x80\xA6"}, "Invert"},
	{{"Object", "Composite Method", "Filter", "Color", "Invert\xE2\x80\xA6"},
		"Invert"},
};

std::string
name_of(const std::vector<std::string>& path)
{
	std::string name;
	for (const std::string& part : path)
		name += (name.empty() ? "" : " > ") + part;
	return name;
}

} // namespace


class FilterJourney : public EditorJourney {
protected:
	void SetUp() override
	{
		EditorJourney::SetUp();
		fWindow = SampleDocument();
		ASSERT_NE(nullptr, fWindow);
	}

	int32 UndoSteps()
	{
		return fJourney->Read(fWindow, [] {
			QVUndoManager* undo = DocumentAt(0)->UndoManager();
			int32 steps = -1;
			if (undo->Lock()) {
				steps = undo->UndoStackSize();
				undo->Unlock();
			}
			return steps;
		});
	}

	BWindow* fWindow = nullptr;
};


TEST_F(FilterJourney, CancelGivesBackTheDocument)
{
	Journey& user = *fJourney;
	for (const FilterCase& filter : kFilters) {
		SCOPED_TRACE(name_of(filter.path));
		SelectIn(fWindow, kRectangle);
		const std::vector<uint8_t> before = TreeArchive(fWindow);
		const int32 steps = UndoSteps();
		ASSERT_TRUE(user.ChooseMenu(fWindow, filter.path));
		BWindow* panel = user.Window(filter.title);
		ASSERT_NE(nullptr, panel);
		// Made while the panel is there for sure: it may be gone after
		// the Escape, when the cancel has little to do.
		BMessenger closeBox(panel);
		ASSERT_TRUE(user.Press(B_ESCAPE));
		// The close box clicked while the cancel takes the preview off: the
		// panel stays until the document is as it was.
		closeBox.SendMessage(B_QUIT_REQUESTED);
		ASSERT_TRUE(user.WindowGone(filter.title));
		EXPECT_TRUE(TreeArchive(fWindow) == before)
			<< "the panel closed on another document than before";
		EXPECT_EQ(steps, UndoSteps());
	}
}


TEST_F(FilterJourney, ApplyIsOneUndoStep)
{
	Journey& user = *fJourney;
	for (const FilterCase& filter : kFilters) {
		SCOPED_TRACE(name_of(filter.path));
		SelectIn(fWindow, kRectangle);
		const std::vector<uint8_t> before = TreeArchive(fWindow);
		ASSERT_TRUE(user.ChooseMenu(fWindow, filter.path));
		BWindow* panel = user.Window(filter.title);
		ASSERT_NE(nullptr, panel);
		ASSERT_TRUE(ClickGadget(panel,
			[](QVControl* gadget) { return Labelled(gadget, "Apply"); },
			"Apply button"));
		ASSERT_TRUE(user.WindowGone(filter.title));
		const std::vector<uint8_t> after = TreeArchive(fWindow);
		EXPECT_FALSE(after == before) << "the filter was not applied";
		EXPECT_EQ("Undo " + std::string(filter.title),
			NewestStep(fWindow, "Undo"));
		ASSERT_TRUE(user.Press('z', Journey::kCtrl));
		EXPECT_TRUE(TreeArchive(fWindow) == before)
			<< "Ctrl+Z gives another document than before the filter";
		ASSERT_TRUE(user.Press('z', Journey::kCtrl | Journey::kShift));
		EXPECT_TRUE(TreeArchive(fWindow) == after)
			<< "Ctrl+Shift+Z gives another document than the filter's";
		ASSERT_TRUE(user.Press('z', Journey::kCtrl));
	}
}
