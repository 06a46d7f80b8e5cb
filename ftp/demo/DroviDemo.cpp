// drovi-demo: the FTP client's widgets and reporting windows with sample
// content: the transfer status window driven by a fake transfer, a log of
// 10,000 lines, a prompt, a multi-column list of 1,000 rows, a splitter
// between two lists and a tab view with two pages (the connection form's
// box, password entry and comment view).
//
// --fixed stops the fake transfer at a fixed state (and the pulse that
// would change it), so that the windows look the same every run. --report
// prints "ready" once every window is drawn and "answer: TEXT" for each
// prompt answer. --headless-dir DIR draws on the headless display, writes
// status.png and list.png of the status and list windows into DIR and ends.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "Application.h"
#include "BBorder.h"
#include "DemoSnapshot.h"
#include "Framer.h"
#include "LPBListView.h"
#include "ListItem.h"
#include "LogWindow.h"
#include "MultiList.h"
#include "MyTextView.h"
#include "OS.h"
#include "PasswordControl.h"
#include "PromptW.h"
#include "ScrollView.h"
#include "StatusWindow.h"
#include "TTabView.h"
#include "ViewHelpers.h"
#include "Window.h"

namespace {

const uint32 kPromptAnswer = 37;
const char* kListTitle = "Drovi list demo";

struct Options {
	bool fixed = false;
	bool report = false;
	std::string headlessDir;
};

Options gOptions;

void Report(const std::string& line)
{
	if (!gOptions.report)
		return;
	std::printf("%s\n", line.c_str());
	std::fflush(stdout);
}

int64 FixedClock() { return 1000; }

// The window with the splitter between a local and a host list; it also
// owns the prompt and takes its answers.
class SplitWindow : public BWindow {
public:
	SplitWindow() : BWindow(BRect(420, 60, 819, 359), "Drovi splitter demo", B_TITLED_WINDOW, 0)
	{
		Framer* split = new Framer(Bounds(), "split", B_FOLLOW_ALL_SIDES, 4, 5);
		AddChild(split);
		split->SetView1(MakeList("local", {"Applications", "apps.txt", "Archive", "boot.ini",
			"config", "Desktop", "docs", "home"}));
		split->SetView2(MakeList("host", {"bin", "etc", "incoming", "lib", "pub", "README",
			"robots.txt", "usr"}));
		split->SetRatio(0.5f);
	}

	~SplitWindow() override
	{
		for (BListItem* item : fItems)
			delete item;
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kPromptAnswer) {
			const char* text = "";
			message->FindString("prompt", &text);
			Report(std::string("answer: ") + text);
			return;
		}
		BWindow::MessageReceived(message);
	}

	bool QuitRequested() override
	{
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}

private:
	BView* MakeList(const char* name, const std::vector<const char*>& rows)
	{
		LPBListView* list = new LPBListView(BRect(0, 0, 100, 100), name,
			B_MULTIPLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES);
		for (const char* row : rows) {
			BStringItem* item = new BStringItem(row);
			fItems.push_back(item);
			list->AddItem(item);
		}
		return list;
	}

	std::vector<BListItem*> fItems;
};

class ListWindow : public BWindow {
public:
	ListWindow() : BWindow(BRect(40, 420, 539, 719), kListTitle, B_TITLED_WINDOW, B_NOT_RESIZABLE)
	{
		fDriver = new MultiListDriver(Bounds(), "transfers", 4, B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		AddChild(fDriver);
		const char* titles[] = {"File", "Size", "Host", "State"};
		for (int i = 0; i < 4; i++)
			fDriver->SetTitle(titles[i], i);
		fDriver->SetAlignment(1, B_ALIGN_RIGHT);
		fDriver->SetAlignment(3, B_ALIGN_CENTER);
		const char* states[] = {"Waiting", "Receiving", "Done", "Failed"};
		for (int row = 0; row < 1000; row++) {
			MultiListItem* item = new MultiListItem(4);
			char text[64];
			std::snprintf(text, sizeof(text), "file-%04d.tar.gz", (row * 7919) % 1000);
			item->SetText(text, 0);
			std::snprintf(text, sizeof(text), "%d KB", (row * 37) % 5000);
			item->SetText(text, 1);
			std::snprintf(text, sizeof(text), "mirror%d.example.org", row % 5);
			item->SetText(text, 2);
			item->SetText(states[row % 4], 3);
			fDriver->AddItem(item);
		}
		fDriver->SortIt();
		fDriver->Select(2);
		fDriver->SetStatusText("1000 files");
	}

	~ListWindow() override
	{
		DeleteAllRows(fDriver->List());
	}

private:
	MultiListDriver* fDriver;
};

class TabWindow : public BWindow {
public:
	TabWindow() : BWindow(BRect(860, 60, 1159, 319), "Drovi tabs demo", B_TITLED_WINDOW, 0)
	{
		TTabView* tabs = new TTabView(Bounds(), "tabs", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		AddChild(tabs);
		BView* site = new BView(Bounds(), "Site", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		site->SetViewColor(230, 230, 230);
		BView* comments = new BView(Bounds(), "Comments", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		comments->SetViewColor(230, 230, 230);
		tabs->AddChild(site);
		tabs->AddChild(comments, "Comments");
		comments->Hide();

		BBorder* box = new BBorder(site, BRect(5, 5, 280, 110), "connection", B_FOLLOW_NONE,
			"Connection");
		BTextControlPassword* password = new BTextControlPassword(BRect(5, 10, 260, 30),
			"password", "Password :", "secret", 80, B_FOLLOW_LEFT_RIGHT);
		box->ContentView()->AddChild(password);
		MyTextView* text = new MyTextView(BRect(5, 5, 280, 200), "comments",
			BRect(2, 2, 270, 190));
		comments->AddChild(text);
		text->SetText("An FTP site to have fun with :) Be, BeOS and x86 inside!");
		text->CheckAll();
	}
};

class DemoApplication : public BApplication {
public:
	DemoApplication() : BApplication("application/x-vnd.Vandoral-DroviDemo"), fStop(false) {}

	void ReadyToRun() override
	{
		fSplit = new SplitWindow();
		fSplit->Show();
		fStatus = new StatusWindow(fSplit);
		fStatus->MoveTo(40, 60);
		fList = new ListWindow();
		fList->Show();
		LogWindow* log = new LogWindow(BRect(40, 240, 390, 400), "FTP Log: demo", fSplit);
		for (int i = 0; i < 10000; i++) {
			char line[64];
			std::snprintf(line, sizeof(line), "226 Transfer %d complete.", i);
			log->AddLine(line);
		}
		log->Show();
		(new TabWindow())->Show();
		if (gOptions.fixed || !gOptions.headlessDir.empty()) {
			ShowFixedTransfer();
		} else {
			fStatus->Show();
			fTransfer = spawn_thread(FakeTransfer, "FakeTransfer", B_NORMAL_PRIORITY, this);
			resume_thread(fTransfer);
		}
		PromptW* prompt = new PromptW(fSplit, "Change host directory...", "Directory :",
			"hostdir", kPromptAnswer, nullptr);
		prompt->Show();
		// Everything shown so far is drawn once each window has handled
		// what was posted to it; then the demo is ready.
		for (BWindow* window : {static_cast<BWindow*>(fSplit), static_cast<BWindow*>(fStatus),
				 static_cast<BWindow*>(fList)}) {
			if (window->Lock()) {
				window->UpdateIfNeeded();
				window->Unlock();
			}
		}
		Report("ready");
		if (!gOptions.headlessDir.empty()) {
			WriteSnapshot(fStatus, "status.png");
			WriteSnapshot(fList, "list.png");
			PostMessage(B_QUIT_REQUESTED);
		}
	}

	bool QuitRequested() override
	{
		fStop = true;
		if (fTransfer >= 0) {
			status_t result;
			wait_for_thread(fTransfer, &result);
			fTransfer = -1;
		}
		return BApplication::QuitRequested();
	}

private:
	// The state of the status window that the smoke test compares: the
	// second file of three, 600 of 1500 KB after 4 seconds.
	void ShowFixedTransfer()
	{
		fStatus->SetClock(FixedClock);
		if (fStatus->Lock()) {
			fStatus->SetPulseRate(0);
			fStatus->Unlock();
		}
		fStatus->SetTypeOperation("DOWNLOADING...");
		fStatus->SetNbFile(1, 3);
		fStatus->SetNbFile(2, 3);
		fStatus->SetNameFichier("archive.tar.gz");
		fStatus->SetMax(1500000);
		fStatus->SetNbOctet(600000);
		fStatus->Update();
		fStatus->Show();
	}

	static int32 FakeTransfer(void* data)
	{
		DemoApplication* app = static_cast<DemoApplication*>(data);
		StatusWindow* status = app->fStatus;
		const int files = 3;
		while (!app->fStop) {
			for (int n = 1; n <= files && !app->fStop; n++) {
				char name[64];
				std::snprintf(name, sizeof(name), "archive-%d.tar.gz", n);
				status->SetTypeOperation("DOWNLOADING...");
				status->SetNbFile(n, files);
				status->SetNameFichier(name);
				const int64 size = 4000000;
				status->SetMax(size);
				for (int64 done = 0; done < size && !app->fStop; done += 8192) {
					status->SetNbOctet(8192);
					snooze(2000);
				}
			}
		}
		return 0;
	}

	void WriteSnapshot(BWindow* window, const char* name)
	{
		std::string path = gOptions.headlessDir + "/" + name;
		if (!window->Lock())
			return;
		window->UpdateIfNeeded();
		if (!demo_snapshot::WritePng(window->_BackingStore(), path))
			std::fprintf(stderr, "drovi-demo: cannot write %s\n", path.c_str());
		window->Unlock();
	}

	SplitWindow* fSplit = nullptr;
	StatusWindow* fStatus = nullptr;
	ListWindow* fList = nullptr;
	thread_id fTransfer = -1;
	std::atomic<bool> fStop;
};

bool ParseOptions(int argc, char** argv)
{
	for (int i = 1; i < argc; i++) {
		std::string arg = argv[i];
		if (arg == "--report")
			gOptions.report = true;
		else if (arg == "--fixed")
			gOptions.fixed = true;
		else if (arg == "--headless-dir" && i + 1 < argc)
			gOptions.headlessDir = argv[++i];
		else
			return false;
	}
	return true;
}

}  // namespace

int main(int argc, char** argv)
{
	if (!ParseOptions(argc, argv)) {
		std::fprintf(stderr, "usage: drovi-demo [--fixed] [--report] [--headless-dir DIR]\n");
		return 2;
	}
	if (!gOptions.headlessDir.empty())
		setenv("VANDORAL_DISPLAY", "headless", 1);
	auto app = std::make_unique<DemoApplication>();
	app->Run();
	return 0;
}
