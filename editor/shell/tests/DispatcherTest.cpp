// The dispatcher's documents: new documents and their frames, opening,
// saving through the save panel, closing with its questions, pointers to
// documents that are gone, and the missing icon strips.
#include "ShellFixture.h"

#include "AlertScript.h"
#include "Entry.h"
#include "FilePanel.h"
#include "FilePanelScript.h"
#include "HeadlessDisplay.h"
#include "QVMessage.h"
#include "QVToolState.h"
#include "Screen.h"

namespace {

BMessage
new_document(int32 width, int32 height, const char* name, bool white)
{
	BMessage message('vxCd');
	message.AddInt32("width", width);
	message.AddInt32("height", height);
	message.AddString("name", name);
	if (white) {
		qv_color color;
		color.SetRGBA(255, 255, 255, 255);
		message.AddData("color", 'QVRC', &color, sizeof(color));
	}
	return message;
}

BMessage
with_document(uint32 what, QVLayerDocument* document)
{
	BMessage message(what);
	message.AddPointer("document", document);
	return message;
}

} // namespace


TEST_F(ShellTest, NewDocumentFramesAreCentredOnTheOrigin)
{
	ASSERT_TRUE(WaitForCondition([] { return CountDocuments() == 1; }));
	Dispatch(new_document(5, 4, "odd", false));
	Dispatch(new_document(4, 5, "even", true));
	BMessage incomplete = new_document(8, 8, "no name", false);
	incomplete.RemoveName("name");
	Dispatch(incomplete);
	ASSERT_EQ((std::vector<std::string>{"Untitled 1", "odd", "even"}),
		DocumentNames());
	EXPECT_EQ(QVRect<int32>(-2, -2, 2, 1), DocumentAt(1)->Frame());
	EXPECT_EQ(QVRect<int32>(-2, -2, 1, 2), DocumentAt(2)->Frame());
	EXPECT_EQ(0u, DocumentAt(1)->BackgroundColor().ARGBPixel());
	EXPECT_EQ(0xffffffffu, DocumentAt(2)->BackgroundColor().ARGBPixel());
	EXPECT_EQ(QVRect<int32>(-320, -240, 319, 239), DocumentAt(0)->Frame());
}


TEST_F(ShellTest, FilesOpenInIndexOrderAndTwiceMakesTwoDocuments)
{
	ASSERT_TRUE(WaitForCondition([] { return CountDocuments() == 1; }));
	const std::string a = WritePicture("a.tga");
	const std::string b = WritePicture("b.tga");
	BMessage open('vxRo');
	entry_ref ref;
	for (const std::string& path : {b, a, b}) {
		ASSERT_EQ(B_OK, get_ref_for_path(path.c_str(), &ref));
		open.AddRef("refs", &ref);
	}
	Dispatch(open);
	EXPECT_EQ((std::vector<std::string>{"Untitled 1", "b.tga", "a.tga",
		"b.tga"}), DocumentNames());
	Dispatch('vxRo');
	EXPECT_EQ(4, CountDocuments());
}


TEST_F(ShellTest, SaveGoesThroughTheSavePanelThenWritesInPlace)
{
	ASSERT_TRUE(WaitForCondition([] { return CountDocuments() == 1; }));
	QVLayerDocument* document = DocumentAt(0);
	FilePanelScript panels;
	panels.Save("/boot/home", "drawing.vx");
	Dispatch(with_document('vxSd', document));
	// The save panel answers 'vxRs', which names and writes the document.
	// The request for the save panel, then the panel's answer.
	SyncLooper(Dispatcher());
	SyncLooper(Dispatcher());
	EXPECT_FALSE(Dispatcher()->IsSaveInProgress());
	EXPECT_TRUE(std::filesystem::exists(Real("/boot/home/drawing.vx")));
	EXPECT_STREQ("drawing.vx", document->Name());
	EXPECT_STREQ("/boot/home/drawing.vx", document->Path());
	ASSERT_EQ(1u, panels.Shown().size());

	// A document with a path is written at once; Save As asks again.
	std::filesystem::remove(Real("/boot/home/drawing.vx"));
	qv_document.store(document);
	Dispatch('vxSd');
	EXPECT_TRUE(std::filesystem::exists(Real("/boot/home/drawing.vx")));
	panels.Save("/boot/home", "copy.vx");
	Dispatch('vxAd');
	// The request for the save panel, then the panel's answer.
	SyncLooper(Dispatcher());
	SyncLooper(Dispatcher());
	EXPECT_FALSE(Dispatcher()->IsSaveInProgress());
	EXPECT_TRUE(std::filesystem::exists(Real("/boot/home/copy.vx")));
	EXPECT_EQ(2u, panels.Shown().size());
	qv_document.store(nullptr);
}


TEST_F(ShellTest, CancelFromTheSavePanelOnlyEndsTheSave)
{
	ASSERT_TRUE(WaitForCondition([] { return CountDocuments() == 1; }));
	QVLayerDocument* document = DocumentAt(0);
	document->SetModified(true);

	// "Save" on close: the save panel opens; cancelling it keeps the
	// document open and drops the pending close.
	AlertScript alerts;
	FilePanelScript panels;
	alerts.Expect("Save changes to \"Untitled 1\"?", 2);
	panels.Cancel();
	Dispatch(with_document('vxDd', document));
	// The request for the save panel, then the panel's answer.
	SyncLooper(Dispatcher());
	SyncLooper(Dispatcher());
	EXPECT_FALSE(Dispatcher()->IsSaveInProgress());
	EXPECT_EQ(1, CountDocuments());
	EXPECT_FALSE(document->CloseAfterSave());

	// With the dispatcher held, the panel's answers wait in its queue: a
	// cancel from the open panel leaves the waiting save alone, and a
	// second request for another document drops the first one's close.
	Dispatch(new_document(10, 10, "other", false));
	QVLayerDocument* other = DocumentAt(1);
	panels.Cancel();
	panels.Cancel();
	document->SetCloseAfterSave(true);
	ASSERT_TRUE(Dispatcher()->Lock());
	BMessage request('vxOs');
	request.AddString("docname", "Untitled 1.vx");
	request.AddPointer("document", document);
	Dispatcher()->MessageReceived(&request);
	EXPECT_TRUE(Dispatcher()->IsSaveInProgress());
	BMessage fromOpen(B_CANCEL);
	fromOpen.AddPointer("source", reinterpret_cast<void*>(0x1234));
	Dispatcher()->MessageReceived(&fromOpen);
	EXPECT_TRUE(Dispatcher()->IsSaveInProgress());
	EXPECT_TRUE(document->CloseAfterSave());
	other->SetCloseAfterSave(true);
	BMessage second('vxOs');
	second.AddPointer("document", other);
	Dispatcher()->MessageReceived(&second);
	EXPECT_FALSE(document->CloseAfterSave());
	EXPECT_TRUE(other->CloseAfterSave());
	Dispatcher()->Unlock();
	// The save panel's cancels end the save and the second one's close.
	SyncLooper(Dispatcher());
	EXPECT_FALSE(Dispatcher()->IsSaveInProgress());
	EXPECT_FALSE(other->CloseAfterSave());
	EXPECT_EQ(3u, panels.Shown().size());
	document->SetModified(false);
}


TEST_F(ShellTest, ClosingAsksAndTheLastDocumentBringsTheDialog)
{
	ASSERT_TRUE(WaitForCondition([] { return CountDocuments() == 1; }));
	QVLayerDocument* document = DocumentAt(0);
	document->SetModified(true);
	AlertScript alerts;
	alerts.Expect("Save changes to \"Untitled 1\"?", 1);
	Dispatch(with_document('vxDd', document));
	EXPECT_EQ(1, CountDocuments());

	QVStandInTimingWindow* timing = dynamic_cast<QVStandInTimingWindow*>(
		Dispatcher()->GetPanelPointer('vxTp'));
	ASSERT_NE(nullptr, timing);
	const int32 stops = timing->StopCount();
	alerts.Expect("Save changes to \"Untitled 1\"?", 0);
	Dispatch(with_document('vxDd', document));
	EXPECT_EQ(stops + 1, timing->StopCount());
	// The dialog's stand-in asks at once for the next new document.
	SyncLooper(Dispatcher());
	EXPECT_EQ(std::vector<std::string>{"Untitled 2"}, DocumentNames());
	// The layers and objects panels heard that no document is current.
	QVStandInPanel* layers = dynamic_cast<QVStandInPanel*>(
		Dispatcher()->GetPanelPointer('vxLp'));
	const std::vector<uint32> codes = layers->Received();
	EXPECT_NE(codes.end(), std::find(codes.begin(), codes.end(), 'noDc'));

	// A close for the document already gone does nothing at all.
	const size_t heard = layers->Received().size();
	Dispatch(with_document('vxDd', document));
	Dispatch(with_document('vxDv', document));
	EXPECT_EQ(1, CountDocuments());
	EXPECT_EQ(heard, layers->Received().size());
	EXPECT_EQ(2u, alerts.Shown().size());

	// While quitting, closing the last document brings no new one.
	Dispatcher()->PrepareToQuit();
	Dispatch(with_document('vxDd', DocumentAt(0)));
	EXPECT_EQ(0, CountDocuments());
}


class MissingStripsTest : public ShellTest {
protected:
	void Prepare() override
	{
		fEmpty = fFolder + "/app";
		std::filesystem::create_directories(fEmpty + "/lib");
		std::filesystem::copy_file(std::string(SHELL_APP_FOLDER)
			+ "/lib/Vellumix_tool_on.tga", fEmpty + "/lib/Vellumix_tool_on.tga");
		PathMapping::Mount(PathMapping::AppFolder(), fEmpty);
		fAlerts.Expect("Vellumix_tool_off.tga", 0);
		QVVellumix::SetExitHook([](int status) { sStatus = status; });
	}

	void TearDown() override
	{
		ShellTest::TearDown();
		QVVellumix::SetExitHook(nullptr);
	}

	static int sStatus;
	std::string fEmpty;
	AlertScript fAlerts;
};

int MissingStripsTest::sStatus = 0;


TEST_F(MissingStripsTest, AlertThenANonZeroExit)
{
	EXPECT_EQ(1, sStatus);
	EXPECT_EQ(nullptr, qv_toolstate);
	const std::vector<std::string> shown = fAlerts.Shown();
	ASSERT_EQ(1u, shown.size());
	// The alert wraps the text; the words are those of the message.
	std::string words = shown[0];
	std::replace(words.begin(), words.end(), '\n', ' ');
	EXPECT_EQ("Vellumix Error! The following files are missing or cannot be "
		"loaded: --> Vellumix_tool_off.tga  Please restore these files in "
		"the lib directory or reinstall Vellumix.", words);
}


// On a screen of scale 3 the tool bar's icons come from the strips drawn at
// three times the size: each cell of such a strip is a drawing of its own,
// finer than the small icon with each pixel made a 3 x 3 square.
class ScaleThreeStripsTest : public ShellTest {
protected:
	void Prepare() override
	{
		ASSERT_TRUE(Display::UseHeadless());
		fDisplay = static_cast<HeadlessDisplay*>(Display::Current());
		fDisplay->SetScale(3);
	}

	void TearDown() override
	{
		ShellTest::TearDown();
		if (fDisplay != nullptr)
			fDisplay->SetScale(1);
	}

	HeadlessDisplay* fDisplay = nullptr;
};


TEST_F(ScaleThreeStripsTest, TheToolIconsAreDrawnAtThreeTimesTheSize)
{
	ASSERT_EQ(3, BScreen().Scale());
	ASSERT_NE(nullptr, qv_toolstate);
	ASSERT_EQ(3, qv_toolstate->LargerIconScale());
	// The tool icons are cells of 23 x 23 pixels.
	const int32 side = 3 * 23;
	for (bool on : {false, true}) {
		int32 finer = 0;
		for (int32 cell = 0; cell < 16; cell++) {
			const auto* larger = static_cast<const uint32*>(
				qv_toolstate->LargerIcon(qv_toolstate->IconCell(cell, on), on));
			ASSERT_NE(nullptr, larger) << (on ? "on " : "off ") << cell;
			for (int32 y = 0; y < side; y += 3) {
				for (int32 x = 0; x < side; x += 3) {
					const uint32 corner = larger[y * side + x];
					for (int32 i = 1; i < 9; i++) {
						if (larger[(y + i / 3) * side + x + i % 3] != corner) {
							finer++;
							break;
						}
					}
				}
			}
		}
		EXPECT_GT(finer, 0) << (on ? "on" : "off")
			<< ": the icons are the small ones enlarged";
	}
}
