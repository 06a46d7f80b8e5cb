// The running editor in a fresh virtual root: the program's folder is the
// build's, with its pictures, add-ons and palettes; the application runs on
// the headless display and is quit through the bus at the end of each test.
#ifndef SHELL_FIXTURE_H
#define SHELL_FIXTURE_H

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Menu.h"
#include "MenuItem.h"
#include "MimeType.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "QVAppDispatcher.h"
#include "QVAppDocumentWindow.h"
#include "QVDocumentView.h"
#include "QVLayerDocument.h"
#include "QVPrefSetting.h"
#include "QVSplashWindow.h"
#include "QVStandInPanels.h"
#include "QVToolState.h"
#include "QVEnvelopManager.h"
#include "QVFilterManager.h"
#include "QVVellumix.h"
#include "VellumixGlobals.h"

class ShellTest : public PlatformTest {
public:
	static QVAppDispatcher* Dispatcher()
	{
		return dynamic_cast<QVAppDispatcher*>(qv_dispatcher);
	}

protected:
	void SetUp() override
	{
		char pattern[] = "/tmp/vellumix-shell-XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(pattern));
		fFolder = pattern;
		PathMapping::SetRootForTesting(fFolder.c_str());
		PathMapping::Mount(PathMapping::AppFolder(), SHELL_APP_FOLDER);
		QVStandInPanel::ForgetGoneCodes();
		Prepare();
		QVSplashWindow::SetStatusObserver([this](const char* text) {
			{
				std::lock_guard<std::mutex> hold(fStatusLock);
				fStatuses.push_back(text);
			}
			OnStatus(text);
		});
		PlatformTest::SetUp();
		if (fWaitForReady) {
			ASSERT_TRUE(WaitForReady());
		}
	}

	void TearDown() override
	{
		if (App() != nullptr && fQuitAtEnd) {
			BMessage reply;
			BMessenger(kVellumixSignature).SendMessage(B_QUIT_REQUESTED,
				&reply);
		}
		PlatformTest::TearDown();
		QVSplashWindow::SetStatusObserver(nullptr);
		PathMapping::SetRootForTesting(nullptr);
		std::filesystem::remove_all(fFolder);
	}

	BApplication* CreateApplication() override { return new QVVellumix(); }

	// What a test puts in the root before the editor starts.
	virtual void Prepare() {}
	// Called in the application's thread with each start-up status.
	virtual void OnStatus(const char*) {}

	bool WaitForReady()
	{
		return WaitForCondition([this] {
			QVVellumix* app = Vellumix();
			return app != nullptr && app->IsReady();
		}, 30000000);
	}

	QVVellumix* Vellumix() const { return dynamic_cast<QVVellumix*>(App()); }

	std::vector<std::string> Statuses()
	{
		std::lock_guard<std::mutex> hold(fStatusLock);
		return fStatuses;
	}

	// Names of the open documents, in the dispatcher's order.
	static std::vector<std::string> DocumentNames()
	{
		std::vector<std::string> names;
		QVAppDispatcher* dispatcher = Dispatcher();
		if (dispatcher == nullptr || !dispatcher->Lock())
			return names;
		QVList<QVDocument*>* documents = dispatcher->Documents();
		for (int32 i = 0; i < documents->CountItems(); i++) {
			QVLayerDocument* document
				= dynamic_cast<QVLayerDocument*>(documents->ItemAt(i));
			names.push_back(document != nullptr && document->Name() != nullptr
				? document->Name() : "");
		}
		dispatcher->Unlock();
		return names;
	}

	static int32 CountDocuments() { return int32(DocumentNames().size()); }

	static QVLayerDocument* DocumentAt(int32 index)
	{
		QVAppDispatcher* dispatcher = Dispatcher();
		if (dispatcher == nullptr || !dispatcher->Lock())
			return nullptr;
		QVLayerDocument* document = dynamic_cast<QVLayerDocument*>(
			dispatcher->Documents()->ItemAt(index));
		dispatcher->Unlock();
		return document;
	}

	// Posts to the dispatcher and waits until it has handled it.
	static void Dispatch(BMessage message)
	{
		QVAppDispatcher* dispatcher = Dispatcher();
		ASSERT_NE(nullptr, dispatcher);
		dispatcher->PostMessage(&message);
		ASSERT_TRUE(SyncLooper(dispatcher));
	}

	static void Dispatch(uint32 what) { Dispatch(BMessage(what)); }

	// A small picture file in the virtual home folder.
	std::string WritePicture(const std::string& name)
	{
		const std::string path = "/boot/home/" + name;
		const std::string real = Real(path);
		std::filesystem::create_directories(
			std::filesystem::path(real).parent_path());
		std::filesystem::copy_file(std::string(SHELL_APP_FOLDER)
			+ "/lib/Vellumix_tool_on.tga", real,
			std::filesystem::copy_options::overwrite_existing);
		return path;
	}

	std::string Real(const std::string& path) const
	{
		return PathMapping::ToReal(path);
	}

	std::string fFolder;
	bool fWaitForReady = true;
	bool fQuitAtEnd = true;
	std::mutex fStatusLock;
	std::vector<std::string> fStatuses;
};

// The item of that label in a menu or its submenus, or null.
inline BMenuItem*
find_menu_item(BMenu* menu, const char* label)
{
	for (int32 i = 0; menu != nullptr && i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		if (item->Label() != nullptr && strcmp(item->Label(), label) == 0)
			return item;
		if (BMenuItem* inner = find_menu_item(item->Submenu(), label))
			return inner;
	}
	return nullptr;
}

// The editor with its first document's window and canvas view at hand.
class DocumentWindowShellTest : public ShellTest {
protected:
	void SetUp() override
	{
		ShellTest::SetUp();
		ASSERT_TRUE(WaitForCondition([] { return CountDocuments() == 1; }));
		fDocument = DocumentAt(0);
		ASSERT_NE(nullptr, fDocument);
		fWindow = dynamic_cast<QVAppDocumentWindow*>(fDocument->ViewerAt(0));
		ASSERT_NE(nullptr, fWindow);
		fView = fWindow->DocumentView();
	}

	// Posts a command to the view and waits for it and for the zoom pop-up's
	// message it may send on.
	void ToView(uint32 what)
	{
		BMessage message(what);
		fWindow->PostMessage(&message, fView);
		ASSERT_TRUE(SyncLooper(fWindow));
		ASSERT_TRUE(SyncLooper(fWindow));
	}

	QVLayerDocument* fDocument = nullptr;
	QVAppDocumentWindow* fWindow = nullptr;
	QVDocumentView* fView = nullptr;
};

#endif
