// Print jobs: a named job with its settings message and the page set-up
// dialog that edits them. The settings message holds the paper's name
// ("paper", a string), the orientation ("orientation", an int32: 0 portrait,
// 1 landscape), and the page and printable rectangles that follow from them
// ("paper_rect" and "printable_rect", in points of 1/72 inch, the page's
// left-top corner at 0, 0). ConfigPage() shows the dialog as a modal window
// and waits for it; a test may install an answerer instead, which answers
// every dialog without a window. On a headless display without an answerer
// nobody could answer, so the dialog prints the job's name and is cancelled.
#ifndef PLATFORM_PRINT_JOB_H
#define PLATFORM_PRINT_JOB_H

#include <functional>
#include <string>

#include "Rect.h"
#include "SupportDefs.h"

class BMessage;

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

private:
	class Dialog;

	// The job's paper and orientation, known ones only.
	page_setup_choice _Current() const;
	// Writes the choice, with its rectangles, into the job's settings.
	void _Store(const page_setup_choice& choice);
	status_t _RunDialog(page_setup_choice& choice);

	std::string fName;
	BMessage* fSettings;
};

#endif
