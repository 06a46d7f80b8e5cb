// The export window and its Save panel, on a virtual X server with a
// window manager, which decides the stacking and the focus: File ▸ Export
// opens the window in front of the document with the keys, and its Save
// As… opens the Save panel in front of both with the keys, so that a name
// typed at once reaches the panel (the panels opened behind the document,
// and the name typed was lost).
#include "EditorXJourney.h"

#include <filesystem>
#include <string>

#include "FindDirectory.h"
#include "Path.h"
#include "PathMapping.h"
#include "QVExportWindows.h"
#include "TextControl.h"


namespace {

class ExportStackingJourneyTest : public EditorXJourney {
protected:
	// The program as its start makes it, with its export windows.
	void Prepare() override
	{
		EditorXJourney::Prepare();
		QVExportInstall::Install();
	}
};

} // namespace


// File ▸ Export ▸ GIF opens its window in front of the document with the
// keys; its Save As… opens the Save panel in front of both with the keys,
// so the name typed goes into the panel, and Enter writes the picture.
TEST_F(ExportStackingJourneyTest, TheExportWindowsSavePanelTakesTheTypedName)
{
	Journey& user = *fJourney;
	BWindow* window = NewDocument();
	ASSERT_NE(nullptr, window);

	ASSERT_TRUE(user.ChooseMenu(window, {"File", "Export", "GIF"}));
	BWindow* exporter = user.Window("Export to GIF Image");
	ASSERT_NE(nullptr, exporter);
	ASSERT_TRUE(InFrontWithTheKeys(exporter, window, "the export window over the document"));

	ASSERT_TRUE(ClickGadget(exporter,
		[](QVControl* gadget) { return Labelled(gadget, "Save As\xE2\x80\xA6"); },
		"Save As button"));
	BWindow* save = user.Window("Save");
	ASSERT_NE(nullptr, save);
	ASSERT_TRUE(InFrontWithTheKeys(save, exporter, "the Save panel over the export window"));
	EXPECT_GT(Place(save), Place(window));

	// The name typed over the one offered.
	ASSERT_TRUE(user.Press('a', Journey::kCtrl));
	ASSERT_TRUE(user.Type("drawing.gif"));
	auto* name = dynamic_cast<BTextControl*>(user.View(save, "text view"));
	ASSERT_NE(nullptr, name);
	EXPECT_EQ("drawing.gif", user.Read(save, [&] { return std::string(name->Text()); }))
		<< "the keys did not reach the Save panel";
	ASSERT_TRUE(user.Press(B_ENTER));
	ASSERT_TRUE(user.WindowGone("Save"));
	// The panel opened on the user's folder.
	BPath home;
	ASSERT_EQ(B_OK, find_directory(B_USER_DIRECTORY, &home));
	const std::string written = PathMapping::ToReal(std::string(home.Path()) + "/drawing.gif");
	EXPECT_TRUE(user.WaitFor([&] {
		std::error_code error;
		return std::filesystem::file_size(written, error) > 6 && !error;
	}, "the picture written"));
}
