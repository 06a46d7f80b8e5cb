// A document of 200 by 100 pixels with its first user layer current, the
// recording dispatcher of the document tests, and the panel settings the
// floating panels keep; for the panels that edit layers.
#ifndef LAYER_PANEL_FIXTURE_H
#define LAYER_PANEL_FIXTURE_H

#include "DocumentFixture.h"
#include "Messenger.h"
#include "QVLayerDocument.h"
#include "QVPrefSetting.h"
#include "QVToolState.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"
#include "Window.h"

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
