// Every command of the Edit, Object and Layer menus that changes the
// document, chosen from the menu (and from its key where it has one) on a
// document of three layers, then undone and redone from the keys and from
// the Edit menu: Undo gives back the layer tree as it was before the
// command, Redo as the command left it.
#include "EditorJourney.h"

#include <string>
#include <vector>

#include "QVBitmapLayer.h"
#include "QVEnvelopManager.h"
#include "QVMerge.h"


namespace {

struct Command {
	std::vector<std::string> path;
	Selected selected;
	// The command's key, 0 for none (then the menu is used).
	char key = 0;
	uint32 held = 0;
};

std::string
name_of(const Command& command)
{
	std::string name;
	for (const std::string& part : command.path)
		name += (name.empty() ? "" : " > ") + part;
	if (command.key != 0) {
		name += std::string(" by Ctrl+") + ((command.held & Journey::kShift)
			? "Shift+" : "") + command.key;
	}
	return name;
}

} // namespace


class UndoJourneyTest : public EditorJourney {
protected:
	void SetUp() override
	{
		EditorJourney::SetUp();
		fWindow = SampleDocument();
		ASSERT_NE(nullptr, fWindow);
	}

	void Prepare(Selected selected) { SelectIn(fWindow, selected); }

	::testing::AssertionResult Undo(bool fromTheMenu)
	{
		if (!fromTheMenu)
			return fJourney->Press('z', Journey::kCtrl);
		return fJourney->ChooseMenu(fWindow,
			{"Edit", "Undo", NewestStep(fWindow, "Undo")});
	}

	::testing::AssertionResult Redo(bool fromTheMenu)
	{
		if (!fromTheMenu)
			return fJourney->Press('z', Journey::kCtrl | Journey::kShift);
		return fJourney->ChooseMenu(fWindow,
			{"Edit", "Redo", NewestStep(fWindow, "Redo")});
	}

	// Runs each command, checks that it changed the tree, undoes and redoes
	// it from the keys and from the menu, and leaves the document as it was.
	void CheckEach(const std::vector<Command>& commands)
	{
		Journey& user = *fJourney;
		for (const Command& command : commands) {
			const std::string name = name_of(command);
			SCOPED_TRACE(name);
			Prepare(command.selected);
			const std::vector<uint8_t> before = TreeArchive(fWindow);
			ASSERT_TRUE(command.key != 0
				? user.Press(command.key, Journey::kCtrl | command.held)
				: user.ChooseMenu(fWindow, command.path));
			const std::vector<uint8_t> after = TreeArchive(fWindow);
			if (before == after) {
				ADD_FAILURE() << name << " changed nothing";
				continue;
			}
			for (bool fromTheMenu : {false, true}) {
				ASSERT_TRUE(Undo(fromTheMenu));
				EXPECT_TRUE(TreeArchive(fWindow) == before)
					<< name << ": Undo " << (fromTheMenu ? "from the menu" : "by Ctrl+Z")
					<< " gives another tree than before";
				ASSERT_TRUE(Redo(fromTheMenu));
				EXPECT_TRUE(TreeArchive(fWindow) == after)
					<< name << ": Redo " << (fromTheMenu ? "from the menu" : "by Ctrl+Shift+Z")
					<< " gives another tree than after";
			}
			ASSERT_TRUE(Undo(false));
			ASSERT_TRUE(TreeArchive(fWindow) == before) << name;
		}
	}

	BWindow* fWindow = nullptr;
};


TEST_F(UndoJourneyTest, EditMenu)
{
	CheckEach({
		{{"Edit", "Cut"}, kRectangle},
		{{"Edit", "Cut"}, kAllObjects, 'x'},
		{{"Edit", "Paste"}, kRectangle},
		{{"Edit", "Paste"}, kNoObject, 'v'},
		{{"Edit", "Paste In place"}, kImage},
		{{"Edit", "Paste In place"}, kNoObject, 'v', Journey::kShift},
	});
}


TEST_F(UndoJourneyTest, ObjectMenu)
{
	std::vector<Command> commands = {
		{{"Object", "Duplicate"}, kAllObjects},
		{{"Object", "Delete"}, kRectangle},
		{{"Object", "Delete"}, kAllObjects},
		{{"Object", "Lock"}, kRectangle},
		{{"Object", "Flatten"}, kRectangle},
	};
	for (const char* align : {"Align Left", "Align Right", "Align Top",
			"Align Bottom", "Center Horizontal", "Center Vertical", "Center All",
			"Enlarge Horizontal", "Enlarge Vertical", "Enlarge All",
			"Pack Horizontal", "Pack Vertical"}) {
		commands.push_back({{"Object", "Alignment", align}, kAllObjects});
	}
	for (int32 mode = 1; mode < 19; mode++) {
		commands.push_back({{"Object", "Composite Method",
			QVMerge::composition_label[QVMerge::FromEarlier(mode)]}, kRectangle});
	}
	CheckEach(commands);
}


TEST_F(UndoJourneyTest, LayerMenu)
{
	std::vector<Command> commands = {
		{{"Layer", "New"}, kNoObject},
		{{"Layer", "Duplicate"}, kNoObject},
		{{"Layer", "Delete"}, kNoObject},
	};
	for (const char* flatten : {"All", "Visible", "Current", "Up", "Down",
			"To Top", "To Bottom"})
		commands.push_back({{"Layer", "Flatten", flatten}, kNoObject});
	for (const char* merge : {"All", "Visible", "Up", "Down", "To Top",
			"To Bottom"})
		commands.push_back({{"Layer", "Merge", merge}, kNoObject});
	for (int32 mode = 1; mode < 19; mode++) {
		commands.push_back({{"Layer", "Composite Method",
			QVMerge::composition_label[QVMerge::FromEarlier(mode)]}, kNoObject});
	}
	CheckEach(commands);
}



// The merges on a frame where the objects have no keys (a frame inserted
// before them moves their keys on): Undo gives the layers back as they
// were, without keys of visibility that the merge never made.
TEST_F(UndoJourneyTest, MergesOnAFrameWithoutKeys)
{
	ASSERT_TRUE(fJourney->ChooseMenu(fWindow, {"Animation", "Insert Frame"}));
	ASSERT_EQ(2, fJourney->Read(fWindow, [] {
		return DocumentAt(0)->EnvelopManager()->MaxFrame();
	}));
	CheckEach({
		{{"Image", "Merge Image"}, kNoObject},
		{{"Layer", "Merge", "All"}, kNoObject},
		{{"Layer", "Merge", "Visible"}, kNoObject},
	});
}
