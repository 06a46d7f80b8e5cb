// A document of 200 by 100 pixels with its first user layer current, the
// recording dispatcher of the document tests, and the panel settings the
// floating panels keep; for the panels that edit layers. TreeHold keeps
// the layer tree locked, so that a panel's threads wait.
#ifndef LAYER_PANEL_FIXTURE_H
#define LAYER_PANEL_FIXTURE_H

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "DocumentFixture.h"
#include "Messenger.h"
#include "QVLayerDocument.h"
#include "QVPrefSetting.h"
#include "QVToolState.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"
#include "Window.h"

// Holds the layer-tree lock in a thread of its own until released, so
// that a panel's threads wait for it.
class TreeHold {
public:
	explicit TreeHold(QVLayer* root)
	{
		fThread = std::thread([this, root] {
			root->LockHirarchy();
			{
				std::unique_lock<std::mutex> hold(fLock);
				fHeld = true;
				fChanged.notify_all();
				fChanged.wait(hold, [this] { return fRelease; });
			}
			root->UnlockHirarchy();
		});
		std::unique_lock<std::mutex> hold(fLock);
		fChanged.wait(hold, [this] { return fHeld; });
	}
	~TreeHold() { Release(); }

	void Release()
	{
		{
			std::lock_guard<std::mutex> hold(fLock);
			fRelease = true;
			fChanged.notify_all();
		}
		if (fThread.joinable())
			fThread.join();
	}

private:
	std::thread fThread;
	std::mutex fLock;
	std::condition_variable fChanged;
	bool fHeld = false;
	bool fRelease = false;
};

class LayerPanelTest : public document_test::DocumentTest {
protected:
	void SetUp() override
	{
		DocumentTest::SetUp();
		delete qv_pref_settings;
		qv_pref_settings = new QVPrefSetting();
		fDocument = WhiteDocument(QVRect<int32>(0, 0, 199, 99), &fTools);
		fRoot = fDocument->ViewerLayer();
		fLayer = static_cast<QVUserLayer*>(fRoot->ChildAt(0));
		fRoot->SetCurrentUserLayer(fLayer);
	}

	void TearDown() override
	{
		delete fDocument;
		qv_toolstate = nullptr;
		delete qv_pref_settings;
		qv_pref_settings = nullptr;
		DocumentTest::TearDown();
	}

	// Posts to the window and waits until it has handled the message.
	static void Send(BWindow* window, uint32 what)
	{
		BMessage message(what);
		window->PostMessage(&message);
		EXPECT_TRUE(SyncLooper(window));
	}

	// Waits until the window that `messenger` reaches has quit and gone.
	static bool WaitGone(const BMessenger& messenger)
	{
		return WaitForCondition([&] { return !messenger.IsValid(); });
	}

	// Deletes the document in a thread of its own, which sets `closed` at
	// the end, and returns once the closing has quit the idle `panel`: its
	// loop has ended and its thread waits in the panel's destructor. The
	// panel's lock taken by another is not that: the panel's own thread
	// takes it for a message the display sends it, and the panel would then
	// be let go before the closing had it, end by itself and leave the
	// document's windows before the closing looked at them.
	std::thread CloseDocumentTaking(BWindow* panel, std::atomic<bool>& closed)
	{
		QVLayerDocument* document = fDocument;
		fDocument = nullptr;
		std::thread closer([&closed, document] {
			delete document;
			closed = true;
		});
		EXPECT_TRUE(WaitForCondition([&] { return LooperEnding(panel); }));
		return closer;
	}

	// Runs `body` under the window's lock.
	template <typename Body>
	static void Locked(BWindow* window, Body body)
	{
		ASSERT_TRUE(window->Lock());
		body();
		window->Unlock();
	}

	QVToolState fTools;
	QVLayerDocument* fDocument = nullptr;
	QVViewerLayer* fRoot = nullptr;
	QVUserLayer* fLayer = nullptr;
};

#endif
