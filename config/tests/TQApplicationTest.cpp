// The configuration program in a window on the headless display: start-up
// from the settings file, the page list, the language list and the buttons
// with what they write and announce.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <fstream>
#include <tuple>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "AlertScript.h"
#include "AppDefs.h"
#include "ConfigEditors.h"
#include "Directory.h"
#include "Entry.h"
#include "EventInjector.h"
#include "FilePanelScript.h"
#include "InterfaceDefs.h"
#include "DrawnTexts.h"
#include "Journey.h"
#include "Menu.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "Messenger.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "QVCheckBox.h"
#include "QVColorField.h"
#include "QVContainer.h"
#include "QVCycle.h"
#include "QVListView.h"
#include "QVPreferences.h"
#include "QVPopFile.h"
#include "QVString.h"
#include "QVSymbol.h"
#include "QVPopFont.h"
#include "QVSpinBox.h"
#include "Roster.h"
#include "SettingsFile.h"
#include "TQApplication.h"
#include "TQListView.h"
#include "TQWindow.h"
#include "ToolkitTestRoot.h"

extern char** environ;

using namespace tessaline_config;

namespace {

const char* const kSettings = "/boot/home/config/settings/Tessaline_settings";

// The program's application, counting the requests to quit instead of
// quitting, so a test sees that OK asked for it.
class CountingApp : public TQApplication {
public:
	bool QuitRequested() override
	{
		quitRequests++;
		return false;
	}

	// Reports of other programs are kept; everything else is the program's.
	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'RDY!' && message->what != 'SIZE') {
			TQApplication::MessageReceived(message);
			return;
		}
		std::lock_guard<std::mutex> guard(fReportLock);
		fReports.push_back(*message);
	}

	std::vector<BMessage> Reports()
	{
		std::lock_guard<std::mutex> guard(fReportLock);
		return fReports;
	}

	std::atomic<int> quitRequests{0};

private:
	std::mutex fReportLock;
	std::vector<BMessage> fReports;
};

class TQApplicationTest : public PlatformTest {
protected:
	// Files the program must find at start-up are written by the test's
	// Prepare before the application starts.
	virtual void Prepare() {}

	void SetUp() override
	{
		ASSERT_TRUE(fRoot.IsValid());
		Prepare();
		PlatformTest::SetUp();
		ASSERT_TRUE(WaitForCondition([this] { return ConfigApp()->Window() != nullptr; }));
		ASSERT_TRUE(SyncLooper(ConfigApp()));
		ASSERT_TRUE(SyncLooper(ConfigApp()->Window()));
	}

	BApplication* CreateApplication() override { return new CountingApp; }

	CountingApp* ConfigApp() const { return static_cast<CountingApp*>(App()); }
	TQWindow* Window() const { return ConfigApp()->Window(); }

	// Posts a command to the application and waits until it and all it
	// started have been handled.
	void Command(uint32 what)
	{
		ConfigApp()->PostMessage(what);
		ASSERT_TRUE(SyncLooper(ConfigApp()));
		ASSERT_TRUE(SyncLooper(Window()));
		ASSERT_TRUE(SyncLooper(ConfigApp()));
	}

	std::string Settings() const
	{
		std::ifstream in(fRoot.Real(kSettings), std::ios::binary);
		std::stringstream text;
		text << in.rdbuf();
		return text.str();
	}

	int Broadcasts() const
	{
		int count = 0;
		for (const roster_request& request : roster_recorded_requests()) {
			if (request.kind == "broadcast" && request.message.what == 'fAPL')
				count++;
		}
		return count;
	}

	ScratchRoot fRoot;
};

std::string Hidden()
{
	std::string pages;
	for (QVControl* page : {ch_pen, ch_background, ch_font, ch_dimen})
		pages += page->IsHidden() ? "h" : "s";
	return pages;
}

TEST_F(TQApplicationTest, StartsWithDefaultsWithoutFile)
{
	ASSERT_TRUE(Window()->Lock());
	EXPECT_EQ("shhh", Hidden());
	EXPECT_TRUE(_bubblehelp->Value());
	EXPECT_TRUE(_beos_size->Value());
	EXPECT_EQ(2000000.0f, _bubbletime->Value());
	EXPECT_EQ(30000.0f, _mousetime->Value());
	EXPECT_EQ(0, _llist->CurrentSelection());
	for (int32 pen = 0; pen < kEditedPens; pen++) {
		ASSERT_NE(nullptr, _colors[pen]);
		const qv_color expected = DefaultColor(pen);
		EXPECT_EQ(expected.R(), _colors[pen]->Color().R()) << pen;
		EXPECT_EQ(expected.B(), _colors[pen]->Color().B()) << pen;
	}
	EXPECT_EQ(nullptr, _colors[QV_PEN_NONE]);
	for (int32 pen = 0; pen < kBackgroundPens; pen++) {
		const char* path = _backgrounds[pen]->Text();
		EXPECT_TRUE(path == nullptr || path[0] == '\0') << pen;
	}
	Window()->Unlock();
	EXPECT_EQ("english", _language);
}

class StartFromFileTest : public TQApplicationTest {
protected:
	void Prepare() override
	{
		fRoot.MakeFolders(std::string(kCatalogsFolder) + "/francais");
		fRoot.MakeFolders(std::string(kCatalogsFolder) + "/english");
		fRoot.MakeFolders(std::string(kCatalogsFolder) + "/deutsch");
		fRoot.WriteFile(std::string(kCatalogsFolder) + "/notes", "a plain file");
		fRoot.WriteFile("/boot/home/low.tga", "picture");
		fRoot.WriteFile(kSettings,
			"BEOS = 0\nLANGUAGE = deutsch\nQV_PEN_SHINE = 1,2,3,4\n"
			"BUBBLEHELPTIME = 100\nQV_PEN_BG_LOW_BMP = /boot/home/low.tga\n"
			"QV_FONT_FIXED = DejaVu Sans Mono,Bold,12\n");
	}
};

TEST_F(StartFromFileTest, FillsEditorsAndListsLanguages)
{
	// The rows: "english" first, then the folder's other entries, plain
	// files too, in the order the folder gives them.
	std::vector<std::string> expected = {"english"};
	BDirectory folder(kCatalogsFolder);
	ASSERT_EQ(B_OK, folder.InitCheck());
	BEntry entry;
	while (folder.GetNextEntry(&entry, false) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		ASSERT_EQ(B_OK, entry.GetName(name));
		if (std::string(name) != "english")
			expected.push_back(name);
	}
	ASSERT_EQ(4u, expected.size());
	ASSERT_TRUE(Window()->Lock());
	EXPECT_EQ(expected, LanguageRows());
	EXPECT_FALSE(_beos_size->Value());
	EXPECT_EQ(1, _colors[QV_PEN_SHINE]->Color().R());
	EXPECT_EQ(4, _colors[QV_PEN_SHINE]->Color().A());
	EXPECT_EQ(500000.0f, _bubbletime->Value());
	EXPECT_STREQ("/boot/home/low.tga", _backgrounds[0]->Text());
	EXPECT_STREQ("~/low.tga", _backgrounds[0]->TextEntry()->Text());
	EXPECT_EQ("DejaVu Sans Mono Bold 12", QVPopFont::Description(*_fonts[QV_FONT_FIXED]->Value()));
	EXPECT_EQ(QVPopFont::Description(*be_plain_font),
		QVPopFont::Description(*_fonts[QV_FONT_NORMAL]->Value()));
	const int32 selected = _llist->CurrentSelection();
	ASSERT_GE(selected, 0);
	EXPECT_EQ("deutsch", LanguageRows()[size_t(selected)]);
	Window()->Unlock();
	EXPECT_EQ("deutsch", _language);

	// Revert brings back the file's values and writes nothing.
	ASSERT_TRUE(Window()->Lock());
	_colors[QV_PEN_SHINE]->SetColor(qv_color(9, 9, 9, 9), false, false);
	_beos_size->SetValue(true);
	BFont other(*be_plain_font);
	other.SetSize(31);
	_fonts[QV_FONT_FIXED]->SetValue(&other, false);
	_fonts[QV_FONT_LARGE]->SetValue(&other, false);
	Window()->Unlock();
	Command(kRevertMessage);
	ASSERT_TRUE(Window()->Lock());
	EXPECT_EQ(1, _colors[QV_PEN_SHINE]->Color().R());
	EXPECT_FALSE(_beos_size->Value());
	EXPECT_EQ("DejaVu Sans Mono Bold 12", QVPopFont::Description(*_fonts[QV_FONT_FIXED]->Value()));
	// A font the file does not name goes back to the toolkit's own default
	// for it, which is what the programs show.
	EXPECT_EQ(QVPopFont::Description(QVPreferences::DefaultFont(QV_FONT_LARGE)),
		QVPopFont::Description(*_fonts[QV_FONT_LARGE]->Value()));
	Window()->Unlock();
	EXPECT_EQ(0, Broadcasts());

	// Reset colors loads the built-in palette ("BeOS conform" is off) and
	// keeps the picture and font lines.
	Command(kResetColorsMessage);
	const std::string written = Settings();
	EXPECT_NE(std::string::npos, written.find("QV_PEN_BG_LOW_BMP = /boot/home/low.tga\n"));
	EXPECT_NE(std::string::npos, written.find("QV_PEN_BG_LOW = 188,188,188,255\n"));
	EXPECT_NE(std::string::npos, written.find("QV_PEN_SHINE = 255,255,255,255\n"));
	EXPECT_NE(std::string::npos, written.find("QV_FONT_FIXED = DejaVu Sans Mono,Bold,12\n"));
	EXPECT_NE(std::string::npos, written.find("LANGUAGE = deutsch\n"));
	EXPECT_EQ(1, Broadcasts());
}

TEST_F(TQApplicationTest, PageListShowsOnePage)
{
	ASSERT_TRUE(Window()->Lock());
	TQListView* pages = ConfigApp()->PageList();
	ASSERT_NE(nullptr, pages);
	EXPECT_EQ(-1, pages->CurrentSelection());
	ASSERT_EQ(4, pages->CountItems());
	for (int32 i = 0; i < 4; i++) {
		auto* row = static_cast<TQListView::TQListItem*>(pages->ItemAt(i));
		EXPECT_EQ(std::max<int32>(row->textHeight + 8, 24), row->Height()) << i;
		EXPECT_GT(row->textHeight, 0);
	}
	EXPECT_GE(pages->MinSize().x, 100);
	pages->Select(2, true);
	EXPECT_EQ("hhsh", Hidden());
	pages->Select(2, true);
	EXPECT_EQ("hhsh", Hidden());
	pages->Select(3, true);
	EXPECT_EQ("hhhs", Hidden());
	Window()->Unlock();
}

// The Fonts page holds one font field per toolkit font; what the fields
// hold is what Apply writes, one line per font in the toolkit's order.
TEST_F(TQApplicationTest, FontFieldsAreWrittenByApply)
{
	ASSERT_TRUE(Window()->Lock());
	for (int32 i = 0; i < kFonts; i++) {
		ASSERT_NE(nullptr, _fonts[i]) << i;
		EXPECT_EQ(ch_font, _fonts[i]->Parent()) << i;
	}
	BFont title;
	ASSERT_EQ(B_OK, title.SetFamilyAndStyle("DejaVu Sans", "Bold"));
	title.SetSize(9.5f);
	_fonts[QV_FONT_TITLE]->SetValue(&title, false);
	Window()->Unlock();
	Command(kApplyMessage);

	// The fonts not changed are written as the toolkit uses them by default,
	// not as five copies of the plain font.
	auto line = [](int32 font) {
		const BFont value = QVPreferences::DefaultFont(font);
		font_family family;
		font_style style;
		value.GetFamilyAndStyle(&family, &style);
		char text[sizeof family + sizeof style + 32];
		snprintf(text, sizeof text, "%s,%s,%g\n", family, style, double(value.Size()));
		return std::string(text);
	};
	const std::string written = Settings();
	const size_t lines = written.find("QV_FONT_");
	ASSERT_NE(std::string::npos, lines);
	EXPECT_EQ(std::string("QV_FONT_NORMAL = ") + line(QV_FONT_NORMAL) + "QV_FONT_FIXED = "
			+ line(QV_FONT_FIXED) + "QV_FONT_TITLE = DejaVu Sans,Bold,9.5\n" + "QV_FONT_SMALL = "
			+ line(QV_FONT_SMALL) + "QV_FONT_LARGE = " + line(QV_FONT_LARGE),
		written.substr(lines));
	EXPECT_NE(line(QV_FONT_NORMAL), line(QV_FONT_LARGE));
}

// The page area is sized with its hidden pages: choosing another page keeps
// the window's width and its smallest width.
TEST_F(TQApplicationTest, WindowKeepsItsWidthAcrossPages)
{
	auto widths = [this] {
		float minWidth, maxWidth, minHeight, maxHeight;
		Window()->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
		return std::make_pair(Window()->Frame().Width(), minWidth);
	};
	ASSERT_TRUE(Window()->Lock());
	const auto pens = widths();
	Window()->Unlock();
	for (int32 row : {1, 2, 3, 0}) {
		ASSERT_TRUE(Window()->Lock());
		ConfigApp()->PageList()->Select(row, true);
		Window()->Unlock();
		ASSERT_TRUE(SyncLooper(Window()));
		ASSERT_TRUE(Window()->Lock());
		const auto shown = widths();
		Window()->Unlock();
		EXPECT_EQ(pens.first, shown.first) << row;
		EXPECT_EQ(pens.second, shown.second) << row;
	}
}

TEST_F(TQApplicationTest, ApplyTwiceWritesAndAnnouncesTwice)
{
	ASSERT_TRUE(Window()->Lock());
	_colors[QV_PEN_SHINE]->SetColor(qv_color(255, 0, 0, 255), false, false);
	_bubbletime->SetValue(2000000.9f);
	Window()->Unlock();
	Command(kApplyMessage);
	const std::string first = Settings();
	EXPECT_NE(std::string::npos, first.find("QV_PEN_SHINE = 255,0,0,255\n"));
	EXPECT_NE(std::string::npos, first.find("BUBBLEHELPTIME = 2000000\n"));
	ASSERT_EQ(0, remove(fRoot.Real(kSettings).c_str()));
	Command(kApplyMessage);
	EXPECT_EQ(first, Settings());
	EXPECT_EQ(2, Broadcasts());
	EXPECT_EQ(0, ConfigApp()->quitRequests.load());
}

TEST_F(TQApplicationTest, EnterPressesOk)
{
	EventInjector input(Window());
	ASSERT_EQ(B_OK, input.PressKey(std::string(1, char(B_ENTER))));
	ASSERT_TRUE(input.Sync());
	ASSERT_TRUE(WaitForCondition([this] { return ConfigApp()->quitRequests.load() == 1; }));
	EXPECT_NE(std::string::npos, Settings().find("LOOK = BeOS\n"));
	EXPECT_EQ(1, Broadcasts());
}

// Font sizes stay within what keeps every window usable: a huge size in the
// file is read as 72 points, one picked in the picker is shown as 72 and
// written so, and "Default fonts" brings back the toolkit's own fonts,
// written and announced at once.
class HugeFontTest : public TQApplicationTest {
protected:
	void Prepare() override
	{
		fRoot.WriteFile(kSettings, "QV_FONT_NORMAL = DejaVu Sans,Book,3600\n"
			"QV_FONT_SMALL = DejaVu Sans,Book,1\n");
	}
};

TEST_F(HugeFontTest, SizesAreKeptUsableAndTheDefaultFontsComeBack)
{
	auto size = [this](int32 font) {
		EXPECT_TRUE(Window()->Lock());
		const float value = _fonts[font]->Value()->Size();
		Window()->Unlock();
		return value;
	};
	EXPECT_EQ(72.0f, size(QV_FONT_NORMAL));
	EXPECT_EQ(6.0f, size(QV_FONT_SMALL));

	// The picker's "OK" with 3600 points in the title font's field.
	ASSERT_TRUE(Window()->Lock());
	BFont huge(*_fonts[QV_FONT_TITLE]->Value());
	huge.SetSize(3600);
	_fonts[QV_FONT_TITLE]->SetValue(&huge, false);
	_fonts[QV_FONT_TITLE]->Invoke(nullptr);
	Window()->Unlock();
	ASSERT_TRUE(SyncLooper(ConfigApp()));
	ASSERT_TRUE(SyncLooper(Window()));
	EXPECT_EQ(72.0f, size(QV_FONT_TITLE));
	Command(kApplyMessage);
	const std::string written = Settings();
	const size_t title = written.find("QV_FONT_TITLE = ");
	ASSERT_NE(std::string::npos, title);
	EXPECT_EQ(",72\n", written.substr(written.find('\n', title) - 3, 4)) << written;

	Command(kDefaultFontsMessage);
	for (int32 font = 0; font < kFonts; font++) {
		ASSERT_TRUE(Window()->Lock());
		const bool same = *_fonts[font]->Value() == QVPreferences::DefaultFont(font);
		Window()->Unlock();
		EXPECT_TRUE(same) << font;
	}
	const BFont normal = QVPreferences::DefaultFont(QV_FONT_NORMAL);
	font_family family;
	font_style style;
	normal.GetFamilyAndStyle(&family, &style);
	char line[sizeof family + sizeof style + 32];
	snprintf(line, sizeof line, "QV_FONT_NORMAL = %s,%s,%g\n", family, style, double(normal.Size()));
	EXPECT_NE(std::string::npos, Settings().find(line)) << Settings();
	EXPECT_EQ(2, Broadcasts());
}

// The keys after a click in the page list, as a person uses them: the list
// has no use for Enter, so Enter presses OK; Tab leaves the list for the
// page's first gadget, and Shift+Tab comes back.
class KeysJourneyTest : public TQApplicationTest {
protected:
	void Prepare() override { fJourney = std::make_unique<Journey>(); }
	void TearDown() override
	{
		fJourney.reset();
		TQApplicationTest::TearDown();
	}
	std::unique_ptr<Journey> fJourney;
};

TEST_F(KeysJourneyTest, EnterAndTabReachPastThePageList)
{
	Journey& user = *fJourney;
	ASSERT_NE(nullptr, user.Window("Tessaline Config"));
	TQListView* pages = ConfigApp()->PageList();
	BView* view = user.Read(Window(), [&] { return static_cast<BView*>(pages->Container()); });
	ASSERT_NE(nullptr, view);
	const QVRect<int32> frame = user.Read(Window(), [&] { return pages->Frame(); });
	ASSERT_TRUE(user.Click(view, BPoint(frame.left + 20, frame.top + 30)));
	auto focus = [&] {
		return user.Read(Window(), [&] { return pages->Container()->QVFocus(); });
	};
	ASSERT_EQ(pages, focus());
	EXPECT_LE(0, user.Read(Window(), [&] { return pages->CurrentSelection(); }));

	// The focus lands on a gadget the user sees, not one of a hidden page.
	auto shown = [&](QVControl* gadget) {
		return user.Read(Window(), [&] {
			for (QVBase* g = gadget; g != nullptr; g = g->Parent()) {
				QVGroup* group = dynamic_cast<QVGroup*>(g);
				if (group != nullptr && group->IsHidden()) return false;
			}
			return gadget != nullptr;
		});
	};
	ASSERT_TRUE(user.Press(B_TAB));
	EXPECT_NE(pages, focus());
	EXPECT_TRUE(shown(focus()));
	ASSERT_TRUE(user.Press(B_TAB));
	EXPECT_TRUE(shown(focus()));
	ASSERT_TRUE(user.Press(B_TAB, Journey::kShift));
	ASSERT_TRUE(user.Press(B_TAB, Journey::kShift));
	EXPECT_EQ(pages, focus());

	ASSERT_TRUE(user.Press(B_ENTER));
	ASSERT_TRUE(user.WaitFor([this] { return ConfigApp()->quitRequests.load() == 1; },
		"OK's request to quit"));
}

// The Look pop-up opens on a click and stays open until a choice: a click
// on one of its labels chooses it and closes it.
TEST_F(KeysJourneyTest, TheLookPopUpOpensOnAClick)
{
	Journey& user = *fJourney;
	ASSERT_NE(nullptr, user.Window("Tessaline Config"));
	TQListView* pages = ConfigApp()->PageList();
	BView* view = user.Read(Window(), [&] { return static_cast<BView*>(pages->Container()); });
	ASSERT_NE(nullptr, view);
	const QVRect<int32> options = user.Read(Window(), [&] { return pages->ItemRect(3); });
	const QVPoint<int32> row = user.Read(Window(), [&] {
		return pages->ConvertToListView(QVPoint<int32>(options.left + 20, (options.top + options.bottom) / 2));
	});
	ASSERT_TRUE(user.Click(view, BPoint(row.x, row.y)));
	ASSERT_EQ("hhhs", user.Read(Window(), [] { return Hidden(); }));

	const QVRect<int32> look = user.Read(Window(), [] { return _look->Frame(); });
	const int32 before = user.Read(Window(), [] { return _look->CurrentSelection(); });
	ASSERT_TRUE(user.Click(view, BPoint(look.right - 8, (look.top + look.bottom) / 2)));
	BWindow* popUp = user.Window("QVCycle_CycleWindow");
	ASSERT_NE(nullptr, popUp);
	EXPECT_TRUE(user.Read(Window(), [] { return _look->PopUpOpen(); }));

	// The label after the current one, in the middle of its row of the list.
	const int32 next = (before + 1) % user.Read(Window(), [] { return _look->CountLabels(); });
	const BRect frame = user.Read(popUp, [&] { return popUp->Frame(); });
	const float rowHeight = (frame.Height() - 2) / user.Read(Window(), [] { return _look->CountLabels(); });
	ASSERT_TRUE(user.ClickAt(BPoint(frame.left + 10, frame.top + 1 + rowHeight * (next + 0.5f))));
	ASSERT_TRUE(user.WindowGone("QVCycle_CycleWindow"));
	EXPECT_EQ(next, user.Read(Window(), [] { return _look->CurrentSelection(); }));
}

// A write that fails (here the disk takes no more bytes) leaves the old file
// whole, shows an alert naming the file and the reason, still announces the
// change, and OK keeps the program running with the user's edits.
TEST_F(TQApplicationTest, FailedWriteKeepsOldFileAndProgram)
{
	fRoot.WriteFile(kSettings, "BEOS = 0\n");
	AlertScript alerts;
	alerts.Expect("File too large", 0);

	struct sigaction ignore = {}, old = {};
	ignore.sa_handler = SIG_IGN;
	sigaction(SIGXFSZ, &ignore, &old);
	rlimit limit = {}, previous = {};
	getrlimit(RLIMIT_FSIZE, &previous);
	limit.rlim_cur = 100;
	limit.rlim_max = previous.rlim_max;
	setrlimit(RLIMIT_FSIZE, &limit);
	Command(kOkMessage);
	setrlimit(RLIMIT_FSIZE, &previous);
	sigaction(SIGXFSZ, &old, nullptr);

	EXPECT_EQ("BEOS = 0\n", Settings());
	EXPECT_EQ(0, ConfigApp()->quitRequests.load());
	EXPECT_EQ(1, Broadcasts());
	ASSERT_EQ(1u, alerts.Shown().size());
	EXPECT_NE(std::string::npos, alerts.Shown()[0].find("/boot/home/config/settings/Tessaline_settings"));
}

TEST_F(TQApplicationTest, LanguageListNeverStaysEmpty)
{
	ASSERT_TRUE(Window()->Lock());
	_llist->Deselect(0, false);
	Window()->Unlock();
	Command(kLanguageMessage);
	ASSERT_TRUE(Window()->Lock());
	EXPECT_EQ(0, _llist->CurrentSelection());
	Window()->Unlock();
	EXPECT_EQ("english", _language);
}

// A second toolkit program in its own process on the test's bus: Apply
// writes a larger normal font, and the broadcast makes that program read
// the file again, which grows its window's smallest size.
class SettingsBusTest : public TQApplicationTest {
protected:
	void Prepare() override
	{
		fRoot.WriteFile(kSettings, "QV_FONT_NORMAL = DejaVu Sans,Book,10\n");
	}

	void SetUp() override
	{
		TQApplicationTest::SetUp();
		// The bus itself carries the broadcast here, not the recorder.
		roster_stop_recording();
	}

	void TearDown() override
	{
		if (fPeer > 0) {
			if (BMessenger(kPeerSignature, fPeer).SendMessage('BYE!') != B_OK)
				kill(fPeer, SIGKILL);
			int status;
			waitpid(fPeer, &status, 0);
		}
		TQApplicationTest::TearDown();
	}

	// Starts the peer on this test's bus and root; the environment is built
	// before the spawn.
	bool StartPeer()
	{
		std::vector<std::string> settings;
		for (char** e = environ; *e != nullptr; e++) {
			if (strncmp(*e, "VANDORAL_ROOT=", 14) != 0 && strncmp(*e, "VANDORAL_DISPLAY=", 17) != 0)
				settings.push_back(*e);
		}
		settings.push_back("VANDORAL_ROOT=" + fRoot.Path());
		settings.push_back("VANDORAL_DISPLAY=headless");
		std::vector<char*> envp;
		for (std::string& entry : settings)
			envp.push_back(&entry[0]);
		envp.push_back(nullptr);
		const char* argv[] = {SETTINGS_PEER_PATH, kPeerSignature,
			"application/x-vnd.TessalineConfig", nullptr};
		if (posix_spawn(&fPeer, SETTINGS_PEER_PATH, nullptr, nullptr, const_cast<char**>(argv),
				envp.data()) != 0) {
			fPeer = -1;
			return false;
		}
		return WaitForCondition([this] { return !Sizes('RDY!').empty(); });
	}

	std::vector<std::pair<float, float>> Sizes(uint32 what)
	{
		std::vector<std::pair<float, float>> sizes;
		for (const BMessage& report : ConfigApp()->Reports()) {
			float width = 0, height = 0;
			if (report.what == what && report.FindFloat("width", &width) == B_OK
				&& report.FindFloat("height", &height) == B_OK)
				sizes.emplace_back(width, height);
		}
		return sizes;
	}

	static constexpr const char* kPeerSignature = "application/x-vnd.Test-SettingsPeer";
	pid_t fPeer = -1;
};

TEST_F(SettingsBusTest, ApplyMakesAnotherProgramReadTheFileAgain)
{
	ASSERT_TRUE(StartPeer());
	const std::pair<float, float> before = Sizes('RDY!').front();
	EXPECT_GT(before.first, 0);

	ASSERT_TRUE(Window()->Lock());
	BFont larger(*_fonts[QV_FONT_NORMAL]->Value());
	larger.SetSize(30);
	_fonts[QV_FONT_NORMAL]->SetValue(&larger, false);
	Window()->Unlock();
	Command(kApplyMessage);
	EXPECT_NE(std::string::npos, Settings().find("QV_FONT_NORMAL = DejaVu Sans,Book,30\n"));

	ASSERT_TRUE(WaitForCondition([this] { return !Sizes('SIZE').empty(); }));
	const std::pair<float, float> after = Sizes('SIZE').front();
	EXPECT_GT(after.first, before.first);
	EXPECT_GT(after.second, before.second);
}

// A user's session: HOME and the XDG folders point into the test's folder
// and VANDORAL_ROOT is unset. The background picture is chosen through the
// file panel from the home folder's Pictures, and Apply writes the settings
// file into $XDG_CONFIG_HOME/vandoral, not into the home folder.
class UserFoldersTest : public TQApplicationTest {
protected:
	void Prepare() override
	{
		fBase = fRoot.Real("/user");
		for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "VANDORAL_ROOT"}) {
			const char* value = getenv(name);
			fSaved.emplace_back(name, value != nullptr ? value : "", value != nullptr);
		}
		std::filesystem::create_directories(fBase + "/home/Pictures");
		std::ofstream(fBase + "/home/Pictures/sky.png") << "a picture";
		setenv("HOME", (fBase + "/home").c_str(), 1);
		setenv("XDG_CONFIG_HOME", (fBase + "/config").c_str(), 1);
		setenv("XDG_DATA_HOME", (fBase + "/data").c_str(), 1);
		unsetenv("VANDORAL_ROOT");
		PathMapping::SetRootForTesting(nullptr);
	}

	void TearDown() override
	{
		TQApplicationTest::TearDown();
		for (const auto& [name, value, had] : fSaved) {
			if (had)
				setenv(name.c_str(), value.c_str(), 1);
			else
				unsetenv(name.c_str());
		}
	}

	std::string fBase;
	std::vector<std::tuple<std::string, std::string, bool>> fSaved;
};

TEST_F(UserFoldersTest, TheBackgroundPictureComesFromTheHomeFolder)
{
	FilePanelScript script;
	script.Open("/boot/home/Pictures", {"sky.png"});
	ASSERT_TRUE(Window()->Lock());
	BMessage button(QVPopFile::kButton);
	_backgrounds[QV_PEN_BG_LOW]->MessageReceived(&button);
	Window()->Unlock();
	ASSERT_TRUE(WaitForCondition([this] {
		bool chosen = false;
		if (Window()->Lock()) {
			const char* text = _backgrounds[QV_PEN_BG_LOW]->Text();
			chosen = text != nullptr && std::string(text) == "/boot/home/Pictures/sky.png";
			Window()->Unlock();
		}
		return chosen;
	}));
	Command(kApplyMessage);

	std::ifstream in(fBase + "/config/vandoral/settings/Tessaline_settings");
	std::stringstream written;
	written << in.rdbuf();
	EXPECT_NE(std::string::npos,
		written.str().find("QV_PEN_BG_LOW_BMP = /boot/home/Pictures/sky.png\n"))
		<< written.str();
	EXPECT_FALSE(std::filesystem::exists(fBase + "/home/config"));
	EXPECT_EQ(script.Shown(), std::vector<std::string>{"open /boot/home"});
	// The field shows the picture where it is on the disk.
	ASSERT_TRUE(Window()->Lock());
	EXPECT_STREQ("~/Pictures/sky.png", _backgrounds[QV_PEN_BG_LOW]->TextEntry()->Text());
	Window()->Unlock();
}

// The settings file's picture lines load whether they name the picture by
// the programs' name space ("/boot/home/…", as written before) or by its
// real path; either way the field shows it as "~/…" and Apply writes the
// line as it always has.
TEST_F(UserFoldersTest, AStoredPictureShowsAsTheUserKnowsItEitherWay)
{
	const std::string settings = fBase + "/config/vandoral/settings/Tessaline_settings";
	std::filesystem::create_directories(fBase + "/config/vandoral/settings");
	for (const std::string& stored : {std::string("/boot/home/Pictures/sky.png"),
			 fBase + "/home/Pictures/sky.png"}) {
		SCOPED_TRACE(stored);
		std::ofstream(settings) << "QV_PEN_BG_LOW_BMP = " << stored << "\n";
		Command(kRevertMessage);
		ASSERT_TRUE(Window()->Lock());
		EXPECT_STREQ("~/Pictures/sky.png", _backgrounds[QV_PEN_BG_LOW]->TextEntry()->Text());
		EXPECT_STREQ("/boot/home/Pictures/sky.png", _backgrounds[QV_PEN_BG_LOW]->Text());
		Window()->Unlock();
		Command(kApplyMessage);
		std::ifstream in(settings);
		std::stringstream written;
		written << in.rdbuf();
		EXPECT_NE(std::string::npos,
			written.str().find("QV_PEN_BG_LOW_BMP = /boot/home/Pictures/sky.png\n"))
			<< written.str();
	}
}

// The same user's background picture chosen as a person chooses it: the
// file panel that the button beside the field opens names the home folder
// as the user knows it ("~") and lists only what is in it, not the suite's
// settings folder that the programs' name space places there.
class PanelPathJourneyTest : public UserFoldersTest {
protected:
	void Prepare() override
	{
		UserFoldersTest::Prepare();
		// The settings folder exists, as after any earlier start.
		std::filesystem::create_directories(fBase + "/config/vandoral/settings");
		fJourney = std::make_unique<Journey>();
	}
	void TearDown() override
	{
		fJourney.reset();
		UserFoldersTest::TearDown();
	}
	DrawnTexts fDrawn;
	std::unique_ptr<Journey> fJourney;
};

TEST_F(PanelPathJourneyTest, TheFilePanelShowsTheRealHomeFolderAndOnlyWhatIsInIt)
{
	Journey& user = *fJourney;
	ASSERT_NE(nullptr, user.Window("Tessaline Config"));
	TQListView* pages = ConfigApp()->PageList();
	BView* view = user.Read(Window(), [&] { return static_cast<BView*>(pages->Container()); });
	ASSERT_NE(nullptr, view);
	// The Backgrounds page, by its row in the page list.
	const QVPoint<int32> row = user.Read(Window(), [&] {
		const QVRect<int32> backgrounds = pages->ItemRect(1);
		return pages->ConvertToListView(
			QVPoint<int32>(backgrounds.left + 20, (backgrounds.top + backgrounds.bottom) / 2));
	});
	ASSERT_TRUE(user.Click(view, BPoint(row.x, row.y)));
	ASSERT_EQ("hshh", user.Read(Window(), [] { return Hidden(); }));
	const QVRect<int32> button = user.Read(Window(), [] {
		return _backgrounds[QV_PEN_BG_LOW]->Button()->Frame();
	});
	std::vector<BWindow*> before = user.Stacking();
	ASSERT_TRUE(user.Click(view, BPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2)));
	BWindow* panel = nullptr;
	ASSERT_TRUE(user.WaitFor([&] {
		for (BWindow* window : user.Stacking())
			if (std::find(before.begin(), before.end(), window) == before.end())
				panel = window;
		return panel != nullptr;
	}, "the file panel"));
	const std::string title = user.Read(panel, [&] { return std::string(panel->Title()); });
	ASSERT_TRUE(DrawnTexts::Redraw(panel));

	EXPECT_TRUE(fDrawn.ShownWhole(title, "~"));
	EXPECT_TRUE(fDrawn.ShownWhole(title, "Pictures"));
	for (const DrawnTexts::Text& text : fDrawn.In(title)) {
		EXPECT_EQ(std::string::npos, text.text.find("/boot/home")) << text.text;
		EXPECT_NE("config", text.text);
	}
	// The path field and its menu of the folders above name real folders.
	BMenuField* field = user.Read(panel, [&] {
		return dynamic_cast<BMenuField*>(panel->FindView("DirMenuField"));
	});
	ASSERT_NE(nullptr, field);
	EXPECT_EQ("~", user.Read(panel, [&] { return std::string(field->MenuItem()->Label()); }));
	const std::vector<std::string> offered = user.Read(panel, [&] {
		std::vector<std::string> labels;
		BMenu* menu = field->Menu();
		for (int32 i = 0; menu != nullptr && i < menu->CountItems(); i++)
			labels.push_back(menu->ItemAt(i)->Label());
		return labels;
	});
	// Only the folders that hold the home folder on the disk, not the
	// suite's own tree that the name space places above it.
	std::vector<std::string> above = {"~"};
	for (std::string folder = fBase; folder.size() > 1; folder = folder.substr(0, folder.rfind('/')))
		above.push_back(folder);
	above.push_back("/");
	EXPECT_EQ(above, offered);
	for (const std::string& label : offered) {
		EXPECT_NE(0u, label.rfind("/boot", 0)) << label;
		EXPECT_EQ(std::string::npos, label.find("/boot/home")) << label;
	}

	ASSERT_TRUE(user.Press(B_ESCAPE));
	EXPECT_TRUE(user.WindowGone(title));
}

}  // namespace
