// The document window's way out and in for pictures: the Export submenu of
// the image handlers with and without "pref_translators", the export
// started from one of its items, and the import panel.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <string>
#include <vector>

#include "FilePanel.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "PlatformTest.h"
#include "QVAppDocumentWindow.h"
#include "QVPrefSetting.h"
#include "QVRasterFilters.h"
#include "QVRasterIO.h"
#include "ShellFixture.h"
#include "Window.h"

namespace {

// Records which handlers asked for an export window, and declines.
class RecordingExports : public QVExportWindows {
public:
	bool ShowStill(QVRasterStillIO* io, const char*, QVDocument*, int32 viewer,
		QVMessage* params, const char* title, int32 flags) override
	{
		Record(io, viewer, params, title, flags);
		return false;
	}

	bool ShowAnim(QVRasterAnimIO* io, const char*, QVDocument*, int32 viewer,
		QVMessage* params, const char* title, int32 flags) override
	{
		Record(io, viewer, params, title, flags);
		return false;
	}

	bool CreateOptions(Options, QVRasterView&) override { return false; }

	// Adds to viewers but not to names, titles, flags or qualities, so after two handler windows
	// and the wizard, the wizard's view is viewers[2] while names still has two entries.
	bool ShowWizard(QVDocument* doc, int32 viewer) override
	{
		wizardDocument = doc;
		viewers.push_back(viewer);
		calls++;
		return false;
	}

	// Shared by both handler windows: one entry goes into each list per call, so the same index
	// describes one request throughout, with -1 for a missing quality. The message is owned from
	// here on even though the caller is told false, so it is read first and then deleted.
	void Record(QVRasterIO* io, int32 viewer, QVMessage* params,
		const char* title, int32 flags)
	{
		names.push_back(io->MenuName());
		titles.push_back(title);
		this->flags.push_back(flags);
		viewers.push_back(viewer);
		int32 quality = 0;
		qualities.push_back(params->FindInt32("jpeg_quality", &quality)
			? quality : -1);
		delete params;
		calls++;
	}

	std::vector<std::string> names;
	std::vector<std::string> titles;
	std::vector<int32> flags;
	std::vector<int32> viewers;
	std::vector<int32> qualities;
	// Raised last in each call, after the lists have grown. It can be read from another thread;
	// the lists cannot, so read them after SyncLooper.
	std::atomic<int32> calls{0};
	QVDocument* wizardDocument = nullptr;
};


// A null menu gives an empty list. Each item needs a label, because a std::string cannot be built
// from null.
std::vector<std::string>
Labels(BMenu* menu)
{
	std::vector<std::string> labels;
	for (int32 i = 0; menu != nullptr && i < menu->CountItems(); i++)
		labels.push_back(menu->ItemAt(i)->Label());
	return labels;
}


// Searches depth first and returns the first submenu whose item has exactly this label. An item
// without a submenu is passed over even when its label matches, and a null menu ends the search
// with null.
BMenu*
FindSubmenu(BMenu* menu, const char* label)
{
	for (int32 i = 0; menu != nullptr && i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		if (item->Submenu() == nullptr)
			continue;
		if (strcmp(item->Label(), label) == 0)
			return item->Submenu();
		if (BMenu* inner = FindSubmenu(item->Submenu(), label))
			return inner;
	}
	return nullptr;
}


class ExportMenuTest : public ShellTest {
protected:
	void SetUp() override
	{
		ShellTest::SetUp();
		ASSERT_TRUE(WaitForCondition([] { return CountDocuments() == 1; }));
		fDocument = DocumentAt(0);
		ASSERT_NE(nullptr, fDocument);
		fWindow = dynamic_cast<QVAppDocumentWindow*>(fDocument->ViewerAt(0));
		ASSERT_NE(nullptr, fWindow);
	}

	void TearDown() override
	{
		// The recorder is a local of a test body, so its registration has to go. Clearing it here
		// also covers a body that a failed ASSERT left early.
		QVRasterIO::SetExportWindows(nullptr);
		ShellTest::TearDown();
	}

	QVLayerDocument* fDocument = nullptr;
	QVAppDocumentWindow* fWindow = nullptr;
};

} // namespace


TEST_F(ExportMenuTest, ExportSubmenuListsTheHandlers)
{
	QVRasterFilters* registry = QVRasterFilters::Instantiate();
	ASSERT_NE(nullptr, registry);
	std::vector<std::string> internal;
	for (uint32 i = 0; i < registry->CountFilters(); i++) {
		if (registry->FilterAt(i)->IsInternal())
			internal.push_back(registry->FilterAt(i)->MenuName());
	}
	ASSERT_FALSE(internal.empty());
	// True when at least one filter is not internal. With 8 internal filters out of 10 the submenu
	// should have 9 items: the 8 in registry order, then one submenu for the translators, which is
	// dropped before the lists are compared.
	const bool translators = internal.size() < registry->CountFilters();

	ASSERT_TRUE(fWindow->Lock());
	BMenu* exports = FindSubmenu(fWindow->MainMenu(), "Export");
	ASSERT_NE(nullptr, exports);
	std::vector<std::string> labels = Labels(exports);
	if (translators)
		labels.pop_back();
	EXPECT_EQ(internal, labels);
	EXPECT_EQ(translators, FindSubmenu(exports, "BeOS Translators") != nullptr);
	BMenuItem* first = exports->ItemAt(0);
	int32 id = 0;
	EXPECT_EQ(B_OK, first->Message()->FindInt32("raster_io_id", &id));
	// Holds while the registry's first filter is an internal one, since the submenu starts with
	// those.
	EXPECT_EQ(registry->FilterAt(0)->Id(), uint32(id));
	int32 viewId = -1;
	EXPECT_EQ(B_OK, first->Message()->FindInt32("viewid", &viewId));
	EXPECT_EQ(fWindow->ViewID(), viewId);

	// With "pref_translators" only the platform's translators are listed,
	// straight in the submenu.
	ASSERT_NE(nullptr, qv_pref_settings);
	qv_pref_settings->SetPrefTranslatorsOnly(true);
	BMenu* only = fWindow->createExportMenu();
	// Put back before the checks below, because a failed ASSERT leaves the test at once and would
	// carry the setting on.
	qv_pref_settings->SetPrefTranslatorsOnly(false);
	fWindow->Unlock();
	ASSERT_NE(nullptr, only);
	EXPECT_EQ(int32(registry->CountFilters() - internal.size()),
		only->CountItems());
	EXPECT_EQ(nullptr, FindSubmenu(only, "BeOS Translators"));
	// This menu was never attached to the window, so the test has to delete it.
	delete only;
}


TEST_F(ExportMenuTest, ExportItemsOpenTheirHandlersWindow)
{
	RecordingExports exports;
	QVRasterIO::SetExportWindows(&exports);
	QVRasterFilters* registry = QVRasterFilters::Instantiate();
	uint32 jpeg = 0;
	uint32 anim = 0;
	for (uint32 i = 0; i < registry->CountFilters(); i++) {
		const char* name = registry->FilterAt(i)->MenuName();
		if (strcmp(name, "JPEG") == 0)
			jpeg = registry->FilterAt(i)->Id();
		if (strcmp(name, "Animated GIF") == 0)
			anim = registry->FilterAt(i)->Id();
	}
	ASSERT_NE(0u, jpeg);
	ASSERT_NE(0u, anim);
	// The settings the document keeps for the handler go to its window.
	QVMessage kept;
	kept.AddInt32("jpeg_quality", 33);
	fDocument->SetExportMessage("JPEG", &kept);

	BMessage command('vxEd');
	command.AddInt32("raster_io_id", int32(jpeg));
	fWindow->PostMessage(&command);
	BMessage animation('vxEd');
	animation.AddInt32("raster_io_id", int32(anim));
	animation.AddInt32("viewid", 0);
	fWindow->PostMessage(&animation);
	// Without a handler nothing opens.
	fWindow->PostMessage('vxEd');
	// The window takes its messages in order, so once this returns all three have been handled,
	// and a count of 2 also shows that the bare command opened nothing.
	ASSERT_TRUE(SyncLooper(fWindow));
	ASSERT_EQ(2, exports.calls.load());
	EXPECT_EQ("JPEG", exports.names[0]);
	EXPECT_EQ("Export to JPEG", exports.titles[0]);
	EXPECT_EQ(15, exports.flags[0]);
	EXPECT_EQ(33, exports.qualities[0]);
	// The JPEG command carried no "viewid", so the window must have supplied its own.
	EXPECT_EQ(fWindow->ViewID(), exports.viewers[0]);
	EXPECT_EQ("Animated GIF", exports.names[1]);
	EXPECT_EQ("Export to Animated GIF", exports.titles[1]);
	EXPECT_EQ(63, exports.flags[1]);
	// The wizard opens over the window's document and view.
	fWindow->PostMessage('exWz');
	ASSERT_TRUE(SyncLooper(fWindow));
	ASSERT_EQ(3, exports.calls.load());
	EXPECT_EQ(static_cast<QVDocument*>(fDocument), exports.wizardDocument);
	EXPECT_EQ(fWindow->ViewID(), exports.viewers[2]);
}


TEST_F(ExportMenuTest, ImportOpensThePanelTitledForItsKind)
{
	std::vector<std::string> titles;
	for (bool sequence : {false, true}) {
		BMessage command(sequence ? 'ImSq' : 'ImFl');
		command.AddBool("force_image_sequence", sequence);
		fWindow->PostMessage(&command);
		ASSERT_TRUE(SyncLooper(fWindow));
		BWindow* panel = nullptr;
		ASSERT_TRUE(WaitForCondition([&] {
			panel = FindWindowOf<BWindow>([](BWindow* window) {
				return window->Title() != nullptr
					&& strncmp(window->Title(), "Import Image", 12) == 0
					&& !window->IsHidden();
			});
			return panel != nullptr;
		}));
		ASSERT_TRUE(panel->Lock());
		titles.push_back(panel->Title());
		// Without hiding it, the second round could find this panel again, as "Import Image"
		// passes the same 12-character test as "Import Image Sequence".
		panel->Hide();
		panel->Unlock();
	}
	EXPECT_EQ((std::vector<std::string>{"Import Image", "Import Image Sequence"}),
		titles);
}
