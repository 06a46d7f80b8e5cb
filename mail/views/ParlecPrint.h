// Printing of the mail client: one mail (from its file), a given text (the
// composer's), the contacts of an address book, the filter rules and the
// accounts. Each printout lays its text out in a mail text view inside a
// hidden window, marks quotes, links and header addresses as on screen, and
// prints the view in pages of whole lines through the platform's print job.
// The page settings chosen in page set-up, then those of every confirmed
// print dialog, are kept for the rest of the run.
//
// One instance exists, the global `printer`. One printout runs at a time:
// every operation holds the object's lock, so a second printout asked for
// from another thread waits for the first to end.
#ifndef PARLEC_PRINT_H
#define PARLEC_PRINT_H

#include <mutex>
#include <string>

#include "Entry.h"
#include "Font.h"
#include "SupportDefs.h"

class BMessage;
class BWindow;
class ParlecTextView;

class ParlecPrint {
public:
  ParlecPrint();
  ~ParlecPrint();

  ParlecPrint(const ParlecPrint&) = delete;
  ParlecPrint& operator=(const ParlecPrint&) = delete;

  // Builds the hidden print window of one printout, with the print font of
  // the charset code.
  void initialisation(uint32 charset);
  // The page set-up dialog of a job named `name`; a confirmation keeps its
  // settings, a cancel keeps the old ones.
  void PageSetup(const char* name);
  // One mail with its header block ("PrintingOptions:Headers") and its text
  // parts, read in `charset` (0xFFFFFFFF: each part in its own). The name
  // is not used: every job is named "mail".
  void PrintMail(const entry_ref* ref, const char* name, uint32 charset);
  // A given text, without a header block.
  void PrintMail(const char* text, const char* name, uint32 charset);
  // The contacts of the address book `book` (every contact when null); no
  // contact, no printout.
  void PrintAddressBook(const char* book);
  void PrintFilters();
  // Every mail (news) account; none, no printout. Passwords never print.
  void PrintMailAccount();
  void PrintNewsAccount();
  // Runs the print dialog (page set-up first when no settings are kept)
  // and prints the current print view page by page.
  void imprime();
  // Drops the kept settings.
  void Cleanup();

  // The kept settings (owned, null until a page set-up or print succeeds).
  BMessage* settings;
  // The text view and hidden window of the current printout.
  ParlecTextView* view;
  BWindow* window;

  // What the last printout laid out and how many pages it spooled (0 when
  // it printed nothing), for callers that report on it.
  const std::string& LastText() const { return fLastText; }
  int32 LastPages() const { return fLastPages; }

private:
  // Sets the print view's text, marks it, prints it and quits the window.
  void _PrintText(const std::string& text);
  void _QuitWindow();

  std::recursive_mutex fLock;
  // The print font of the current printout.
  BFont fFont;
  std::string fLastText;
  int32 fLastPages;
};

extern ParlecPrint printer;

#endif
