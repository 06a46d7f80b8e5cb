// The quit: each changed document is asked about, a save through the save
// panel is waited for and a cancelled one asks again, Cancel stops the quit,
// the panels quit in the table's order, and the preferences with the gamma
// are saved.
#include "ShellFixture.h"

#include "AlertScript.h"
#include "FilePanelScript.h"
#include "QVGammaCorrection.h"

class QuitTest : public ShellTest {
protected:
	// Asks the program to quit through the bus and waits for the answer.
	bool Quit()
	{
		fQuitAtEnd = false;
		BMessage reply;
		const status_t status = BMessenger(kVellumixSignature).SendMessage(
			B_QUIT_REQUESTED, &reply);
		return status == B_OK;
	}

	// A second document, "kept", of 10 × 10 pixels.
	void AddKeptDocument()
	{
		BMessage message('vxCd');
		message.AddInt32("width", 10);
		message.AddInt32("height", 10);
		message.AddString("name", "kept");
		Dispatch(message);
	}
};


TEST_F(QuitTest, ChangedDocumentsAreAskedAndPanelsQuitInOrder)
{
	ASSERT_TRUE(WaitForCondition([] { return CountDocuments() == 1; }));
	AddKeptDocument();
	Dispatch('vxAp');
	DocumentAt(0)->SetModified(true);
	DocumentAt(1)->SetModified(true);

	AlertScript alerts;
	FilePanelScript panels;
	// The first: Save through the panel, which is cancelled: asked again,
	// then saved. The second: Don't Save.
	alerts.Expect("Save changes to \"Untitled 1\"?", 2);
	panels.Cancel();
	alerts.Expect("Save changes to \"Untitled 1\"?", 2);
	panels.Save("/boot/home", "first.vx");
	alerts.Expect("Save changes to \"kept\"?", 0);
	ASSERT_TRUE(Quit());
	ASSERT_TRUE(WaitForCondition([] { return qv_dispatcher == nullptr; },
		20000000));
	StopApplication();

	EXPECT_TRUE(std::filesystem::exists(Real("/boot/home/first.vx")));
	EXPECT_EQ(3u, alerts.Shown().size());
	EXPECT_EQ(2u, panels.Shown().size());
	EXPECT_EQ((std::vector<uint32>{'vxtp', 'vxLp', 'vxFp', 'vxOp', 'vxAp',
		'vxTp'}), QVStandInPanel::GoneCodes());
	EXPECT_TRUE(std::filesystem::exists(Real(
		"/boot/home/config/settings/Vandoral/Vellumix/vellumix_pref")));
	EXPECT_EQ(nullptr, qv_toolstate);
	EXPECT_EQ(nullptr, qv_pref_settings);
	EXPECT_EQ(nullptr, timing_window);
}


// Cancel at the second document: the first stays closed, the rest of the
// program stays as it was, and no panel has heard of the quit. Closing the
// last document afterwards brings the New Document dialog as any close does.
TEST_F(QuitTest, CancelStopsTheQuitAtTheDocumentAskedAbout)
{
	ASSERT_TRUE(WaitForCondition([] { return CountDocuments() == 1; }));
	AddKeptDocument();
	DocumentAt(0)->SetModified(true);
	QVLayerDocument* kept = DocumentAt(1);
	kept->SetModified(true);

	AlertScript alerts;
	alerts.Expect("Save changes to \"Untitled 1\"?", 0);
	alerts.Expect("Save changes to \"kept\"?", 1);
	ASSERT_TRUE(Quit());
	fQuitAtEnd = true;
	EXPECT_EQ(2u, alerts.Shown().size());
	QVAppDispatcher* dispatcher = Dispatcher();
	ASSERT_NE(nullptr, dispatcher);
	EXPECT_FALSE(dispatcher->IsQuitting());
	EXPECT_EQ(std::vector<std::string>{"kept"}, DocumentNames());
	EXPECT_TRUE(kept->IsModified());
	EXPECT_TRUE(QVStandInPanel::GoneCodes().empty());
	for (uint32 code : {'vxFp', 'vxOp', 'vxLp'}) {
		auto* panel = dynamic_cast<QVStandInPanel*>(
			dispatcher->GetPanelPointer(code));
		ASSERT_NE(nullptr, panel);
		EXPECT_EQ(0, panel->PrepareCount());
	}

	alerts.Expect("Save changes to \"kept\"?", 0);
	BMessage close('vxDd');
	close.AddPointer("document", kept);
	Dispatch(close);
	// The dialog's stand-in asks at once for the next new document.
	SyncLooper(Dispatcher());
	ASSERT_EQ(1, CountDocuments());
	EXPECT_NE("kept", DocumentNames()[0]);
}


TEST_F(QuitTest, GammaAndPreferencesAreSaved)
{
	QVMessage gamma(uint32(0));
	qv_gamma_correction.SaveToMessage(gamma);
	ASSERT_TRUE(Quit());
	ASSERT_TRUE(WaitForCondition([] { return qv_dispatcher == nullptr; }));
	StopApplication();
	QVPrefSetting saved;
	ASSERT_TRUE(saved.Load());
	EXPECT_FALSE(saved.PrefGamma()->IsEmpty());
	EXPECT_EQ(gamma.FlattenedSize(), saved.PrefGamma()->FlattenedSize());
}
