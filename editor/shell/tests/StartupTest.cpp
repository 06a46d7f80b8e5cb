// Start-up: the splash lines, files named or dropped while launching, the
// start-up action, a quit while starting, the help paths and the lines of
// an exception that reaches the entry point.
#include "ShellFixture.h"

#include "AlertScript.h"
#include "Entry.h"
#include "FilePanelScript.h"
#include "QVMessage.h"

namespace {

const char* const kEllipsis = " \u2026";

std::string
step(const char* text)
{
	return std::string(text) + kEllipsis;
}

} // namespace


TEST_F(ShellTest, SplashLinesComeInTheOrderOfTheStartUp)
{
	const std::vector<std::string> wanted = {step("Initializing font engine"),
		step("Loading preferences"), step("Loading tools"),
		step("Loading Bitmaps"), step("Loading Filter Manager"),
		"Filter Manager:", "Palettes:", step("Finishing Initialization"),
		step("Initializing toolbox"), step("Initializing layer window"),
		step("Initializing object window"),
		step("Initializing inspector window"),
		step("Initializing timing window"), step("Checking Mime Types")};
	// The shell's own lines keep their order; the tool set, the filter
	// manager and the palettes add theirs in between.
	const std::vector<std::string> shown = Statuses();
	size_t at = 0;
	for (const std::string& line : shown) {
		if (at < wanted.size() && line == wanted[at])
			at++;
	}
	EXPECT_EQ(wanted.size(), at) << "missing from " << at << ": "
		<< (at < wanted.size() ? wanted[at] : "");
	EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(),
		"Building tools: [Arc]\u2026"));

	// The five standard panels, the tool bar with one button per tool; the
	// splash closed; a new document made by the start-up action.
	QVAppDispatcher* dispatcher = Dispatcher();
	ASSERT_NE(nullptr, dispatcher);
	for (uint32 code : {'vxtp', 'vxLp', 'vxOp', 'vxFp', 'vxTp'}) {
		EXPECT_NE(nullptr, dispatcher->GetPanelPointer(code));
		EXPECT_FALSE(dispatcher->IsPanelHidden(code));
	}
	EXPECT_EQ(dispatcher->GetPanelPointer('vxTp'), timing_window);
	EXPECT_TRUE(WaitForCondition([] { return qv_splash_screen == nullptr; }));
	EXPECT_TRUE(WaitForCondition([] { return CountDocuments() == 1; }));
	EXPECT_EQ(std::vector<std::string>{"Untitled 1"}, DocumentNames());
	EXPECT_NE(nullptr, qv_toolstate->IconFor(3, 1, true));
	EXPECT_NE(nullptr, qv_filter_manager);
}


// A quit asked for while starting is refused; files named on the command
// line (an option skipped) and dropped on the program while it launches
// all go into one request.
class LaunchingTest : public ShellTest {
protected:
	void Prepare() override
	{
		fFirst = WritePicture("first.tga");
		fSecond = WritePicture("second.tga");
		fThird = WritePicture("third.tga");
		fFourth = WritePicture("fourth.tga");
	}

	void OnStatus(const char* text) override
	{
		if (std::string(text) != step("Loading preferences"))
			return;
		fQuitAnswer = be_app->QuitRequested() ? 1 : 0;
		std::string first = Real(fFirst), second = Real(fSecond);
		char* argv[] = {const_cast<char*>("Vellumix"),
			const_cast<char*>("-x"), &first[0], &second[0]};
		Vellumix()->ArgvReceived(4, argv);
		BMessage drop(B_REFS_RECEIVED);
		entry_ref ref;
		get_ref_for_path(fThird.c_str(), &ref);
		drop.AddRef("refs", &ref);
		get_ref_for_path(fFourth.c_str(), &ref);
		drop.AddRef("refs", &ref);
		Vellumix()->RefsReceived(&drop);
	}

	std::string fFirst, fSecond, fThird, fFourth;
	int fQuitAnswer = -1;
};


TEST_F(LaunchingTest, QuitIsRefusedAndFilesOpenInOneRequest)
{
	EXPECT_EQ(0, fQuitAnswer);
	EXPECT_NE(Statuses().end(), std::find(Statuses().begin(),
		Statuses().end(), step("Loading documents")));
	// Command-line order, then the dropped ones last first; no new
	// document since files opened.
	EXPECT_EQ((std::vector<std::string>{"first.tga", "second.tga",
		"fourth.tga", "third.tga"}), DocumentNames());
	SyncLooper(Dispatcher());
	EXPECT_EQ(4, CountDocuments());

	// After start-up a file named again goes straight to the dispatcher.
	std::string again = Real(fFirst);
	char* argv[] = {const_cast<char*>("Vellumix"), &again[0]};
	Vellumix()->ArgvReceived(2, argv);
	EXPECT_TRUE(WaitForCondition([] { return CountDocuments() == 5; }));
}


class UnreadableFilesTest : public ShellTest {
protected:
	void Prepare() override
	{
		std::filesystem::create_directories(Real("/boot/home"));
		std::ofstream(Real("/boot/home/broken.tga")) << "not a picture";
	}

	void OnStatus(const char* text) override
	{
		if (std::string(text) != step("Loading preferences"))
			return;
		fAlerts.Expect("broken.tga", 0);
		std::string path = Real("/boot/home/broken.tga");
		char* argv[] = {const_cast<char*>("Vellumix"), &path[0]};
		Vellumix()->ArgvReceived(2, argv);
	}

	AlertScript fAlerts;
};


TEST_F(UnreadableFilesTest, OnlyUnreadableFilesGiveTheStartUpAction)
{
	EXPECT_TRUE(WaitForCondition([] { return CountDocuments() == 1; }));
	EXPECT_EQ(std::vector<std::string>{"Untitled 1"}, DocumentNames());
}


class OpenPanelStartTest : public ShellTest {
protected:
	void Prepare() override
	{
		QVPrefSetting preferences;
		preferences.SetPrefStartup(QV_PREF_STARTUP_OPEN_PANEL);
		ASSERT_TRUE(preferences.Save());
		fPanels.Open("/boot/home", {"picture.tga"});
		WritePicture("picture.tga");
	}

	FilePanelScript fPanels;
};


TEST_F(OpenPanelStartTest, PreferenceOneShowsTheOpenPanel)
{
	EXPECT_TRUE(WaitForCondition([] { return CountDocuments() == 1; }));
	EXPECT_EQ(std::vector<std::string>{"picture.tga"}, DocumentNames());
	EXPECT_EQ(1u, fPanels.Shown().size());
}


TEST(VellumixHelp, PathsJoinWithOneSlash)
{
	EXPECT_EQ("/boot/apps/Vellumix/index.html",
		QVVellumix::HelpPath("/boot/apps/Vellumix", "index.html"));
	EXPECT_EQ("/boot/apps/Vellumix/index.html",
		QVVellumix::HelpPath("/boot/apps/Vellumix/", "index.html"));
	EXPECT_EQ("/index.html", QVVellumix::HelpPath("/", "index.html"));
}


TEST(VellumixExceptions, ThreeFormsEachWithTheSupportLine)
{
	// Reports of what went wrong go to standard error.
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	vellumix_report_exception("bad thing");
	vellumix_report_exception(long(-2147483647 - 1));
	vellumix_report_exception(long(42));
	vellumix_report_exception();
	EXPECT_EQ("", testing::internal::GetCapturedStdout());
	const std::string out = testing::internal::GetCapturedStderr();
	const std::string contact = "Please contact support@example.invalid\n";
	EXPECT_EQ("Vellumix:\nString Exception 'bad thing'.\n" + contact
		+ "Vellumix:\nException.\nError -2147483648 (0x80000000).\n" + contact
		+ "Vellumix:\nException.\nError         42 (0x0000002a).\n" + contact
		+ "Vellumix:\nGeneric Exception.\n" + contact, out);
}
