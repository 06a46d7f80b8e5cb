// Every item of the document window's menus chosen on a document holding
// every kind of object: each one changes the document (and Ctrl+Z gives it
// back), changes what the windows show, opens a window, or is disabled.
// The menus are swept in a few groups, so that they run side by side.
#include "SweepJourney.h"


// The off-screen renderer of the 3D object keeps allocations of its own
// for the process, which it never frees; they are not this program's leaks.
extern "C" const char*
__lsan_default_suppressions()
{
	return "leak:libOSMesa.so\n";
}

namespace {

const SweepExceptions kExceptions = {
	// Left alone.
	{
	{"File > New\xE2\x80\xA6", "checked by the New Document dialog's tests; "
		"the dialog's Create would start a second document"},
	{"File > Open\xE2\x80\xA6", "a file panel on the user's folders"},
	{"File > Close Document", "closes the document being swept"},
	{"File > Save", "writes the document to a file (an untitled one asks "
		"for a place in a file panel)"},
	{"File > Save As\xE2\x80\xA6", "a file panel on the user's folders"},
	{"File > Import", "file panels on the user's folders"},
	{"File > Export", "file panels on the user's folders"},
	{"File > Page Setup\xE2\x80\xA6", "the printer's dialogs"},
	{"File > Print\xE2\x80\xA6", "the printer's dialogs"},
	{"File > Quit", "ends the program"},
	{"Edit > Undo", "the sweep's own way back, checked after every change"},
	{"Animation > Play", "plays in a thread of its own against the clock, "
		"so what it shows depends on the moment; the animation journeys "
		"drive it"},
	{"Edit > Redo", "the sweep's way forward again, checked after every "
		"Undo"},
	{"View > Close View", "closes the window being swept"},
	{"Window > Help\xE2\x80\xA6", "starts the web browser"},
	{"Window > Vellumix Tips & Tricks Web Page\xE2\x80\xA6",
		"starts the web browser"},
	{"Window > Documents", "the swept window, already in front, is the "
		"only one listed"},
	},
	// Out of sight.
	{
	{"Animation > Stop", "the sweep leaves no playback running to stop"},
	{"Window > Tile", "with one document window Stack, Tile and Tile "
		"Vertical all give it the whole screen, and Stack, swept before, "
		"has done so already"},
	{"Window > Tile Vertical", "as Tile"},
	{"Edit > Copy Frame", "the copy is kept for Paste Frame and Replace "
		"Frame, which show it"},
	{"Edit > Replace Frame", "the frame copied is the current one, so its "
		"keys replace themselves"},
	},
	// Not undone.
	{
	{"Animation > Next Frame", "going to a frame shows the objects as they "
		"are there, and is no edit"},
	{"Animation > Previous Frame", "going to a frame is no edit"},
	{"Animation > First Frame", "going to a frame is no edit"},
	{"Animation > Last Frame", "going to a frame is no edit"},
	{"Image > View Mode > Stroke Preview", "the view mode changes how the "
		"view draws the document, not the document; the sweep chooses Full "
		"View again"},
	{"Image > View Mode > Shape Preview", "as Stroke Preview"},
	},
	// Undone in part yet.
	{},
	// Known to do nothing yet.
	{},
	// Chosen first.
	{
	{"Animation > First Frame", {{"Animation", "Next Frame"}}},
	// Where the sweep stands every envelope has its key already and none a
	// second one to delete; the first frame, which the frame inserted in
	// the sample left without keys, gets them.
	{"Animation > Add Keys To Frame", {{"Animation", "First Frame"}}},
	{"Animation > Delete Keys From Frame", {{"Animation", "First Frame"},
		{"Animation", "Add Keys To Frame"}}},
	{"Animation > Expand All Layers", {{"Animation", "Minimize All Layers"}}},
	{"Animation > Minimize All Layers", {{"Animation", "Expand All Layers"}}},
	{"Animation > Expand All Objects", {{"Animation", "Expand All Layers"},
		{"Animation", "Minimize All Objects"}}},
	{"Animation > Minimize All Objects", {{"Animation", "Expand All Layers"},
		{"Animation", "Expand All Objects"}}},
	{"Animation > Expand Selected Objects", {{"Animation", "Expand All Layers"},
		{"Animation", "Minimize All Objects"}}},
	{"Animation > Minimize Unselected Objects", {{"Animation",
		"Expand All Layers"}, {"Animation", "Expand All Objects"}}},
	{"View > Color Mode > RGB", {{"View", "Color Mode", "Web-safe"}}},
	},
};

} // namespace


class MenuSweep : public SweepJourney {
protected:
	// The alignment items act on several objects, the items of the bitmap
	// selection on one (the crop on the image, which it can crop), the
	// others on the middle layer's rectangle. Expand Selected Objects has
	// the middle layer's image selected too: the rectangle's row lies
	// below the rows the Animation window shows, the image's row among
	// them.
	static Selected SelectionFor(const std::vector<std::string>& path)
	{
		if (path.size() >= 2 && path[0] == "Object" && path[1] == "Alignment")
			return kAllObjects;
		if (NameOf(path) == "Animation > Expand Selected Objects")
			return kAllObjects;
		static const std::set<std::string> kOnArea = {
			"Image > Crop To Selection > Bitmap", "Selection > Deselect Area",
			"Selection > Inverse Selection", "Selection > Feather\xE2\x80\xA6"};
		if (NameOf(path) == "Object > Crop to Bitmap Selection")
			return kImageArea;
		return kOnArea.count(NameOf(path)) > 0 ? kArea : kRectangle;
	}

	void Sweep(const std::vector<std::string>& titles,
		const std::string& part = "", bool only = false)
	{
		SweepMenus(titles, kExceptions, SelectionFor, part, only);
	}
};

// One suite per group, so that CTest runs the groups side by side.
class FileEditSweep : public MenuSweep {};
class ImageSweep : public MenuSweep {};
class LayerSweep : public MenuSweep {};
class LayerCompositeSweep : public MenuSweep {};
class ObjectSweep : public MenuSweep {};
class ObjectCompositeSweep : public MenuSweep {};
class SelectionAnimationSweep : public MenuSweep {};
class ViewWindowSweep : public MenuSweep {};


TEST_F(FileEditSweep, EveryItemDoesSomething)
{
	// A menu added to the bar must join a group below.
	EXPECT_EQ(std::vector<std::string>({"File", "Edit", "Image", "Layer",
		"Object", "Selection", "Animation", "View", "Window"}), Titles());
	Sweep({"File", "Edit"});
}


TEST_F(ImageSweep, EveryItemDoesSomething)
{
	Sweep({"Image"});
}


TEST_F(LayerSweep, EveryItemDoesSomething)
{
	Sweep({"Layer"}, "Layer > Composite Method", false);
}


TEST_F(LayerCompositeSweep, EveryItemDoesSomething)
{
	Sweep({"Layer"}, "Layer > Composite Method", true);
}


TEST_F(ObjectSweep, EveryItemDoesSomething)
{
	Sweep({"Object"}, "Object > Composite Method", false);
}


TEST_F(ObjectCompositeSweep, EveryItemDoesSomething)
{
	Sweep({"Object"}, "Object > Composite Method", true);
}


TEST_F(SelectionAnimationSweep, EveryItemDoesSomething)
{
	Sweep({"Selection", "Animation"});
}


TEST_F(ViewWindowSweep, EveryItemDoesSomething)
{
	Sweep({"View", "Window"});
}
