// Print jobs: the settings message, the papers, and the page set-up dialog
// with the answerer tests install.
#include "PrintJob.h"

#include <strings.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>

#include "AppDefs.h"
#include "Button.h"
#include "Control.h"
#include "Display.h"
#include "InterfaceDefs.h"
#include "Looper.h"
#include "Menu.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "Message.h"
#include "OS.h"
#include "PopUpMenu.h"
#include "RadioButton.h"
#include "StringView.h"
#include "View.h"
#include "Window.h"

namespace {

struct Paper {
	const char* name;
	float width;	// points, portrait
	float height;
};

const Paper kPapers[] = {
	{"A4", 595, 842},
	{"Letter", 612, 792},
	{"Legal", 612, 1008},
	{"A3", 842, 1191},
	{"A5", 420, 595},
	{"B5", 499, 709},
	{"Tabloid", 792, 1224},
};
const int32 kPaperCount = int32(sizeof(kPapers) / sizeof(kPapers[0]));

// The margin the printer cannot print on, on every side: a quarter inch.
const float kMargin = 18;

const char* const kPaperField = "paper";
const char* const kOrientationField = "orientation";
const char* const kPaperRectField = "paper_rect";
const char* const kPrintableRectField = "printable_rect";

std::mutex sAnswererLock;
std::shared_ptr<BPrintJob::Answerer> sAnswerer;

// The table's paper of that name (any case), or null.
const Paper* FindPaper(const char* name)
{
	if (name == nullptr)
		return nullptr;
	for (const Paper& paper : kPapers) {
		if (strcasecmp(paper.name, name) == 0)
			return &paper;
	}
	return nullptr;
}

// The paper of the system's paper setting, or A4.
const Paper* SystemPaper()
{
	const char* variable = getenv("PAPERSIZE");
	if (const Paper* paper = FindPaper(variable))
		return paper;
	std::ifstream file("/etc/papersize");
	std::string line;
	while (std::getline(file, line)) {
		size_t start = line.find_first_not_of(" \t");
		if (start == std::string::npos || line[start] == '#')
			continue;
		size_t end = line.find_first_of(" \t\r", start);
		std::string word = line.substr(start, end == std::string::npos
			? std::string::npos : end - start);
		if (const Paper* paper = FindPaper(word.c_str()))
			return paper;
		break;
	}
	return &kPapers[0];
}

BRect PaperRectOf(const Paper& paper, int32 orientation)
{
	if (orientation == B_PRINT_LANDSCAPE)
		return BRect(0, 0, paper.height, paper.width);
	return BRect(0, 0, paper.width, paper.height);
}

}	// namespace


// The dialog's window: the job's name, the paper menu, the orientation and
// the two buttons. It hands its answer over once, to the waiting ConfigPage.
class BPrintJob::Dialog : public BWindow {
public:
	struct Shared {
		std::mutex lock;
		std::condition_variable answered;
		bool done = false;
		status_t answer = B_CANCELED;
		page_setup_choice choice;
	};

	enum {
		kConfirm = 'PSok',
		kCancel = 'PScn'
	};

	Dialog(const page_setup_choice& choice, std::shared_ptr<Shared> shared)
		:
		BWindow(BRect(0, 0, 299, 139), "Page Setup", B_MODAL_WINDOW_LOOK,
			B_MODAL_APP_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE
				| B_NOT_MINIMIZABLE | B_ASYNCHRONOUS_CONTROLS),
		fShared(std::move(shared)),
		fChoice(choice)
	{
		BView* top = new BView(Bounds(), "page_setup", B_FOLLOW_ALL,
			B_WILL_DRAW);
		top->SetViewColor(ui_panel_color());
		AddChild(top);

		top->AddChild(new BStringView(BRect(10, 10, 289, 27), "job",
			choice.job.c_str()));

		fPapers = new BPopUpMenu("paper");
		for (const Paper& paper : kPapers) {
			BMenuItem* item = new BMenuItem(paper.name, nullptr);
			item->SetMarked(choice.paper == paper.name);
			fPapers->AddItem(item);
		}
		BMenuField* field = new BMenuField(BRect(10, 36, 289, 58), "paper",
			"Paper:", fPapers);
		field->SetDivider(80);
		top->AddChild(field);

		fPortrait = new BRadioButton(BRect(10, 68, 140, 86), "portrait",
			"Portrait", nullptr);
		fLandscape = new BRadioButton(BRect(150, 68, 289, 86), "landscape",
			"Landscape", nullptr);
		top->AddChild(fPortrait);
		top->AddChild(fLandscape);
		(choice.orientation == B_PRINT_LANDSCAPE ? fLandscape : fPortrait)
			->SetValue(B_CONTROL_ON);

		BButton* cancel = new BButton(BRect(110, 100, 195, 125), "cancel",
			"Cancel", new BMessage(kCancel));
		BButton* ok = new BButton(BRect(204, 100, 289, 125), "ok", "OK",
			new BMessage(kConfirm));
		top->AddChild(cancel);
		top->AddChild(ok);
		ok->MakeDefault(true);

		BRect screen = Display::Current()->ScreenFrame();
		MoveTo(screen.left + (screen.Width() - Bounds().Width()) / 2,
			screen.top + (screen.Height() - Bounds().Height()) / 3);
	}

	~Dialog() override
	{
		// Closed without an answer (the program quitting): cancelled.
		_Answer(B_CANCELED);
	}

	void DispatchMessage(BMessage* message, BHandler* handler) override
	{
		if (message->what == B_KEY_DOWN) {
			const char* bytes = nullptr;
			if (message->FindString("bytes", &bytes) == B_OK && bytes != nullptr
				&& bytes[0] == B_ESCAPE && bytes[1] == 0) {
				_Answer(B_CANCELED);
				Quit();
				return;
			}
		}
		BWindow::DispatchMessage(message, handler);
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case kConfirm:
			{
				int32 index = fPapers->FindMarkedIndex();
				if (index >= 0 && index < kPaperCount)
					fChoice.paper = kPapers[index].name;
				fChoice.orientation = fLandscape->Value() == B_CONTROL_ON
					? B_PRINT_LANDSCAPE : B_PRINT_PORTRAIT;
				_Answer(B_OK);
				Quit();
				break;
			}
			case kCancel:
				_Answer(B_CANCELED);
				Quit();
				break;
			default:
				BWindow::MessageReceived(message);
		}
	}

	bool QuitRequested() override
	{
		_Answer(B_CANCELED);
		return true;
	}

private:
	void _Answer(status_t answer)
	{
		{
			std::lock_guard<std::mutex> guard(fShared->lock);
			if (fShared->done)
				return;
			fShared->done = true;
			fShared->answer = answer;
			fShared->choice = fChoice;
		}
		fShared->answered.notify_all();
	}

	std::shared_ptr<Shared> fShared;
	page_setup_choice fChoice;
	BPopUpMenu* fPapers;
	BRadioButton* fPortrait;
	BRadioButton* fLandscape;
};


BPrintJob::BPrintJob(const char* jobName)
	:
	fName(jobName != nullptr ? jobName : ""),
	fSettings(nullptr)
{
}


BPrintJob::~BPrintJob()
{
	delete fSettings;
}


void
BPrintJob::SetSettings(BMessage* settings)
{
	if (settings == fSettings)
		return;
	delete fSettings;
	fSettings = settings;
}


BMessage*
BPrintJob::Settings()
{
	if (fSettings == nullptr)
		return nullptr;
	return new BMessage(*fSettings);
}


page_setup_choice
BPrintJob::_Current() const
{
	page_setup_choice choice;
	choice.job = fName;
	choice.paper = DefaultPaper();
	choice.orientation = B_PRINT_PORTRAIT;
	if (fSettings != nullptr) {
		const char* name = nullptr;
		if (fSettings->FindString(kPaperField, &name) == B_OK) {
			if (const Paper* paper = FindPaper(name))
				choice.paper = paper->name;
		}
		int32 orientation = B_PRINT_PORTRAIT;
		if (fSettings->FindInt32(kOrientationField, &orientation) == B_OK
			&& orientation == B_PRINT_LANDSCAPE) {
			choice.orientation = B_PRINT_LANDSCAPE;
		}
	}
	return choice;
}


void
BPrintJob::_Store(const page_setup_choice& choice)
{
	const Paper* paper = FindPaper(choice.paper.c_str());
	if (paper == nullptr)
		paper = FindPaper(DefaultPaper());
	int32 orientation = choice.orientation == B_PRINT_LANDSCAPE
		? B_PRINT_LANDSCAPE : B_PRINT_PORTRAIT;
	BRect page = PaperRectOf(*paper, orientation);
	BRect printable(page.left + kMargin, page.top + kMargin,
		page.right - kMargin, page.bottom - kMargin);

	if (fSettings == nullptr)
		fSettings = new BMessage();
	for (const char* field : {kPaperField, kOrientationField, kPaperRectField,
			kPrintableRectField}) {
		fSettings->RemoveName(field);
	}
	fSettings->AddString(kPaperField, paper->name);
	fSettings->AddInt32(kOrientationField, orientation);
	fSettings->AddRect(kPaperRectField, page);
	fSettings->AddRect(kPrintableRectField, printable);
}


BRect
BPrintJob::PaperRect()
{
	page_setup_choice choice = _Current();
	return PaperRectOf(*FindPaper(choice.paper.c_str()), choice.orientation);
}


BRect
BPrintJob::PrintableRect()
{
	BRect page = PaperRect();
	return BRect(page.left + kMargin, page.top + kMargin,
		page.right - kMargin, page.bottom - kMargin);
}


status_t
BPrintJob::ConfigPage()
{
	page_setup_choice choice = _Current();
	status_t result = _RunDialog(choice);
	if (result != B_OK)
		return B_CANCELED;
	_Store(choice);
	return B_OK;
}


status_t
BPrintJob::_RunDialog(page_setup_choice& choice)
{
	std::shared_ptr<Answerer> answerer;
	{
		std::lock_guard<std::mutex> lock(sAnswererLock);
		answerer = sAnswerer;
	}
	if (answerer && *answerer) {
		page_setup_choice asked = choice;
		status_t answer = (*answerer)(asked);
		if (answer != kShowDialog) {
			if (answer != B_OK)
				return B_CANCELED;
			// The dialog offers only its own papers and orientations.
			if (FindPaper(asked.paper.c_str()) != nullptr)
				choice.paper = FindPaper(asked.paper.c_str())->name;
			choice.orientation = asked.orientation == B_PRINT_LANDSCAPE
				? B_PRINT_LANDSCAPE : B_PRINT_PORTRAIT;
			return B_OK;
		}
	} else if (Display::Current()->IsHeadless()) {
		fprintf(stderr, "Page Setup: %s: cancelled, no one to answer on a "
			"headless display\n", fName.c_str());
		return B_CANCELED;
	}

	auto shared = std::make_shared<Dialog::Shared>();
	Dialog* dialog = new Dialog(choice, shared);
	dialog->Show();

	// A window calling keeps drawing while it waits.
	BWindow* caller = dynamic_cast<BWindow*>(
		BLooper::LooperForThread(find_thread(nullptr)));
	std::unique_lock<std::mutex> lock(shared->lock);
	while (!shared->done) {
		if (caller != nullptr) {
			lock.unlock();
			caller->UpdateIfNeeded();
			lock.lock();
			shared->answered.wait_for(lock, std::chrono::milliseconds(50));
		} else
			shared->answered.wait(lock);
	}
	if (shared->answer != B_OK)
		return B_CANCELED;
	choice = shared->choice;
	return B_OK;
}


int32
BPrintJob::CountPapers()
{
	return kPaperCount;
}


const char*
BPrintJob::PaperAt(int32 index)
{
	if (index < 0 || index >= kPaperCount)
		return nullptr;
	return kPapers[index].name;
}


const char*
BPrintJob::DefaultPaper()
{
	return SystemPaper()->name;
}


void
BPrintJob::SetPageSetupAnswerer(Answerer answerer)
{
	std::lock_guard<std::mutex> lock(sAnswererLock);
	if (answerer)
		sAnswerer = std::make_shared<Answerer>(std::move(answerer));
	else
		sAnswerer.reset();
}
