// Floating panels on the headless display: a test panel with a content of
// a chosen size, and helpers that post to a panel and read it under its
// lock.
#ifndef PANEL_FIXTURE_H
#define PANEL_FIXTURE_H

#include <functional>

#include "AppDefs.h"
#include "PlatformTest.h"
#include "QVControl.h"
#include "QVGenericPanel.h"
#include "QVPrefSetting.h"
#include "QVScreen.h"

// A content control that tells when it goes.
class SizedContent : public QVControl {
public:
	SizedContent(int32 width, int32 height, bool* gone = nullptr)
		:
		QVControl(nullptr, 0),
		fGone(gone)
	{
		SetUserMinSize(QVPoint<int32>(width, height));
		SetUserMaxSize(QVPoint<int32>(width, height));
	}
	~SizedContent() override
	{
		if (fGone != nullptr)
			*fGone = true;
	}

private:
	bool* fGone;
};

class TestPanel : public QVGenericPanel {
public:
	TestPanel(qv_panel_position edge, bool mode = false, int32 mask = 255,
		bool hResizable = false, int32 offset = 100)
		:
		QVGenericPanel(offset, edge, "Test", B_NORMAL_WINDOW_FEEL, false,
			hResizable, false, mask, true),
		changes(0),
		lastChange(QV_PANEL_OPEN)
	{
		if (mode)
			SetMode(true);
		SetContentControl(new SizedContent(120, 80));
	}

	void StateChanged(qv_panel_state state, QVControl*) override
	{
		changes++;
		lastChange = state;
	}

	int32 changes;
	qv_panel_state lastChange;
};

class PanelTest : public PlatformTest {
protected:
	void SetUp() override
	{
		PlatformTest::SetUp();
		platform_set_modifiers(0);
		delete qv_pref_settings;
		qv_pref_settings = new QVPrefSetting();
		fScreen = QVScreen().Frame();
	}

	void TearDown() override
	{
		for (BWindow* window : fWindows) {
			if (window->Lock())
				window->Quit();
		}
		fWindows.clear();
		delete qv_pref_settings;
		qv_pref_settings = nullptr;
		platform_set_modifiers(0);
		PlatformTest::TearDown();
	}

	// Keeps the panel until the end of the test and shows it.
	template <typename T>
	T* Keep(T* panel, bool show = true)
	{
		fWindows.push_back(panel);
		if (show) {
			panel->Show();
			EXPECT_TRUE(SyncLooper(panel));
		}
		return panel;
	}

	// Runs `body` on the panel under its lock.
	static void Locked(BWindow* panel, const std::function<void()>& body)
	{
		ASSERT_TRUE(panel->Lock());
		body();
		panel->Unlock();
	}

	static void Send(BWindow* panel, BMessage message)
	{
		panel->PostMessage(&message);
		ASSERT_TRUE(SyncLooper(panel));
	}

	static void Send(BWindow* panel, uint32 what) { Send(panel, BMessage(what)); }

	static QVRect<int32> FrameOf(QVGenericPanel* panel)
	{
		QVRect<int32> frame;
		Locked(panel, [&] { frame = panel->IntegerFrame(); });
		return frame;
	}

	// Drags the panel so that its top-left corner goes to `to`.
	static void DragTo(QVGenericPanel* panel, QVPoint<int32> to)
	{
		Locked(panel, [&] {
			const QVRect<int32> frame = panel->IntegerFrame();
			panel->StartMove();
			panel->MoveBy(to - QVPoint<int32>(frame.left, frame.top));
			panel->EndMove();
		});
	}

	QVRect<int32> fScreen;
	std::vector<BWindow*> fWindows;
};

#endif
