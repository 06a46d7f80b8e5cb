// Print jobs: a named job with its settings message and the page set-up
// dialog that edits them. The settings message holds the paper's name
// ("paper", a string), the orientation ("orientation", an int32: 0 portrait,
// 1 landscape), and the page and printable rectangles that follow from them
// ("paper_rect" and "printable_rect", in points of 1/72 inch, the page's
// left-top corner at 0, 0). ConfigPage() shows the dialog as a modal window
// and waits for it; a test may install an answerer instead, which answers
// every dialog without a window. On a headless display without an answerer
// nobody could answer, so the dialog prints the job's name and is cancelled.
//
// Printing writes a file: ConfigJob() shows the print dialog (output file,
// its format, PDF or PostScript, the paper and the page range), whose choice
// joins the settings ("file", a string; "format", an int32; "first_page" and
// "last_page", int32s counted from 1, 0x7FFFFFFF for the last page of the
// document). BeginJob() starts the file, DrawView() draws a part of a view
// onto the page, SpoolPage() ends the page and CommitJob() finishes the
// file, which appears under its name only then. A view's drawing goes to the
// page as drawing (text as text, shapes as paths); a view whose drawing has
// no exact form there (patterns, drawing modes other than copy, over and
// alpha, pixels copied) prints as a picture drawn by its own painter.
#ifndef PLATFORM_PRINT_JOB_H
#define PLATFORM_PRINT_JOB_H

#include <functional>
#include <string>

#include "Rect.h"
#include "SupportDefs.h"

class BMessage;
class BView;

enum {
	B_PRINT_PORTRAIT = 0,
	B_PRINT_LANDSCAPE = 1
};

// What the page set-up dialog shows and what the user chooses in it.
struct page_setup_choice {
	std::string job;
	std::string paper;
	int32 orientation;
};

enum {
	B_PRINT_FORMAT_PDF = 0,
	B_PRINT_FORMAT_POSTSCRIPT = 1
};

// What the print dialog shows and what the user chooses in it. The page
// range counts from 1; first 1 and last 0x7FFFFFFF print every page.
struct print_job_choice {
	std::string job;
	std::string file;
	int32 format;
	std::string paper;
	int32 first_page;
	int32 last_page;
};

class BPrintJob {
public:
	explicit BPrintJob(const char* jobName);
	virtual ~BPrintJob();

	BPrintJob(const BPrintJob&) = delete;
	BPrintJob& operator=(const BPrintJob&) = delete;

	// Shows the page set-up dialog, starting from the job's settings (the
	// default paper, portrait, when it has none). B_OK when the user
	// confirms: the job's settings then hold the choice. B_CANCELED when
	// the user cancels, with the settings as they were.
	status_t ConfigPage();

	// The job takes `settings` over (null drops them). Fields it does not
	// know stay; a paper it does not know reads as the default paper, an
	// orientation other than landscape as portrait.
	void SetSettings(BMessage* settings);
	// A copy of the job's settings for the caller to keep, or null while
	// the job has none.
	BMessage* Settings();

	const char* JobName() const { return fName.c_str(); }
	// The page, and the part of it the printer prints, in points; from
	// the job's settings or the defaults.
	BRect PaperRect();
	BRect PrintableRect();

	// The papers the dialog offers, in its order, and the default: the
	// paper named by PAPERSIZE or /etc/papersize when it is one of them,
	// else "A4".
	static int32 CountPapers();
	static const char* PaperAt(int32 index);
	static const char* DefaultPaper();

	// A test's answerer: called by ConfigPage() in the thread that runs the
	// dialog, with what the dialog shows; it may change the paper and the
	// orientation, and returns B_OK to confirm or B_CANCELED to cancel. It
	// must never block. kShowDialog lets the dialog show its window (tests
	// of the window itself). An empty function restores the default.
	typedef std::function<status_t(page_setup_choice& choice)> Answerer;
	static void SetPageSetupAnswerer(Answerer answerer);
	static const status_t kShowDialog = -1000;

	// Shows the print dialog, starting from the job's settings (the output
	// file defaults to the job's name in the home folder). B_OK when the
	// user confirms: the settings then hold the choice. B_CANCELED, with
	// the settings as they were, when the user cancels.
	status_t ConfigJob();

	// Starts the output file of the settings (the defaults without them).
	// An error is reported on standard error and answered; the job then
	// cannot continue and draws nothing.
	status_t BeginJob();
	// Draws `rect` of `view` (view coordinates; the caller holds the view's
	// window locked) with its left-top at `where`, in the coordinates of
	// PaperRect(), on the current page, clipped to the printable rectangle.
	// One view unit is one point; with `scale` the drawing is scaled about
	// `where` (a view printed as a picture still draws its own pixels, at
	// full size).
	void DrawView(BView* view, BRect rect, BPoint where);
	void DrawView(BView* view, BRect rect, BPoint where, float scale);
	// Ends the current page (a page nothing was drawn on stays blank).
	void SpoolPage();
	// Finishes the file and puts it in place; a job with no page spooled
	// writes none. An error is reported on standard error and answered.
	status_t CommitJob();
	// Stops the job: nothing more is drawn or spooled; the pages spooled so
	// far are written by CommitJob().
	void CancelJob();
	// False once the job was cancelled or writing failed.
	bool CanContinue();

	// The chosen page range (from 1; 0x7FFFFFFF as the last page: to the
	// end), from the settings.
	int32 FirstPage();
	int32 LastPage();
	// Pages spooled so far.
	int32 SpooledPages() const { return fPages; }

	// A test's answerer for the print dialog, like the page set-up one: it
	// may change the choice and returns B_OK, B_CANCELED or kShowDialog.
	typedef std::function<status_t(print_job_choice& choice)> PrintAnswerer;
	static void SetPrintAnswerer(PrintAnswerer answerer);

private:
	class Dialog;
	class JobDialog;
	struct Output;

	print_job_choice _CurrentJob() const;
	status_t _RunJobDialog(print_job_choice& choice);

	// The job's paper and orientation, known ones only.
	page_setup_choice _Current() const;
	// Writes the choice, with its rectangles, into the job's settings.
	void _Store(const page_setup_choice& choice);
	status_t _RunDialog(page_setup_choice& choice);

	std::string fName;
	BMessage* fSettings;
	Output* fOutput = nullptr;
	int32 fPages = 0;
	bool fCanContinue = true;
};

#endif
