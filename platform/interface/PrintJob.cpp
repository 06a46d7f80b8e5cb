// Print jobs: the settings message, the papers, the page set-up and print
// dialogs with the answerers tests install, and the Cairo surface a job
// writes its pages to, the views drawn on it as drawing or as pictures.
#include "PrintJob.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstring>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>
#include <mutex>

#include "AppDefs.h"
#include "DrawingTarget.h"
#include "Button.h"
#include "Control.h"
#include "Display.h"
#include "InterfaceDefs.h"
#include "Looper.h"
#include "Menu.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "Message.h"
#include "ModalWait.h"
#include "OS.h"
#include "PopUpMenu.h"
#include "RadioButton.h"
#include "StringView.h"
#include "TextControl.h"
#include "VectorPainter.h"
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

const char* const kFileField = "file";
const char* const kFormatField = "format";
const char* const kFirstPageField = "first_page";
const char* const kLastPageField = "last_page";
const int32 kAllPages = 0x7FFFFFFF;
// The largest part of a view drawn at once, in units a side.
const float kMaxDrawSide = 16384;

std::mutex sAnswererLock;
std::shared_ptr<BPrintJob::Answerer> sAnswerer;
std::shared_ptr<BPrintJob::PrintAnswerer> sPrintAnswerer;

// The file a job named `job` prints to by default: the name in the home
// folder, a slash in it made harmless, with the format's extension.
std::string DefaultOutput(const std::string& job, int32 format)
{
	std::string name = job.empty() ? std::string("print") : job;
	for (char& c : name) {
		if (c == '/')
			c = '_';
	}
	if (name[0] == '.')
		name.insert(0, "_");
	const char* home = getenv("HOME");
	std::string folder = home != nullptr && home[0] != 0 ? home : ".";
	return folder + "/" + name
		+ (format == B_PRINT_FORMAT_POSTSCRIPT ? ".ps" : ".pdf");
}

// Waits for a dialog's answer; a window calling keeps drawing meanwhile.
template <typename Shared>
void WaitForAnswer(Shared& shared)
{
	BWindow* caller = dynamic_cast<BWindow*>(
		BLooper::LooperForThread(find_thread(nullptr)));
	ModalWait waiting;
	std::unique_lock<std::mutex> lock(shared.lock);
	shared.waiter = &waiting;
	while (!shared.done) {
		waiting.Begin();
		if (caller != nullptr) {
			lock.unlock();
			caller->UpdateIfNeeded();
			lock.lock();
			shared.answered.wait_for(lock, std::chrono::milliseconds(50));
		} else
			shared.answered.wait(lock);
	}
	shared.waiter = nullptr;
}

cairo_status_t WriteToFile(void* closure, const unsigned char* data,
	unsigned int length)
{
	FILE* file = static_cast<FILE*>(closure);
	if (fwrite(data, 1, length, file) != length)
		return CAIRO_STATUS_WRITE_ERROR;
	return CAIRO_STATUS_SUCCESS;
}

// Pixels for a view to draw into, laid out as the views' own: a page
// image, or a scratch surface a part of the page is drawn in.
class PixelsTarget : public interface_private::DrawingTarget {
public:
	PixelsTarget(uint8* bits, int32 stride, int32 width, int32 height)
		: fBits(bits), fStride(stride), fWidth(width), fHeight(height) {}
	uint8* Bits() override { return fBits; }
	int32 BytesPerRow() const override { return fStride; }
	int32 Width() const override { return fWidth; }
	int32 Height() const override { return fHeight; }

private:
	uint8* fBits;
	int32 fStride;
	int32 fWidth;
	int32 fHeight;
};

// A page image of `width` x `height` pixels laid out as the views' own, or
// null when there is no memory for it.
cairo_surface_t* NewPageImage(int width, int height)
{
	return interface_private::NewPrintImage(CAIRO_FORMAT_RGB24, width, height);
}

// Draws `rect` of `view` (whole units) into `bits`, rows of `stride` bytes
// laid out as the views' pixels, the rectangle's left-top at the first
// pixel. The view draws with its own painter into the pixels of its window
// (or, alone, of a scratch target), part by part through the place it shows
// in: it is scrolled to each part in turn, drawn there over paper white, and
// the part copied out; its scrolling is restored and the place redrawn.
void DrawViewPart(BView* view, BRect rect, uint8* bits, int32 stride)
{
	const int32 width = int32(rect.Width()) + 1;
	const int32 height = int32(rect.Height()) + 1;

	std::unique_ptr<PixelsTarget> scratch;
	cairo_surface_t* scratchSurface = nullptr;
	bool attached = false;
	if (view->_Target() == nullptr) {
		if (view->Parent() != nullptr) {
			for (int32 y = 0; y < height; y++)
				memset(bits + size_t(y) * stride, 0xFF, size_t(width) * 4);
			return;
		}
		BRect frame = view->Frame();
		int32 scratchWidth = std::min(int32(frame.Width()) + 1, width);
		int32 scratchHeight = std::min(int32(frame.Height()) + 1, height);
		if (frame.LeftTop() == BPoint(0, 0) && scratchWidth == width
			&& scratchHeight == height) {
			// A lone view at the origin as large as the part draws it in
			// one go, straight into the page image: no scratch to fill
			// and copy out.
			scratch = std::make_unique<PixelsTarget>(bits, stride, width,
				height);
		} else {
			scratchSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24,
				std::max(scratchWidth, int32(1)),
				std::max(scratchHeight, int32(1)));
			scratch = std::make_unique<PixelsTarget>(
				cairo_image_surface_get_data(scratchSurface),
				cairo_image_surface_get_stride(scratchSurface),
				cairo_image_surface_get_width(scratchSurface),
				cairo_image_surface_get_height(scratchSurface));
		}
		view->_AttachToTarget(scratch.get());
		attached = true;
	}
	interface_private::DrawingTarget* target = view->_Target();
	uint8* targetBits = target != nullptr ? target->Bits() : nullptr;
	bool covered = false;
	if (targetBits != nullptr) {
		// Where the view shows in its target: its bounds within every
		// parent's and within the target.
		BPoint origin = target->ScreenOrigin();
		BRect visible(0, 0, float(target->Width() - 1),
			float(target->Height() - 1));
		for (BView* v = view; v != nullptr; v = v->Parent()) {
			BRect shown = v->ConvertToScreen(v->Bounds());
			shown.OffsetBy(-origin.x, -origin.y);
			visible = visible & shown;
		}
		const BPoint scroll = view->Bounds().LeftTop();
		BPoint offset = view->ConvertToScreen(BPoint(0, 0)) - origin;
		// The view's left-top in the target when not scrolled.
		const BPoint frameTop = offset + scroll;
		const int32 vx = int32(std::floor(visible.left));
		const int32 vy = int32(std::floor(visible.top));
		const int32 vw = visible.IsValid()
			? int32(std::floor(visible.right)) - vx + 1 : 0;
		const int32 vh = visible.IsValid()
			? int32(std::floor(visible.bottom)) - vy + 1 : 0;
		const int32 targetStride = target->BytesPerRow();
		const int32 scale = target->Scale();
		// The parts tile the whole rectangle, each copied out whole (or,
		// straight into the page, drawn there over white).
		covered = vw > 0 && vh > 0;
		for (int32 ty = 0; vw > 0 && vh > 0 && ty < height; ty += vh) {
			for (int32 tx = 0; tx < width; tx += vw) {
				const int32 partWidth = std::min(vw, width - tx);
				const int32 partHeight = std::min(vh, height - ty);
				// Scrolled so that the part's left-top shows at the
				// visible place's left-top.
				view->ScrollTo(rect.left + tx + frameTop.x - vx,
					rect.top + ty + frameTop.y - vy);
				// Only the part is drawn and copied out: only it is made
				// paper white first. A window on a high-density screen
				// keeps `scale` pixels a unit each way: the part takes
				// one of each square.
				for (int32 y = 0; y < partHeight * scale; y++) {
					memset(targetBits + size_t(vy * scale + y) * targetStride
						+ size_t(vx * scale) * 4, 0xFF,
						size_t(partWidth * scale) * 4);
				}
				view->_DrawTree(BRect(float(vx), float(vy),
					float(vx + partWidth - 1), float(vy + partHeight - 1)));
				for (int32 y = 0; targetBits != bits && y < partHeight; y++) {
					const uint8* row = targetBits
						+ size_t((vy + y) * scale) * targetStride;
					if (scale == 1) {
						memcpy(bits + size_t(ty + y) * stride + size_t(tx) * 4,
							row + size_t(vx) * 4, size_t(partWidth) * 4);
						continue;
					}
					for (int32 x = 0; x < partWidth; x++) {
						memcpy(bits + size_t(ty + y) * stride
								+ size_t(tx + x) * 4,
							row + size_t((vx + x) * scale) * 4, 4);
					}
				}
			}
		}
		view->ScrollTo(scroll);
		// The window shows the view again as it is.
		if (!attached) {
			if (BView* parent = view->Parent())
				parent->Invalidate(view->Frame());
			else
				view->Invalidate();
		}
	}
	// What no part covers (a view nowhere visible) stays paper white.
	if (!covered) {
		for (int32 y = 0; y < height; y++)
			memset(bits + size_t(y) * stride, 0xFF, size_t(width) * 4);
	}
	if (attached)
		view->_DetachFromTarget();
	if (scratchSurface != nullptr)
		cairo_surface_destroy(scratchSurface);
}

// Draws `rect` of `view` (whole units) onto the page as Cairo drawing: its
// text as glyphs, its shapes as paths, on `cairo` set up with the view's
// left-top of `rect` at the origin, clipped to `rect`. False, with nothing
// drawn, when a call of the view's drawing has no exact form there: the
// view then prints as a picture. The view is not scrolled: its drawing
// reaches beyond its bounds. The images drawn join `images`, to be kept
// until the page is out.
bool DrawViewVectors(BView* view, BRect rect, cairo_t* cairo,
	std::vector<cairo_surface_t*>* images)
{
	using interface_private::PrintSession;
	using interface_private::VectorPainter;

	if (view->_Target() == nullptr && view->Parent() != nullptr)
		return false;
	// A lone view draws through a target without pixels.
	std::unique_ptr<PixelsTarget> scratch;
	if (view->_Target() == nullptr) {
		BRect frame = view->Frame();
		scratch = std::make_unique<PixelsTarget>(nullptr, 0,
			int32(frame.Width()) + 1, int32(frame.Height()) + 1);
		view->_AttachToTarget(scratch.get());
	}
	interface_private::DrawingTarget* target = view->_Target();
	const BPoint offset = view->ConvertToScreen(BPoint(0, 0))
		- target->ScreenOrigin();
	const clipping_rect area = {
		int32(std::floor(rect.left + offset.x)),
		int32(std::floor(rect.top + offset.y)),
		int32(std::floor(rect.left + offset.x)) + int32(rect.Width()),
		int32(std::floor(rect.top + offset.y)) + int32(rect.Height())};
	const BRect areaRect(float(area.left), float(area.top), float(area.right),
		float(area.bottom));

	cairo_save(cairo);
	cairo_translate(cairo, -double(area.left), -double(area.top));
	cairo_new_path(cairo);
	cairo_rectangle(cairo, area.left, area.top, double(rect.Width()) + 1,
		double(rect.Height()) + 1);
	cairo_clip(cairo);
	// Drawn as a group, which the page takes only once the whole drawing
	// turned out to have its exact form.
	cairo_push_group(cairo);
	// Paper white under the view, as under its picture.
	cairo_set_source_rgb(cairo, 1, 1, 1);
	cairo_paint(cairo);
	bool drawn = false;
	{
		VectorPainter painter(cairo, area);
		PrintSession session{view, areaRect, &painter};
		PrintSession* previous = interface_private::SetPrintSession(&session);
		interface_private::DrawPrintTree(view, areaRect, &painter);
		interface_private::SetPrintSession(previous);
		drawn = !painter.Unsupported();
		painter.TakeImages(images);
	}
	cairo_pattern_t* group = cairo_pop_group(cairo);
	if (drawn) {
		cairo_set_source(cairo, group);
		cairo_paint(cairo);
	}
	cairo_pattern_destroy(group);
	cairo_restore(cairo);
	if (scratch)
		view->_DetachFromTarget();
	return drawn;
}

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

// A modal dialog that hands its answer, with the choice, over once to the
// thread waiting for it: its buttons confirm or cancel it; Escape, closing
// it, or its going without an answer (the program quitting) cancel it.
template <typename Choice>
class AnsweringDialog : public BWindow {
public:
	struct Shared {
		std::mutex lock;
		std::condition_variable answered;
		bool done = false;
		status_t answer = B_CANCELED;
		Choice choice;
		ModalWait* waiter = nullptr;  // the thread waiting, meanwhile
	};

	AnsweringDialog(BRect frame, const char* title, const Choice& choice,
		std::shared_ptr<Shared> shared)
		:
		BWindow(frame, title, B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
			B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE
				| B_ASYNCHRONOUS_CONTROLS),
		fChoice(choice),
		fShared(std::move(shared))
	{
	}

	~AnsweringDialog() override
	{
		Answer(B_CANCELED);
	}

	void DispatchMessage(BMessage* message, BHandler* handler) override
	{
		if (message->what == B_KEY_DOWN) {
			const char* bytes = nullptr;
			if (message->FindString("bytes", &bytes) == B_OK && bytes != nullptr
				&& bytes[0] == B_ESCAPE && bytes[1] == 0) {
				Close(B_CANCELED);
				return;
			}
		}
		BWindow::DispatchMessage(message, handler);
	}

	bool QuitRequested() override
	{
		Answer(B_CANCELED);
		return true;
	}

protected:
	// Centred on the screen, a third of the way down.
	void Place()
	{
		BRect screen = Display::Current()->ScreenFrame();
		MoveTo(screen.left + (screen.Width() - Bounds().Width()) / 2,
			screen.top + (screen.Height() - Bounds().Height()) / 3);
	}

	// Hidden before the answer is handed over, so that whoever waits on it
	// and opens the next dialog never finds this one still on screen.
	void Close(status_t answer)
	{
		Hide();
		Answer(answer);
		Quit();
	}

	void Answer(status_t answer)
	{
		{
			std::lock_guard<std::mutex> guard(fShared->lock);
			if (fShared->done)
				return;
			fShared->done = true;
			fShared->answer = answer;
			fShared->choice = fChoice;
			if (fShared->waiter != nullptr)
				fShared->waiter->Wake();
		}
		fShared->answered.notify_all();
	}

	Choice fChoice;

private:
	std::shared_ptr<Shared> fShared;
};

}	// namespace


// Shows a dialog of type D over `choice` and waits for its answer; a
// confirmed dialog's choice replaces `choice`.
template <typename D, typename Choice>
status_t RunDialog(Choice& choice)
{
	auto shared = std::make_shared<typename D::Shared>();
	D* dialog = new D(choice, shared);
	dialog->Show();
	WaitForAnswer(*shared);
	std::lock_guard<std::mutex> lock(shared->lock);
	if (shared->answer != B_OK)
		return B_CANCELED;
	choice = shared->choice;
	return B_OK;
}


// The dialog's window: the job's name, the paper menu, the orientation and
// the two buttons. It hands its answer over once, to the waiting ConfigPage.
class BPrintJob::Dialog : public AnsweringDialog<page_setup_choice> {
public:

	enum {
		kConfirm = 'PSok',
		kCancel = 'PScn'
	};

	Dialog(const page_setup_choice& choice, std::shared_ptr<Shared> shared)
		:
		AnsweringDialog(BRect(0, 0, 299, 139), "Page Setup", choice,
			std::move(shared))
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

		Place();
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
				Close(B_OK);
				break;
			}
			case kCancel:
				Close(B_CANCELED);
				break;
			default:
				BWindow::MessageReceived(message);
		}
	}

private:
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

	return RunDialog<Dialog>(choice);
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


// The print dialog's window: the job's name, the output file, the format,
// the paper, the page range and the two buttons. Like the page set-up
// dialog, it hands its answer over once.
class BPrintJob::JobDialog : public AnsweringDialog<print_job_choice> {
public:

	enum {
		kConfirm = 'PJok',
		kCancel = 'PJcn',
		kRange = 'PJrg'
	};

	JobDialog(const print_job_choice& choice, std::shared_ptr<Shared> shared)
		:
		AnsweringDialog(BRect(0, 0, 379, 189), "Print", choice,
			std::move(shared))
	{
		BView* top = new BView(Bounds(), "print", B_FOLLOW_ALL, B_WILL_DRAW);
		top->SetViewColor(ui_panel_color());
		AddChild(top);

		top->AddChild(new BStringView(BRect(10, 10, 369, 27), "job",
			choice.job.c_str()));

		fFile = new BTextControl(BRect(10, 36, 369, 56), "file", "File:",
			choice.file.c_str(), nullptr);
		fFile->SetDivider(70);
		top->AddChild(fFile);

		fFormats = new BPopUpMenu("format");
		const char* formats[] = {"PDF", "PostScript"};
		for (int32 i = 0; i < 2; i++) {
			BMenuItem* item = new BMenuItem(formats[i], nullptr);
			item->SetMarked(choice.format == i);
			fFormats->AddItem(item);
		}
		BMenuField* format = new BMenuField(BRect(10, 64, 369, 86), "format",
			"Format:", fFormats);
		format->SetDivider(70);
		top->AddChild(format);

		fPapers = new BPopUpMenu("paper");
		for (const Paper& paper : kPapers) {
			BMenuItem* item = new BMenuItem(paper.name, nullptr);
			item->SetMarked(choice.paper == paper.name);
			fPapers->AddItem(item);
		}
		BMenuField* paper = new BMenuField(BRect(10, 94, 369, 116), "paper",
			"Paper:", fPapers);
		paper->SetDivider(70);
		top->AddChild(paper);

		bool all = choice.first_page <= 1 && choice.last_page == kAllPages;
		fAll = new BRadioButton(BRect(10, 126, 90, 144), "all", "All pages",
			new BMessage(kRange));
		fSome = new BRadioButton(BRect(100, 126, 160, 144), "range", "From",
			new BMessage(kRange));
		top->AddChild(fAll);
		top->AddChild(fSome);
		fFirst = new BTextControl(BRect(165, 125, 225, 145), "first", nullptr,
			all ? "1" : std::to_string(choice.first_page).c_str(), nullptr);
		fLast = new BTextControl(BRect(235, 125, 320, 145), "last", "to",
			all ? "" : std::to_string(choice.last_page).c_str(), nullptr);
		fLast->SetDivider(20);
		top->AddChild(fFirst);
		top->AddChild(fLast);
		(all ? fAll : fSome)->SetValue(B_CONTROL_ON);

		BButton* cancel = new BButton(BRect(190, 155, 275, 180), "cancel",
			"Cancel", new BMessage(kCancel));
		BButton* ok = new BButton(BRect(284, 155, 369, 180), "print", "Print",
			new BMessage(kConfirm));
		top->AddChild(cancel);
		top->AddChild(ok);
		ok->MakeDefault(true);

		Place();
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case kConfirm:
			{
				fChoice.file = fFile->Text();
				if (fChoice.file.empty())
					break;
				int32 format = fFormats->FindMarkedIndex();
				fChoice.format = format == B_PRINT_FORMAT_POSTSCRIPT
					? B_PRINT_FORMAT_POSTSCRIPT : B_PRINT_FORMAT_PDF;
				int32 index = fPapers->FindMarkedIndex();
				if (index >= 0 && index < kPaperCount)
					fChoice.paper = kPapers[index].name;
				fChoice.first_page = 1;
				fChoice.last_page = kAllPages;
				if (fSome->Value() == B_CONTROL_ON) {
					long first = strtol(fFirst->Text(), nullptr, 10);
					long last = fLast->Text()[0] == 0 ? kAllPages
						: strtol(fLast->Text(), nullptr, 10);
					if (first < 1 || last < first || last > kAllPages)
						break;
					fChoice.first_page = int32(first);
					fChoice.last_page = int32(last);
				}
				Close(B_OK);
				break;
			}
			case kCancel:
				Close(B_CANCELED);
				break;
			case kRange:
				break;
			default:
				BWindow::MessageReceived(message);
		}
	}

private:
	BTextControl* fFile;
	BPopUpMenu* fFormats;
	BPopUpMenu* fPapers;
	BRadioButton* fAll;
	BRadioButton* fSome;
	BTextControl* fFirst;
	BTextControl* fLast;
};


// The file being written: the surface, the open temporary file beside the
// output, and the output's name.
struct BPrintJob::Output {
	cairo_surface_t* surface = nullptr;
	cairo_t* cairo = nullptr;
	FILE* file = nullptr;
	std::string temporary;
	std::string path;
	bool drawn = false;
	// The page images drawn on the current page. They are kept until the
	// page is out: one released while the surface still refers to it
	// would be copied whole first.
	std::vector<cairo_surface_t*> pictures;

	// A page image the file no longer refers to, kept to be drawn into
	// again: a new image for every page would cost its memory's first
	// touch again on each page, which is most of drawing it.
	cairo_surface_t* spare = nullptr;

	// The images of bitmaps drawn on the current page, kept for the same
	// reason.
	std::vector<cairo_surface_t*> images;

	void ReleasePictures()
	{
		for (cairo_surface_t* picture : pictures)
			cairo_surface_destroy(picture);
		pictures.clear();
		ReleaseImages();
	}

	void ReleaseImages()
	{
		for (cairo_surface_t* image : images)
			cairo_surface_destroy(image);
		images.clear();
	}

	// Once a page is out: an image only this job still holds becomes the
	// spare (the file holds what it needs of it already); the others are
	// released.
	void KeepSpare()
	{
		for (cairo_surface_t* picture : pictures) {
			if (spare == nullptr
				&& cairo_surface_get_reference_count(picture) == 1) {
				spare = picture;
			} else {
				cairo_surface_destroy(picture);
			}
		}
		pictures.clear();
	}

	// The spare when it has that size, else a new page image.
	cairo_surface_t* PageImage(int width, int height)
	{
		if (spare != nullptr) {
			cairo_surface_t* image = spare;
			spare = nullptr;
			if (cairo_image_surface_get_width(image) == width
				&& cairo_image_surface_get_height(image) == height)
				return image;
			cairo_surface_destroy(image);
		}
		return NewPageImage(width, height);
	}

	~Output()
	{
		if (cairo != nullptr)
			cairo_destroy(cairo);
		if (surface != nullptr)
			cairo_surface_destroy(surface);
		ReleasePictures();
		if (spare != nullptr)
			cairo_surface_destroy(spare);
		if (file != nullptr)
			fclose(file);
		if (!temporary.empty())
			unlink(temporary.c_str());
	}
};


BPrintJob::~BPrintJob()
{
	// A job never committed leaves no file.
	delete fOutput;
	delete fSettings;
}


print_job_choice
BPrintJob::_CurrentJob() const
{
	page_setup_choice page = _Current();
	print_job_choice choice;
	choice.job = fName;
	choice.paper = page.paper;
	choice.format = B_PRINT_FORMAT_PDF;
	choice.first_page = 1;
	choice.last_page = kAllPages;
	if (fSettings != nullptr) {
		int32 format = 0;
		if (fSettings->FindInt32(kFormatField, &format) == B_OK
			&& format == B_PRINT_FORMAT_POSTSCRIPT) {
			choice.format = B_PRINT_FORMAT_POSTSCRIPT;
		}
		const char* file = nullptr;
		if (fSettings->FindString(kFileField, &file) == B_OK && file != nullptr)
			choice.file = file;
		int32 first = 1;
		int32 last = kAllPages;
		if (fSettings->FindInt32(kFirstPageField, &first) == B_OK
			&& fSettings->FindInt32(kLastPageField, &last) == B_OK
			&& first >= 1 && last >= first) {
			choice.first_page = first;
			choice.last_page = last;
		}
	}
	if (choice.file.empty())
		choice.file = DefaultOutput(fName, choice.format);
	return choice;
}


status_t
BPrintJob::ConfigJob()
{
	print_job_choice choice = _CurrentJob();
	if (_RunJobDialog(choice) != B_OK)
		return B_CANCELED;
	page_setup_choice page = _Current();
	page.paper = choice.paper;
	_Store(page);
	for (const char* field : {kFileField, kFormatField, kFirstPageField,
			kLastPageField}) {
		fSettings->RemoveName(field);
	}
	fSettings->AddString(kFileField, choice.file.c_str());
	fSettings->AddInt32(kFormatField, choice.format);
	fSettings->AddInt32(kFirstPageField, choice.first_page);
	fSettings->AddInt32(kLastPageField, choice.last_page);
	return B_OK;
}


status_t
BPrintJob::_RunJobDialog(print_job_choice& choice)
{
	std::shared_ptr<PrintAnswerer> answerer;
	{
		std::lock_guard<std::mutex> lock(sAnswererLock);
		answerer = sPrintAnswerer;
	}
	if (answerer && *answerer) {
		print_job_choice asked = choice;
		status_t answer = (*answerer)(asked);
		if (answer != kShowDialog) {
			if (answer != B_OK || asked.file.empty())
				return B_CANCELED;
			choice.file = asked.file;
			choice.format = asked.format == B_PRINT_FORMAT_POSTSCRIPT
				? B_PRINT_FORMAT_POSTSCRIPT : B_PRINT_FORMAT_PDF;
			if (const Paper* paper = FindPaper(asked.paper.c_str()))
				choice.paper = paper->name;
			choice.first_page = 1;
			choice.last_page = kAllPages;
			if (asked.first_page >= 1 && asked.last_page >= asked.first_page) {
				choice.first_page = asked.first_page;
				choice.last_page = asked.last_page;
			}
			return B_OK;
		}
	} else if (Display::Current()->IsHeadless()) {
		fprintf(stderr, "Print: %s: cancelled, no one to answer on a "
			"headless display\n", fName.c_str());
		return B_CANCELED;
	}

	return RunDialog<JobDialog>(choice);
}


int32
BPrintJob::FirstPage()
{
	return _CurrentJob().first_page;
}


int32
BPrintJob::LastPage()
{
	return _CurrentJob().last_page;
}


status_t
BPrintJob::BeginJob()
{
	if (fOutput != nullptr)
		return B_ERROR;
	print_job_choice choice = _CurrentJob();
	BRect paper = PaperRect();
	fPages = 0;
	fCanContinue = false;

	auto output = std::make_unique<Output>();
	output->path = choice.file;
	// The pages go to a temporary file beside the output, which takes its
	// name only once the job is complete: a failed or cancelled job never
	// leaves half a file, and never spoils an older one.
	std::string pattern = choice.file + ".XXXXXX";
	std::vector<char> name(pattern.begin(), pattern.end());
	name.push_back(0);
	int descriptor = mkstemp(name.data());
	if (descriptor < 0) {
		fprintf(stderr, "Print: %s: cannot write %s: %s\n", fName.c_str(),
			choice.file.c_str(), strerror(errno));
		return B_ERROR;
	}
	// The finished file gets the permissions of any file the user makes.
	mode_t mask = umask(0);
	umask(mask);
	fchmod(descriptor, 0666 & ~mask);
	output->temporary = name.data();
	output->file = fdopen(descriptor, "wb");
	if (output->file == nullptr) {
		close(descriptor);
		return B_ERROR;
	}
	double width = paper.Width();
	double height = paper.Height();
	if (choice.format == B_PRINT_FORMAT_POSTSCRIPT) {
		output->surface = cairo_ps_surface_create_for_stream(WriteToFile,
			output->file, width, height);
	} else {
		output->surface = cairo_pdf_surface_create_for_stream(WriteToFile,
			output->file, width, height);
	}
	if (cairo_surface_status(output->surface) != CAIRO_STATUS_SUCCESS) {
		fprintf(stderr, "Print: %s: cannot start %s: %s\n", fName.c_str(),
			choice.file.c_str(),
			cairo_status_to_string(cairo_surface_status(output->surface)));
		return B_ERROR;
	}
	output->cairo = cairo_create(output->surface);
	fOutput = output.release();
	fCanContinue = true;
	return B_OK;
}


void
BPrintJob::DrawView(BView* view, BRect rect, BPoint where)
{
	DrawView(view, rect, where, 1);
}


void
BPrintJob::DrawView(BView* view, BRect rect, BPoint where, float scale)
{
	if (fOutput == nullptr || !fCanContinue || view == nullptr
		|| !rect.IsValid() || !(scale > 0) || std::isinf(scale)) {
		return;
	}
	// The part of the view, in whole units, that the view draws itself.
	double left = std::floor(rect.left);
	double top = std::floor(rect.top);
	double width = std::floor(rect.right) - left + 1;
	double height = std::floor(rect.bottom) - top + 1;
	if (!(width >= 1 && height >= 1 && width <= kMaxDrawSide
			&& height <= kMaxDrawSide)) {
		fprintf(stderr, "Print: %s: a part of %g x %g units is too large to "
			"draw\n", fName.c_str(), width, height);
		return;
	}
	cairo_t* cairo = fOutput->cairo;
	BRect printable = PrintableRect();
	const BRect part(float(left), float(top), float(left + width - 1),
		float(top + height - 1));
	// The view's units on the page: clipped to the printable area, its
	// left-top at `where`, scaled.
	auto placeOnPage = [&]() {
		cairo_save(cairo);
		cairo_rectangle(cairo, printable.left, printable.top,
			printable.Width(), printable.Height());
		cairo_clip(cairo);
		cairo_translate(cairo, where.x, where.y);
		cairo_scale(cairo, scale, scale);
	};
	placeOnPage();
	const bool vectors = DrawViewVectors(view, part, cairo, &fOutput->images);
	cairo_restore(cairo);
	if (vectors) {
		fOutput->drawn = true;
		if (cairo_status(cairo) != CAIRO_STATUS_SUCCESS)
			fCanContinue = false;
		return;
	}

	cairo_surface_t* pixels = fOutput->PageImage(int(width), int(height));
	if (pixels == nullptr)
		return;
	cairo_surface_flush(pixels);
	DrawViewPart(view, part, cairo_image_surface_get_data(pixels),
		cairo_image_surface_get_stride(pixels));
	cairo_surface_mark_dirty(pixels);

	placeOnPage();
	cairo_set_source_surface(cairo, pixels, 0, 0);
	// At full size every pixel stays a sharp square; scaled, smoothed.
	cairo_pattern_set_filter(cairo_get_source(cairo),
		scale >= 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
	// Painted, not filled: the file then holds the picture itself rather
	// than a pattern that readers smooth at its edges.
	cairo_paint(cairo);
	cairo_restore(cairo);
	fOutput->pictures.push_back(pixels);
	fOutput->drawn = true;
	if (cairo_status(cairo) != CAIRO_STATUS_SUCCESS)
		fCanContinue = false;
}


void
BPrintJob::SpoolPage()
{
	if (fOutput == nullptr || !fCanContinue)
		return;
	cairo_show_page(fOutput->cairo);
	fOutput->KeepSpare();
	fOutput->ReleaseImages();
	fOutput->drawn = false;
	if (cairo_status(fOutput->cairo) != CAIRO_STATUS_SUCCESS) {
		fprintf(stderr, "Print: %s: %s\n", fName.c_str(),
			cairo_status_to_string(cairo_status(fOutput->cairo)));
		fCanContinue = false;
		return;
	}
	fPages++;
}


void
BPrintJob::CancelJob()
{
	fCanContinue = false;
}


bool
BPrintJob::CanContinue()
{
	return fOutput != nullptr && fCanContinue;
}


status_t
BPrintJob::CommitJob()
{
	if (fOutput == nullptr)
		return B_ERROR;
	std::unique_ptr<Output> output(fOutput);
	fOutput = nullptr;
	fCanContinue = false;
	if (fPages == 0)
		return B_OK;
	// Finishing the surface writes what is left of the file.
	cairo_destroy(output->cairo);
	output->cairo = nullptr;
	cairo_surface_finish(output->surface);
	output->ReleasePictures();
	cairo_status_t status = cairo_surface_status(output->surface);
	bool written = status == CAIRO_STATUS_SUCCESS;
	if (fflush(output->file) != 0 || fsync(fileno(output->file)) != 0)
		written = false;
	if (fclose(output->file) != 0)
		written = false;
	output->file = nullptr;
	if (written && rename(output->temporary.c_str(), output->path.c_str()) == 0) {
		output->temporary.clear();
		return B_OK;
	}
	fprintf(stderr, "Print: %s: cannot write %s: %s\n", fName.c_str(),
		output->path.c_str(), written ? strerror(errno)
			: cairo_status_to_string(status));
	return B_ERROR;
}


void
BPrintJob::SetPrintAnswerer(PrintAnswerer answerer)
{
	std::lock_guard<std::mutex> lock(sAnswererLock);
	if (answerer)
		sPrintAnswerer = std::make_shared<PrintAnswerer>(std::move(answerer));
	else
		sPrintAnswerer.reset();
}
